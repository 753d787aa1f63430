/*
 * Supplies two separate pieces beside the checkout: the benefit amounts for each shown bill line,
 * and a scrolling list of the problems met when saving a bill. For the amounts, ordinary lines
 * keep their own entries, while a combo row gets entries gathered from its detail lines. The list
 * takes finished rows or makes them from records with a builder, and both constructors meet in
 * build().
 */
#include "checkout/CheckoutSide.h"

#include "kit/theme/ZeltoScreenUtil.h"
#include "model/enums/Preferential.h"
#include "pricing/PreferentialUtil.h"
#include "pricing/lines/LineKinds.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

namespace checkout {

namespace {

// The kinds of a combo row's sums, in the order they are added up.
constexpr model::Preferential kDetailKinds[] = {
    model::Preferential::vipPrice,          model::Preferential::manualPrice,
    model::Preferential::goodsPromotion,    model::Preferential::billPromotion,
    model::Preferential::discountRightsCard, model::Preferential::giftCoupon,
    model::Preferential::discountCoupon,    model::Preferential::giftStore,
    model::Preferential::scoreDiscount,     model::Preferential::billPreferential,
    model::Preferential::moneyCoupon,       model::Preferential::eraseZero,
};

} // namespace

std::vector<PreferentialDetailRow> preferentialDetailRows(std::vector<model::GoodsDetailDto> lines)
{
    pricing::ComboRowMap comboRows;
    pricing::ComboDetailMap details;
    pricing::GoodsTool::ComboSort sort;
    sort.comboMap = &comboRows;
    sort.details = &details;
    sort.filter = [](const model::GoodsDetailDto& l) { return !pricing::GoodsTool::isComboDetail(l); };
    sort.addWhenFalse = true;
    const pricing::LineList shown = pricing::GoodsTool::filterGoodsListAndGetCombo(lines, sort);

    std::vector<PreferentialDetailRow> rows;
    // Rows are found again by the address of their line, so comboRows has to point at the same
    // objects as shown.
    std::map<const model::GoodsDetailDto*, size_t> rowOf;
    for (const model::GoodsDetailDto* l : shown) {
        rowOf[l] = rows.size();
        // A combo row starts empty, leaving its own entries out, so that it ends up with those of
        // its details alone.
        rows.push_back({*l, pricing::GoodsTool::isComboRow(*l) ? model::PreferentialMap() : l->preferentialHelp});
    }
    for (const auto& [parentKey, group] : details) {
        const auto head = comboRows.find(parentKey);
        // A group without a known head, or whose head is not shown, adds its amounts to no row.
        if (head == comboRows.end())
            continue;
        const auto row = rowOf.find(head->second);
        if (row == rowOf.end())
            continue;
        model::PreferentialMap& sums = rows[row->second].entries;
        // Only the kinds listed in kDetailKinds reach a combo row; a new kind has to be added
        // there to be counted.
        for (const model::GoodsDetailDto* d : group)
            for (model::Preferential kind : kDetailKinds)
                pricing::PreferentialUtil::collectPreferential(sums, *d, kind);
    }
    return rows;
}

ExceptionWidget::ExceptionWidget(std::vector<model::BillSaveExceptionDto> records, RowBuilder builder, QWidget* parent)
    : QWidget(parent)
{
    // Has no parent yet, because the builder needs it before the scroll area exists; setWidget()
    // in build() passes the ownership on.
    column_ = new QWidget;
    std::vector<QWidget*> rows;
    // The index is the record's position, not the row's: if record 1 yields no row, the others
    // still get 0 and 2.
    for (int i = 0; i < int(records.size()); ++i)
        if (QWidget* row = builder ? builder(column_, i, records[size_t(i)]) : nullptr)
            rows.push_back(row);
    build(rows);
}

ExceptionWidget::ExceptionWidget(std::vector<QWidget*> rows, QWidget* parent) : QWidget(parent)
{
    column_ = new QWidget;
    build(rows);
}

// Expects column_ to exist and to have no layout, so it runs once, from a constructor.
void ExceptionWidget::build(const std::vector<QWidget*>& rows)
{
    setObjectName(QStringLiteral("ExceptionWidget"));
    setFixedHeight(kit::ScreenAdapter::hi(600));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* row : rows) {
        // Null rows are allowed and left out, so rowCount_ counts the rows really placed.
        if (!row)
            continue;
        layout->addWidget(row);
        ++rowCount_;
    }
    // Takes up the spare height, so a few rows stay together at the top.
    layout->addStretch(1);
    // Follows the layout's creation: QScrollArea does not show a widget whose layout is added
    // later.
    scroll->setWidget(column_);
    outer->addWidget(scroll);
}

QWidget* ExceptionWidget::checkoutRow(QWidget* parent, int index, const model::BillSaveExceptionDto& record)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("exceptionRow%1").arg(index));
    auto* layout = new QVBoxLayout(row);
    auto* title = new QLabel(record.displayTitle(), row);
    title->setObjectName(QStringLiteral("exceptionTitle"));
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // A record with at most one line yields a row with just its title.
    const QStringList lines = record.displayLines();
    for (int i = 1; i < lines.size(); ++i) { // the first is the title
        auto* text = new QLabel(lines[i], row);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    return row;
}

} // namespace checkout
