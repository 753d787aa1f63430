/*
 * Exercises the path of an exception from where it is caught to a crash record on the report
 * channel and in the back end's error log. The fixture puts a recording channel in place and runs
 * a simulated back end; the tests then raise errors directly, from a worker thread, during a
 * guarded start, inside event delivery and on termination. Both outlets carry the same doubly
 * encoded JSON text, which the tests decode before looking at fields. Posting needs a global
 * navigator and finishes later than the report call, so tests that look at posts open a window
 * first and wait for the request or for posting() to turn false.
 */
#include "LoginSimFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "shell/Application.h"
#include "shell/ErrorHook.h"
#include "shell/KeyboardHidden.h"
#include "shell/StartUp.h"

#include <QLabel>
#include <QRegularExpression>
#include <exception>
#include <stdexcept>
#include <thread>

using namespace logintest;
using shell::BuglyPlugin;

namespace {

// Keeps the calls in arrival order, so a test can both count them and pick one by index. It does
// nothing else with them, and a report made on a channel road shows up here without a wait.
struct RecordingChannel : shell::CrashReportChannel {
    void invoke(const QString& method, const std::map<QString, QString>& arguments) override
    {
        calls.push_back({method, arguments});
    }
    std::vector<std::pair<QString, std::map<QString, QString>>> calls;
};

// The throw sits in a function of its own that the death test calls from a noexcept lambda: the
// exception cannot leave the lambda, so the language ends the program through std::terminate.
[[noreturn]] void throwOutOfRange()
{
    throw std::out_of_range("escaped");
}

class ErrorHookTest : public logintest::SimTest {
protected:
    void SetUp() override
    {
        logintest::SimTest::SetUp();
        // A process-wide flag that ends up in the record's "debug" field; the key test expects the
        // text "false".
        shell::Application::debug = false;
        // Only the address of a fixture member is handed over, so TearDown has to take it back
        // before the fixture dies.
        shell::setCrashReportChannel(&channel);
    }
    void TearDown() override
    {
        // A post may still be running when the test body ends. It is given time to finish while
        // the channel, the navigator and the simulator it relies on are still there.
        waitUntil([] { return !BuglyPlugin::posting(); });
        shell::setCrashReportChannel(nullptr);
        // Cleared before the window goes, or the global pointer would be left aiming at the
        // navigator of a destroyed window.
        kit::Navigator::setGlobal(nullptr);
        window.reset();
        logintest::SimTest::TearDown();
    }
    // Not part of SetUp, because without a global navigator a report reaches the channel but is
    // not posted, and one test checks just that.
    void openWindow()
    {
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->navigator()->push(new QLabel(QStringLiteral("home")));
    }
    // Undoes both encodings. The wire text is a JSON string whose content is itself JSON:
    // "{\"type\":\"int\"}" parses first to the text {"type":"int"} and only then to an object. A
    // call without the "error" argument makes at() throw, which fails the test.
    static core::Json recordOf(const std::pair<QString, std::map<QString, QString>>& call)
    {
        const QString wire = call.second.at(QStringLiteral("error"));
        return core::Json::parse(core::Json::parse(wire.toStdString()).get<std::string>());
    }
    // Counts the stack lines in a description. The multiline option lets ^ match after every line
    // break, so a leading context line is passed over: "caught ...\n#0 a\n#1 b" gives 2.
    static int frameCount(const core::Json& record)
    {
        static const QRegularExpression frame(QStringLiteral("^#\\d+ \\S"), QRegularExpression::MultilineOption);
        return static_cast<int>(QString::fromStdString(record["description"]).count(frame));
    }
    RecordingChannel channel;
    std::unique_ptr<kit::MainWindow> window;
};

} // namespace

