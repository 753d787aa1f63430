/*
 * Builds the widgets and texts the transfer screens share: a filter bar, a bill list, a goods
 * pane, and helpers for table dialogs. Callers hand in data and callbacks; setRows and showBill
 * rebuild their rows from what they are given, and clicks go straight back through the callbacks.
 * For quantities, makeQuantityField restricts what can be typed and showSettledQty writes the
 * settled result back into the field.
 */
#include "transfer/TransferParts.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/pages/BaseCommonDialog.h"
#include "transfer/TenderDetail.h"
#include "transfer/TransferUi.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

namespace transfer {

QScrollArea* scrolled(QWidget* inner)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of inner here, while the area itself has no parent until the
    // caller places it in a layout.
    scroll->setWidget(inner);
    return scroll;
}

// Sets rows to the layout inside the returned area, so the caller can fill it later. The layout
// belongs to the inner widget and must not be used once the area is gone.
QScrollArea* scrolledRows(QVBoxLayout*& rows)
{
    auto* inner = new QWidget;
    rows = new QVBoxLayout(inner);
    return scrolled(inner);
}

// ---------------------------------------------------------------- filter bar

ManageFilterBar::ManageFilterBar(std::function<QDateTime()> latestEnd, std::function<void()> search, QWidget* parent)
    : QWidget(parent)
{
    setStyleSheet(QStringLiteral("background:white;"));
    row_ = new QHBoxLayout(this);
    range_ = new kit::FilterTimeRange(QStringLiteral("时间范围: "), std::move(latestEnd));
    row_->addWidget(range_);
    row_->addWidget(new QLabel(QStringLiteral("单据编号:")));
    number_ = new QLineEdit;
    kit::declareCodes(number_, kit::ScannedCode::typed);
    // Enter in the number field and the button run the same search. Both lambdas hold their own
    // copy of it, so it is not moved into the first.
    connect(number_, &QLineEdit::returnPressed, this, [search] { search(); });
    row_->addWidget(number_);
    auto* button = filledButton(QStringLiteral("查询"));
    connect(button, &QPushButton::clicked, this, [search] { search(); });
    row_->addWidget(button);
}

// Index 0 is the time range, so the extra filters line up behind it in the order they are added
// and before the number label: with filters_ at 0 the first goes to index 1, the next to 2.
void ManageFilterBar::addFilter(QWidget* filter) { row_->insertWidget(1 + filters_++, filter); }

// ---------------------------------------------------------------- bill list

BillListColumn::BillListColumn(std::function<void()> loadMore, QWidget* parent) : QWidget(parent)
{
    setStyleSheet(QStringLiteral("background:white;"));
    column_ = new QVBoxLayout(this);
    // The list takes the spare height, and the button below stays outside the scrolled part, in
    // reach without scrolling to the end.
    column_->addWidget(scrolledRows(list_), 1);
    more_ = new QPushButton(QStringLiteral("加载更多"));
    connect(more_, &QPushButton::clicked, this, [loadMore = std::move(loadMore)] { loadMore(); });
    column_->addWidget(more_);
}

void BillListColumn::setRows(const std::vector<ListedBill>& rows, bool more)
{
    // The list is replaced, not extended: after "加载更多" the caller has to pass the earlier rows
    // again along with the new ones. Clearing also takes away the previous empty view and stretch.
    clearLayout(list_);
    for (const ListedBill& r : rows) {
        auto* b = new QPushButton;
        b->setMinimumHeight(100);
        b->setStyleSheet(r.chosen ? QStringLiteral("background:#E8F3FF;text-align:left;")
                                  : QStringLiteral("background:white;text-align:left;"));
        b->setText(r.number + QLatin1Char('\n') + r.date + QStringLiteral("    ") + r.state);
        // The callback is copied into the lambda because rows is merely borrowed for this call. It
        // is tested before use, as calling an empty std::function throws.
        connect(b, &QPushButton::clicked, this, [onTap = r.onTap] {
            if (onTap)
                onTap();
        });
        list_->addWidget(b);
    }
    if (rows.empty())
        list_->addWidget(emptyView());
    // The stretch at the end keeps a few rows at the top instead of spreading them over the
    // height.
    list_->addStretch();
    more_->setVisible(more);
}

// ---------------------------------------------------------------- goods pane

BillGoodsPane::BillGoodsPane(QWidget* parent) : QWidget(parent)
{
    setStyleSheet(QStringLiteral("background:white;"));
    auto* col = new QVBoxLayout(this);
    // The empty view and body_ share the pane, and showNothing and showBill switch them in
    // opposite ways so that one of the two is visible. The constructor ends with showNothing to
    // start in the empty state.
    empty_ = emptyView();
    col->addWidget(empty_, 1);
    body_ = new QWidget;
    auto* b = new QVBoxLayout(body_);
    auto* head = new QHBoxLayout;
    auto* goods = new QLabel(QStringLiteral("商品信息"));
    goods->setStyleSheet(QStringLiteral("font-weight:bold;"));
    head->addWidget(goods);
    head->addStretch();
    count_ = new QLabel;
    head->addWidget(count_);
    b->addLayout(head);
    auto* titles = new QHBoxLayout;
    for (const char* t : {"图", "商品名称", "条码", "单位", "数量"})
        titles->addWidget(tableCell(QString::fromUtf8(t)), QString::fromUtf8(t) == QStringLiteral("商品名称") ? 3 : 2);
    b->addLayout(titles);
    b->addWidget(scrolledRows(lines_), 1);
    info_ = new QLabel;
    b->addWidget(info_);
    date_ = new QLabel;
    b->addWidget(date_);
    // Left empty here; neither showBill nor showNothing touches this row, so buttons put into it
    // outlast a change of bill.
    buttons_ = new QHBoxLayout;
    b->addLayout(buttons_);
    col->addWidget(body_, 1);
    showNothing();
}

