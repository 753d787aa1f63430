/*
 * Draws the stocktaking rows as table cells and passes the cashier's typing and clicks to `rows_`,
 * which decides what they mean. `onRequestData` fetches a page, gives it to `rows_` and builds
 * cells from it, keeping the widgets that change later in `drawn_` under the row's index. Each
 * action returns an effect that `showEffect` turns into a toast or a redraw in place. Clicks that
 * open a dialog run as coroutines: they name the row before waiting, and afterwards check that the
 * table still exists and look the row up again. `checkTypedBeforeSave` has to run before a save,
 * so that no typed count is left unchecked.
 */
#include "stock/StockCheckTableWidget.h"

#include "core/Alive.h"
#include "core/DateUtil.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoBottomSheet.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/WindowGoing.h"
#include "settings/SpTool.h"
#include "stock/StockCheckModel.h"
#include "stock/StockDialogs.h"
#include "stock/StockTableCells.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace stock {

namespace {

QLabel* cellLabel(const QString& text, int lines = 2)
{
    // `lines` only switches word wrap: 1 turns it off and a larger number turns it on, without
    // limiting the number of lines.
    auto* l = tableCellLabel(text);
    l->setWordWrap(lines > 1);
    return l;
}

QString dayText(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QString t = text;
    // Slashes become dashes first, so that both spellings reach the formatter in one form.
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    return core::DateUtil::formatDateStr(t, QStringLiteral("yyyy.MM.dd"));
}

// A count that failed to reach the back end, or that was refused, stays
// marked until it is taken; a refusal's reason shows under the field.
void markField(QLineEdit* field, QLabel* reason, bool unsent, const QString& refusal)
{
    // The label is touched only when the reason changes, which spares the layout needless work. A
    // new label is already empty, so this does not hide it; `rowCells` does that itself.
    if (reason && reason->text() != refusal) {
        reason->setText(refusal);
        reason->setToolTip(refusal);
        reason->setVisible(!refusal.isEmpty());
    }
    const bool marked = unsent || !refusal.isEmpty();
    // A refusal outranks an unsent change, because pressing Enter again would not help until the
    // text is mended.
    const QString tip = !refusal.isEmpty() ? refusal
        : unsent                           ? QStringLiteral("盘点数量未提交，按回车重新提交")
                                           : QString();
    // The tip carries the refusal's text, so comparing it also notices a refusal that came, went
    // or changed. Without this exit the style sheet would be set again on every redraw.
    if (!field || (field->property("unsent").toBool() == unsent && field->toolTip() == tip))
        return;
    field->setProperty("unsent", unsent);
    field->setProperty("refused", !refusal.isEmpty());
    field->setStyleSheet(marked ? QStringLiteral("QLineEdit { border: 2px solid #F5222D; }") : QString());
    field->setToolTip(tip);
}

QToolButton* rowIcon(kit::IconNames icon, const QString& name)
{
    // Created without a parent; the button gets its owner when `rowCells` adds it to the layout of
    // the actions cell.
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(QIcon(kit::IconFont::pixmap(icon, 15)));
    return b;
}

} // namespace

StockCheckTableWidget::StockCheckTableWidget(QWidget* parent)
    : kit::TableList(kit::TableListOptions{true, true}, parent)
{
}

std::map<int, kit::ColumnWidth> StockCheckTableWidget::getColumnWidths()
{
    return {{2, kit::ColumnWidth::flex(0.8)}, {3, kit::ColumnWidth::flex(0.5)}, {4, kit::ColumnWidth::flex(0.5)}};
}

kit::TableRowCells StockCheckTableWidget::getTopList()
{
    kit::TableRowCells cells;
    // The 13 titles stand in the order in which `rowCells` pushes its 13 cells. A column added,
    // dropped or moved here needs the same change there.
    for (const char* t : {"序号", "操作", "商品名称", "sku条码", "属性组合", "单位", "仓内库存", "盘点数量", "差异数量",
                          "序列号", "批次号", "生产日期", "到期日期"})
        cells.push_back(cellLabel(QString::fromUtf8(t)));
    return cells;
}

QCoro::Task<std::optional<std::vector<kit::TableRowCells>>> StockCheckTableWidget::onRequestData()
{
    const core::Alive alive(this);
    // The page is copied before the wait, because `pageIndex` may have moved on by the time the
    // answer arrives. `request` reads the copy placed in `rows_`.
    const int page = pageIndex;
    rows_.pageIndex = page;
    std::optional<QString> ktypeId;
    if (const auto store = settings::SpTool::getStoreInfo())
        ktypeId = store->ktypeId;
    auto got = co_await StockCheckModel::getListStockCheckInfos(this, rows_.request(ktypeId));
    // `alive` is tested before any member is touched, as the table may be destroyed during the
    // wait. On a failed request the loaded rows stay as they are.
    if (!alive || !got)
        co_return std::nullopt;
    // Read before `applyPage` appends: with 20 rows loaded, page 2 builds cells from index 20 on,
    // while page 1 starts again at 0.
    const int first = page == 1 ? 0 : int(rows_.rows().size());
    rows_.applyPage(page, std::move(got.value()));
    // Cells of the replaced rows are forgotten, so a late signal from an old field no longer finds
    // itself in `countField` and is ignored.
    if (page == 1)
        drawn_.clear();
    std::vector<kit::TableRowCells> cells;
    for (int i = first; i < int(rows_.rows().size()); ++i)
        cells.push_back(rowCells(i));
    co_return cells;
}

