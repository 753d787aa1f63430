/*
 * Turns uncaught exceptions into JSON crash records and sends them by two roads: a one-at-a-time
 * queue to the back end's error log and, off Windows, an installed report channel. An exception
 * escaping an event handler is caught around the delivery and the event loop goes on; one that
 * reaches std::terminate is printed and posted before the program aborts. The queue has no lock,
 * so reports from other threads are first passed to the application's thread. startGuarded
 * installs the handlers before it builds the window, so a failure during the build is covered too.
 */
#include "shell/ErrorHook.h"

#include "backend/ShopConfigModel.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "settings/SpTool.h"
#include "shell/Application.h"
#include "shell/KeyboardHidden.h"
#include "shell/StartUp.h"

#include "kit/nav/MainWindow.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaEnum>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <deque>
#include <typeinfo>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define TILL_HAVE_BACKTRACE 1
#endif

namespace shell {

namespace {

// Not owned: the channel must outlive its registration or be replaced by null, which switches this
// road off.
CrashReportChannel* g_channel = nullptr;

// A report may come before a login or while the settings cannot be read; the empty id keeps that
// failure from replacing the error being reported.
QString profileIdOfLogin()
{
    try {
        return settings::SpTool::getLoginUser().profileId.value_or(QString());
    } catch (...) {
        return {};
    }
}

QString demangledName(const char* mangled)
{
    int status = 0;
    // The result is allocated with malloc, hence std::free below. A name that cannot be demangled
    // is used as it stands.
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && readable ? readable : mangled);
    std::free(readable);
    return name;
}

// The run-time type of the exception being handled, inside a catch (...).
QString currentExceptionTypeName()
{
    // Also names thrown values that are not a std::exception, such as an int.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangledName(type->name()) : QStringLiteral("unknown");
}

// "module(_ZN4core3fooEv+0x1f) [0x…]" with the function name made readable.
QString readableStackFrame(const char* frame)
{
    QString line = QString::fromUtf8(frame);
    const qsizetype open = line.indexOf(QLatin1Char('('));
    if (open < 0)
        return line;
    // In "till(_ZN1a1fEv+0x1f)" open is 4 and end is 14, so the 9 characters between them are
    // replaced by "a::f()". Without an offset the name ends at ")".
    qsizetype end = line.indexOf(QLatin1Char('+'), open);
    if (end < 0)
        end = line.indexOf(QLatin1Char(')'), open);
    // An empty name, as in "till(+0x1f)", gives end = open + 1 and a missing ")" gives -1; both
    // leave the line unchanged.
    if (end <= open + 1)
        return line;
    const QString mangled = line.mid(open + 1, end - open - 1);
    line.replace(open + 1, mangled.size(), demangledName(mangled.toUtf8().constData()));
    return line;
}

// Also false while no application object exists; exceptionReport then skips the post.
bool onApplicationThread()
{
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The posts to the error log, one at a time; touched on the application's
// thread only.
struct ErrorLogQueue {
    // Stays true while sendErrorLogs is suspended, which keeps queueErrorLog from starting a
    // second loop beside it.
    bool sending = false;
    // The record already taken off waiting, kept so that a duplicate of it is still recognised.
    QString inFlight;
    std::deque<QString> waiting;
};

ErrorLogQueue& errorLogQueue()
{
    static ErrorLogQueue queue;
    return queue;
}

// One coroutine empties the queue. While a post is awaited control goes back to the event loop,
// and records queued meanwhile are picked up by the same loop.
QCoro::Task<void> sendErrorLogs()
{
    ErrorLogQueue& queue = errorLogQueue();
    queue.sending = true;
    while (!queue.waiting.empty()) {
        queue.inFlight = queue.waiting.front();
        queue.waiting.pop_front();
        // The context is taken when the record's turn comes: the page it was
        // reported on may be gone by then.
        QObject* context = nullptr;
        // Falls back to the navigator while it has no top page; the context stays null if the
        // navigator has gone since the record was queued.
        if (auto* nav = Application::navigator())
            context = nav->top() ? static_cast<QObject*>(nav->top()) : nav;
        // Failures are caught inside the loop, so a lost post neither holds up the records behind
        // it nor leaves sending set.
        try {
            // The result is neither waited for by the reporter nor inspected.
            co_await backend::ShopConfigModel::addPosErrorLog(context, queue.inFlight);
        } catch (const std::exception& e) {
            // Not reported again: that could go on for ever.
            qWarning("posting a crash record failed: %s", e.what());
        } catch (...) {
            qWarning("posting a crash record failed");
        }
    }
    queue.inFlight.clear();
    queue.sending = false;
}

void queueErrorLog(const QString& wire)
{
    if (!Application::navigator())
        return;
    ErrorLogQueue& queue = errorLogQueue();
    // Records are compared as whole texts: the same error with a different stack counts as a new
    // one.
    if ((queue.sending && queue.inFlight == wire)
        || std::find(queue.waiting.begin(), queue.waiting.end(), wire) != queue.waiting.end())
        return;
    // The record on its way is not counted, so at most 33 are held; when full, the newest report
    // is the one dropped.
    if (static_cast<int>(queue.waiting.size()) >= BuglyPlugin::kMaxWaiting) {
        qWarning("crash record not posted: %d are waiting", BuglyPlugin::kMaxWaiting);
        return;
    }
    // Pushed before the start, because sendErrorLogs runs at once up to its first suspension and
    // looks at the queue there.
    queue.waiting.push_back(wire);
    if (!queue.sending)
        sendErrorLogs();
}

[[noreturn]] void terminateWithReport()
{
    // The exchange lets one caller in, even when two threads terminate together; a later entry
    // goes straight to abort.
    static std::atomic<bool> entered{false};
    // A failure inside the report ends the program at once.
    if (!entered.exchange(true)) {
        try {
            ExceptionReportUtil::reportTermination();
        } catch (...) {
        }
    }
    // A terminate handler must not return.
    std::abort();
}

} // namespace

void setCrashReportChannel(CrashReportChannel* channel)
{
    g_channel = channel;
}

// Must not be inlined: the loop below counts on this function having a frame of its own.
[[gnu::noinline]] QString captureStack(int skip)
{
#ifdef TILL_HAVE_BACKTRACE
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    char** symbols = backtrace_symbols(frames, count);
    QStringList lines;
    // Frame 0 is this function. With skip 1 and 10 frames caught, frames 2 to 9 are listed as #0
    // to #7; a negative skip counts as 0.
    for (int i = 1 + std::max(skip, 0); i < count; ++i) {
        const QString frame = symbols ? readableStackFrame(symbols[i])
                                      : QStringLiteral("[0x%1]").arg(reinterpret_cast<quintptr>(frames[i]), 0, 16);
        lines << QStringLiteral("#%1 %2").arg(lines.size()).arg(frame);
    }
    // The array and its strings are one allocation, so a single free releases them; null is
    // allowed.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#else
    Q_UNUSED(skip);
    return {};
#endif
}

core::Json BuglyPlugin::crashRecord(const QString& type, const QString& title, const QString& description)
{
    core::Json record = core::Json::object();
    record["proflileId"] = profileIdOfLogin().toStdString();
    record["debug"] = Application::debug ? "true" : "false";
    record["type"] = type.toStdString();
    record["title"] = title.toStdString();
    record["description"] = description.toStdString();
    return record;
}

QString BuglyPlugin::wireForm(const core::Json& record)
{
    const core::Json asText = record.dump();
    return QString::fromStdString(asText.dump());
}

QString BuglyPlugin::typeName(const std::exception& error)
{
    // Through the reference typeid gives the type of the object actually thrown, not
    // std::exception.
    return demangledName(typeid(error).name());
}

bool BuglyPlugin::posting()
{
    const ErrorLogQueue& queue = errorLogQueue();
    return queue.sending || !queue.waiting.empty();
}

void BuglyPlugin::exceptionReport(const QString& type, const QString& title, const QString& stack)
{
    // Built as text on the reporting thread; the lambda below holds a copy, so nothing refers to
    // the error after the return.
    const QString wire = wireForm(crashRecord(type, title, stack));
    // The request layer lives on the application's thread; a report from
    // another thread is posted from there.
    if (onApplicationThread())
        queueErrorLog(wire);
    else if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [wire] { queueErrorLog(wire); }, Qt::QueuedConnection);
    // Called on the reporting thread, unlike the post, so a channel must cope with calls from
    // other threads.
    if (!kit::PlatformUtil::isWindows() && g_channel)
        g_channel->invoke(QStringLiteral("bugly_exception_report"), {{QStringLiteral("error"), wire}});
}

