// The customer display on the till's only screen hides no control of the
// till, also on an X server without a window manager (a till without a
// desktop), where nothing honours the display's stays-on-bottom hint. The
// case starts its own Xvfb and runs itself again inside it: there the
// checkout is open, the display (the till program as window 1) shows over
// the middle of the screen, and a click of the X server's own pointer on
// "现金" reaches the checkout, not the display.
#include "ChildTest.h"
#include "SaleScreensFixture.h"

#include "checkout/CheckoutDialog.h"
#include "checkout/PaymentPanel.h"
#include "devices/display/DisplayProcess.h"
#include "devices/display/SecondaryScreen.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

using devices::display::DisplayProcess;
using devices::display::SecondaryWindows;

namespace {

constexpr const char* kInsideXvfb = "TILL_TEST_INSIDE_XVFB";

// An X server of its own on a display number it picks itself; it ends with
// the object.
class OwnXvfb {
public:
    // Empty when it runs; else why it could not start.
    QString start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return QStringLiteral("Xvfb is not installed");
        // -displayfd: the server picks a free display number and writes it.
        server_.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000))
            return QStringLiteral("Xvfb did not start: ") + server_.errorString();
        QDeadlineTimer deadline(20000);
        while (!server_.canReadLine() && server_.state() == QProcess::Running && !deadline.hasExpired())
            server_.waitForReadyRead(200);
        const QByteArray line = server_.readLine().trimmed();
        bool ok = false;
        const int number = line.toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        display_ = QStringLiteral(":%1").arg(number);
        return {};
    }
    QString display() const { return display_; }
    ~OwnXvfb()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(5000);
        }
    }

private:
    QProcess server_;
    QString display_;
};

class DisplayOverTheTillTest : public SaleScreensFixture {
protected:
    void TearDown() override
    {
        SecondaryWindows::setFacility(nullptr);
        SecondaryWindows::resetForTests();
        display.reset();
        SaleScreensFixture::TearDown();
    }

    // The till program as the display, as main() installs it; it shares the
    // X server of this program.
    void startDisplay()
    {
        ASSERT_TRUE(displayHome.isValid());
        display = std::make_shared<DisplayProcess>();
        display->setProgram(QStringLiteral(TILL_EXECUTABLE));
        QProcessEnvironment env;
        env.insert(QStringLiteral("TILL_DISPLAY_PROBE"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), displayHome.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), displayHome.filePath(QStringLiteral("cache")));
        display->setExtraEnvironment(env);
        SecondaryWindows::setFacility(display);
        SecondaryWindows::resetForTests();
    }
    core::Json probe()
    {
        QSignalSpy replies(display.get(), &DisplayProcess::replied);
        display->invoke(QStringLiteral("_probe"), core::Json::object());
        if (!replies.wait(10000))
            return core::Json::object();
        return replies.takeFirst().at(0).value<core::Json>();
    }
    // The display's window as the X server has it: mapped and viewable.
    bool displayMapped()
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--classname"), QStringLiteral("^till$")});
        return search.waitForFinished(10000) && search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
    }

    // Runs this case again inside the X server, on the xcb platform.
    void runInside(const QString& xDisplay)
    {
        QProcess inside;
        QProcessEnvironment env = testsupport::childTestEnvironment();
        env.insert(QStringLiteral("DISPLAY"), xDisplay);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QString::fromLatin1(kInsideXvfb), QStringLiteral("1"));
        inside.setProcessEnvironment(env);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        inside.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()),
                                                                 QString::fromLatin1(info->name()))});
        ASSERT_TRUE(inside.waitForFinished(180000)) << "the run inside Xvfb did not end";
        const QString output = QString::fromLocal8Bit(inside.readAll());
        EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
    }

    QTemporaryDir displayHome;
    std::shared_ptr<DisplayProcess> display;
};

} // namespace

TEST_F(DisplayOverTheTillTest, AClickOnACheckoutControlUnderTheDisplayReachesTheCheckout)
{
    if (qEnvironmentVariableIsEmpty(kInsideXvfb)) {
        OwnXvfb server;
        const QString why = server.start();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        runInside(server.display());
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) << "xdotool is not installed";

    // The till fills the one screen; its sale screen's new bill starts the
    // display, then the checkout opens.
    startDisplay();
    window->move(0, 0);
    openNormal();
    ringUp();
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->rules().paymentList.size(), 2u);
    ASSERT_TRUE(dialog->rules().paymentList[1].isSelected); // the aggregated way first
    QWidget* cash = dialog->panel()->wayButton(0);
    ASSERT_NE(cash, nullptr);
    ASSERT_EQ(cash->findChild<QLabel*>(QStringLiteral("wayName"))->text(), QStringLiteral("现金"));

    // The display shown, as the home does with it switched on.
    ASSERT_TRUE(waitUntil([&] { return display->connected(); }, 30000)) << "the display did not start";
    SecondaryWindows::showSecondaryWindow();
    core::Json shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = probe()).value("visible", false); }, 20000)) << shown.dump();
    ASSERT_TRUE(waitUntil([&] { return displayMapped(); }, 20000)) << "the X server has no display window";
    const core::Json at = shown["geometry"];
    const QRect displayAt(at[0].get<int>(), at[1].get<int>(), at[2].get<int>(), at[3].get<int>());
    const QPoint target = cash->mapToGlobal(cash->rect().center());
    // Otherwise the click would prove nothing.
    ASSERT_TRUE(displayAt.contains(target)) << "现金 at " << target.x() << "," << target.y() << " outside the display";

    // The X server's own pointer: the click goes to whichever window lies on top there.
    QSignalSpy clicked(qobject_cast<QAbstractButton*>(cash), &QAbstractButton::clicked);
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                              QString::number(target.x()), QString::number(target.y()),
                                              QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    EXPECT_TRUE(waitUntil([&] { return clicked.count() == 1; }, 5000)) << "the click landed on the display";
    EXPECT_TRUE(waitUntil([&] { return dialog->rules().paymentList[0].isSelected; }, 5000));
}
