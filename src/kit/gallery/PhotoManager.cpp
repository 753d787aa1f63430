/*
 * Turns the loosely typed replies of the gallery channel into checked values and stores the items
 * loaded so far. PhotoManager sends the calls and leaves list replies to ConvertUtils. AssetPaging
 * uses a PhotoManager to collect one gallery page by page, and AssetProvider keeps an AssetPaging
 * per gallery id and forwards its calls to the one for the current gallery, so setCurrent has to
 * come before loadMore. ImageLruCache stands apart as a thumbnail store shared by the whole
 * process: getThumb neither reads nor fills it, so callers do both.
 */
#include "kit/gallery/PhotoManager.h"

namespace kit {

namespace {

// The Format kind marks a reply that arrived but has the wrong shape; errors from the channel
// itself are passed on unchanged.
backend::RequestError replyError(const QString& message)
{
    backend::RequestError e;
    e.kind = backend::RequestError::Kind::Format;
    e.message = message;
    return e;
}

// The reply's "data" list, or nullopt.
std::optional<QVariantList> dataList(const QVariant& reply)
{
    // The type is compared exactly, since toMap() on another type would give an empty map and hide
    // the mistake.
    if (reply.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant data = reply.toMap().value("data");
    if (data.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return data.toList();
}

bool isAbsentValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Several widths are accepted because the sender decides the type: the folder channel's "length"
// is a qsizetype, whose width depends on the platform. Booleans and reals do not count as
// integers.
bool isIntegerValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isRealValue(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }
bool isTextValue(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// Checks that `key` of `map` is absent or passes `kind`.
bool keyOfKind(const QVariantMap& map, const char* key, bool (*kind)(const QVariant&))
{
    // value() gives an invalid QVariant for a missing key, so a missing key and an explicit null
    // are treated alike.
    const QVariant v = map.value(QLatin1String(key));
    return isAbsentValue(v) || kind(v);
}

// Absent stays nullopt, distinct from a text that is present but empty. Callers check the kind
// first, because toString() would also convert a number.
std::optional<QString> optionalText(const QVariantMap& map, const char* key)
{
    const QVariant v = map.value(QLatin1String(key));
    return isAbsentValue(v) ? std::nullopt : std::optional<QString>(v.toString());
}

} // namespace

int pickTypeData(PickType type)
{
    switch (type) {
    case PickType::all: return 0;
    case PickType::onlyImage: return 1;
    case PickType::onlyVideo: return 2;
    }
    // Reached only by a value cast from outside the enumeration, which is then treated as all.
    return 0;
}

QString AssetPathEntity::toString() const
{
    // The three-argument arg() fills the places in one pass, so a gallery name that contains "%2"
    // is left as it is.
    return QStringLiteral("AssetPathEntity{ name: %1, id:%2, length = %3 }")
        .arg(name.value_or(QStringLiteral("null")), id.value_or(QStringLiteral("null")),
             length ? QString::number(*length) : QStringLiteral("null"));
}

QString AssetEntity::toString() const
{
    return QStringLiteral("AssetEntity{ id:%1 , type: }").arg(id.value_or(QStringLiteral("null")));
}

// The format travels as its enumerator's number, jpeg 0 and png 1, so reordering ThumbFormat
// changes what the channel receives.
QVariantMap ThumbOption::toMap() const
{
    return {{"width", width}, {"height", height}, {"format", static_cast<int>(format)}, {"quality", quality}};
}

backend::Result<std::vector<AssetPathEntity>> ConvertUtils::convertPath(const QVariant& reply, int type)
{
    const std::optional<QVariantList> data = dataList(reply);
    if (!data)
        return replyError(QStringLiteral("gallery list: no \"data\" list"));
    std::vector<AssetPathEntity> out;
    for (const QVariant& v : *data) {
        if (v.typeId() != QMetaType::QVariantMap)
            return replyError(QStringLiteral("gallery list: an entry is no map"));
        const QVariantMap m = v.toMap();
        const QVariant isAll = m.value("isAll");
        // "albumType" is checked but not stored. One bad entry returns at once and drops the
        // entries already converted, so a caller gets the full list or an error.
        if (!keyOfKind(m, "id", isTextValue) || !keyOfKind(m, "name", isTextValue)
            || !keyOfKind(m, "length", isIntegerValue) || !keyOfKind(m, "albumType", isIntegerValue)
            || !(isAbsentValue(isAll) || isAll.typeId() == QMetaType::Bool))
            return replyError(QStringLiteral("gallery list: a value of the wrong kind"));
        AssetPathEntity path;
        path.id = optionalText(m, "id");
        path.name = optionalText(m, "name");
        // The type comes from the request, not the reply; getAssetListPaged sends it back so that
        // the pages hold the kind the gallery was listed for.
        path.type = type;
        if (!isAbsentValue(m.value("length")))
            path.length = m.value("length").toLongLong();
        if (!isAbsentValue(isAll))
            path.isAll = isAll.toBool();
        out.push_back(std::move(path));
    }
    return out;
}

// Keeps just the id of an item. The other keys may be missing, but one present with the wrong kind
// still fails the page.
backend::Result<std::vector<AssetEntity>> ConvertUtils::convertToAssetList(const QVariant& reply)
{
    const std::optional<QVariantList> data = dataList(reply);
    if (!data)
        return replyError(QStringLiteral("item page: no \"data\" list"));
    std::vector<AssetEntity> out;
    for (const QVariant& v : *data) {
        if (v.typeId() != QMetaType::QVariantMap)
            return replyError(QStringLiteral("item page: an entry is no map"));
        const QVariantMap m = v.toMap();
        bool ok = keyOfKind(m, "id", isTextValue);
        for (const char* key : std::initializer_list<const char*>{"createDt", "width", "height", "orientation", "duration", "modifiedDt", "type"})
            ok = ok && keyOfKind(m, key, isIntegerValue);
        // A coordinate with no fraction may arrive as an integer, so both kinds of number pass.
        for (const char* key : std::initializer_list<const char*>{"lng", "lat"})
            ok = ok && keyOfKind(m, key, [](const QVariant& x) { return isRealValue(x) || isIntegerValue(x); });
        for (const char* key : std::initializer_list<const char*>{"title", "relativePath"})
            ok = ok && keyOfKind(m, key, isTextValue);
        if (!ok)
            return replyError(QStringLiteral("item page: a value of the wrong kind"));
        out.push_back(AssetEntity{optionalText(m, "id")});
    }
    return out;
}

PhotoManager::PhotoManager(std::shared_ptr<PhotoChannel> channel)
    : channel_(std::move(channel))
{
}

QCoro::Task<backend::Result<std::vector<AssetPathEntity>>> PhotoManager::getAssetPathList(PickType type) const
{
    // The copy lives in the coroutine's frame and keeps the channel alive during the wait, even if
    // this PhotoManager is destroyed meanwhile; nothing after the await touches a member. The
    // other calls below do the same.
    auto channel = channel_;
    const int number = pickTypeData(type);
    QVariantMap args;
    args.insert(QStringLiteral("type"), number);
    backend::Result<QVariant> reply = co_await channel->invokeMethod(QStringLiteral("getGalleryList"), args);
    if (!reply)
        co_return reply.error();
    if (isAbsentValue(reply.value()))
        co_return std::vector<AssetPathEntity>{};
    co_return ConvertUtils::convertPath(reply.value(), number);
}

QCoro::Task<backend::Result<std::vector<AssetEntity>>> PhotoManager::getAssetListPaged(AssetPathEntity gallery, int page) const
{
    auto channel = channel_;
    QVariantMap args;
    // The key is sent even for a gallery without an id, with an invalid QVariant as its value.
    args.insert(QStringLiteral("id"), gallery.id ? QVariant(*gallery.id) : QVariant());
    args.insert(QStringLiteral("page"), page);
    args.insert(QStringLiteral("type"), gallery.type);
    args.insert(QStringLiteral("pageSize"), pageSize);
    backend::Result<QVariant> reply = co_await channel->invokeMethod(QStringLiteral("getAssetWithGalleryId"), args);
    if (!reply)
        co_return reply.error();
    // Unlike the gallery list, an absent reply is an error here, because convertToAssetList finds
    // no "data" list in it.
    co_return ConvertUtils::convertToAssetList(reply.value());
}

QCoro::Task<backend::Result<QString>> PhotoManager::getFileWithId(QString id) const
{
    auto channel = channel_;
    QVariantMap args;
    args.insert(QStringLiteral("id"), id);
    args.insert(QStringLiteral("isOrigin"), false);
    backend::Result<QVariant> reply = co_await channel->invokeMethod(QStringLiteral("getFullFile"), args);
    if (!reply)
        co_return reply.error();
    // An absent reply fails this test too: a file has a path or the call fails, with no third
    // outcome as in getThumb.
    if (!isTextValue(reply.value()))
        co_return replyError(QStringLiteral("full file: the reply is no path"));
    co_return reply.value().toString();
}

QCoro::Task<backend::Result<std::optional<QByteArray>>> PhotoManager::getThumb(QString id, ThumbOption option) const
{
    auto channel = channel_;
    QVariantMap args;
    args.insert(QStringLiteral("id"), id);
    args.insert(QStringLiteral("option"), option.toMap());
    backend::Result<QVariant> reply = co_await channel->invokeMethod(QStringLiteral("getThumb"), args);
    if (!reply)
        co_return reply.error();
    // Callers must tell three outcomes apart: an error, success with nullopt for no thumbnail, and
    // success with bytes.
    if (isAbsentValue(reply.value()))
        co_return std::optional<QByteArray>();
    if (reply.value().typeId() != QMetaType::QByteArray)
        co_return replyError(QStringLiteral("thumbnail: the reply is no bytes"));
    co_return std::optional<QByteArray>(reply.value().toByteArray());
}

AssetPaging::AssetPaging(PhotoManager manager, AssetPathEntity gallery)
    : manager_(std::move(manager))
    , path_(std::move(gallery))
{
}

// shared_from_this() needs an object owned by a shared_ptr, as AssetProvider creates it; otherwise
// it throws std::bad_weak_ptr. True means that a page arrived, even an empty one.
QCoro::Task<backend::Result<bool>> AssetPaging::loadMore()
{
    if (noMore_ || loading_)
        co_return false;
    // Two overlapping loads would both ask for the page not yet counted.
    const std::shared_ptr<AssetPaging> self = shared_from_this();
    self->loading_ = true;
    backend::Result<std::vector<AssetEntity>> page = co_await self->manager_.getAssetListPaged(self->path_, self->page_);
    // Cleared before the error check, so a failed load does not block later ones. page_ is still
    // unchanged then, and the next call asks for the same page.
    self->loading_ = false;
    if (!page)
        co_return page.error();
    // A short page does not end the loading. With 120 items, pages 0 to 2 bring 50, 50 and 20,
    // page 3 comes back empty and sets noMore_, and the fifth call returns false without asking.
    if (page.value().empty())
        self->noMore_ = true;
    self->page_ += 1;
    self->data_.insert(self->data_.end(), page.value().begin(), page.value().end());
    co_return true;
}

AssetProvider::AssetProvider(PhotoManager manager)
    : manager_(std::move(manager))
{
}

void AssetProvider::setCurrent(const AssetPathEntity& gallery)
{
    current_ = gallery;
    // Galleries are equal by id alone, so two without an id share one paging, and a paging keeps
    // the name and length it was first given.
    for (const auto& entry : pagings_)
        if (entry.first == gallery)
            return;
    pagings_.emplace_back(gallery, std::make_shared<AssetPaging>(manager_, gallery));
}

std::shared_ptr<AssetPaging> AssetProvider::getPaging() const
{
    if (!current_)
        return nullptr;
    for (const auto& entry : pagings_)
        if (entry.first == *current_)
            return entry.second;
    return nullptr;
}

QCoro::Task<backend::Result<bool>> AssetProvider::loadMore()
{
    // The paging is fixed before the wait, so if another gallery becomes current meanwhile, the
    // page still lands in the gallery it was asked for.
    std::shared_ptr<AssetPaging> paging = getPaging();
    if (!paging)
        co_return false;
    co_return co_await paging->loadMore();
}

// Returns a copy of the list, which later loads do not change; count() reads the size without
// copying.
std::vector<AssetEntity> AssetProvider::data() const
{
    const auto paging = getPaging();
    return paging ? paging->data() : std::vector<AssetEntity>{};
}

int AssetProvider::count() const
{
    const auto paging = getPaging();
    return paging ? static_cast<int>(paging->data().size()) : 0;
}

// False also when no gallery is current, so it does not by itself promise that loadMore() will ask
// for anything.
bool AssetProvider::noMore() const
{
    const auto paging = getPaging();
    return paging && paging->noMore();
}

// Created on first use and shared by all callers. LRUMap takes no lock, and even a read reorders
// its list, so calls from several threads need outside locking.
LRUMap<ImageCacheEntity, QByteArray, ImageCacheEntityHash>& ImageLruCache::map()
{
    static LRUMap<ImageCacheEntity, QByteArray, ImageCacheEntityHash> cache(500);
    return cache;
}

std::optional<QByteArray> ImageLruCache::getData(const AssetEntity& entity)
{
    // A hit makes the entry the newest, so thumbnails in use are dropped last. The size 92 is not
    // part of the key's equality: an item has one slot whatever size is given.
    return map().get(ImageCacheEntity{entity, 92});
}

void ImageLruCache::setData(const AssetEntity& entity, const QByteArray& bytes)
{
    // Storing an item again replaces its bytes and makes it the newest without raising the count;
    // a new item beyond 500 pushes out the oldest.
    map().put(ImageCacheEntity{entity, 92}, bytes);
}

} // namespace kit
