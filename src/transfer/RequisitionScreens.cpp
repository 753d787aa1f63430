/*
 * Runs the screen for requisition orders: a filter bar, a paged list, a detail pane and the
 * dialogs that ship an order. A search loads page 1, selects its first row and has
 * RequisitionDetail fetch that bill; billChanged then redraws the pane, and a successful submit or
 * delete leads back to a new search. Shipping obtains a transfer code, opens a dialog that loads
 * that transfer, lets lines be edited in a second dialog, and reports true once saved. Much of
 * this runs in coroutines, so an owner may be gone after an await; core::Alive or the pager's
 * result is checked before members are used again.
 */
#include "transfer/RequisitionScreens.h"

#include "core/Alive.h"
#include "devices/receipt/TransferSlip.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/PriceKeyBoard.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/nav/Navigator.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "goods/PtypeModel.h"
#include "transfer/StoredSettings.h"
#include "transfer/TenderBillPage.h"
#include "transfer/TenderDetail.h"
#include "transfer/TransferParts.h"
#include "transfer/TransferScreens.h"
#include "transfer/TransferShip.h"
#include "transfer/TransferUi.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace transfer {

using core::Decimal;

// ---------------------------------------------------------------- detail rules

RequisitionDetail::RequisitionDetail(QObject* parent) : QObject(parent), rights_(transferRights()) {}

RequisitionButtons RequisitionDetail::buttons() const
{
    // With no bill loaded the default RequisitionButtons is returned; otherwise the offer depends
    // on the bill, the user's rights and which warehouse this store is.
    return bill_ ? requisitionButtons(*bill_, rights_, storeWarehouse()) : RequisitionButtons{};
}

void RequisitionDetail::clear()
{
    // The code goes together with the bill, so a later load(vchcode_) has nothing to fetch and
    // takes the empty branch.
    vchcode_.reset();
    bill_.reset();
    emit billChanged();
}

QCoro::Task<void> RequisitionDetail::load(std::optional<QString> vchcode)
{
    // Remembered before the request is sent, because submit() and remove() finish by loading
    // vchcode_ again.
    vchcode_ = vchcode;
    if (!vchcode) {
        bill_.reset();
        emit billChanged();
        co_return;
    }
    const core::Alive alive(this);
    // Numbers the requests so that a late answer cannot replace a newer one. If bill A is
    // requested as 1 and bill B as 2, A's answer arriving last finds 1 != 2 and is dropped.
    const int mine = ++loads_;
    const model::BillLoadRequest request = requisitionLoad(*vchcode);
    auto got = co_await model::BillModelOther::getOrderBill(this, request);
    if (!alive || mine != loads_ || !got || !got.value())
        co_return;
    bill_ = *got.value();
    emit billChanged();
}

QCoro::Task<void> RequisitionDetail::submit()
{
    if (!bill_ || !bill_->vchcode)
        co_return;
    const core::Alive alive(this);
    // The new state is set on a copy, so bill_ keeps its loaded state until the server's answer
    // has been fetched by the load at the end.
    model::OrderBillDTO bill = *bill_;
    bill.postState = QStringLiteral("PROCESS_COMPLETED");
    auto answer = co_await model::BillModelOther::submitOrderBill(this, bill);
    if (!alive)
        co_return;
    // Success needs three things: the call itself worked, it carried a result, and that result
    // says SUCCESS. Anything else goes to the toast, with an empty server message when there is no
    // result to read one from.
    const bool ok = answer && answer.value() && answer.value()->resultType == model::BillSaveResultType::SUCCESS;
    if (ok) {
        if (onOrderChanged)
            onOrderChanged();
    } else if (toast) {
        const QString message = answer && answer.value() ? answer.value()->message.value_or(QString()) : QString();
        toast(QStringLiteral("确认失败。") + message);
    }
    // Runs after success and failure alike, so the pane and its buttons follow what the server now
    // holds rather than what was attempted.
    co_await load(vchcode_);
}

