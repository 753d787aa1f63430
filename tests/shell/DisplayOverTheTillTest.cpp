// The customer display on the till's only screen hides no control of the
// till, also on an X server without a window manager (a till without a
// desktop), where nothing honours the display's stays-on-bottom hint. The
// case starts its own Xvfb and runs itself again inside it: there the
// checkout is open, the display (the till program as window 1) shows over
// the middle of the screen, and a click of the X server's own pointer on
// "现金" reaches the checkout, not the display.
#include "OwnXvfb.h"
#include "ProbedDisplay.h"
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

class DisplayOverTheTillTest : public SaleScreensFixture {
protected:
    void TearDown() override
    {
        display.uninstall();
        SaleScreensFixture::TearDown();
    }

    // The till program as the display, as main() installs it; it shares the
    // X server of this program.
    void startDisplay()
    {
        ASSERT_NO_FATAL_FAILURE(display.install());
    }
    core::Json probe() { return display.probe(); }
    // The display's window as the X server has it: mapped and viewable.
    bool displayMapped()
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--classname"), QStringLiteral("^till$")});
        return search.waitForFinished(10000) && search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
    }

    testsupport::ProbedDisplay display;
};

} // namespace

TEST_F(DisplayOverTheTillTest, AClickOnACheckoutControlUnderTheDisplayReachesTheCheckout)
{
    if (qEnvironmentVariableIsEmpty(kInsideXvfb)) {
        testsupport::OwnXvfb server;
        const QString why = server.start();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        testsupport::runCaseInside(server.display(), kInsideXvfb);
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
