/*
 * Stores payments in flight as rows of one SQLite table and steers each row from an open state to
 * an ended one. begin inserts a row and hands out its id; update and resolve take that id and
 * touch the row only while it is open, so an ended record stays ended. Every read goes through
 * selectFlights and flightOfRow, which turn rows back into PaymentInFlight values. The overloads
 * without a database argument open the logged-in profile's database through onTillDatabase and
 * call their namesakes, turning exceptions into failed results. States and kinds are stored as
 * words, so those words are part of the file format.
 */
#include "localdb/PaymentsInFlight.h"

#include "localdb/DatabaseHelper.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

Q_LOGGING_CATEGORY(lcPaymentsInFlight, "till.localdb.payments")

namespace localdb {

namespace {

// The order is a contract with flightOfRow, which reads by position: id is 0, amount is 6,
// resolution is 15. A new column belongs at the end, or every later index there has to move with
// it.
const QString kFlightColumns = QStringLiteral(
    "id, profile_id, kind, code, payway_id, way_name, amount, out_no, refund_out_no, state, employee_id, "
    "employee_name, asked_at, changed_at, payload, resolution");

// Both texts go in with one arg call, so a "%1" or "%2" inside the reason is kept as it is and not
// taken for a placeholder.
backend::RequestError flightFailure(const QString& what, const QString& why)
{
    backend::RequestError e;
    e.kind = backend::RequestError::Kind::Other;
    e.message = QStringLiteral("payment_in_flight: %1: %2").arg(what, why);
    return e;
}

// A failed statement on the records' database: a damaged file is marked
// (it is then mended) and told in plain words; SQLite's own text goes to the
// log only.
backend::RequestError flightSqlFailure(const QSqlDatabase& db, const QString& what, const QSqlError& error)
{
    backend::RequestError e = flightFailure(what, error.text());
    e.message = DatabaseHelper::instance().failureText(db, error, e.message);
    return e;
}

qint64 flightNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// begin stores this word and openFor compares with it, so changing it would hide the rows already
// written.
QString flightKindText(FlightKind kind) { return kind == FlightKind::Member ? QStringLiteral("member") : QStringLiteral("bill"); }

// Expects a row selected with kFlightColumns. Odd content does not fail the read: a kind other
// than "member" reads as a bill, an unknown state as Unknown, and a payload that is no JSON object
// as an empty object.
PaymentInFlight flightOfRow(const QSqlQuery& q)
{
    PaymentInFlight r;
    r.id = q.value(0).toLongLong();
    r.profileId = q.value(1).toString();
    r.kind = q.value(2).toString() == QStringLiteral("member") ? FlightKind::Member : FlightKind::Bill;
    r.code = q.value(3).toString();
    r.paywayId = q.value(4).toString();
    r.wayName = q.value(5).toString();
    // The amount is stored as plain decimal text, so it makes the round trip without passing
    // through a floating-point number.
    r.amount = core::Decimal::parseOr0(q.value(6).toString());
    r.outNo = q.value(7).toString();
    r.refundOutNo = q.value(8).toString();
    // A state this version does not know is treated as not known: the record
    // stays open and is asked about.
    r.state = flightStateOf(q.value(9).toString()).value_or(FlightState::Unknown);
    r.employeeId = q.value(10).toString();
    r.employeeName = q.value(11).toString();
    r.askedAtMs = q.value(12).toLongLong();
    r.changedAtMs = q.value(13).toLongLong();
    const std::optional<core::Json> payload = core::parseJson(q.value(14).toString().toStdString());
    r.payload = payload && payload->is_object() ? *payload : core::Json::object();
    r.resolution = q.value(15).toString();
    return r;
}

// Runs a query that its caller has already prepared and bound. An empty list means that nothing
// matched; a failure is returned as an error and is never shown as an empty list.
backend::Result<std::vector<PaymentInFlight>> selectFlights(const QSqlDatabase& db, QSqlQuery& q, const QString& what)
{
    if (!q.exec())
        return flightSqlFailure(db, what, q.lastError());
    std::vector<PaymentInFlight> out;
    // next() returns false at the end of the rows and also on an error, hence the look at
    // lastError after the loop.
    while (q.next())
        out.push_back(flightOfRow(q));
    // A read that failed half-way lists no records rather than some.
    if (q.lastError().isValid())
        return flightSqlFailure(db, what, q.lastError());
    return out;
}

// The same three states as PaymentInFlight::open(), in the words of flightStateText. The three
// have to change together: a state open in C++ but absent here would be accepted by begin and then
// never be listed, updated or resolved. It is spliced into the SQL as a constant; values from
// outside are bound.
const QString kOpenStates = QStringLiteral("('asked', 'unknown', 'paid')");

// The profile's database, or the reason it cannot be had.
template <class F>
auto onTillDatabase(const QString& what, F f) -> decltype(f(std::declval<QSqlDatabase&>()))
{
    // The try covers the opening of the database and also the work of f, so an exception derived
    // from std::exception thrown while the login is read comes back as a failed result too.
    try {
        QSqlDatabase db = DatabaseHelper::instance().database();
        return f(db);
    } catch (const DatabaseError& e) {
        // The message for a damaged file is passed on bare, as it is meant to be read by a person;
        // other failures get the "payment_in_flight: <step>:" prefix.
        if (e.damaged()) {
            backend::RequestError told;
            told.kind = backend::RequestError::Kind::Other;
            told.message = e.message();
            return told;
        }
        return flightFailure(what, e.message());
    } catch (const std::exception& e) {
        return flightFailure(what, QString::fromUtf8(e.what()));
    }
}

// The first row a prepared query selects, or none.
backend::Result<std::optional<PaymentInFlight>> firstFlight(const QSqlDatabase& db, QSqlQuery& q)
{
    auto rows = selectFlights(db, q, QStringLiteral("select"));
    if (!rows)
        return rows.error();
    // No row is a success holding an empty optional, so callers can tell "nothing there" from
    // "could not look".
    if (rows->empty())
        return std::optional<PaymentInFlight>();
    return std::optional<PaymentInFlight>(rows->front());
}

} // namespace

QString flightStateText(FlightState state)
{
    switch (state) {
    case FlightState::Asked:
        return QStringLiteral("asked");
    case FlightState::Unknown:
        return QStringLiteral("unknown");
    case FlightState::Paid:
        return QStringLiteral("paid");
    case FlightState::Saved:
        return QStringLiteral("saved");
    case FlightState::Failed:
        return QStringLiteral("failed");
    case FlightState::Cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enumeration; it is then stored as "unknown", which keeps
    // the record open.
    return QStringLiteral("unknown");
}

// Looks for the state whose flightStateText equals the text, so the words stand in one place only.
// A new state must be added to this list as well, otherwise its rows are read back as Unknown.
std::optional<FlightState> flightStateOf(const QString& text)
{
    for (FlightState s : {FlightState::Asked, FlightState::Unknown, FlightState::Paid, FlightState::Saved,
                          FlightState::Failed, FlightState::Cancelled})
        if (flightStateText(s) == text)
            return s;
    return std::nullopt;
}

// Safe to run at each start, but a table that already exists is left as it is, so a column added
// here does not reach older files. AUTOINCREMENT never hands out an id twice, which lets a caller
// keep an id and lets the id order stand for the order of writing. The index starts with
// profile_id and state, which serves openRecords, and goes on with kind and code for openFor.
bool PaymentsInFlight::createTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral(
               "CREATE TABLE IF NOT EXISTS payment_in_flight (id INTEGER PRIMARY KEY AUTOINCREMENT, "
               "profile_id TEXT NOT NULL, kind TEXT NOT NULL, code TEXT NOT NULL, payway_id TEXT, way_name TEXT, "
               "amount TEXT, out_no TEXT, refund_out_no TEXT, state TEXT NOT NULL, employee_id TEXT, "
               "employee_name TEXT, asked_at INTEGER, changed_at INTEGER, payload TEXT, resolution TEXT)"))
           && q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS payment_in_flight_open ON payment_in_flight "
                                    "(profile_id, state, kind, code)"));
}

