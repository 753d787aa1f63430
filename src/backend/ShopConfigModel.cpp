#include "backend/ShopConfigModel.h"

namespace backend {

namespace {

Result<core::Json> dataMap(const Result<ResponseModel>& r)
{
    if (!r.ok())
        return r.error();
    const core::Json* data = r.value().dataOrNull();
    return data ? *data : core::Json::object();
}

} // namespace

QCoro::Task<Result<core::Json>> ShopConfigModel::getModelSwitchAndVersion(QObject* context)
{
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/systemConfig/getModelSwitchAndVersion"),
                                        NetMethod::GET, std::nullopt, true);
    co_return dataMap(r);
}

QCoro::Task<Result<core::Json>> ShopConfigModel::getSysConfigAndPermission(QObject* context)
{
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/systemConfig/getPermission"), NetMethod::GET,
                                        std::nullopt, false);
    co_return dataMap(r);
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
    co_return co_await HttpUtil::request(context, QStringLiteral("shopsale/systemConfig/addPosErrorLog"), NetMethod::POST,
                                         core::Json(core::sstr(text)), false);
}

} // namespace backend
