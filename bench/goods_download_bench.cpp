// The full goods download at catalogue size: 100,000 generated goods (with
// their units, SKUs, barcodes, prices, stock and combos) served by the
// simulator on loopback, paged 2,000 rows a request into a new generation of
// the local tables. Reports the wall time, the rows stored and the peak
// memory of the process during the download (the high-water mark is reset
// after the simulator was filled).
//
// The anchor, measured in the same run on the same machine: the sqlite3
// command-line shell loads the very same rows from a text dump of the
// generation the download made (its tables and indexes, one transaction)
// into a fresh file (anchor_s; ratio = wall_s / anchor_s). The simulator's
// own share is measured apart: every page of every table fetched as the
// download asks for them, without reading the replies (sim_pages_s).
//
// The screen's share: the longest time the event loop went without turning
// during the download (stall_ms, a zero-interval timer's longest gap), and
// the scans and searches of the screen while a download writes
// (BM_ScanAndSearchWhileDownloading): a scan's time on the event loop, a
// text search's part on the loop and its answer from the search worker.
//
// The disk after three downloads: the profile's files against one
// generation's file plus the fixed tables (BM_FilesAfterThreeDownloads).
//
// GOODS_BENCH_SIM_DB names a simulator data file to keep between runs (the
// goods are generated into it once).
#include "BenchFigures.h"
#include "GoodsBenchSupport.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsDownloadApi.h"
#include "localdb/PtypeDbManager.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"
#include "settings/SpTool.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <chrono>
#include <utility>
#include <algorithm>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr long long kGoods = 100000;

// Starts the peak memory (VmHWM) afresh from the present use.
void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

benchsupport::GoodsSim& setup() { return benchsupport::goodsSim("goods_download_bench", kGoods); }

// The profile's files on the disk (its own, the goods generations', their
// logs), in MB.
double profileFilesMB()
{
    const QString folder = QFileInfo(localdb::DatabaseHelper::filePath(QStringLiteral("100001"))).absolutePath();
    qint64 bytes = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral(" BrelmontPondix_100001*")}, QDir::Files))
        bytes += f.size();
    return static_cast<double>(bytes) / 1e6;
}

// One file's size with its write-ahead log, in MB.
double fileMB(const QString& path)
{
    return static_cast<double>(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size()) / 1e6;
}

int g_downloads = 0; // complete downloads of this run

long long storedRows(qint64 stamp)
{
    QSqlDatabase db = localdb::DatabaseHelper::instance().goodsDatabase(stamp);
    long long rows = 0;
    for (localdb::GoodsTable t : localdb::kGoodsTables) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(localdb::PtypeDbManager::getTimeSpanTableName(t, stamp)))
            && q.next())
            rows += q.value(0).toLongLong();
    }
    return rows;
}

// The shell's load of the generation of `stamp`: a dump of its tables (with
// their indexes), then the dump read into a fresh file, timed. -1 when the
// shell is missing or fails.
double anchorSeconds(qint64 stamp, const QString& work)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return -1;
    const QString dump = work + QStringLiteral("/generation.sql");
    const QString fresh = work + QStringLiteral("/anchor.db");
    QFile::remove(dump);
    QFile::remove(fresh);
    QProcess dumper;
    dumper.setStandardOutputFile(dump);
    dumper.start(shell, {localdb::DatabaseHelper::instance().goodsFileOf(stamp),
                         QStringLiteral(".dump '%%1%'").arg(stamp)});
    if (!dumper.waitForFinished(-1) || dumper.exitCode() != 0)
        return -1;
    QProcess loader;
    loader.setStandardInputFile(dump);
    QElapsedTimer timer;
    timer.start();
    loader.start(shell, {fresh});
    if (!loader.waitForFinished(-1) || loader.exitCode() != 0)
        return -1;
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    QFile::remove(dump);
    QFile::remove(fresh);
    return seconds;
}

