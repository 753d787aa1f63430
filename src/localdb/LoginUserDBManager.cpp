#include "localdb/LoginUserDBManager.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace localdb {

bool LoginUserDBManager::createLoginUserTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS login_user ( id INTEGER PRIMARY KEY "
                                 "AUTOINCREMENT,company VARCHAR(100), user VARCHAR(100), pwd "
                                 "VARCHAR(200),json VARCHAR  )"));
}

bool LoginUserDBManager::createPermissionConfigTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS permission_config ( id INTEGER "
                                 "PRIMARY KEY AUTOINCREMENT,profile_id VARCHAR(100), json VARCHAR  )"));
}

} // namespace localdb
