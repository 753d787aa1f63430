#include "checkout/MemberPayment.h"

#include "checkout/CashBox.h"
#include "checkout/MemberFlights.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/PaymentResult.h"
#include "checkout/ScanPayDialogs.h"
#include "core/Alive.h"
#include "devices/PrintTool.h"
#include "devices/receipt/RechargeSlip.h"
#include "devices/voice/NotifyVoice.h"
#include "devices/voice/Speech.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "backend/OfflineMode.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcMemberPayment, "till.checkout.memberpayment")

namespace checkout {

using core::Decimal;

MemberPaymentServices MemberPaymentServices::fromTill(QWidget* page)
{
    QPointer<QWidget> at(page);
    MemberPaymentServices s;
    s.scan = [at]() -> QCoro::Task<std::optional<QString>> {
        if (!at)
            co_return std::nullopt;
        co_return co_await showScannerDialog(at.data());
    };
    s.toast = [at](const QString& text) {
        if (at)
            kit::ZeltoToast::show(at, text);
    };
    s.errorToast = [at](const QString& text) {
        if (at)
            kit::ZeltoToast::showError(at, text);
    };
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
    s.uploadCashBox = [](QObject* context, model::CashBoxPaymentRequestDto record) {
        return model::BillModelOther::uploadCashBoxPayment(context, record);
    };
    s.openDrawer = [](QObject* context) -> QCoro::Task<void> { co_await devices::PrintTool::openCashBox(context); };
    s.printSlip = [](const devices::RechargeSlipTexts& texts) {
        if (!settings::SpTool::getPrint())
            return;
        // The slip needs no waiting for: the page goes on while it prints.
        auto printing = devices::RechargeSlip::printRecharge(nullptr, texts);
        Q_UNUSED(printing);
    };
    s.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    s.waiting = std::make_shared<ScreenPaymentWaiting>(page);
    s.log = [](const QString& text) { qCInfo(lcMemberPayment).noquote() << text; };
    s.askUnknown = [at](QString content) -> QCoro::Task<UnknownChoice> {
        if (!at)
            co_return UnknownChoice::Later;
        kit::AlertDialogOptions o;
        o.title = QStringLiteral("支付结果未知");
        o.content = content;
        o.actionLabels = QStringList{QStringLiteral("已收到钱款"), QStringLiteral("未收到钱款"), QStringLiteral("稍后再查")};
        o.dismissOnTouchOutside = false;
        const QVariant chosen = co_await kit::DialogUtil::showAlertDialog(at.data(), o);
        if (!chosen.isValid())
            co_return UnknownChoice::Later;
        co_return chosen.toInt() == 0 ? UnknownChoice::Received
                : chosen.toInt() == 1 ? UnknownChoice::NotReceived
                                      : UnknownChoice::Later;
    };
    s.confirm = [at](QString text) -> QCoro::Task<bool> {
        if (!at)
            co_return false;
        co_return co_await confirmMoneyReceived(at.data(), std::move(text));
    };
    s.askUnposted = [at](QString content) -> QCoro::Task<bool> {
        if (!at)
            co_return false;
        kit::AlertDialogOptions o;
        o.title = QStringLiteral("上一笔收款未入账");
        o.content = content;
        o.actionLabels = QStringList{QStringLiteral("作废上一笔"), QStringLiteral("稍后处理")};
        o.dismissOnTouchOutside = false;
        const QVariant chosen = co_await kit::DialogUtil::showAlertDialog(at.data(), o);
        co_return chosen.isValid() && chosen.toInt() == 0;
    };
    return s;
}

MemberPayment::MemberPayment(member::MemberPaymentRequest request, std::vector<settings::StorePayway> ways,
                             MemberPaymentServices services, QObject* parent)
    : QObject(parent)
    , request_(std::move(request))
    , services_(std::move(services))
    , poller_(new PendingPaymentPoller(PollPace{services_.nowMs, services_.sleep}, this))
{
    memo = request_.memo;
    for (settings::StorePayway& way : ways) {
        if (way.paywayType == static_cast<long long>(PaywayKind::StoredValue))
            continue;
        AtypeInfoBean line(std::move(way), Decimal(0));
        lines_.push_back(std::move(line));
    }
    // The default line takes the whole amount: scan-to-pay first, else cash.
    auto first = [this](PaywayKind kind) {
        return std::find_if(lines_.begin(), lines_.end(), [kind](const AtypeInfoBean& l) { return l.isKind(kind); });
    };
    if (auto agg = first(PaywayKind::Aggregated); agg != lines_.end()) {
        agg->total = request_.due;
        agg->isSelected = true;
    } else if (auto cash = first(PaywayKind::Cash); cash != lines_.end()) {
        cash->total = request_.due;
        cash->isSelected = true;
        cash->isEditable = true;
    }
    try {
        if (settings::SpTool::getSystemConfig().recordsheetBillEnabledDefaultEtype) {
            const auto user = settings::SpTool::getLoginUser();
            settings::StoreEtype me;
            me.etypeId = user.employeeId.value_or(QStringLiteral("0"));
            me.etypeName = user.loginName.value_or(QString());
            salesman_ = me;
        }
    } catch (const std::exception&) {
        // No configuration yet: no salesman.
    }
    refreshMoney();
}

void MemberPayment::refreshMoney()
{
    received_ = Decimal(0);
    for (const AtypeInfoBean& l : lines_)
        if (l.isSelected)
            received_ += l.total;
    change_ = received_ - request_.due;
    emit changed();
}

void MemberPayment::onChange(const PaymentEditChange& change)
{
    lines_ = change.paymentList;
    isPrint_ = change.isPrint;
    isCombiPay_ = change.isCombiPay;
    if (paidLine_) {
        // What the customer was charged stays on its line: the amount and the
        // outside number go together into the save.
        for (AtypeInfoBean& l : lines_)
            if (l.paywayId() == paidLine_->paywayId()) {
                l.total = paidLine_->total;
                l.isSelected = true;
                l.outNo = paidLine_->outNo;
            }
    }
    refreshMoney();
}

std::optional<std::size_t> MemberPayment::scanLine() const
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSelected && lines_[i].isKind(PaywayKind::Aggregated))
            return i;
    return std::nullopt;
}

