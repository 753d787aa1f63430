#pragma once

// What the goods benchmarks against the simulator share: the simulator
// serving a generated catalogue with a user logged in to it, the barcodes a
// scan scans and the request a screen's goods search asks.

#include "BenchSupport.h"
#include "backendsim/Simulator.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/PtypeDbManager.h"
#include "model/page/SmallRequests.h"
#include "settings/SpCustomUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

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

} // namespace benchsupport
