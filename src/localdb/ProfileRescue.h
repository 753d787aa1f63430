#pragma once

#include "localdb/PaymentsInFlight.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace localdb {

// What mending a damaged profile database did.
struct ProfileRescueReport {
    // A new file is in place, holding what could be read of the old one.
    bool renewed = false;
    // Why not; the damaged file then stays where it was, untouched.
    QString error;
    // Where the damaged file (with its logs) is kept.
    QString keptAside;
    // Taken over into the new file: the payments in flight still open, the
    // ended ones, the offline bills' codes, the offline logins.
    std::vector<PaymentInFlight> openPayments;
    int endedPayments = 0;
    QStringList offlineBills;
    int offlineLogins = 0;
    // The tables of which some or all records could not be read
    // ("payment_in_flight", "offline_sale_bill", "login_user").
    QStringList unreadTables;

    bool lostNothing() const { return renewed && unreadTables.isEmpty(); }
};

// Mends the profile's database when SQLite finds it damaged (a power cut, a
// bad sector, bytes written over it). The till cannot take money without it
// (every payment is recorded in flight there first), and retrying cannot
// help, so the till goes on with a new file at once; nothing is deleted:
//
// - what can be read of the damaged file is read from a copy of it (the
//   file itself stays byte for byte as it was): each table from its first
//   row on until a row cannot be read, then from its last row back, so one
//   bad page loses only its own rows; a file shorter than its header says is
//   read as far as it goes;
// - a new file is made beside it with every row read of the payments in
//   flight (open and ended), the offline bills and the offline logins, ids
//   kept;
// - the damaged file and its logs are moved aside
//   ("<name>_damaged_<time>.db"), and the new file takes its place. Should
//   any step fail, the damaged file stays where it was and the new one goes.
//
// The cashier is told what was taken over (the open payments listed) and,
// when some records could not be read, what to check (describe).
class ProfileRescue {
public:
    // The whole mend of the file at `path`, on the calling thread, on
    // connections of its own (the helper's must be closed).
    static ProfileRescueReport rescue(const QString& path, const QString& aside, const QString& profileId);
    // The name the damaged file is kept under: beside it, "_damaged_" and
    // the time before ".db" (a free name).
    static QString asidePath(const QString& path, const QDateTime& at);
    // Mends the profile's file on a worker: DatabaseHelper closes its
    // connection first and opens nothing of the profile until the end; the
    // next open after a renewal opens the new file.
    static QCoro::Task<ProfileRescueReport> run(QString profileId);
    // The words for the cashier.
    static QString describe(const ProfileRescueReport& report);

    static inline const QString kTitle = QStringLiteral("本地数据库已损坏");
};

} // namespace localdb
