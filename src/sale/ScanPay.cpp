/*
 * Closes a sale by one scanned payment code and settles whatever the payment turns out to be. The
 * entry coroutine checks the bill and prepares a copy, the next one scans the code and fills
 * `scanPayInfo`, and a third records the payment and then saves and pays in one call. The answer
 * leads to the paid path, to polling by trade number, or to the failure dialog, which polling can
 * also reach. `scanPayInfo`, `scanPaying` and the flight record are shared by these steps. Because
 * the screen can go during a `co_await`, the steps test an `Alive` mark before they touch the
 * object again.
 */
#include "sale/ScanPay.h"

#include "backend/OfflineMode.h"
#include "checkout/PaymentResult.h"
#include "core/Alive.h"
#include "devices/receipt/BillPrintJob.h"
#include "devices/voice/NotifyVoice.h"
#include "devices/voice/Speech.h"
#include "model/calls/BillModel.h"
#include "pricing/CouponUtil.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillPayments.h"
#include "sale/BillTool.h"
#include "sale/PaymentsInFlightCheck.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

Q_LOGGING_CATEGORY(lcScanPay, "till.sale.scanpay")

namespace sale {

using model::BillType;
using model::GoodsBillDto;

// Fills the members with the till's own voice, printer, clock and log. `sleep` stays empty on
// purpose, which `pace()` hands on as it is.
ScanPayServices ScanPayServices::fromTill()
{
    ScanPayServices s;
    s.speak = [](const QString& text) {
        devices::TTSUtil::instance().initTTS();
        devices::TTSUtil::instance().speak(text);
    };
    s.sound = [](bool success) {
        if (success)
            devices::NotifyVoicePlugin::success();
        else
            devices::NotifyVoicePlugin::failure();
    };
    s.print = [](QObject* context, GoodsBillDto bill, core::Decimal vipStore) {
        devices::BillPrintJob::Options options;
        options.vipStore = vipStore;
        return devices::BillPrintJob::printBillImmediately(context, BillType::SaleBill, std::move(bill), options);
    };
    s.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    s.log = [](const QString& text) { qCInfo(lcScanPay).noquote() << text; };
    return s;
}

namespace {

// Collects the store's payways of type 2, the type this flow treats as scan payment. Without store
// information or a payway list the result is empty, which callers handle like a store that has no
// scan payway.
std::vector<settings::StorePayway> scanPayways()
{
    std::vector<settings::StorePayway> out;
    const auto store = settings::SpTool::getStoreInfo();
    if (store && store->paywayList)
        for (const auto& w : *store->paywayList)
            if (w.paywayType == 2)
                out.push_back(w);
    return out;
}

QString trimmedStatus(const std::optional<QString>& status) { return status.value_or(QString()).trimmed(); }

// The provider's own error text, or the plain failure title when the answer has no trade result. A
// trade result with an empty text gives an empty string, not the title.
QString errorMessageOf(const std::optional<model::PayResultDtoTradeResult>& trade)
{
    return trade ? trade->error_msg : ScanPay::kFailedTitle;
}

const QString kPayStateFailed = QStringLiteral("支付状态更新失败，请重试");

// Resets the running marks when the flow ends, unless the object went.
struct RunningGuard {
    // Guards the raw pointers below: `flag` and `changed` point into the owner, so they may be
    // used only while it still exists.
    QPointer<QObject> owner;
    bool* flag;
    BillSubmit* submit;
    const std::function<void()>* changed;
    ~RunningGuard()
    {
        if (!owner)
            return;
        *flag = false;
        // The submission is released before the callback runs, so a screen that refreshes its
        // buttons there already sees both marks cleared.
        submit->setPaying(false);
        if (*changed)
            (*changed)();
    }
};

} // namespace

// Only an exchange depends on its total: at -5 money goes back, at 0 or above it does not. A
// return pays back whatever its total, and other bill types never do.
bool paysBack(const GoodsBillDto& bill)
{
    if (bill.vchtype == model::wireText(BillType::SaleBackBill))
        return true;
    return bill.vchtype == model::wireText(BillType::SaleChangeBill) && bill.currencyBillTotalValue() < core::Decimal(0);
}

FailedPaymentWords FailedPaymentWords::of(const FailedScanPayment& failed, bool refund)
{
    FailedPaymentWords w;
    w.received = refund ? ScanPay::kRefunded : ScanPay::kReceived;
    w.confirm = refund ? ScanPay::kConfirmRefunded : ScanPay::kConfirmReceived;
    // A final failure returns early, so `backEndSaid` is not shown for it. The message is appended
    // even when empty, because the fixed text already ends with its "错误信息：" label.
    if (failed.finalFailure) {
        w.title = ScanPay::kFailedTitle;
        w.content = (refund ? ScanPay::kRefundFailedContent : ScanPay::kFailedContent) + failed.message;
        return w;
    }
    // Not known: the money may yet arrive (or have gone out), so nothing
    // here may say it failed, and a reason is given only when there is one.
    w.title = refund ? ScanPay::kRefundUnknownTitle : ScanPay::kUnknownTitle;
    w.content = refund ? ScanPay::kRefundUnknownContent : ScanPay::kUnknownContent;
    if (!failed.message.isEmpty())
        w.content += ScanPay::kErrorInfo + failed.message;
    if (!failed.backEndSaid.isEmpty()) {
        w.content += ScanPay::kBackEndSaid + failed.backEndSaid;
        w.confirm = confirmNamingBackEnd(w.confirm, failed.backEndSaid);
    }
    return w;
}

// Runs as a loop: a "no" to the second question or a failed post brings the same dialog back. It
// is left by "取消", by a successful post or when the context goes.
QCoro::Task<FailedPaymentEnd> askAboutFailedPayment(QObject* context, SubmitUi& ui, const ScanPayServices& services,
                                                    FailedScanPayment failed, GoodsBillDto& bill)
{
    const core::Alive alive(context);
    // The customer hears of a failure only when there is one: an outcome not
    // known may still be paid.
    if (failed.cancelledByCustomer)
        services.speak(ScanPay::kCancelledSpeech);
    else if (failed.finalFailure)
        services.speak(ScanPay::kFailedSpeech);
    services.sound(false);
    // Worded once before the loop, since neither the outcome nor the direction of the money
    // changes while the dialog is repeated.
    const FailedPaymentWords words = FailedPaymentWords::of(failed, paysBack(bill));
    for (;;) {
        const SubmitUi::FailedPayment choice = co_await ui.paymentFailed(words.title, words.content, words.received);
        if (!alive)
            co_return FailedPaymentEnd::Gone;
        if (choice == SubmitUi::FailedPayment::Cancel)
            break;
        // Marking an unpaid bill paid needs a second yes, and is logged with
        // who said it and when.
        const bool sure = co_await ui.confirmPaymentReceived(words.confirm);
        if (!alive)
            co_return FailedPaymentEnd::Gone;
        if (!sure)
            continue;
        // Read after the second yes, so the log names the user signed in at that moment.
        const settings::LoginUserModel user = settings::SpTool::getLoginUser();
        services.log(QStringLiteral("scan payment marked received by hand: bill %1, user %2 (employee %3), at %4")
                         .arg(bill.vchcode.value_or(QString()), user.user.value_or(QString()),
                              user.employeeId.value_or(QString()),
                              QDateTime::fromMSecsSinceEpoch(services.nowMs()).toString(Qt::ISODateWithMs)));
        // Set on the caller's bill before the post is sent, so it stays set when the post fails
        // and the dialog returns.
        bill.whetherPost = true;
        const GoodsBillDto posted = bill;
        auto done = co_await model::BillModel::updateBillPayState(context, posted);
        if (!alive)
            co_return FailedPaymentEnd::Gone;
        if (!done.ok()) {
            // Not marked: the cashier is told why and may choose again.
            services.log(QStringLiteral("pay state of bill %1 not posted: %2")
                             .arg(bill.vchcode.value_or(QString()), done.error().toString()));
            // Three cases: an offline refusal has its own text, an error already reported is not
            // shown twice, and any other error shows its message or, if that is empty, the general
            // one.
            if (done.isOfflineRefusal())
                ui.errorToast(PaymentsInFlightCheck::kOfflineReceived);
            else if (!done.error().reported)
                ui.errorToast(done.error().message.isEmpty() ? kPayStateFailed : done.error().message);
            continue;
        }
        const QString lastCode = bill.vchcode.value_or(QString());
        const QString etypeId = bill.etypeId.value_or(QString());
        const QString etypeName = bill.efullname.value_or(QString());
        co_await settings::SpTool::saveLastVchCode(lastCode);
        co_await settings::SpTool::saveEtypeInfo(etypeId, etypeName);
        co_return alive ? FailedPaymentEnd::Received : FailedPaymentEnd::Gone;
    }
    // Reached only by "取消". With an unknown outcome the bill is kept and no delete is sent,
    // because the customer may still have paid for it.
    if (!failed.finalFailure) {
        services.log(QStringLiteral("scan payment of bill %1 left open: its outcome is not known, the bill is kept")
                         .arg(bill.vchcode.value_or(QString())));
        co_return FailedPaymentEnd::Cancelled;
    }
    const QString vchcode = bill.vchcode.value_or(QString());
    co_await model::BillModel::logicalDeleteBill(context, vchcode);
    co_return alive ? FailedPaymentEnd::Cancelled : FailedPaymentEnd::Gone;
}

// The poller takes its pace from `services_`, so `services_` has to stay declared before `poller_`
// in the class; members are initialised in declaration order.
ScanPay::ScanPay(BillSubmit& submit, ScanPayServices services, QObject* parent)
    : QObject(parent)
    , submit_(submit)
    , services_(std::move(services))
    , poller_(new checkout::PendingPaymentPoller(services_.pace(), this))
{
}

QCoro::Task<void> ScanPay::quickScanPayBill()
{
    SubmitUi& ui = submit_.ui();
    if (backend::OfflineMode::isOffline()) {
        ui.toast(QStringLiteral("离线模式不可用"));
        co_return;
    }
    // Tested before the guard exists. A second tap therefore returns without clearing the marks of
    // the run already under way.
    if (running_)
        co_return;
    running_ = true;
    if (onRunningChanged)
        onRunningChanged();
    // From here each `co_return` and the normal end clear the running marks through the guard's
    // destructor, so no exit path has to do it by hand.
    const RunningGuard guard{this, &running_, &submit_, &onRunningChanged};
    const core::Alive alive(this);
    // A payment of this bill left in flight is settled first.
    const bool clear = co_await submit_.clearToSettle();
    if (!alive || !clear)
        co_return;
    // From here on the screen takes no other settling action.
    submit_.setPaying(true);
    SaleBusiness& sale = submit_.sale();

    // Checks the sale's own bill, not a copy; the copy is made only after the local checks have
    // passed.
    const bool checked = co_await submit_.checkNextStep(sale.goodsBillDto);
    if (!alive || !checked)
        co_return;
    const std::vector<settings::StorePayway> ways = scanPayways();
    // Exactly one scan payway is needed because this path offers no choice between several. None
    // and several get different messages, and both end the run before the bill is changed.
    if (ways.size() != 1) {
        if (ui.pageShown())
            ui.toast(ways.empty() ? QStringLiteral("暂无可用的扫码支付")
                                  : QStringLiteral("存在多个扫码支付方式，请使用收银功能在结算界面选择后扫码"));
        co_return;
    }
    QString error;
    if (!BillTool::setGoodsBill(sale.goodsBillDto, BillType::SaleBill, &error)) {
        ui.errorToast(error);
        co_return;
    }
    settings::StoreEtype salesman;
    salesman.etypeId = settings::SpTool::getEtypeId();
    salesman.etypeName = settings::SpTool::getEtypeName();
    BillTool::setGoodsBillDefaultValue(sale.goodsBillDto, salesman);

    // The round trip through JSON gives a separate bill. The scan payment line, memo and date go
    // on the copy, so a refused validation or a cancelled scan leaves them off the bill on the
    // screen.
    GoodsBillDto copy = GoodsBillDto::fromMap(sale.goodsBillDto.toJson());
    // Taken from the member chosen on the sale; without one the field is cleared, whatever the
    // copied bill held.
    copy.vipCardId = sale.vip && sale.vip->vip ? sale.vip->vip->id : std::nullopt;
    setScanPayment(copy, ways);
    copy.memo = BillTool::buildMemo(sale.goodsBillDto, sale.vip);
    BillTool::setGoodsBillDate(copy);

    // Awaited to the end before the payment code is asked for, so the customer is not asked to pay
    // for a bill that was refused.
    const ValidationOutcome outcome = co_await submit_.onLineSubmitBill(copy);
    if (!alive || outcome != ValidationOutcome::Proceed)
        co_return;
    co_await checkPay(std::move(copy));
}

QCoro::Task<void> ScanPay::checkPay(GoodsBillDto copy)
{
    const core::Alive alive(this);
    // Read again, since the settings may have changed during the validation. This time anything
    // but one payway ends the flow silently.
    const std::vector<settings::StorePayway> ways = scanPayways();
    if (ways.size() != 1)
        co_return;
    auto line = std::find_if(copy.payment.begin(), copy.payment.end(),
                             [](const model::PaymentDto& p) { return p.paywayType == 2; });
    const bool hasLine = line != copy.payment.end();
    const QString paywayId = hasLine ? line->paywayId.value_or(QString()) : QString();
    const QString amount = hasLine ? line->currencyAtypeTotal : QStringLiteral("0");
    // A copy without a scan payment line arrives here with an empty payway id and returns, so
    // below this point `line` points at a real entry and the index is valid.
    if (paywayId.isEmpty() || amount == QStringLiteral("0")) {
        submit_.ui().toast(QStringLiteral("金额为0，无需扫码支付"));
        co_return;
    }
    const size_t lineIndex = size_t(line - copy.payment.begin());
    // Joins the bill code and the clock in milliseconds: code "1001" at 1700000000000 gives
    // "10011700000000000". A later attempt for the same bill thus gets a different trade number.
    const QString outNo = copy.vchcode.value_or(QString()) + QString::number(services_.nowMs());

    const std::optional<QString> scanned = co_await submit_.ui().scanPaymentCode();
    // `scanPaying` is tested after the wait because another payment may have begun while the scan
    // dialog was open. A closed dialog or an empty code ends here, with nothing recorded or sent.
    if (!alive || scanPaying || !scanned || scanned->isEmpty())
        co_return;
    scanPaying = true;
    QString authCode = *scanned;
    // Cuts the code at the first carriage return or line feed, which scanners often append:
    // "1234\r\n" becomes "1234".
    const qsizetype lineBreak = authCode.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineBreak >= 0)
        authCode.truncate(lineBreak);
    // Starts from an empty object so nothing of an earlier payment remains. The save call, the
    // payment's record and the polling all read these values.
    scanPayInfo = core::Json::object();
    scanPayInfo["paywayId"] = paywayId.toStdString();
    scanPayInfo["tradeAmount"] = amount.toStdString();
    scanPayInfo["authCode"] = authCode.toStdString();
    scanPayInfo["outNo"] = outNo.toStdString();
    // The bill's payment line carries the same trade number as the pay request, which ties the
    // saved bill to the payment.
    copy.payment[lineIndex].outNo = outNo;
    co_await payAndSaveGoods(std::move(copy));
}

