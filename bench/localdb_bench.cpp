// The local goods database at catalogue size: 100,000 goods with 1-3 units,
// SKUs, barcodes, retail and store prices and stock, and 2,000 combos. Each
// benchmark times single calls and reports their median (and 95th
// percentile) in milliseconds; the database size and the memory of the
// process are reported alongside.
#include "BenchFigures.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsRows.h"
#include "localdb/PtypeDbManager.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <random>

using localdb::GoodsTable;
using localdb::PtypeDbManager;

namespace {

constexpr int kGoods = 100000;
constexpr int kCombos = 2000;
// Names the generation: the tables are created, filled, finished and later searched under this one
// stamp, so those steps have to agree on it.
constexpr qint64 kStamp = 1700000000000;
// A threshold, not an exact batch size, because it is tested only after a whole goods item is
// added: 1,999 waiting price rows plus an item with 3 units and 3 SKUs (9 prices) go out as 2,008.
constexpr int kPage = 2000; // rows per insert, as the download pages them

// The draws below hard-code the lengths of these arrays (20, 20 and 10), so a shortened list would
// be read past its end. The texts searched for at the end of the file also depend on which words
// are here.
const char* const kBrands[] = {"康师傅", "统一", "蒙牛", "伊利", "农夫山泉", "娃哈哈", "可口可乐", "百事", "旺旺", "三只松鼠",
                               "良品铺子", "金龙鱼", "海天", "李锦记", "心相印", "维达", "舒肤佳", "高露洁", "佳洁士", "立白"};
const char* const kKinds[] = {"纯牛奶", "酸奶", "矿泉水", "绿茶", "方便面", "饼干", "薯片", "坚果", "酱油", "食用油",
                              "纸巾", "香皂", "牙膏", "洗衣液", "可乐", "果汁", "咖啡", "巧克力", "面包", "火腿肠"};
const char* const kSpecs[] = {"250ml", "500ml", "1L", "100g", "200g", "500g", "5L", "10包", "3连包", "家庭装"};

// Spreads barcodes over the number range so that neighbours differ.
long long barcodeSerial(std::size_t n) { return static_cast<long long>((n * 7919) % 99999999999ULL); }

// Outlives the benchmark that built it: the searches need the open connection in `generation` and
// draw their scans from `barcodes`.
struct Catalogue {
    QTemporaryDir dir;
    localdb::GoodsGeneration generation;
    std::vector<QString> barcodes; // one per goods unit
    // Covers opening the database, making up the rows, the inserts and the index build.
    double buildSeconds = 0;
    qint64 fileBytes = 0;
};

// Built by the first caller and shared by the rest. The benchmarks call it ahead of their timed
// loop, so the build does not count as a search.
Catalogue& catalogue()
{
    static Catalogue* c = [] {
        // QCoreApplication keeps references to argc and argv, so both have to live as long as the
        // application object; hence static.
        static int argc = 1;
        static char name[] = "localdb_bench";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        auto* cat = new Catalogue;
        // LOCALDB_BENCH_DIR keeps the database for a look with other tools.
        const QByteArray keep = qgetenv("LOCALDB_BENCH_DIR");
        // Set before DatabaseHelper is first asked for a path, so that the first path already sees
        // it. An unset or empty variable selects the temporary folder.
        qputenv("XDG_DATA_HOME", keep.isEmpty() ? cat->dir.path().toUtf8() : keep);
        // A kept folder may still hold the last run's file with tables of the same stamp. It has
        // to go before the connection below opens it; in a new folder there is nothing to remove.
        QFile::remove(localdb::DatabaseHelper::filePath(QStringLiteral("100001")));
        QElapsedTimer timer;
        timer.start();
        QSqlDatabase db = localdb::DatabaseHelper::instance().database(QStringLiteral("100001"));
        // As the download stores a generation: the tables first, their
        // indexes and the search index after the last rows.
        for (GoodsTable t : localdb::kGoodsTables)
            PtypeDbManager::createTable(db, t, kStamp, false);

        // The fixed seed gives the same catalogue on every run, which keeps figures comparable. An
        // added, removed or reordered draw changes the values that follow it.
        std::mt19937 rnd(20261214);
        QList<QVariantMap> ptype, sku, unit, barcode, price, otypePrice, stock, combo, xcode;
        // Writes a list once it has reached a page, or whatever it holds when forced; an empty
        // list is never inserted. Clearing it keeps rows from being stored twice and bounds the
        // memory.
        const auto flush = [&](GoodsTable t, QList<QVariantMap>& rows, bool force) {
            if (rows.size() >= kPage || (force && !rows.isEmpty())) {
                PtypeDbManager::insert(db, t, rows, kStamp);
                rows.clear();
            }
        };
        const auto flushAll = [&](bool force) {
            flush(GoodsTable::Ptype, ptype, force);
            flush(GoodsTable::Sku, sku, force);
            flush(GoodsTable::Unit, unit, force);
            flush(GoodsTable::FullBarcode, barcode, force);
            flush(GoodsTable::PtypePrice, price, force);
            flush(GoodsTable::OtypePrice, otypePrice, force);
            flush(GoodsTable::Stock, stock, force);
            flush(GoodsTable::ComboDetail, combo, force);
            flush(GoodsTable::Xcode, xcode, force);
        };
        // One counter serves the rows of all tables. Ids start at 900000000001, well above the
        // goods ids (500000000000 to 500000101999), so the two ranges do not meet.
        long long rowId = 1;
        const auto nextId = [&] { return QString::number(900000000000LL + rowId++); };
        // Combos follow the plain goods in the same numbering: 0 to 99999 are goods, 100000 to
        // 101999 combos.
        for (int i = 0; i < kGoods + kCombos; ++i) {
            const bool isCombo = i >= kGoods;
            localdb::PtypeDO g;
            g.id = QString::number(500000000000LL + i);
            g.profileId = QStringLiteral("100001");
            // Spreads the goods over 50 type ids, zero-padded to five digits: item 57 gets
            // "00007".
            g.typeid_ = QStringLiteral("%1").arg(i % 50, 5, 10, QLatin1Char('0'));
            g.partypeid = QStringLiteral("00000");
            g.usercode = QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0'));
            const QString brand = QString::fromUtf8(kBrands[rnd() % 20]);
            const QString kind = QString::fromUtf8(kKinds[rnd() % 20]);
            // The running number at the end makes each name unique, e.g. "康师傅绿茶500ml12345", and
            // lets a search for digits hit few goods.
            g.fullname = isCombo ? brand + kind + QStringLiteral("套餐%1").arg(i) : brand + kind + QString::fromUtf8(kSpecs[rnd() % 10]) + QString::number(i);
            g.namepy = QStringLiteral("py%1").arg(i);
            g.pcategory = isCombo ? 2 : 0;
            // Every tenth goods item has three SKUs and the others one. A combo has none, so it
            // gets no SKU, stock or full barcode rows, though it still gets units and prices.
            const int skuCount = isCombo ? 0 : (i % 10 == 0 ? 3 : 1);
            g.skuPrice = skuCount > 1 ? 1 : 0;
            g.propenabled = skuCount > 1;
            g.barcode = isCombo ? QStringLiteral("TC%1").arg(i) : QString();
            ptype << localdb::toRow(g.toJson());

            const int units = 1 + static_cast<int>(rnd() % 3);
            QStringList unitIds, skuIds;
            for (int u = 0; u < units; ++u) {
                unitIds << nextId();
                unit << QVariantMap{{"id", unitIds.back()}, {"profile_id", "100001"}, {"ptype_id", g.id}, {"unit_code", u + 1},
                                    {"unit_name", u == 0 ? "个" : (u == 1 ? "盒" : "箱")}, {"unit_rate", u == 0 ? 1 : (u == 1 ? 6 : 24)},
                                    {"ptype_weight", 0}};
            }
            for (int s = 0; s < skuCount; ++s) {
                skuIds << nextId();
                sku << QVariantMap{{"id", skuIds.back()}, {"profile_id", "100001"}, {"ptype_id", g.id},
                                   {"prop_name1", skuCount > 1 ? "颜色" : ""}, {"propvalue_name1", skuCount > 1 ? QStringLiteral("色%1").arg(s) : QString()}};
                stock << QVariantMap{{"id", nextId()}, {"profile_id", "100001"}, {"ptype_id", g.id}, {"sku_id", skuIds.back()},
                                     {"ktype_id", "w1"}, {"qty", static_cast<double>(rnd() % 500)}};
            }
            // Goods with several SKUs are priced per SKU, in step with skuPrice above; the rest
            // carry one price per unit under SKU "0". Two units and three SKUs make 6 prices, two
            // units and one SKU make 2.
            const QStringList priceSkus = skuCount > 1 ? skuIds : QStringList{QStringLiteral("0")};
            for (const QString& u : unitIds) {
                for (const QString& s : priceSkus) {
                    // From 1.00 to 200.99 in steps of a cent.
                    const double retail = 1 + static_cast<double>(rnd() % 20000) / 100.0;
                    price << QVariantMap{{"id", nextId()}, {"profile_id", "100001"}, {"ptype_id", g.id}, {"sku_id", s}, {"unit_id", u},
                                         {"retail_price", retail}};
                    // About one price in four also gets a store price, for the store "s1" that
                    // requestFor names.
                    if (rnd() % 4 == 0)
                        otypePrice << QVariantMap{{"id", nextId()}, {"profile_id", "100001"}, {"ptype_id", g.id}, {"sku_id", s},
                                                  {"unit_id", u}, {"xtype_id", "s1"}, {"sale_price", retail * 0.9},
                                                  {"sale_otype_vip_price", retail * 0.8}};
                }
                // Runs over the real SKUs, not priceSkus: a barcode belongs to a unit of an actual
                // SKU, never to the placeholder "0".
                for (const QString& s : skuIds) {
                    // The serial is the count of barcodes so far, so the code must be made before
                    // it is pushed. The first is 6900000000000, the second 6900000007919. At most
                    // 360,000 are made, too few for the modulus to wrap, so all differ, as
                    // BM_ScanFullBarcode requires.
                    const QString code = QStringLiteral("69%1").arg(static_cast<qlonglong>(barcodeSerial(cat->barcodes.size())), 11, 10, QLatin1Char('0'));
                    cat->barcodes.push_back(code);
                    barcode << QVariantMap{{"id", nextId()}, {"profile_id", "100001"}, {"ptype_id", g.id}, {"sku_id", s}, {"unit_id", u},
                                           {"fullbarcode", code}, {"defaulted", 1}};
                }
            }
            if (isCombo) {
                for (int d = 0; d < 3; ++d) {
                    // Drawn below kGoods, so a combo never contains another combo.
                    const int member = static_cast<int>(rnd() % kGoods);
                    combo << QVariantMap{{"id", nextId()}, {"profile_id", "100001"}, {"combo_id", g.id},
                                         {"ptype_id", QString::number(500000000000LL + member)}, {"sku_id", "0"}, {"unit_id", "0"},
                                         {"qty", 1 + d}, {"price", 5.0}, {"total", 5.0 * (1 + d)}, {"scale", 0.33}, {"gifted", 0}};
                }
            }
            flushAll(false);
        }
        // Stores the lists' last partial pages; it has to precede finishGeneration, which closes
        // the load.
        flushAll(true);
        PtypeDbManager::finishGeneration(db, kStamp);
        cat->buildSeconds = static_cast<double>(timer.elapsed()) / 1000.0;
        localdb::DatabaseConfig config;
        // The configuration is filled in by hand and handed to the searches with the connection,
        // so they need no stored one. Its stamp must be that of the tables just filled.
        config.hasPtypeData = true;
        config.enableLocalPtype = true;
        config.setPtypeTimestamp(kStamp);
        cat->generation = localdb::GoodsGeneration{db, config};
        cat->fileBytes = QFileInfo(db.databaseName()).size();
        return cat;
    }();
    return *c;
}

// `results` is the size of the last call's answer, not a sum over the calls.
void report(benchmark::State& state, const std::vector<double>& ms, std::size_t results)
{
    if (ms.empty())
        return;
    state.counters["median_ms"] = benchsupport::percentile(ms, 50);
    // The rank depends on the number of calls: of 300 sorted times it is index 285, of 20 it is
    // index 19, the longest.
    state.counters["p95_ms"] = benchsupport::percentile(ms, 95);
    state.counters["results"] = static_cast<double>(results);
    const Catalogue& c = catalogue();
    state.counters["db_MB"] = static_cast<double>(c.fileBytes) / 1e6;
    state.counters["build_s"] = c.buildSeconds;
    state.counters["rss_MB"] = static_cast<double>(benchsupport::kbFromStatus("VmRSS:")) / 1024.0;
    // The peak is that of the whole process so far, so it includes building the catalogue.
    state.counters["peak_rss_MB"] = static_cast<double>(benchsupport::kbFromStatus("VmHWM:")) / 1024.0;
}

// Times each call on its own, because the library's mean would hide the slow ones. `call` receives
// the index of the call and returns its number of results.
template <class F>
void timeCalls(benchmark::State& state, F call)
{
    std::vector<double> ms;
    std::size_t results = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        results = call(ms.size());
        // The clock is read before the vector grows, so storing a time does not count towards it.
        // Building the request and freeing the answer do, as both happen inside `call`.
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    report(state, ms, results);
}

// "s1" and "w1" are the ids the store price and stock rows were written with; other ids would
// match none of those rows.
model::BillPtypeRequest requestFor(const QString& text, bool scan)
{
    model::BillPtypeRequest r;
    r.filterValue = text;
    r.fullBarCode = scan;
    r.otypeId = QStringLiteral("s1");
    r.ktypeId = QStringLiteral("w1");
    r.etypeId = QStringLiteral("e1");
    return r;
}

void BM_ScanFullBarcode(benchmark::State& state)
{
    Catalogue& c = catalogue();
    std::mt19937 rnd(7);
    timeCalls(state, [&](std::size_t) {
        const QString& code = c.barcodes[rnd() % c.barcodes.size()];
        const auto found = PtypeDbManager::searchUnitSku(c.generation, true, 1, 40, 0, requestFor(code, true));
        // Holds only while the generated barcodes are distinct and each is stored once; otherwise
        // the run is reported as an error.
        if (found.size() != 1)
            state.SkipWithError("a scan did not find exactly one record");
        return found.size();
    });
}
BENCHMARK(BM_ScanFullBarcode)->Iterations(300)->Unit(benchmark::kMillisecond);

// Both levels get the same request and paging, so their figures differ only by the search method.
void textSearch(benchmark::State& state, const char* fragment, bool byGoods)
{
    Catalogue& c = catalogue();
    const QString text = QString::fromUtf8(fragment);
    timeCalls(state, [&](std::size_t) {
        const auto found = byGoods ? PtypeDbManager::searchPtype(c.generation, true, 1, 40, 0, requestFor(text, false))
                                   : PtypeDbManager::searchUnitSku(c.generation, true, 1, 40, 0, requestFor(text, false));
        return found.size();
    });
}
// Name fragments common in the catalogue (a brand, a kind), rare ones (a
// serial number, a name) and absent ones, of one, two and more characters
// (texts under three characters are not in the trigram index), at the
// unit/SKU level and in the goods-level form.
BENCHMARK_CAPTURE(textSearch, common_unit_level, "伊利", false)->Iterations(100)->Unit(benchmark::kMillisecond);
// One kind in twenty, so about 5,000 goods match, and at three characters it is long enough for
// the trigram index.
BENCHMARK_CAPTURE(textSearch, kind_unit_level, "纯牛奶", false)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(textSearch, common_goods_level, "伊利", true)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(textSearch, rare_unit_level, "99999", false)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(textSearch, rare_goods_level, "99999", true)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(textSearch, rare_name_unit_level, "牛奶5000ml", false)->Iterations(20)->Unit(benchmark::kMillisecond);
// "可乐" occurs in many names but "雪碧" in none, so the whole text finds nothing although part of it
// is common.
BENCHMARK_CAPTURE(textSearch, absent_unit_level, "雪碧可乐", false)->Iterations(20)->Unit(benchmark::kMillisecond);
// Part of two of the twenty kinds, so about a tenth of the goods match.
BENCHMARK_CAPTURE(textSearch, one_char_common_unit_level, "奶", false)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(textSearch, one_char_absent_unit_level, "龘", false)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(textSearch, two_chars_absent_unit_level, "雪碧", false)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(textSearch, two_chars_absent_goods_level, "雪碧", true)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
