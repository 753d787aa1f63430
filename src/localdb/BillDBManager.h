#pragma once

#include "backend/RequestError.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QString>
#include <QStringList>
#include <vector>

class QSqlDatabase;

namespace localdb {

// Owner of the table of bills kept while the till was offline, until they
// are uploaded. One row per (profile, bill code): the bill's JSON.
class BillDBManager {
public:
    // Create the table when missing; true when the statement ran.
    static bool createSaleBillTable(QSqlDatabase& db);

    // Saves the bill as the one row of (profileId, its vchcode), in one
    // transaction: a bill saved again replaces its earlier row, and a save cut
    // off half-way leaves the earlier row. Gives the id of the row. A bill
    // without a code, or an empty profile id, is refused.
    static backend::Result<qint64> insertSaleBill(QSqlDatabase& db, const model::GoodsBillDto& bill,
                                                  const QString& profileId);

    // The profile's bills, in the order of their last save. A row that
    // does not read as a bill is skipped (and logged) and stays in the table;
    // the others are given.
    static backend::Result<std::vector<model::GoodsBillDto>> selectSaleBill(QSqlDatabase& db, const QString& profileId);

    // Deletes the profile's rows whose code is in the list; gives the number
    // deleted. Codes without a row delete nothing; an empty list runs no
    // statement and deletes nothing.
    static backend::Result<int> deleteSaleBillList(QSqlDatabase& db, const QString& profileId,
                                                   const QStringList& vchcodes);
};

} // namespace localdb