namespace {

QString whoIsIt()
{
    const settings::LoginUserModel user = settings::SpTool::getLoginUser();
    return user.user.value_or(user.employeeId.value_or(QString()));
}

} // namespace

QString MemberPayment::newTradeNo(qint64 nowMs)
{
    return QStringLiteral("M") + QString::number(nowMs)
         + QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(10000), 4, 10, QLatin1Char('0'));
}

QString MemberPayment::flightTitle(const member::MemberPost& post) const
{
    return QStringList{post.title(), request_.name, request_.phone}.join(QLatin1Char(' ')).trimmed();
}

QCoro::Task<bool> MemberPayment::submit()
{
    // The one guard against a second charge or booking: the only way to
    // the post (commit) and to the payment code is through here. Not while
    // a payment or a save runs; once booked (here, or an earlier page's
    // payment found), a press on a page still up takes and posts nothing
    // more. A guard in commit alone would come too late: the payment code
    // is asked for, and charged, before it.
    if (busy())
        co_return false;
    if (saved_)
        co_return true;
    const core::Alive alive(this);
    const Consult consult = co_await consultOpenPayment();
    if (!alive || consult == Consult::Stop)
        co_return false;
    if (consult == Consult::Found)
        co_return true;
    if (request_.due > received_) {
        services_.toast(shortMessage);
        co_return false;
    }
    const auto scan = scanLine();
    if (request_.recharge && scan && !paid_ && lines_[*scan].total.isZero()) {
        services_.toast(zeroScanMessage);
        co_return false;
    }
    if (scan && !paid_ && !lines_[*scan].total.isZero()) {
        paying_ = true; // no second confirm while the dialog is up
        const auto code = co_await services_.scan();
        if (!alive)
            co_return false;
        paying_ = false;
        if (!code || code->isEmpty())
            co_return false;
        const bool charged = co_await scanPay(*code);
        if (!alive || !charged)
            co_return false;
    }
    co_return co_await commit();
}

