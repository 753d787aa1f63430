#pragma once

#include "backend/RequestError.h"
#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <optional>
#include <vector>

class QSqlDatabase;

namespace localdb {

// What a record in flight pays for: a bill of the till (a sale, a return or
// an exchange, whatever the way, cash included) or a member payment (paid
// membership, renewal, recharge).
enum class FlightKind { Bill, Member };

// Where a record stands. Asked: the request went out and no answer came yet.
// Unknown: an answer came that does not settle it (still waiting, a lost
// answer, a wait the cashier left). Paid: the money is known taken, but what
// it pays for is not known saved yet. Saved, Failed, Cancelled end a record.
enum class FlightState { Asked, Unknown, Paid, Saved, Failed, Cancelled };

// One payment (or save) in flight, written before its request goes out.
struct PaymentInFlight {
    qint64 id = 0;
    QString profileId;
    FlightKind kind = FlightKind::Bill;
    // The bill's code (vchcode); for a member payment the key its caller
    // gives it (the member and what is paid for).
    QString code;
    // The payment way ("" for a save without an outside payment) and its name.
    QString paywayId;
    QString wayName;
    core::Decimal amount;
    // The trade number of an outside payment, and of its refund.
    QString outNo;
    QString refundOutNo;
    FlightState state = FlightState::Asked;
    // Who asked, and when (epoch milliseconds); when it last changed.
    QString employeeId;
    QString employeeName;
    qint64 askedAtMs = 0;
    qint64 changedAtMs = 0;
    // What finishing it at the next start needs (the bill as sent, the
    // member request); its owner's own form.
    core::Json payload = core::Json::object();
    // How it ended, for the log ("" while open).
    QString resolution;

    bool open() const
    {
        return state == FlightState::Asked || state == FlightState::Unknown || state == FlightState::Paid;
    }
};

QString flightStateText(FlightState state);
std::optional<FlightState> flightStateOf(const QString& text);

// The one record of every payment and bill save in flight, kept in the
// profile's database so that a crash, a kill or a power cut between the
// request and its answer loses nothing: at the next start the open records
// are asked about and finished. Each path that can save, clear, hold, go
// offline, open the checkout, start another payment or leave a page looks
// here first. A record ends only by an answer for its own trade number (or
// its own bill) or by the cashier's explicit choice, which is kept as its
// resolution and logged.
//
// Synchronous calls on the given database; each write is its own committed
// statement, so it is on disk before the request it announces goes out.
class PaymentsInFlight {
public:
    static bool createTable(QSqlDatabase& db);

    // Writes a new open record; gives its id. The record's profile and code
    // must not be empty; its times are set now when they are 0.
    static backend::Result<qint64> begin(QSqlDatabase& db, PaymentInFlight record);
    // Moves an open record to another open state (Asked, Unknown, Paid),
    // with a new payload when one is given.
    static backend::Result<bool> update(QSqlDatabase& db, qint64 id, FlightState state,
                                        const std::optional<core::Json>& payload = std::nullopt);
    // Ends a record (Saved, Failed, Cancelled) with how it ended.
    static backend::Result<bool> resolve(QSqlDatabase& db, qint64 id, FlightState end, const QString& resolution);

    // The profile's open records, oldest first.
    static backend::Result<std::vector<PaymentInFlight>> openRecords(QSqlDatabase& db, const QString& profileId);
    // The newest open record of one bill or member payment, if any.
    static backend::Result<std::optional<PaymentInFlight>> openFor(QSqlDatabase& db, const QString& profileId,
                                                                   FlightKind kind, const QString& code);
    // Any record (open or ended) by id.
    static backend::Result<std::optional<PaymentInFlight>> byId(QSqlDatabase& db, qint64 id);

    // The same on the logged-in profile's database: `begin` fills in the
    // profile and the employee of the login; a database that cannot be
    // opened is a failure, never an exception.
    static backend::Result<qint64> begin(PaymentInFlight record);
    static backend::Result<bool> update(qint64 id, FlightState state,
                                        const std::optional<core::Json>& payload = std::nullopt);
    static backend::Result<bool> resolve(qint64 id, FlightState end, const QString& resolution);
    static backend::Result<std::vector<PaymentInFlight>> openRecords();
    static backend::Result<std::optional<PaymentInFlight>> openFor(FlightKind kind, const QString& code);
};

} // namespace localdb
