#include "localdb/BillDBManager.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace localdb {

bool BillDBManager::createSaleBillTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_sale_bill ( id INTEGER PRIMARY "
                                 "KEY AUTOINCREMENT, profile_id VARCHAR(100), vchcode VARCHAR(100), "
                                 "json VARCHAR  )"));
}

} // namespace localdb
