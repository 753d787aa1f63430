#include "sale/PaymentsInFlightCheck.h"

#include "checkout/MemberFlights.h"
#include "core/Alive.h"
#include "devices/receipt/BillPrintJob.h"
#include "model/calls/BillModel.h"
#include "sale/ScanPay.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroTimer>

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

PaymentsInFlightCheck::~PaymentsInFlightCheck()
{
    if (questionsOut_ > 0)
        log(QStringLiteral("the check ends with %1 question(s) still out").arg(questionsOut_));
}

void PaymentsInFlightCheck::log(const QString& text) { services_.log(text); }

bool PaymentsInFlightCheck::saleScreenTakes(const GoodsBillDto& bill)
{
    return model::fromWire<model::BillType>(bill.vchtype) == model::BillType::SaleBill && bill.inDetail.empty()
        && !bill.outDetail.empty();
}

QString PaymentsInFlightCheck::billText(const PaymentInFlight& record)
{
    const GoodsBillDto bill = BillFlight::billOf(record);
    return QStringLiteral("%1 %2（%3）")
        .arg(BillFlight::kindName(bill), BillFlight::numberOf(bill), flightAmountText(BillFlight::shownTotal(record)));
}

bool PaymentsInFlightCheck::paysBack(const PaymentInFlight& record)
{
    if (record.kind != FlightKind::Bill)
        return false;
    return BillFlight::modeOf(record) == model::PaySaveBillEnum::SCANREFUND || sale::paysBack(BillFlight::billOf(record));
}

QString PaymentsInFlightCheck::who() const
{
    const settings::LoginUserModel user = settings::SpTool::getLoginUser();
    return QStringLiteral("user %1 (employee %2) at %3")
        .arg(user.user.value_or(QString()), user.employeeId.value_or(QString()),
             QDateTime::fromMSecsSinceEpoch(services_.nowMs()).toString(Qt::ISODateWithMs));
}

backend::Result<std::vector<PaymentInFlight>> PaymentsInFlightCheck::openRecords(const std::optional<QString>& vchcode)
{
    auto open = PaymentsInFlight::openRecords();
    if (!open) {
        log(QStringLiteral("payments in flight not read: ") + open.error().message);
        return open.error();
    }
    std::vector<PaymentInFlight> out = std::move(open.value());
    if (vchcode)
        std::erase_if(out, [&](const PaymentInFlight& r) { return r.kind != FlightKind::Bill || r.code != *vchcode; });
    return out;
}

// The answers of the start's questions as they come; the check reads them
// once all came or the limit passed, and later ones are dropped.
struct PaymentsInFlightCheck::AnswerBoard {
    std::vector<std::optional<Answer>> answers;
    size_t left = 0;
    // Wakes the check once the last answer came; gone with the check's wait.
    QPointer<QTimer> wake;
    // The check took the answers and went on: a later one is dropped.
    bool closed = false;
};

QCoro::Task<void> PaymentsInFlightCheck::atStart()
{
    if (running_)
        co_return;
    running_ = true;
    const FlightCheckRunning guard{this, &running_};
    const core::Alive alive(this);
    const auto read = openRecords(std::nullopt);
    if (!read) {
        ui_.errorToast(kUnreadable + read.error().message);
        co_return;
    }
    const std::vector<PaymentInFlight>& open = read.value();
    if (open.empty())
        co_return;
    log(QStringLiteral("%1 payment(s) in flight found at the start").arg(open.size()));
    const std::vector<std::optional<Answer>> answers = co_await askAll(open);
    if (!alive)
        co_return;
    std::set<qint64> stillAsked;
    for (size_t i = 0; i < open.size(); ++i) {
        if (!answers[i]) {
            log(QStringLiteral("payment %1 not answered in time at the start").arg(open[i].id));
            stillAsked.insert(open[i].id);
            continue;
        }
        co_await act(open[i], *answers[i], true);
        if (!alive)
            co_return;
    }
    co_await resolveOpen(std::nullopt, true, std::move(stillAsked));
    // What the start found is all before the cashier now: told, listed, or
    // still being asked by its own flow.
    if (alive)
        log(QStringLiteral("the start's check of payments in flight is through"));
}

