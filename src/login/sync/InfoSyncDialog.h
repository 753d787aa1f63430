#pragma once

#include "login/sync/InfoSyncRun.h"

#include <QWidget>
#include <QCoro/QCoroTask>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace kit {
class ZeltoButton;
}

namespace login {

// "信息同步": the progress bar and the log of an InfoSyncRun, and, once steps
// have failed, the way on: "重新同步失败数据" (store, permissions or
// promotions failed) or "后续手动同步" (only goods or points rules failed),
// and "返回登录". It closes itself when a run ends without failures. A step
// that has gone a while without progress offers "取消", which fails it and
// lets the run go on (the back key stays off: the buttons are the way out).
class InfoSyncDialog : public QWidget {
    Q_OBJECT
public:
    // Results the dialog closes with.
    static constexpr int kClosed = 1;
    static constexpr int kBackToLogin = 2;

    InfoSyncDialog(std::vector<SyncInfoType> types, SyncSteps& steps, QWidget* parent = nullptr);

    InfoSyncRun* run() const { return run_; }
    QProgressBar* progressBar() const { return progress_; }
    QPlainTextEdit* log() const { return log_; }
    QWidget* buttonRow() const { return buttons_; }
    kit::ZeltoButton* retryButton() const { return retry_; }
    kit::ZeltoButton* laterButton() const { return later_; }
    kit::ZeltoButton* backButton() const { return back_; }
    kit::ZeltoButton* cancelButton() const { return cancel_; }

    // Starts the run of the given steps (the dialog does it once by itself
    // after it is first shown).
    void startRun();

signals:
    // kClosed or kBackToLogin, as the dialog closes.
    void closing(int result);

private:
    void refresh();
    void closeWith(int result);

    std::vector<SyncInfoType> types_;
    InfoSyncRun* run_;
    QProgressBar* progress_;
    QPlainTextEdit* log_;
    QWidget* buttons_;
    kit::ZeltoButton* retry_;
    kit::ZeltoButton* later_;
    kit::ZeltoButton* back_;
    kit::ZeltoButton* cancel_;
};

// The steps the dialogs run: the back end's, unless a test installs its own
// (not owned; null restores the back end's).
SyncSteps& syncSteps();
void setSyncStepsForTests(SyncSteps* steps);

// Opens the data sync dialog over `context` and completes when it closes:
// Closed when it closed itself or by "后续手动同步", BackToLogin for "返回登录"
// (nothing done about it yet: the caller leaves).
QCoro::Task<SyncAnswer> showInfoSyncDialog(QWidget* context, std::vector<SyncInfoType> types);
// The same for screens after the login: "返回登录" switches automatic login
// off and returns to the login screen. True when the dialog closed the
// ordinary way, so the caller's own continuation runs.
QCoro::Task<bool> runInfoSyncDialog(QWidget* context, std::vector<SyncInfoType> types);

} // namespace login
