/*
 * Tests the table of offline sale bills through BillDBManager on a real SQLite file in a temporary
 * directory. The fixture opens a new file for every test and offers two ways in: save, read and
 * deleteBills go through the code under test, while insertRaw and rawRows use plain SQL to plant
 * or see rows that code would refuse or skip. The tests settle that a bill is identified by
 * profile and vchcode, that saving replaces its row, and that a failure is reported and changes
 * nothing.
 */
#include "localdb/BillDBManager.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

using localdb::BillDBManager;

namespace {

// The same arguments give an equal bill, so a test can build the expected JSON again instead of
// keeping the saved object.
model::GoodsBillDto offlineBill(const QString& vchcode, const QString& memo)
{
    model::GoodsBillDto bill;
    bill.vchcode = vchcode;
    bill.memo = memo;
    bill.currencyBillTotal = QStringLiteral("12.5");
    return bill;
}

class OfflineBillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // The inner scope ends this local handle; db_ then takes its own handle to the same
            // named connection, which is already open.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
            db.setDatabaseName(dir.filePath(QStringLiteral("bills.db")));
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(BillDBManager::createSaleBillTable(db));
        }
        db_ = QSqlDatabase::database(kConnection);
    }

    // The order matters: Qt expects no handle to a connection to be in use when it is removed, so
    // db_ is emptied first. Removing the name lets the next test add it again for its own file.
    void TearDown() override
    {
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnection);
    }

    void save(const QString& profile, const QString& vchcode, const QString& memo)
    {
        const auto r = BillDBManager::insertSaleBill(db_, offlineBill(vchcode, memo), profile);
        // Stops before value() is read from a failed result. It leaves only this helper; the
        // calling test goes on with the failure recorded.
        ASSERT_TRUE(r.ok()) << qPrintable(r.error().message);
        EXPECT_GT(r.value(), 0);
    }

    // "vchcode:memo" of the profile's bills as the store gives them.
    QStringList read(const QString& profile)
    {
        // ASSERT macros need a void function, so a failure is recorded with EXPECT and an empty
        // list is returned.
        const auto r = BillDBManager::selectSaleBill(db_, profile);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : qPrintable(r.error().message));
        QStringList out;
        if (r.ok()) {
            for (const auto& b : r.value())
                out << b.vchcode.value_or(QString()) + u':' + b.memo;
        }
        return out;
    }

    int deleteBills(const QString& profile, const QStringList& codes)
    {
        const auto r = BillDBManager::deleteSaleBillList(db_, profile, codes);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : qPrintable(r.error().message));
        // -1 cannot be mistaken for a count, whereas 0 is a valid answer when no row matched.
        return r.ok() ? r.value() : -1;
    }

    // Every row, profile included: "profile/vchcode".
    QStringList rawRows()
    {
        QSqlQuery q(db_);
        // Ordered by id, the rows appear in the order they were written, so a replaced bill shows
        // up at the end.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT profile_id, vchcode FROM offline_sale_bill ORDER BY id")));
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + u'/' + q.value(1).toString();
        return out;
    }

    // Writes past insertSaleBill, so it can store a second row for the same bill or JSON that does
    // not parse.
    void insertRaw(const QString& profile, const QString& vchcode, const QString& json)
    {
        QSqlQuery q(db_);
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO offline_sale_bill (profile_id, vchcode, json) VALUES (?, ?, ?)")));
        q.addBindValue(profile);
        q.addBindValue(vchcode);
        q.addBindValue(json);
        ASSERT_TRUE(q.exec());
    }

    inline static const QString kConnection = QStringLiteral("offline-bills");
    // Declared before db_, so it is destroyed after it; the directory and its file go away once
    // the connection is closed.
    QTemporaryDir dir;
    QSqlDatabase db_;
};

} // namespace

TEST_F(OfflineBillTest, ABillSavedAgainReplacesItsRowAndKeepsEverythingItWrote)
{
    save("p1", "V1", "first");
    save("p1", "V2", "other");
    save("p1", "V1", "second");
    // V1 moved behind V2: saving it again removed the old row and added a new one with a higher
    // id.
    EXPECT_EQ(rawRows(), (QStringList{"p1/V2", "p1/V1"}));
    EXPECT_EQ(read("p1"), (QStringList{"V2:other", "V1:second"}));

    QSqlQuery q(db_);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT json FROM offline_sale_bill WHERE vchcode = 'V1'")));
    ASSERT_TRUE(q.next());
    // Both sides are compared as parsed JSON, so the layout of the stored text does not matter.
    EXPECT_EQ(core::Json::parse(q.value(0).toString().toStdString()), offlineBill("V1", "second").toJson());
}

TEST_F(OfflineBillTest, OtherProfilesAreNeverReadOrDeleted)
{
    save("p1", "V1", "mine");
    save("p2", "V1", "theirs");
    save("p2", "V2", "theirs too");
    EXPECT_EQ(read("p1"), QStringList{"V1:mine"});
    // Two codes are listed but p1 holds only V1, so the count is 1. Both codes exist in p2 and
    // must stay.
    EXPECT_EQ(deleteBills("p1", {"V1", "V2"}), 1);
    EXPECT_EQ(rawRows(), (QStringList{"p2/V1", "p2/V2"}));
    EXPECT_TRUE(read("p1").isEmpty());
}