QCoro::Task<PayOutcome> MemberPayment::askAbout(const localdb::PaymentInFlight& record)
{
    const PendingPaymentPoller::Answer answer =
        co_await poller_->poll(services_.waiting.get(), memberFlightTradeNo(record), record.paywayId, core::Json::object());
    co_return answer.outcome();
}

bool MemberPayment::adopt(const localdb::PaymentInFlight& record)
{
    for (AtypeInfoBean& l : lines_) {
        if (l.paywayId() != record.paywayId)
            continue;
        l.total = record.amount;
        l.isSelected = true;
        l.outNo = memberFlightTradeNo(record);
        paid_ = true;
        unknown_ = false;
        paidLine_ = l;
        refreshMoney();
        return true;
    }
    return false;
}

QCoro::Task<MemberPayment::Consult> MemberPayment::consultOpenPayment()
{
    using localdb::FlightState;
    using localdb::PaymentsInFlight;
    if (request_.flightCode.isEmpty())
        co_return Consult::Go;
    const auto found = PaymentsInFlight::openFor(localdb::FlightKind::Member, request_.flightCode);
    if (!found) {
        services_.errorToast(notRecordedMessage);
        co_return Consult::Stop;
    }
    if (!found.value())
        co_return Consult::Go;
    localdb::PaymentInFlight record = *found.value();
    if (isHandFlight(record))
        co_return co_await consultHandPayment(std::move(record));
    const bool own = flightId_ != 0 && record.id == flightId_;
    if (own && paid_)
        co_return Consult::Go; // paid here: its save follows
    const core::Alive alive(this);
    paying_ = true;
    if (record.state != FlightState::Paid) {
        const PayOutcome outcome = co_await askAbout(record);
        if (!alive)
            co_return Consult::Stop;
        if (outcome == PayOutcome::Paid) {
            noteFlightWrite(PaymentsInFlight::update(record.id, FlightState::Paid), record.id);
            record.state = FlightState::Paid;
        } else if (outcome != PayOutcome::Pending) {
            noteFlightWrite(PaymentsInFlight::resolve(record.id, FlightState::Failed, QStringLiteral("支付未成功")),
                            record.id);
            if (own)
                unknown_ = false;
            paying_ = false;
            services_.toast(earlierFailedMessage);
            co_return Consult::Go;
        } else {
            const QString content = QStringLiteral("扫码支付（单号 %1，￥%2）的结果还未确认。\n"
                                                   "可以稍后再次确认查询；确认顾客已付款请选“已收到钱款”，"
                                                   "确认顾客未付款请选“未收到钱款”。")
                                        .arg(memberFlightTradeNo(record), record.amount.toQString());
            using Choice = MemberPaymentServices::UnknownChoice;
            Choice choice = Choice::Later;
            for (;;) {
                choice = services_.askUnknown ? co_await services_.askUnknown(content) : Choice::Later;
                if (!alive)
                    co_return Consult::Stop;
                if (choice == Choice::Later)
                    break;
                const bool sure = services_.confirm && co_await services_.confirm(
                                      choice == Choice::Received ? receivedQuestion : notReceivedQuestion);
                if (!alive)
                    co_return Consult::Stop;
                if (sure)
                    break;
            }
            if (choice == Choice::Later) {
                paying_ = false;
                co_return Consult::Stop;
            }
            if (choice == Choice::NotReceived) {
                log(QStringLiteral("member scan payment marked not received by hand"), memberFlightTradeNo(record),
                    record.amount);
                noteFlightWrite(PaymentsInFlight::resolve(record.id, FlightState::Cancelled,
                                                          QStringLiteral("收银员确认未收到钱款（%1）").arg(whoIsIt())),
                                record.id);
                if (own)
                    unknown_ = false;
                paying_ = false;
                co_return Consult::Go;
            }
            log(QStringLiteral("member scan payment marked received by hand"), memberFlightTradeNo(record),
                record.amount);
            noteFlightWrite(PaymentsInFlight::update(record.id, FlightState::Paid), record.id);
            record.state = FlightState::Paid;
        }
    }
    if (own) {
        paying_ = false;
        if (adopt(record))
            co_return Consult::Go;
        services_.errorToast(notRecordedMessage);
        co_return Consult::Stop;
    }
    // An earlier page's payment, known paid: what it paid for is posted
    // now (once); recorded, it completes and this page is done, otherwise
    // the cashier looks again before taking more money.
    const MemberFlightEnd end = co_await finishPaidMemberFlight(this, record, services_.uploadCashBox);
    if (!alive)
        co_return Consult::Stop;
    paying_ = false;
    if (end.saved())
        co_return co_await endFoundEarlier(std::move(record), end);
    services_.toast(QStringLiteral("上一笔已收款的%1还未入账，请稍后再试").arg(memberFlightTitle(record)));
    co_return Consult::Stop;
}

