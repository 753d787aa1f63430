// What a start tells the cashier unasked comes to the front: with the
// customer display on the till's screen lying over the till's window and
// holding the keyboard (as a click on it leaves it under a window manager),
// the start's notice of a member payment found booked, and its list of
// payments whose outcome is unknown ("未完成的支付"), raise the till's window
// and give it the keyboard, and a click of the X server's own pointer on the
// notice's button reaches it; so does the login screen's privacy notice
// ("温馨提示"). Each case starts its own Xvfb (no window manager) and runs
// itself again inside it.
#include "DamagedFile.h"
#include "OwnXvfb.h"
#include "ProbedDisplay.h"
#include "ScanPayScreens.h"
#include "TillWiring.h"

#include "checkout/MemberFlights.h"
#include "devices/display/DisplayProcess.h"
#include "devices/display/SecondaryScreen.h"
#include "localdb/GoodsSearchWorker.h"
#include "shell/home/LocalFilesScreens.h"
#include "backend/LoginUtil.h"
#include "login/SafeTipWidget.h"
#include "login/sync/InfoSyncRun.h"
#include "member/MemberPosts.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpCustomUtil.h"

#include <QAbstractButton>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tillwiring;
using devices::display::DisplayProcess;
using devices::display::SecondaryWindows;
using localdb::FlightState;
using localdb::PaymentInFlight;

namespace {

constexpr const char* kNoticeInsideXvfb = "TILL_TEST_NOTICE_INSIDE_XVFB";

// A renewal of 王芳's paid membership that an earlier run booked and could
// not tell: the start tells it ("知道了") and ends it.
PaymentInFlight renewalFoundBooked()
{
    member::MemberPost post;
    post.kind = member::MemberPostKind::Renewal;
    post.vipId = QStringLiteral("950001");
    PaymentInFlight r;
    r.kind = localdb::FlightKind::Member;
    r.code = QStringLiteral("renewal:950001");
    r.wayName = QStringLiteral("现金");
    r.amount = core::Decimal(99);
    r.state = FlightState::Paid;
    r.payload = checkout::memberFlightPayload(post.title(), post, std::nullopt, QString(), std::nullopt);
    r.payload["booked"] = core::Json{{"resolution", "付费会员续费：已入账"}, {"tookCash", false}, {"cashBoxFailed", false},
                                     {"cashBoxUnsure", false}, {"memberId", "950001"}};
    return r;
}

// A recharge taken by hand whose post never went: nothing to ask the back
// end, so the start lists it as of unknown outcome until the cashier says.
PaymentInFlight rechargeOfUnknownOutcome()
{
    PaymentInFlight r;
    r.kind = localdb::FlightKind::Member;
    r.code = QStringLiteral("recharge:950001");
    r.wayName = QStringLiteral("现金");
    r.amount = core::Decimal(100);
    r.state = FlightState::Unknown;
    r.payload = core::Json{{"title", "会员充值"}, {"byHand", true}};
    return r;
}

class NoticeOverTheDisplayTest : public TillWiringTest {
protected:
    void TearDown() override
    {
        display.uninstall();
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(3000);
        TillWiringTest::TearDown();
    }