QCoro::Task<void> RequisitionDetail::remove()
{
    if (!bill_ || !bill_->vchcode)
        co_return;
    const core::Alive alive(this);
    // The question is a hook supplied by the owner. Without one, deletion goes ahead unasked.
    if (confirmDelete) {
        const bool go = co_await confirmDelete();
        if (!alive || !go)
            co_return;
    }
    const QString vchcode = *bill_->vchcode;
    auto answer = co_await model::BillModelOther::deleteOrderBill(this, vchcode);
    if (!alive)
        co_return;
    // A failed call and an answer without a body both become an empty response, so
    // deleteFailureText has one case to handle for them. A response lacking its success flag
    // counts as failure too.
    const std::optional<model::OperationBillResponse> response =
        answer ? answer.value() : std::optional<model::OperationBillResponse>();
    if (response && response->success.value_or(false)) {
        // The bill is dropped before the owner is told. The search that follows skips loading when
        // the selected code is unchanged and a bill is still held, so a leftover bill could stay
        // in the pane.
        clear();
        if (onOrderChanged)
            onOrderChanged();
    } else if (toast) {
        toast(deleteFailureText(response));
    }
    co_await load(vchcode_);
}

// ---------------------------------------------------------------- line editor

GoodsEditDialog::GoodsEditDialog(Decimal maxQty, model::GoodsDetailDto line, std::vector<model::GoodsDetailDto> all)
    : maxQty_(maxQty), line_(std::move(line)), all_(std::move(all)),
      working_(model::GoodsDetailDto::fromMap(line_.toJson()))
{
}

// Typing and the on-screen pad both feed onQtyChange, so one rule settles the quantity whichever
// is used. The batch and serial buttons appear just for goods that have those features enabled.
QWidget* GoodsEditDialog::buildContent()
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("数量")));
    // Starts from the line's current quantity, not the cap. A line loaded with 5 and earlier cut
    // to 2 opens showing 2 and can still be raised to 5.
    field_ = makeQuantityField(line_.unitQty.stripped().toQString());
    field_->setObjectName(QStringLiteral("shipQty"));
    // textEdited fires for user typing and not for setText, so text written by code does not come
    // back through this handler.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { onQtyChange(text); });
    count->addWidget(field_, 1);
    col->addLayout(count);
    kit::PriceKeyBoardOptions pad;
    pad.keyList = kit::PriceKeyBoardOptions::clearKeyList();
    // The pad caps at the loaded quantity, 0 included, as the typed rule does.
    pad.max = (maxQty_.isNegative() ? Decimal() : maxQty_).stripped();
    pad.numberChangeCallback = [this](const QString& text) { onQtyChange(text); };
    keyboard_ = new kit::PriceKeyBoard(field_, pad);
    col->addWidget(keyboard_);
    col->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (working_.batchenabled) {
        auto* batch = outlinedButton(QStringLiteral("批次号"));
        connect(batch, &QPushButton::clicked, this, [this] { bindBatch().then([] {}); });
        buttons->addWidget(batch);
    }
    if (working_.snenabled != 0) {
        auto* sn = outlinedButton(QStringLiteral("序列号"));
        connect(sn, &QPushButton::clicked, this, [this] { bindSerials().then([] {}); });
        buttons->addWidget(sn);
    }
    auto* ok = filledButton(QStringLiteral("确定"));
    connect(ok, &QPushButton::clicked, this, [this] { commit(); });
    buttons->addWidget(ok);
    col->addLayout(buttons);
    return w;
}

// shipQtyChange weighs the text against the number of bound serials and the loaded quantity. Its
// settled quantity goes into working_, and its settled text goes back into the field with any
// message, so what is shown and what is committed agree.
void GoodsEditDialog::onQtyChange(const QString& text)
{
    const ShipQty q = shipQtyChange(text, working_.serialNoList.size(), maxQty_);
    working_.unitQty = q.qty;
    showSettledQty(this, field_, q.text, q.toast);
}

// The dialog result is a QVariant, so the edited line travels as JSON text and editedOf turns it
// back. Until then the edits live in working_, and the caller's line stays as it was.
void GoodsEditDialog::commit() { closeDialog(QString::fromUtf8(core::dumpJson(working_.toJson()))); }

