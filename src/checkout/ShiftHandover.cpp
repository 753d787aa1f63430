/*
 * Runs the shift handover without widgets: it loads the figures, stores the record and then ends
 * the login. load() fills the statistics and then the accounts, and handOver() does nothing until
 * both are there. Each step that changes the state emits `changed` for the screen to redraw.
 * Devices, dialog and logout are reached through replaceable functions. The screen may close
 * during any wait, so the coroutines check that this object still exists before they use it again.
 */
#include "checkout/ShiftHandover.h"

#include "backend/LoginCenter.h"
#include "backend/OfflineMode.h"
#include "backend/RequestUi.h"
#include "backend/StoreModel.h"
#include "checkout/ShiftChangesModel.h"
#include "core/Alive.h"
#include "core/DateUtil.h"
#include "devices/PrintTool.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QWidget>

namespace checkout {

namespace {

// Starts a task that nobody waits for; it runs to its end on its own.
template <class T>
void startShiftTask(QCoro::Task<T>&& task)
{
    // Destroying a QCoro task doesn't cancel its coroutine, so the work continues after this
    // returns.
    QCoro::Task<T> dropped = std::move(task);
}

// One opener for the whole process, created empty on first use; showLoginScreen() tests for that.
std::function<void(QWidget*)>& loginScreenOpener()
{
    static std::function<void(QWidget*)> opener;
    return opener;
}

// The order matters: the backup starts last, so it runs on preferences that the logout and the
// clean-up have already dealt with.
QCoro::Task<void> shiftLogout()
{
    co_await backend::LoginCenter::loginOut();
    co_await settings::SpTool::logoutCleanUp();
    startShiftTask(settings::SpCustomUtil::backupPreferences());
}

} // namespace

ShiftHandoverServices ShiftHandoverServices::standard()
{
    ShiftHandoverServices s;
    s.printSlip = [](QObject* context, devices::ShiftSlipData data) {
        startShiftTask(devices::ShiftSlip::printShiftChanges(context, std::move(data)));
    };
    s.updateLoginRecord = [](QObject* context) -> QCoro::Task<void> {
        co_await backend::StoreModel::updateLoginRecord(context);
    };
    s.openDrawer = [](QObject* context) { startShiftTask(devices::PrintTool::openCashBox(context)); };
    s.showDone = [](QObject*, std::function<void()>, bool) -> QCoro::Task<void> { co_return; };
    s.logout = &shiftLogout;
    s.showLogin = &ShiftHandover::showLoginScreen;
    return s;
}

ShiftHandover::ShiftHandover(QObject* context, ShiftHandoverServices services, std::function<QDateTime()> now,
                             QObject* parent)
    : QObject(parent)
    , context_(context)
    , screen_(context)
    , services_(std::move(services))
    , now_(std::move(now))
    , owner_(ShiftOwner::current())
    , permissions_(settings::SpTool::getPermission())
    , print_(settings::SpTool::getPrintShiftChanges())
{
    // The window is fixed here, from the login time to the clock's present, and a retry asks for
    // the same period. now_ has been initialised by this point; the parameter it came from has
    // been moved from.
    window_ = ShiftWindow::of(QDateTime::fromMSecsSinceEpoch(settings::SpTool::getLoginTime()), now_());
}

void ShiftHandover::setLoginScreenOpener(std::function<void(QWidget*)> opener)
{
    loginScreenOpener() = std::move(opener);
}

void ShiftHandover::showLoginScreen(QObject* context)
{
    if (loginScreenOpener()) {
        loginScreenOpener()(qobject_cast<QWidget*>(context));
        return;
    }
    if (backend::RequestUi* ui = backend::requestUi())
        ui->showLoginScreen();
}

void ShiftHandover::toast(const QString& text) const
{
    if (backend::RequestUi* ui = backend::requestUi())
        ui->showToast(text);
}

// Signals at the start, after the statistics and at the end, so the screen can show the first
// figures while the rows are still on their way.
QCoro::Task<bool> ShiftHandover::load()
{
    if (loading_)
        co_return false;
    const core::Alive alive(this);
    loading_ = true;
    loadFailed_ = false;
    emit changed();
    // Uses `this`, so call it only after the `alive` check.
    const auto fail = [this] {
        loading_ = false;
        loadFailed_ = true;
        emit changed();
        return false;
    };
    const core::Json statisticsBody = ShiftBodies::statistics(window_, owner_);
    auto statistics = co_await ShiftChangesModel::getShiftChangeStatistics(context_, statisticsBody);
    if (!alive)
        co_return false;
    if (!statistics)
        co_return fail();
    statistics_ = std::move(statistics.value());
    emit changed();

    const core::Json listBody = ShiftBodies::billList(window_, owner_);
    auto rows = co_await ShiftChangesModel::getPostTimeAndVchtypeList(context_, listBody);
    if (!alive)
        co_return false;
    if (!rows)
        co_return fail();
    accounts_ = ShiftRules::recompute(statistics_, rows.value());
    loaded_ = true;
    loading_ = false;
    emit changed();
    co_return true;
}

// Being offline or lacking the right is answered with a message; missing figures or a handover
// already being stored end it silently. Once the record is stored there is no way back, and the
// remaining steps run even if the screen closes.
QCoro::Task<bool> ShiftHandover::handOver()
{
    if (backend::OfflineMode::isOffline()) {
        toast(kOffline);
        co_return false;
    }
    if (!settings::PermissionDto::granted(permissions_.shopsaleshiftchangesout)) {
        toast(kNoOutRight);
        co_return false;
    }
    // Before both loads the record would be all zeros; one handover at a time.
    if (!loaded_ || running_)
        co_return false;
    running_ = true;
    const core::Alive alive(this);
    const ShiftChangesRequset record = ShiftRules::handoverRecord(
        statistics_, owner_, window_.startTime, core::DateUtil::formatDate(now_().toLocalTime()));
    auto stored = co_await ShiftChangesModel::saveShiftChangesRecord(context_, record);
    if (!alive)
        co_return false;
    running_ = false;
    if (!stored)
        co_return false;
    // Taken over before printing, so the slip data is built with the time from the stored record;
    // it is empty if the reply has none.
    statistics_.changeTime = stored.value().changeTime.value_or(QString());
    emit changed();

    // The object may be gone after the next wait. This copy keeps the remaining steps callable
    // without touching any member.
    const ShiftHandoverServices services = services_;
    QObject* context = context_;
    if (print_)
        services_.printSlip(context, ShiftRules::slipData(statistics_));
    co_await services.updateLoginRecord(context);
    services.openDrawer(context);
    if (alive && screen_) {
        const bool canReprint = settings::PermissionDto::granted(permissions_.shopsaleshiftchangesprint);
        // Checks again when it is called, since the dialog holds it and may use it after this
        // object is gone.
        std::function<void()> reprint = [this, alive] {
            if (alive)
                services_.printSlip(context_, ShiftRules::slipData(statistics_));
        };
        co_await services.showDone(context, std::move(reprint), canReprint);
    }
    // Every way out of the dialog ends the login; so does a screen closed
    // meanwhile: the shift is handed over and its login record ended.
    co_await services.logout();
    // With the screen closed the login screen is opened without a context.
    services.showLogin(alive ? context_.data() : nullptr);
    co_return true;
}

// A refusal signals too, so that the switch on the screen jumps back. An accepted choice takes
// effect before it is saved; the wait covers only the saving.
QCoro::Task<bool> ShiftHandover::setPrintOnHandover(bool print)
{
    if (!settings::PermissionDto::granted(permissions_.shopsaleshiftchangesprint)) {
        toast(kNoPrintRight);
        emit changed();
        co_return false;
    }
    print_ = print;
    emit changed();
    co_await settings::SpTool::savePrintShiftChanges(print);
    co_return true;
}

bool ShiftHandover::mayShowDetail() const
{
    if (settings::PermissionDto::granted(permissions_.shopsaleshiftchangessaledetail))
        return true;
    toast(kNoDetailRight);
    return false;
}

} // namespace checkout