backend::Result<qint64> PaymentsInFlight::begin(QSqlDatabase& db, PaymentInFlight r)
{
    // The table's NOT NULL would stop a null text but not an empty one, and a record without
    // profile or code could not be found again by openFor.
    if (r.profileId.isEmpty() || r.code.isEmpty())
        return flightFailure(QStringLiteral("begin"), QStringLiteral("a record needs its profile and its code"));
    if (!r.open())
        return flightFailure(QStringLiteral("begin"), QStringLiteral("a new record is open"));
    const qint64 now = flightNowMs();
    // Times given by the caller are kept. With askedAtMs 5000 and changedAtMs 0 both are stored as
    // 5000; with both 0 they get the same current time.
    if (r.askedAtMs == 0)
        r.askedAtMs = now;
    if (r.changedAtMs == 0)
        r.changedAtMs = r.askedAtMs;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO payment_in_flight (profile_id, kind, code, payway_id, way_name, amount, "
                             "out_no, refund_out_no, state, employee_id, employee_name, asked_at, changed_at, "
                             "payload, resolution) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"));
    // The binds are positional: fourteen values in the order of the column list, while resolution
    // is the literal '' because a new record has not ended.
    q.addBindValue(r.profileId);
    q.addBindValue(flightKindText(r.kind));
    q.addBindValue(r.code);
    q.addBindValue(r.paywayId);
    q.addBindValue(r.wayName);
    q.addBindValue(QString::fromStdString(r.amount.toPlainString()));
    q.addBindValue(r.outNo);
    q.addBindValue(r.refundOutNo);
    q.addBindValue(flightStateText(r.state));
    q.addBindValue(r.employeeId);
    q.addBindValue(r.employeeName);
    q.addBindValue(r.askedAtMs);
    q.addBindValue(r.changedAtMs);
    q.addBindValue(QString::fromStdString(r.payload.dump()));
    if (!q.exec())
        return flightSqlFailure(db, QStringLiteral("begin"), q.lastError());
    const qint64 id = q.lastInsertId().toLongLong();
    qCInfo(lcPaymentsInFlight).noquote()
        << QStringLiteral("payment %1 asked: %2 %3, way %4, amount %5, trade %6%7, by %8")
               .arg(QString::number(id), flightKindText(r.kind), r.code, r.paywayId, QString::fromStdString(r.amount.toPlainString()), r.outNo,
                    r.refundOutNo.isEmpty() ? QString() : QStringLiteral(" refund ") + r.refundOutNo, r.employeeId);
    return id;
}

