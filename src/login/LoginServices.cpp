/*
 * Implements the login's service interface by forwarding its steps to the back-end, settings and
 * local-database classes and cutting their replies down to the few values the login reads. A
 * request that fails comes out as an empty optional, false or Failed, so the caller decides only
 * whether to go on. Two globals can hold a replacement service object and a replacement sync
 * dialog opener. Both are looked at on each use, so a change takes effect from the next call.
 */
#include "login/LoginServices.h"

#include "backend/LoginUtil.h"
#include "backend/RequestUi.h"
#include "backend/ShopConfigModel.h"
#include "backend/StoreModel.h"
#include "backend/VersionCheck.h"
#include "core/UserInfo.h"
#include "localdb/StockRefresh.h"
#include "login/sync/InfoSyncDialog.h"
#include "settings/SystemConfigDto.h"
#include "settings/SpTool.h"

namespace login {

namespace {

// A reply the request layer could not read is not shown by it; everything
// else it has shown already.
template <class T>
void reportUnshown(const backend::Result<T>& result)
{
    if (result.ok())
        return;
    const auto& e = result.error();
    // These conditions keep a message from appearing twice or as a blank toast. Without a request
    // UI the message is dropped, and the caller still learns of the failure from its empty result.
    if (!e.reported && e.kind == backend::RequestError::Kind::Format && !e.message.isEmpty())
        if (auto* ui = backend::requestUi())
            ui->showToast(e.message);
}

// The pointer leads into `map` and is good only while that object lives unchanged. Null means "not
// an object" or "no such key"; a key that holds JSON null gives a non-null pointer.
const core::Json* member(const core::Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// Reads a switch that may be stored as a boolean, an integer or a string. The fallback covers a
// missing key and other types, such as null or 1.0. A string never falls back: "true" and "1" are
// on, while "TRUE" or "yes" are off.
bool flagOf(const core::Json& map, const char* key, bool fallback)
{
    const auto* v = member(map, key);
    if (!v)
        return fallback;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number_integer())
        return v->get<long long>() != 0;
    if (v->is_string())
        return v->get<std::string>() == "true" || v->get<std::string>() == "1";
    return fallback;
}

// The switch has no default label, so a compiler can warn when Outcome gains a value. Until such a
// value has its own case it counts as Failed.
AccountLoginResult outcome(backend::LoginUtil::Outcome o)
{
    switch (o) {
    case backend::LoginUtil::Outcome::LoggedIn:
        return AccountLoginResult::LoggedIn;
    case backend::LoginUtil::Outcome::WrongPassword:
        return AccountLoginResult::WrongPassword;
    case backend::LoginUtil::Outcome::Failed:
        break;
    }
    return AccountLoginResult::Failed;
}

// The back end and the till's own stores.
class BackendLoginServices : public LoginServices {
public:
    QCoro::Task<AccountLoginResult> accountLogin(QObject* context, QString company, QString user, QString pwd) override
    {
        co_return outcome(co_await backend::LoginUtil::accountLogin(context, company, user, pwd));
    }

    QCoro::Task<std::optional<std::vector<LoginCompany>>> phoneLogin(QObject* context, QString mobile, QString code) override
    {
        co_return co_await backend::LoginUtil::phoneLogin(context, mobile, code);
    }

    // A wrong password and a failed call both become false here; only accountLogin keeps them
    // apart.
    QCoro::Task<bool> loginByProfileId(QObject* context, LoginCompany company, QString mobile) override
    {
        co_return co_await backend::LoginUtil::loginByProfileId(context, company, mobile)
            == backend::LoginUtil::Outcome::LoggedIn;
    }

    QCoro::Task<bool> sendCode(QObject* context, QString mobile) override
    {
        co_return co_await backend::LoginUtil::doSendCode(context, mobile);
    }

