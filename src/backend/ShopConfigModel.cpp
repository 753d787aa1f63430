/*
 * Makes the tenant calls of the login through HttpUtil::request and keeps the system
 * configuration. The two calls that return records share readData, which passes on the error of a
 * failed call and turns whatever the record reader throws into a Format failure; the other two
 * hand back the envelope unread. Saving goes to the settings and then to a single hook shared by
 * the whole process.
 */
#include "backend/ShopConfigModel.h"

#include "settings/SpTool.h"

namespace backend {

namespace {

template <class Record>
Result<Record> readData(const Result<ResponseModel>& r)
{
    if (!r.ok())
        return r.error();
    try {
        const core::Json* data = r.value().dataOrNull();
        // Thrown here so that absent data takes the same way out as a complaint of the reader.
        if (!data)
            throw core::JsonReadError("no data");
        return Record::fromMap(*data);
    } catch (const std::exception& e) {
        return RequestError::fromException(e);
    }
}

} // namespace

QCoro::Task<Result<settings::ModuleVersion>> ShopConfigModel::getModelSwitchAndVersion(QObject* context)
{
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/systemConfig/getModelSwitchAndVersion"),
                                        NetMethod::GET, std::nullopt, true);
    co_return readData<settings::ModuleVersion>(r);
}

QCoro::Task<Result<settings::PermissionConfig>> ShopConfigModel::getSysConfigAndPermission(QObject* context)
{
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/systemConfig/getPermission"), NetMethod::GET,
                                        std::nullopt, false);
    co_return readData<settings::PermissionConfig>(r);
}

namespace {
// The function-local static is built on first use, so the hook can be set at any point of
// start-up.
std::function<void()>& systemConfigSavedHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

QCoro::Task<void> ShopConfigModel::saveAllSystemConfig(std::optional<core::Json> map)
{
    if (!map)
        co_return;
    co_await settings::SpTool::saveAllSystemConfig(*map);
    // Looked up after the save has completed: a hook replaced meanwhile is the one that runs, and
    // a save that throws runs none.
    if (auto& hook = systemConfigSavedHook())
        hook();
}

void ShopConfigModel::setSystemConfigSavedHook(std::function<void()> hook)
{
    systemConfigSavedHook() = std::move(hook);
}

QCoro::Task<Result<ResponseModel>> ShopConfigModel::registerLoginUsing(QObject* context)
{
    co_return co_await HttpUtil::request(context, QStringLiteral("shopsale/systemConfig/registerLoginUsing"),
                                         NetMethod::GET, std::nullopt, true);
}

QCoro::Task<std::optional<Result<ResponseModel>>> ShopConfigModel::addPosErrorLog(QObject* context, QString text)
{
    if (!context)
        co_return std::nullopt;
    // The text is passed as a bare JSON string, not as an object with a field.
    co_return co_await HttpUtil::request(context, QStringLiteral("shopsale/systemConfig/addPosErrorLog"), NetMethod::POST,
                                         core::Json(core::sstr(text)), false);
}

} // namespace backend