QCoro::Task<void> ScanPay::payAndSaveGoods(GoodsBillDto copy)
{
    const core::Alive alive(this);
    SaleBusiness& sale = submit_.sale();
    const settings::ScoreConfiguration* rules = sale.scoreConfiguration ? &*sale.scoreConfiguration : nullptr;
    const core::Decimal scoreMoney = pricing::BillTool::getGiveScoreMoney(BillType::SaleBill, copy, rules);

    // `saved` is the version that is sent and later kept or dropped, while `copy` goes on to
    // printing. It leaves as unpaid because the payment itself happens within the save call.
    GoodsBillDto saved = GoodsBillDto::fromMap(copy.toJson());
    saved.postState = QStringLiteral("PROCESS_COMPLETED");
    saved.payState = QStringLiteral("UnPay");
    pricing::BillTool::reCalcStatistic(saved, BillType::SaleBill);
    saved.confirm = true;

    model::BillModel::SaveExtras extras;
    extras.payInfo = scanPayInfo;
    extras.scoreDiscount = sale.scoreNum;
    extras.giveScoreMoney = core::Decimal::parseOr0(pricing::DecimalDisplayHelper::getTotalFixed(scoreMoney));
    QStringList couponIds;
    for (const QString& id : pricing::CouponUtil::getUsedCouponIds(copy, sale.selectedCards))
        couponIds << id;
    extras.cardDetailIds = couponIds;
    // Checked before the record is begun, so a bill refused here leaves no open payment behind.
    // `scanPaying` was set by the caller and has to be cleared on this exit too.
    if (const auto refused = BillPayments::refusal(saved, BillType::SaleBill)) {
        scanPaying = false;
        submit_.ui().errorToast(*refused);
        co_return;
    }
    // A fixed snapshot: the record and the request hold the same bill, while `saved` is still
    // changed by the answer.
    const GoodsBillDto sent = saved;
    const model::PaySaveBillEnum mode = model::PaySaveBillEnum::SCANPAY;
    // On record before it goes: whatever happens to the till from here on,
    // the payment is asked about at the next start.
    if (const auto recorded = flight_.begin(sent, mode, scanPayInfo); !recorded) {
        scanPaying = false;
        submit_.ui().errorToast(kNotRecorded + recorded.error().message);
        co_return;
    }
    auto answer = co_await model::BillModel::saveGoodsBill(this, sent, mode, extras);
    if (!alive)
        co_return;
    scanPaying = false;

    if (!answer.ok()) {
        // The body of a refused save may still carry the save's outcome.
        const checkout::PaymentResult::FailedSave failed = checkout::PaymentResult::readFailedSave(answer.error());
        if (!failed.unreadableData.isEmpty())
            services_.log(QStringLiteral("unreadable pay answer: ") + failed.unreadableData);
        backFillBillAfterSubmit(failed.carried, saved, copy);
        // A failed call does not prove that no money moved, so the record is marked unknown before
        // any dialog or polling starts.
        flight_.unknown();
        if (!failed.answered) {
            // No answer at all (a time-out): the money may have been taken,
            // so the provider is asked about the known trade number first.
            co_await pollPending(std::move(copy), std::move(saved));
            co_return;
        }
        // The two flags say not cancelled and not final. "取消" then keeps the saved bill, and
        // without a note `showErrorInfo` leaves the record open.
        const FailedScanPayment unknown{failed.message, false, false};
        co_await showErrorInfo(unknown, saved);
        co_return;
    }

    const std::optional<model::PayResult> result = answer.value();
    backFillBillAfterSubmit(result, saved, copy);
    if (saved.vchtype == QStringLiteral("SaleBill")) {
        const QString lastCode = saved.vchcode.value_or(QString());
        co_await settings::SpTool::saveLastVchCode(lastCode);
    }
    if (!alive)
        co_return;
    // Trimmed so that blanks around the status do not change how it is classified; a missing
    // status is classified as an empty text.
    const QString status = trimmedStatus(result->status);
    switch (checkout::PaymentResult::outcomeOf(status)) {
    case checkout::PayOutcome::Paid:
        co_await paid(std::move(copy), QStringLiteral("paid at once"));
        break;
    case checkout::PayOutcome::Cancelled: {
        // Both flags are true: the customer hears the cancel speech, and "取消" may drop the bill
        // because this outcome is certain.
        const FailedScanPayment cancelled{errorMessageOf(result->tradeResult), true, true};
        co_await showErrorInfo(cancelled, saved, QStringLiteral("cancelled: ") + cancelled.message);
        break;
    }
    case checkout::PayOutcome::Pending:
        // Marked unknown before the polling, so a till that stops while waiting does not leave the
        // payment recorded as settled.
        flight_.unknown();
        co_await pollPending(std::move(copy), std::move(saved));
        break;
    case checkout::PayOutcome::Failed: {
        const QString given = result->message.value_or(QString());
        const FailedScanPayment failed{given.isEmpty() ? kFailedTitle : given, false, true};
        co_await showErrorInfo(failed, saved, QStringLiteral("failed: ") + failed.message);
        break;
    }
    }
}

