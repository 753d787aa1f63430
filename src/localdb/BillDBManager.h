#pragma once

class QSqlDatabase;

namespace localdb {

// Owner of the table of bills kept while the till was offline.
class BillDBManager {
public:
    // Create the table when missing; true when the statement ran.
    static bool createSaleBillTable(QSqlDatabase& db);
};

} // namespace localdb