kit::TableRowCells StockCheckTableWidget::rowCells(int index)
{
    StockCheckInfoEntity& r = rows_.row(index);
    // The row carries its number as shown, counted from 1, while the cells, object names and
    // handlers use the index counted from 0.
    r.index = index + 1;
    Drawn d;
    kit::TableRowCells cells;
    d.number = cellLabel(QString::number(index + 1));
    cells.push_back(d.number);

    auto* actions = new QWidget;
    auto* a = new QHBoxLayout(actions);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(10);
    a->addStretch(1);
    auto* clear = rowIcon(kit::IconNames::qingkong, QStringLiteral("clear%1").arg(index));
    auto* more = rowIcon(kit::IconNames::gengduo, QStringLiteral("more%1").arg(index));
    // A slot cannot wait for the task, so it is started and left to run; the task itself checks
    // whether the table still lives.
    connect(clear, &QToolButton::clicked, this, [this, index] { tapClear(index).then([] {}); });
    connect(more, &QToolButton::clicked, this, [this, index] { tapMore(index).then([] {}); });
    a->addWidget(clear);
    a->addWidget(more);
    a->addStretch(1);
    cells.push_back(actions);

    cells.push_back(new kit::ZeltoPosLabel(r.fullname));
    cells.push_back(cellLabel(r.barcode));
    cells.push_back(cellLabel(r.propValues));
    cells.push_back(cellLabel(r.unitName));
    cells.push_back(cellLabel(r.stockQty ? qtyText(*r.stockQty) : QString()));

    auto* countCell = new QWidget;
    auto* countColumn = new QVBoxLayout(countCell);
    countColumn->setContentsMargins(4, 2, 4, 2);
    countColumn->setSpacing(0);
    // Starts from `shownText`, not the row's count, so what was typed before a reload appears
    // again in the new field.
    d.count = new QLineEdit(rows_.shownText(index), countCell);
    d.count->setObjectName(QStringLiteral("count%1").arg(index));
    d.count->setAlignment(Qt::AlignCenter);
    // No length limit: a pasted count too long for the goods is refused with
    // a message when it is entered, never cut to what fits.
    d.count->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    d.count->setEnabled(rows_.editable);
    d.refusal = new QLabel(countCell);
    d.refusal->setObjectName(QStringLiteral("countRefusal%1").arg(index));
    d.refusal->setAlignment(Qt::AlignCenter);
    d.refusal->setWordWrap(true);
    d.refusal->setStyleSheet(QStringLiteral("color: #F5222D;"));
    d.refusal->setVisible(false);
    countColumn->addStretch(1);
    countColumn->addWidget(d.count);
    countColumn->addWidget(d.refusal);
    countColumn->addStretch(1);
    // Marked at once, since a row can arrive with an unsent change or a refusal from before the
    // reload.
    markField(d.count, d.refusal, rows_.isUnsent(index), rows_.refusalOf(index));
    QLineEdit* field = d.count;
    auto handle = [this, index, field](bool submitted) {
        // A field of rows that a reload replaced reports to nothing.
        if (countField(index) == field)
            showEffect(rows_.enterCount(index, field->text(), submitted));
    };
    // Both report one edit; the rows handle it once. Leaving the field (Tab,
    // a click elsewhere) checks it as Enter does. The field also loses the
    // focus when its window is left or closed, or the screen is covered or
    // hidden, or its window is being destroyed: the cashier did not leave it
    // then, what is typed stays typed (the save checks it), and no message
    // speaks of a screen out of sight.
    connect(field, &QLineEdit::returnPressed, this, [handle] { handle(true); });
    // Enter emits `returnPressed` before `editingFinished`, so the submitted call comes first and
    // the second finds its edit already handled. The other way round, Enter would lose its power
    // to send a failed count again.
    connect(field, &QLineEdit::editingFinished, this, [handle, field] {
        if (field->isVisible() && field->window()->isActiveWindow() && !kit::windowGoing(field))
            handle(false);
    });
    // `textEdited` fires for the user's changes only, not for `setText`, so a redraw does not
    // count as typing.
    connect(field, &QLineEdit::textEdited, this, [this, index](const QString& text) { rows_.edited(index, text); });
    cells.push_back(countCell);

    d.adjust = cellLabel(StockCheckTableRows::adjustText(r.adjustQty));
    cells.push_back(d.adjust);

    if (r.snEnabled != 0) {
        auto* sn = new QPushButton(QStringLiteral("序列号录入"));
        sn->setObjectName(QStringLiteral("serials%1").arg(index));
        sn->setFlat(true);
        sn->setStyleSheet(QStringLiteral("color: #2F6BFF;"));
        connect(sn, &QPushButton::clicked, this, [this, index] { tapSerials(index).then([] {}); });
        cells.push_back(sn);
    } else {
        // An empty label holds the place of the button; without it the batch and date cells would
        // slide one column to the left.
        cells.push_back(cellLabel(QString()));
    }
    cells.push_back(cellLabel(r.batchno));
    cells.push_back(cellLabel(dayText(r.produceDate), 1));
    cells.push_back(cellLabel(dayText(r.expireDate), 1));
    // Grown on demand and filled by index, so `drawn_[i]` belongs to row i of `rows_`.
    if (std::size_t(index) >= drawn_.size())
        drawn_.resize(std::size_t(index) + 1);
    drawn_[std::size_t(index)] = d;
    return cells;
}

