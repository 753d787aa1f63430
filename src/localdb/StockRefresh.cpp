/*
 * Keeps one repeating timer that pulls the stock list page by page and writes it into the local
 * stock table. Each tick starts syncStock, which first looks for local goods data and then hands a
 * page function to GoodsDownload::sync; that function fetches one page, stores its rows and
 * reports what it did. The timer and the context source are static state shared by the whole
 * process.
 */
#include "localdb/StockRefresh.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsDownloadApi.h"

#include <QCoreApplication>
#include <QTimer>
#include <exception>
#include <QPointer>

namespace localdb {

namespace {

// Owned by the application object, so that it goes before the event loop.
QPointer<QTimer>& stockTimer()
{
    // The QPointer turns null when the application deletes the timer, so a later stop() or
    // isRunning() does not meet a dangling pointer.
    static QPointer<QTimer> timer;
    return timer;
}

StockSyncTimer::ContextSource& contextSource()
{
    static StockSyncTimer::ContextSource source;
    return source;
}

QObject* runContext()
{
    const auto& source = contextSource();
    return source ? source() : QCoreApplication::instance();
}

} // namespace

void StockSyncTimer::start()
{
    stop();
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(kPeriodMs);
    QObject::connect(timer, &QTimer::timeout, [] {
        auto run = syncStock(); // runs on; the next tick does not wait for it
    });
    timer->start();
    stockTimer() = timer;
}

void StockSyncTimer::stop()
{
    // Deleting null does nothing, so no check is needed. This ends the ticks only: a run already
    // under way is not tied to the timer and goes on.
    delete stockTimer().data();
    stockTimer() = nullptr;
}

bool StockSyncTimer::isRunning() { return !stockTimer().isNull(); }

const QTimer* StockSyncTimer::timer() { return stockTimer().data(); }

void StockSyncTimer::setContextSource(ContextSource source) { contextSource() = std::move(source); }

QCoro::Task<bool> StockSyncTimer::syncStock(QString* error)
{
    QString failure;
    try {
        if (!DatabaseConfig::load().hasPtypeData)
            co_return false;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    bool complete = false;
    if (failure.isEmpty()) {
        // The lambda captures nothing, so a page still being fetched does not depend on the lambda
        // object staying alive.
        GoodsDownload::PageFunction page = [](int n) -> QCoro::Task<DownloadPageStep> {
            QObject* context = runContext();
            // The context is asked for anew on each page. Null ends the run without an error text,
            // so nothing is logged.
            if (!context)
                co_return DownloadPageStep::stop();
            const auto r = co_await GoodsDownloadApi::page(context, GoodsTable::Stock, n);
            if (!r)
                co_return DownloadPageStep::failed(r.error().message.isEmpty() ? r.error().toString()
                                                                                : r.error().message);
            try {
                // Read again: the goods data may have gone, or a download may
                // have switched to a new stock table, while the page came.
                const DatabaseConfig config = DatabaseConfig::load();
                if (!config.hasPtypeData)
                    co_return DownloadPageStep::stop();
                // An empty page skips the write but is still reported, with a row count of 0.
                if (!r.value().rows.isEmpty())
                    PtypeDbManager::updatePtypeStock(r.value().rows, config.stockTableTimestamp);
            } catch (const std::exception& e) {
                co_return DownloadPageStep::failed(QString::fromUtf8(e.what()));
            }
            co_return DownloadPageStep::page(
                {r.value().pageNum, r.value().pages, r.value().hasNextPage, r.value().rows.size()});
        };
        complete = co_await GoodsDownload::sync(std::move(page), nullptr, {}, &failure);
    }
    if (!failure.isEmpty())
        qCWarning(lcLocalDb).noquote() << QStringLiteral("库存同步失败: ") + failure;
    if (error)
        *error = failure;
    co_return complete;
}

} // namespace localdb