QCoro::Task<MemberPayment::Consult> MemberPayment::endFoundEarlier(localdb::PaymentInFlight record, MemberFlightEnd end)
{
    const core::Alive alive(this);
    services_.toast(QStringLiteral("上一笔已收款的%1（￥%2）已入账，无需再次收款")
                        .arg(memberFlightTitle(record), record.amount.toQString()));
    if (!end.bookedBefore)
        followFoundMemberFlight(record);
    if (end.slip && services_.printSlip)
        services_.printSlip(*end.slip);
    paying_ = true; // the drawer and the caller's follow-up before any other press
    co_await openDrawerFor(end);
    if (!alive)
        co_return Consult::Stop;
    member::MemberPostAnswer answer;
    answer.outcome = member::MemberPostAnswer::Outcome::Recorded;
    answer.foundLanded = true;
    answer.earlier = true;
    answer.memberId = end.memberId;
    if (request_.posted)
        co_await request_.posted(answer);
    if (!alive)
        co_return Consult::Stop;
    paying_ = false;
    saved_ = true;
    co_return Consult::Found;
}

QCoro::Task<void> MemberPayment::openDrawerFor(const MemberFlightEnd& end)
{
    if (!end.tookCash)
        co_return;
    if (end.cashBoxFailed)
        services_.errorToast(cashBoxFailed);
    else if (end.cashBoxUnsure)
        services_.errorToast(cashBoxUnsure);
    co_await services_.openDrawer(this);
}