void StockCheckTableWidget::reloadData(const QString& checkId, bool scanFlag)
{
    // A new stocktaking's first id keeps what was typed on its rows.
    if (!rows_.checkId.isEmpty() && checkId != rows_.checkId)
        rows_.forgetTyped();
    // Both values go into the next request, so they are set before `refresh`. Going from no id to
    // a first id, or reloading the same id, keeps the typed counts; going from one id to another,
    // or back to none, drops them.
    rows_.checkId = checkId;
    rows_.scanFlag = scanFlag;
    refresh();
}

void StockCheckTableWidget::setMode(CheckTableType mode)
{
    // Setting the same mode again must not reach `forgetTyped`, or counts being typed would be
    // lost for nothing.
    if (rows_.mode == mode)
        return;
    rows_.mode = mode;
    rows_.forgetTyped();
    refresh();
}

void StockCheckTableWidget::refreshItem()
{
    // Stops at the shorter list, because rows are added to `rows_` before their cells are built.
    // Widgets are updated in place and not rebuilt, so the field being typed in keeps its focus.
    for (std::size_t i = 0; i < drawn_.size() && i < rows_.rows().size(); ++i) {
        const auto& r = rows_.rows()[i];
        const Drawn& d = drawn_[i];
        if (d.number)
            d.number->setText(QString::number(i + 1));
        // What is typed and not yet taken is shown as typed.
        const QString shown = rows_.shownText(int(i));
        // `setText` moves the cursor to the end and drops the selection and the undo history, so
        // an unchanged field is left alone.
        if (d.count && d.count->text() != shown)
            d.count->setText(shown);
        if (d.adjust)
            d.adjust->setText(StockCheckTableRows::adjustText(r.adjustQty));
        markField(d.count, d.refusal, rows_.isUnsent(int(i)), rows_.refusalOf(int(i)));
    }
}

void StockCheckTableWidget::showUnsent()
{
    // Only the marks are renewed; texts and differences stay, since a change being held, taken or
    // failed does not alter them here.
    for (std::size_t i = 0; i < drawn_.size() && i < rows_.rows().size(); ++i)
        markField(drawn_[i].count, drawn_[i].refusal, rows_.isUnsent(int(i)), rows_.refusalOf(int(i)));
}

QString StockCheckTableWidget::checkTypedBeforeSave()
{
    // The check drops the effects of the single rows, toasts included, so the redraw follows here
    // and one message answers for all. Counts that pass are reported through `onChange` before
    // this returns.
    rows_.checkTyped();
    refreshItem();
    const QString refused = rows_.refusedSaveMessage();
    if (!refused.isEmpty()) {
        // The cashier is taken to the first refused count.
        for (std::size_t i = 0; i < drawn_.size() && i < rows_.rows().size(); ++i) {
            if (!rows_.refusalOf(int(i)).isEmpty() && drawn_[i].count) {
                // Only the first refused row with a drawn field takes the focus. If the refused
                // row is not loaded, no field is focused, but the message is still returned and an
                // empty answer alone means there is no refusal.
                drawn_[i].count->setFocus();
                drawn_[i].count->selectAll();
                break;
            }
        }
    }
    return refused;
}

QLabel* StockCheckTableWidget::refusalLabel(int index) const
{
    return index >= 0 && std::size_t(index) < drawn_.size() ? drawn_[std::size_t(index)].refusal : nullptr;
}

QLineEdit* StockCheckTableWidget::countField(int index) const
{
    // Null for an index without a drawn cell, which never equals a live field in the handler's
    // comparison.
    return index >= 0 && std::size_t(index) < drawn_.size() ? drawn_[std::size_t(index)].count : nullptr;
}