    QCoro::Task<std::optional<ModuleVersionStep>> getModelSwitchAndVersion(QObject* context) override
    {
        const auto r = co_await backend::ShopConfigModel::getModelSwitchAndVersion(context);
        reportUnshown(r);
        if (!r)
            co_return std::nullopt;
        co_return ModuleVersionStep{r.value().versionInfo, r.value().employeeInfo.usercode};
    }

    QCoro::Task<std::optional<std::vector<settings::StoreInfo>>> getStoreList(QObject* context) override
    {
        const auto r = co_await backend::StoreModel::getStoreList(context);
        reportUnshown(r);
        if (!r)
            co_return std::nullopt;
        co_return r.value();
    }

    QCoro::Task<std::optional<settings::StoreInfo>> getStoreInfo(QObject* context, QString otypeId) override
    {
        const auto r = co_await backend::StoreModel::getStoreInfo(context, otypeId);
        reportUnshown(r);
        if (!r)
            co_return std::nullopt;
        co_return r.value();
    }

    QCoro::Task<std::optional<QString>> getLoginRecord(QObject* context) override
    {
        const auto r = co_await backend::StoreModel::getLoginRecord(context);
        reportUnshown(r);
        if (!r)
            co_return std::nullopt;
        co_return r.value().loginTime.value_or(QString());
    }

    QCoro::Task<void> saveVersionInfo(core::VersionInfo versionInfo) override
    {
        co_await settings::SpTool::saveVersionInfo(versionInfo);
    }

    QCoro::Task<std::optional<bool>> checkVersionUpdate(QObject* context, core::VersionInfo versionInfo) override
    {
        co_return co_await backend::VersionCheck::checkVersionUpdate(context, versionInfo);
    }

    // A missing user, a missing name and a configuration that throws on reading all give an empty
    // string, so the caller needs no error path.
    QString systemConfigUserFullName() override
    {
        try {
            const auto config = settings::SpTool::getSystemConfig();
            return config.userInfo ? config.userInfo->fullname.value_or(QString()) : QString();
        } catch (const std::exception&) {
            return {};
        }
    }

    LoginDatabaseConfig databaseConfig() override
    {
        LoginDatabaseConfig config;
        try {
            const auto map = settings::SpTool::getDatabaseConfig();
            // The struct's own default is passed as the fallback, so an absent key leaves its
            // switch alone. For example {"loginSync": 0} gives enableLocalPtype false, loginSync
            // false and autoSyncStock true.
            config.enableLocalPtype = flagOf(map, "enableLocalPtype", config.enableLocalPtype);
            config.loginSync = flagOf(map, "loginSync", config.loginSync);
            config.autoSyncStock = flagOf(map, "autoSyncStock", config.autoSyncStock);
        } catch (const std::exception&) {
            // No profile or an unreadable text: the defaults.
        }
        return config;
    }

    void startStockSyncTimer() override { localdb::StockSyncTimer::start(); }
};

// Not owned: whoever installs an object keeps it alive until another one or null is set.
LoginServices* g_services = nullptr;
SyncDialogOpener g_syncOpener;

} // namespace

LoginServices& loginServices()
{
    // Built on the first call, even when a replacement is installed, and kept until the program
    // ends, so setting null can restore it at once.
    static BackendLoginServices fallback;
    return g_services ? *g_services : fallback;
}

void setLoginServices(LoginServices* services)
{
    g_services = services;
}

void setSyncDialogOpener(SyncDialogOpener opener)
{
    g_syncOpener = std::move(opener);
}

QCoro::Task<SyncAnswer> openSyncDialog(QWidget* context, std::vector<SyncInfoType> kinds)
{
    // An empty std::function tests false, which is how setting null brings the real dialog back.
    // An opener that is a coroutine lambda with captures must stay installed until its task
    // completes, because the captures live in g_syncOpener.
    if (!g_syncOpener)
        co_return co_await showInfoSyncDialog(context, std::move(kinds));
    co_return co_await g_syncOpener(context, std::move(kinds));
}

} // namespace login
