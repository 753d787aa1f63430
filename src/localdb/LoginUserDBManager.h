#pragma once

class QSqlDatabase;

namespace localdb {

// Owner of the offline-login table (and of the permission table kept for
// files written by earlier versions; nothing reads or writes it).
class LoginUserDBManager {
public:
    // Create the tables when missing; true when the statement ran.
    static bool createLoginUserTable(QSqlDatabase& db);
    static bool createPermissionConfigTable(QSqlDatabase& db);
};

} // namespace localdb
