#pragma once

#include "core/Json.h"

#include <QApplication>
#include <QString>
#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
#include <map>

namespace shell {

// The native crash-report channel ("zeltochannel/bugly_plugin"). The desktop
// road has none; tests install a recording one.
class CrashReportChannel {
public:
    virtual ~CrashReportChannel() = default;
    virtual void invoke(const QString& method, const std::map<QString, QString>& arguments) = 0;
};
void setCrashReportChannel(CrashReportChannel* channel);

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
    // navigator exists, and for errors that arrive while an earlier report is
    // being posted: a failing post never reports itself again.
    static void exceptionReport(const QString& type, const QString& title, const QString& stack);
    static void exceptionReport(const std::exception& error, const QString& stack = {});

    // The run-time type name of an error object, readable.
    static QString typeName(const std::exception& error);

    // For tests: the post is sending.
    static bool posting();

    // Where the post goes; tests may wait for it.
    static QCoro::Task<void> post(QString wire);
};

// Hands framework errors (exceptions escaping an event handler) to the error
// hook instead of ending the program.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

class ExceptionReportUtil {
public:
    // From now on uncaught errors (also those ending the program) reach the
    // error hook.
    static void initExceptionCatchConfig();
};

// The entry point's road off Windows: the keyboard-hiding binding, the error
// hook, then the application. Returns the application's exit code.
int guardedStart(int& argc, char** argv);

} // namespace shell
