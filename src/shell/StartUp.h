#pragma once

#include "shell/TillSeams.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace kit {
class MainWindow;
}

namespace shell {

// The steps of the welcome screen, in their order. Each may throw; tests
// replace them.
struct StartUpSteps {
    std::function<void(QWidget*)> initApplication;
    std::function<void()> initLoginCenter;
    std::function<QCoro::Task<void>()> openPreferences; // the only step waited for
    std::function<void()> initHttp;
    std::function<void()> initScanner;
    // The screen that replaces the welcome screen.
    std::function<QWidget*()> loginPage;

    static StartUpSteps standard();
};

// The splash picture (a file beside the program: assets/images/startup.png)
// in the middle of a white screen. After its first frame it runs the start-up
// steps and puts the login screen in its place, also when a step failed;
// the failure then goes on to the error hook.
class WelcomeWidget : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeWidget(StartUpSteps steps = StartUpSteps::standard(), QWidget* parent = nullptr);

    QCoro::Task<void> loadSyncDataAndForward();
    bool finished() const { return finished_; }

signals:
    void forwarded();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StartUpSteps steps_;
    bool started_ = false;
    bool finished_ = false;
};

// The application root: the main window with the welcome screen as its home,
// the Chinese locale and the till's scroll behaviour.
class StartUpPage {
public:
    static std::unique_ptr<kit::MainWindow> build(StartUpSteps steps = StartUpSteps::standard());
};

// The settings screen's general-tab cards, its print and customer-display
// tabs, and the receipt style editor behind the print tab (one step of
// installAppScreens, see TillSeams.h).
void installSettingsScreens();

// The customer-display window runs in a second process of this program; its
// start argument is recognised here (false: this process is the till).
bool runSecondaryWindowApp(const QStringList& arguments);

// Shows the root full-size on the screen it is on.
void showRoot(kit::MainWindow* window);

// What the start-up errors are handed to (the error hook on the guarded road;
// nothing on the Windows road).
void setStartUpErrorHandler(std::function<void(const std::exception&)> handler);

} // namespace shell
