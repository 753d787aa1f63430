/*
 * Builds the batch dialog and the serial-number dialog on a shared frame that puts confirm and
 * cancel buttons under the body each dialog supplies. The fields write every change into a
 * BatchForm or SerialList at once, so confirming reads that state and not the widgets. The batch
 * dialog hands its result to a callback, the serial dialog to closeDialog. Picking a date or
 * changing the number of lines goes the other way: the state changes first, then the widgets are
 * filled or rebuilt from it.
 */
#include "stock/StockDialogs.h"

#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/pickers/ZeltoDateTimePicker.h"
#include "kit/widgets/ZeltoButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace stock {

namespace {

QToolButton* iconButton(kit::IconNames icon, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(QIcon(kit::IconFont::pixmap(icon, 30)));
    return b;
}

// Takes the field over by making it a child of the new box, so callers can create it without a
// parent. The box itself may also start without one, as in dateField, and gets its parent from the
// layout it is added to.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setFixedWidth(450);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label, box));
    field->setParent(box);
    field->setFixedHeight(50);
    row->addWidget(field, 1);
    return box;
}

} // namespace

QWidget* StockDialogFrame::buildContent()
{
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->addWidget(buildBody(), 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // confirm_ is assigned only in this branch, so a dialog that is not confirmable shows the
    // cancel button alone.
    if (confirmable()) {
        kit::ZeltoButtonOptions o;
        o.text = QStringLiteral("确定");
        o.width = 196;
        o.height = 50;
        o.onPressed = [this] { clickBtn(); };
        auto* b = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, o, content);
        b->setObjectName(QStringLiteral("stockDialogConfirm"));
        confirm_ = b;
        buttons->addWidget(b);
    }
    kit::ZeltoButtonOptions c;
    c.text = QStringLiteral("取消");
    c.width = 196;
    c.height = 50;
    c.onPressed = [this] { closeDialog(); };
    auto* cancel = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, c, content);
    cancel->setObjectName(QStringLiteral("stockDialogCancel"));
    cancel_ = cancel;
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    col->addLayout(buttons);
    return content;
}

// The argument has been moved from by the time the form is built, so the form reads goods_. This
// relies on goods_ being declared before form_ in the class, since members are initialised in
// declaration order.
StockAddBatchDialog::StockAddBatchDialog(Goods goods, std::function<void(const BatchForm::Batch&)> onBatch, QDate opened)
    : goods_(std::move(goods)), onBatch_(std::move(onBatch)), form_(goods_.protectDays, opened)
{
    form_.bounds = goods_.bounds;
}

// `field` is an output: the caller passes produce_ or expire_, and the new line edit is stored
// there for showDates to fill.
QWidget* StockAddBatchDialog::dateField(const QString& label, QLineEdit*& field, bool produce)
{
    auto* wrap = new QWidget;
    auto* row = new QHBoxLayout(wrap);
    row->setContentsMargins(0, 0, 0, 0);
    field = new QLineEdit(wrap);
    field->setReadOnly(true);
    row->addWidget(field, 1);
    auto* pick = iconButton(kit::IconNames::rili, produce ? QStringLiteral("pickProduce") : QStringLiteral("pickExpire"), wrap);
    row->addWidget(pick);
    QLineEdit* shown = field;
    connect(pick, &QToolButton::clicked, this, [this, shown, produce] {
        // The picker opens on the date shown. The format must match the one BatchForm writes, or
        // the parse gives an invalid date.
        const QDate at = QDate::fromString(shown->text(), QStringLiteral("yyyy-MM-dd"));
        kit::ZeltoDateTimePickers::showDateTimePickerView(this, QDateTime(at, QTime(0, 0)), [this, produce](const QDateTime& d) {
            produce ? pickProduceDate(d.date()) : pickExpireDate(d.date());
        });
    });
    return labelled(label, wrap, nullptr);
}

