#include "sale/PaymentsInFlightCheck.h"

#include "checkout/MemberFlights.h"
#include "core/Alive.h"
#include "devices/receipt/BillPrintJob.h"
#include "model/calls/BillModel.h"
#include "sale/ScanPay.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcFlightCheck, "till.sale.flightcheck")

namespace sale {

using localdb::FlightKind;
using localdb::FlightState;
using localdb::PaymentInFlight;
using localdb::PaymentsInFlight;
using model::GoodsBillDto;

PaymentsInFlightCheck::Services PaymentsInFlightCheck::Services::fromTill()
{
    Services s;
    s.print = [](QObject* context, GoodsBillDto bill) -> QCoro::Task<void> {
        const model::BillType kind = model::fromWire<model::BillType>(bill.vchtype).value_or(model::BillType::SaleBill);
        co_await devices::BillPrintJob::printBillImmediately(context, kind, std::move(bill), {});
    };
    s.log = [](const QString& text) { qCInfo(lcFlightCheck).noquote() << text; };
    s.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return s;
}

namespace {

// Resets the running flag however the check ends, unless its owner went.
struct FlightCheckRunning {
    QPointer<QObject> owner;
    bool* flag;
    ~FlightCheckRunning()
    {
        if (owner)
            *flag = false;
    }
};

QString flightAmountText(const core::Decimal& amount) { return QStringLiteral("¥") + amount.toQString(); }

} // namespace

PaymentsInFlightCheck::PaymentsInFlightCheck(PaymentsInFlightUi& ui, Services services, QObject* parent)
    : QObject(parent), ui_(ui), services_(std::move(services))
{
    const Services till = Services::fromTill();
    if (!services_.log)
        services_.log = till.log;
    if (!services_.nowMs)
        services_.nowMs = till.nowMs;
    if (!services_.print)
        services_.print = till.print;
}

void PaymentsInFlightCheck::log(const QString& text) { services_.log(text); }

QString PaymentsInFlightCheck::who() const
{
    const settings::LoginUserModel user = settings::SpTool::getLoginUser();
    return QStringLiteral("user %1 (employee %2) at %3")
        .arg(user.user.value_or(QString()), user.employeeId.value_or(QString()),
             QDateTime::fromMSecsSinceEpoch(services_.nowMs()).toString(Qt::ISODateWithMs));
}

std::vector<PaymentInFlight> PaymentsInFlightCheck::openRecords(const std::optional<QString>& vchcode)
{
    auto open = PaymentsInFlight::openRecords();
    if (!open) {
        log(QStringLiteral("payments in flight not read: ") + open.error().message);
        return {};
    }
    std::vector<PaymentInFlight> out = std::move(open.value());
    if (vchcode)
        std::erase_if(out, [&](const PaymentInFlight& r) { return r.kind != FlightKind::Bill || r.code != *vchcode; });
    return out;
}

QCoro::Task<void> PaymentsInFlightCheck::atStart()
{
    if (running_)
        co_return;
    running_ = true;
    const FlightCheckRunning guard{this, &running_};
    const core::Alive alive(this);
    const std::vector<PaymentInFlight> open = openRecords(std::nullopt);
    if (open.empty())
        co_return;
    log(QStringLiteral("%1 payment(s) in flight found at the start").arg(open.size()));
    for (const PaymentInFlight& record : open) {
        co_await settle(record, true);
        if (!alive)
            co_return;
    }
    co_await resolveOpen(std::nullopt, true);
}

QCoro::Task<PaymentsInFlightCheck::Gate> PaymentsInFlightCheck::beforeSettling(QString vchcode)
{
    if (vchcode.isEmpty())
        co_return Gate::Clear;
    const core::Alive alive(this);
    const std::vector<PaymentInFlight> open = openRecords(vchcode);
    if (open.empty())
        co_return Gate::Clear;
    bool saved = false;
    for (const PaymentInFlight& record : open) {
        const Settled settled = co_await settle(record, false);
        if (!alive)
            co_return Gate::Blocked;
        saved = saved || settled == Settled::Saved;
    }
    if (saved)
        co_return Gate::Settled;
    co_return co_await resolveOpen(vchcode, false);
}

QCoro::Task<PaymentsInFlightCheck::Settled> PaymentsInFlightCheck::settle(PaymentInFlight record, bool start)
{
    const core::Alive alive(this);
    if (record.kind == FlightKind::Member) {
        const FlightState state = co_await checkout::settleMemberFlight(this, record);
        if (!alive)
            co_return Settled::Open;
        PaymentInFlight probe;
        probe.state = state;
        if (probe.open())
            co_return Settled::Open;
        co_return state == FlightState::Saved ? Settled::Saved : Settled::Closed;
    }
    const BillFlight::Found found = co_await BillFlight::ask(this, record);
    if (!alive)
        co_return Settled::Open;
    log(QStringLiteral("payment %1 asked about: %2").arg(record.id).arg(found.note));
    switch (found.finding) {
    case BillFlight::Finding::Saved:
        if (const auto ended = PaymentsInFlight::resolve(record.id, FlightState::Saved, found.note); !ended)
            log(ended.error().message);
        co_await tellSaved(record, found.saved.value_or(BillFlight::billOf(record)), start);
        co_return Settled::Saved;
    case BillFlight::Finding::NotSaved:
    case BillFlight::Finding::Failed: {
        const FlightState end =
            found.finding == BillFlight::Finding::Failed ? FlightState::Failed : FlightState::Cancelled;
        if (const auto ended = PaymentsInFlight::resolve(record.id, end, found.note); !ended)
            log(ended.error().message);
        if (start)
            co_await offerBack(record);
        co_return Settled::Closed;
    }
    case BillFlight::Finding::Unknown:
        break;
    }
    const FlightState now = found.paid ? FlightState::Paid : FlightState::Unknown;
    if (record.state != now)
        if (const auto moved = PaymentsInFlight::update(record.id, now); !moved)
            log(moved.error().message);
    co_return Settled::Open;
}

QCoro::Task<PaymentsInFlightCheck::Gate> PaymentsInFlightCheck::resolveOpen(std::optional<QString> vchcode, bool start)
{
    const core::Alive alive(this);
    bool saved = false;
    for (;;) {
        const std::vector<PaymentInFlight> open = openRecords(vchcode);
        if (open.empty())
            co_return saved ? Gate::Settled : Gate::Clear;
        const PaymentsInFlightUi::ChosenFlight chosen = co_await ui_.chooseOpenPayment(open);
        if (!alive)
            co_return Gate::Blocked;
        const auto it = std::find_if(open.begin(), open.end(),
                                     [&](const PaymentInFlight& r) { return r.id == chosen.id; });
        if (chosen.choice == PaymentsInFlightUi::FlightChoice::Later || it == open.end()) {
            log(QStringLiteral("%1 payment(s) in flight put off by %2").arg(open.size()).arg(who()));
            co_return Gate::Blocked;
        }
        const PaymentInFlight record = *it;
        switch (chosen.choice) {
        case PaymentsInFlightUi::FlightChoice::AskAgain: {
            const Settled settled = co_await settle(record, start);
            if (!alive)
                co_return Gate::Blocked;
            if (settled == Settled::Open)
                ui_.toast(kStillUnknown);
            saved = saved || settled == Settled::Saved;
            break;
        }
        case PaymentsInFlightUi::FlightChoice::Received: {
            if (record.kind != FlightKind::Bill)
                break;
            const bool sure = co_await ui_.confirmFlightChoice(kConfirmReceived);
            if (!alive)
                co_return Gate::Blocked;
            if (!sure)
                break;
            const QString choice = QStringLiteral("marked received by hand by ") + who();
            log(QStringLiteral("payment %1 of bill %2 %3").arg(record.id).arg(record.code, choice));
            GoodsBillDto bill = BillFlight::billOf(record);
            bill.whetherPost = true;
            auto posted = co_await model::BillModel::updateBillPayState(this, bill);
            if (!alive)
                co_return Gate::Blocked;
            if (!posted) {
                // Not marked: the record stays open and the cashier is told why.
                log(QStringLiteral("pay state of bill %1 not posted: %2").arg(record.code, posted.error().toString()));
                if (posted.isOfflineRefusal())
                    ui_.errorToast(kOfflineReceived);
                else if (!posted.error().reported)
                    ui_.errorToast(posted.error().message.isEmpty() ? kPostFailed : posted.error().message);
                break;
            }
            if (const auto ended = PaymentsInFlight::resolve(record.id, FlightState::Saved, choice); !ended)
                log(ended.error().message);
            saved = true;
            co_await tellSaved(record, bill, start);
            break;
        }
        case PaymentsInFlightUi::FlightChoice::GiveUp: {
            const bool sure = co_await ui_.confirmFlightChoice(kConfirmGiveUp);
            if (!alive)
                co_return Gate::Blocked;
            if (!sure)
                break;
            const QString choice = QStringLiteral("given up by ") + who();
            if (const auto ended = PaymentsInFlight::resolve(record.id, FlightState::Cancelled, choice); !ended)
                log(ended.error().message);
            if (start && record.kind == FlightKind::Bill)
                co_await offerBack(record);
            break;
        }
        case PaymentsInFlightUi::FlightChoice::Later:
            break;
        }
        if (!alive)
            co_return Gate::Blocked;
    }
}

QCoro::Task<void> PaymentsInFlightCheck::tellSaved(const PaymentInFlight& record, GoodsBillDto bill, bool start)
{
    const core::Alive alive(this);
    const QString number = bill.number.value_or(QString()).isEmpty() ? record.code : *bill.number;
    // A refund found saved was paid out: it is not to be paid out again.
    const QString again = paysBack(bill) ? QStringLiteral("无需再次退款") : QStringLiteral("无需再次收款");
    const QString text = start ? QStringLiteral("上次的单据 %1（%2）已在系统中保存，%3。")
                                     .arg(number, flightAmountText(record.amount), again)
                               : QStringLiteral("单据 %1（%2）已保存，%3。").arg(number, flightAmountText(record.amount), again);
    const bool receipt = co_await ui_.tellBillSaved(text);
    if (!alive || !receipt)
        co_return;
    log(QStringLiteral("receipt of bill %1 asked for").arg(record.code));
    co_await services_.print(this, std::move(bill));
}

QCoro::Task<void> PaymentsInFlightCheck::offerBack(const PaymentInFlight& record)
{
    if (!services_.takeBack)
        co_return;
    const core::Alive alive(this);
    const QString text = QStringLiteral("上次的单据 %1（%2）未保存，是否放回销售界面？")
                             .arg(record.code, flightAmountText(record.amount));
    const bool back = co_await ui_.offerBillBack(text);
    if (!alive)
        co_return;
    log(QStringLiteral("bill %1 %2 by %3").arg(record.code, back ? QStringLiteral("taken back") : QStringLiteral("not taken back"), who()));
    if (back)
        co_await services_.takeBack(BillFlight::billOf(record));
}

} // namespace sale