TEST_F(OfflineBillTest, DeletesOnlyTheListedBillsOfTheProfile)
{
    struct Case {
        const char* name;
        QStringList codes;
        int deleted;
        QStringList left;
    };
    const std::vector<Case> cases{
        {"an empty list", {}, 0, {"p1/V1", "p1/V2", "p1/V3"}},
        {"a code without a row", {"V9"}, 0, {"p1/V1", "p1/V2", "p1/V3"}},
        {"the accepted ones", {"V1", "V3", "V9"}, 2, {"p1/V2"}},
        {"all", {"V3", "V2", "V1"}, 3, {}},
    };
    for (const auto& c : cases) {
        // The cases share one database, so each starts from an emptied table and the same three
        // bills. A code without a row is neither an error nor counted: V1, V3 and V9 give 2.
        QSqlQuery(db_).exec(QStringLiteral("DELETE FROM offline_sale_bill"));
        for (const char* code : {"V1", "V2", "V3"})
            save("p1", code, "m");
        EXPECT_EQ(deleteBills("p1", c.codes), c.deleted) << c.name;
        EXPECT_EQ(rawRows(), c.left) << c.name;
    }
}

TEST_F(OfflineBillTest, CopiesLeftByEarlierVersionsGoWithTheirBill)
{
    // Files written before a bill had one row may hold it twice.
    const QString json = QString::fromStdString(offlineBill("V1", "old").toJson().dump());
    insertRaw("p1", "V1", json);
    insertRaw("p1", "V1", json);
    insertRaw("p1", "V2", json);
    // The save removes both old copies of V1 before its new row remains as the only one, and
    // leaves V2 alone.
    save("p1", "V1", "new");
    EXPECT_EQ(rawRows(), (QStringList{"p1/V2", "p1/V1"}));

    insertRaw("p1", "V2", json);
    // The result counts rows, not codes: one code with two copies gives 2.
    EXPECT_EQ(deleteBills("p1", {"V2"}), 2);
    EXPECT_EQ(rawRows(), QStringList{"p1/V1"});
}

TEST_F(OfflineBillTest, ARowThatDoesNotReadIsSkippedAndKept)
{
    save("p1", "V1", "a");
    // Four ways to be unreadable: no JSON at all, JSON that is not an object, a field of the wrong
    // type, and a null value. None may fail the whole read or hide the good bill saved after them.
    insertRaw("p1", "B1", "not json");
    insertRaw("p1", "B2", "[1, 2]");
    insertRaw("p1", "B3", R"({"outDetail": "no list"})");
    insertRaw("p1", "B4", QString());
    save("p1", "V2", "b");
    EXPECT_EQ(read("p1"), (QStringList{"V1:a", "V2:b"}));
    // Two readable bills and the four skipped rows: reading deletes nothing.
    EXPECT_EQ(rawRows().size(), 6);
}

TEST_F(OfflineBillTest, RefusesABillItCouldNotFindAgain)
{
    for (const auto& [profile, code] : {std::pair<QString, QString>{"", "V1"}, {"p1", ""}}) {
        EXPECT_FALSE(BillDBManager::insertSaleBill(db_, offlineBill(code, "m"), profile).ok()) << qPrintable(profile + "/" + code);
    }
    // Here vchcode was never set, unlike the empty string in the loop above; both are refused.
    model::GoodsBillDto noCode;
    EXPECT_FALSE(BillDBManager::insertSaleBill(db_, noCode, "p1").ok());
    EXPECT_TRUE(rawRows().isEmpty());
}

TEST_F(OfflineBillTest, AFailedSaveLeavesTheEarlierRow)
{
    save("p1", "V1", "kept");
    QSqlQuery trigger(db_);
    // The trigger aborts only inserts whose JSON contains "refused", so the later save of "next"
    // passes. The abort comes at the insert of the replacement row, and the earlier row must still
    // be there afterwards.
    ASSERT_TRUE(trigger.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON offline_sale_bill "
                                            "WHEN NEW.json LIKE '%refused%' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const auto r = BillDBManager::insertSaleBill(db_, offlineBill("V1", "refused"), "p1");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains(QStringLiteral("refused"))) << qPrintable(r.error().message);
    EXPECT_EQ(read("p1"), QStringList{"V1:kept"});
    // The handle is usable afterwards: no transaction was left open.
    save("p1", "V2", "next");
    EXPECT_EQ(read("p1"), (QStringList{"V1:kept", "V2:next"}));
}

TEST_F(OfflineBillTest, AMissingTableIsAFailureNotAnEmptyAnswer)
{
    // With the table gone, all three calls must report an error, so that a caller can tell a
    // broken store from a profile without bills.
    ASSERT_TRUE(QSqlQuery(db_).exec(QStringLiteral("DROP TABLE offline_sale_bill")));
    EXPECT_FALSE(BillDBManager::insertSaleBill(db_, offlineBill("V1", "m"), "p1").ok());
    EXPECT_FALSE(BillDBManager::selectSaleBill(db_, "p1").ok());
    EXPECT_FALSE(BillDBManager::deleteSaleBillList(db_, "p1", {"V1"}).ok());
}