    // The till program as the display, as main() installs it; it shares
    // this program's X server and shows when the home frame opens.
    void installDisplay()
    {
        ASSERT_NO_FATAL_FAILURE(display.install());
        settings::SettingDto s = settings::SpTool::getSetting();
        s.enableSecondScreen = true;
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(s)));
    }
    core::Json probe() { return display.probe(); }
    // xdotool's answer (trimmed), or "" when it failed.
    static QString xdotool(const QStringList& arguments)
    {
        QProcess run;
        run.start(QStringLiteral("xdotool"), arguments);
        if (!run.waitForFinished(10000) || run.exitCode() != 0)
            return {};
        const QString out = QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
        return out.isEmpty() ? QStringLiteral("ok") : out;
    }
    // The display's window as the X server has it, mapped.
    static QString displayWindow()
    {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--classname"), QStringLiteral("^till$")});
        return found.split(QLatin1Char('\n')).value(0);
    }

    // The display over the till's window with the keyboard, as a click on it
    // leaves it where a window manager raises what is clicked.
    void putDisplayOnTop()
    {
        const QString id = displayWindow();
        ASSERT_FALSE(id.isEmpty() || id == QLatin1String("ok")) << "the X server has no display window";
        ASSERT_FALSE(xdotool({QStringLiteral("windowraise"), id}).isEmpty());
        ASSERT_FALSE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}).isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !window->isActiveWindow(); }, 5000)) << "the till kept the keyboard";
    }

    // A click of the X server's pointer in the middle of `button`: it goes to
    // whichever window lies on top there.
    void clickWithThePointer(QAbstractButton* button, const QRect& displayAt)
    {
        const QPoint target = button->mapToGlobal(button->rect().center());
        // Otherwise the click would prove nothing.
        ASSERT_TRUE(displayAt.contains(target)) << "the button at " << target.x() << "," << target.y()
                                                << " lies outside the display";
        // Not "--sync": it can wait for good for a move it missed; the X
        // server takes the move and the click in their order all the same.
        ASSERT_FALSE(xdotool({QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y()),
                              QStringLiteral("click"), QStringLiteral("1")})
                         .isEmpty());
    }

    // The display started by a first home and shown over the middle of the
    // screen: where it lies.
    void startDisplay(QRect& displayAt)
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) << "xdotool is not installed";
        ASSERT_NO_FATAL_FAILURE(installDisplay());
        window->move(0, 0);
        openHome();
        ASSERT_TRUE(waitUntil([&] { return display->connected(); }, 30000)) << "the display did not start";
        core::Json shown;
        ASSERT_TRUE(waitUntil([&] { return (shown = probe()).value("visible", false); }, 20000)) << shown.dump();
        ASSERT_TRUE(waitUntil([&] { return !displayWindow().isEmpty(); }, 20000)) << "the X server has no display window";
        const core::Json at = shown["geometry"];
        displayAt = QRect(at[0].get<int>(), at[1].get<int>(), at[2].get<int>(), at[3].get<int>());
    }

    testsupport::ProbedDisplay display;
};

} // namespace

TEST_F(NoticeOverTheDisplayTest, AStartNoticeComesToTheFrontOverTheDisplay)
{
    if (qEnvironmentVariableIsEmpty(kNoticeInsideXvfb)) {
        testsupport::OwnXvfb server;
        const QString why = server.start();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        testsupport::runCaseInside(server.display(), kNoticeInsideXvfb);
        return;
    }
    // The unknown one is listed once the start's questions are over.
    ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::flightCheckLimitMs, 300)));
    QRect displayAt;
    ASSERT_NO_FATAL_FAILURE(startDisplay(displayAt));

    const struct {
        const char* what;
        PaymentInFlight (*record)();
        const char* button;
        FlightState after; // the record once the button was pressed
    } cases[] = {
        {"a member payment found booked", renewalFoundBooked, "知道了", FlightState::Saved},
        {"a payment of unknown outcome", rechargeOfUnknownOutcome, "稍后处理", FlightState::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(putDisplayOnTop());
        const auto begun = localdb::PaymentsInFlight::begin(c.record());
        ASSERT_TRUE(begun.ok());
        const qint64 id = begun.value();

        // The next start: its check finds the record and tells the cashier.
        while (window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
        openHome();
        QAbstractButton* button = testsupport::buttonShown(window.get(), QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr) << "no notice came";
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 5000)) << "the till's window has no keyboard";
        QSignalSpy pressed(button, &QAbstractButton::clicked);
        ASSERT_NO_FATAL_FAILURE(clickWithThePointer(button, displayAt));
        EXPECT_TRUE(waitUntil([&] { return pressed.count() == 1; }, 5000)) << "the click landed on the display";

        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        std::optional<PaymentInFlight> now;
        EXPECT_TRUE(waitUntil([&] {
            const auto read = localdb::PaymentsInFlight::byId(db, id);
            now = read.ok() ? read.value() : std::nullopt;
            return now && now->state == c.after;
        }, 5000));
        if (now && now->open()) {
            ASSERT_TRUE(localdb::PaymentsInFlight::resolve(id, FlightState::Cancelled, QStringLiteral("test")).ok());
        }
        settle();
    }
}

