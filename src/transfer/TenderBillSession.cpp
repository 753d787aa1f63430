/*
 * Runs the transfer and requisition screen without a window: goods lines are gathered by scan or
 * choice into one list, then checked and sent as one of two kinds of bill. Scans pass one by one
 * through a queue, and their results join those of the goods choice in addLines, which merges them
 * into the shared list. A submit is refused while a scan is being handled; otherwise it checks the
 * list and takes the path of the session's mode. The actions are coroutines on one object, so each
 * tests after a wait that the session still exists before touching its members.
 */
#include "transfer/TenderBillSession.h"

#include "core/Alive.h"
#include "goods/PtypeModel.h"
#include "kit/hotkeys/ScannedCode.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "sale/LineMerge.h"
#include "sale/ScanTool.h"
#include "transfer/TransferShip.h"
#include "transfer/StoredSettings.h"

namespace transfer {

using core::Decimal;

// Rights, sender and quantity limit are read from the stored settings once, here, so a later
// change of settings does not reach an open session. The ui is held by reference and must outlive
// the session.
TenderBillSession::TenderBillSession(TenderBillType mode, TenderBillUi& ui, QObject* parent)
    : QObject(parent), mode_(mode), ui_(ui)
{
    rights_ = TenderBillRights::from(transferRights());
    sender_.store = storedOr(&settings::SpTool::getStoreInfo).value_or(settings::StoreInfo());
    sender_.user = storedOr(&settings::SpTool::getLoginUser);
    const auto config = storedOr(&settings::SpTool::getSystemConfig);
    sender_.salesman = defaultSalesman(config.recordsheetBillEnabledDefaultEtype, sender_.user);
    maxQty_ = Decimal::fromDouble(config.sysGlobalDecimalMax);
    // The first argument takes incoming lines and the second outgoing ones; a transfer only sends
    // goods out, so the first stays empty.
    lowerLocalStock = [](const Lines& out) { goods::PtypeModel::changePtypeStockQtyByGoodsBill({}, out); };
}

// A failed request leaves the present list as it is and emits nothing.
QCoro::Task<void> TenderBillSession::loadStores()
{
    const core::Alive alive(this);
    auto got = co_await goods::BaseInfoModel::selectOtypeWithKtype(this);
    if (!alive || !got)
        co_return;
    stores_ = otherStores(std::move(got.value()), sender_.store.ktypeId);
    emit changed();
}

// The store is copied, so the choice survives a later reload of the list. An index past the end
// keeps the previous choice.
void TenderBillSession::chooseStore(std::size_t index)
{
    if (index < stores_.size())
        chosen_ = stores_[index];
    emit changed();
}

// Returns true only when lines were handed on to the merge. An empty result is dropped silently,
// while a combo also shows an error; both leave the list unchanged.
bool TenderBillSession::addLines(Lines found)
{
    if (found.empty())
        return false;
    if (found.front().isComboRow()) {
        ui_.toastError(kComboRefused);
        return false;
    }
    // The merge takes a bill as well as the lines; this one only serves that call and is dropped
    // afterwards.
    model::GoodsBillDto scratch;
    scratch.vchcode = QStringLiteral("0");
    scratch.vchtype = QStringLiteral("TransferOrder");
    sale::addGoodsDetails(scratch, lines_, found);
    emit changed();
    return true;
}

QCoro::Task<void> TenderBillSession::scan(QString code, sale::ScanUi& scanUi)
{
    // With codes A, B and C arriving quickly, A's task runs the lookups of all three, while the
    // tasks of B and C end here. The queue stores a plain pointer, so the ScanUi of a waiting code
    // must stay alive until that code has been handled.
    if (scanning_) {
        scans_.emplace_back(std::move(code), &scanUi);
        co_return;
    }
    const core::Alive alive(this);
    scanning_ = true;
    co_await scanOne(std::move(code), scanUi);
    // The alive test comes first because the queue is a member and is gone if the session was
    // destroyed during the wait. Each entry is removed before its lookup, so the waiting count
    // leaves out the code in hand.
    while (alive && !scans_.empty()) {
        auto [next, nextUi] = std::move(scans_.front());
        scans_.pop_front();
        co_await scanOne(std::move(next), *nextUi);
    }
    if (alive)
        scanning_ = false;
}

// Looks up one code against the present lines. It neither sets nor tests the scanning flag, so it
// relies on scan to keep two lookups from overlapping.
QCoro::Task<void> TenderBillSession::scanOne(QString code, sale::ScanUi& scanUi)
{
    const core::Alive alive(this);
    const bool bindBatches = mode_ == TenderBillType::StockBillApply;
    const QString trimmed = code.trimmed();
    auto found = co_await sale::ScanTool::scan(model::BillType::SaleBill, this, scanUi, lines_, trimmed, bindBatches);
    if (!alive)
        co_return;
    if (found)
        addLines(std::move(*found));
    else
        emit changed();
}

// The picked record skips the code lookup and enters the scan tool at its result step, so it gets
// the same treatment as a scanned one.
QCoro::Task<void> TenderBillSession::choose(model::PtypeListModel record, sale::ScanUi& scanUi)
{
    const core::Alive alive(this);
    const bool bindBatches = mode_ == TenderBillType::StockBillApply;
    sale::ScanTool::Found found = std::move(record);
    auto lines = co_await sale::ScanTool::handleScanResult(this, scanUi, std::move(found), lines_,
                                                           model::BillType::SaleBill, bindBatches);
    if (alive && lines)
        addLines(std::move(*lines));
}

QCoro::Task<std::optional<std::vector<model::PtypeListModel>>> TenderBillSession::search(QString text)
{
    const core::Alive alive(this);
    const int asked = ++searches_;
    model::BillPtypeRequest request = sale::ScanTool::scanRequest(model::BillType::SaleBill, text.trimmed(), QString());
    request.fullBarCode = false;
    auto got = co_await goods::PtypeModel::selectPtypeAndCombo(this, 1, 20, request);
    // If the search for "a" has number 1 and "ab" has number 2, a late answer to 1 finds the
    // counter at 2 and is discarded. A failed latest search gives an empty list instead, so the
    // caller can tell the two apart.
    if (!alive || asked != searches_)
        co_return std::nullopt;
    co_return got ? got.value() : std::vector<model::PtypeListModel>();
}

void TenderBillSession::setQty(std::size_t index, const Decimal& qty)
{
    setLineQty(lines_, index, qty, maxQty_);
    emit changed();
}

QCoro::Task<void> TenderBillSession::submit(bool confirm)
{
    // A code still being looked up may yet add goods, and a bill sent now would lack them.
    if (scanning_) {
        ui_.toastError(kit::kScansPending);
        co_return;
    }
    for (const auto& l : lines_)
        if (!checkSysMax(quantityText(l.unitQty))) {
            ui_.toastError(kOverSysMax);
            co_return;
        }
    if (const QString refusal = checkBill(mode_, rights_, lines_, chosen_, headOffice_); !refusal.isEmpty()) {
        ui_.toastError(refusal);
        co_return;
    }
    if (mode_ == TenderBillType::TenderBillApply)
        co_await submitRequisition(confirm);
    else
        co_await submitTransfer();
}

// Loads a template unless the slot still holds one, fills a copy of it and sends that. Both an
// accepted and a refused answer empty the slot, so the next submit starts from a new template;
// only acceptance clears the goods lines.
QCoro::Task<void> TenderBillSession::submitRequisition(bool confirm)
{
    const core::Alive alive(this);
    if (!orderSlot_) {
        const model::BillLoadRequest request = orderTemplateRequest();
        auto got = co_await model::BillModelOther::getOrderBill(this, request);
        if (!alive || !ui_.isShown() || !got)
            co_return;
        if (!got.value()) {
            ui_.toast(kNoOrderTemplate);
            co_return;
        }
        orderSlot_ = std::move(*got.value());
    }
    // Tested again because a kept template skips the load and its own test: nothing is sent once
    // the screen is closed.
    if (!ui_.isShown())
        co_return;
    // A head-office requisition names no supplying store.
    const std::optional<model::OtypeWithKtypeDTO> supplier = headOffice_ ? std::nullopt : chosen_;
    // The template is passed as a copy and the slot stays unfilled, which lets a retry build the
    // bill again from the same start.
    const model::OrderBillDTO bill = buildOrderBill(*orderSlot_, lines_, sender_, supplier, confirm);
    auto answer = co_await model::BillModelOther::submitOrderBill(this, bill);
    if (!alive || !answer)
        co_return;
    if (!answer.value()) {
        // The slot keeps the template, so a retry sends the same bill (same
        // key) and cannot make a second requisition.
        ui_.toastError(kRequisitionUnanswered);
        co_return;
    }
    const model::BillSaveResultDto& result = *answer.value();
    if (result.resultType == model::BillSaveResultType::SUCCESS) {
        ui_.toastSuccess(requisitionDoneText(confirm));
        lines_.clear();
    } else {
        ui_.toastError(result.failureMessage());
    }
    orderSlot_.reset();
    emit changed();
}

// Unlike a requisition, each transfer submit drops the old slot and fetches a new template. The
// chosen store is dereferenced below, so a store must be set before this is called.
QCoro::Task<void> TenderBillSession::submitTransfer()
{
    const core::Alive alive(this);
    transferSlot_.reset();
    auto bill = co_await model::BillModel::getGoodsBill(this, QString(), QStringLiteral("GoodsTrans"),
                                                        QStringLiteral("GoodsTrans"), 1);
    if (!alive || !bill)
        co_return;
    transferSlot_ = buildTransferBill(std::move(*bill), lines_, sender_, *chosen_);
    co_await sendTransfer();
}

QCoro::Task<void> TenderBillSession::sendTransfer()
{
    if (!transferSlot_)
        co_return;
    const core::Alive alive(this);
    // The local copy keeps the bill unchanged through the wait, even if the slot is reset or
    // refilled meanwhile.
    const model::GoodsBillDto sent = *transferSlot_;
    const bool saved = co_await saveTransfer(this, sent, ui_, lowerLocalStock);
    // An unsaved transfer keeps its lines, so the user can correct them and submit again.
    if (!alive || !saved)
        co_return;
    ui_.toastSuccess(kTransferDone);
    lines_.clear();
    emit changed();
}

} // namespace transfer
