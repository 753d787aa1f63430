/*
 * Creates the fixed tables twice on one in-memory SQLite database, storing a bill in between, and
 * checks that the repeat succeeds, adds no table and keeps the bill.
 */
#include "localdb/BillDBManager.h"
#include "localdb/LoginUserDBManager.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

TEST(FixedTables, AreCreatedOnceAndRepeatingThemKeepsRows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixed"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(localdb::LoginUserDBManager::createLoginUserTable(db));
            EXPECT_TRUE(localdb::LoginUserDBManager::createPermissionConfigTable(db));
            EXPECT_TRUE(localdb::BillDBManager::createSaleBillTable(db));
            // Inserted in the first round only, so a count of 1 at the end means the second round
            // did not recreate the table.
            if (round == 0) {
                QSqlQuery q(db);
                ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO offline_sale_bill (profile_id, vchcode, json) VALUES ('p', '1', '{}')")));
            }
        }
        EXPECT_EQ(db.tables().size(), 4); // the three tables and sqlite_sequence
        QSqlQuery count(db);
        ASSERT_TRUE(count.exec(QStringLiteral("SELECT COUNT(*) FROM offline_sale_bill")));
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.value(0).toInt(), 1);
    }
    // The block has closed, so db and its queries are gone; Qt warns when a connection still in
    // use is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("fixed"));
}

} // namespace
