#pragma once

// What the goods benchmarks against the simulator share: the simulator
// serving a generated catalogue with a user logged in to it, the barcodes a
// scan scans and the request a screen's goods search asks.

#include "BenchFigures.h"
#include "BenchSupport.h"
#include "backendsim/Simulator.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsSearchWorker.h"
#include "localdb/PtypeDbManager.h"
#include "model/page/SmallRequests.h"
#include "settings/SpCustomUtil.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace benchsupport {

struct GoodsSim {
    QTemporaryDir dir; // the program's data folder
    std::unique_ptr<backendsim::Simulator> sim;
    double seedSeconds = 0; // the simulator's start, its goods generated
};

// Made at the first call and kept to the end of the program `name`: its
// application, a data folder of its own (hundreds of megabytes at catalogue
// size, removed at the exit), the simulator with `goods` generated goods and
// a user logged in to it, and the profile's database open, as the login
// leaves it before the sync starts. GOODS_BENCH_SIM_DB names a simulator
// data file to keep between runs (the goods are generated into it once).
inline GoodsSim& goodsSim(const char* name, long long goods)
{
    static GoodsSim* s = [name, goods] {
        static int argc = 1;
        static QByteArray program(name);
        static char* argv[] = {program.data(), nullptr};
        static QCoreApplication app(argc, argv);
        auto* s = new GoodsSim;
        static const QString folder = s->dir.path();
        std::atexit([] { QDir(folder).removeRecursively(); });
        qputenv("XDG_DATA_HOME", s->dir.path().toUtf8());
        settings::SpCustomUtil::open();

        backendsim::Options options;
        const QByteArray keep = qgetenv("GOODS_BENCH_SIM_DB");
        options.dataFile = keep.isEmpty() ? (s->dir.path() + QStringLiteral("/sim.db")).toStdString() : keep.toStdString();
        options.generatedGoods = goods;
        QElapsedTimer timer;
        timer.start();
        s->sim = std::make_unique<backendsim::Simulator>(options);
        s->seedSeconds = static_cast<double>(timer.elapsed()) / 1000.0;
        s->sim->start();
        logInTo(*s->sim);
        localdb::DatabaseHelper::instance().database();
        return s;
    }();
    return *s;
}

// Up to 500 full barcodes of the current generation, picked at random.
inline QStringList sampleBarcodes()
{
    QStringList barcodes;
    if (const auto g = localdb::PtypeDbManager::currentGeneration()) {
        QSqlQuery q(g->db);
        q.exec(QStringLiteral("SELECT fullbarcode FROM \"%1\" ORDER BY random() LIMIT 500")
                   .arg(g->table(localdb::GoodsTable::FullBarcode)));
        while (q.next())
            barcodes << q.value(0).toString();
    }
    return barcodes;
}

// A goods search of the demo store's screens (its warehouse, the logged-in
// employee) for `text`; `scan`: a scanned code, matched whole.
inline model::BillPtypeRequest screenSearch(const QString& text, bool scan)
{
    model::BillPtypeRequest r;
    r.filterValue = text;
    r.fullBarCode = scan;
    r.otypeId = QStringLiteral("300001");
    r.ktypeId = QStringLiteral("600001");
    r.etypeId = QStringLiteral("200001");
    return r;
}

// Timed calls' figures under `prefix`: how many, median, 99th percentile and
// longest, in ms.
inline void reportTimes(benchmark::State& state, const std::string& prefix, const std::vector<double>& ms)
{
    state.counters[prefix + "n"] = static_cast<double>(ms.size());
    state.counters[prefix + "median_ms"] = percentile(ms, 50);
    state.counters[prefix + "p99_ms"] = percentile(ms, 99);
    state.counters[prefix + "max_ms"] = ms.empty() ? -1 : *std::max_element(ms.begin(), ms.end());
}

struct TextSearch {
    double loopMs = 0;   // on the event loop before the search was handed over
    double answerMs = 0; // until the answer was back on the event loop
    bool failed = false;
};

// One text search as the screen asks it (goods::PtypeModel's local road):
// the configuration and the file read on the loop, the search on the worker.
// The task runs its loop part at once and records `loopMs` before it first
// waits; `out` must live until the task ends.
inline QCoro::Task<void> textSearch(QString text, TextSearch& out)
{
    QElapsedTimer timer;
    timer.start();
    localdb::GoodsSearchAsk ask;
    ask.config = localdb::DatabaseConfig::load();
    ask.file = localdb::goodsSearchFile(ask.config.ptypeTableTimestamp);
    ask.isAdmin = true;
    ask.pageSize = 40;
    ask.request = screenSearch(text, false);
    auto searching = localdb::GoodsSearchWorker::instance().search(std::move(ask), 1, true);
    out.loopMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const localdb::GoodsSearchAnswer answer = co_await std::move(searching);
    out.answerMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    out.failed = answer.outcome != localdb::GoodsSearchAnswer::Outcome::Found;
}

} // namespace benchsupport
