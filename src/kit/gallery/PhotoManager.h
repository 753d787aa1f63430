#pragma once

#include "backend/RequestError.h"
#include "kit/gallery/PhotoChannel.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kit {

// What a picker lists; on the channel a number (pickTypeData).
enum class PickType { all, onlyImage, onlyVideo };
int pickTypeData(PickType type);

// One gallery (album) of the platform.
struct AssetPathEntity {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<qint64> length;
    int type = 0; // the pick-type number it was listed for
    std::optional<bool> isAll;

    bool operator==(const AssetPathEntity& o) const { return id == o.id; }
    QString toString() const;
};

// One picture or video; the same item when the ids are equal.
struct AssetEntity {
    std::optional<QString> id;

    bool operator==(const AssetEntity& o) const { return id == o.id; }
    QString toString() const;
};

enum class ThumbFormat { jpeg, png };

struct ThumbOption {
    int width = 92;
    int height = 92;
    ThumbFormat format = ThumbFormat::jpeg;
    int quality = 100;

    QVariantMap toMap() const;
};

// Reads the channel's replies; a reply without a "data" list, or a value of
// another kind than its key allows, fails the whole reply.
class ConvertUtils {
public:
    static backend::Result<std::vector<AssetPathEntity>> convertPath(const QVariant& reply, int type);
    static backend::Result<std::vector<AssetEntity>> convertToAssetList(const QVariant& reply);
};

// The picker's side of the gallery channel.
class PhotoManager {
public:
    static constexpr int pageSize = 50;
    // The picker's thumbnails: 92 by 92, jpeg, quality 100.
    static ThumbOption thumbOption() { return {}; }

    explicit PhotoManager(std::shared_ptr<PhotoChannel> channel);

    // The galleries for a pick type; none for an absent reply.
    QCoro::Task<backend::Result<std::vector<AssetPathEntity>>> getAssetPathList(PickType type) const;
    QCoro::Task<backend::Result<std::vector<AssetEntity>>> getAssetListPaged(AssetPathEntity gallery, int page) const;
    // The full path of the item's file (AssetEntity.file).
    QCoro::Task<backend::Result<QString>> getFileWithId(QString id) const;
    // The item's thumbnail bytes, or nullopt when the platform has none
    // (AssetEntity.thumbDataWithSize with the picker's option).
    QCoro::Task<backend::Result<std::optional<QByteArray>>> getThumb(QString id, ThumbOption option = thumbOption()) const;

private:
    std::shared_ptr<PhotoChannel> channel_;
};

// The loaded part of one gallery: pages of 50 from page 0 until a page comes
// back empty.
class AssetPaging : public std::enable_shared_from_this<AssetPaging> {
public:
    AssetPaging(PhotoManager manager, AssetPathEntity gallery);

    const AssetPathEntity& path() const { return path_; }
    int page() const { return page_; }
    bool noMore() const { return noMore_; }
    bool loading() const { return loading_; }
    const std::vector<AssetEntity>& data() const { return data_; }

    // Loads the next page. One load at a time: a call while one is under way
    // (or after the last page) asks for nothing and completes with false.
    // Lives on while loading even if its provider lets it go.
    QCoro::Task<backend::Result<bool>> loadMore();

private:
    PhotoManager manager_;
    AssetPathEntity path_;
    int page_ = 0;
    bool noMore_ = false;
    bool loading_ = false;
    std::vector<AssetEntity> data_;
};

// The picker's store of items: one paging per gallery seen, and the current
// gallery.
class AssetProvider {
public:
    explicit AssetProvider(PhotoManager manager);

    std::optional<AssetPathEntity> current() const { return current_; }
    // Makes `gallery` current; a gallery seen before keeps its items.
    void setCurrent(const AssetPathEntity& gallery);
    std::shared_ptr<AssetPaging> getPaging() const;
    // Loads the next page of the current gallery (false: nothing asked).
    QCoro::Task<backend::Result<bool>> loadMore();
    std::vector<AssetEntity> data() const;
    int count() const;
    bool noMore() const;
    const PhotoManager& manager() const { return manager_; }

private:
    PhotoManager manager_;
    std::vector<std::pair<AssetPathEntity, std::shared_ptr<AssetPaging>>> pagings_;
    std::optional<AssetPathEntity> current_;
};

// A map that forgets its least recently used entry beyond `limit` entries.
template <class K, class V, class Hash = std::hash<K>>
class LRUMap {
public:
    explicit LRUMap(size_t limit = 500)
        : limit_(limit)
    {
    }

    // The value, made the newest; nullopt when absent.
    std::optional<V> get(const K& key)
    {
        auto it = index_.find(key);
        if (it == index_.end())
            return std::nullopt;
        order_.splice(order_.end(), order_, it->second);
        return it->second->second;
    }
    void put(K key, V value)
    {
        if (auto it = index_.find(key); it != index_.end()) {
            order_.erase(it->second);
            index_.erase(it);
        }
        order_.emplace_back(key, std::move(value));
        index_.emplace(std::move(key), std::prev(order_.end()));
        if (order_.size() > limit_) {
            index_.erase(order_.front().first);
            order_.pop_front();
        }
    }
    bool contains(const K& key) const { return index_.count(key) > 0; }
    size_t size() const { return order_.size(); }

private:
    size_t limit_;
    std::list<std::pair<K, V>> order_; // oldest first
    std::unordered_map<K, typename std::list<std::pair<K, V>>::iterator, Hash> index_;
};

// The thumbnail cache's key: the item and the thumbnail size; the same key
// for the same item id.
struct ImageCacheEntity {
    AssetEntity entity;
    int size = 92;
    bool operator==(const ImageCacheEntity& o) const { return entity == o.entity; }
};
struct ImageCacheEntityHash {
    size_t operator()(const ImageCacheEntity& k) const
    {
        return k.entity.id ? qHash(*k.entity.id) : 0;
    }
};

// The thumbnails of every picker, kept for the program's run (500 at most).
class ImageLruCache {
public:
    static std::optional<QByteArray> getData(const AssetEntity& entity);
    static void setData(const AssetEntity& entity, const QByteArray& bytes);
    static LRUMap<ImageCacheEntity, QByteArray, ImageCacheEntityHash>& map();
};

} // namespace kit
