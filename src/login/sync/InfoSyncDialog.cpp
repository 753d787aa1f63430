/*
 * Shows the progress and log of an InfoSyncRun in a window and turns the way it is closed into an
 * answer for the caller. Button clicks go into the run or close the window. The run answers with
 * `changed`, on which everything visible is read from it afresh, and with `finished`, which closes
 * the window. showInfoSyncDialog opens it, starts the run from the event loop and waits for the
 * result; runInfoSyncDialog adds the logout on top.
 */
#include "login/sync/InfoSyncDialog.h"

#include "backend/LoginUtil.h"
#include "core/Alive.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace login {

namespace {
SyncSteps* g_testSteps = nullptr;

kit::ZeltoButton* syncButton(kit::ZeltoButtonType type, const QString& text, QWidget* parent)
{
    kit::ZeltoButtonOptions o;
    o.text = text;
    o.fontSize = 28;
    o.height = 70;
    return new kit::ZeltoButton(type, o, parent);
}
} // namespace

// Asked once for each dialog. The run keeps the reference it got, so installed steps must outlive
// the dialogs made with them, and a later change reaches only dialogs opened after it.
SyncSteps& syncSteps() { return g_testSteps ? *g_testSteps : backendSyncSteps(); }
void setSyncStepsForTests(SyncSteps* steps) { g_testSteps = steps; }

// The run is a child of the dialog and goes with it; its coroutines notice that after each wait
// and stop. The closing refresh() hides the buttons, as nothing has failed yet.
InfoSyncDialog::InfoSyncDialog(std::vector<SyncInfoType> types, SyncSteps& steps, QWidget* parent)
    : QWidget(parent)
    , types_(std::move(types))
    , run_(new InfoSyncRun(steps, this))
{
    setObjectName(QStringLiteral("InfoSyncDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#InfoSyncDialog { background: white; border-radius: 8px; }"));
    setFixedSize(kit::ScreenAdapter::wi(900, parent), kit::ScreenAdapter::wi(800, parent));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(kit::ScreenAdapter::wi(30), kit::ScreenAdapter::wi(20), kit::ScreenAdapter::wi(30),
                            kit::ScreenAdapter::wi(30));
    auto* title = new QLabel(QStringLiteral("信息同步"), this);
    QFont tf = title->font();
    tf.setPixelSize(kit::ScreenAdapter::wi(36));
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    progress_ = new QProgressBar(this);
    // A thousand parts for a fraction from 0 to 1: a progress of 0.256 shows as 256.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    col->addWidget(progress_);
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Read from a distance at the counter: the kit's body text size.
    QFont lf = log_->font();
    lf.setPixelSize(kit::ScreenAdapter::wi(24));
    log_->setFont(lf);
    log_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #DDDDDD; }"));
    col->addWidget(log_, 1);
    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    retry_ = syncButton(kit::ZeltoButtonType::elevatedButton, QStringLiteral("重新同步失败数据"), buttons_);
    later_ = syncButton(kit::ZeltoButtonType::elevatedButton, QStringLiteral("后续手动同步"), buttons_);
    back_ = syncButton(kit::ZeltoButtonType::outlinedButton, QStringLiteral("返回登录"), buttons_);
    cancel_ = syncButton(kit::ZeltoButtonType::outlinedButton, QStringLiteral("取消"), buttons_);
    row->addWidget(cancel_);
    row->addWidget(retry_);
    row->addWidget(later_);
    row->addWidget(back_);
    col->addWidget(buttons_);
    // start() takes the list by value, so steps that succeed and leave the failed list do not
    // disturb the loop over it.
    connect(retry_, &QAbstractButton::clicked, this, [this] {
        // The failed steps as they stand now; the run refuses a second start.
        run_->start(run_->failedTypes()).then([](bool) {});
    });
    connect(later_, &QAbstractButton::clicked, this, [this] { closeWith(kClosed); });
    connect(back_, &QAbstractButton::clicked, this, [this] { closeWith(kBackToLogin); });
    // Only the step under way ends here; the dialog stays open and the run goes on.
    connect(cancel_, &QAbstractButton::clicked, this, [this] { run_->leaveStep(); });
    connect(run_, &InfoSyncRun::changed, this, &InfoSyncDialog::refresh);
    connect(run_, &InfoSyncRun::finished, this, [this] { closeWith(kClosed); });
    refresh();
}

void InfoSyncDialog::startRun()
{
    run_->start(types_).then([](bool) {});
}

void InfoSyncDialog::refresh()
{
    progress_->setValue(qRound(run_->progress() * 1000));
    // setPlainText resets the scroll position, so the text is replaced only when it differs; a
    // stall, for one, changes only the buttons.
    if (log_->toPlainText() != run_->message()) {
        log_->setPlainText(run_->message());
        log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
    }
    // basicInfoFailed keeps its last value once the failed list is empty, so it counts only
    // together with `failed`. A finished run where only goods failed shows later_ and back_; a
    // stall without failures shows cancel_ alone.
    const bool failed = !run_->failedTypes().empty();
    const bool stalled = run_->stalled();
    buttons_->setVisible(failed || stalled);
    cancel_->setVisible(stalled);
    retry_->setVisible(failed && run_->basicInfoFailed());
    later_->setVisible(failed && !run_->basicInfoFailed());
    back_->setVisible(failed);
    // During a retry the button can still be visible, but start() would refuse the click.
    retry_->setEnabled(!run_->running());
}

// Listeners of `closing` hear the result before the dialog is told to close; the same number is
// what the wait in showInfoSyncDialog receives.
void InfoSyncDialog::closeWith(int result)
{
    emit closing(result);
    kit::ZeltoDialog::closeDialogOf(this, result);
}

QCoro::Task<SyncAnswer> showInfoSyncDialog(QWidget* context, std::vector<SyncInfoType> types)
{
    kit::ZeltoDialog dialog(context);
    auto* body = new InfoSyncDialog(std::move(types), syncSteps(), context);
    dialog.child = body;
    // With both of these off, the dialog ends through its buttons or a run without failures.
    dialog.dismissOnTouchOutside = false;
    dialog.dismissOnBackKeyPress = false;
    // The run starts once the dialog is on the screen.
    QTimer::singleShot(0, body, [body] { body->startRun(); });
    const QVariant result = co_await dialog.show();
    // Only a valid result of 2 means the way back to the login; 1, or no result, counts as Closed.
    co_return result.isValid() && result.toInt() == InfoSyncDialog::kBackToLogin ? SyncAnswer::BackToLogin
                                                                                 : SyncAnswer::Closed;
}

QCoro::Task<bool> runInfoSyncDialog(QWidget* context, std::vector<SyncInfoType> types)
{
    // The screen may be destroyed while the dialog is awaited; the guarded pointer is then null
    // instead of dangling.
    const QPointer<QWidget> screen(context);
    const auto answer = co_await showInfoSyncDialog(context, std::move(types));
    if (answer == SyncAnswer::Closed)
        co_return true;
    // Awaited before the logout, so that the setting is saved by the time the login screen
    // returns.
    co_await settings::SpTool::saveAutoLogin(false);
    backend::LoginUtil::loginOut(screen);
    co_return false;
}

} // namespace login
