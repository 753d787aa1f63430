/*
 * Keeps a local record of a bill's payment while its outcome is open, and later finds out what
 * became of it. A flight begins by storing the bill, mode and payment data, is moved to unknown or
 * paid as news comes in, and is closed by end. From such a record the static helpers rebuild the
 * bill and its texts for the cashier. The ask coroutine queries the trade first, then the bill,
 * and posts a paid bill that is not saved as paid. The base UI answers at the end decline
 * everything.
 */
#include "sale/BillInFlight.h"

#include "checkout/PaymentResult.h"
#include "model/calls/BillModel.h"
#include "settings/SpTool.h"

#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcBillFlight, "till.sale.flight")

namespace sale {

using localdb::FlightState;
using localdb::PaymentInFlight;
using localdb::PaymentsInFlight;
using model::GoodsBillDto;
using model::PaySaveBillEnum;

namespace {

// A value that is missing or not a JSON string gives an empty text, so a number stored as a number
// is not read.
QString payText(const core::Json& payInfo, const char* key)
{
    const core::Json* v = core::find(payInfo, key);
    return v && v->is_string() ? core::qstr(v->get<std::string>()) : QString();
}

QString storeWayName(const QString& paywayId)
{
    const auto store = settings::SpTool::getStoreInfo();
    if (store && store->paywayList)
        for (const auto& w : *store->paywayList)
            if (w.paywayId == paywayId)
                return w.paywayName.value_or(QString());
    return QString();
}

} // namespace

// The record takes one of two shapes. A common payment is described from the bill's own payment
// lines and has no trade numbers; a scan payment or refund is described from payInfo.
backend::Result<qint64> BillFlight::begin(const GoodsBillDto& sent, PaySaveBillEnum mode, const core::Json& payInfo)
{
    PaymentInFlight r;
    r.kind = localdb::FlightKind::Bill;
    r.code = sent.vchcode.value_or(QString());
    if (mode == PaySaveBillEnum::COMMON) {
        QStringList names;
        for (const model::PaymentDto& p : sent.payment) {
            // The record has room for one payway, so the first payment with an id supplies it,
            // while the names of all of them are gathered. Payments by ways named A, B and A give
            // "A+B".
            if (r.paywayId.isEmpty())
                r.paywayId = p.paywayId.value_or(QString());
            const QString name = storeWayName(p.paywayId.value_or(QString()));
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
        r.wayName = names.join(u'+');
        r.amount = shownTotal(sent);
    } else {
        r.paywayId = payText(payInfo, "paywayId");
        r.wayName = storeWayName(r.paywayId);
        r.outNo = payText(payInfo, "outNo");
        r.refundOutNo = payText(payInfo, "refundOutNo");
        r.amount = core::Decimal::parseOr0(
            payText(payInfo, mode == PaySaveBillEnum::SCANREFUND ? "refundAmount" : "tradeAmount"));
    }
    // The keys written here are read back by billOf and modeOf, so a renamed key must change in
    // both places or stored records lose their bill or mode.
    core::Json payload = core::Json::object();
    payload["mode"] = model::wireText(mode).toStdString();
    payload["bill"] = sent.toJson();
    payload["payInfo"] = payInfo;
    r.payload = std::move(payload);
    const backend::Result<qint64> id = PaymentsInFlight::begin(std::move(r));
    // An id of 0 means no open record: if storing failed, the later unknown, paid and end calls do
    // nothing. The caller learns of the failure from the returned result.
    id_ = id.ok() ? id.value() : 0;
    return id;
}

// The id is kept, so the flight can still become paid or be ended afterwards. A failed update is
// only logged.
void BillFlight::unknown()
{
    if (!id_)
        return;
    if (const auto moved = PaymentsInFlight::update(id_, FlightState::Unknown); !moved)
        qCWarning(lcBillFlight).noquote() << moved.error().message;
}

void BillFlight::paid()
{
    if (!id_)
        return;
    if (const auto moved = PaymentsInFlight::update(id_, FlightState::Paid); !moved)
        qCWarning(lcBillFlight).noquote() << moved.error().message;
}

void BillFlight::end(FlightState state, const QString& resolution)
{
    if (!id_)
        return;
    if (const auto ended = PaymentsInFlight::resolve(id_, state, resolution); !ended)
        qCWarning(lcBillFlight).noquote() << ended.error().message;
    // Cleared even if resolve failed, so a second end does nothing and a later begin starts
    // afresh.
    id_ = 0;
}

GoodsBillDto BillFlight::billOf(const PaymentInFlight& record)
{
    const core::Json* bill = core::find(record.payload, "bill");
    if (bill && bill->is_object()) {
        try {
            return GoodsBillDto::fromMap(*bill);
        } catch (const std::exception& e) {
            qCWarning(lcBillFlight) << "payment" << record.id << "holds an unreadable bill:" << e.what();
        }
    }
    GoodsBillDto none;
    none.vchcode = record.code;
    none.vchtype = QStringLiteral("SaleBill");
    return none;
}

PaySaveBillEnum BillFlight::modeOf(const PaymentInFlight& record)
{
    if (const auto mode = model::fromWire<PaySaveBillEnum>(payText(record.payload, "mode")))
        return *mode;
    // A record without its mode: by its trade numbers.
    if (!record.refundOutNo.isEmpty())
        return PaySaveBillEnum::SCANREFUND;
    return record.outNo.isEmpty() ? PaySaveBillEnum::COMMON : PaySaveBillEnum::SCANPAY;
}

// An empty answer means there is no trade to query, and ask then goes straight to the bill lookup.
QString BillFlight::askedTrade(const PaymentInFlight& record)
{
    switch (modeOf(record)) {
    case PaySaveBillEnum::COMMON:
        return QString();
    case PaySaveBillEnum::SCANREFUND:
        return record.refundOutNo;
    case PaySaveBillEnum::SCANPAY:
        break;
    }
    return record.outNo;
}

core::Decimal BillFlight::shownTotal(const GoodsBillDto& bill)
{
    // Only a blank text falls back to the other total; a stored "0" is a total and is shown as 0.
    return bill.posCurrencyBillTotal.trimmed().isEmpty() ? bill.currencyBillTotalValue()
                                                        : bill.posCurrencyBillTotalValue();
}

core::Decimal BillFlight::shownTotal(const PaymentInFlight& record)
{
    const GoodsBillDto bill = billOf(record);
    // A bill with neither total would show a wrong sum, so the amount stored at the start of the
    // flight is used.
    if (bill.posCurrencyBillTotal.trimmed().isEmpty() && bill.currencyBillTotal.trimmed().isEmpty())
        return record.amount;
    return shownTotal(bill);
}

QString BillFlight::kindName(const GoodsBillDto& bill)
{
    // An unknown type is mapped to one that has no case below, so it ends at the general word for
    // a bill.
    switch (model::fromWire<model::BillType>(bill.vchtype).value_or(model::BillType::GoodsTrans)) {
    case model::BillType::SaleBill:
        return QStringLiteral("销售单");
    case model::BillType::SaleBackBill:
        return QStringLiteral("退货单");
    case model::BillType::SaleChangeBill:
        return QStringLiteral("换货单");
    default:
        break;
    }
    return QStringLiteral("单据");
}

QString BillFlight::numberOf(const GoodsBillDto& bill)
{
    const QString number = bill.number.value_or(QString()).trimmed();
    return number.isEmpty() ? bill.vchcode.value_or(QString()) : number;
}

namespace {

// "雪碧 500ml×2、纯棉T恤×1": the lines the cashier rang up (a combo by its
// own line, without its details).
QString goodsOf(const std::vector<model::GoodsDetailDto>& lines)
{
    QStringList out;
    // Lines with quantity 0 are left out, such as unticked lines of a return.
    for (const model::GoodsDetailDto& l : lines)
        if ((l.isPlainLine() || l.comboRow) && !l.unitQty.isZero())
            out << l.pFullName.value_or(QStringLiteral("商品")) + QStringLiteral("×")
                       + l.unitQty.toQString();
    return out.join(QStringLiteral("、"));
}

} // namespace

QString BillFlight::describe(const GoodsBillDto& bill)
{
    QStringList parts{kindName(bill)};
    // Only the first source bill number found is named, even if the returned lines come from
    // several bills.
    for (const model::GoodsDetailDto& l : bill.inDetail)
        if (l.sourceBillNumber && !l.sourceBillNumber->isEmpty()) {
            parts << QStringLiteral("原单 ") + *l.sourceBillNumber;
            break;
        }
    const QString in = goodsOf(bill.inDetail);
    const QString out = goodsOf(bill.outDetail);
    // Incoming and outgoing goods are labelled only when both exist. In the other branch one of
    // the texts is empty, so joining them gives just the other.
    if (!in.isEmpty() && !out.isEmpty())
        parts << QStringLiteral("换入 ") + in << QStringLiteral("换出 ") + out;
    else if (!in.isEmpty() || !out.isEmpty())
        parts << in + out;
    return parts.join(QStringLiteral("，"));
}

// The record is taken by value, so it lives in the coroutine across each wait. An early return
// that sets no finding means the matter is still open, and the note says why. A scan trade must be
// answered as paid before its bill is looked up.
QCoro::Task<BillFlight::Found> BillFlight::ask(QObject* context, PaymentInFlight record)
{
    GoodsBillDto bill = billOf(record);
    Found out;
    const QString trade = askedTrade(record);
    if (!trade.isEmpty()) {
        auto state = co_await model::BillModel::queryPayStatus(context, trade, record.paywayId, bill.toJson(), true);
        if (!state) {
            // A failed query has two meanings: words of refusal from the back end are passed on to
            // the cashier, while anything else counts as no answer. Neither proves that the
            // payment failed.
            const QString said = checkout::PaymentResult::refusalOf(state.error());
            if (!said.isEmpty()) {
                // Refused, not settled: the cashier is shown the words.
                out.backEndSaid = said;
                out.note = QStringLiteral("trade %1 refused by the back end: %2").arg(trade, said);
                co_return out;
            }
            out.note = QStringLiteral("no answer about trade %1: %2").arg(trade, state.error().message);
            co_return out;
        }
        out.backEndSaid = QString();
        switch (checkout::PaymentResult::outcomeOf(state.value().status)) {
        case checkout::PayOutcome::Pending:
            out.note = QStringLiteral("trade %1 still waiting").arg(trade);
            co_return out;
        case checkout::PayOutcome::Cancelled:
        case checkout::PayOutcome::Failed:
            // This is the one place that reports a failure, and it needs an explicit answer about
            // a trade; a common payment therefore never ends as failed here.
            out.finding = Finding::Failed;
            out.note = QStringLiteral("trade %1 did not go through: %2")
                           .arg(trade, checkout::PaymentResult::failureText(state.value()));
            co_return out;
        case checkout::PayOutcome::Paid:
            // Set before the bill lookup, so the caller still knows the money was taken if a later
            // step gets no answer.
            out.paid = true;
            break;
        }
    }
    const QString code = record.code;
    auto found = co_await model::BillModel::findGoodsBill(context, code, bill.vchtype,
                                                          bill.businessType.value_or(QString()));
    if (!found) {
        out.note = QStringLiteral("bill %1 not looked up: %2").arg(code, found.error().message);
        co_return out;
    }
    // Any pay state other than "UnPay" counts as saved. For a paid trade this check also comes
    // before posting, so asking again after a lost reply finds the saved bill and does not post it
    // twice.
    if (found.value() && found.value()->payState != QStringLiteral("UnPay")) {
        out.finding = Finding::Saved;
        out.saved = found.value();
        out.note = trade.isEmpty() ? QStringLiteral("bill %1 found saved").arg(code)
                                   : QStringLiteral("trade %1 paid, bill %2 found saved").arg(trade, code);
        co_return out;
    }
    if (trade.isEmpty()) {
        // No bill came back: missing or a busy back end, it cannot tell.
        out.note = found.value() ? QStringLiteral("bill %1 found unpaid").arg(code)
                                 : QStringLiteral("bill %1 not found (no proof it is absent)").arg(code);
        co_return out;
    }
    // Paid, and its bill not saved paid: the bill is posted with its payment.
    bill.whetherPost = true;
    auto posted = co_await model::BillModel::updateBillPayState(context, bill);
    // The finding stays open while paid remains true, so a later ask can go through the lookup and
    // the posting again.
    if (!posted) {
        out.note = QStringLiteral("trade %1 paid, bill %2 not posted yet: %3")
                       .arg(trade, code, posted.error().message);
        co_return out;
    }
    out.finding = Finding::Saved;
    // Here the caller gets the bill rebuilt from the record, whereas the lookup above hands over
    // the one from the back end.
    out.saved = bill;
    out.note = QStringLiteral("trade %1 paid, bill %2 posted with it").arg(trade, code);
    co_return out;
}

// A UI that overrides none of these chooses no payment and confirms nothing, so no step that needs
// the cashier's consent is taken on its behalf.
QCoro::Task<PaymentsInFlightUi::ChosenFlight> PaymentsInFlightUi::chooseOpenPayment(std::vector<PaymentInFlight>)
{
    co_return ChosenFlight{};
}
QCoro::Task<bool> PaymentsInFlightUi::confirmFlightChoice(QString) { co_return false; }
QCoro::Task<bool> PaymentsInFlightUi::tellBillSaved(QString) { co_return false; }
QCoro::Task<bool> PaymentsInFlightUi::offerBillBack(QString) { co_return false; }
QCoro::Task<void> PaymentsInFlightUi::tellBillNotBack(QString) { co_return; }

QString confirmNamingBackEnd(const QString& confirm, const QString& backEndSaid)
{
    // Without words from the back end the question stays as it is; otherwise they are quoted in
    // front of it, so the cashier reads them before confirming.
    if (backEndSaid.isEmpty())
        return confirm;
    return QStringLiteral("后台答复“%1”，").arg(backEndSaid) + confirm;
}

QString flightStateCaption(FlightState state)
{
    switch (state) {
    case FlightState::Asked:
        return QStringLiteral("已发起，结果未知");
    case FlightState::Unknown:
        return QStringLiteral("结果未知");
    case FlightState::Paid:
        return QStringLiteral("已收款，单据未保存");
    case FlightState::Saved:
        return QStringLiteral("已保存");
    case FlightState::Failed:
        return QStringLiteral("未成功");
    case FlightState::Cancelled:
        return QStringLiteral("已放弃");
    }
    // Reached only by a value outside the listed states; a new state needs its own case or its
    // caption is empty.
    return QString();
}

} // namespace sale
