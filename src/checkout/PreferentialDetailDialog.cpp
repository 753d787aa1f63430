/*
 * Turns the goods lines of a bill into a scrolling table that shows, line by line, what changed
 * the price and by how much. The constructor converts the lines into rows_ once, and buildContent
 * later draws those rows under a fixed header. For each row, preferentialColumns sorts the map of
 * preferentials into three lists, using kKinds to find the column and the label of a kind. The
 * dialog keeps no other state and changes nothing in the rows it shows.
 */
#include "checkout/PreferentialDetailDialog.h"

#include "kit/nav/Navigator.h"
#include "pricing/DecimalDisplayHelper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace checkout {

namespace {

// Places one kind of preferential. The kind is compared as Latin-1 with the map's key and the
// label is decoded as UTF-8. The column indexes PreferentialColumns without a bounds check, so it
// must stay within 0 to 2.
struct KindColumn {
    const char* kind;
    int column;
    const char* label;
};

// The kinds shown, by column, in the order of their labels.
constexpr KindColumn kKinds[] = {
    {"manualPrice", 0, "手工改价:"},
    {"vipPrice", 0, "会员价优惠:"},
    {"discountRightsCard", 0, "权益卡-折扣:"},
    {"discountCoupon", 0, "优惠券-折扣券:"},
    {"giftCoupon", 0, "优惠券-礼品券:"},
    {"goodsPromotion", 1, "促销:"},
    {"billPromotion", 1, "促销-订单满减:"},
    {"billPreferential", 2, "总额优惠:"},
    {"moneyCoupon", 2, "优惠券-代金券:"},
    {"scoreDiscount", 2, "积分抵扣:"},
    {"eraseZero", 2, "抹零优惠:"},
};

const KindColumn* columnOf(const QString& kind)
{
    for (const KindColumn& k : kKinds)
        if (kind == QLatin1String(k.kind))
            return &k;
    // A kind missing from the table gives null, which the caller takes as "do not show", so a new
    // kind stays hidden until it gets a row in kKinds.
    return nullptr;
}

// A positive total is money taken off, so the sign is turned round for display: 3 shows with "-"
// and -3 with "+". The helper gets the absolute value, or a raised price would carry a second
// sign.
QString amountText(const core::Decimal& total)
{
    const QString sign = total.isNegative() ? QStringLiteral("+") : QStringLiteral("-");
    return sign + QStringLiteral("¥") + pricing::DecimalDisplayHelper::getTotalFixed(total.abs());
}

} // namespace

PreferentialColumns preferentialColumns(const model::PreferentialMap& entries)
{
    PreferentialColumns columns;
    // The order within a column follows the map, not kKinds. With vipPrice 2, eraseZero 0 and
    // billPromotion 5, the first column gets one entry, the second one and the third none.
    for (const auto& [kind, entry] : entries) {
        if (entry.total.isZero())
            continue;
        if (const KindColumn* k = columnOf(kind))
            columns[size_t(k->column)].push_back({QString::fromUtf8(k->label), amountText(entry.total)});
    }
    return columns;
}

PreferentialDetailDialog::PreferentialDetailDialog(std::vector<model::GoodsDetailDto> lines, QWidget* parent)
    : BaseCommonDialog(parent), rows_(preferentialDetailRows(lines))
{
}

QCoro::Task<void> PreferentialDetailDialog::open(const QWidget* from, std::vector<model::GoodsDetailDto> outDetail)
{
    // The lines are needed only while the constructor derives rows_, so later changes to the bill
    // do not reach an open dialog.
    auto* dialog = new PreferentialDetailDialog(std::move(outDetail));
    co_await dialog->show(from);
}

QWidget* PreferentialDetailDialog::buildContent()
{
    // Stretch factors of the six columns, 40 in all, so the name takes about a quarter of the
    // width. Header and rows are separate layouts that line up only because both use these
    // weights. Being static, the array can be read in the lambda without a capture.
    static const int weights[] = {10, 3, 3, 8, 8, 8};
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    const auto rowLayout = [](QHBoxLayout* row, const std::array<QWidget*, 6>& cells) {
        for (size_t i = 0; i < cells.size(); ++i)
            row->addWidget(cells[i], weights[i]);
    };
    auto* header = new QHBoxLayout;
    std::array<QWidget*, 6> titles{};
    const char* names[] = {"商品名称", "数量", "单位", "折扣优惠", "促销优惠", "优惠分摊"};
    for (size_t i = 0; i < titles.size(); ++i) {
        auto* l = new QLabel(QString::fromUtf8(names[i]), content);
        l->setStyleSheet(QStringLiteral("font-weight:bold;color:#333333;"));
        titles[i] = l;
    }
    rowLayout(header, titles);
    column->addLayout(header);
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    for (const PreferentialDetailRow& r : rows_) {
        auto* row = new QHBoxLayout;
        // The name and the barcode share one cell on two lines; a missing name leaves the first
        // line empty.
        auto* name = new QLabel(r.line.pFullName.value_or(QString()) + QStringLiteral("\n") + r.line.fullbarcode, list);
        auto* qty = new QLabel(QString::fromStdString(r.line.unitQty.stripped().toPlainString()), list);
        auto* unit = new QLabel(r.line.unitName, list);
        const PreferentialColumns columns = preferentialColumns(r.entries);
        std::array<QWidget*, 6> cells{name, qty, unit, nullptr, nullptr, nullptr};
        for (size_t c = 0; c < 3; ++c) {
            // A column without entries still gets its widget, so the columns after it keep their
            // place and no null is left in cells.
            auto* cell = new QWidget(list);
            auto* entries = new QVBoxLayout(cell);
            entries->setContentsMargins(0, 0, 0, 0);
            for (const PreferentialEntryView& e : columns[c]) {
                auto* label = new QLabel(e.label, cell);
                label->setStyleSheet(QStringLiteral("color:#999999;"));
                auto* amount = new QLabel(e.amount, cell);
                amount->setStyleSheet(QStringLiteral("color:#FF4500;"));
                entries->addWidget(label);
                entries->addWidget(amount);
            }
            cells[3 + c] = cell;
        }
        rowLayout(row, cells);
        listColumn->addLayout(row);
        auto* divider = new QFrame(list);
        divider->setFrameShape(QFrame::HLine);
        listColumn->addWidget(divider);
    }
    // Takes up the spare height, so that a few rows stay together at the top instead of spreading
    // over the area.
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return content;
}

} // namespace checkout