// Returns nothing for an invalid result, for text that does not parse, and for JSON that fromMap
// rejects by throwing. The caller then leaves its line unchanged.
std::optional<model::GoodsDetailDto> GoodsEditDialog::editedOf(const QVariant& v, const GoodsEditDialog*)
{
    if (!v.isValid())
        return std::nullopt;
    const auto j = core::parseJson(v.toString().toUtf8());
    if (!j)
        return std::nullopt;
    try {
        return model::GoodsDetailDto::fromMap(*j);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<void> GoodsEditDialog::bindBatch()
{
    const core::Alive alive(this);
    auto bound = co_await goods::GoodsBindBatchPage::open(this, working_);
    if (!alive || !bound)
        co_return;
    // The page's answer replaces the whole working line, not just its batch fields, so the field
    // has to be refilled from it.
    working_ = *bound;
    // The batch choice makes a quantity of 0 into 1; the loaded quantity
    // still bounds it.
    const QString qty = working_.unitQty.stripped().toQString();
    field_->setText(qty);
    // Called by hand because setText does not emit textEdited; without it the new quantity would
    // skip the cap and the serial count.
    onQtyChange(qty);
}

QCoro::Task<void> GoodsEditDialog::bindSerials()
{
    // A batch-managed line needs its batch before its serials. Either a batch number or a batch id
    // is enough to pass.
    if (working_.batchenabled && working_.batchNo.isEmpty() && !working_.getBatchId()) {
        kit::ZeltoToast::show(this, QStringLiteral("请先选择批次号"));
        co_return;
    }
    // Gathers the serials held by the serial-managed lines of the whole bill for the binding page.
    // all_ is a copy taken when the dialog opened and includes the edited line itself; a serial
    // without a number goes in as an empty string.
    std::vector<QString> inUse;
    for (const auto& l : all_)
        if (l.snenabled != 0)
            for (const auto& sn : l.serialNoList)
                inUse.push_back(sn.snno.value_or(QString()));
    const core::Alive alive(this);
    auto bound = co_await goods::GoodsBindSnPage::open(this, working_, inUse, model::BillType::SaleBill, true);
    if (!alive || !bound)
        co_return;
    working_ = *bound;
    field_->setText(working_.unitQty.stripped().toQString());
}

// ---------------------------------------------------------------- ship dialog

TransferShipDialog::TransferShipDialog(QString vchcode, std::function<void()> openColumnConfig)
    : vchcode_(std::move(vchcode)), openColumnConfig_(std::move(openColumnConfig)),
      config_(TransferAndAllocateConfig::stored()), ui_(this)
{
}

void TransferShipDialog::showEvent(QShowEvent* event)
{
    kit::BaseCommonDialog::showEvent(event);
    // A widget can be shown more than once, for instance after being hidden. The flag keeps a
    // repeat from reloading the bill and discarding edited lines.
    if (!loadStarted_) {
        loadStarted_ = true;
        // Deferred to the event loop so the show event finishes first; load() may raise a toast or
        // close the dialog.
        QTimer::singleShot(0, this, [this] { load().then([] {}); });
    }
}

QCoro::Task<void> TransferShipDialog::load()
{
    const core::Alive alive(this);
    auto got = co_await model::BillModel::getGoodsBill(this, vchcode_, QStringLiteral("GoodsTrans"),
                                                       QStringLiteral("GoodsTrans"));
    if (!alive)
        co_return;
    // The code in the answer decides whether a usable bill came back. A missing or blank code and
    // the literal text "null" are treated like a failed call: a toast, then the dialog closes.
    const QString key = got && got->vchcode ? got->vchcode->trimmed() : QString();
    if (!got || key.isEmpty() || key == QStringLiteral("null")) {
        kit::ZeltoToast::show(this, kTransferNotLoaded);
        closeDialog();
        co_return;
    }
    bill_ = std::move(*got);
    // Keeps the loaded quantities by line index, apart from the editable bill. They stay the cap
    // for later edits, so maxQty_ must keep the same order as outDetail.
    maxQty_.clear();
    for (const auto& l : bill_->outDetail)
        maxQty_.push_back(l.unitQty);
    redraw();
}

QWidget* TransferShipDialog::buildContent()
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(columnSettingsButton(this, openColumnConfig_));
    col->addLayout(top);
    auto* titles = new QHBoxLayout;
    // Titles and rows both take their columns from shownColumns(), with equal stretch, which keeps
    // the headings over their cells.
    for (ColumnType c : config_.shownColumns())
        titles->addWidget(tableCell(columnTitle(int(c))), 1);
    col->addLayout(titles);
    col->addWidget(scrolledRows(rows_), 1);
    col->addLayout(confirmCancelRow(this, [this] { confirm().then([] {}); }));
    return w;
}

// Rebuilds the rows from bill_. It does nothing until buildContent has made rows_, and with no
// bill the loop adds no rows.
void TransferShipDialog::redraw()
{
    if (!rows_)
        return;
    clearLayout(rows_);
    const auto columns = config_.shownColumns();
    for (std::size_t i = 0; bill_ && i < bill_->outDetail.size(); ++i) {
        const auto& l = bill_->outDetail[i];
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("shipLine%1").arg(i));
        row->setFlat(true);
        row->setMinimumHeight(80);
        auto* h = new QHBoxLayout(row);
        for (ColumnType c : columns)
            h->addWidget(tableCell(lineColumnText(l, c)), 1);
        // The row remembers its index, not a reference to the line, and editLine checks that index
        // against the bill as it stands when clicked.
        connect(row, &QPushButton::clicked, this, [this, i] { editLine(i).then([] {}); });
        rows_->addWidget(row);
    }
    rows_->addStretch();
}