QWidget* StockAddBatchDialog::buildBody()
{
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("商品名称："), body));
    nameRow->addWidget(new kit::ZeltoPosLabel(goods_.fullname, {}, body), 1);
    col->addLayout(nameRow);
    const ShelfLife life = shelfLife(goods_.protectDays, goods_.protectDaysUnit);
    shelfLife_ = new QLabel(QStringLiteral("保质期    ：%1%2").arg(life.amount).arg(life.unit), body);
    shelfLife_->setObjectName(QStringLiteral("shelfLife"));
    col->addWidget(shelfLife_);
    // Goods without a shelf life get no date fields. Otherwise both fields must exist before
    // showDates runs, as it fills only those already created.
    if (form_.hasDates()) {
        auto* dates = new QHBoxLayout;
        dates->addWidget(dateField(QStringLiteral("生产日期"), produce_, true));
        dates->addWidget(dateField(QStringLiteral("到期日期"), expire_, false));
        col->addLayout(dates);
        showDates();
    }
    auto* inputs = new QHBoxLayout;
    batch_ = new QLineEdit;
    batch_->setObjectName(QStringLiteral("batchno"));
    kit::declareCodes(batch_, kit::ScannedCode::typed);
    quantity_ = new QLineEdit;
    quantity_->setObjectName(QStringLiteral("quantity"));
    // This only suggests a keyboard to the input method and blocks no characters; the number check
    // is left to verifyInfo.
    quantity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    inputs->addWidget(labelled(QStringLiteral("批次号    "), batch_, body));
    inputs->addWidget(labelled(QStringLiteral("盘点数量"), quantity_, body));
    col->addLayout(inputs);
    col->addStretch(1);
    connect(batch_, &QLineEdit::textChanged, this, [this](const QString& t) { form_.batchno = t; });
    connect(quantity_, &QLineEdit::textChanged, this, [this](const QString& t) { form_.quantity = t; });
    return body;
}

void StockAddBatchDialog::showDates()
{
    if (produce_)
        produce_->setText(form_.produceDate);
    if (expire_)
        expire_->setText(form_.expireDate);
}

void StockAddBatchDialog::pickProduceDate(const QDate& date)
{
    // The form moves the other date too, so both fields are written again and not just the picked
    // one.
    form_.pickProduceDate(date);
    showDates();
}

void StockAddBatchDialog::pickExpireDate(const QDate& date)
{
    form_.pickExpireDate(date);
    showDates();
}

void StockAddBatchDialog::clickBtn()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    const QString refusal = form_.verifyInfo();
    // A refusal leaves the dialog open with everything typed still in place, and the callback is
    // not called.
    if (!refusal.isEmpty()) {
        kit::ZeltoToast::showError(this, refusal);
        return;
    }
    // The batch is handed over before the dialog closes; without a callback the dialog just
    // closes.
    if (onBatch_)
        onBatch_(form_.batch());
    closeDialog();
}

// SerialList adds a blank line: two numbers make three lines, and viewing drops the third. With no
// numbers the blank is the only line, which SerialList would refuse to remove, so viewing then
// shows one empty read-only line.
StockAddSnDialog::StockAddSnDialog(const QStringList& serials, bool viewOnly)
    : list_(serials), viewOnly_(viewOnly)
{
    // Viewing shows only the row's numbers, without the line to type a new one.
    if (viewOnly && !serials.isEmpty())
        list_.remove(int(list_.lines().size()) - 1);
}

QWidget* StockAddSnDialog::buildBody()
{
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    auto* header = new QGridLayout;
    const QStringList titles{QStringLiteral("行号"), QStringLiteral("操作"), QStringLiteral("序列号")};
    for (int i = 0; i < titles.size(); ++i) {
        auto* t = new QLabel(titles[i], body);
        t->setAlignment(Qt::AlignCenter);
        t->setFixedHeight(50);
        header->addWidget(t, 0, i);
    }
    header->setColumnStretch(0, 3);
    header->setColumnStretch(1, 3);
    header->setColumnStretch(2, 10);
    col->addLayout(header);
    rowsHost_ = new QWidget(body);
    col->addWidget(rowsHost_, 1);
    rebuildRows();
    return body;
}

