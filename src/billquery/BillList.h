#pragma once

#include "billquery/BillQueryRules.h"
#include "kit/pages/BaseListPage.h"
#include "model/order/OrderBillList.h"

#include <functional>
#include <optional>

namespace billquery {

// The left pane of the bill query: the bills of one mode, 20 a page, loading
// more at the end. It keeps which row is selected and reports it: after a
// tap, after each page load while the first row is selected, after a new
// search and after a removal.
class BillList : public kit::BaseListPage<model::OrderBillItem> {
public:
    using Selected = std::function<void(int index, const std::optional<model::OrderBillItem>& row)>;
    using TakeBack = std::function<void(const QString& vchcode)>;

    BillList(OrderBillType mode, bool crossCashBill, Selected onSelected, TakeBack onTakeBack,
             QWidget* parent = nullptr);

    OrderBillType mode() const { return mode_; }
    int selectedIndex() const { return selected_; }

    // "查询": the five texts as they stand, then from page 1 with the first
    // row selected.
    QCoro::Task<void> filterRequset(QString start, QString end, QString billNumber, QString phone, QString payOutNo);
    // The held bills' own bill-number search.
    void filterValue() override;
    // From page 1 again with the first row selected; done when it is in.
    QCoro::Task<void> search();
    // Drops a deleted row; the first row is selected and reported.
    void removeItem(int index);
    // What a tap on a row does.
    void tapRow(int index);
    // The filter of the next request, as the query map holds it.
    model::BillListScreenFilter screenFilter() const;

protected:
    QCoro::Task<std::optional<std::vector<model::OrderBillItem>>> onRequestData() override;
    QWidget* buildItemView(int index, const model::OrderBillItem& item) override;
    void onItemClick(int index, const model::OrderBillItem& item) override;

private:
    void redraw();

    OrderBillType mode_;
    bool crossCashBill_;
    Selected onSelected_;
    TakeBack onTakeBack_;
    int selected_ = 0;
    quint64 requests_ = 0;
};

} // namespace billquery
