// The program's wiring checks itself against every slot that registered
// itself where it is defined: the install steps main() runs fill each with
// the till's own implementer (in this program and in the program itself),
// emptying them leaves every one empty, and building the screens fills none.
// Every case of this program starts and ends with the slots empty, so no case
// passes by what an earlier one left behind.
#include "LoginSimFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "settings/SpTool.h"
#include "shell/TillSeams.h"
#include "shell/home/HomeFrame.h"

#include <QApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every case of the shell's test program starts and ends without seams.
class EmptySeamsAroundEachCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { shell::clearTillSeams(); }
    void OnTestEnd(const ::testing::TestInfo&) override { shell::clearTillSeams(); }
};
const bool seamsEmptiedAroundEachCase = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptySeamsAroundEachCase);
    return true;
}();

QStringList seamsHolding(bool held)
{
    QStringList out;
    for (const core::SeamSlot& s : shell::tillSeams())
        if (shell::holdsTill(s) == held)
            out << s.name;
    return out;
}

QStringList seamsFilled()
{
    QStringList out;
    for (const core::SeamSlot& s : shell::tillSeams())
        if (s.isFilled())
            out << s.name;
    return out;
}

QStringList registeredNames()
{
    QStringList out;
    for (const core::SeamSlot& s : shell::tillSeams())
        out << s.name;
    return out;
}

} // namespace

TEST(TillSeamsTest, TheProgramsWiringFillsEverySeamWithTheTillsImplementer)
{
    ASSERT_TRUE(seamsEmptiedAroundEachCase);
    ASSERT_FALSE(shell::tillSeams().empty());
    QSet<QString> names;
    for (const core::SeamSlot& s : shell::tillSeams()) {
        EXPECT_TRUE(s.isFilled && s.clear) << s.name.toStdString();
        EXPECT_FALSE(names.contains(s.name)) << "registered twice: " << s.name.toStdString();
        names.insert(s.name);
    }
    // A check of a particular implementer names a slot that exists.
    for (const QString& known : shell::seamsWithAKnownImplementer())
        EXPECT_TRUE(names.contains(known)) << "no such slot: " << known.toStdString();
    EXPECT_EQ(seamsFilled(), QStringList()) << "filled before the wiring ran";

    // What main() runs.
    shell::installAppScreens();
    shell::installCustomerDisplay();
    EXPECT_EQ(seamsHolding(false), QStringList()) << "not holding the till's implementer after the program's wiring";
    // Running it again fills the same seams again.
    shell::installAppScreens();
    EXPECT_EQ(seamsHolding(false), QStringList());

    shell::clearTillSeams();
    EXPECT_EQ(seamsFilled(), QStringList()) << "not emptied";
}

// The program itself, as it starts: its own main() runs the wiring and
// reports every slot it knows. It knows the same slots as this test program
// (whose libraries are all loaded whole), so none was left behind by the
// linker, and each holds the till's implementer.
TEST(TillSeamsTest, TheProgramItselfSeesAndFillsEverySeam)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess till;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    till.setProcessEnvironment(env);
    till.start(QStringLiteral(TILL_EXECUTABLE), {QString::fromLatin1(shell::kCheckSeamsArgument)});
    ASSERT_TRUE(till.waitForFinished(60000)) << "the program did not end";
    const QString report = QString::fromUtf8(till.readAllStandardOutput());
    EXPECT_EQ(till.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(till.exitCode(), 0) << report.toStdString() << till.readAllStandardError().toStdString();

    QStringList seen;
    QStringList notTheTills;
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype space = line.indexOf(u' ');
        ASSERT_GT(space, 0) << line.toStdString();
        seen << line.mid(space + 1);
        if (line.left(space) != QLatin1String("till"))
            notTheTills << line;
    }
    EXPECT_EQ(notTheTills, QStringList());
    EXPECT_EQ(seen, registeredNames());
}
// The screens use what the wiring put in; they put nothing in themselves.
class ScreensFillNoSeamTest : public logintest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(
            core::Json{{"recordsheetSaleBillcreate", true}, {"recordsheetSaleBackBillcreate", true}})));
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window.resize(1920, 1080);
        kit::Navigator::setGlobal(window.navigator());
    }
    void TearDown() override
    {
        while (window.navigator()->depth() > 0 && window.navigator()->pop()) {
        }
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        kit::Navigator::setGlobal(nullptr);
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }
    kit::MainWindow window;
};

TEST_F(ScreensFillNoSeamTest, BuildingTheScreensFillsNoSeam)
{
    model::OrderBillItem sold;
    sold.vchcode = QStringLiteral("870002");
    window.navigator()->push(new shell::HomeFrame);
    window.navigator()->push(new sale::BillEditSaleNormalPage);
    window.navigator()->push(new sale::BillEditSaleFreshPage);
    window.navigator()->push(new sale::BillEditSaleBackPage(sold));
    window.navigator()->push(new sale::BillEditSaleChangePage(sold));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The fixture's own request UI is in its slot; none holds the till's.
    EXPECT_EQ(seamsHolding(true), QStringList());
}
