// A member search answered with the simulator's generated members (13,894
// by default, about 2.5 KB each, some 35 MB; TILL_BENCH_MEMBERS sets another
// number), through the screen: the search of a page
// until the member list dialog shows its rows, then the dialog closed. The
// simulator runs in a process of its own, as beside the running till, so the
// memory figures are the till's alone.
//
// BM_FetchAlone is the anchor: the same body fetched over loopback by the
// request entry and kept unread, nothing built from it. Figures: body_MB,
// fetch_peak_MB (the peak resident memory over the figure before the fetch,
// the kernel's high-water mark reset first), fetch_ms, and http_stall_ms (the
// longest event-loop gap while the request entry fetches and parses the body
// into a tree).
//
// BM_MemberListThroughThePicker runs ten times in a row in the same process;
// each repetition reports: peak_MB (the peak over the resident memory before
// that search), peak_x_body (peak_MB / body_MB; goal at most 3),
// after_close_MB (the resident memory once the picker is closed and the
// search has ended, over the figure before the first search, baseline_MB;
// goal within 20),
// max_stall_ms (the longest gap from the search to the list shown; goal at
// most 16), release_stall_ms (from closing the list until the search has
// let go of its members) and cold_picker_stall_ms (the picker's very first
// showing, with three members, before the figures).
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
#include <QHostAddress>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <memory>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The members the simulator generates: as many as the store the figures were
// first taken from.
int memberCount()
{
    static const int n = [] {
        bool ok = false;
        const int set = qEnvironmentVariableIntValue("TILL_BENCH_MEMBERS", &ok);
        return ok && set > 0 ? set : 13894;
    }();
    return n;
}

// The bench's own work before a baseline (the body's size fetched, the
// anchor's fetches) leaves freed memory that glibc keeps; it goes back
// before the figure a search is measured from, so that the search neither
// reuses it (a peak that looks smaller) nor gives it back on the till's
// behalf (an after-close figure that looks smaller). Never called between a
// close and its after-close figure: what the till keeps then is its own.
void startFromReturnedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The kernel's peak resident size starts again from the present one.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double mbFromKb(long long kb) { return static_cast<double>(kb) / 1024.0; }

struct Setup {
    QTemporaryDir dir;
    QProcess simProcess;
    QString url;
    std::unique_ptr<kit::MainWindow> window;
    QWidget* page = nullptr;
    double coldPickerStall = 0;
    double bodyMb = 0;
    long long baselineKb = -1; // before the first search of the figures
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        member::memberRecordPool().waitForDone();
        core::jsonDisposalPool().waitForDone();
    }
}

// A search through the picker until its rows show; the picker, or none when
// it did not show within two minutes.
member::SelectVipDialog* searchUntilShown(Setup& s, const QString& phone,
                                          QCoro::Task<std::optional<member::VipRecord>>& search)
{
    kit::Navigator* nav = s.window->navigator();
    QElapsedTimer timer;
    timer.start();
    member::VipSearchOptions o;
    o.phone = phone;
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

// A free loopback port (taken again by the simulator a moment later).
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The simulator's program on its own data file, with the generated members
// and a logged-in user of the demo company whose token is kept in that file.
void startSimulator(Setup& s)
{
    const std::string dataFile = (s.dir.path() + QStringLiteral("/sim.db")).toStdString();
    QString token;
    {
        backendsim::Options o;
        o.dataFile = dataFile;
        o.generatedMembers = memberCount();
        backendsim::Simulator seeding(o);
        token = QString::fromStdString(seeding.issueToken("100001", "200001"));
    }
    const int port = freePort();
    s.simProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    s.simProcess.start(QStringLiteral(TILL_BACKENDSIM_PROGRAM),
                       {QStringLiteral("--members"), QString::number(memberCount()), QString::number(port),
                        QString::fromStdString(dataFile)});
    s.url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (probe.waitForConnected(200))
            break;
        if (waited.elapsed() > 30000 || s.simProcess.state() == QProcess::NotRunning)
            qFatal("the simulator did not start");
    }
    QCoro::waitFor(settings::SpTool::saveLoginCenterUrl(s.url));
    settings::LoginUserModel user = settings::SpTool::decodeJWtAndUpdateUser(token);
    user.authorization = token;
    user.requestUrl = s.url;
    QCoro::waitFor(settings::SpTool::saveLoginUser(user));
    backend::OfflineMode::setOffline(false);
    backend::HttpUtil::getInstance();
}