TEST_F(ErrorHookTest, CrashRecordKeysAndWireForm)
{
    // The quotes in the title must survive two rounds of escaping, which the round trip further
    // down confirms.
    const auto record = BuglyPlugin::crashRecord("std::runtime_error", "say \"hi\"", "");
    std::vector<std::string> keys;
    for (const auto& [k, v] : record.items()) {
        keys.push_back(k);
        EXPECT_TRUE(v.is_string()) << k;
    }
    // The expected order is not alphabetical, so the comparison holds only while the record keeps
    // its keys in the order they were inserted.
    EXPECT_EQ(keys, (std::vector<std::string>{"proflileId", "debug", "type", "title", "description"}));
    EXPECT_EQ(record["proflileId"], ""); // before any login
    EXPECT_EQ(record["debug"], "false");

    const QString wire = BuglyPlugin::wireForm(record);
    ASSERT_TRUE(wire.startsWith('"'));
    ASSERT_TRUE(wire.endsWith('"'));
    // On the wire the inner quotes carry a backslash, which shows that the object was turned into
    // text and then encoded once more as a string.
    EXPECT_TRUE(wire.contains(QStringLiteral("\\\"proflileId\\\"")));
    // Decoding it twice gives the record back.
    const auto text = core::Json::parse(wire.toStdString());
    ASSERT_TRUE(text.is_string());
    EXPECT_EQ(core::Json::parse(text.get<std::string>()), record);

    // The profile id is looked up when a record is built: the same call gave an empty id before
    // the login.
    loginAs();
    EXPECT_EQ(BuglyPlugin::crashRecord("t", "x", "")["proflileId"], "100001");
}

TEST_F(ErrorHookTest, WindowsRoadReportsToNoChannel)
{
    kit::ScopedPlatform windows(kit::Platform::Windows);
    BuglyPlugin::exceptionReport(std::runtime_error("boom"));
    EXPECT_TRUE(channel.calls.empty());
}

TEST_F(ErrorHookTest, AndroidRoadHandsTheWireTextToTheChannel)
{
    kit::ScopedPlatform android(kit::Platform::Android);
    BuglyPlugin::exceptionReport(std::runtime_error("boom"));
    // Checked without waiting, so the channel has to be called before exceptionReport returns.
    ASSERT_EQ(channel.calls.size(), 1u);
    EXPECT_EQ(channel.calls[0].first, QStringLiteral("bugly_exception_report"));
    const QString wire = channel.calls[0].second.at(QStringLiteral("error"));
    const auto record = core::Json::parse(core::Json::parse(wire.toStdString()).get<std::string>());
    EXPECT_EQ(record["type"], "std::runtime_error");
    EXPECT_EQ(record["title"], "boom");
    EXPECT_EQ(record["description"], ""); // no stack
    // No navigator yet: nothing is posted.
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog").empty());
}

