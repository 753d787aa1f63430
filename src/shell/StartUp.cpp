/*
 * Builds the till's main window with a welcome screen in it, runs the start-up steps behind that
 * screen and then puts the login screen there. The steps are replaceable functions held by the
 * widget: its first show queues a coroutine that calls them one by one. An exception ends the row
 * of steps but not the way to the login screen, and is reported last, through one process-wide
 * handler or else the log.
 */
#include "shell/StartUp.h"

#include "backend/HttpUtil.h"
#include "core/Alive.h"
#include "devices/voice/NotifyVoice.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "localdb/DatabaseHelper.h"
#include "login/LoginPage.h"
#include "model/support/TotalRounding.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "shell/Application.h"
#include "shell/display/DisplayApp.h"
#include "shell/receipt/ReceiptStylePage.h"
#include "shell/settings/LocalGoodsSettings.h"
#include "shell/settings/PrintSettings.h"
#include "shell/settings/ScaleSettings.h"
#include "shell/settings/ScreenSettingTab.h"
#include "shell/settings/SettingsContent.h"
#include "shell/settings/VersionSettings.h"
#include "shell/settings/VoiceSettings.h"
#include "shell/update/UpdateDialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace shell {

namespace {
std::function<void(const std::exception&)> g_errorHandler;
}

void setStartUpErrorHandler(std::function<void(const std::exception&)> handler)
{
    g_errorHandler = std::move(handler);
}

StartUpSteps StartUpSteps::standard()
{
    StartUpSteps s;
    s.initApplication = [](QWidget* context) { Application::init(context); };
    // The login centre keeps no state of its own: nothing to create.
    s.initLoginCenter = [] {};
    // The awaits below run strictly in turn, so a throw in one skips what follows it. The lambda
    // captures nothing: captures would live in the closure and not in the coroutine's frame, so
    // they would last only as long as the step set.
    s.openPreferences = []() -> QCoro::Task<void> {
        // The first login's open of the local database finds its driver
        // loaded.
        localdb::DatabaseHelper::loadDriverAhead();
        co_await settings::SpCustomUtil::getInstance();
        // The saved token and password live in the credential store.
        co_await settings::SpTool::loadCredentials();
        // Totals of bills follow the configuration kept from the last login.
        model::TotalRounding::configureFromSettings();
    };
    s.initHttp = [] { backend::HttpUtil::getInstance(); };
    // The desktop road reads the scanner as a keyboard; the channel of an
    // Android till's scanner is listened to all the same.
    s.initScanner = [] { devices::ScannerPlugin::init(); };
    s.loginPage = [] { return new login::LoginPage; };
    return s;
}

WelcomeWidget::WelcomeWidget(StartUpSteps steps, QWidget* parent) : QWidget(parent), steps_(std::move(steps))
{
    setObjectName(QStringLiteral("WelcomeWidget"));
}

void WelcomeWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    // Show events come again whenever the widget is hidden and shown, so the flag is set before
    // the call is queued and never cleared: the steps run once per widget.
    started_ = true;
    // After the first frame has been drawn.
    QPointer<WelcomeWidget> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->loadSyncDataAndForward();
    });
}

QCoro::Task<void> WelcomeWidget::loadSyncDataAndForward()
{
    const core::Alive alive(this);
    // Keeps the failure past the catch, so that the login screen comes first and the report after
    // it. If openPreferences throws, for example, initHttp and initScanner are skipped, the login
    // screen follows and the exception is then reported.
    std::exception_ptr failure;
    try {
        steps_.initApplication(this);
        steps_.initLoginCenter();
        co_await steps_.openPreferences();
        steps_.initHttp();
        steps_.initScanner();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // The login screen takes the welcome screen's place for good, whatever
    // happened above.
    auto* nav = kit::Navigator::of(this);
    QWidget* login = steps_.loginPage();
    // Means that the steps are over, not that a login screen is up: without a navigator the page,
    // which nobody would own, is deleted, and forwarded() is emitted all the same.
    finished_ = true;
    if (nav)
        nav->pushReplacement(login);
    else
        delete login;
    emit forwarded();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            if (g_errorHandler)
                g_errorHandler(e);
            else
                qWarning("start-up step failed: %s", e.what());
        } catch (...) {
            qWarning("start-up step failed");
        }
    }
}

void WelcomeWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/images/startup.png");
    QPixmap picture(path);
    if (!picture.isNull()) {
        // The picture fits a box of 60 % of the window: at 1920x1080 that is 1152x648, so a square
        // picture becomes 648x648 and is drawn at (636, 216).
        const QPixmap scaled = picture.scaled(size() * 0.6, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        return;
    }
    // Without the picture: the product name in the middle.
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(std::max(24, height() / 14));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x22, 0x88, 0xFC));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("QarvoPondix"));
}

void installSettingsScreens()
{
    setGeneralSettingCard(GeneralSettingCard::localGoods, [] { return new LocalGoodsSettingCard; });
    setGeneralSettingCard(GeneralSettingCard::voice, [] { return makeVoiceSettingCard(); });
    setGeneralSettingCard(GeneralSettingCard::barcodeScale, [] { return makeBarcodeScaleSettingCard(); });
    setGeneralSettingCard(GeneralSettingCard::scale, [] { return new ScaleSettingCard; });
    setGeneralSettingCard(GeneralSettingCard::version, [] { return new VersionSettingCard; });
    installScreenSettingTab();
    setConfigTabContent(ConfigType::PRINT, [] { return new PrintSettingPage; });
    setReceiptStyleOpener([](QWidget* from) { openReceiptStyleEditor(from); });
}

bool runSecondaryWindowApp(const QStringList& arguments)
{
    return display::runSecondaryWindowApp(arguments);
}

// The display process counts the primary screen as the till's when it looks for another one, so
// both sides have to agree on that choice. The whole screen is covered, taskbar area included.
void showRoot(kit::MainWindow* window)
{
    if (auto* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->geometry());
    else
        window->resize(1920, 1080);
    window->show();
}

std::unique_ptr<kit::MainWindow> StartUpPage::build(StartUpSteps steps)
{
    // One platform switch for every layer.
    kit::PlatformUtil::install();
    installAppScreens();
    // Set before the window exists, because a top-level widget takes the default locale when it is
    // created.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto window = std::make_unique<kit::MainWindow>();
    window->setWindowTitle(QStringLiteral("QarvoPondix"));
    // Nothing starts yet: the steps wait for the welcome screen's first show event, which needs
    // the window to be shown.
    window->navigator()->push(new WelcomeWidget(std::move(steps)));
    return window;
}

} // namespace shell