QCoro::Task<std::vector<std::optional<PaymentsInFlightCheck::Answer>>>
PaymentsInFlightCheck::askAll(std::vector<PaymentInFlight> open)
{
    // One silent back end must not keep the cashier waiting a receive
    // time-out per record before the list shows.
    auto board = std::make_shared<AnswerBoard>();
    board->answers.resize(open.size());
    board->left = open.size();
    // The timer belongs to no one: a check deleted meanwhile is still resumed
    // when it fires and finds itself gone.
    auto* limit = new QTimer;
    limit->setSingleShot(true);
    board->wake = limit;
    for (size_t i = 0; i < open.size(); ++i)
        askInto(board, i, open[i]).then([] {});
    if (board->left > 0) {
        limit->start(int(std::clamp<long long>(settings::prefs::get(settings::keys::flightCheckLimitMs), 0, 600000)));
        co_await limit;
    }
    board->wake = nullptr;
    limit->deleteLater();
    board->closed = true;
    // A copy: QCoro moves from a non-const lvalue given to co_return, and the
    // questions still out write into the board when they end.
    std::vector<std::optional<Answer>> taken = board->answers;
    co_return taken;
}

QCoro::Task<void> PaymentsInFlightCheck::askInto(std::shared_ptr<AnswerBoard> board, size_t index, PaymentInFlight record)
{
    const core::Alive alive(this);
    ++questionsOut_;
    Answer answer = co_await ask(std::move(record));
    if (!alive)
        co_return;
    if (--questionsOut_ == 0 && questionsWake_)
        questionsWake_->start(0);
    if (board->closed)
        co_return;
    board->answers[index] = std::move(answer);
    if (--board->left == 0 && board->wake)
        board->wake->start(0);
}

QCoro::Task<void> PaymentsInFlightCheck::questionsEnded()
{
    const core::Alive alive(this);
    while (alive && questionsOut_ > 0) {
        // Belongs to no one, as the limit's timer: a check deleted meanwhile
        // is still resumed and finds itself gone. Each question ends by its
        // own call's bound; the wake only spares looking every moment.
        auto* wake = new QTimer;
        wake->setSingleShot(true);
        questionsWake_ = wake;
        wake->start(1000);
        co_await wake;
        wake->deleteLater();
    }
}

QCoro::Task<PaymentsInFlightCheck::Gate> PaymentsInFlightCheck::beforeSettling(QString vchcode)
{
    if (vchcode.isEmpty())
        co_return Gate::Clear;
    const core::Alive alive(this);
    const auto read = openRecords(vchcode);
    if (!read) {
        // Not knowing what is in flight is no reason to let the bill go.
        ui_.errorToast(kUnreadable + read.error().message);
        co_return Gate::Blocked;
    }
    const std::vector<PaymentInFlight>& open = read.value();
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
    Answer answer = co_await ask(record);
    if (!alive)
        co_return Settled::Open;
    co_return co_await act(std::move(record), std::move(answer), start);
}

QCoro::Task<PaymentsInFlightCheck::Answer> PaymentsInFlightCheck::ask(PaymentInFlight record)
{
    Answer answer;
    if (record.kind == FlightKind::Member)
        answer.memberState = co_await checkout::settleMemberFlight(this, record);
    else
        answer.found = co_await BillFlight::ask(this, record);
    co_return answer;
}