// The privacy notice of a login screen opened while the display lies on top
// with the keyboard (after a logout), and of one that logs in by itself: its
// notice stays over the home frame the login opens.
TEST_F(NoticeOverTheDisplayTest, ThePrivacyNoticeComesToTheFrontOverTheDisplay)
{
    if (qEnvironmentVariableIsEmpty(kNoticeInsideXvfb)) {
        testsupport::OwnXvfb server;
        const QString why = server.start();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        testsupport::runCaseInside(server.display(), kNoticeInsideXvfb);
        return;
    }
    login::InfoSyncRun::setDefaultCloseDelayMsForTests(10);
    QRect displayAt;
    ASSERT_NO_FATAL_FAILURE(startDisplay(displayAt));

    const struct {
        const char* what;
        bool autoLogin;
    } cases[] = {
        {"a login screen", false},
        {"an automatic login", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveAutoLogin(c.autoLogin)));
        ASSERT_NO_FATAL_FAILURE(putDisplayOnTop());
        // The login screen in place of everything, as a logout opens it.
        backend::LoginUtil::loginOut(window.get());
        const QPointer<login::SafeTipWidget> notice = waitFor<login::SafeTipWidget>(20000);
        ASSERT_TRUE(notice) << "no privacy notice";
        if (c.autoLogin) {
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<shell::HomeFrame*>(window->navigator()->topPage()); }, 30000))
                << toasts().join(u'|').toStdString();
            ASSERT_TRUE(notice && notice->isVisible()) << "the notice went with the login screen";
        }
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 5000)) << "the till's window has no keyboard";
        QSignalSpy pressed(notice->agreeButton(), &QAbstractButton::clicked);
        ASSERT_NO_FATAL_FAILURE(clickWithThePointer(notice->agreeButton(), displayAt));
        EXPECT_TRUE(waitUntil([&] { return pressed.count() == 1; }, 5000)) << "the click landed on the display";
        EXPECT_TRUE(waitUntil([&] { return !notice || !notice->isVisible(); }, 5000)) << "the notice stayed";
        settle();
    }
}

// The report of the profile's database found damaged and mended as a home
// opens: it comes unasked, as the start's other notices do.
TEST_F(NoticeOverTheDisplayTest, TheMendReportComesToTheFrontOverTheDisplay)
{
    if (qEnvironmentVariableIsEmpty(kNoticeInsideXvfb)) {
        testsupport::OwnXvfb server;
        const QString why = server.start();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        testsupport::runCaseInside(server.display(), kNoticeInsideXvfb);
        return;
    }
    QRect displayAt;
    ASSERT_NO_FATAL_FAILURE(startDisplay(displayAt));
    ASSERT_NO_FATAL_FAILURE(putDisplayOnTop());

    // The next home finds the profile's database damaged on the disk.
    localdb::GoodsSearchWorker::instance().close();
    localdb::DatabaseHelper::instance().close();
    const QString path = localdb::DatabaseHelper::filePath(QStringLiteral("100001"));
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    ASSERT_NO_FATAL_FAILURE(testsupport::damageFile(path, testsupport::Damage::RandomBytes));
    openHome();
    QAbstractButton* button = testsupport::buttonShown(window.get(), shell::LocalFilesScreens::kReportButton);
    ASSERT_NE(button, nullptr) << "no report came";
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 5000)) << "the till's window has no keyboard";
    QSignalSpy pressed(button, &QAbstractButton::clicked);
    ASSERT_NO_FATAL_FAILURE(clickWithThePointer(button, displayAt));
    EXPECT_TRUE(waitUntil([&] { return pressed.count() == 1; }, 5000)) << "the click landed on the display";
}
