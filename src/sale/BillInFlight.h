#pragma once

// A bill on its way to the back end, in the record of payments in flight
// (localdb::PaymentsInFlight): the quick scan pay and the checkout write the
// record before the bill is sent (a plain save, cash included, or a save with
// a scan payment or refund), move it on with each answer, and end it once the
// bill's fate is known. What the cashier is asked about a record that stays
// open is PaymentsInFlightUi; the asking and the choices are
// PaymentsInFlightCheck.

#include "backend/RequestError.h"
#include "core/Json.h"
#include "localdb/PaymentsInFlight.h"
#include "model/enums/BillEnums.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace sale {

// The record of one bill under way, by its id (none while nothing is under
// way). A record that cannot be moved on stays as it was, which only makes
// it more open; the reason goes to the log.
class BillFlight {
public:
    // Writes the record of a bill about to be sent in `mode`, with the scan
    // request `payInfo` (an empty map for a plain save). A failure means the
    // bill must not be sent: nothing would know of it after a crash.
    backend::Result<qint64> begin(const model::GoodsBillDto& sent, model::PaySaveBillEnum mode,
                                  const core::Json& payInfo);
    // No answer that settles it: still waiting, or no answer at all.
    void unknown();
    // The money is known taken; the bill is not known saved yet.
    void paid();
    // Ends the record (Saved, Failed, Cancelled) and forgets it.
    void end(localdb::FlightState state, const QString& resolution);
    bool open() const { return id_ != 0; }
    qint64 id() const { return id_; }

    // ---- a record of a bill, read back
    static model::GoodsBillDto billOf(const localdb::PaymentInFlight& record);
    static model::PaySaveBillEnum modeOf(const localdb::PaymentInFlight& record);
    // The trade number the provider is asked about: a refund's own number,
    // else the payment's; empty for a plain save.
    static QString askedTrade(const localdb::PaymentInFlight& record);

    // ---- a bill as the cashier saw it
    // Its total as its screen showed it, a stored-value gift part included
    // (the bill books only the part paid for).
    static core::Decimal shownTotal(const model::GoodsBillDto& bill);
    // The same of a record's bill; the record's amount when its bill carries
    // no total (it could not be read back).
    static core::Decimal shownTotal(const localdb::PaymentInFlight& record);
    // "销售单", "退货单" or "换货单"; "单据" for a bill of another kind.
    static QString kindName(const model::GoodsBillDto& bill);
    // Its number once the back end gave one, else its code.
    static QString numberOf(const model::GoodsBillDto& bill);
    // What it holds, for the cashier to recognise it: its kind, the sold
    // bill it goes back against, and its goods ("雪碧 500ml×2"), the goods
    // coming back and going out of an exchange apart.
    static QString describe(const model::GoodsBillDto& bill);

    // What the back end knows of a record's bill.
    // A plain save is never found absent: the back end refuses the look-up
    // of a missing bill as it refuses any look-up while busy, so only the
    // cashier's logged choice gives such a bill up.
    enum class Finding {
        Saved,   // the bill is saved (and its scan payment taken)
        Failed,  // the scan payment or refund did not go through
        Unknown, // no answer that settles it
    };
    struct Found {
        Finding finding = Finding::Unknown;
        // The money was taken, but the bill could not be saved with it yet.
        bool paid = false;
        // The bill as the back end holds it, when it was found.
        std::optional<model::GoodsBillDto> saved;
        // What was found, for the record's resolution and the log.
        QString note;
        // What the back end said of the payment: its own words when it
        // refused the question ("支付单号不存在"), empty when it answered
        // with a state; none when no answer came.
        std::optional<QString> backEndSaid;
    };
    // Asks the back end: a scan payment's state by its own trade number (a
    // paid one whose bill is not saved paid is posted with its payment, as
    // "已收到钱款" does), a plain save's bill by its code (saved only when the
    // look-up finds it). Quiet: no loading dialog and no message.
    static QCoro::Task<Found> ask(QObject* context, localdb::PaymentInFlight record);

private:
    qint64 id_ = 0;
};

// What the cashier is shown and asked about payments in flight. The
// defaults show nothing and answer as a cashier who closes every dialog.
class PaymentsInFlightUi {
public:
    virtual ~PaymentsInFlightUi() = default;
    virtual void toast(const QString& /*text*/) {}
    virtual void errorToast(const QString& /*text*/) {}

    enum class FlightChoice { AskAgain, Received, GiveUp, Later };
    struct ChosenFlight {
        qint64 id = 0;
        FlightChoice choice = FlightChoice::Later;
    };
    // "未完成的支付": the open records (bill code, amount, state), each with
    // its choices ("再次查询", "已收到钱款" for a bill, "放弃"); Later when
    // the cashier puts them off.
    virtual QCoro::Task<ChosenFlight> chooseOpenPayment(std::vector<localdb::PaymentInFlight> open);
    // The second question before "已收到钱款" or "放弃" counts: true for
    // "确定".
    virtual QCoro::Task<bool> confirmFlightChoice(QString text);
    // A bill found saved after all: the cashier is told; true when a
    // receipt is wanted ("打印小票").
    virtual QCoro::Task<bool> tellBillSaved(QString text);
    // A bill that did not reach the back end: true when the cashier takes it
    // back onto the sale screen.
    virtual QCoro::Task<bool> offerBillBack(QString text);
    // A bill that did not reach the back end and has no screen to go back
    // to (a return, an exchange): the cashier is told what it was.
    virtual QCoro::Task<void> tellBillNotBack(QString text);
};

// The state of a record as the cashier reads it.
QString flightStateCaption(localdb::FlightState state);

// The second question before a payment of unknown outcome counts as
// received (`confirm`), naming what the back end answered about it
// (`backEndSaid`, "支付单号不存在"); `confirm` alone when it said nothing.
QString confirmNamingBackEnd(const QString& confirm, const QString& backEndSaid);

} // namespace sale
