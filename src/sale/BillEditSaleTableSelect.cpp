/*
 * Turns the sale table into one where lines are ticked, with no separate tick state: a line's
 * quantity is the tick, 0 for off and anything else for on. A tap on a row or on the header goes
 * through the table's act or actOnLine into the rules, which write new quantities through
 * countChange. The cells are then built from the same lines, so icon and quantity agree. Lines
 * inside a combo keep the plain table's texts and cells and carry no tick of their own.
 */
#include "sale/BillEditSaleTableSelect.h"

#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "sale/SaleBusiness.h"

#include <QHBoxLayout>

#include <algorithm>

namespace sale {

using settings::ColumnType;

// ---- rules

bool BillEditSaleTableSelectRules::allSelected() const
{
    // Combo detail lines count here too, so a single detail at 0 makes the header show as not
    // ticked.
    return std::none_of(dataSource().begin(), dataSource().end(),
                        [](const model::GoodsDetailDto& l) { return l.unitQty == core::Decimal(0); });
}

bool BillEditSaleTableSelectRules::selected(std::size_t index) const
{
    return dataSource().at(index).unitQty != core::Decimal(0);
}

// A line with part of its quantity counts as ticked. With a maxQty of 3 and a quantity of 2, the
// first tap gives 0 and the next gives 3, so the 2 is not remembered.
void BillEditSaleTableSelectRules::selectItem(std::size_t index)
{
    if (index >= dataSource().size())
        return;
    auto& line = dataSource()[index];
    const core::Decimal next = line.unitQty == core::Decimal(0) ? line.maxQty.value_or(core::Decimal(0)) : core::Decimal(0);
    line.unitQty = next;
    // The first false keeps a line that falls to 0 in the table, so that it can be ticked again;
    // the second asks for no focus on the scan field.
    countChange(index, next, false, false);
}

void BillEditSaleTableSelectRules::doSelectAllItem()
{
    // Read once before the loop, because countChange alters the quantities it is judged by. With
    // quantities 0 and 2 and maxima 4 and 5, the answer is false and the lines go to 4 and 5; the
    // next tap takes both to 0.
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
    // The given part is taken out of the reduction: a preferential total of 12 with 2 of it given
    // shows 10.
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

// The rules work on the business's own bill, so the business must outlive the table.
BillEditSaleTableSelect::BillEditSaleTableSelect(SaleBusiness& business, IndexScrollerController* controller,
                                                 QWidget* parent)
    : BillEditSaleTable(std::make_unique<BillEditSaleTableSelectRules>(business.billType, business.goodsBillDto),
                        controller, parent)
{
    reportTo(business);
}

QWidget* BillEditSaleTableSelect::checkIcon(bool ticked, std::function<void()> onTap)
{
    auto* tap = new kit::TapArea(std::move(onTap));
    tap->setObjectName(ticked ? QStringLiteral("tickOn") : QStringLiteral("tickOff"));
    auto* layout = new QHBoxLayout(tap);
    layout->setContentsMargins(kit::ScreenAdapter::wi(30), 0, 0, 0);
    layout->addWidget(new kit::IconFont(ticked ? QStringLiteral("xuanzhong") : QStringLiteral("weixuanzhong"),
                                             kit::ScreenAdapter::w(30), QStringLiteral("#2288FC")));
    return tap;
}

std::vector<QWidget*> BillEditSaleTableSelect::buildTitleWidget()
{
    // The header icon shows the state at the time the titles are built; a tick changed later shows
    // once they are built again.
    std::vector<QWidget*> out;
    const bool all = selectRules().allSelected();
    for (std::size_t c = 0; c < rules_->showColumns().size(); ++c) {
        QWidget* leading = nullptr;
        if (c == 0)
            leading = checkIcon(all, [this] { act([this] { selectRules().doSelectAllItem(); }); });
        out.push_back(buildTitleCell(c, leading));
    }
    return out;
}

BaseTableContent BillEditSaleTableSelect::buildContentWidget(std::size_t index)
{
    if (rules_->isComboDetail(index)) {
        // A combo's lines follow their header: no tick, no delete icon.
        BaseTableContent content = BillEditSaleTable::buildContentWidget(index);
        return content;
    }
    BaseTableContent content;
    content.config = rules_->rowConfig(index);
    const std::size_t columns = rules_->showColumns().size();
    // The tap keeps the line's key instead of its index, since rows can shift between building the
    // cell and the tap; actOnLine hands back the row to act on.
    const LineKey key = rules_->dataSource()[index].lineKey();
    for (std::size_t c = 0; c < columns; ++c) {
        const ColumnType type = rules_->columnType(c);
        QWidget* cell = nullptr;
        if (type == ColumnType::pName)
            cell = buildName(index, content.config);
        else if (type == ColumnType::number)
            cell = buildCount(index);
        else
            cell = buildLabel(rules_->cellText(index, type), type, rules_->cellColor(type));
        QWidget* boxed = inset(cell, type);
        // Only the outer columns need a holder. With four columns, column 0 gets the tick and
        // column 3 the delete icon; a single column gets the tick alone.
        if (c == 0 || (c + 1 == columns && columns > 1)) {
            auto* holder = new QWidget;
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            if (c == 0)
                row->addWidget(checkIcon(selectRules().selected(index), [this, key] {
                    actOnLine(key, [this](std::size_t at) { selectRules().selectItem(at); });
                }));
            row->addWidget(boxed, 1);
            if (c + 1 == columns && columns > 1) {
                row->addSpacing(kit::ScreenAdapter::wi(10));
                row->addWidget(deleteIcon(index));
            }
            boxed = holder;
        }
        content.cells.push_back(boxed);
    }
    return content;
}

} // namespace sale