QCoro::Task<void> ScanPay::pollPending(GoodsBillDto copy, GoodsBillDto saved)
{
    const core::Alive alive(this);
    // Taken from the stored request, so the questions concern the very trade number that was sent.
    // A new number would ask about a different payment.
    const QString outNo = core::qstr(scanPayInfo.value("outNo", std::string()));
    const QString paywayId = core::qstr(scanPayInfo.value("paywayId", std::string()));
    // Raised again because it was cleared when the save call returned; while the polling lasts,
    // `checkPay` will not accept another code.
    scanPaying = true;
    const checkout::PendingPaymentPoller::Answer answer =
        co_await poller_->poll(&submit_.ui(), outNo, paywayId, copy.toJson());
    if (!alive)
        co_return;
    scanPaying = false;
    switch (answer.outcome()) {
    case checkout::PayOutcome::Paid:
        co_await paid(std::move(copy), QStringLiteral("paid after waiting"));
        break;
    case checkout::PayOutcome::Cancelled:
    case checkout::PayOutcome::Failed: {
        const bool cancelled = answer.outcome() == checkout::PayOutcome::Cancelled;
        const FailedScanPayment failed{errorMessageOf(answer.last->tradeResult), cancelled, true};
        co_await showErrorInfo(failed, saved, QStringLiteral("failed after waiting: ") + failed.message);
        break;
    }
    case checkout::PayOutcome::Pending: {
        // Still pending, or never answered: the money may yet arrive, so
        // the saved bill must not be dropped on "取消", and the record stays
        // open: nothing else settles this bill until it is resolved.
        const bool told = answer.last && answer.last->tradeResult;
        // The provider's text is used only if the last answer has a trade result. Otherwise the
        // message stays empty and the dialog leaves out the error line.
        const FailedScanPayment unknown{told ? answer.last->tradeResult->error_msg : QString(), false, false,
                                        answer.backEndSaid};
        co_await showErrorInfo(unknown, saved);
        break;
    }
    }
}

