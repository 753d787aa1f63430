#include "localdb/GoodsDownload.h"

#include "localdb/GoodsSearchWorker.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownloadApi.h"
#include "localdb/GoodsWriter.h"

#include "core/Alive.h"

#include <QDateTime>
#include <algorithm>
#include <deque>
#include <exception>
#include <iterator>
#include <utility>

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

// The table after `t` in the download's order; none after the last.
std::optional<GoodsTable> tableAfter(GoodsTable t)
{
    const auto* it = std::find(std::begin(kGoodsTables), std::end(kGoodsTables), t);
    if (it == std::end(kGoodsTables) || it + 1 == std::end(kGoodsTables))
        return std::nullopt;
    return *(it + 1);
}

// Where a page stands in the download's order of requests.
std::pair<std::ptrdiff_t, int> orderOf(GoodsTable t, int page)
{
    return {std::find(std::begin(kGoodsTables), std::end(kGoodsTables), t) - std::begin(kGoodsTables), page};
}

// The pages asked for ahead of the page being stored, so that the back end
// makes them and the replies travel while the writer stores: at most two
// pages' bodies are held, out or being stored at a time. While the writer
// stores page n, page n+1 is out; once it stored page n and waits for page
// n+1, page n+2 goes out as well. Each page is asked for once.
class PagesAhead {
public:
    static constexpr std::size_t kMostOut = 2;

    explicit PagesAhead(QObject* context)
        : context_(context)
    {
    }

    // Asks for page n of the table now, to be taken later; nothing when it is
    // out already or two pages are.
    void ask(GoodsTable table, int n)
    {
        if (out_.size() >= kMostOut || find(table, n) != out_.end())
            return;
        out_.push_back(Out{table, n, GoodsDownloadApi::rawPage(context_, table, n)});
    }

    // Waits for the pages out that come before page n of the table (a table
    // that ended before them) and drops them unread.
    QCoro::Task<> dropBefore(GoodsTable table, int n)
    {
        for (auto it = out_.begin(); it != out_.end();) {
            if (orderOf(it->table, it->page) < orderOf(table, n)) {
                Out dropped = std::move(*it);
                it = out_.erase(it);
                co_await std::move(dropped.reply);
                // Erasing moved the others: start again.
                it = out_.begin();
            } else {
                ++it;
            }
        }
    }

    // Page n of the table's reply body: the one asked for ahead, or asked for
    // now.
    QCoro::Task<backend::Result<QByteArray>> take(GoodsTable table, int n)
    {
        const auto it = find(table, n);
        if (it == out_.end())
            co_return co_await GoodsDownloadApi::rawPage(context_, table, n);
        Out taken = std::move(*it);
        out_.erase(it);
        co_return co_await std::move(taken.reply);
    }

    // Waits for every page out and drops them: a download returns with no
    // request of its own still running.
    QCoro::Task<> dropAll()
    {
        while (!out_.empty()) {
            Out dropped = std::move(out_.front());
            out_.pop_front();
            co_await std::move(dropped.reply);
        }
    }

private:
    struct Out {
        GoodsTable table;
        int page;
        QCoro::Task<backend::Result<QByteArray>> reply;
    };
    std::deque<Out>::iterator find(GoodsTable table, int n)
    {
        return std::find_if(out_.begin(), out_.end(), [&](const Out& o) { return o.table == table && o.page == n; });
    }

    QObject* context_;
    std::deque<Out> out_;
};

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

    // Declared after the writer, so it goes first; it never touches the
    // writer, and every page out is waited for before any return.
    PagesAhead ahead(context);
    for (GoodsTable table : kGoodsTables) {
        buffer += headerLine(table) + QLatin1Char('\n');
        // The head of the page stored last: its page count tells which pages
        // exist, so that only those are asked for ahead.
        std::optional<DownloadPageHead> stored;
        PageFunction page = [&writer, &screen, &ahead, &stored, table, stamp, cancel](int n) -> QCoro::Task<DownloadPageStep> {
            if (cancel.isCancelled())
                co_return DownloadPageStep::stop();
            co_await ahead.dropBefore(table, n);
            // The paging came to page n because page n-1 announced it within
            // its count: page n+1 exists if n is below that count, else the
            // next table's first page comes next. Without a count (on a
            // table's first page, or from a back end that sends none)
            // nothing is asked for ahead.
            ahead.ask(table, n);
            if (stored && stored->pages > 0) {
                if (n < stored->pages)
                    ahead.ask(table, n + 1);
                else if (const auto next = tableAfter(table))
                    ahead.ask(*next, 1);
            }
            auto body = co_await ahead.take(table, n);
            if (!body)
                co_return DownloadPageStep::failed(downloadFailureText(body.error()));
            const auto written = co_await writer.writePage(table, stamp, n, std::move(body.value()));
            if (!written) {
                // Nothing is shown to a closed screen.
                const backend::RequestError told =
                    co_await GoodsDownloadApi::tellPageFailure(screen, table, written.error(), cancel.isCancelled());
                co_return DownloadPageStep::failed(downloadFailureText(told));
            }
            stored = written.value();
            co_return DownloadPageStep::page(written.value());
        };
        QString error;
        const bool complete = co_await sync(std::move(page), &buffer, report, &error);
        if (!complete) {
            co_await ahead.dropAll();
            if (!error.isEmpty())
                co_return failed(error);
            co_return GoodsDownloadResult{GoodsDownloadResult::Status::Stopped, {}};
        }
    }
    // A page asked for ahead of a table that ended before it.
    co_await ahead.dropAll();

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