QCoro::Task<MemberPayment::Consult> MemberPayment::consultHandPayment(localdb::PaymentInFlight record)
{
    using localdb::FlightState;
    // This page's own: its confirm looks for the lost post before another
    // goes out. That look comes only with the post, after any money was
    // taken: money in another way (a scan taken first) waits until the post
    // of unknown outcome was looked for, with the way it was taken in.
    if (handFlightId_ != 0 && record.id == handFlightId_) {
        if (chosenWayNames() == record.wayName)
            co_return Consult::Go;
        services_.sound(false);
        services_.toast(handPostOpenMessage.arg(record.wayName));
        co_return Consult::Stop;
    }
    const core::Alive alive(this);
    paying_ = true;
    const std::optional<MemberFlightEnd> found = co_await lookForHandPost(this, record, services_.uploadCashBox);
    if (!alive)
        co_return Consult::Stop;
    const QString title = memberFlightTitle(record);
    if (!found) {
        paying_ = false;
        services_.toast(member::PostOnce::cannotTell);
        co_return Consult::Stop;
    }
    if (found->saved()) {
        // Recorded after all: it completes as its answer would have, and
        // no money is taken here.
        paying_ = false;
        co_return co_await endFoundEarlier(std::move(record), *found);
    }
    // Not among the member's records: posting it again, or taking the money
    // again, is only done once the cashier gave it up.
    const QString content = QStringLiteral("上一笔%1（%2 ￥%3）提交后结果未知，核对后未找到入账记录。\n"
                                           "确认不再提交上一笔请选“作废上一笔”；还不确定请选“稍后处理”。")
                                .arg(title, record.wayName, record.amount.toQString());
    for (;;) {
        const bool giveUp = services_.askUnposted && co_await services_.askUnposted(content);
        if (!alive)
            co_return Consult::Stop;
        if (!giveUp) {
            paying_ = false;
            co_return Consult::Stop;
        }
        const bool sure = services_.confirm && co_await services_.confirm(voidQuestion);
        if (!alive)
            co_return Consult::Stop;
        if (sure)
            break;
    }
    paying_ = false;
    if (chosenWayNames() == record.wayName && request_.due == record.amount) {
        // The same money for the same thing: this press posts it again, and
        // does so in the record it was taken under. One payment keeps one
        // record, which ends with what the back end says of this post (a
        // refusal's own words, or booked), never as given up by the cashier
        // and then refused, or booked, a second time beside it.
        log(QStringLiteral("member payment by hand given up by hand, posted again in its record"), record.outNo,
            record.amount);
        handFlightId_ = record.id;
        handTradeNo_ = record.outNo;
        // Its lost post is looked for once more right before the new one
        // goes, as this page's own would be: one that cannot be looked for
        // leaves the record open rather than ending it unposted.
        if (const core::Json* sent = core::find(record.payload, "sent"); sent && !sent->is_null())
            once_.unanswered = *sent;
        postUnknown_ = true; // until this page's own post is answered
        emit changed();
        co_return Consult::Go;
    }
    // Other money (another way, another amount): the earlier one ends as the
    // cashier's choice, and this page's payment gets its own record.
    log(QStringLiteral("member payment by hand given up by hand"), record.outNo, record.amount);
    noteFlightWrite(localdb::PaymentsInFlight::resolve(record.id, FlightState::Cancelled,
                                                       QStringLiteral("收银员作废（%1）").arg(whoIsIt())),
                    record.id);
    co_return Consult::Go;
}

QString MemberPayment::chosenWayNames() const
{
    QStringList ways;
    for (const AtypeInfoBean& l : lines_)
        if (l.isSelected)
            ways << l.paywayName();
    return ways.join(QStringLiteral("、"));
}

bool MemberPayment::announceHandPost(const member::MemberPost& post, const core::Json& evidence)
{
    using localdb::FlightState;
    using localdb::PaymentsInFlight;
    flightTitle_ = flightTitle(post);
    if (handFlightId_ != 0)
        return PaymentsInFlight::update(handFlightId_, FlightState::Asked,
                                        handFlightPayload(flightTitle_, post, evidence, cashBoxRecord()))
            .ok();
    localdb::PaymentInFlight record;
    record.kind = localdb::FlightKind::Member;
    const QString tradeNo = newTradeNo(services_.nowMs ? services_.nowMs() : QDateTime::currentMSecsSinceEpoch());
    record.code = request_.flightCode.isEmpty() ? QStringLiteral("member:") + tradeNo : request_.flightCode;
    for (const AtypeInfoBean& l : lines_)
        if (l.isSelected) {
            record.paywayId = l.paywayId();
            break;
        }
    record.wayName = chosenWayNames();
    record.amount = request_.due;
    record.outNo = tradeNo;
    record.state = FlightState::Asked;
    record.payload = handFlightPayload(flightTitle_, post, evidence, cashBoxRecord());
    const auto begun = PaymentsInFlight::begin(record);
    if (!begun)
        return false;
    handFlightId_ = begun.value();
    handTradeNo_ = tradeNo;
    return true;
}

