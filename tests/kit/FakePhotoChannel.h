#pragma once

#include "kit/gallery/PhotoChannel.h"

#include <QCoro/QCoroTimer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

namespace kittest {

// The Android gallery plug-in as the picker sees it: one all-items gallery of
// `itemCount` items "a0", "a1", … served in pages, each call answered after
// `delay` so that calls can overlap. Records every call.
class FakePhotoChannel : public kit::PhotoChannel {
public:
    struct Call {
        QString method;
        QVariantMap arguments;
    };

    int itemCount = 0;
    bool noGalleries = false;
    std::chrono::milliseconds delay{0};
    // When set, answers instead of the gallery above.
    std::function<backend::Result<QVariant>(const QString&, const QVariantMap&)> override;
    std::vector<Call> calls;

    QCoro::Task<backend::Result<QVariant>> invokeMethod(QString method, QVariantMap arguments) override
    {
        calls.push_back({method, arguments});
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        if (override)
            co_return override(method, arguments);
        co_return answer(method, arguments);
    }

    std::vector<int> pagesAsked() const
    {
        std::vector<int> pages;
        for (const Call& c : calls)
            if (c.method == QLatin1String("getAssetWithGalleryId"))
                pages.push_back(c.arguments.value("page").toInt());
        return pages;
    }

private:
    QVariant answer(const QString& method, const QVariantMap& args) const
    {
        if (method == QLatin1String("getGalleryList")) {
            if (noGalleries)
                return QVariant(QVariantMap{{"data", QVariantList{}}});
            return QVariant(QVariantMap{{"data", QVariantList{QVariantMap{{"id", "all"}, {"name", "Recent"}, {"length", itemCount}, {"isAll", true}, {"albumType", 1}}}}});
        }
        if (method == QLatin1String("getAssetWithGalleryId")) {
            const int page = args.value("page").toInt();
            const int size = args.value("pageSize").toInt();
            QVariantList items;
            for (int i = page * size; i < itemCount && i < (page + 1) * size; ++i)
                items << QVariantMap{{"id", QStringLiteral("a%1").arg(i)}, {"width", 10}, {"lat", 1.5}, {"title", "x"}};
            return QVariant(QVariantMap{{"data", items}});
        }
        if (method == QLatin1String("getFullFile"))
            return QVariant(QStringLiteral("/gallery/%1.jpg").arg(args.value("id").toString()));
        if (method == QLatin1String("getThumb"))
            return QVariant(); // no thumbnails: cells keep their placeholder
        return {};
    }
};

} // namespace kittest
