#pragma once

#include "core/Json.h"

#include <QCoro/QCoroTask>
#include <QtGlobal>

namespace localdb {

// The till's switches for the local goods database and the time stamps of
// the goods tables that are current. Kept per company profile in the
// preferences ("database_config" + profile id) and read afresh by every user;
// nothing holds it between calls.
class DatabaseConfig {
public:
    bool enableLocalPtype = false; // the cashier switched the local goods data on
    bool loginSync = true;         // download the goods at a login that is not automatic
    bool autoSyncStock = true;     // run the hourly stock refresh
    bool hasPtypeData = false;     // a complete download is stored ("hasLocalData")
    qint64 ptypeTableTimestamp = 0;
    qint64 skuTableTimestamp = 0;
    qint64 unitTableTimestamp = 0;
    qint64 ptypePriceTableTimestamp = 0;
    qint64 otypePriceTableTimestamp = 0;
    qint64 stockTableTimestamp = 0;
    qint64 ptypeLimitTableTimestamp = 0;
    qint64 comboDetailTableTimestamp = 0;
    qint64 fullBarcodeTableTimestamp = 0;
    qint64 xcodeTableTimestamp = 0;

    // Missing keys take the defaults; a value of another JSON type (a text
    // for a switch, a fraction for a stamp) throws core::JsonReadError.
    static DatabaseConfig fromMap(const core::Json& map);
    core::Json toJson() const; // fourteen keys

    // Sets the ten table stamps together (a new generation).
    void setPtypeTimestamp(qint64 stamp);

    // Whether the goods requests answer from the local tables.
    bool useLocalGoods() const { return enableLocalPtype && hasPtypeData; }

    // The stored record of the logged-in profile, the defaults when none is
    // stored. Throws settings::PreferenceError without a logged-in profile
    // and core::JsonReadError for a stored value of the wrong type.
    static DatabaseConfig load();
    // Stores the record under the logged-in profile (throws
    // settings::PreferenceError without one). The next load sees it at once;
    // the task ends when the file is written.
    QCoro::Task<bool> save() const;
};

} // namespace localdb
