/*
 * Loads pictures over HTTP in coroutines behind two caches: decoded images in memory, keyed by the
 * address text, and raw answers on disk inside the network manager. A load looks in memory first,
 * then fetches until a body decodes or the tries run out, and stores what it decoded. Failures end
 * as an empty optional, so callers learn that a load failed but not why.
 */
#include "kit/images/NetworkImageLoader.h"

#include "core/Alive.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <memory>

namespace kit {

NetworkImageLoader& NetworkImageLoader::instance()
{
    // Never deleted, so its network objects are not torn down after the application object at
    // exit.
    static NetworkImageLoader* loader = new NetworkImageLoader;
    return *loader;
}

NetworkImageLoader::NetworkImageLoader() : memory_(64)
{
    manager_ = new QNetworkAccessManager(this);
    auto* cache = new QNetworkDiskCache(manager_);
    cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
    cache->setMaximumCacheSize(200LL * 1024 * 1024);
    manager_->setCache(cache);
}

QString NetworkImageLoader::cacheDirectory() const
{
    auto* cache = qobject_cast<QNetworkDiskCache*>(manager_->cache());
    return cache ? cache->cacheDirectory() : QString();
}

void NetworkImageLoader::setCacheDirectory(const QString& path)
{
    auto* cache = new QNetworkDiskCache(manager_);
    cache->setCacheDirectory(path);
    cache->setMaximumCacheSize(200LL * 1024 * 1024);
    manager_->setCache(cache); // the manager deletes the cache it had
    // Pictures decoded earlier would otherwise still be answered from memory without touching the
    // new folder.
    memory_.clear();
}

void NetworkImageLoader::clearMemory() { memory_.clear(); }

QCoro::Task<std::optional<QByteArray>> NetworkImageLoader::fetchBytes(QUrl url)
{
    ++requests_;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(manager_->get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    co_await qCoro(reply.get()).waitForFinished(std::chrono::seconds(20));
    // The transfer timeout ends a stalled connection; this covers one that still trickles after 20
    // seconds, whose error would read NoError.
    if (!reply->isFinished()) {
        reply->abort();
        co_return std::nullopt;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        co_return std::nullopt;
    QByteArray body = reply->readAll();
    if (body.isEmpty())
        co_return std::nullopt;
    co_return body;
}

QCoro::Task<std::optional<QImage>> NetworkImageLoader::load(QUrl url, const QObject* owner, int retries,
                                                             std::chrono::milliseconds retryDelay)
{
    const core::Alive alive(owner);
    const QString key = url.toString();
    if (const QImage* hit = memory_.object(key)) {
        // The answer is a copy of the kept picture. A non-const lvalue given
        // to co_return is moved into the task's result by QCoro, which would
        // leave the kept picture empty for every later hit.
        std::optional<QImage> copy(*hit);
        co_return copy;
    }
    // The first try is not a retry: 3 retries mean up to 4 fetches with 3 waits between them.
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (attempt > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(retryDelay);
            co_await timer;
        }
        if (!alive)
            co_return std::nullopt;
        std::optional<QByteArray> bytes = co_await fetchBytes(url);
        if (!bytes)
            continue;
        QImage image = QImage::fromData(*bytes);
        if (image.isNull())
            continue;
        // The cost is in whole MiB against a capacity of 64, and at least 1: a 4000 x 3000 picture
        // at 4 bytes a pixel costs 45. One above 64 is not kept, but the caller still receives its
        // own copy.
        memory_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / (1024 * 1024)));
        co_return image;
    }
    co_return std::nullopt;
}

} // namespace kit
