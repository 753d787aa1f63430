#pragma once

#include "backend/RequestError.h"

#include <QtGlobal>
#include <QCoro/QCoroTask>

namespace localdb {

// What an offline sale reads of the preferences (the store with its ways of
// payment, the cash register, the rights, the system configuration, the
// local goods configuration: settings::SellingValues::current),
// kept beside the logged-in account's offline login copy in its profile's
// file (LoginUserDBManager, column "settings"), where a preference file lost
// with its backup does not take it; an offline login puts it back.
//
// Kept current at the moments these values change: each online login (with
// the copy itself), a sync of the store or of the rights, a change of the
// local goods configuration (a new goods generation among them).
class OfflineSellingValues {
public:
    // Reads the values now and writes them into the copy of the logged-in
    // account, off the event loop and after every write of the login table
    // asked for before. Without such a copy (no account login on this till
    // yet, a phone login), a login, or a usable profile file, nothing is
    // written: gives 0.
    static QCoro::Task<backend::Result<qint64>> keep();
    // The same, not awaited: a failure is logged.
    static void keepLater();
};

} // namespace localdb
