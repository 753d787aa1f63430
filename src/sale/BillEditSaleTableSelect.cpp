#include "sale/BillEditSaleTableSelect.h"

#include "sale/SaleBusiness.h"

#include <algorithm>

namespace sale {

using settings::ColumnType;

// ---- rules

bool BillEditSaleTableSelectRules::allSelected() const
{
    return std::none_of(dataSource().begin(), dataSource().end(),
                        [](const model::GoodsDetailDto& l) { return l.unitQty == core::Decimal(0); });
}

bool BillEditSaleTableSelectRules::selected(std::size_t index) const
{
    return dataSource().at(index).unitQty != core::Decimal(0);
}

void BillEditSaleTableSelectRules::selectItem(std::size_t index)
{
    if (index >= dataSource().size())
        return;
    auto& line = dataSource()[index];
    const core::Decimal next = line.unitQty == core::Decimal(0) ? line.maxQty.value_or(core::Decimal(0)) : core::Decimal(0);
    line.unitQty = next;
    countChange(index, next, false, false);
}

void BillEditSaleTableSelectRules::doSelectAllItem()
{
    const bool all = allSelected();
    for (std::size_t i = 0; i < dataSource().size(); ++i) {
        const core::Decimal next = all ? core::Decimal(0) : dataSource()[i].maxQty.value_or(core::Decimal(0));
        countChange(i, next, false, false);
    }
}

QString BillEditSaleTableSelectRules::cellText(std::size_t index, ColumnType type) const
{
    if (isComboDetail(index))
        return BillEditSaleTableRules::cellText(index, type);
    const auto& line = dataSource().at(index);
    switch (type) {
    case ColumnType::reducedPrice: return (line.currencyPreferentialTotal - line.currencyGivePreferentialTotal).toQString();
    case ColumnType::currentPrice: return line.posCurrencyDisedTaxedPrice.toQString();
    case ColumnType::subtotalPrice: return line.posCurrencyDisedTaxedTotal.toQString();
    case ColumnType::stockQty: return {};
    default: return BillEditSaleTableRules::cellText(index, type);
    }
}

bool BillEditSaleTableSelectRules::showsDeleteIcon(std::size_t index) const
{
    if (isComboDetail(index))
        return false;
    const auto type = dataSource().at(index).promotionType;
    return type != 5 && type != 7;
}

// ---- the table

BillEditSaleTableSelect::BillEditSaleTableSelect(model::BillType billType, model::GoodsBillDto& bill,
                                                 IndexScrollerController* controller, QWidget* parent)
    : BillEditSaleTable(std::make_unique<BillEditSaleTableSelectRules>(billType, bill), controller, parent)
{
}

BillEditSaleTableSelect::BillEditSaleTableSelect(SaleBusiness& business, IndexScrollerController* controller,
                                                 QWidget* parent)
    : BillEditSaleTable(std::make_unique<BillEditSaleTableSelectRules>(business.billType, business.goodsBillDto),
                        controller, parent)
{
    setOnChanged([&business](model::GoodsBillDto& bill, bool focus) { business.onGoodsListDataChange(bill, focus); });
}

std::vector<QWidget*> BillEditSaleTableSelect::buildTitleWidget() { return BillEditSaleTable::buildTitleWidget(); }

BaseTableContent BillEditSaleTableSelect::buildContentWidget(std::size_t index)
{
    return BillEditSaleTable::buildContentWidget(index);
}

QWidget* BillEditSaleTableSelect::checkIcon(bool, std::function<void()>) { return nullptr; }

} // namespace sale
