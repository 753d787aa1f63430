#include "devices/display/DisplayProcess.h"
#include "kit/nav/MainWindow.h"
#include "kit/theme/PlatformUtil.h"
#include "shell/Application.h"
#include "shell/ErrorHook.h"
#include "shell/StartUp.h"
#include "shell/TillSeams.h"

#include <QApplication>
#include <QTextStream>

namespace {

void nameTheApplication()
{
    QApplication::setApplicationName(QStringLiteral("till"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

} // namespace

int main(int argc, char* argv[])
{
    shell::Application::debug = false;
    if (!kit::PlatformUtil::isWindows()) {
        // The guarded road: keyboard hiding and the error hook first.
        QCoreApplication::setApplicationName(QStringLiteral("till"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        return shell::guardedStart(argc, argv);
    }
    QApplication app(argc, argv);
    nameTheApplication();
    if (shell::runSecondaryWindowApp(QApplication::arguments()))
        return 0; // the customer display runs its own window
    // The till drives its customer display as a second process of itself.
    shell::installCustomerDisplay();
    // Let go of it while the application still runs: the window then ends too.
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [] { devices::display::SecondaryWindows::setFacility(nullptr); });
    auto window = shell::StartUpPage::build();
    // The wiring just run, slot by slot, instead of the till.
    if (QApplication::arguments().contains(QLatin1String(shell::kCheckSeamsArgument))) {
        QTextStream out(stdout);
        return shell::reportSeams(out);
    }
    shell::showRoot(window.get());
    return QApplication::exec();
}
