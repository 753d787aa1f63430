// The goods search of the screens at catalogue size: 100,000 generated goods
// served by the simulator and downloaded into the local tables once, then
// searched as the screens search them.
//
// A text search runs on the search worker (localdb::GoodsSearchWorker): what
// it costs the screen is the part on the event loop (the configuration read,
// the file looked up and the search handed over: loop_ms; and the loop's
// longest gap while searches run: stall_ms), what the cashier waits for is
// its answer (answer_ms). A scan runs on the event loop (scan_ms).
//
// The anchor, in the same run on the same machine: the same text searches as
// one statement (the goods, SKU and unit rows whose names, codes or barcodes
// hold the text, the first 40 in the goods' order) run by SQLite alone, on a
// read-only connection of its own (anchor_*).
//
// BM_SearchIdle searches with nothing else running; BM_SearchWhileDownloading
// while a second download writes its pages and builds its indexes: one scan
// every 10 ms of the event loop, and one text search at a time, the next
// asked when the last answered.
//
// GOODS_BENCH_SIM_DB names a simulator data file to keep between runs (the
// goods are generated into it once).
#include "BenchFigures.h"
#include "GoodsBenchSupport.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsSearchWorker.h"
#include "localdb/PtypeDbManager.h"
#include "model/item/PtypeListModel.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr long long kGoods = 100000;

const QStringList kTexts{QStringLiteral("伊利"),   QStringLiteral("纯牛奶"),     QStringLiteral("康师傅红烧"),
                         QStringLiteral("可乐"),   QStringLiteral("奶"),         QStringLiteral("ksf"),
                         QStringLiteral("雪碧可乐"), QStringLiteral("500ml"),    QStringLiteral("6901"),
                         QStringLiteral("不存在的商品")};

struct Setup {
    QStringList barcodes;
};

// The simulator's goods downloaded once and switched on for the screens.
Setup& setup()
{
    static Setup* s = [] {
        auto* s = new Setup;
        benchsupport::goodsSim("search_bench", kGoods);
        if (!QCoro::waitFor(localdb::GoodsDownload::startSync({}, {})).ok())
            return s;
        localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        config.enableLocalPtype = true;
        QCoro::waitFor(config.save());
        s->barcodes = benchsupport::sampleBarcodes();
        return s;
    }();
    return *s;
}