backend::Result<bool> PaymentsInFlight::update(QSqlDatabase& db, qint64 id, FlightState state,
                                               const std::optional<core::Json>& payload)
{
    // The probe borrows open() to judge the wanted state, so the rule for what counts as open is
    // not written a second time.
    PaymentInFlight probe;
    probe.state = state;
    if (!probe.open())
        return flightFailure(QStringLiteral("update"), QStringLiteral("an ended state is set by resolve"));
    QSqlQuery q(db);
    // Without a payload the column is left out of the statement and the stored one survives; an
    // empty JSON object passed in would replace it.
    if (payload) {
        q.prepare(QStringLiteral("UPDATE payment_in_flight SET state = ?, changed_at = ?, payload = ? "
                                 "WHERE id = ? AND state IN ") + kOpenStates);
    } else {
        q.prepare(QStringLiteral("UPDATE payment_in_flight SET state = ?, changed_at = ? WHERE id = ? AND state IN ")
                  + kOpenStates);
    }
    q.addBindValue(flightStateText(state));
    q.addBindValue(flightNowMs());
    // This bind has to stand between the time and the id, matching the place of its question mark
    // in the longer statement.
    if (payload)
        q.addBindValue(QString::fromStdString(payload->dump()));
    q.addBindValue(id);
    if (!q.exec())
        return flightSqlFailure(db, QStringLiteral("update"), q.lastError());
    // The id is the primary key, so the count is 1 or 0. Zero means that the id is unknown or the
    // record has already ended. Setting the state a record already has still counts as 1, because
    // SQLite counts the rows matched.
    if (q.numRowsAffected() != 1)
        return flightFailure(QStringLiteral("update"), QStringLiteral("no open record %1").arg(id));
    qCInfo(lcPaymentsInFlight).noquote() << QStringLiteral("payment %1 now %2").arg(QString::number(id), flightStateText(state));
    return true;
}

