/*
 * Fetches stores and login records, taking the employee, store and cashier from settings::SpTool.
 * A failed call is passed on as it came, and an exception while reading a record becomes a Format
 * failure. The store list and the record update answer an offline refusal with a plain value, an
 * empty list or false; the other two calls return it as an error. Both login-record calls build
 * their body with loginRecord and differ there in the time they pass.
 */
#include "backend/StoreModel.h"

#include "backend/RequestUi.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QRegularExpression>

namespace backend {

namespace {

bool isPlainId(const QString& id)
{
    // An empty id fails, and so does "a/b", whose slash could otherwise read as a further path
    // segment.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(id).hasMatch();
}

} // namespace

QCoro::Task<Result<std::vector<settings::StoreInfo>>> StoreModel::getStoreList(QObject* context)
{
    // A login without an employee id becomes an empty text, which the check below refuses like a
    // malformed one.
    const QString employeeId = settings::SpTool::getLoginUser().employeeId.value_or(QString());
    if (!isPlainId(employeeId)) {
        // The id comes from the token; anything but a plain id never reaches
        // the address.
        if (RequestUi* ui = requestUi())
            ui->showToast(QString::fromUtf8(kBadLoginMessage));
        RequestError e;
        e.message = QString::fromUtf8(kBadLoginMessage);
        // Keeps the receiver from showing the same message a second time.
        e.reported = true;
        co_return e;
    }
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/store/getStoreNameList/") + HttpUtil::pathSegment(employeeId),
                                        NetMethod::GET, std::nullopt, true);
    std::vector<settings::StoreInfo> stores;
    // Must stand before the general check: an offline refusal is also not ok and would be returned
    // as an error there.
    if (r.isOfflineRefusal())
        co_return stores;
    if (!r.ok())
        co_return r.error();
    const core::Json* data = r.value().dataOrNull();
    // Data that is absent or no array counts as having no stores, not as a failure.
    if (!data || !data->is_array())
        co_return stores;
    try {
        for (const auto& s : *data)
            stores.push_back(settings::StoreInfo::fromMap(s));
    } catch (const std::exception& e) {
        // One unreadable store fails the whole call; those read before it are dropped, so a caller
        // never gets a partial list.
        co_return RequestError::fromException(e);
    }
    co_return stores;
}

QCoro::Task<Result<settings::StoreInfo>> StoreModel::getStoreInfo(QObject* context, QString storeId, bool isLoading)
{
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/store/getUsingFullStoreInfo"), NetMethod::POST,
                                        core::Json(core::sstr(storeId)), isLoading);
    if (!r.ok())
        co_return r.error();
    const core::Json* data = r.value().dataOrNull();
    try {
        if (!data)
            throw core::JsonReadError("store: no data");
        co_return settings::StoreInfo::fromMap(*data);
    } catch (const std::exception& e) {
        co_return RequestError::fromException(e);
    }
}

settings::LoginRecordDto StoreModel::loginRecord(const QString& loginTime)
{
    const auto store = settings::SpTool::getStoreInfo();
    settings::LoginRecordDto record;
    // Without a stored shop the id stays unset and the record is still built.
    record.otypeId = store ? store->otypeId : std::nullopt;
    record.cashierId = settings::SpTool::getCashierInfo().id;
    record.loginTime = loginTime;
    record.shiftChanged = 0;
    record.clientType = kClientType;
    return record;
}

QCoro::Task<Result<settings::LoginRecordDto>> StoreModel::getLoginRecord(QObject* context)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/shiftchanges/insertLoginRecord"), NetMethod::POST,
                                        loginRecord(now).toJson(), true);
    if (!r.ok())
        co_return r.error();
    const core::Json* data = r.value().dataOrNull();
    settings::LoginRecordDto record;
    try {
        if (!data)
            throw core::JsonReadError("login record: no data");
        // Fills a fresh record from the reply, not the one that was sent; if reading throws, the
        // half-filled record is not returned.
        record.fromJson(*data);
    } catch (const std::exception& e) {
        co_return RequestError::fromException(e);
    }
    co_return record;
}

QCoro::Task<Result<bool>> StoreModel::updateLoginRecord(QObject* context)
{
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/shiftchanges/updateLoginRecord"), NetMethod::POST,
                                        loginRecord(QString()).toJson(), true);
    if (r.isOfflineRefusal())
        co_return false;
    if (!r.ok())
        co_return r.error();
    const core::Json* data = r.value().dataOrNull();
    // Only a JSON true gives true: absent data, 1 or "true" give false without a failure. The type
    // is tested first because get<bool> throws on other types.
    co_return data && data->is_boolean() && data->get<bool>();
}

} // namespace backend
