#include "localdb/GoodsDownload.h"

#include "localdb/GoodsSearchWorker.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownloadApi.h"
#include "localdb/GoodsWriter.h"

#include "core/Alive.h"

#include <QDateTime>
#include <exception>

namespace localdb {

namespace {

bool g_downloadRunning = false;

// Marks the one running download for as long as it lives.
struct RunningMark {
    RunningMark() { g_downloadRunning = true; }
    ~RunningMark() { g_downloadRunning = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

QString downloadFailureText(const backend::RequestError& e)
{
    if (!e.message.isEmpty())
        return e.message;
    return e.reply ? QString::fromUtf8(backend::kUnknownErrorMessage) : e.toString();
}

GoodsDownloadResult failed(QString error) { return {GoodsDownloadResult::Status::Failed, std::move(error)}; }

// A line of the download text: the text and a line end.
void appendLine(QString& buffer, const char* line)
{
    buffer += QString::fromUtf8(line);
    buffer += QLatin1Char('\n');
}

} // namespace

// ------------------------------------------------------------------ cancel

DownloadCancel::DownloadCancel()
    : flag_(std::make_shared<std::atomic<bool>>(false))
{
}

void DownloadCancel::cancel() const { flag_->store(true); }

bool DownloadCancel::isCancelled() const { return flag_->load(); }

DownloadCancel DownloadCancel::whenDestroyed(QObject* owner)
{
    DownloadCancel token;
    if (owner) {
        auto flag = token.flag_;
        QObject::connect(owner, &QObject::destroyed, [flag] { flag->store(true); });
    }
    return token;
}

// ------------------------------------------------------------------ download

bool GoodsDownload::isRunning() { return g_downloadRunning; }

double GoodsDownload::pageProgress(long long pageNum, long long pages)
{
    if (pages <= 0)
        return 0;
    // Integer steps, so that 2/3 gives exactly 0.67: first to 8 places, then
    // to 2, each half away from zero.
    const auto roundDiv = [](long long num, long long den) {
        const long long q = num / den;
        const long long r = num % den;
        if (2 * (r < 0 ? -r : r) >= den)
            return q + (num < 0 ? -1 : 1);
        return q;
    };
    const long long eighth = roundDiv(pageNum * 100000000LL, pages);
    return static_cast<double>(roundDiv(eighth, 1000000LL)) / 100.0;
}

QString GoodsDownload::headerLine(GoodsTable t)
{
    switch (t) {
    case GoodsTable::Ptype: return QStringLiteral("同步商品");
    case GoodsTable::PtypePrice: return QStringLiteral("同步商品价格");
    case GoodsTable::OtypePrice: return QStringLiteral("同步门店价格本");
    case GoodsTable::PtypeLimit: return QStringLiteral("同步商品权限");
    case GoodsTable::Stock: return QStringLiteral("同步商品库存");
    case GoodsTable::Sku: return QStringLiteral("同步商品SKU");
    case GoodsTable::Unit: return QStringLiteral("同步商品单位");
    case GoodsTable::ComboDetail: return QStringLiteral("同步套餐");
    case GoodsTable::FullBarcode: return QStringLiteral("同步商品条码");
    case GoodsTable::Xcode: return QStringLiteral("同步商品编码");
    }
    return {};
}

QCoro::Task<bool> GoodsDownload::sync(PageFunction page, QString* buffer, DownloadProgress callback, QString* error)
{
    const auto report = [&](double progress) {
        if (callback)
            callback(progress, buffer ? *buffer : QString());
    };
    if (buffer)
        appendLine(*buffer, "开始同步");
    report(0);
    for (int n = 1;; ++n) {
        const DownloadPageStep step = co_await page(n);
        if (step.kind == DownloadPageStep::Kind::Failed) {
            if (error)
                *error = step.error;
            co_return false;
        }
        if (step.kind == DownloadPageStep::Kind::Stop)
            co_return false;
        if (!step.head.hasNextPage)
            break;
        // An empty page holds the end of the data, and the head's page count
        // bounds the pages asked for (by our index: a back end that answers
        // every index with page 1 is bounded as well).
        if (step.head.rows == 0 || (step.head.pages > 0 && n >= step.head.pages)) {
            qCWarning(lcLocalDb).noquote()
                << QStringLiteral("page %1 (%2 rows, %3 pages) announces a next page: the paging ends here")
                       .arg(n)
                       .arg(step.head.rows)
                       .arg(step.head.pages);
            break;
        }
        report(pageProgress(step.head.pageNum, step.head.pages));
    }
    if (buffer)
        appendLine(*buffer, "同步完成\n");
    report(1);
    co_return true;
}

QCoro::Task<GoodsDownloadResult> GoodsDownload::startSync(DownloadProgress progress, DownloadCancel cancel,
                                                          QObject* context)
{
    if (g_downloadRunning)
        co_return failed(QString::fromUtf8(kDownloadRunningMessage));
    const RunningMark running;
    const core::Alive screen(context);

    // Once cancelled the screen is gone: its callback is not called again.
    const DownloadProgress report = [progress, cancel](double value, const QString& text) {
        if (progress && !cancel.isCancelled())
            progress(value, text);
    };

    QString buffer = QStringLiteral("开始同步商品信息\n\n");
    report(0, buffer);
    const qint64 stamp = QDateTime::currentMSecsSinceEpoch();

    QString profileId;
    QString profilePath;
    qint64 inUse = -1;
    try {
        // The profile's file opens (and the login is there) before any page
        // is asked for.
        profilePath = DatabaseHelper::instance().database().databaseName();
        profileId = DatabaseHelper::instance().openProfileId();
        inUse = DatabaseConfig::load().ptypeTableTimestamp;
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        buffer += QStringLiteral("数据库加载失败\n") + message + QLatin1Char('\n');
        report(1, buffer);
        co_return failed(message);
    }
    // The new generation's file goes again unless the configuration names it
    // (after the writer closed it: declared first, it goes last).
    struct Unnamed {
        QString profileId;
        qint64 stamp;
        bool named = false;
        ~Unnamed()
        {
            if (!named)
                DatabaseHelper::removeGoodsFile(profileId, stamp);
        }
    } unnamed{profileId, stamp};

    // The replies are read and stored on the writer's thread, into a file of
    // the new generation's own; the screen only asks for the pages and
    // reports them, and reads and writes its own files meanwhile.
    GoodsWriter writer(DatabaseHelper::goodsFilePath(profileId, stamp));
    // What a killed or failed download left is not kept beside the new one.
    // Files of a generation's size are deleted on the writer's thread: the
    // file system takes a frame or more to free one.
    DatabaseHelper::instance().closeGoodsBut(profileId, inUse);
    co_await writer.removeGoodsFilesBut(profileId, inUse);

    for (GoodsTable table : kGoodsTables) {
        buffer += headerLine(table) + QLatin1Char('\n');
        PageFunction page = [&writer, &screen, table, stamp, cancel, context](int n) -> QCoro::Task<DownloadPageStep> {
            if (cancel.isCancelled())
                co_return DownloadPageStep::stop();
            auto body = co_await GoodsDownloadApi::rawPage(context, table, n);
            if (!body)
                co_return DownloadPageStep::failed(downloadFailureText(body.error()));
            const auto written = co_await writer.writePage(table, stamp, n, std::move(body.value()));
            if (!written) {
                // Nothing is shown to a closed screen.
                const backend::RequestError told =
                    co_await GoodsDownloadApi::tellPageFailure(screen, table, written.error(), cancel.isCancelled());
                co_return DownloadPageStep::failed(downloadFailureText(told));
            }
            co_return DownloadPageStep::page(written.value());
        };
        QString error;
        const bool complete = co_await sync(std::move(page), &buffer, report, &error);
        if (!complete) {
            if (!error.isEmpty())
                co_return failed(error);
            co_return GoodsDownloadResult{GoodsDownloadResult::Status::Stopped, {}};
        }
    }

    if (cancel.isCancelled())
        co_return GoodsDownloadResult{GoodsDownloadResult::Status::Stopped, {}};
    // The indexes and the search index, on the disk before anyone reads the
    // new tables.
    if (auto e = co_await writer.finish(stamp))
        co_return failed(*e);
    if (cancel.isCancelled())
        co_return GoodsDownloadResult{GoodsDownloadResult::Status::Stopped, {}};

    // Read now, so that switches changed during the download are kept.
    DatabaseConfig config;
    try {
        config = DatabaseConfig::load();
    } catch (const std::exception& e) {
        co_return failed(QString::fromUtf8(e.what()));
    }
    config.setPtypeTimestamp(stamp);
    config.hasPtypeData = true;
    // From here the configuration may name the new file (a save that fails
    // to reach the disk is seen by the next load all the same): it stays.
    unnamed.named = true;
    // The old generation goes only once the configuration names the new one.
    if (!co_await config.save())
        co_return failed(QStringLiteral("本地数据库配置保存失败"));

    appendLine(buffer, "删除过期数据");
    report(0, buffer);
    // The screen's next read opens the new file. The old one is closed by
    // the screen and by the search worker first, then deleted, and its disk
    // comes back (see GoodsSearchWorker::closeLater for why in this order).
    DatabaseHelper::instance().closeGoodsBut(profileId, stamp);
    co_await GoodsSearchWorker::instance().closeLater();
    co_await writer.removeGoodsFilesBut(profileId, stamp);
    // Goods tables an earlier version kept in the profile's own file. The
    // new generation is in use whatever happens here: a failure is logged,
    // and the next download tries again.
    if (auto e = co_await writer.clearProfileFile(profilePath))
        qCWarning(lcLocalDb).noquote() << "the goods tables of an earlier version stay in the profile's file:" << *e;
    appendLine(buffer, "商品信息同步完成 \n\n");
    report(1, buffer);
    co_return GoodsDownloadResult{GoodsDownloadResult::Status::Complete, {}};
}

} // namespace localdb