QCoro::Task<void> TransferShipDialog::editLine(std::size_t index)
{
    if (!bill_ || index >= bill_->outDetail.size())
        co_return;
    const core::Alive alive(this);
    auto* editor = new GoodsEditDialog(index < maxQty_.size() ? maxQty_[index] : Decimal(), bill_->outDetail[index],
                                       bill_->outDetail);
    const QVariant result = co_await editor->show(this);
    // The bill is checked again because it may have changed while the editor was open.
    if (!alive || !bill_ || index >= bill_->outDetail.size())
        co_return;
    if (const auto edited = GoodsEditDialog::editedOf(result, nullptr)) {
        // Copies quantity, batch and serials from the edited line; the remaining fields of the
        // bill's line are not replaced wholesale by the JSON round trip.
        copyQtyBatchAndSn(*edited, bill_->outDetail[index]);
        redraw();
    }
}

QCoro::Task<void> TransferShipDialog::confirm()
{
    if (!bill_)
        co_return;
    // shipBill yields either a refusal text or a bill ready to save. A refusal is shown and the
    // dialog stays open, so the lines can be corrected.
    const auto made = shipBill(*bill_);
    if (const auto* refusal = std::get_if<QString>(&made)) {
        kit::ZeltoToast::show(this, *refusal);
        co_return;
    }
    const core::Alive alive(this);
    const model::GoodsBillDto bill = std::get<model::GoodsBillDto>(made);
    // Hands the shipped lines to the goods model to adjust its stock figures; saveTransfer
    // receives it as a callback along with the bill.
    const std::function<void(const Lines&)> lower = [](const Lines& out) {
        goods::PtypeModel::changePtypeStockQtyByGoodsBill({}, out);
    };
    const bool saved = co_await saveTransfer(this, bill, ui_, lower);
    // The true result is what tells the page's ship() to refresh. After a failed save the dialog
    // stays open with its edits.
    if (alive && saved)
        closeDialog(true);
}

// ---------------------------------------------------------------- screen

TransferRequestManagePage::TransferRequestManagePage(QDateTime now)
    : kit::BaseStatefulPage(kit::PageOptions{3.0, true, true}), filter_(RequisitionFilter::opening(now)),
      latest_(QDateTime(now.date().addDays(1), QTime(0, 0))), detail_(std::make_unique<RequisitionDetail>())
{
    detail_->toast = [this](const QString& t) { kit::ZeltoToast::show(this, t); };
    detail_->onOrderChanged = [this] { onSearch(); };
    detail_->confirmDelete = [this]() -> QCoro::Task<bool> {
        kit::ConfirmDialogOptions o;
        o.content = kDeleteQuestion;
        const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
        const QVariant tapped = co_await kit::DialogUtil::showConfirmDialog(this, labels, std::move(o));
        // The result is the index of the tapped label: 0 is 取消 and 1 is 确定. Reordering the labels
        // would therefore swap their meaning, and a dialog closed without a choice counts as no.
        co_return tapped.isValid() && tapped.toInt() == 1;
    };
    connect(detail_.get(), &RequisitionDetail::billChanged, this, [this] { redrawDetail(); });
}

void TransferRequestManagePage::open(QWidget* from)
{
    const QWidget* context = from;
    QWidget* page = new TransferRequestManagePage;
    kit::NavigateUtil::navigateTo(context, page).then([](const QVariant&) {});
}

std::optional<QCoro::Task<void>> TransferRequestManagePage::onInitState()
{
    // Queued rather than run at once, so the first search starts from the event loop after this
    // call has returned.
    QTimer::singleShot(0, this, [this] { onSearch(); });
    return std::nullopt;
}

