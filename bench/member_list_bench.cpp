// A member search answered with 15,000 members (about 30 MB, under the reply
// limit), through the screen: the search of a page until the member list
// dialog shows its rows. A zero-interval timer ticks on the event loop
// meanwhile; the longest gap is the longest time the screen could not react.
//
// Figures: max_stall_ms (the longest gap from the search to the list shown),
// release_stall_ms (the longest gap from closing the list until the search
// has ended and let go of its members), peak_MB (the process's peak resident
// memory over the figure before the search, the kernel's high-water mark
// reset first), body_MB, and as anchors measured in the same run:
// http_stall_ms (the longest gap while the request entry alone fetches and
// parses the same reply), fetch_peak_MB (the peak while it only fetches the
// body, unread: the simulator answers in this process, so its copies of the
// body count there as in peak_MB), parse_ms
// (parsing the body into a tree on this thread) and cold_picker_stall_ms (the
// longest gap of the picker's very first showing, with three members, done
// before the figures: what any first dialog of the process costs, whatever
// its list). Goal: max_stall_ms at most 16, peak_MB at most three times
// body_MB.
#include "BenchFigures.h"
#include "BenchSupport.h"
#include "backend/HttpUtil.h"
#include "backendsim/Simulator.h"
#include "core/Json.h"
#include "kit/lists/LazyRowList.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/VipModel.h"
#include "member/VipSearchDialogs.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <memory>
#include <string>

namespace {

constexpr int kMembers = 15000;

// A member as the search answers it: the member, assets, level, cards, stores
// and tags (about 2 KB, as the back end's).
std::string memberRecord(int i)
{
    const std::string id = std::to_string(960000 + i);
    const std::string phone = std::to_string(13900000000LL + i);
    const std::string name = "会员" + std::to_string(i);
    auto card = [&](const char* cardId, const char* cardName, int type) {
        return std::string(R"({"id":")") + cardId + R"(","cardNo":"NO)" + cardId
             + R"(","writeOffState":false,"vipId":")" + id + R"(","comment":null,"cardTemplateId":")" + cardId
             + R"(T","rangeType":0,"vipName":")" + name + R"(","vipPhone":")" + phone
             + R"(","fullName":"演示超市一店","cardName":")" + cardName + R"(","cardType":)" + std::to_string(type)
             + R"(,"expiryDay":"2099-12-31","miniCostType":0,"minConstValue":0,"createTime":"2026-01-01 09:00:00"})";
    };
    return R"({"vip":{"id":")" + id + R"(","password":null,"phone":")" + phone + R"(","name":")" + name
         + R"(","vipLevelId":"960002","startTime":"2026-01-01 09:00:00","endTime":null,"growthValue":120,)"
           R"("idCode":null,"birthday":"1990-05-01","email":null,"sex":2,"payMoneyCount":1288.5,"payTimeCount":12,)"
           R"("type":1,"tags":"G1","validDate":"2099-12-31 23:59:59","address":"文三路1号","province":"浙江省",)"
           R"("city":"杭州市","district":"西湖区","street":"文三路街道","fullAddress":"浙江省杭州市西湖区文三路1号",)"
           R"("expired":false},"ssVipAsserts":{"id":"A)" + id + R"(","vipId":")" + id
         + R"(","profileId":"100001","createTime":"2026-01-01 09:00:00","updateTime":"2026-12-01 09:00:00",)"
           R"("deleted":false,"protectScore":0,"availableScore":1200,"score":1250,"chargeTotal":500.0,)"
           R"("giftTotal":50.0,"total":550.0},"level":{"levelName":"金卡","levelId":"960002","vipLevel":2,)"
           R"("vipType":true},"rightCardList":[)" + card("940001", "金卡九折", 1) + R"(],"otypeList":[)"
           R"({"otypeId":"300001","otypeName":"演示超市一店"},{"otypeId":"300002","otypeName":"演示超市二店"}],)"
           R"("cardList":[)" + card("940002", "满100减10元券", 2) + R"(],"levelCardList":[)"
         + card("940001", "金卡九折", 1) + R"(],"tagList":[{"id":"970001","profileId":"100001","text":"常客",)"
           R"("colour":"#FF8800","operate":null}]})";
}

std::string searchBody(int members)
{
    std::string body = R"({"code":200,"message":"成功","data":[)";
    for (int i = 0; i < members; ++i) {
        if (i)
            body += ',';
        body += memberRecord(i);
    }
    body += "]}";
    return body;
}

// The kernel's peak resident size starts again from the present one.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<backendsim::Simulator> sim;
    std::string body;
    std::unique_ptr<kit::MainWindow> window;
    QWidget* page = nullptr;
    double coldPickerStall = 0;
};

void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    member::memberRecordPool().waitForDone();
    core::jsonDisposalPool().waitForDone();
}

// A search through the picker until its rows show; the picker, or none when
// it did not show within two minutes.
member::SelectVipDialog* searchUntilShown(Setup& s, QCoro::Task<std::optional<member::VipRecord>>& search)
{
    kit::Navigator* nav = s.window->navigator();
    QElapsedTimer timer;
    timer.start();
    member::VipSearchOptions o;
    o.phone = QStringLiteral("139");
    search = member::searchVip(s.page, o);
    while (!search.isReady() && timer.elapsed() < 120000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        auto* dialog = qobject_cast<member::SelectVipDialog*>(nav->top());
        if (dialog && dialog->isVisible() && !dialog->rows().empty())
            return dialog;
    }
    return nullptr;
}

