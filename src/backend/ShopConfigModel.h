#pragma once

#include "backend/HttpUtil.h"

namespace backend {

// Tenant calls of the login: version and employee, permissions and system
// configuration, the back-office link and the error log.
class ShopConfigModel {
public:
    // GET "shopsale/systemConfig/getModelSwitchAndVersion" (loading dialog):
    // the reply data ("versionInfo", "employeeInfo"); an empty map without data.
    static QCoro::Task<Result<core::Json>> getModelSwitchAndVersion(QObject* context);
    // GET "shopsale/systemConfig/getPermission" (no loading dialog): the reply
    // data ("permissions", "qiniuConfigDTO", "systemConfig", "menus").
    static QCoro::Task<Result<core::Json>> getSysConfigAndPermission(QObject* context);
    // GET "shopsale/systemConfig/registerLoginUsing": data "loginUrl" and
    // "accessToken" for the web back office.
    static QCoro::Task<Result<ResponseModel>> registerLoginUsing(QObject* context);
    // POST "shopsale/systemConfig/addPosErrorLog" with the text unchanged as
    // the body, no loading dialog. Without a context nothing is sent and the
    // result is nothing.
    static QCoro::Task<std::optional<Result<ResponseModel>>> addPosErrorLog(QObject* context, QString text);
};

} // namespace backend