QCoro::Task<bool> MemberPayment::scanPay(QString code)
{
    using localdb::FlightState;
    using localdb::PaymentsInFlight;
    const auto index = scanLine();
    if (paying_ || !index)
        co_return false;
    const core::Alive alive(this);
    if (backend::OfflineMode::isOffline()) {
        // Nothing would be sent: no record, no question.
        services_.sound(false);
        services_.toast(QString::fromUtf8(backend::kOfflineMessage));
        co_return false;
    }
    paying_ = true;
    const QString amount = lines_[*index].total.toQString();
    const QString paywayId = lines_[*index].paywayId();
    const QString tradeNo = newTradeNo(services_.nowMs ? services_.nowMs() : QDateTime::currentMSecsSinceEpoch());

    // The record comes first: what the money is for, as it would be posted
    // now, so that it is posted even when this page is gone.
    std::vector<model::PaymentDto> withTrade = paidLines();
    for (model::PaymentDto& p : withTrade)
        if (p.paywayId == paywayId)
            p.outNo = tradeNo;
    member::MemberPost what;
    if (request_.post) {
        what = co_await request_.post(std::move(withTrade), salesman_, memo);
        if (!alive)
            co_return false;
    }
    localdb::PaymentInFlight record;
    record.kind = localdb::FlightKind::Member;
    record.code = request_.flightCode.isEmpty() ? QStringLiteral("member:") + tradeNo : request_.flightCode;
    record.paywayId = paywayId;
    record.wayName = lines_[*index].paywayName();
    record.amount = lines_[*index].total;
    record.outNo = tradeNo;
    record.state = FlightState::Asked;
    flightTitle_ = flightTitle(what);
    record.payload = memberFlightPayload(flightTitle_, what, std::nullopt, QString(), cashBoxRecord());
    const auto begun = PaymentsInFlight::begin(record);
    if (!begun) {
        paying_ = false;
        services_.sound(false);
        services_.errorToast(notRecordedMessage);
        co_return false;
    }
    flightId_ = begun.value();

    core::Json body = core::Json::object();
    body["tradeAmount"] = core::sstr(amount);
    body["authCode"] = core::sstr(code);
    if (request_.recharge)
        body["paywayId"] = core::sstr(paywayId);
    body["outNo"] = core::sstr(tradeNo);
    body["polling"] = true;
    auto reply = co_await model::BillModel::payOrder(this, std::move(body));
    if (!alive)
        co_return false;
    std::optional<QString> status;
    QString outNo = tradeNo;
    QString refusal;
    bool refused = false;
    if (!reply.ok()) {
        // A refusal the back end wrote took nothing; a request that got no
        // answer may have, and is asked about.
        refused = member::isAnsweredRefusal(reply.error());
        refusal = reply.error().message;
        if (!refused)
            status = QStringLiteral("9");
    } else if (!reply.value()) {
        status = QStringLiteral("9"); // an answer without a state: asked about
    } else {
        const model::PayResult r = PaymentResult::read(*reply.value());
        status = r.status ? std::optional<QString>(r.status->trimmed()) : std::nullopt;
        if (r.outNo && !r.outNo->isEmpty())
            outNo = *r.outNo;
    }
    if (outNo != tradeNo)
        noteFlightWrite(PaymentsInFlight::update(flightId_, FlightState::Asked,
                                                 memberFlightPayload(flightTitle_, what, std::nullopt, outNo,
                                                                     cashBoxRecord())),
                        flightId_);
    // A pending payment may still go through: its state is asked for before
    // it counts as anything, so that the customer is not charged twice.
    if (!refused && PaymentResult::outcomeOf(status) == PayOutcome::Pending) {
        const PendingPaymentPoller::Answer answer =
            co_await poller_->poll(services_.waiting.get(), outNo, paywayId, core::Json::object());
        if (!alive)
            co_return false;
        status = answer.last ? std::optional<QString>(answer.last->status.trimmed()) : QStringLiteral("9");
    }
    paying_ = false;
    switch (refused ? PayOutcome::Failed : PaymentResult::outcomeOf(status)) {
    case PayOutcome::Paid:
        noteFlightWrite(PaymentsInFlight::update(flightId_, FlightState::Paid), flightId_);
        services_.sound(true);
        lines_[*index].outNo = outNo;
        paid_ = true;
        unknown_ = false;
        paidLine_ = lines_[*index];
        services_.toast(QStringLiteral("支付成功"));
        services_.speak(QStringLiteral("扫码支付成功收款") + amount + QStringLiteral("元"));
        emit changed();
        co_return true;
    case PayOutcome::Pending:
        // Not failed: the next confirm asks about it before anything else.
        noteFlightWrite(PaymentsInFlight::update(flightId_, FlightState::Unknown), flightId_);
        unknown_ = true;
        services_.sound(false);
        services_.toast(unknownMessage);
        emit changed();
        co_return false;
    case PayOutcome::Cancelled:
        noteFlightWrite(PaymentsInFlight::resolve(flightId_, FlightState::Failed, QStringLiteral("顾客取消支付")),
                        flightId_);
        services_.speak(QStringLiteral("顾客取消扫码支付"));
        co_return false;
    case PayOutcome::Failed:
        break;
    }
    const QString failure = refusal.isEmpty() ? QStringLiteral("支付失败") : QStringLiteral("支付失败：") + refusal;
    noteFlightWrite(PaymentsInFlight::resolve(flightId_, FlightState::Failed, failure), flightId_);
    services_.sound(false);
    if (request_.recharge && refused)
        services_.toast(refusal.isEmpty() ? QStringLiteral("支付失败-未知错误") : refusal);
    else
        services_.toast(QStringLiteral("支付失败"));
    services_.speak(QStringLiteral("扫码支付失败，请稍后再试"));
    co_return false;
}

