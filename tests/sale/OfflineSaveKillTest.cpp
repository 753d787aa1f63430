// A till killed (kill -9) while it settles sales offline never loses a bill
// the cashier was told was saved. This test binary is started again as the
// till, settling bill after bill offline through the submission flow, and is
// killed at varying points; every bill it announced must be in the store
// with its lines.
#include "ChildTest.h"
#include "SubmitTestFixture.h"

#include "backend/OfflineMode.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseHelper.h"
#include "settings/SpCustomUtil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

using submittest::goodsLine;
using submittest::way;

namespace {

const char* const kOfflineTillVar = "TILL_OFFLINE_SAVE_KILL_CHILD";
const QString kKillProfile = QStringLiteral("100001");

} // namespace

// Run only as the child of the test below: settles sales offline, printing
// "told <code>" when the cashier is told a bill was saved, until killed.
TEST(OfflineSaveKillTill, DISABLED_SettlesUntilKilled)
{
    ASSERT_FALSE(qEnvironmentVariable(kOfflineTillVar).isEmpty());
    settings::SpCustomUtil::open();
    settings::LoginUserModel user;
    user.profileId = kKillProfile;
    user.employeeId = QStringLiteral("200001");
    testsupport::waitFor(settings::SpTool::saveLoginUser(user));
    settings::StoreInfo store;
    store.otypeId = QStringLiteral("300001");
    store.ktypeId = QStringLiteral("600001");
    store.btypeId = QStringLiteral("700001");
    store.paywayList = std::vector<settings::StorePayway>{way("W1", "P1", 0)};
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
    backend::OfflineMode::setOffline(true);

    submittest::ScriptedSubmitUi screen;
    submittest::CheckoutDouble checkout;
    sale::SaleBusiness page(model::BillType::SaleBill, nullptr, submittest::submitNoMemberCalls());
    sale::BillSubmit submit(page, screen, &checkout);
    QString pending;
    checkout.answer = [&pending, &submit](sale::CheckoutRequest& r) {
        pending = r.bill->vchcode.value_or(QString());
        return submit.saveOfflineBill(*r.bill);
    };
    screen.onSyncDialog = [&pending] {
        std::printf("told %s\n", qPrintable(pending));
        std::fflush(stdout);
    };
    // Bounded, in case the parent goes away without killing it.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        page.goodsBillDto.outDetail = {goodsLine("500001", "2", "2.5"), goodsLine("500002", "1", "4")};
        page.goodsBillDto.currencyBillTotal = QStringLiteral("9");
        testsupport::waitFor(submit.doSubmit());
        ASSERT_TRUE(page.goodsBillDto.outDetail.empty()) << "a bill was not saved";
    }
}

TEST(OfflineSaveKill, EveryBillTheCashierWasToldOfSurvivesAKill)
{
    testsupport::TempDataHome home;
    QStringList told;
    for (int round = 0; round < 8; ++round) {
        QProcess till;
        ASSERT_NO_FATAL_FAILURE(testsupport::startChildTest(till, kOfflineTillVar, QStringLiteral("1"),
                                                             QStringLiteral("OfflineSaveKillTill.DISABLED_SettlesUntilKilled")));
        QByteArray out;
        const int wanted = 2 + round % 4;
        while (out.count("told ") < wanted && till.state() == QProcess::Running)
            if (till.waitForReadyRead(20000))
                out += till.readAllStandardOutput();
        ASSERT_GE(out.count("told "), wanted) << out.constData() << till.readAllStandardError().constData();
        QThread::msleep(QRandomGenerator::global()->bounded(8)); // where in a save the kill lands
        till.kill();
        ASSERT_TRUE(till.waitForFinished(10000));
        out += till.readAllStandardOutput();
        EXPECT_EQ(till.exitStatus(), QProcess::CrashExit);
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("told "))
                told << QString::fromLatin1(line.mid(5));

        const QString connection = QStringLiteral("offline-save-kill-check");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(localdb::DatabaseHelper::filePath(kKillProfile));
            ASSERT_TRUE(db.open());
            QSqlQuery check(db);
            ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")));
            ASSERT_TRUE(check.next());
            EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok")) << "round " << round;
            check.finish();
            const auto stored = localdb::BillDBManager::selectSaleBill(db, kKillProfile);
            ASSERT_TRUE(stored.ok()) << qPrintable(stored.error().message);
            std::map<QString, size_t> linesOf;
            for (const auto& bill : stored.value())
                linesOf[bill.vchcode.value_or(QString())] = bill.outDetail.size();
            for (const QString& code : told) {
                ASSERT_TRUE(linesOf.count(code)) << "round " << round << ": told bill " << qPrintable(code) << " lost";
                EXPECT_EQ(linesOf[code], 2u) << qPrintable(code);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    EXPECT_GE(told.size(), 16);
}