backend::HttpUtil::Options searchCall(bool rawBody)
{
    backend::HttpUtil::Options o;
    o.isLoading = false;
    o.rawBody = rawBody;
    o.maxReplyBytes = member::kMemberSearchMaxReplyBytes;
    o.data = core::Json{{"code", "136"}, {"otypeId", "300001"}, {"type", 4}};
    return o;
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
        startSimulator(*s);
        // The simulator's program ends with the benchmark.
        static QProcess* simulator = &s->simProcess;
        std::atexit([] {
            simulator->terminate();
            simulator->waitForFinished(5000);
        });
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        QCoro::waitFor(settings::SpTool::saveStoreInfo(store));
        s->window = std::make_unique<kit::MainWindow>();
        s->page = new QLabel(QStringLiteral("home"));
        s->window->navigator()->push(s->page);
        s->window->resize(1200, 900);
        s->window->show();
        QApplication::processEvents();
        // The picker's first showing, with the three demo members of
        // "1380000000": fonts, styles and icons are loaded then, once for the
        // process.
        {
            QCoro::Task<std::optional<member::VipRecord>> search;
            benchsupport::StallProbe probe;
            member::SelectVipDialog* dialog = searchUntilShown(*s, QStringLiteral("1380000000"), search);
            s->coldPickerStall = probe.stop();
            closeAndEnd(dialog, search);
        }
        // The body's size, and the simulator's first answer made.
        auto reply = QCoro::waitFor(
            backend::HttpUtil::request(nullptr, QStringLiteral("member/vip/getVipByCode"), searchCall(true)));
        if (reply.ok() && reply.value().rawBody)
            s->bodyMb = static_cast<double>(reply.value().rawBody->size()) / (1024.0 * 1024.0);
        settle();
        return s;
    }();
    return *s;
}

void BM_FetchAlone(benchmark::State& state)
{
    Setup& s = setup();
    double peakMb = 0, fetchMs = 0, httpStall = 0;
    for (auto _ : state) {
        settle();
        startFromReturnedMemory();
        resetPeak();
        const long long before = benchsupport::kbFromStatus("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        {
            auto reply = QCoro::waitFor(
                backend::HttpUtil::request(nullptr, QStringLiteral("member/vip/getVipByCode"), searchCall(true)));
            fetchMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            peakMb = mbFromKb(benchsupport::kbFromStatus("VmHWM:") - before);
            if (!reply.ok() || !reply.value().rawBody)
                state.SkipWithError("the fetch alone failed");
        }
        settle();
        {
            benchsupport::StallProbe probe;
            auto reply = QCoro::waitFor(
                backend::HttpUtil::request(nullptr, QStringLiteral("member/vip/getVipByCode"), searchCall(false)));
            httpStall = probe.stop();
            if (!reply.ok())
                state.SkipWithError("the request alone failed");
        }
        settle();
    }
    state.counters["body_MB"] = s.bodyMb;
    state.counters["fetch_peak_MB"] = peakMb;
    state.counters["fetch_ms"] = fetchMs;
    state.counters["http_stall_ms"] = httpStall;
}

void BM_MemberListThroughThePicker(benchmark::State& state)
{
    Setup& s = setup();
    double stall = 0, releaseStall = 0, peakMb = 0, wall = 0, afterCloseMb = 0;
    for (auto _ : state) {
        settle();
        if (s.baselineKb < 0)
            startFromReturnedMemory();
        resetPeak();
        const long long before = benchsupport::kbFromStatus("VmRSS:");
        if (s.baselineKb < 0)
            s.baselineKb = before;
        QElapsedTimer timer;
        QCoro::Task<std::optional<member::VipRecord>> search;
        member::SelectVipDialog* dialog = nullptr;
        {
            benchsupport::StallProbe probe;
            timer.start();
            dialog = searchUntilShown(s, QStringLiteral("136"), search);
            stall = probe.stop();
        }
        wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        peakMb = mbFromKb(benchsupport::kbFromStatus("VmHWM:") - before);
        if (!dialog) {
            state.SkipWithError("the member list did not show");
            break;
        }
        if (auto* list = dialog->findChild<kit::LazyRowList*>(); !list || list->count() != memberCount()) {
            state.SkipWithError("the member list is not whole");
            break;
        }
        {
            benchsupport::StallProbe probe;
            closeAndEnd(dialog, search);
            releaseStall = probe.stop();
        }
        settle();
        afterCloseMb = mbFromKb(benchsupport::kbFromStatus("VmRSS:") - s.baselineKb);
    }
    state.counters["body_MB"] = s.bodyMb;
    state.counters["peak_MB"] = peakMb;
    state.counters["peak_x_body"] = s.bodyMb > 0 ? peakMb / s.bodyMb : 0;
    state.counters["after_close_MB"] = afterCloseMb;
    state.counters["baseline_MB"] = mbFromKb(s.baselineKb);
    state.counters["max_stall_ms"] = stall;
    state.counters["wall_ms"] = wall;
    state.counters["release_stall_ms"] = releaseStall;
    state.counters["cold_picker_stall_ms"] = s.coldPickerStall;
}

} // namespace

BENCHMARK(BM_FetchAlone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemberListThroughThePicker)
    ->Iterations(1)
    ->Repetitions(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