// The counterpart of update: it takes only ended states. The check and the write are one
// statement, so of two calls for the same id the first one wins and the second fails with "no open
// record", leaving the first resolution in place. The payload is not touched.
backend::Result<bool> PaymentsInFlight::resolve(QSqlDatabase& db, qint64 id, FlightState end, const QString& resolution)
{
    PaymentInFlight probe;
    probe.state = end;
    if (probe.open())
        return flightFailure(QStringLiteral("resolve"), QStringLiteral("a record ends saved, failed or cancelled"));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE payment_in_flight SET state = ?, changed_at = ?, resolution = ? "
                             "WHERE id = ? AND state IN ") + kOpenStates);
    q.addBindValue(flightStateText(end));
    q.addBindValue(flightNowMs());
    q.addBindValue(resolution);
    q.addBindValue(id);
    if (!q.exec())
        return flightSqlFailure(db, QStringLiteral("resolve"), q.lastError());
    if (q.numRowsAffected() != 1)
        return flightFailure(QStringLiteral("resolve"), QStringLiteral("no open record %1").arg(id));
    qCInfo(lcPaymentsInFlight).noquote()
        << QStringLiteral("payment %1 ended %2: %3").arg(QString::number(id), flightStateText(end), resolution);
    return true;
}

backend::Result<std::vector<PaymentInFlight>> PaymentsInFlight::openRecords(QSqlDatabase& db, const QString& profileId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM payment_in_flight WHERE profile_id = ? AND state IN %2 ORDER BY id")
                  .arg(kFlightColumns, kOpenStates));
    q.addBindValue(profileId);
    return selectFlights(db, q, QStringLiteral("select"));
}

// Nothing in the table forbids several open records for one code; the highest id, the latest
// written, is the one given.
backend::Result<std::optional<PaymentInFlight>> PaymentsInFlight::openFor(QSqlDatabase& db, const QString& profileId,
                                                                          FlightKind kind, const QString& code)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM payment_in_flight WHERE profile_id = ? AND kind = ? AND code = ? "
                             "AND state IN %2 ORDER BY id DESC LIMIT 1")
                  .arg(kFlightColumns, kOpenStates));
    q.addBindValue(profileId);
    q.addBindValue(flightKindText(kind));
    q.addBindValue(code);
    return firstFlight(db, q);
}

backend::Result<std::optional<PaymentInFlight>> PaymentsInFlight::byId(QSqlDatabase& db, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM payment_in_flight WHERE id = ?").arg(kFlightColumns));
    q.addBindValue(id);
    return firstFlight(db, q);
}

backend::Result<qint64> PaymentsInFlight::begin(PaymentInFlight record)
{
    // The return type is spelled out because onTillDatabase takes its own from it, and its error
    // branches must convert to the same Result.
    return onTillDatabase(QStringLiteral("begin"), [&record](QSqlDatabase& db) -> backend::Result<qint64> {
        const settings::LoginUserModel user = settings::SpTool::getLoginUser();
        // Only empty fields are filled, so a caller may name another employee or profile. Without
        // a profile in the login the field stays empty and the two-argument begin refuses the
        // record.
        if (record.profileId.isEmpty())
            record.profileId = user.profileId.value_or(QString());
        if (record.employeeId.isEmpty())
            record.employeeId = user.employeeId.value_or(QString());
        if (record.employeeName.isEmpty())
            record.employeeName = user.etypeName.value_or(QString());
        return begin(db, std::move(record));
    });
}

backend::Result<bool> PaymentsInFlight::update(qint64 id, FlightState state, const std::optional<core::Json>& payload)
{
    return onTillDatabase(QStringLiteral("update"),
                          [&](QSqlDatabase& db) -> backend::Result<bool> { return update(db, id, state, payload); });
}

backend::Result<bool> PaymentsInFlight::resolve(qint64 id, FlightState end, const QString& resolution)
{
    return onTillDatabase(QStringLiteral("resolve"),
                          [&](QSqlDatabase& db) -> backend::Result<bool> { return resolve(db, id, end, resolution); });
}

backend::Result<std::vector<PaymentInFlight>> PaymentsInFlight::openRecords()
{
    return onTillDatabase(QStringLiteral("select"), [](QSqlDatabase& db) -> backend::Result<std::vector<PaymentInFlight>> {
        // With no profile in the login the empty id matches no record that begin wrote, so the
        // result is an empty list and not an error.
        return openRecords(db, settings::SpTool::getLoginUser().profileId.value_or(QString()));
    });
}

backend::Result<std::optional<PaymentInFlight>> PaymentsInFlight::openFor(FlightKind kind, const QString& code)
{
    return onTillDatabase(QStringLiteral("select"),
                          [&](QSqlDatabase& db) -> backend::Result<std::optional<PaymentInFlight>> {
                              return openFor(db, settings::SpTool::getLoginUser().profileId.value_or(QString()), kind,
                                             code);
                          });
}

} // namespace localdb