QString MemberPayment::paidOutNo() const { return paidLine_ ? paidLine_->outNo.value_or(QString()) : QString(); }

core::Decimal MemberPayment::paidAmount() const { return paidLine_ ? paidLine_->total : Decimal(0); }

void MemberPayment::log(const QString& what, const QString& outNo, const core::Decimal& amount) const
{
    if (!services_.log)
        return;
    const settings::LoginUserModel user = settings::SpTool::getLoginUser();
    services_.log(QStringLiteral("%1: %2, outside number %3, amount %4, user %5 (employee %6), at %7")
                      .arg(what, request_.flightCode, outNo, amount.toQString(), user.user.value_or(QString()),
                           user.employeeId.value_or(QString()),
                           QDateTime::fromMSecsSinceEpoch(services_.nowMs ? services_.nowMs()
                                                                          : QDateTime::currentMSecsSinceEpoch())
                               .toString(Qt::ISODateWithMs)));
}

void MemberPayment::logLeftOpen() const
{
    if (paidUnsaved()) {
        log(QStringLiteral("paid scan payment left unsaved"), paidOutNo(), paidAmount());
        return;
    }
    if (postUnknown()) {
        log(QStringLiteral("member payment of unknown post left open"), handTradeNo_, request_.due);
        return;
    }
    if (!unknown_)
        return;
    const auto record = flightId_ ? localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, request_.flightCode)
                                  : backend::Result<std::optional<localdb::PaymentInFlight>>();
    const bool known = record && record.value() && record.value()->id == flightId_;
    log(QStringLiteral("scan payment of unknown outcome left open"),
        known ? memberFlightTradeNo(*record.value()) : QString(), known ? record.value()->amount : Decimal(0));
}

std::vector<model::PaymentDto> MemberPayment::paidLines() const
{
    std::vector<model::PaymentDto> out;
    for (const AtypeInfoBean& l : lines_) {
        if (!l.isSelected)
            continue;
        model::PaymentDto p;
        p.atypeId = l.atypeId();
        p.paywayId = l.paywayId();
        const Decimal amount = l.isKind(PaywayKind::Cash) ? l.total - change_ : l.total;
        p.currencyAtypeTotal = amount.toQString();
        p.posCurrencyAtypeTotal = QStringLiteral("0");
        p.paywayFullname = l.paywayName();
        p.paywayType = l.storePayway.paywayType;
        p.outNo = l.outNo;
        out.push_back(std::move(p));
    }
    return out;
}

