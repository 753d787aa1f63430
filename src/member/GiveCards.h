#pragma once

#include "backend/RequestError.h"
#include "core/Json.h"
#include "member/CardCouponCardTemplate.h"
#include "member/VipRecord.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Giving coupons and rights cards to members: the template lists, the give
// call, and the state of the two give dialogs without their widgets.
namespace member {

class GiveCardsModel {
public:
    static constexpr int kPageSize = 20;

    // One page of coupon templates that may be given (kinds 2, 3 and 4);
    // nullopt without data (offline too).
    static QCoro::Task<backend::Result<std::optional<std::vector<RightCartItemModel>>>> getCouponsList(
        QObject* context, int page);
    // One page of rights-card templates.
    static QCoro::Task<backend::Result<std::optional<std::vector<RightCartItemModel>>>> getRightsCardList(
        QObject* context, int page);
    // Gives the templates to the members. True only on code 200: offline
    // nothing is sent and the answer is false.
    static QCoro::Task<bool> giveRightsCardData(QObject* context, QStringList vipIds, QStringList cardIds,
                                                QString comment);

    static core::Json couponsBody(int page);
    static core::Json rightsCardBody(int page);
    static core::Json giveBody(const QStringList& vipIds, const QStringList& cardIds, const QString& comment);
};

// Which of the two dialogs.
enum class GiveCardsKind { Coupons, RightsCards };

// The texts of a dialog.
struct GiveCardsTexts {
    QString title;
    QStringList columns; // after the select-all box
    std::vector<int> columnWidths;
    QString nothingTicked;
    QString success;
    QString comment; // the give body's comment and sourceOperation
    static GiveCardsTexts of(GiveCardsKind kind);
};

// The rows, the paging and the ticks of a give dialog.
class GiveCardsState {
public:
    explicit GiveCardsState(GiveCardsKind kind, std::vector<CardDto> held = {});

    GiveCardsKind kind() const { return kind_; }
    const std::vector<RightCartItemModel>& rows() const { return rows_; }
    int page() const { return page_; }
    bool hasMore() const { return hasMore_; }
    bool selectAll() const { return selectAll_; }

    // The first page as the dialog opens: page 1's rows replace the list.
    void openingPage(const std::optional<std::vector<RightCartItemModel>>& rows);
    // Pull to refresh: back to page 1 (call before the request), then the
    // rows; false when nothing came (the load failed).
    void beginRefresh();
    bool refreshed(const std::optional<std::vector<RightCartItemModel>>& rows);
    // Load more: the page goes up before the request (and keeps its value
    // when the load fails); false when nothing came.
    void beginLoadMore() { ++page_; }
    bool loadedMore(const std::optional<std::vector<RightCartItemModel>>& rows);

    void toggleRow(int index);
    void toggleAll();

    // The ticked ids with text, in list order.
    QStringList chosenIds() const;
    // Rights cards: the member holds a card of this row's template (the row
    // is drawn on pale blue).
    bool isHeld(int index) const;

    // The texts of the row's columns.
    QStringList cellsOf(int index) const;

private:
    void append(const std::vector<RightCartItemModel>& rows);

    GiveCardsKind kind_;
    std::vector<CardDto> held_;
    std::vector<RightCartItemModel> rows_;
    int page_ = 1;
    bool hasMore_ = true;
    bool selectAll_ = false;
};

} // namespace member
