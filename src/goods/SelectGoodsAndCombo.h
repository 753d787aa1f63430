#pragma once

#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

namespace goods {

// The paged goods-and-combo search behind the goods choice lists and the
// goods panel: pages of 40, reload from the first page, load more at the end
// while the last page was full. A page that arrives after the host has gone
// is dropped. A failed search is no empty page: its words wait in `failure`
// for the screen to tell (a failed first page empties the list of the
// search before; a failed later page leaves the list as it was).
class SelectGoodsAndCombo {
public:
    static constexpr int kPageSize = 40;

    explicit SelectGoodsAndCombo(QObject* host = nullptr)
        : host_(host)
    {
    }

    int pageIndex = 1;    // the page to request next
    bool hasMore = true;  // the last page was full
    std::vector<model::PtypeListModel> searchResults;
    QString searchText;   // sent as the filter
    std::optional<QString> typeId; // the goods class; none: all classes
    bool searchByPtype = false;    // one record per goods instead of per unit and SKU
    // What the last failed search has to tell (empty when the request layer
    // told it already, or the last search did not fail).
    QString failure;

    static inline const QString kSearchFailedText = QStringLiteral("商品查询失败，请重试");

    // The search of the choice lists: partial matches, serial numbers too,
    // within the user's goods limit, for the stored store.
    static model::BillPtypeRequest buildRequest(const QString& searchText, const std::optional<QString>& typeId = {},
                                                bool searchByPtype = false);

    // Loads page `pageIndex` and appends it (page 1 empties the list first).
    // False when nothing changed: the host went meanwhile, or a later request
    // of page 1 replaced the list.
    QCoro::Task<bool> request();
    // Back to page 1 and request it.
    QCoro::Task<bool> refresh();
    // Load-more is offered only after the first page came and while it was full.
    bool canLoadMore() const { return hasMore && pageIndex != 1; }

private:
    QPointer<QObject> host_;
    bool hasHost_ = host_ != nullptr;
    int generation_ = 0;
};

} // namespace goods
