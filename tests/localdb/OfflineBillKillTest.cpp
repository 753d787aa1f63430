#include "ChildTest.h"

#include "localdb/BillDBManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <cstdio>

using localdb::BillDBManager;

// A till killed (kill -9) while it saves an offline bill: the bill's row is
// the old one or the new one afterwards, never a broken one, and the file
// stays sound. This test binary is started again as the till, running the
// disabled writer below, and is killed in the middle of its saves.

namespace {

const char* const kWriterFileVar = "TILL_OFFLINE_BILL_WRITER_FILE";

// The memo of save n: its number and a body whose length depends on it, so
// that a row mixed from two saves would not read back as any one save. Large
// enough that a save spends its time writing pages.
QString writerMemo(int n)
{
    return QStringLiteral("save:%1:").arg(n) + QString(20000 + (n % 7) * 5000, QChar(u'a' + n % 26));
}

bool isSomeSave(const QString& memo)
{
    const QStringList parts = memo.split(u':');
    bool ok = false;
    const int n = parts.size() == 3 ? parts[1].toInt(&ok) : -1;
    return ok && memo == writerMemo(n);
}

model::GoodsBillDto writerBill(int n)
{
    model::GoodsBillDto bill;
    bill.vchcode = QStringLiteral("V1");
    bill.memo = writerMemo(n);
    return bill;
}

const QString kWriterConnection = QStringLiteral("offline-bill-writer");

} // namespace

// Run only as the child of the test below: saves bill V1 again and again,
// saying "saved <n>" after each save, until it is killed.
TEST(OfflineBillWriter, DISABLED_SavesUntilKilled)
{
    const QString path = qEnvironmentVariable(kWriterFileVar);
    ASSERT_FALSE(path.isEmpty());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kWriterConnection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(BillDBManager::createSaleBillTable(db));
        // Work that keeps the save's transaction open after the old row is
        // gone and the new one written, so that most kills land there. A
        // trigger of this connection only: the code under test is unchanged.
        QSqlQuery slow(db);
        for (const char* sql :
             {"CREATE TEMP TABLE seed (x)", "CREATE TEMP TABLE scratch (x)",
              "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) INSERT INTO seed SELECT x FROM c",
              "CREATE TEMP TRIGGER hold_the_save AFTER INSERT ON main.offline_sale_bill BEGIN "
              "INSERT INTO scratch SELECT a.x FROM seed a, seed b; DELETE FROM scratch; END"})
            ASSERT_TRUE(slow.exec(QString::fromLatin1(sql))) << sql;
        // Bounded, in case the parent goes away without killing it.
        const QDeadlineTimer deadline(60000);
        for (int n = 1; !deadline.hasExpired(); ++n) {
            ASSERT_TRUE(BillDBManager::insertSaleBill(db, writerBill(n), QStringLiteral("p1")).ok());
            std::printf("saved %d\n", n);
            std::fflush(stdout);
        }
    }
    QSqlDatabase::removeDatabase(kWriterConnection);
}

TEST(OfflineBillKill, AKilledSaveLeavesTheOldOrTheNewRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bills.db"));
    const QString checkConnection = QStringLiteral("offline-bill-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkConnection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(BillDBManager::createSaleBillTable(db));
        // Another profile's bill, saved once, must come through untouched.
        ASSERT_TRUE(BillDBManager::insertSaleBill(db, writerBill(0), QStringLiteral("p2")).ok());
        db.close();
    }
    QSqlDatabase::removeDatabase(checkConnection);

    int lastSeen = 0;
    int killedInsideASave = 0;
    // Kill after a varying number of saves and a varying pause, so that the
    // kills land at different points of a save.
    for (int round = 0; round < 10; ++round) {
        QProcess writer;
        ASSERT_NO_FATAL_FAILURE(testsupport::startChildTest(writer, kWriterFileVar, path,
                                                             QStringLiteral("OfflineBillWriter.DISABLED_SavesUntilKilled")));
        QByteArray out;
        const QByteArray wanted = QByteArrayLiteral("saved ") + QByteArray::number(2 + round);
        // A child that runs on without a word is stopped by the bound.
        const QDeadlineTimer bound(20000);
        while (!out.contains(wanted) && writer.state() == QProcess::Running && !bound.hasExpired())
            if (writer.waitForReadyRead(500))
                out += writer.readAllStandardOutput();
        ASSERT_TRUE(out.contains(wanted)) << "waited 20 s for \"" << wanted.constData() << "\"; the child wrote:\n"
                                          << out.constData() << writer.readAllStandardError().constData();
        if (round % 2 == 0) {
            // Half the kills wait until a save's journal is on disk, so that
            // they land inside a save even on a machine whose timing would
            // put every kill between two saves.
            const QDeadlineTimer inSave(5000);
            while (!QFile::exists(path + QStringLiteral("-journal")) && !inSave.hasExpired())
                QThread::usleep(200);
        } else {
            QThread::msleep((round % 5) * 3); // where in a save the kill lands
        }
        writer.kill(); // SIGKILL: no chance to finish or roll back
        ASSERT_TRUE(writer.waitForFinished(10000));
        out += writer.readAllStandardOutput();
        // A journal left behind: the kill came inside a save's transaction.
        if (QFile::exists(path + QStringLiteral("-journal")))
            ++killedInsideASave;
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkConnection);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery check(db);
            ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")));
            ASSERT_TRUE(check.next());
            EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok")) << "round " << round;
            check.finish();

            const auto mine = BillDBManager::selectSaleBill(db, QStringLiteral("p1"));
            ASSERT_TRUE(mine.ok()) << qPrintable(mine.error().message);
            ASSERT_EQ(mine->size(), 1u) << "round " << round;
            const QString memo = mine.value()[0].memo;
            EXPECT_TRUE(isSomeSave(memo)) << "round " << round << ": " << qPrintable(memo.left(40));
            const int n = memo.section(u':', 1, 1).toInt();
            // The last save the writer reported done is there, or a later one.
            const QByteArrayList lines = out.trimmed().split('\n');
            const int reported = lines.last().mid(6).toInt();
            EXPECT_GE(n, reported) << "round " << round;
            EXPECT_LE(n, reported + 1) << "round " << round;
            lastSeen = n;

            const auto theirs = BillDBManager::selectSaleBill(db, QStringLiteral("p2"));
            ASSERT_TRUE(theirs.ok());
            ASSERT_EQ(theirs->size(), 1u);
            EXPECT_EQ(theirs.value()[0].memo, writerMemo(0));
            db.close();
        }
        QSqlDatabase::removeDatabase(checkConnection);
    }
    EXPECT_GT(lastSeen, 0);
    EXPECT_GT(killedInsideASave, 0) << "no kill came during a save; the test proved nothing";
}
