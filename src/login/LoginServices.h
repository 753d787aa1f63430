#pragma once

#include "core/Json.h"
#include "core/UserInfo.h"
#include "settings/LoginRecords.h"
#include "settings/StoreInfo.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace login {

// One company a phone number may log in to.
using LoginCompany = settings::CompanyDto;

enum class AccountLoginResult { LoggedIn, WrongPassword, Failed };

// What the login keeps of the module and version reply.
struct ModuleVersionStep {
    core::VersionInfo versionInfo;
    std::optional<QString> employeeUserCode;     // "usercode" of "employeeInfo"
};

// The switches of the local goods database that the login reads.
struct LoginDatabaseConfig {
    bool enableLocalPtype = false;
    bool loginSync = true;
    bool autoSyncStock = true;
};

// The kinds of data the sync dialog fetches after a login, in its order.
enum class SyncInfoType { storeInfo, permissionConfig, promotion, scoreConfiguration, pType };
// How the sync dialog ended: closed (go on with the login) or "返回登录".
enum class SyncAnswer { Closed, BackToLogin };

// What the login needs of the back end and of the neighbouring services.
// Failures are shown by the implementation (the request layer's messages);
// the caller only learns that the step failed.
class LoginServices {
public:
    virtual ~LoginServices() = default;

    // Login-centre steps; on success the login user has been saved.
    virtual QCoro::Task<AccountLoginResult> accountLogin(QObject* context, QString company, QString user, QString pwd) = 0;
    // The companies of the mobile number; none when the call failed.
    virtual QCoro::Task<std::optional<std::vector<LoginCompany>>> phoneLogin(QObject* context, QString mobile, QString code) = 0;
    virtual QCoro::Task<bool> loginByProfileId(QObject* context, LoginCompany company, QString mobile) = 0;
    virtual QCoro::Task<bool> sendCode(QObject* context, QString mobile) = 0;

    // Tenant steps.
    virtual QCoro::Task<std::optional<ModuleVersionStep>> getModelSwitchAndVersion(QObject* context) = 0;
    virtual QCoro::Task<std::optional<std::vector<settings::StoreInfo>>> getStoreList(QObject* context) = 0;
    virtual QCoro::Task<std::optional<settings::StoreInfo>> getStoreInfo(QObject* context, QString otypeId) = 0;
    // The login record's "loginTime" as sent back (empty when it has none);
    // none when the call failed.
    virtual QCoro::Task<std::optional<QString>> getLoginRecord(QObject* context) = 0;

    // Neighbouring services.
    virtual QCoro::Task<void> saveVersionInfo(core::VersionInfo versionInfo) = 0;
    // Whether an update dialog was shown; none when the check failed.
    virtual QCoro::Task<std::optional<bool>> checkVersionUpdate(QObject* context, core::VersionInfo versionInfo) = 0;
    // The full name of the user information of the stored system configuration.
    virtual QString systemConfigUserFullName() = 0;
    virtual LoginDatabaseConfig databaseConfig() = 0;
    virtual void startStockSyncTimer() = 0;
};

// The services the login screen uses: the back-end implementation unless a
// test installs its own. Not owned; null restores the default.
LoginServices& loginServices();
void setLoginServices(LoginServices* services);

// The data sync dialog the login opens (login/sync/InfoSyncDialog.h), unless
// a test installs another opener; null restores the dialog. `kinds` in sync
// order.
using SyncDialogOpener = std::function<QCoro::Task<SyncAnswer>(QWidget* context, std::vector<SyncInfoType> kinds)>;
void setSyncDialogOpener(SyncDialogOpener opener);
QCoro::Task<SyncAnswer> openSyncDialog(QWidget* context, std::vector<SyncInfoType> kinds);

} // namespace login