QCoro::Task<PaymentsInFlightCheck::Settled> PaymentsInFlightCheck::act(PaymentInFlight record, Answer answer, bool start)
{
    const core::Alive alive(this);
    if (record.kind == FlightKind::Member) {
        PaymentInFlight probe;
        probe.state = answer.memberState;
        if (probe.open())
            co_return Settled::Open;
        co_return answer.memberState == FlightState::Saved ? Settled::Saved : Settled::Closed;
    }
    const BillFlight::Found& found = answer.found;
    log(QStringLiteral("payment %1 asked about: %2").arg(record.id).arg(found.note));
    // A question without answer leaves what the back end said before.
    if (found.backEndSaid && found.backEndSaid->isEmpty())
        backEndSaid_.erase(record.id);
    else if (found.backEndSaid)
        backEndSaid_[record.id] = *found.backEndSaid;
    switch (found.finding) {
    case BillFlight::Finding::Saved:
        if (const auto ended = PaymentsInFlight::resolve(record.id, FlightState::Saved, found.note); !ended)
            log(ended.error().message);
        co_await tellSaved(record, found.saved.value_or(BillFlight::billOf(record)), start);
        co_return Settled::Saved;
    case BillFlight::Finding::Failed:
        if (const auto ended = PaymentsInFlight::resolve(record.id, FlightState::Failed, found.note); !ended)
            log(ended.error().message);
        if (start && alive)
            co_await offerBack(record);
        co_return Settled::Closed;
    case BillFlight::Finding::Unknown:
        break;
    }
    // Money known taken stays taken: a later question without an answer
    // takes nothing back.
    const FlightState now = found.paid || record.state == FlightState::Paid ? FlightState::Paid : FlightState::Unknown;
    if (record.state != now)
        if (const auto moved = PaymentsInFlight::update(record.id, now); !moved)
            log(moved.error().message);
    co_return Settled::Open;
}

