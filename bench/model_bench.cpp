/*
 * Measures how long goods lines take to go from JSON to GoodsDetailDto and back, a thousand at a
 * time. One sample line is parsed from a literal, and the thousand made from it are built once and
 * read by both benchmarks. The first benchmark starts from the parsed tree and so times the
 * conversion alone. The second also parses and dumps the text, so the gap between the two figures
 * is roughly the cost of the text work.
 */
#include "model/goods/GoodsDetailDto.h"

#include <benchmark/benchmark.h>

using core::Json;
using model::GoodsDetailDto;

namespace {

// A goods line as a sale bill reply carries it: prices, a unit list, a
// property value, a serial number and a preferential entry.
Json sampleLine(int i)
{
    // The amounts agree with each other: 2 pieces at 3.5 make 7.0, at 0.9 that is 6.3, which
    // leaves 0.7 off and 3.15 a piece. Keep them in step when changing one.
    Json j = Json::parse(R"({"ptypeId":"9007199254740993","pid":"","pFullName":"可口可乐 330ml","ptypetype":"",
        "standard":"330ml","ptypeGroup":1,"pcategory":0,"fullbarcode":"6901234567890","skuId":"123456789012345678",
        "propenabled":true,"prop":[{"propIndex":0,"propvalueId":"V1","propvalueName":"红"}],"unitId":"U1",
        "unitName":"瓶","unitCode":1,"unitRate":1,"unitList":[{"id":"U1","unitName":"瓶","unitRate":1,
        "retailPrice":3.5,"unitCode":1},{"id":"U2","unitName":"箱","unitRate":24,"retailPrice":80.0,"unitCode":2}],
        "vchtype":"SaleBill","ktypeId":"K1","kfullname":"主仓","memo":"","costMode":0,"costPrice":2.1,
        "unitQty":2.0,"qty":2.0,"currencyPrice":3.5,"currencyTotal":7.0,"discount":1,"discountTotal":7.0,
        "discountPrice":3.5,"currencyDisedTaxedPrice":3.15,"currencyDisedTaxedTotal":6.3,"currencyDisedPrice":3.15,
        "currencyDisedTotal":6.3,"currencyTaxTotal":0,"currencyPreferentialTotal":0.7,"lastDiscount":0.9,
        "currencyOrderPreferentialAllotTotal":0.7,"batchNo":"","snenabled":1,
        "serialNoList":[{"snno":"SN0001","isInTheStock":true}],"comboRowId":"0","comboRowParId":"0","comboId":"0",
        "promotionId":"0","promotionType":-1,"gift":false,
        "preferentialHelp":{"vipPrice":{"type":8,"typeId":"0","discount":0.9,"total":0.7,"value":0.0}},
        "saleBackHelper":{"originalCurrencyTotal":0}})");
    // The one field that differs between lines: 100000 for the first, 100999 for the thousandth.
    j["detailId"] = std::to_string(100000 + i);
    return j;
}

const Json& thousandLines()
{
    // Built on the first call only; both benchmarks call this ahead of their timed loop, so the
    // building is not in the figures.
    static const Json lines = [] {
        Json a = Json::array();
        for (int i = 0; i < 1000; ++i)
            a.push_back(sampleLine(i));
        return a;
    }();
    return lines;
}

} // namespace

// Read 1,000 lines from their JSON objects and write them back.
static void BM_GoodsLinesReadWrite1000(benchmark::State& state)
{
    const Json& lines = thousandLines();
    for (auto _ : state) {
        // A new array for each pass, so allocating and freeing the thousand results is timed too.
        Json out = Json::array();
        for (const Json& l : lines)
            out.push_back(GoodsDetailDto::fromMap(l).toJson());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GoodsLinesReadWrite1000)->Unit(benchmark::kMillisecond);

// The same starting from and ending in JSON text, as a bill reply and request.
static void BM_GoodsLinesTextRoundTrip1000(benchmark::State& state)
{
    // Dumped before the loop: writing the input text is not part of the round trip.
    const std::string text = thousandLines().dump();
    for (auto _ : state) {
        const Json in = Json::parse(text);
        Json out = Json::array();
        for (const Json& l : in)
            out.push_back(GoodsDetailDto::fromMap(l).toJson());
        benchmark::DoNotOptimize(out.dump());
    }
}
BENCHMARK(BM_GoodsLinesTextRoundTrip1000)->Unit(benchmark::kMillisecond);
