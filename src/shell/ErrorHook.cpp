#include "shell/ErrorHook.h"

#include "backend/ShopConfigModel.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "settings/SpTool.h"
#include "shell/Application.h"
#include "shell/KeyboardHidden.h"
#include "shell/StartUp.h"

#include "kit/nav/MainWindow.h"

#include <QPointer>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace shell {

namespace {

CrashReportChannel* g_channel = nullptr;
int g_posting = 0;

QString profileIdOfLogin()
{
    try {
        return settings::SpTool::getLoginUser().profileId.value_or(QString());
    } catch (...) {
        return {};
    }
}

} // namespace

void setCrashReportChannel(CrashReportChannel* channel)
{
    g_channel = channel;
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
    const char* mangled = typeid(error).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && readable ? readable : mangled);
    std::free(readable);
    return name;
}

bool BuglyPlugin::posting()
{
    return g_posting > 0;
}

QCoro::Task<void> BuglyPlugin::post(QString wire)
{
    QObject* context = nullptr;
    if (auto* nav = Application::navigator())
        context = nav->top() ? static_cast<QObject*>(nav->top()) : nav;
    ++g_posting;
    // The result is neither waited for by the caller nor inspected.
    co_await backend::ShopConfigModel::addPosErrorLog(context, wire);
    --g_posting;
}

void BuglyPlugin::exceptionReport(const QString& type, const QString& title, const QString& stack)
{
    const QString wire = wireForm(crashRecord(type, title, stack));
    // A report that arrives while one is being posted may be that post's own
    // failure: it is not posted again.
    if (Application::navigator() && !posting())
        post(wire);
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
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        BuglyPlugin::exceptionReport(e);
    } catch (...) {
        BuglyPlugin::exceptionReport(QStringLiteral("unknown"), QStringLiteral("unknown error"), QString());
    }
    return false;
}

void ExceptionReportUtil::initExceptionCatchConfig()
{
    setStartUpErrorHandler([](const std::exception& e) { BuglyPlugin::exceptionReport(e); });
    std::set_terminate([] {
        if (auto failure = std::current_exception()) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                BuglyPlugin::exceptionReport(e);
            } catch (...) {
            }
        }
        std::abort();
    });
}

int guardedStart(int& argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TextInputBinding::ensureInitialized();
    ExceptionReportUtil::initExceptionCatchConfig();
    auto window = StartUpPage::build();
    showRoot(window.get());
    return app.exec();
}

} // namespace shell