double msSince(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

using benchsupport::TextSearch;
using benchsupport::textSearch;

// A scan as the screen runs it: on the event loop, the whole call.
double scan(const QString& barcode, int& failures)
{
    QElapsedTimer timer;
    timer.start();
    try {
        if (const auto g = localdb::PtypeDbManager::currentGeneration())
            benchmark::DoNotOptimize(localdb::PtypeDbManager::searchUnitSku(*g, true, 1, 40, 0, benchsupport::screenSearch(barcode, true)));
    } catch (const std::exception&) {
        ++failures;
    }
    return msSince(timer);
}

// The text search as one statement, by SQLite alone: the rows are stepped
// through and not read.
class Anchor {
public:
    Anchor()
    {
        const localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        const qint64 t = config.ptypeTableTimestamp;
        const auto name = [t](localdb::GoodsTable table) {
            return localdb::DatabaseHelper::quoteIdentifier(localdb::PtypeDbManager::getTimeSpanTableName(table, t));
        };
        sql_ = QStringLiteral("SELECT ptype.*, ptype_sku.id, ptype_unit.id FROM %1 AS ptype "
                              "LEFT JOIN %2 AS ptype_sku ON ptype.id = ptype_sku.ptype_id "
                              "LEFT JOIN %3 AS ptype_unit ON ptype.id = ptype_unit.ptype_id "
                              "WHERE ptype.classed = 0 AND (ptype.pcategory = 2 OR ptype_sku.id IS NOT NULL) "
                              "AND (ptype.fullname LIKE ?1 OR ptype.usercode LIKE ?1 OR ptype.namepy LIKE ?1 "
                              "OR ptype.barcode LIKE ?1 OR EXISTS (SELECT 1 FROM %4 AS b WHERE b.ptype_id = ptype.id "
                              "AND b.fullbarcode LIKE ?1)) "
                              "ORDER BY ptype.rowid, ptype_sku.rowid, ptype_unit.rowid LIMIT 40")
                   .arg(name(localdb::GoodsTable::Ptype), name(localdb::GoodsTable::Sku), name(localdb::GoodsTable::Unit),
                        name(localdb::GoodsTable::FullBarcode))
                   .toUtf8();
        const QByteArray file = localdb::goodsSearchFile(t).toUtf8();
        if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }
    ~Anchor() { sqlite3_close_v2(db_); }
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;

    // One search's time; -1 when the statement failed.
    double run(const QString& text)
    {
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt* stmt = nullptr;
        if (!db_ || sqlite3_prepare_v2(db_, sql_.constData(), static_cast<int>(sql_.size()), &stmt, nullptr) != SQLITE_OK)
            return -1;
        const QByteArray pattern = (QLatin1Char('%') + text + QLatin1Char('%')).toUtf8();
        sqlite3_bind_text(stmt, 1, pattern.constData(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? msSince(timer) : -1;
    }

private:
    sqlite3* db_ = nullptr;
    QByteArray sql_;
};

// A search benchmark's figures: the text searches' answers and their part on
// the loop, the scans, the anchor, the loop's longest stall and the failures.
void reportSearches(benchmark::State& state, const std::vector<double>& answer, const std::vector<double>& loop,
                    const std::vector<double>& scans, const std::vector<double>& anchor, double stallMs, int failures)
{
    benchsupport::reportTimes(state, "answer_", answer);
    benchsupport::reportTimes(state, "loop_", loop);
    benchsupport::reportTimes(state, "scan_", scans);
    benchsupport::reportTimes(state, "anchor_", anchor);
    state.counters["stall_ms"] = stallMs;
    state.counters["failed"] = failures;
}

bool ready(benchmark::State& state)
{
    Setup& s = setup();
    if (s.barcodes.isEmpty() || !localdb::PtypeDbManager::currentGeneration()) {
        state.SkipWithError("no generation to search");
        return false;
    }
    return true;
}

void BM_SearchIdle(benchmark::State& state)
{
    if (!ready(state))
        return;
    Setup& s = setup();
    std::vector<double> loop, answer, scans, anchor;
    double stallMs = 0;
    int failures = 0;
    for (auto _ : state) {
        {
            Anchor a;
            for (int i = 0; i < 300; ++i)
                anchor.push_back(a.run(kTexts.at(i % kTexts.size())));
        }
        benchsupport::StallProbe probe;
        for (int i = 0; i < 300; ++i) {
            TextSearch t;
            QCoro::waitFor(textSearch(kTexts.at(i % kTexts.size()), t));
            loop.push_back(t.loopMs);
            answer.push_back(t.answerMs);
            failures += t.failed ? 1 : 0;
            scans.push_back(scan(s.barcodes.at(i % s.barcodes.size()), failures));
        }
        stallMs = probe.stop();
    }
    reportSearches(state, answer, loop, scans, anchor, stallMs, failures);
}

void BM_SearchWhileDownloading(benchmark::State& state)
{
    if (!ready(state))
        return;
    Setup& s = setup();
    std::vector<double> loop, answer, scans, anchor;
    double stallMs = 0;
    int failures = 0;
    for (auto _ : state) {
        bool searching = false;
        int n = 0;
        // One text search at a time, each started from the loop as a
        // screen's would be; a task per search that lives until it answered.
        std::vector<std::unique_ptr<TextSearch>> searches;
        std::vector<QCoro::Task<void>> running;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            scans.push_back(scan(s.barcodes.at(n % s.barcodes.size()), failures));
            if (searching)
                return;
            searching = true;
            searches.push_back(std::make_unique<TextSearch>());
            TextSearch* t = searches.back().get();
            running.push_back(textSearch(kTexts.at(n % kTexts.size()), *t).then([&searching, &answer, &loop, &failures, t] {
                searching = false;
                loop.push_back(t->loopMs);
                answer.push_back(t->answerMs);
                failures += t->failed ? 1 : 0;
            }));
            ++n;
        });
        // The anchor beside it, on a thread of its own (the loop must not
        // wait for it), a search every 10 ms.
        std::atomic_bool downloading = true;
        Anchor a; // opened here: the profile's file is looked up on this thread
        std::thread anchors([&a, &anchor, &downloading] {
            for (int i = 0; downloading; ++i) {
                anchor.push_back(a.run(kTexts.at(i % kTexts.size())));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        benchsupport::StallProbe probe;
        tick.start();
        const auto result = QCoro::waitFor(localdb::GoodsDownload::startSync({}, {}));
        tick.stop();
        QCoro::waitFor([](const bool& busy) -> QCoro::Task<void> {
            while (busy)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }(searching));
        // The loop's figure ends with the loop's work: the wait for the
        // anchor's thread below blocks this thread, and is the bench's own.
        stallMs = probe.stop();
        downloading = false;
        anchors.join();
        if (!result.ok())
            state.SkipWithError(result.error.toUtf8().constData());
    }
    reportSearches(state, answer, loop, scans, anchor, stallMs, failures);
}

} // namespace

BENCHMARK(BM_SearchIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SearchWhileDownloading)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