QLabel* StockCheckTableWidget::adjustLabel(int index) const
{
    return index >= 0 && std::size_t(index) < drawn_.size() ? drawn_[std::size_t(index)].adjust : nullptr;
}

void StockCheckTableWidget::showEffect(const StockCheckTableRows::Effect& e)
{
    if (!e.toast.isEmpty())
        e.error ? kit::ZeltoToast::showError(this, e.toast) : kit::ZeltoToast::show(this, e.toast);
    // After a refusal or a reset this brings the field, its mark and its reason in line with
    // `rows_`.
    if (e.redraw)
        refreshItem();
}

QCoro::Task<void> StockCheckTableWidget::tapClear(int index)
{
    if (!rows_.editable)
        co_return;
    const core::Alive alive(this);
    // This decision only picks the question or the refusal; `deleteRow` decides again once the
    // user has answered.
    const DeleteDecision d = rows_.deleteDecision(index);
    if (d.kind == DeleteDecision::Kind::refused) {
        kit::ZeltoToast::showError(this, d.message);
        co_return;
    }
    if (d.kind == DeleteDecision::Kind::nothing)
        co_return;
    // Named before the question opens, because a reload behind the dialog can put other goods at
    // this index.
    const auto row = rows_.rowRef(index);
    kit::ConfirmDialogOptions o;
    o.content = d.kind == DeleteDecision::Kind::whole ? kDeleteWholeQuestion : kDeleteRowQuestion;
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
    // Only 1 deletes, the place of "确定" in `labels` counted from 0. A dialog closed without an
    // answer leaves the row alone.
    if (!alive || !answer.isValid() || answer.toInt() != 1)
        co_return;
    showEffect(rows_.deleteRow(row));
}

QCoro::Task<void> StockCheckTableWidget::tapMore(int index)
{
    if (!rows_.editable)
        co_return;
    const core::Alive alive(this);
    const auto row = rows_.rowRef(index);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    auto* batch = new QPushButton(QStringLiteral("新增批次"), content);
    batch->setObjectName(QStringLiteral("sheetBatch"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), content);
    cancel->setStyleSheet(QStringLiteral("color: red;"));
    col->addWidget(batch);
    col->addWidget(cancel);
    // Closing with 1 marks the batch choice; cancel closes without a value, which reads as 0 below
    // and ends the action.
    connect(batch, &QPushButton::clicked, content, [content] { kit::ZeltoDialog::closeDialogOf(content, 1); });
    connect(cancel, &QPushButton::clicked, content, [content] { kit::ZeltoDialog::closeDialogOf(content); });
    const QVariant chosen = co_await kit::ZeltoBottomSheet::show(this, new kit::ZeltoBottomSheet(this, nullptr, content));
    if (!alive || chosen.toInt() != 1)
        co_return;
    // The sheet was a wait, so the row is looked up again; a row that is gone gets the notice to
    // start over.
    const int now = rows_.indexOf(row);
    if (now < 0) {
        kit::ZeltoToast::show(this, kRowReloaded);
        co_return;
    }
    const QString refusal = rows_.batchRefusal(now);
    if (!refusal.isEmpty()) {
        kit::ZeltoToast::show(this, refusal);
        co_return;
    }
    // This reference is used only up to the next wait, as a reload would leave it dangling.
    const auto& r = rows_.row(now);
    StockAddBatchDialog::Goods goods{r.fullname, int(r.protectDays), int(r.protectDaysUnit), countBoundsOf(r)};
    // The row is named afresh for the second wait, and `addBatch` finds it from there when the
    // dialog hands over its batch.
    const auto from = rows_.rowRef(now);
    auto* dialog = new StockAddBatchDialog(
        goods, [this, from](const BatchForm::Batch& b) { showEffect(rows_.addBatch(from, b)); });
    co_await dialog->show(this);
}

QCoro::Task<void> StockCheckTableWidget::tapSerials(int index)
{
    // There is no test for `editable`: the numbers of a finished stocktaking may be looked at, and
    // the dialog is told when they cannot be changed.
    if (index < 0 || std::size_t(index) >= rows_.rows().size() || rows_.rows()[std::size_t(index)].snEnabled == 0)
        co_return;
    const core::Alive alive(this);
    const auto row = rows_.rowRef(index);
    auto* dialog = new StockAddSnDialog(rows_.serials(index), !rows_.serialsEditable());
    const QVariant result = co_await dialog->show(this);
    // An invalid result means nothing was confirmed. A confirmed empty list is valid and goes on,
    // which sets the row's count to 0.
    if (!alive || !result.isValid())
        co_return;
    showEffect(rows_.confirmSerials(row, result.toStringList()));
}

} // namespace stock
