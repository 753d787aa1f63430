#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace kit {

// Loads network pictures for the kit's picture controls: answers from the
// HTTP disk cache when it may, and tries again a few times after a failure.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultRetries = 3;
    static constexpr std::chrono::milliseconds defaultRetryDelay{100};

    static NetworkImageLoader& instance();

    // Fetches and decodes the picture; none when every try failed. With an
    // owner, tries stop once the owner is gone (a closed screen waits for nothing).
    QCoro::Task<std::optional<QImage>> load(QUrl url, const QObject* owner = nullptr, int retries = defaultRetries,
                                            std::chrono::milliseconds retryDelay = defaultRetryDelay);
    // One plain GET of the bytes; none unless the answer is a 2xx with a body.
    QCoro::Task<std::optional<QByteArray>> fetchBytes(QUrl url);

    QString cacheDirectory() const;
    // Moves the disk cache (tests keep it in a temporary folder).
    void setCacheDirectory(const QString& path);
    // Forgets decoded pictures kept in memory (the disk cache stays).
    void clearMemory();
    int requestsStarted() const { return requests_; }

private:
    NetworkImageLoader();
    QNetworkAccessManager* manager_;
    QCache<QString, QImage> memory_;
    int requests_ = 0;
};

} // namespace kit