// Every page of every table, fetched as the download asks for them, the
// replies only received: the simulator's (and the loopback's) share.
QCoro::Task<double> fetchAllPages()
{
    const settings::LoginUserModel user = settings::SpTool::getLoginUser();
    QNetworkAccessManager network;
    QElapsedTimer timer;
    timer.start();
    for (localdb::GoodsTable t : localdb::kGoodsTables) {
        for (int n = 1;; ++n) {
            QNetworkRequest req(QUrl(user.requestUrl.value_or(QString()) + QStringLiteral("/sale/")
                                     + localdb::GoodsDownloadApi::endpoint(t)));
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            req.setRawHeader("authorization", user.authorization.value_or(QString()).toUtf8());
            QNetworkReply* reply = network.post(req, core::dumpJson(localdb::GoodsDownloadApi::pageBody(t, n)));
            co_await reply;
            const QByteArray body = reply->readAll();
            reply->deleteLater();
            // The page head comes first: is there a next page?
            if (reply->error() != QNetworkReply::NoError || !body.left(300).contains("\"hasNextPage\":true"))
                break;
        }
    }
    co_return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void BM_FullGoodsDownload(benchmark::State& state)
{
    benchsupport::GoodsSim& s = setup();
    double wall = 0;
    long long peakKb = 0;
    int pages = 0;
    double stallMs = 0;
    for (auto _ : state) {
        pages = 0;
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        benchsupport::StallProbe probe;
        const auto result = QCoro::waitFor(localdb::GoodsDownload::startSync(
            [&pages](double, const QString&) { ++pages; }, {}));
        stallMs = probe.stop();
        wall = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        peakKb = benchsupport::kbFromStatus("VmHWM:");
        if (!result.ok())
            state.SkipWithError(result.error.toUtf8().constData());
        else
            ++g_downloads;
    }
    const qint64 stamp = localdb::DatabaseConfig::load().ptypeTableTimestamp;
    state.counters["wall_s"] = wall;
    state.counters["rows"] = static_cast<double>(storedRows(stamp));
    state.counters["reports"] = pages;
    state.counters["stall_ms"] = stallMs;
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["profile_db_MB"] = fileMB(localdb::DatabaseHelper::filePath(QStringLiteral("100001")));
    state.counters["goods_db_MB"] = fileMB(localdb::DatabaseHelper::instance().goodsFileOf(stamp));
    state.counters["sim_seed_s"] = s.seedSeconds;
    const double anchor = anchorSeconds(stamp, s.dir.path());
    state.counters["anchor_s"] = anchor;
    state.counters["ratio"] = anchor > 0 ? wall / anchor : -1;
    state.counters["sim_pages_s"] = QCoro::waitFor(fetchAllPages());
}

// The screen's scans and searches on the current generation, in turn as the
// screens make them: a scan of one of the barcodes, whole on the event loop;
// then a text search (unit/SKU level, 40 a page) for one of the texts, whose
// part on the loop is timed (the configuration read and the search handed
// to the search worker) and whose answer comes back later. One text search
// is out at a time: while one is, the text's turn is a scan.
class ScreenCalls {
public:
    ScreenCalls() : barcodes_(benchsupport::sampleBarcodes()) {}
    bool ready() const { return !barcodes_.isEmpty(); }

    // One call's part on the loop: its wall and CPU time, and how often the
    // thread slept in it (a lock or the disk waited for) or was put aside
    // for another (the machine busy).
    struct Timed {
        double ms = 0;
        double cpuMs = 0;
        long waits = 0;
        long preempted = 0;
    };
    Timed next()
    {
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        QElapsedTimer timer;
        timer.start();
        const bool text = n_ % 2 == 1 && !searching_;
        ++n_;
        if (text)
            startText(texts_.at((n_ / 2) % texts_.size()));
        else
            scan(barcodes_.at((n_ / 2) % barcodes_.size()));
        Timed t;
        t.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        const auto msOf = [](const timeval& v) { return static_cast<double>(v.tv_sec) * 1e3 + static_cast<double>(v.tv_usec) / 1e3; };
        t.cpuMs = msOf(after.ru_utime) + msOf(after.ru_stime) - msOf(before.ru_utime) - msOf(before.ru_stime);
        t.waits = after.ru_nvcsw - before.ru_nvcsw;
        t.preempted = after.ru_nivcsw - before.ru_nivcsw;
        return t;
    }
    // Runs the event loop until the text search out has answered.
    void drain()
    {
        QCoro::waitFor([](const bool& busy) -> QCoro::Task<void> {
            while (busy)
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }(searching_));
    }
    // The text searches' answers since the last call, in ms.
    std::vector<double> takeAnswers() { return std::exchange(answers_, {}); }
    int failures = 0; // calls that failed (a locked database)

private:
    void scan(const QString& barcode)
    {
        // As the screen asks: the generation the configuration names now.
        try {
            if (const auto g = localdb::PtypeDbManager::currentGeneration())
                benchmark::DoNotOptimize(localdb::PtypeDbManager::searchUnitSku(*g, true, 1, 40, 0, benchsupport::screenSearch(barcode, true)));
        } catch (const std::exception&) {
            ++failures;
        }
    }
    void startText(const QString& text)
    {
        searching_ = true;
        auto* t = searches_.emplace_back(std::make_unique<benchsupport::TextSearch>()).get();
        running_.push_back(benchsupport::textSearch(text, *t).then([this, t] {
            searching_ = false;
            answers_.push_back(t->answerMs);
            failures += t->failed ? 1 : 0;
        }));
    }

    QStringList barcodes_;
    const QStringList texts_{QStringLiteral("伊利"),     QStringLiteral("纯牛奶"), QStringLiteral("康师傅红烧"),
                             QStringLiteral("可乐"),     QStringLiteral("奶"),     QStringLiteral("ksf"),
                             QStringLiteral("雪碧可乐"), QStringLiteral("500ml")};
    long long n_ = 0;
    bool searching_ = false;
    std::vector<std::unique_ptr<benchsupport::TextSearch>> searches_;
    std::vector<QCoro::Task<void>> running_;
    std::vector<double> answers_;
};

// The figures of a set of calls under `prefix`: median, 99th percentile and
// longest wall time; the longest call's CPU time and its sleeps and
// preemptions; and the longest call that was never preempted (what the call
// itself held the screen, whatever else the machine ran).
void reportCalls(benchmark::State& state, const std::string& prefix, const std::vector<ScreenCalls::Timed>& calls)
{
    std::vector<double> ms;
    const ScreenCalls::Timed* longest = nullptr;
    double unpreempted = 0;
    for (const auto& c : calls) {
        ms.push_back(c.ms);
        if (!longest || c.ms > longest->ms)
            longest = &c;
        if (c.preempted == 0)
            unpreempted = std::max(unpreempted, c.ms);
    }
    state.counters[prefix + "calls"] = static_cast<double>(calls.size());
    state.counters[prefix + "median_ms"] = benchsupport::percentile(ms, 50);
    state.counters[prefix + "p99_ms"] = benchsupport::percentile(ms, 99);
    state.counters[prefix + "max_ms"] = longest ? longest->ms : -1;
    state.counters[prefix + "max_cpu_ms"] = longest ? longest->cpuMs : -1;
    state.counters[prefix + "max_sleeps"] = longest ? static_cast<double>(longest->waits) : -1;
    state.counters[prefix + "max_preempted"] = longest ? static_cast<double>(longest->preempted) : -1;
    state.counters[prefix + "max_unpreempted_ms"] = unpreempted;
}

// Scans and searches while a download writes its pages and builds its
// indexes from its own connection: one call every 10 ms of the event loop,
// each timed (it holds the screen that long; reportCalls), and the loop's
// longest stall over the whole download (stall_ms). During the index build
// (finish_*) the writer holds its one long transaction. The anchor, in the
// same run: the same calls with nothing else running (idle_*).
void BM_ScanAndSearchWhileDownloading(benchmark::State& state)
{
    setup();
    // A generation to read: the one the first benchmark left, else one now.
    if (!localdb::PtypeDbManager::currentGeneration()
        && !QCoro::waitFor(localdb::GoodsDownload::startSync({}, {})).ok()) {
        state.SkipWithError("no generation to read");
        return;
    }
    ScreenCalls calls;
    if (!calls.ready()) {
        state.SkipWithError("no barcodes to scan");
        return;
    }
    std::vector<ScreenCalls::Timed> idle, during, finish;
    std::vector<double> idleAnswers, answers;
    double stallMs = 0;
    for (auto _ : state) {
        idle.clear();
        for (int i = 0; i < 400; ++i) {
            idle.push_back(calls.next());
            calls.drain();
        }
        idleAnswers = calls.takeAnswers();

        during.clear();
        finish.clear();
        bool building = false;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const ScreenCalls::Timed t = calls.next();
            during.push_back(t);
            if (building)
                finish.push_back(t);
        });
        benchsupport::StallProbe probe;
        tick.start();
        const auto result = QCoro::waitFor(localdb::GoodsDownload::startSync(
            [&building](double, const QString& text) {
                // After the last table's last page, until the switch.
                building = text.count(QStringLiteral("同步完成")) == 10 && !text.contains(QStringLiteral("删除过期数据"));
            },
            {}));
        tick.stop();
        calls.drain();
        stallMs = probe.stop();
        answers = calls.takeAnswers();
        if (!result.ok())
            state.SkipWithError(result.error.toUtf8().constData());
        else
            ++g_downloads;
    }
    reportCalls(state, "idle_", idle);
    reportCalls(state, "", during);
    reportCalls(state, "finish_", finish);
    benchsupport::reportTimes(state, "idle_answer_", idleAnswers);
    benchsupport::reportTimes(state, "answer_", answers);
    state.counters["stall_ms"] = stallMs;
    state.counters["failed_calls"] = calls.failures;
    const QString path = localdb::DatabaseHelper::filePath(QStringLiteral("100001"));
    state.counters["wal_MB"] = static_cast<double>(QFileInfo(path + QStringLiteral("-wal")).size()) / 1e6;
    const qint64 stamp = localdb::DatabaseConfig::load().ptypeTableTimestamp;
    const QString goods = localdb::DatabaseHelper::instance().goodsFileOf(stamp);
    state.counters["goods_wal_MB"] = static_cast<double>(QFileInfo(goods + QStringLiteral("-wal")).size()) / 1e6;
}

// The disk the profile keeps after three downloads (the benchmarks above ran
// the first ones): all its files against one generation's file plus the
// profile's own (the fixed tables).
void BM_FilesAfterThreeDownloads(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        while (g_downloads < 3) {
            const auto result = QCoro::waitFor(localdb::GoodsDownload::startSync({}, {}));
            if (!result.ok()) {
                state.SkipWithError(result.error.toUtf8().constData());
                return;
            }
            ++g_downloads;
        }
    }
    const qint64 stamp = localdb::DatabaseConfig::load().ptypeTableTimestamp;
    const double generation = fileMB(localdb::DatabaseHelper::instance().goodsFileOf(stamp));
    const double fixed = fileMB(localdb::DatabaseHelper::filePath(QStringLiteral("100001")));
    state.counters["downloads"] = g_downloads;
    state.counters["files_MB"] = profileFilesMB();
    state.counters["generation_MB"] = generation;
    state.counters["fixed_MB"] = fixed;
    state.counters["over_MB"] = profileFilesMB() - generation - fixed;
}

} // namespace

BENCHMARK(BM_FullGoodsDownload)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ScanAndSearchWhileDownloading)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FilesAfterThreeDownloads)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