// Finds a detail button by its caption. The result is null when the caption matches none or the
// buttons have not been built yet.
QPushButton* TransferRequestManagePage::button(const QString& text) const
{
    for (QPushButton* b : {remove_, submit_, ship_, print_})
        if (b && b->text() == text)
            return b;
    return nullptr;
}

QWidget* TransferRequestManagePage::buildTopBody()
{
    auto* bar = new ManageFilterBar([this] { return latest_; }, [this] { onSearch(); });
    range_ = bar->range();
    // Filled before the signal is connected, so showing the opening range does not write back into
    // the filter.
    range_->setTexts(filter_.startTime, filter_.endTime);
    connect(range_, &kit::FilterTimeRange::rangeChanged, this, [this] {
        filter_.startTime = range_->startText();
        filter_.endTime = range_->endText();
    });
    bar->addFilter(new QLabel(QStringLiteral("要货角色:")));
    role_ = new QComboBox;
    role_->addItems({kRequester, kSupplier});
    connect(role_, &QComboBox::currentTextChanged, this, [this](const QString& r) {
        // The role decides what the second combo means, so the filter takes the new role first and
        // redrawChoices then reads it.
        filter_.pickRole(r);
        redrawChoices();
    });
    bar->addFilter(role_);
    choiceLabel_ = new QLabel;
    bar->addFilter(choiceLabel_);
    choice_ = new QComboBox;
    connect(choice_, &QComboBox::currentTextChanged, this, [this](const QString& v) {
        if (v.isEmpty())
            return;
        if (filter_.role == kSupplier)
            filter_.deliveryFilter = v;
        else
            filter_.stateFilter = v;
    });
    bar->addFilter(choice_);
    number_ = bar->numberField();
    redrawChoices();
    return bar;
}

void TransferRequestManagePage::redrawChoices()
{
    if (!choice_)
        return;
    // Refilling would otherwise fire currentTextChanged. With 已提交 stored, addItems selects the
    // first entry 全部, the handler would store that, and setCurrentText would then restore 全部
    // instead of the user's choice.
    const QSignalBlocker block(choice_);
    choice_->clear();
    if (filter_.role == kSupplier) {
        choiceLabel_->setText(QStringLiteral("要货处理:"));
        choice_->addItems({QStringLiteral("全部"), QStringLiteral("待出库"), QStringLiteral("已出库")});
        choice_->setCurrentText(filter_.deliveryFilter);
    } else {
        choiceLabel_->setText(QStringLiteral("申请状态:"));
        choice_->addItems({QStringLiteral("全部"), QStringLiteral("未提交"), QStringLiteral("已提交")});
        choice_->setCurrentText(filter_.stateFilter);
    }
}

// The number field is read here rather than on each keystroke, so typed text takes effect with the
// next search. Searching restarts at page 1.
void TransferRequestManagePage::onSearch()
{
    if (number_)
        filter_.billNumber = number_->text();
    loadPage(1).then([] {});
}

QCoro::Task<void> TransferRequestManagePage::loadPage(long long pageIndex)
{
    const RequisitionQuery q = requisitionQuery(filter_, storeWarehouse());
    auto reply = model::BillModelOther::getTransferOrderList(this, q.billNumber, q.deliveryState, q.endTime, q.ktypeId,
                                                             q.ktypeId2, pageIndex, q.postStateList, q.startTime);
    auto loading = pages_.load(this, pageIndex, std::move(reply));
    if (!co_await std::move(loading))
        co_return; // failed, overtaken, or the screen has gone
    // A first page is a new result and moves the selection to its top row, or to nothing when
    // empty. Later pages extend the list and leave the selection alone.
    if (pageIndex == 1) {
        const auto& rows = pages_.rows();
        select(rows.empty() ? std::nullopt : std::optional<QString>(rows.front().vchcode));
    }
    // Needed even after select(), which returns early without drawing when the top row is already
    // selected and loaded.
    redrawList();
}

void TransferRequestManagePage::select(std::optional<QString> vchcode)
{
    // Clicking the bill already on display costs no request. If its load brought no bill, the same
    // click tries again.
    if (vchcode == selected_ && detail_->bill())
        return;
    selected_ = vchcode;
    redrawList();
    detail_->load(vchcode).then([] {});
}