void StockAddSnDialog::rebuildRows()
{
    // A widget holds one layout at a time, so the old grid must go before a new one is set on
    // rowsHost_. Deleting a layout leaves its widgets alive, which is why they are dealt with
    // separately below.
    delete rows_;
    // The tapped icon is among the old rows: they go once its click is done.
    for (QWidget* old : rowsHost_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The old widgets stay children of rowsHost_ until the event loop deletes them. Without
        // clearing their names, lineField(0) could find the old "sn0" and not the new one.
        for (QObject* named : old->findChildren<QObject*>())
            named->setObjectName(QString());
        old->setObjectName(QString());
        // Hidden at once so that the old rows do not show beside the new ones while they wait for
        // deletion.
        old->hide();
        old->deleteLater();
    }
    rows_ = new QGridLayout(rowsHost_);
    rows_->setColumnStretch(0, 3);
    rows_->setColumnStretch(1, 3);
    rows_->setColumnStretch(2, 10);
    const QStringList& lines = list_.lines();
    for (int i = 0; i < lines.size(); ++i) {
        auto* number = new QLabel(QString::number(i + 1), rowsHost_);
        number->setAlignment(Qt::AlignCenter);
        rows_->addWidget(number, i, 0);
        auto* actions = new QWidget(rowsHost_);
        auto* a = new QHBoxLayout(actions);
        a->setContentsMargins(0, 0, 0, 0);
        // With three lines, the add icon stands on the third and each line has a clear icon. With
        // a single line only the add icon is left.
        if (!viewOnly_ && list_.canAdd(i)) {
            auto* add = iconButton(kit::IconNames::add, QStringLiteral("snAdd%1").arg(i), actions);
            connect(add, &QToolButton::clicked, this, [this] {
                list_.add();
                rebuildRows();
            });
            a->addWidget(add);
        }
        if (!viewOnly_ && list_.canRemove()) {
            auto* clear = iconButton(kit::IconNames::qingkong, QStringLiteral("snClear%1").arg(i), actions);
            connect(clear, &QToolButton::clicked, this, [this, i] {
                list_.remove(i);
                rebuildRows();
            });
            a->addWidget(clear);
        }
        rows_->addWidget(actions, i, 1);
        auto* field = new QLineEdit(lines[i], rowsHost_);
        field->setObjectName(QStringLiteral("sn%1").arg(i));
        kit::declareCodes(field, kit::ScannedCode::typed);
        field->setAlignment(Qt::AlignCenter);
        field->setReadOnly(viewOnly_);
        // Typing updates the list without a rebuild, which would replace the field being typed in
        // and lose its focus and cursor.
        connect(field, &QLineEdit::textChanged, this, [this, i](const QString& t) { list_.setLine(i, t); });
        rows_->addWidget(field, i, 2);
    }
    // The empty row after the last line takes the spare height, keeping the lines together at the
    // top.
    rows_->setRowStretch(int(lines.size()), 1);
}

QLineEdit* StockAddSnDialog::lineField(int index) const
{
    // Null before the body is built, and for an index that has no line.
    return rowsHost_ ? rowsHost_->findChild<QLineEdit*>(QStringLiteral("sn%1").arg(index)) : nullptr;
}

QWidget* StockAddSnDialog::addIcon(int index) const
{
    // Also null for a line without this icon, such as any but the last, or all of them when
    // viewing.
    return rowsHost_ ? rowsHost_->findChild<QWidget*>(QStringLiteral("snAdd%1").arg(index)) : nullptr;
}

QWidget* StockAddSnDialog::clearIcon(int index) const
{
    return rowsHost_ ? rowsHost_->findChild<QWidget*>(QStringLiteral("snClear%1").arg(index)) : nullptr;
}

void StockAddSnDialog::clickBtn()
{
    if (viewOnly_)
        return;
    // The result is a QStringList in a QVariant, and it is an empty list when every line was
    // blank.
    closeDialog(QVariant(list_.confirmed()));
}

} // namespace stock