// Closes the picker and lets the search end, the loop turning until the
// workers are done with what it let go of.
void closeAndEnd(member::SelectVipDialog* dialog, QCoro::Task<std::optional<member::VipRecord>>& search)
{
    if (dialog)
        dialog->closeDialog();
    QCoro::waitFor(search);
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (member::memberRecordPool().activeThreadCount() > 0 || core::jsonDisposalPool().activeThreadCount() > 0);
}

backendsim::Fault listReply(std::string body)
{
    backendsim::Fault list;
    list.status = 200;
    list.body = std::move(body);
    return list;
}

Setup& setup()
{
    static Setup* s = [] {
        static int argc = 1;
        static char name[] = "member_list_bench";
        static char* argv[] = {name, nullptr};
        // Never destroyed: the window and the dialogs outlive the benchmark.
        new QApplication(argc, argv);
        auto* s = new Setup;
        qputenv("XDG_DATA_HOME", s->dir.path().toUtf8());
        settings::SpCustomUtil::open();
        s->sim = std::make_unique<backendsim::Simulator>();
        s->sim->start();
        benchsupport::logInTo(*s->sim);
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        QCoro::waitFor(settings::SpTool::saveStoreInfo(store));
        s->window = std::make_unique<kit::MainWindow>();
        s->page = new QLabel(QStringLiteral("home"));
        s->window->navigator()->push(s->page);
        s->window->resize(1200, 900);
        s->window->show();
        QApplication::processEvents();
        // The picker's first showing, with a short list: fonts, styles and
        // icons are loaded then, once for the process.
        s->sim->setFault("/sale/member/vip/getVipByCode", listReply(searchBody(3)));
        {
            QCoro::Task<std::optional<member::VipRecord>> search;
            benchsupport::StallProbe probe;
            member::SelectVipDialog* dialog = searchUntilShown(*s, search);
            s->coldPickerStall = probe.stop();
            closeAndEnd(dialog, search);
        }
        s->body = searchBody(kMembers);
        s->sim->setFault("/sale/member/vip/getVipByCode", listReply(s->body));
        return s;
    }();
    return *s;
}

void BM_MemberListThroughThePicker(benchmark::State& state)
{
    Setup& s = setup();
    double stall = 0, releaseStall = 0, peakMb = 0, wall = 0;
    for (auto _ : state) {
        settle();
        resetPeak();
        const long long before = benchsupport::kbFromStatus("VmRSS:");
        QElapsedTimer timer;
        QCoro::Task<std::optional<member::VipRecord>> search;
        member::SelectVipDialog* dialog = nullptr;
        {
            benchsupport::StallProbe probe;
            timer.start();
            dialog = searchUntilShown(s, search);
            stall = probe.stop();
        }
        wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        peakMb = static_cast<double>(benchsupport::kbFromStatus("VmHWM:") - before) / 1024.0;
        if (!dialog) {
            state.SkipWithError("the member list did not show");
            break;
        }
        benchsupport::StallProbe probe;
        closeAndEnd(dialog, search);
        releaseStall = probe.stop();
    }
    double httpStall = 0, fetchPeakMb = 0;
    {
        benchsupport::StallProbe probe;
        backend::HttpUtil::Options o;
        o.isLoading = false;
        o.data = core::Json{{"code", "139"}, {"otypeId", "300001"}, {"type", 4}};
        auto reply = QCoro::waitFor(backend::HttpUtil::request(nullptr, QStringLiteral("member/vip/getVipByCode"), o));
        httpStall = probe.stop();
        if (!reply.ok())
            state.SkipWithError("the request alone failed");
    }
    {
        settle();
        resetPeak();
        const long long before = benchsupport::kbFromStatus("VmRSS:");
        backend::HttpUtil::Options o;
        o.isLoading = false;
        o.rawBody = true;
        o.data = core::Json{{"code", "139"}, {"otypeId", "300001"}, {"type", 4}};
        auto reply = QCoro::waitFor(backend::HttpUtil::request(nullptr, QStringLiteral("member/vip/getVipByCode"), o));
        fetchPeakMb = static_cast<double>(benchsupport::kbFromStatus("VmHWM:") - before) / 1024.0;
        if (!reply.ok())
            state.SkipWithError("the fetch alone failed");
    }
    settle();
    QElapsedTimer parse;
    parse.start();
    auto parsed = core::parseJson(std::string_view(s.body));
    const double parseMs = static_cast<double>(parse.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(parsed);
    state.counters["max_stall_ms"] = stall;
    state.counters["wall_ms"] = wall;
    state.counters["peak_MB"] = peakMb;
    state.counters["body_MB"] = static_cast<double>(s.body.size()) / 1e6;
    state.counters["release_stall_ms"] = releaseStall;
    state.counters["http_stall_ms"] = httpStall;
    state.counters["fetch_peak_MB"] = fetchPeakMb;
    state.counters["cold_picker_stall_ms"] = s.coldPickerStall;
    state.counters["parse_ms"] = parseMs;
}

} // namespace

BENCHMARK(BM_MemberListThroughThePicker)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
