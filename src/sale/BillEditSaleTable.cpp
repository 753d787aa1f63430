#include "sale/BillEditSaleTable.h"

#include "sale/SaleBusiness.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sale {

BillEditSaleTable::BillEditSaleTable(model::BillType billType, model::GoodsBillDto& bill,
                                     IndexScrollerController* controller, QWidget* parent)
    : BillEditSaleTable(std::make_unique<BillEditSaleTableRules>(billType, bill), controller, parent)
{
}

BillEditSaleTable::BillEditSaleTable(SaleBusiness& business, IndexScrollerController* controller, QWidget* parent)
    : BillEditSaleTable(std::make_unique<BillEditSaleTableRules>(business.billType, business.goodsBillDto), controller,
                        parent)
{
    setOnChanged([&business](model::GoodsBillDto& bill, bool focus) { business.onGoodsListDataChange(bill, focus); });
}

BillEditSaleTable::BillEditSaleTable(std::unique_ptr<BillEditSaleTableRules> rules,
                                     IndexScrollerController* controller, QWidget* parent)
    : QWidget(parent)
    , rules_(std::move(rules))
    , controller_(controller)
{
    init();
}

BillEditSaleTable::~BillEditSaleTable() = default;

void BillEditSaleTable::init()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rules_->changed = [this](bool focus) { reported(focus); };
    rebuildNow();
}

void BillEditSaleTable::setOnChanged(SaleTableChanged onChanged) { onChanged_ = std::move(onChanged); }
void BillEditSaleTable::setOnPromotionGiftEdit(PromotionGiftEdit onEdit) { onPromotionGiftEdit_ = std::move(onEdit); }
void BillEditSaleTable::setBill(model::GoodsBillDto& bill)
{
    rules_->setBill(bill);
    refresh();
}

void BillEditSaleTable::refresh() { rebuildNow(); }
void BillEditSaleTable::scheduleRebuild() { rebuildNow(); }

void BillEditSaleTable::reported(bool requestSearchFocus)
{
    if (onChanged_)
        onChanged_(rules_->bill(), requestSearchFocus);
    emit linesChanged(requestSearchFocus);
}

void BillEditSaleTable::rebuildNow()
{
    rules_->setShowConfigColumns();
    BaseTableOptions o;
    o.titleWidgets = buildTitleWidget();
    for (std::size_t i = 0; i < rules_->dataSource().size(); ++i)
        o.contents.push_back(buildContentWidget(i));
    for (double w : rules_->columnWidths(1920))
        o.columnWidths.push_back({w});
    o.controller = controller_;
    if (!table_) {
        table_ = new BaseTableWidget(std::move(o), this);
        layout()->addWidget(table_);
    } else {
        table_->setOptions(std::move(o));
    }
}

std::vector<QWidget*> BillEditSaleTable::buildTitleWidget()
{
    std::vector<QWidget*> out;
    for (std::size_t c = 0; c < rules_->showColumns().size(); ++c)
        out.push_back(new QLabel(rules_->showColumns()[c].title));
    return out;
}

BaseTableContent BillEditSaleTable::buildContentWidget(std::size_t index)
{
    BaseTableContent content;
    content.config = rules_->rowConfig(index);
    for (std::size_t c = 0; c < rules_->showColumns().size(); ++c)
        content.cells.push_back(new QLabel(rules_->cellText(index, rules_->columnType(c))));
    return content;
}

QWidget* BillEditSaleTable::buildCount(std::size_t) { return nullptr; }
QWidget* BillEditSaleTable::buildName(std::size_t, const BaseTableContentConfig&) { return nullptr; }
QWidget* BillEditSaleTable::buildLabel(const QString& text, settings::ColumnType, std::optional<QColor>)
{
    return new QLabel(text);
}
QWidget* BillEditSaleTable::buildTitleCell(std::size_t, QWidget*) { return nullptr; }
QWidget* BillEditSaleTable::inset(QWidget* cell, settings::ColumnType, int, int) { return cell; }
QWidget* BillEditSaleTable::deleteIcon(std::size_t) { return nullptr; }
void BillEditSaleTable::openColumnConfig() {}
QCoro::Task<void> BillEditSaleTable::showItemDetail(int) { co_return; }
QCoro::Task<void> BillEditSaleTable::showSnDetail(int) { co_return; }

} // namespace sale
