/*
 * Fetches a store's promotions from the back end, keeps a list of them in the preference store,
 * and picks out the ones running at a given moment. The fetch stores nothing itself: its records
 * have to be handed to savePromotionList before getPromotionList can find them. Reads share one
 * static KeptList, which is rebuilt when the preference key or its stored text differs from the
 * last read. The time filter runs after that, on the shared records, so its result is not cached.
 */
#include "pricing/promotion/PromotionList.h"

#include "backend/HttpUtil.h"
#include "core/Fields.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

#include <QDebug>

namespace pricing {

using backend::RequestError;
using core::Json;
using model::BillPromotionInfoDto;

namespace {

RequestError formatError(const QString& message)
{
    RequestError err;
    err.kind = RequestError::Kind::Format;
    err.message = message;
    return err;
}

QDateTime readDateTime(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What the last read produced, with the key and text it came from. `read` marks a list that was
// loaded, even if it turned out empty.
struct KeptList {
    bool read = false;
    QString keyText;
    QString storedText;
    std::vector<PromotionRef> promotions;
};

KeptList& kept()
{
    static KeptList list;
    return list;
}

} // namespace

QCoro::Task<backend::Result<PromotionModel::Promotions>> PromotionModel::getFullPromotionList(QObject* context,
                                                                                            bool isLoading)
{
    const auto store = settings::SpTool::getStoreInfo();
    if (!store || !store->otypeId)
        co_return formatError(QString::fromUtf8(kNoStoreMessage));
    auto r = co_await backend::HttpUtil::request(context, QStringLiteral("shopsale/promotionExecute/getFullPromotionList"),
                                                 backend::NetMethod::POST, Json(core::sstr(*store->otypeId)),
                                                 isLoading);
    // Tested ahead of the general failure, so being offline yields none and not an error.
    if (r.isOfflineRefusal())
        co_return Promotions();
    if (!r)
        co_return r.error();
    const Json* data = r.value().dataOrNull();
    // None differs from an empty array in the reply, which gives an engaged, empty list.
    if (!data || data->is_null())
        co_return Promotions();
    if (!data->is_array())
        co_return formatError(QStringLiteral("data: expected a list of promotions"));
    std::vector<BillPromotionInfoDto> out;
    // One entry that cannot be read fails the whole reply, whereas the kept list drops such
    // entries singly.
    try {
        for (const Json& item : *data) {
            auto p = BillPromotionInfoDto::fromMap(item);
            if (p.promotionType == 4 || p.state == 2)
                continue;
            out.push_back(std::move(p));
        }
    } catch (const std::exception& e) {
        co_return RequestError::fromException(e);
    }
    co_return Promotions(std::move(out));
}

QCoro::Task<bool> PromotionListCache::savePromotionList(const std::vector<BillPromotionInfoDto>& promotions)
{
    std::vector<Json> maps;
    maps.reserve(promotions.size());
    for (const auto& p : promotions)
        maps.push_back(p.toJson());
    return settings::SpTool::savePromotionList(maps);
}

std::vector<PromotionRef> PromotionListCache::getPromotionList()
{
    return getPromotionList(QDateTime::currentDateTime());
}

std::vector<PromotionRef> PromotionListCache::getPromotionList(const QDateTime& now)
{
    namespace keys = settings::keys;
    KeptList& list = kept();
    const QString key = settings::prefs::keyText(keys::promotionList);
    const QString text = settings::SpCustomUtil::getString(key);
    // The key is compared as well as the text, so records read under one key are not reused for
    // another.
    if (!list.read || key != list.keyText || text != list.storedText) {
        std::vector<PromotionRef> read;
        for (const Json& map : settings::prefs::get(keys::promotionList)) {
            try {
                read.push_back(std::make_shared<const BillPromotionInfoDto>(BillPromotionInfoDto::fromMap(map)));
            } catch (const std::exception& e) {
                qWarning("a kept promotion cannot be read and is left out: %s", e.what());
            }
        }
        // Replaced in one step after the loop; records handed out earlier live on through their
        // shared pointers.
        list = KeptList{true, key, text, std::move(read)};
    }
    std::vector<PromotionRef> running;
    for (const auto& p : list.promotions)
        if (isRunning(*p, now))
            running.push_back(p);
    return running;
}

bool PromotionListCache::isRunning(const BillPromotionInfoDto& p, const QDateTime& nowIn)
{
    QDateTime now = nowIn;
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // Shorter dates cannot supply the yyyy-MM-dd part, so the promotion counts as not running.
    if (p.startDate.size() < 10 || p.endDate.size() < 10)
        return false;
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QDateTime start = readDateTime(p.startDate.left(10) + QStringLiteral(" 00:00:00"));
    const QDateTime end = readDateTime(p.endDate.left(10) + QStringLiteral(" 23:59:59"));
    // A missing daily time leaves the date and a blank, which does not parse, so the validity
    // check below refuses the promotion.
    const QDateTime dailyStart = readDateTime(today + QLatin1Char(' ') + p.startTime.value_or(QString()));
    const QDateTime dailyEnd = readDateTime(today + QLatin1Char(' ') + p.endTime.value_or(QString()));
    if (!start.isValid() || !end.isValid() || !dailyStart.isValid() || !dailyEnd.isValid())
        return false;
    // With a daily window of 08:00:00 to 22:00:00, 08:00:00 is still outside and 08:00:01 inside;
    // 21:59:59.700 is cut to 21:59:59 and passes, 22:00:00 does not.
    return now > start && now < end && now > dailyStart && now < dailyEnd;
}

void PromotionListCache::reset() { kept() = KeptList(); }

} // namespace pricing