QCoro::Task<PaymentsInFlightCheck::Gate> PaymentsInFlightCheck::resolveOpen(std::optional<QString> vchcode, bool start,
                                                                           std::set<qint64> beingTold)
{
    const core::Alive alive(this);
    bool saved = false;
    for (;;) {
        auto read = openRecords(vchcode);
        if (!read) {
            ui_.errorToast(kUnreadable + read.error().message);
            co_return Gate::Blocked;
        }
        std::vector<PaymentInFlight>& open = read.value();
        // A member payment found booked whose notice is still before the
        // cashier, or still on its way to the cashier behind its cash box
        // record, is no unknown outcome: listing it beside its notice would
        // tell the cashier both, and its notice ends it.
        std::erase_if(open, [&](const PaymentInFlight& r) {
            return beingTold.contains(r.id) && checkout::isKnownBooked(r);
        });
        if (open.empty())
            co_return saved ? Gate::Settled : Gate::Clear;
        const PaymentsInFlightUi::ChosenFlight chosen = co_await ui_.chooseOpenPayment(open);
        if (!alive)
            co_return Gate::Blocked;
        if (chosen.choice == PaymentsInFlightUi::FlightChoice::Later) {
            log(QStringLiteral("%1 payment(s) in flight put off by %2").arg(open.size()).arg(who()));
            co_return Gate::Blocked;
        }
        const auto it = std::find_if(open.begin(), open.end(),
                                     [&](const PaymentInFlight& r) { return r.id == chosen.id; });
        // Ended meanwhile (a late answer at the start): the list is read again.
        if (it == open.end())
            continue;
        const PaymentInFlight record = *it;
        switch (chosen.choice) {
        case PaymentsInFlightUi::FlightChoice::AskAgain: {
            const Settled settled = co_await settle(record, start);
            if (!alive)
                co_return Gate::Blocked;
            if (settled == Settled::Open) {
                const auto said = backEndSaid_.find(record.id);
                ui_.toast(stillUnknown(said == backEndSaid_.end() ? QString() : said->second));
            }
            saved = saved || settled == Settled::Saved;
            break;
        }
        case PaymentsInFlightUi::FlightChoice::Received: {
            if (record.kind != FlightKind::Bill)
                break;
            // A refund is marked done as a payment is marked received: the
            // bill posted paid, the record ended saved.
            const bool back = paysBack(record);
            // Named before the await: a temporary inside an awaited call's
            // arguments is not safe with GCC 12.
            const auto said = backEndSaid_.find(record.id);
            const QString confirm = confirmNamingBackEnd(back ? kConfirmRefunded : kConfirmReceived,
                                                         said == backEndSaid_.end() ? QString() : said->second);
            const bool sure = co_await ui_.confirmFlightChoice(confirm);
            if (!alive)
                co_return Gate::Blocked;
            if (!sure)
                break;
            const QString choice =
                (back ? QStringLiteral("marked refunded by hand by ") : QStringLiteral("marked received by hand by "))
                + who();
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
            const bool sure = co_await ui_.confirmFlightChoice(paysBack(record) ? kConfirmGiveUpRefund : kConfirmGiveUp);
            if (!alive)
                co_return Gate::Blocked;
            if (!sure)
                break;
            const QString choice = QStringLiteral("given up by ") + who();
            // Which bill and how much, for whoever squares the till later.
            const QString what = record.kind == FlightKind::Bill
                                   ? billText(record)
                                   : QStringLiteral("%1（%2）").arg(record.code, flightAmountText(record.amount));
            log(QStringLiteral("payment %1 of %2 %3").arg(record.id).arg(what, choice));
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
    const bool refund = sale::paysBack(bill);
    const QString again = refund ? QStringLiteral("无需再次退款") : QStringLiteral("无需再次收款");
    // The total the cashier saw on the bill as it left (a stored-value gift
    // part included), not the part the back end books; a refund as the
    // money paid out ("退款 ¥56"), not as a negative total.
    const core::Decimal shown = BillFlight::shownTotal(record);
    const QString amount = refund ? QStringLiteral("退款 ") + flightAmountText(shown.abs()) : flightAmountText(shown);
    const QString text = start ? QStringLiteral("上次的单据 %1（%2）已在系统中保存，%3。").arg(number, amount, again)
                               : QStringLiteral("单据 %1（%2）已保存，%3。").arg(number, amount, again);
    const bool receipt = co_await ui_.tellBillSaved(text);
    if (!alive)
        co_return;
    if (receipt) {
        log(QStringLiteral("receipt of bill %1 asked for").arg(record.code));
        co_await services_.print(this, std::move(bill));
        if (!alive)
            co_return;
    }
    // The cash was handed over when the save went out; the drawer opens as it
    // would have with the answer.
    if (!start && services_.openCashBox && record.kind == FlightKind::Bill
        && BillFlight::billOf(record).cashBoxPayment.has_value())
        co_await services_.openCashBox(this);
}

QCoro::Task<void> PaymentsInFlightCheck::offerBack(const PaymentInFlight& record)
{
    const GoodsBillDto bill = BillFlight::billOf(record);
    const QString amount = flightAmountText(BillFlight::shownTotal(record));
    if (!saleScreenTakes(bill)) {
        // Put onto the sale screen it would go out with the next sale; the
        // cashier starts it again on its own screen if it is still wanted.
        log(QStringLiteral("bill %1 (%2) not offered back: no screen takes it as it was")
                .arg(record.code, billText(record)));
        const auto kind = model::fromWire<model::BillType>(bill.vchtype);
        const QString again = kind == model::BillType::SaleBackBill
                                ? QStringLiteral("如顾客仍需退货，请在“退货单”中重新办理。")
                            : kind == model::BillType::SaleChangeBill
                                ? QStringLiteral("如顾客仍需换货，请在“换货单”中重新办理。")
                                : QStringLiteral("如仍需办理，请重新开单。");
        co_await ui_.tellBillNotBack(QStringLiteral("上次的%1 %2（%3）未保存，不能放回销售界面。\n%4\n%5")
                                         .arg(BillFlight::kindName(bill), BillFlight::numberOf(bill), amount,
                                              BillFlight::describe(bill), again));
        co_return;
    }
    if (!services_.takeBack)
        co_return;
    const core::Alive alive(this);
    const QString text = QStringLiteral("上次的单据 %1（%2）未保存，是否放回销售界面？").arg(record.code, amount);
    for (;;) {
        const bool back = co_await ui_.offerBillBack(text);
        if (!alive)
            co_return;
        log(QStringLiteral("bill %1 %2 by %3")
                .arg(record.code, back ? QStringLiteral("taken back") : QStringLiteral("not taken back"), who()));
        if (!back)
            co_return;
        const bool put = co_await services_.takeBack(BillFlight::billOf(record));
        if (!alive || put)
            co_return;
        // The bill on the screen could not make way (it was not held): it
        // stays, and this one is offered again until taken or declined.
        log(QStringLiteral("bill %1 not put back: the sale screen's bill stays").arg(record.code));
    }
}

} // namespace sale
