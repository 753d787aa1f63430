#pragma once

#include "sale/BillEditSaleTable.h"

namespace sale {

// The selectable table's rules: a line is returned when its quantity is not
// 0; a tick switches one line, or all, between its most and 0.
class BillEditSaleTableSelectRules : public BillEditSaleTableRules {
public:
    using BillEditSaleTableRules::BillEditSaleTableRules;

    // True when no line stands at 0 (also for no lines).
    bool allSelected() const;
    bool selected(std::size_t index) const;
    void selectItem(std::size_t index);
    void doSelectAllItem();

    QString cellText(std::size_t index, settings::ColumnType type) const override;
    bool showsDeleteIcon(std::size_t index) const override;
};

// The goods table of the return screens: the lines of an earlier sale that
// may come back, each with a tick in front; the header's tick switches all.
// Built like the sale table, with the return bill kind.
class BillEditSaleTableSelect : public BillEditSaleTable {
    Q_OBJECT
public:
    BillEditSaleTableSelect(model::BillType billType, model::GoodsBillDto& bill, IndexScrollerController* controller,
                            QWidget* parent = nullptr);
    BillEditSaleTableSelect(SaleBusiness& business, IndexScrollerController* controller, QWidget* parent = nullptr);

    BillEditSaleTableSelectRules& selectRules() { return static_cast<BillEditSaleTableSelectRules&>(*rules_); }

protected:
    std::vector<QWidget*> buildTitleWidget() override;
    BaseTableContent buildContentWidget(std::size_t index) override;

private:
    QWidget* checkIcon(bool ticked, std::function<void()> onTap);
};

} // namespace sale