QCoro::Task<bool> MemberPayment::commit()
{
    using localdb::FlightState;
    using localdb::PaymentsInFlight;
    using Outcome = member::MemberPostAnswer::Outcome;
    // Reached from submit only, past its guard (not busy, not booked).
    const core::Alive alive(this);
    committing_ = true;
    // A paid outside payment's record keeps what is posted and what the
    // back end held before, so that a lost answer is checked, not posted
    // again, wherever it is finished. Money taken by hand gets a record of
    // its own, written before its post goes out.
    const bool flying = flightId_ != 0 && paid_;
    const qint64 id = flightId_;
    const QString title = flightTitle_;
    const QString payOutNo = paidOutNo();
    auto announce = [this, flying, id, title, payOutNo](const member::MemberPost& post, const core::Json& evidence) {
        announced_ = post;
        announcedEvidence_ = evidence;
        if (!flying)
            return announceHandPost(post, evidence);
        return PaymentsInFlight::update(id, FlightState::Paid,
                                        memberFlightPayload(title, post, evidence, payOutNo, cashBoxRecord()))
            .ok();
    };
    const member::MemberPostAnswer answer =
        co_await member::commitMemberPayment(this, request_, once_, paidLines(), salesman_, memo, announce);
    if (!alive)
        co_return answer.recorded();
    const qint64 handId = flying ? 0 : handFlightId_;
    if (answer.recorded()) {
        saved_ = true;
        // The record books the cash it keeps, once, and ends; the drawer
        // opens here.
        if (const qint64 recordId = flying ? id : handId) {
            // The page's own copy of its record, gone by should the record
            // not be read back.
            localdb::PaymentInFlight record;
            record.id = recordId;
            record.kind = localdb::FlightKind::Member;
            record.code = request_.flightCode;
            record.amount = request_.due;
            record.state = flying ? FlightState::Paid : FlightState::Asked;
            if (announced_)
                record.payload = flying ? memberFlightPayload(title, *announced_, announcedEvidence_, payOutNo,
                                                              cashBoxRecord())
                                        : handFlightPayload(flightTitle_, *announced_, announcedEvidence_,
                                                            cashBoxRecord());
            const MemberFlightEnd end = co_await completeMemberFlight(
                this, record, savedResolution(flying ? title : flightTitle_, answer), services_.uploadCashBox);
            if (!alive)
                co_return true;
            postUnknown_ = false;
            co_await openDrawerFor(end);
        } else {
            co_await checkCash();
        }
        if (alive)
            committing_ = false;
        co_return true;
    }
    committing_ = false;
    if (handId && answer.outcome == Outcome::Refused) {
        // The back end said no to the last post, and an earlier lost one
        // was looked for and not found: nothing of it is recorded.
        const QString failure = answer.message.isEmpty() ? QStringLiteral("提交未成功")
                                                         : QStringLiteral("提交未成功：") + answer.message;
        noteFlightWrite(PaymentsInFlight::resolve(handId, FlightState::Failed, failure), handId);
        handFlightId_ = 0;
        postUnknown_ = false;
    } else if (handId && answer.outcome == Outcome::Unknown) {
        noteFlightWrite(PaymentsInFlight::update(handId, FlightState::Unknown), handId);
        postUnknown_ = true;
        emit changed();
    }
    if (answer.outcome == Outcome::Unknown) {
        const bool own = answer.message == member::PostOnce::cannotTell || answer.message == member::PostOnce::notKept;
        services_.toast(own ? answer.message : member::PostOnce::noAnswer);
    } else if (!answer.reported && !answer.message.isEmpty()) {
        services_.toast(answer.message);
    }
    co_return false;
}

std::optional<model::CashBoxPaymentRequestDto> MemberPayment::cashBoxRecord() const
{
    const auto cash = std::find_if(lines_.begin(), lines_.end(), [](const AtypeInfoBean& l) {
        return l.isSelected && l.isKind(PaywayKind::Cash);
    });
    if (cash == lines_.end())
        return std::nullopt;
    return CashBox::forBill(cash->total, change_, model::BillType::SaleBill, request_.due, CashBoxOwner::current());
}

QCoro::Task<void> MemberPayment::checkCash()
{
    const auto record = cashBoxRecord();
    if (!record)
        co_return;
    const core::Alive alive(this);
    const bool stored = co_await services_.uploadCashBox(this, *record);
    if (!alive)
        co_return;
    if (!stored)
        services_.errorToast(cashBoxFailed);
    co_await services_.openDrawer(this);
}

} // namespace checkout
