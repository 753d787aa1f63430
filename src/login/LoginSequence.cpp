#include "login/LoginSequence.h"

#include "backend/OfflineMode.h"
#include "core/Alive.h"
#include "core/StringUtil.h"
#include "login/OfflineLoginStore.h"
#include "model/support/TotalRounding.h"
#include "settings/SellingValues.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QDateTime>

namespace login {

using core::StringUtil;
using settings::SpTool;

namespace {

// Keeps the flag up while a sequence runs, also when it ends early; the
// screen (and the sequence with it) may be gone by then.
struct RunningFlag {
    QPointer<QObject> owner;
    bool* flag;
    RunningFlag(QObject* o, bool& f) : owner(o), flag(&f) { f = true; }
    ~RunningFlag()
    {
        if (owner)
            *flag = false;
    }
};

} // namespace

LoginSequence::LoginSequence(LoginForm* form, LoginScreenUi* ui, QObject* context, QObject* parent)
    : QObject(parent), form_(form), ui_(ui), context_(context)
{
}

QCoro::Task<void> LoginSequence::doLoginClick()
{
    // A second tap while a login is on its way starts nothing.
    if (running_)
        co_return;
    RunningFlag flag(this, running_);
    const core::Alive alive(this);
    try {
        co_await runClick();
    } catch (const std::exception& e) {
        // A preference that cannot be written or read ends the login here.
        if (alive)
            ui_->showToast(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> LoginSequence::runClick()
{
    ui_->clearFocus();
    if (const auto error = form_->checkValid()) {
        ui_->showToast(*error);
        co_return;
    }
    if (!form_->privacyCheck) {
        ui_->showToast(QString::fromUtf8(kPrivacyUncheckedMessage));
        co_return;
    }
    // Offline, both tabs log in with the account fields: the till can check
    // only an account and its password, and refusing the phone tab would
    // protect nothing, as the same fields log in from the account tab.
    if (backend::OfflineMode::isOffline()) {
        co_await loginOffLine();
        co_return;
    }
    const core::Alive alive(this);
    auto& services = loginServices();
    acceptedPassword_.clear();
    if (!form_->isPhoneLogin) {
        const QString password = form_->pwd;
        const auto result = co_await services.accountLogin(context_, form_->company, form_->user, password);
        if (!alive)
            co_return;
        if (result == AccountLoginResult::WrongPassword) {
            form_->errorPwdCountAdd(1);
            co_return;
        }
        if (result != AccountLoginResult::LoggedIn)
            co_return;
        acceptedPassword_ = password;
        co_await loginSuccess();
        co_return;
    }
    const QString mobile = form_->mobile;
    const auto companies = co_await services.phoneLogin(context_, mobile, form_->smsCodeInput);
    if (!alive || !companies || companies->empty())
        co_return;
    std::optional<LoginCompany> chosen;
    if (companies->size() == 1) {
        chosen = companies->front();
    } else {
        chosen = co_await ui_->chooseCompany(*companies);
        if (!alive)
            co_return;
    }
    if (!chosen)
        co_return;
    if (!co_await services.loginByProfileId(context_, *chosen, mobile) || !alive)
        co_return;
    co_await loginSuccess();
}

QCoro::Task<bool> LoginSequence::versionStep()
{
    const core::Alive alive(this);
    auto& services = loginServices();
    const auto step = co_await services.getModelSwitchAndVersion(context_);
    if (!alive || !step)
        co_return false;
    co_await services.saveVersionInfo(step->versionInfo);
    auto user = SpTool::getLoginUser();
    user.userCode = step->employeeUserCode.value_or(QString());
    co_await SpTool::saveLoginUser(user);
    if (!alive)
        co_return false;
    if (ui_->isShown()) {
        const auto checked = co_await services.checkVersionUpdate(context_, step->versionInfo);
        if (!alive)
            co_return false;
        if (!checked)
            ui_->showToast(QString::fromUtf8(kUpdateCheckFailedMessage));
    }
    co_return true;
}

QCoro::Task<void> LoginSequence::loginSuccess()
{
    const core::Alive alive(this);
    if (!co_await versionStep() || !alive)
        co_return;
    co_await selectStore();
}

QCoro::Task<void> LoginSequence::selectStore()
{
    const core::Alive alive(this);
    const auto stores = co_await loginServices().getStoreList(context_);
    if (!alive || !stores)
        co_return;
    if (stores->empty()) {
        if (ui_->isShown())
            co_await ui_->showNoStoreDialog(QString::fromUtf8(kNoStoreMessage));
        co_return;
    }
    if (!ui_->isShown())
        co_return;
    const bool saved = co_await ui_->openStoreSelector(*stores);
    if (!alive || !saved)
        co_return;
    co_await showSyncDialog(false);
}

std::vector<SyncInfoType> LoginSequence::syncKinds(bool isAutoLogin) const
{
    std::vector<SyncInfoType> kinds{SyncInfoType::storeInfo, SyncInfoType::permissionConfig, SyncInfoType::promotion,
                                    SyncInfoType::scoreConfiguration};
    const auto db = loginServices().databaseConfig();
    if (db.enableLocalPtype && db.loginSync && !isAutoLogin)
        kinds.push_back(SyncInfoType::pType);
    return kinds;
}

QCoro::Task<void> LoginSequence::showSyncDialog(bool isAutoLogin)
{
    const core::Alive alive(this);
    const auto answer = co_await ui_->showSyncDialog(syncKinds(isAutoLogin));
    if (!alive)
        co_return;
    if (answer == SyncAnswer::BackToLogin) {
        co_await SpTool::saveAutoLogin(false);
        if (alive)
            ui_->backToLogin();
        co_return;
    }
    co_await afterSyncMessage(isAutoLogin);
}

QCoro::Task<void> LoginSequence::afterSyncMessage(bool isAutoLogin)
{
    const core::Alive alive(this);
    auto& services = loginServices();
    if (!isAutoLogin) {
        co_await SpTool::saveAutoLogin(true);
        auto user = SpTool::getLoginUser();
        user.etypeName = services.systemConfigUserFullName();
        co_await SpTool::saveLoginUser(user);
        if (!alive)
            co_return;
        const QString password = std::exchange(acceptedPassword_, QString());
        if (!password.isEmpty() && !user.isPhoneLogin.value_or(false)) {
            // A copy that cannot be kept costs only the offline login later:
            // the online login goes on, and the log says why.
            const auto kept = co_await offlineLoginStore().insertLoginUser(user.company.value_or(QString()), user,
                                                                           password, user.user.value_or(QString()));
            if (!kept)
                qWarning("offline login copy not kept: %s", qPrintable(kept.error().message));
            if (!alive)
                co_return;
        }
    } else {
        co_await keepLostOfflineCopy();
        if (!alive)
            co_return;
    }
    if (!SpTool::secretsKept()) {
        // The next start would find no token: say so now, and keep automatic
        // login off rather than let it fail then without a word.
        co_await SpTool::saveAutoLogin(false);
        if (!alive)
            co_return;
        // The sync dialog has closed and the home screen replaces this one
        // next: a toast would go with it before it could be read.
        co_await ui_->showNotice(QString::fromUtf8(kSecretsNotKeptMessage));
        if (!alive)
            co_return;
    }
    QDateTime loginTime = QDateTime::currentDateTime();
    if (ui_->isShown()) {
        const auto recorded = co_await services.getLoginRecord(context_);
        if (!alive || !recorded)
            co_return;
        const QDateTime sent = QDateTime::fromString(*recorded, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (sent.isValid())
            loginTime = sent;
    }
    co_await SpTool::saveLoginTime(loginTime.toMSecsSinceEpoch());
    SpTool::saveEtypeInfo(QString(), QString());
    if (!alive)
        co_return;
    startSyncStockTimer();
    // Totals written into bills follow the configuration just loaded.
    model::TotalRounding::configureFromSettings();
    co_await settings::SpCustomUtil::backupPreferences();
    if (alive && ui_->isShown())
        ui_->goHome();
}

QCoro::Task<void> LoginSequence::keepLostOfflineCopy()
{
    // An automatic login checks no password, so it does not renew the copy;
    // but where the copy is gone (the profile database was made anew after
    // a damage), the password remembered from the last account login is the
    // one the login centre accepted then, and the copy is made good with it.
    const auto user = SpTool::getLoginUser();
    const QString password = user.pwd.value_or(QString());
    if (password.isEmpty() || user.isPhoneLogin.value_or(false))
        co_return;
    const auto kept = co_await offlineLoginStore().keepMissingLoginUser(user.company.value_or(QString()), user,
                                                                         password, user.user.value_or(QString()));
    if (!kept)
        qWarning("offline login copy not kept: %s", qPrintable(kept.error().message));
    else if (kept.value() != 0)
        qInfo("offline login copy made again for an automatic login: it was missing");
}

void LoginSequence::startSyncStockTimer()
{
    auto& services = loginServices();
    const auto db = services.databaseConfig();
    if (db.enableLocalPtype && db.autoSyncStock)
        services.startStockSyncTimer();
}

bool LoginSequence::canAutoLogin()
{
    try {
        const auto user = SpTool::getLoginUser();
        if (StringUtil::isEmpty(user.authorization))
            return false;
        const auto store = SpTool::getStoreInfo();
        if (!store || StringUtil::isEmpty(store->otypeId))
            return false;
        if (StringUtil::isEmpty(SpTool::getCashierInfo().id))
            return false;
        return SpTool::getAutoLogin();
    } catch (const std::exception&) {
        return false;
    }
}

QCoro::Task<void> LoginSequence::autoLogin()
{
    if (running_)
        co_return;
    RunningFlag flag(this, running_);
    const core::Alive alive(this);
    try {
        if (!co_await versionStep() || !alive)
            co_return;
        co_await showSyncDialog(true);
    } catch (const std::exception& e) {
        if (alive)
            ui_->showToast(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> LoginSequence::loginOffLine()
{
    const core::Alive alive(this);
    // An empty password proves nothing, whatever an offline copy holds.
    if (form_->pwd.isEmpty()) {
        ui_->showCentreToast(QString::fromUtf8(kNoOfflineUserMessage));
        co_return;
    }
    ui_->showToast(QString::fromUtf8(backend::kOfflineMessage));
    const auto found = co_await offlineLoginStore().offlineLogin(form_->company, form_->pwd, form_->user);
    if (!alive)
        co_return;
    if (!found)
        qWarning("offline login: %s", qPrintable(found.error().message));
    const std::vector<settings::LoginUserModel> users = found ? found.value() : std::vector<settings::LoginUserModel>{};
    if (users.empty()) {
        if (ui_->isShown())
            ui_->showCentreToast(QString::fromUtf8(kNoOfflineUserMessage));
        co_return;
    }
    // The user first: the values below are kept per login user, and must land
    // under this user's keys, not under the previous one's. What it replaces
    // comes back if this login cannot sell.
    std::optional<settings::LoginUserModel> before;
    try {
        before = SpTool::getLoginUser();
    } catch (const std::exception& e) {
        qWarning("offline login: the saved login user cannot be read: %s", e.what());
    }
    co_await SpTool::saveLoginUser(users.front());
    if (!alive)
        co_return;
    // The store, the register, the rights and the configuration the sale
    // reads, from the copy where the preferences lost them with their backup:
    // without them the home screen sells nothing.
    co_await offlineLoginStore().putBackSellingValues(form_->company, form_->user);
    if (!alive)
        co_return;
    // A copy kept before it carried those values cannot make good a
    // preference file lost with its backup: the home would name no register
    // and refuse every bill for a right the cashier has. The cashier is told
    // what to do instead, and the saved login is the one it was.
    const QStringList missing = settings::SellingValues::missingForSale();
    if (!missing.isEmpty()) {
        qWarning("offline login refused: neither the preferences nor the offline copy hold %s",
                 qPrintable(missing.join(QStringLiteral(", "))));
        co_await SpTool::saveLoginUser(before.value_or(settings::LoginUserModel()));
        if (alive && ui_->isShown())
            co_await ui_->showNotice(QString::fromUtf8(kOfflineCannotSellMessage));
        co_return;
    }
    co_await SpTool::saveLoginTime(QDateTime::currentMSecsSinceEpoch());
    SpTool::saveEtypeInfo(QString(), QString());
    SpTool::saveAutoLogin(false);
    co_await SpTool::savePromotionList({});
    if (!alive)
        co_return;
    model::TotalRounding::configureFromSettings();
    if (alive && ui_->isShown())
        ui_->goHome();
}

} // namespace login