QCoro::Task<void> ScanPay::paid(GoodsBillDto copy, QString how)
{
    const core::Alive alive(this);
    // The toast depends on the page being visible, but the sound below is played either way.
    if (submit_.ui().pageShown())
        submit_.ui().toast(QStringLiteral("支付成功"));
    services_.sound(true);
    co_await scanPaySuccessAndNewGoodsBill(std::move(copy));
    // Ended once the bill has made way for the next: a crash before leaves
    // it to the next start, which finds it saved and says so.
    if (alive)
        flight_.end(localdb::FlightState::Saved, how);
}

// Takes the bill by value, so the reference passed to `askAboutFailedPayment` points into this
// coroutine and stays valid until the dialog has ended.
QCoro::Task<void> ScanPay::showErrorInfo(FailedScanPayment failed, GoodsBillDto bill, QString failedNote)
{
    const core::Alive alive(this);
    SubmitUi& ui = submit_.ui();
    scanPaying = false;
    const FailedPaymentEnd end = co_await askAboutFailedPayment(this, ui, services_, failed, bill);
    if (!alive)
        co_return;
    if (end != FailedPaymentEnd::Received) {
        // An outcome not known arrives without a note, and its record stays open. One with a note,
        // such as "failed: ..." or "cancelled: ...", is closed as failed.
        if (!failedNote.isEmpty())
            flight_.end(localdb::FlightState::Failed, failedNote);
        co_return;
    }
    if (ui.pageShown())
        ui.toast(QStringLiteral("支付成功"));
    // Uses the bill that was just posted as received. Its record is ended only after this step, in
    // the same order as for a normally paid bill.
    co_await scanPaySuccessAndNewGoodsBill(bill);
    if (!alive)
        co_return;
    flight_.end(localdb::FlightState::Saved, QStringLiteral("marked received by hand"));
    services_.sound(true);
}

QCoro::Task<void> ScanPay::scanPaySuccessAndNewGoodsBill(GoodsBillDto bill)
{
    const core::Alive alive(this);
    if (settings::SpTool::getPrint()) {
        const SaleBusiness& sale = submit_.sale();
        // Stays at the default value when the sale has no member or the member has no assets
        // loaded.
        core::Decimal vipStore;
        if (sale.vip && sale.vip->ssVipAsserts)
            vipStore = sale.vip->ssVipAsserts->totalDecimal();
        // Printing is awaited before the success callback, which may replace the sale, so the next
        // bill begins only after the print call has returned.
        co_await services_.print(this, std::move(bill), vipStore);
        if (!alive)
            co_return;
    }
    if (onScanPaySuccess)
        onScanPaySuccess();
}

// Replaces any callback set earlier. Until a callback is set, a paid bill is printed if printing
// is on, but no new bill is started.
void ScanPay::setScanPaySuccess()
{
    onScanPaySuccess = [this] { submit_.startNewBill(); };
}

} // namespace sale