TEST_F(ErrorHookTest, PostsTheWireTextToTheErrorLog)
{
    loginAs();
    // The window brings the global navigator that posting depends on.
    openWindow();
    BuglyPlugin::exceptionReport(std::logic_error("bad"));
    ASSERT_TRUE(waitUntil([&] { return !sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog").empty(); }));
    const auto posted = testsupport::requestTo(sim(), "/sale/shopsale/systemConfig/addPosErrorLog", 0);
    // The request body is the quoted wire text itself, not an object wrapped around it.
    EXPECT_EQ(posted.body.front(), '"');
    EXPECT_EQ(posted.body.back(), '"');
    const auto record = core::Json::parse(core::Json::parse(posted.body).get<std::string>());
    EXPECT_EQ(record["type"], "std::logic_error");
    EXPECT_EQ(record["proflileId"], "100001");
}

TEST_F(ErrorHookTest, AReportFromAnotherThreadIsPostedFromTheApplicationsThread)
{
    loginAs();
    openWindow();
    std::thread worker([] { BuglyPlugin::exceptionReport(std::runtime_error("in a worker")); });
    // The application's thread is blocked here, so the report must return in the worker without
    // waiting for that thread. The post can go out only after the join.
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return !sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog").empty(); }));
    const auto posted = testsupport::requestTo(sim(), "/sale/shopsale/systemConfig/addPosErrorLog", 0);
    EXPECT_EQ(core::Json::parse(core::Json::parse(posted.body).get<std::string>())["title"], "in a worker");
}

TEST_F(ErrorHookTest, ReportsWaitTheirTurnWhileAPostIsInFlight)
{
    kit::ScopedPlatform android(kit::Platform::Android);
    loginAs();
    openWindow();
    // Posts to the error log now meet a fault, and the queue has to move on to the next report all
    // the same.
    sim().setFault("/sale/shopsale/systemConfig/addPosErrorLog", backendsim::Fault{500, "", 150, -1});
    BuglyPlugin::exceptionReport(std::runtime_error("first"));
    // Already true when the first report returns, so the four that follow arrive while it still
    // counts as in flight.
    ASSERT_TRUE(BuglyPlugin::posting());
    BuglyPlugin::exceptionReport(std::runtime_error("second"));
    BuglyPlugin::exceptionReport(std::logic_error("third"));
    // A report equal to one in flight or waiting (a failing post reporting
    // itself, say) is not queued again: it would never end.
    BuglyPlugin::exceptionReport(std::runtime_error("first"));
    BuglyPlugin::exceptionReport(std::runtime_error("second"));
    ASSERT_TRUE(waitUntil([] { return !BuglyPlugin::posting(); }));
    std::vector<std::string> titles;
    for (const auto& posted : sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog"))
        titles.push_back(core::Json::parse(core::Json::parse(posted.body).get<std::string>())["title"]);
    // Five reports, two of them repeats, leave three posts in order of arrival. Repeats are
    // dropped for posting only; the channel count below includes them.
    EXPECT_EQ(titles, (std::vector<std::string>{"first", "second", "third"}));
    // Every report still reached the channel.
    EXPECT_EQ(channel.calls.size(), 5u);
}

TEST_F(ErrorHookTest, GuardedStartHooksErrorsBeforeTheWelcomeRuns)
{
    kit::ScopedPlatform android(kit::Platform::Android);
    loginAs();
    const auto previousTerminate = std::get_terminate();
    shell::StartUpSteps steps;
    steps.initApplication = [](QWidget*) {};
    steps.initLoginCenter = [] {};
    // The co_return is never reached, but it makes the lambda a coroutine. The exception is
    // therefore kept in the task and comes out where the start-up awaits it, not at the call.
    steps.openPreferences = []() -> QCoro::Task<void> {
        throw std::runtime_error("preferences unreadable");
        co_return;
    };
    steps.initHttp = [] {};
    steps.initScanner = [] {};
    steps.loginPage = [] { return new QLabel(QStringLiteral("login")); };
    window = shell::startGuarded(std::move(steps));
    // The outcomes are kept in variables and checked only after the handlers are put back. A
    // failing ASSERT returns at once and would otherwise leave process-wide hooks in place for
    // later tests.
    const bool reported = waitUntil([&] { return !channel.calls.empty(); });
    const bool terminateHooked = std::get_terminate() != previousTerminate;
    shell::setStartUpErrorHandler({});
    std::set_terminate(previousTerminate);

    EXPECT_TRUE(shell::TextInputBinding::installed());
    EXPECT_TRUE(terminateHooked);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(reported);
    const auto record = recordOf(channel.calls.front());
    EXPECT_EQ(record["type"], "std::runtime_error");
    EXPECT_EQ(record["title"], "preferences unreadable");
    EXPECT_GT(frameCount(record), 2) << record["description"];
    // The login screen came first, so the root navigator was there to post it.
    ASSERT_TRUE(waitUntil([] { return !BuglyPlugin::posting(); }));
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog").size(), 1u);
}

TEST_F(ErrorHookTest, NotifyReportsWhatEscapesAHandlerAndCarriesOn)
{
    kit::ScopedPlatform android(kit::Platform::Android);
    // Offers three outcomes by event type: a standard exception, a thrown int and a normal true. A
    // local class cannot carry Q_OBJECT, so its meta object names it QObject, which is the name
    // the descriptions below contain.
    struct Thrower : QObject {
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                throw std::invalid_argument("bad input");
            if (e->type() == QEvent::User + 1)
                throw 42;
            if (e->type() == QEvent::User + 2)
                return true;
            return QObject::event(e);
        }
    } target;
    // Sends the event through the guard. The result is the handler's own, or false when something
    // escaped from it.
    const auto deliver = [&](QEvent::Type type) {
        QEvent event(type);
        return shell::GuardedApplication::deliverGuarded(&target, &event,
                                                         [&] { return QCoreApplication::sendEvent(&target, &event); });
    };
    EXPECT_FALSE(deliver(QEvent::User));
    EXPECT_FALSE(deliver(QEvent::Type(QEvent::User + 1)));
    EXPECT_TRUE(deliver(QEvent::Type(QEvent::User + 2)));

    // The handled third event adds no report, and its true result shows that delivery still works
    // after two escapes.
    ASSERT_EQ(channel.calls.size(), 2u);
    const auto thrown = recordOf(channel.calls[0]);
    EXPECT_EQ(thrown["type"], "std::invalid_argument");
    EXPECT_EQ(thrown["title"], "bad input");
    const QString description = QString::fromStdString(thrown["description"]);
    // One line of context comes before the frames. QEvent::User has a name to print; User + 1 is
    // 1001 and has none, so the number stands there instead.
    EXPECT_TRUE(description.startsWith(QStringLiteral("caught delivering event User to QObject\n#0 "))) << thrown["description"];
    EXPECT_GT(frameCount(thrown), 2);
    const auto odd = recordOf(channel.calls[1]);
    // A thrown int has no what() text, so the title falls back to a fixed one while the type is
    // still named.
    EXPECT_EQ(odd["type"], "int");
    EXPECT_EQ(odd["title"], "unknown error");
    EXPECT_TRUE(QString::fromStdString(odd["description"]).startsWith(QStringLiteral("caught delivering event 1001 to QObject")));
}

TEST_F(ErrorHookTest, TerminationReportLetsItsPostGoOutFirst)
{
    loginAs();
    openWindow();
    sim().setFault("/sale/shopsale/systemConfig/addPosErrorLog", backendsim::Fault{500, "", 300, -1});
    try {
        throw std::length_error("too long");
    } catch (...) {
        // Takes no argument, so the exception has to be the one being handled; the call belongs
        // inside the catch block.
        shell::ExceptionReportUtil::reportTermination();
    }
    // Back only once the post went out: the program ends right after.
    EXPECT_FALSE(BuglyPlugin::posting());
    const auto posted = sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog");
    ASSERT_EQ(posted.size(), 1u);
    const auto record = core::Json::parse(core::Json::parse(posted.front().body).get<std::string>());
    EXPECT_EQ(record["type"], "std::length_error");
    EXPECT_EQ(record["title"], "too long");
    EXPECT_GT(frameCount(record), 2);
}

// Uses no fixture, as the child process dies before any teardown. The expected output is the type
// and message, then frame lines numbered from #0, with at least #1 after it.
TEST(ErrorHookDeathTest, TerminationIsReportedWithItsStack)
{
    // In this style the child runs the test program anew up to the death statement instead of
    // going on from a bare fork, which suits a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The record goes to the error output too: the process ends before
    // anything else could carry it.
    EXPECT_DEATH(
        {
            kit::ScopedPlatform android(kit::Platform::Android);
            shell::ExceptionReportUtil::initExceptionCatchConfig();
            []() noexcept { throwOutOfRange(); }();
        },
        "std::out_of_range: escaped\n#0 [^\n]+\n#1 ");
}
