#include "checkout/MemberPayment.h"

#include "checkout/CashBox.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/PaymentResult.h"
#include "checkout/ScanPayDialogs.h"
#include "core/Alive.h"
#include "devices/PrintTool.h"
#include "devices/voice/NotifyVoice.h"
#include "devices/voice/Speech.h"
#include "kit/dialogs/ZeltoToast.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QLoggingCategory>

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
    s.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    s.waiting = std::make_shared<ScreenPaymentWaiting>(page);
    s.log = [](const QString& text) { qCInfo(lcMemberPayment).noquote() << text; };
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

QCoro::Task<bool> MemberPayment::submit()
{
    if (paying_ || committing_)
        co_return false;
    const core::Alive alive(this);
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

QCoro::Task<bool> MemberPayment::scanPay(QString code)
{
    const auto index = scanLine();
    if (paying_ || !index)
        co_return false;
    const core::Alive alive(this);
    paying_ = true;
    const QString amount = lines_[*index].total.toQString();
    const QString paywayId = lines_[*index].paywayId();
    core::Json body = core::Json::object();
    body["tradeAmount"] = core::sstr(amount);
    body["authCode"] = core::sstr(code);
    if (request_.recharge)
        body["paywayId"] = core::sstr(paywayId);
    body["polling"] = true;
    auto reply = co_await model::BillModel::payOrder(this, std::move(body));
    if (!alive)
        co_return false;
    if (request_.recharge && !reply.ok()) {
        paying_ = false;
        services_.sound(false);
        const QString message = reply.error().message;
        services_.toast(message.isEmpty() ? QStringLiteral("支付失败-未知错误") : message);
        services_.speak(QStringLiteral("扫码支付失败，请稍后再试"));
        co_return false;
    }
    std::optional<QString> status;
    std::optional<QString> outNo;
    if (reply.ok() && reply.value()) {
        const model::PayResult r = PaymentResult::read(*reply.value());
        status = r.status;
        outNo = r.outNo;
    }
    // A pending payment may still go through: its state is asked for before
    // it counts as failed, so that the customer is not charged twice.
    if (PaymentResult::outcomeOf(status) == PayOutcome::Pending && outNo) {
        const PendingPaymentPoller::Answer answer =
            co_await poller_->poll(services_.waiting.get(), *outNo, paywayId, core::Json::object());
        if (!alive)
            co_return false;
        if (answer.last)
            status = answer.last->status.trimmed();
    }
    paying_ = false;
    switch (PaymentResult::outcomeOf(status)) {
    case PayOutcome::Paid:
        services_.sound(true);
        lines_[*index].outNo = outNo;
        paid_ = true;
        paidLine_ = lines_[*index];
        services_.toast(QStringLiteral("支付成功"));
        services_.speak(QStringLiteral("扫码支付成功收款") + amount + QStringLiteral("元"));
        emit changed();
        co_return true;
    case PayOutcome::Cancelled:
        services_.speak(QStringLiteral("顾客取消扫码支付"));
        co_return false;
    default:
        services_.sound(false);
        services_.toast(QStringLiteral("支付失败"));
        services_.speak(QStringLiteral("扫码支付失败，请稍后再试"));
        co_return false;
    }
}

QString MemberPayment::paidOutNo() const { return paidLine_ ? paidLine_->outNo.value_or(QString()) : QString(); }

core::Decimal MemberPayment::paidAmount() const { return paidLine_ ? paidLine_->total : Decimal(0); }

void MemberPayment::logLeftUnsaved() const
{
    if (!services_.log)
        return;
    const settings::LoginUserModel user = settings::SpTool::getLoginUser();
    services_.log(QStringLiteral("paid scan payment left unsaved: outside number %1, amount %2, user %3 (employee %4), at %5")
                      .arg(paidOutNo(), paidAmount().toQString(), user.user.value_or(QString()),
                           user.employeeId.value_or(QString()),
                           QDateTime::fromMSecsSinceEpoch(services_.nowMs ? services_.nowMs()
                                                                          : QDateTime::currentMSecsSinceEpoch())
                               .toString(Qt::ISODateWithMs)));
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
    if (committing_)
        co_return false;
    const core::Alive alive(this);
    committing_ = true;
    auto lines = paidLines();
    auto salesman = salesman_;
    QString remark = memo;
    const bool saved = co_await request_.commit(std::move(lines), std::move(salesman), std::move(remark));
    if (!alive)
        co_return saved;
    saved_ = saved_ || saved;
    if (saved)
        co_await checkCash();
    if (alive)
        committing_ = false;
    co_return saved;
}

QCoro::Task<void> MemberPayment::checkCash()
{
    const auto cash = std::find_if(lines_.begin(), lines_.end(), [](const AtypeInfoBean& l) {
        return l.isSelected && l.isKind(PaywayKind::Cash);
    });
    if (cash == lines_.end())
        co_return;
    const auto record = CashBox::forBill(cash->total, change_, model::BillType::SaleBill, request_.due,
                                         CashBoxOwner::current());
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
