#pragma once

#include "core/Json.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace kit {
class MainWindow;
}

namespace shell {

struct StartUpSteps;

// The native crash-report channel ("zeltochannel/bugly_plugin"). The desktop
// road has none; tests install a recording one.
class CrashReportChannel {
public:
    virtual ~CrashReportChannel() = default;
    virtual void invoke(const QString& method, const std::map<QString, QString>& arguments) = 0;
};
void setCrashReportChannel(CrashReportChannel* channel);

// The calling thread's stack as text, innermost frame first, one a line:
// "#0 module(function+0x1f) [0x…]" (function names where the module exports
// them). Leaves out its own frame and `skip` frames more. Empty where the
// platform cannot tell.
QString captureStack(int skip = 0);

// Sends each uncaught error as a crash record to the back end's error log
// and to the native crash-report channel.
class BuglyPlugin {
public:
    // The record: "proflileId" (sic, the back end's spelling), "debug",
    // "type", "title", "description"; every value a text.
    static core::Json crashRecord(const QString& type, const QString& title, const QString& description);
    // The record's JSON text, written once more as a JSON string.
    static QString wireForm(const core::Json& record);

    // Starts both sends and returns. The post is skipped before the root
    // navigator exists. Posts go one at a time: a report that arrives while
    // one is on its way waits its turn, unless the same record is already on
    // its way or waiting (a failing post that reported itself would otherwise
    // never end), or the queue is full.
    static void exceptionReport(const QString& type, const QString& title, const QString& stack);
    static void exceptionReport(const std::exception& error, const QString& stack = {});

    // The run-time type name of an error object, readable.
    static QString typeName(const std::exception& error);

    // A post is on its way or waiting.
    static bool posting();

    // Reports waiting behind the one on its way, at most.
    static constexpr int kMaxWaiting = 32;
};

// Hands framework errors (exceptions escaping an event handler) to the error
// hook instead of ending the program.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // What notify does around the toolkit's delivery: an exception escaping
    // `deliver` is reported with the stack where it was caught and the
    // receiver it was meant for, and the event counts as not handled.
    static bool deliverGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);
};

class ExceptionReportUtil {
public:
    // From now on uncaught errors (also those ending the program) reach the
    // error hook.
    static void initExceptionCatchConfig();

    // The terminate hook's report: the error being thrown (if any) with the
    // stack at hand, to the error output and the error hook; on the
    // application's thread it then lets the post go out, for a few seconds at
    // most. The installed hook calls it once and ends the program.
    static void reportTermination();
};

// Steps 2 to 4 of the guarded start on the application that exists: the
// keyboard-hiding binding, the error hook, then the root with the welcome
// screen, shown.
std::unique_ptr<kit::MainWindow> startGuarded(StartUpSteps steps);

// The entry point's road off Windows: a GuardedApplication, startGuarded with
// the standard steps, the event loop. Returns the application's exit code.
int guardedStart(int& argc, char** argv);

} // namespace shell