void BuglyPlugin::exceptionReport(const std::exception& error, const QString& stack)
{
    exceptionReport(typeName(error), QString::fromUtf8(error.what()), stack);
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

bool GuardedApplication::deliverGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver)
{
    // Named before delivery: the handler that threw may have deleted its
    // object. The class name lives as long as the program.
    const char* receiverClass = receiver ? receiver->metaObject()->className() : "nothing";
    const int eventType = event ? static_cast<int>(event->type()) : 0;
    // Runs only once something was caught. The 1 for captureStack stands for this lambda's own
    // frame; an event type without a name is given as its number.
    const auto stackHere = [&] {
        const char* eventName = QMetaEnum::fromType<QEvent::Type>().valueToKey(eventType);
        const QString what = eventName ? QString::fromLatin1(eventName) : QString::number(eventType);
        return QStringLiteral("caught delivering event %1 to %2\n").arg(what, QString::fromLatin1(receiverClass))
            + captureStack(1);
    };
    try {
        return deliver();
    } catch (const std::exception& e) {
        BuglyPlugin::exceptionReport(e, stackHere());
    } catch (...) {
        BuglyPlugin::exceptionReport(currentExceptionTypeName(), QStringLiteral("unknown error"), stackHere());
    }
    return false;
}

void ExceptionReportUtil::initExceptionCatchConfig()
{
    // This stack shows where the handler is called, not where the error was thrown.
    setStartUpErrorHandler([](const std::exception& e) { BuglyPlugin::exceptionReport(e, captureStack()); });
    std::set_terminate(terminateWithReport);
}

