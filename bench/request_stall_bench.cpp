// How long the screen's event loop stands still while the request entry
// fetches a large list: 20,000 goods rows (about 18 MB, the rows of the goods
// search) answered by the simulator on loopback. A zero-interval timer ticks
// on the event loop during the call; the longest gap between two ticks is the
// longest time the screen could not react.
//
// Figures: max_stall_ms (the longest gap during the call), wall_ms (the whole
// call), and as anchors measured in the same run: parse_ms (parsing the same
// body on this thread) and free_ms (what dropping the reply afterwards costs
// the caller's thread; the list's tree itself is freed on the JSON disposal
// worker).
#include "BenchSupport.h"
#include "backend/HttpUtil.h"
#include "backend/OfflineMode.h"
#include "backendsim/Simulator.h"
#include "core/Json.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 20000;

std::string goodsRow(int i)
{
    const std::string id = std::to_string(500000 + i);
    return R"({"id":")" + id + R"(","profileId":"100001","typeid":"00003","usercode":"P)" + id
        + R"(","fullname":"商品 )" + id + R"( 500ml","fullbarcode":"69)" + std::to_string(10000000000LL + i)
        + R"(","pcategory":0,"snenabled":0,"propenabled":false,"batchenabled":false,"weight":0.5,)"
          R"("unit":{"id":"52)" + id + R"(","unitCode":1,"unitName":"瓶","unitRate":1,"barcode":"69)"
        + std::to_string(10000000000LL + i)
        + R"("},"sku":{"id":"51)" + id
        + R"(","propId1":null,"propvalueId1":null,"propvalueName1":null,"propId2":null,"propvalueId2":null,)"
          R"("propvalueName2":null,"propId3":null,"propvalueId3":null,"propvalueName3":null,"propId4":null,)"
          R"("propvalueId4":null,"propvalueName4":null,"propId5":null,"propvalueId5":null,"propvalueName5":null,)"
          R"("propId6":null,"propvalueId6":null,"propvalueName6":null},"skuPrice":0,"count":1,)"
          R"("currencyPrice":3.5,"comboRow":false,"xcode":null,"stockQty":12.0})";
}

std::string listBody()
{
    std::string body = R"({"code":200,"message":"成功","data":{"total":)" + std::to_string(kRows) + R"(,"list":[)";
    for (int i = 0; i < kRows; ++i) {
        if (i)
            body += ',';
        body += goodsRow(i);
    }
    body += "]}}";
    return body;
}

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<backendsim::Simulator> sim;
    std::string body;
};

Setup& setup()
{
    static Setup* s = [] {
        static int argc = 1;
        static char name[] = "request_stall_bench";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        auto* s = new Setup;
        qputenv("XDG_DATA_HOME", s->dir.path().toUtf8());
        settings::SpCustomUtil::open();
        s->sim = std::make_unique<backendsim::Simulator>();
        s->sim->start();
        benchsupport::logInTo(*s->sim);
        s->body = listBody();
        backendsim::Fault list;
        list.status = 200;
        list.body = s->body;
        s->sim->setFault("/sale/shopsale/bench/goodsList", list);
        return s;
    }();
    return *s;
}

void BM_LargeListStall(benchmark::State& state)
{
    Setup& s = setup();
    double stall = 0, wall = 0, freeMs = 0;
    for (auto _ : state) {
        std::unique_ptr<backend::Result<backend::ResponseModel>> reply;
        QElapsedTimer timer;
        {
            benchsupport::StallProbe probe;
            timer.start();
            backend::HttpUtil::Options o;
            o.isLoading = false;
            reply = std::make_unique<backend::Result<backend::ResponseModel>>(
                QCoro::waitFor(backend::HttpUtil::request(nullptr, QStringLiteral("shopsale/bench/goodsList"), o)));
            wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            stall = probe.stop();
        }
        if (!reply->ok() || !reply->value().dataOrNull())
            state.SkipWithError("the list did not arrive");
        timer.restart();
        reply.reset();
        freeMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    QElapsedTimer parse;
    parse.start();
    auto parsed = core::parseJson(std::string_view(s.body));
    const double parseMs = static_cast<double>(parse.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(parsed);
    state.counters["max_stall_ms"] = stall;
    state.counters["wall_ms"] = wall;
    state.counters["parse_ms"] = parseMs;
    state.counters["free_ms"] = freeMs;
    state.counters["body_MB"] = static_cast<double>(s.body.size()) / 1e6;
}

} // namespace

BENCHMARK(BM_LargeListStall)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