void BillGoodsPane::showNothing()
{
    empty_->setVisible(true);
    body_->setVisible(false);
    // Drops the row widgets of the last bill. The labels keep their old texts, hidden with body_,
    // until showBill sets them anew.
    clearLayout(lines_);
}

void BillGoodsPane::showBill(const std::vector<model::GoodsDetailDto>& lines, const QString& outWarehouse,
                             const QString& inWarehouse, const QString& handler, const QString& date)
{
    empty_->setVisible(false);
    body_->setVisible(true);
    clearLayout(lines_);
    for (const auto& l : lines) {
        auto* row = new QHBoxLayout;
        // The blank cell holds the place of the "图" title; without it the other values would move
        // one column to the left.
        row->addWidget(tableCell(QString()), 2); // the picture
        row->addWidget(tableCell(lineName(l)), 3);
        row->addWidget(tableCell(l.fullbarcode), 2);
        row->addWidget(tableCell(l.unitName), 2);
        row->addWidget(tableCell(l.unitQty.stripped().toQString()), 2);
        auto* w = new QWidget;
        // Handing the layout to w makes w the parent of the cells added before, so they go when w
        // is deleted.
        w->setLayout(row);
        lines_->addWidget(w);
    }
    lines_->addStretch();
    count_->setText(countText(lines));
    info_->setText(QStringLiteral("调出仓库：") + outWarehouse + QStringLiteral("    调入仓库：") + inWarehouse
                   + QStringLiteral("    经手人：") + handler);
    date_->setText(QStringLiteral("单据日期：") + parseDate(date));
}

// ---------------------------------------------------------------- table dialogs

QPushButton* columnSettingsButton(kit::BaseCommonDialog* dialog, std::function<void()> openColumnConfig)
{
    auto* button = new QPushButton(QStringLiteral("设置"));
    button->setObjectName(QStringLiteral("columnSettings"));
    // The callback is copied to a local first, so it stays usable even if closing destroys the
    // button and, with it, this lambda and its captures.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, open = std::move(openColumnConfig)] {
        // The dialog goes first; the drawer belongs to the screen below it.
        const auto opener = open;
        dialog->closeDialog();
        if (opener)
            opener();
    });
    return button;
}

QHBoxLayout* confirmCancelRow(kit::BaseCommonDialog* dialog, std::function<void()> confirm)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = filledButton(QStringLiteral("确认"));
    // Confirming does not close the dialog by itself; that is left to the callback, which can thus
    // keep it open. Cancel closes without calling it.
    QObject::connect(ok, &QPushButton::clicked, dialog, [confirm = std::move(confirm)] { confirm(); });
    auto* cancel = outlinedButton(QStringLiteral("取消"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeDialog(); });
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QString lineName(const model::GoodsDetailDto& line)
{
    // The two names are joined without a space, and a missing one counts as empty.
    return line.pFullName.value_or(QString()) + line.skuName.value_or(QString());
}

QString serialsText(const std::vector<model::PtypeSerialNoDto>& serials)
{
    QStringList numbers;
    for (const auto& sn : serials)
        numbers << sn.snno.value_or(QString());
    return numbers.join(QLatin1Char(','));
}

QString lineColumnText(const model::GoodsDetailDto& l, ColumnType column)
{
    switch (column) {
    case ColumnType::userCode: return l.pUserCode.value_or(QString());
    case ColumnType::barcode: return l.fullbarcode;
    case ColumnType::ptypeName: return lineName(l);
    case ColumnType::unit: return l.unitName;
    case ColumnType::batch: return l.batchNo;
    case ColumnType::produceDate: return parseDate(l.produceDate.value_or(QString()));
    // An absent value gives an empty cell rather than "0".
    case ColumnType::protectDays: return l.protectDays ? l.protectDays->stripped().toQString() : QString();
    case ColumnType::sn: return serialsText(l.serialNoList);
    case ColumnType::qty: return l.unitQty.stripped().toQString();
    // These three depend on the receipt and not on the line alone, so they yield an empty text
    // here. With no default branch, a compiler that checks switches over enumerations can report a
    // new ColumnType left out.
    case ColumnType::shouldReceiveQty:
    case ColumnType::uncomplateQty:
    case ColumnType::actualQty: break;
    }
    return {};
}

QLineEdit* makeQuantityField(const QString& text)
{
    auto* field = new QLineEdit(text);
    field->setAlignment(Qt::AlignCenter);
    // Limits typing to two decimals, and standard notation shuts out forms such as "1e5". An empty
    // or half-typed text can still stand in the field, so its content needs settling before use.
    // The field owns the validator.
    auto* validator = new QDoubleValidator(0, 1e12, 2, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    field->setValidator(validator);
    return field;
}

void showSettledQty(QWidget* host, QLineEdit* field, const QString& text, const QString& toast)
{
    // An unchanged text is not set again, since setText would move the cursor away from where the
    // user is typing. If a typed "7" comes back as "5", the field shows "5" with the cursor behind
    // it.
    if (text != field->text()) {
        field->setText(text);
        field->setCursorPosition(int(text.size()));
    }
    if (!toast.isEmpty())
        kit::ZeltoToast::show(host, toast);
}

} // namespace transfer