void ExceptionReportUtil::reportTermination()
{
    // Where a throw found no handler the stack is not unwound yet: this is
    // the thrower's.
    const QString stack = captureStack(1);
    QString type = QStringLiteral("std::terminate");
    QString title = QStringLiteral("terminate called without an active exception");
    // Null when terminate was called outright, which keeps the texts above. Rethrowing is how the
    // error object behind the pointer is reached.
    if (const std::exception_ptr failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            type = BuglyPlugin::typeName(e);
            title = QString::fromUtf8(e.what());
        } catch (...) {
            type = currentExceptionTypeName();
            title = QStringLiteral("unknown error");
        }
    }
    // Printed before the sending, so the error is on record even if the report itself fails.
    std::fprintf(stderr, "till: terminating: %s: %s\n%s\n", type.toUtf8().constData(), title.toUtf8().constData(),
                 stack.toUtf8().constData());
    std::fflush(stderr);
    BuglyPlugin::exceptionReport(type, title, stack);
    // Another thread cannot run the application's event loop, so the wait is left out there.
    if (!onApplicationThread() || !BuglyPlugin::posting())
        return;
    // The program ends right after: give the post a few seconds to go out.
    QEventLoop loop;
    QTimer poll;
    const QDeadlineTimer deadline(3000);
    // Posts advance through events, so a nested loop has to run. It ends at the first 20 ms tick
    // that finds the queue empty or the 3000 ms used up.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!BuglyPlugin::posting() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
}

std::unique_ptr<kit::MainWindow> startGuarded(StartUpSteps steps)
{
    TextInputBinding::ensureInitialized();
    ExceptionReportUtil::initExceptionCatchConfig();
    auto window = StartUpPage::build(std::move(steps));
    showRoot(window.get());
    return window;
}

int guardedStart(int& argc, char** argv)
{
    GuardedApplication app(argc, argv);
    // Declared after app and so destroyed before it: widgets must not outlive the application
    // object.
    auto window = startGuarded(StartUpSteps::standard());
    return app.exec();
}

} // namespace shell