QWidget* TransferRequestManagePage::buildLeftBody()
{
    list_ = new BillListColumn([this] { loadPage(pages_.nextPage()).then([] {}); });
    // An absent right counts as refused, so the button is left out.
    if (detail_->rights().shopsaletransferOrdercreate.value_or(false)) {
        auto* add = new QPushButton(QStringLiteral("+新增申请"));
        add->setMinimumHeight(106);
        add->setStyleSheet(QStringLiteral("background:#FF8A00;color:white;"));
        connect(add, &QPushButton::clicked, this, [this] {
            const core::Alive alive(this);
            TenderBillPage::open(this, TenderBillType::TenderBillApply).then([this, alive] {
                if (alive)
                    onSearch();
            });
        });
        list_->column()->addWidget(add);
    }
    redrawList();
    return list_;
}

void TransferRequestManagePage::redrawList()
{
    if (!list_)
        return;
    const auto own = storeWarehouse();
    std::vector<ListedBill> shown;
    for (const auto& r : pages_.rows()) {
        // The code is copied into the click handler because r refers to a pager row, which a later
        // search may replace.
        const QString code = r.vchcode;
        shown.push_back({r.billNumber, r.billDate, requisitionRowState(r, own).text, r.vchcode == selected_,
                         [this, code] { select(code); }});
    }
    list_->setRows(shown, pages_.hasMore());
}

QWidget* TransferRequestManagePage::buildRightBody()
{
    pane_ = new BillGoodsPane;
    QHBoxLayout* buttons = pane_->buttonRow();
    remove_ = outlinedButton(QStringLiteral("删除"));
    connect(remove_, &QPushButton::clicked, this, [this] { detail_->remove().then([] {}); });
    buttons->addWidget(remove_);
    buttons->addStretch();
    submit_ = filledButton(QStringLiteral("提交"));
    connect(submit_, &QPushButton::clicked, this, [this] { detail_->submit().then([] {}); });
    buttons->addWidget(submit_);
    ship_ = filledButton(QStringLiteral("发货"));
    connect(ship_, &QPushButton::clicked, this, [this] { ship().then([] {}); });
    buttons->addWidget(ship_);
    print_ = outlinedButton(QStringLiteral("打印"));
    connect(print_, &QPushButton::clicked, this, [this] { print().then([] {}); });
    buttons->addWidget(print_);
    // Must come after the four buttons are created: once pane_ is set, redrawDetail uses them
    // without null checks.
    redrawDetail();
    return pane_;
}

void TransferRequestManagePage::redrawDetail()
{
    if (!pane_)
        return;
    const auto& bill = detail_->bill();
    // Both a bill and a selection are required. Otherwise the pane is emptied and button
    // visibility is left untouched.
    if (!bill || !selected_) {
        pane_->showNothing();
        return;
    }
    pane_->showBill(*bill, bill->detail.value_or(std::vector<model::GoodsDetailDto>()));
    const RequisitionButtons buttons = detail_->buttons();
    remove_->setVisible(buttons.remove);
    submit_->setVisible(buttons.submit);
    ship_->setVisible(buttons.ship);
    print_->setVisible(buttons.print);
}

QCoro::Task<void> TransferRequestManagePage::ship()
{
    if (!detail_->bill() || !detail_->bill()->vchcode)
        co_return;
    const core::Alive alive(this);
    // A copy, since another row may be selected while the transfer is being prepared and detail_
    // would then hold a different bill.
    const model::OrderBillDTO order = *detail_->bill();
    const std::function<void(const QString&)> toastError = [this](const QString& t) {
        kit::ZeltoToast::showError(this, t);
    };
    const auto code = co_await transferToShip(this, order, detail_->rights(), toastError);
    if (!alive || !code)
        co_return;
    auto* dialog = new TransferShipDialog(*code, [this] { openEndDrawer(); });
    const QVariant result = co_await dialog->show(this);
    if (!alive || !result.isValid() || !result.toBool())
        co_return;
    onSearch();
    // The search alone may not refresh the pane: if the shipped order is again the top row,
    // select() sees the same code with a bill loaded and returns. This load fetches its new state.
    co_await detail_->load(selected_);
}

QCoro::Task<void> TransferRequestManagePage::print()
{
    if (!detail_->bill())
        co_return;
    // Printing is awaited, so it works on a copy that a change of selection cannot alter.
    const model::OrderBillDTO bill = *detail_->bill();
    co_await devices::TransferSlip::printTransferOrderBill(this, bill);
}

} // namespace transfer
