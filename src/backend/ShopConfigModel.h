#pragma once

#include "backend/HttpUtil.h"
#include "settings/ModuleVersion.h"
#include "settings/PermissionDto.h"

#include <functional>

namespace backend {

// Tenant calls of the login: version and employee, permissions and system
// configuration, the back-office link and the error log.
class ShopConfigModel {
public:
    // GET "shopsale/systemConfig/getModelSwitchAndVersion" (loading dialog):
    // the version record and the employee. A reply without data, or one the
    // record cannot read, fails with kind Format.
    static QCoro::Task<Result<settings::ModuleVersion>> getModelSwitchAndVersion(QObject* context);
    // GET "shopsale/systemConfig/getPermission" (no loading dialog): rights,
    // picture-store settings, system configuration and menus.
    static QCoro::Task<Result<settings::PermissionConfig>> getSysConfigAndPermission(QObject* context);
    // GET "shopsale/systemConfig/registerLoginUsing": data "loginUrl" and
    // "accessToken" for the web back office.
    static QCoro::Task<Result<ResponseModel>> registerLoginUsing(QObject* context);
    // POST "shopsale/systemConfig/addPosErrorLog" with the text unchanged as
    // the body, no loading dialog. Without a context nothing is sent and the
    // result is nothing.
    static QCoro::Task<std::optional<Result<ResponseModel>>> addPosErrorLog(QObject* context, QString text);

    // Keeps the company's system configuration as it came; nothing without a
    // map. Then the saved-configuration hook runs, so that the display
    // rounding (a layer above) takes up the new configuration.
    static QCoro::Task<void> saveAllSystemConfig(std::optional<core::Json> map);
    // Called after each save of the system configuration; one hook, replaced
    // by the next call (an empty function removes it).
    static void setSystemConfigSavedHook(std::function<void()> hook);
};

} // namespace backend
