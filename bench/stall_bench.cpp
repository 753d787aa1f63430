// How long the event loop stands still while the till logs in and while it
// prints to a printer that stops taking bytes. A zero-interval timer ticks
// beside each action; the longest gap between two ticks is the longest time
// the screen could not repaint or take a key ("stall_ms"). Each benchmark
// also reports how long the action itself took ("action_ms"), and the login
// benchmarks the cost of one password verifier on this machine
// ("verifier_ms"), measured in the same run. Stalls include the time the
// system gives other programs; "BM_IdleLoop" measures that floor in the same
// run, and the logins report how much of their longest gap the event loop's
// thread itself was running ("stall_cpu_ms": near the gap, the till's own
// work on the loop; near zero, the loop waited for a processor or a lock).
// The login's local database commits wait for the disk on a worker, not on
// the loop; "BM_DiskSync" measures one such wait.
//
// "BM_FatAccountLogin" is the account login answered with data fat with 20 MB
// the till never reads (as a login centre that sends notices, rights and
// lists along): besides its stall it reports "kept_MB", what the process
// holds more once the login is over and its workers are done, and as anchors
// "body_MB", "http_stall_ms" (the longest stall of the HTTP call alone, the
// body parsed as the request layer parses it) and "parse_ms" (parsing the
// body on this thread).
//
// Logins run the real login sequence against the back-end simulator with the
// verifier's production rounds, in a program past the till's start-up steps
// that come before the login screen (the credential store read); they need a
// Secret Service, so run the program inside
// `dbus-run-session -- scripts/with-keyring`.
//
// The stalled printer is a named pipe given as the printer file sink, shrunk
// to one page: a reader holds it open and takes nothing for kPrinterPauseMs,
// then takes everything (a printer out of paper that is given paper). With
// TILL_BENCH_STUCK_PRINTER=1 a further benchmark prints to a pipe that never
// takes anything; it needs a print that can time out (without one the
// program would hang there).
#include "BenchFigures.h"
#include "BenchSupport.h"
#include "backend/EncryptionTool.h"
#include "backend/HttpUtil.h"
#include "backend/LoginRequest.h"
#include "backend/RequestUi.h"
#include "backendsim/Simulator.h"
#include "devices/PrintConfigDto.h"
#include "localdb/DatabaseHelper.h"
#include "devices/PrintDataDto.h"
#include "devices/PrintUtil.h"
#include "login/LoginForm.h"
#include "login/LoginSequence.h"
#include "login/LoginServices.h"
#include "login/StoreSelectorModel.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <atomic>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <ctime>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kPrinterPauseMs = 1500;

using benchsupport::StallProbe;

// The event loop thread's own CPU time, in nanoseconds.
qint64 loopCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// StallProbe's longest gap, and how much of it the event loop's thread spent
// running (the rest it was waiting: for the system to give it a processor
// again, or in a call that blocks). A gap that is mostly running is the
// till's own work on the loop, or on a virtual machine a pause of the
// machine's own processor (the thread counts as running then); one that is
// mostly waiting is the machine's or a lock's.
class GapProbe {
public:
    GapProbe()
    {
        tick_.setInterval(0);
        QObject::connect(&tick_, &QTimer::timeout, [this] { mark(); });
        clock_.start();
        last_ = clock_.nsecsElapsed();
        lastCpu_ = loopCpuNs();
        tick_.start();
    }
    // Stops the probe; the longest gap counts the last one.
    void stop()
    {
        tick_.stop();
        mark();
    }
    double longestMs() const { return double(longest_) / 1e6; }
    double longestCpuMs() const { return double(longestCpu_) / 1e6; }

private:
    void mark()
    {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 cpu = loopCpuNs();
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longestCpu_ = cpu - lastCpu_;
        }
        last_ = now;
        lastCpu_ = cpu;
    }

    QTimer tick_;
    QElapsedTimer clock_;
    qint64 last_ = 0, lastCpu_ = 0;
    qint64 longest_ = 0, longestCpu_ = 0;
};

class QuietRequestUi : public backend::RequestUi {
public:
    void showToast(const QString& message) override { toasts << message; }
    int showLoading(const QString&) override { return 1; }
    void closeLoading(int) override {}
    QCoro::Task<void> showReLogin(const QString&) override { co_return; }
    void showLoginScreen() override {}
    QStringList toasts;
};

// The login screen: the first store and register, the sync dialog closed.
class BenchLoginScreen : public login::LoginScreenUi {
public:
    bool isShown() const override { return true; }
    void clearFocus() override {}
    void showToast(const QString& m) override { toasts << m; }
    void showCentreToast(const QString& m) override { toasts << m; }
    QCoro::Task<void> showNoStoreDialog(QString text) override
    {
        toasts << text;
        co_return;
    }
    QCoro::Task<void> showNotice(QString text) override
    {
        toasts << text;
        co_return;
    }
    QCoro::Task<bool> openStoreSelector(std::vector<settings::StoreInfo> stores) override
    {
        login::StoreSelectorModel model(std::move(stores), [](QString id) -> QCoro::Task<std::optional<settings::StoreInfo>> {
            co_return co_await login::loginServices().getStoreInfo(nullptr, id);
        });
        co_await model.start();
        const auto refusal = co_await model.save();
        co_return !refusal.has_value();
    }
    QCoro::Task<std::optional<login::LoginCompany>> chooseCompany(std::vector<login::LoginCompany> companies) override
    {
        co_return companies.at(0);
    }
    QCoro::Task<login::SyncAnswer> showSyncDialog(std::vector<login::SyncInfoType>) override
    {
        co_return login::SyncAnswer::Closed;
    }
    void backToLogin() override {}
    void goHome() override { ++homes; }
    QStringList toasts;
    int homes = 0;
};

struct Environment {
    QTemporaryDir home;
    backendsim::Simulator sim;
    QuietRequestUi requestUi;
};

Environment& environment()
{
    static Environment* env = [] {
        static int argc = 1;
        static char name[] = "stall_bench";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        auto* e = new Environment;
        qputenv("XDG_DATA_HOME", e->home.path().toUtf8());
        // As the till's start-up leaves it before the login screen: the
        // local database's driver loaded on a worker, the store open and the
        // credential store read once (which loads the system keyring's
        // library), the request entry configured.
        localdb::DatabaseHelper::loadDriverAhead();
        settings::SpCustomUtil::open();
        QCoro::waitFor(settings::SpTool::loadCredentials());
        backend::HttpUtil::getInstance();
        e->sim.start();
        QCoro::waitFor(settings::SpTool::saveLoginCenterUrl(QString::fromStdString(e->sim.baseUrl())));
        backend::setRequestUi(&e->requestUi);
        return e;
    }();
    return *env;
}

double verifierMs()
{
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(backend::EncryptionTool::offlineEnCodeMD5("demo123", "演示超市", "zhangsan"));
    return double(t.nsecsElapsed()) / 1e6;
}

void typeAccount(login::LoginForm& form, bool offline)
{
    form.selectTab(false);
    form.setCompany(QStringLiteral("演示超市"));
    form.setUser(QStringLiteral("zhangsan"));
    form.setPwd(QStringLiteral("demo123"));
    form.privacyCheck = true;
    form.setOffLine(offline);
}

void reportStall(benchmark::State& state, double longestStall, double longestAction)
{
    state.counters["stall_ms"] = longestStall;
    state.counters["action_ms"] = longestAction;
}

// Logins from the tap on "登录" (an account login: `offline` false) to the
// home screen, each with a fresh screen; the first one's stall is reported
// apart ("first_stall_ms").
void runLogins(benchmark::State& state, bool offline)
{
    Environment& env = environment();
    double stall = 0, stallCpu = 0, action = 0;
    std::optional<double> first;
    for (auto _ : state) {
        login::LoginForm form;
        typeAccount(form, offline);
        BenchLoginScreen screen;
        QObject context;
        login::LoginSequence sequence(&form, &screen, &context);
        QElapsedTimer t;
        t.start();
        GapProbe probe;
        QCoro::waitFor(offline ? sequence.loginOffLine() : sequence.doLoginClick());
        probe.stop();
        const double longest = probe.longestMs();
        if (!first)
            first = longest;
        if (longest > stall)
            stallCpu = probe.longestCpuMs();
        stall = std::max(stall, longest);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        action = std::max(action, ms);
        state.SetIterationTime(ms / 1000);
        if (screen.homes != 1)
            state.SkipWithError(("login did not reach home: " + screen.toasts.join(" | ") + " "
                                 + env.requestUi.toasts.join(" | "))
                                    .toStdString()
                                    .c_str());
    }
    reportStall(state, stall, action);
    state.counters["stall_cpu_ms"] = stallCpu;
    state.counters["first_stall_ms"] = first.value_or(0);
    state.counters["verifier_ms"] = verifierMs();
}

// An account login; it keeps the offline copy with a new verifier. The first
// one also makes the profile's local database.
void BM_AccountLogin(benchmark::State& state) { runLogins(state, false); }

// An offline login with the copy the account login kept.
void BM_OfflineLogin(benchmark::State& state) { runLogins(state, true); }

constexpr long long kFatLoginPadding = 20LL << 20;

// The workers a login hands work to are done.
void settleWorkers()
{
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    core::jsonDisposalPool().waitForDone();
    QCoreApplication::processEvents();
}

// The account login's request alone, through the request entry: its longest
// stall, and its body unread.
std::pair<double, QByteArray> fatLoginAlone()
{
    core::Json body = core::Json::object();
    body["company"] = "演示超市";
    body["user"] = "zhangsan";
    body["pwd"] = "demo123";
    body["showNotice"] = "true";
    body["loginAsset"] = "ispos";
    double stall = 0;
    {
        benchsupport::StallProbe probe;
        auto r = QCoro::waitFor(backend::LoginRequest::request(nullptr, QStringLiteral("app/login"), body));
        stall = probe.stop();
        if (!r)
            return {-1, {}};
    }
    backend::HttpClientManager::Call raw;
    raw.path = QStringLiteral("app/login");
    raw.url = backend::LoginRequest::loginCenterBase();
    raw.data = body;
    raw.isLoading = false;
    raw.rawBody = true;
    auto r = QCoro::waitFor(backend::HttpClientManager::instance().request(std::move(raw)));
    if (!r.ok() || !r.value().rawBody)
        return {-1, {}};
    return {stall, *r.value().rawBody};
}

void BM_FatAccountLogin(benchmark::State& state)
{
    Environment& env = environment();
    backendsim::Fault fat;
    fat.padDataBytes = kFatLoginPadding;
    env.sim.setFault("/app/login", fat);
    double stall = 0, stallCpu = 0, action = 0, keptMb = 0;
    for (auto _ : state) {
        settleWorkers();
        const long long before = benchsupport::kbFromStatus("VmRSS:");
        {
            login::LoginForm form;
            typeAccount(form, false);
            BenchLoginScreen screen;
            QObject context;
            login::LoginSequence sequence(&form, &screen, &context);
            QElapsedTimer t;
            t.start();
            GapProbe probe;
            QCoro::waitFor(sequence.doLoginClick());
            probe.stop();
            if (probe.longestMs() > stall)
                stallCpu = probe.longestCpuMs();
            stall = std::max(stall, probe.longestMs());
            const double ms = double(t.nsecsElapsed()) / 1e6;
            action = std::max(action, ms);
            state.SetIterationTime(ms / 1000);
            if (screen.homes != 1)
                state.SkipWithError(("login did not reach home: " + screen.toasts.join(" | ") + " "
                                     + env.requestUi.toasts.join(" | "))
                                        .toStdString()
                                        .c_str());
        }
        settleWorkers();
        keptMb = std::max(keptMb, double(benchsupport::kbFromStatus("VmRSS:") - before) / 1024.0);
    }
    const auto [httpStall, body] = fatLoginAlone();
    env.sim.clearFaults();
    if (httpStall < 0)
        state.SkipWithError("the login call alone failed");
    QElapsedTimer parse;
    parse.start();
    auto parsed = core::parseJson(body);
    const double parseMs = double(parse.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(parsed);
    reportStall(state, stall, action);
    state.counters["stall_cpu_ms"] = stallCpu;
    state.counters["kept_MB"] = keptMb;
    state.counters["body_MB"] = double(body.size()) / 1e6;
    state.counters["http_stall_ms"] = httpStall;
    state.counters["parse_ms"] = parseMs;
}

// A printer behind a named pipe of one page. The reader takes nothing for
// `pauseMs` (forever when negative), then takes everything until stopped.
class PipePrinter {
public:
    explicit PipePrinter(int pauseMs)
        : path_(dir_.filePath(QStringLiteral("printer")))
    {
        if (mkfifo(path_.toLocal8Bit().constData(), 0600) != 0)
            throw std::runtime_error("mkfifo failed");
        fd_ = ::open(path_.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            throw std::runtime_error("cannot open the pipe");
        fcntl(fd_, F_SETPIPE_SZ, 4096);
        reader_ = std::thread([this, pauseMs] {
            QElapsedTimer since;
            since.start();
            char buffer[4096];
            while (!stop_) {
                if (pauseMs < 0 || since.elapsed() < pauseMs) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 20) > 0) {
                    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                    if (n > 0)
                        taken_ += n;
                    else if (n == 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // no writer now
                }
            }
        });
    }
    ~PipePrinter()
    {
        stop_ = true;
        reader_.join();
        ::close(fd_);
    }
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<long long> taken_{0};
    std::thread reader_;
};

// About 12 kB of receipt lines: more than the pipe holds.
std::vector<devices::PrintDataDto> longReceipt()
{
    std::vector<devices::PrintDataDto> items;
    for (int i = 0; i < 300; ++i)
        items.emplace_back(devices::PrintTypeEnum::TEXT, QStringLiteral("商品%1  农夫山泉 550ml  2.00").arg(i));
    return items;
}

// Fills the pipe as earlier jobs the printer has not taken yet would.
void fillPipe(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const QByteArray page(4096, '\n');
    while (fd >= 0 && ::write(fd, page.constData(), std::size_t(page.size())) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
}

enum class Job { receipt, drawer };

void printTo(benchmark::State& state, int pauseMs, bool expectSent, Job job = Job::receipt)
{
    environment();
    double stall = 0, action = 0;
    for (auto _ : state) {
        PipePrinter printer(pauseMs);
        QCoro::waitFor(settings::prefs::save(settings::keys::printerFileSink, printer.path()));
        devices::PrintConfigDto config;
        config.pageSize = QStringLiteral("80mm");
        QElapsedTimer t;
        t.start();
        StallProbe probe;
        if (job == Job::drawer)
            fillPipe(printer.path());
        const bool sent = job == Job::drawer ? QCoro::waitFor(devices::startOpenCashBox(nullptr))
                                             : QCoro::waitFor(devices::startPrint(nullptr, longReceipt(), config));
        stall = std::max(stall, probe.stop());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        action = std::max(action, ms);
        state.SetIterationTime(ms / 1000);
        if (sent != expectSent)
            state.SkipWithError(expectSent ? "the print did not arrive" : "the stuck print reported success");
    }
    QCoro::waitFor(settings::prefs::save(settings::keys::printerFileSink, QString()));
    reportStall(state, stall, action);
}

// The printer takes nothing for a while, then everything.
void BM_PrintToPausedPrinter(benchmark::State& state) { printTo(state, kPrinterPauseMs, true); }

// The drawer pulse behind earlier jobs that the printer has not taken yet.
void BM_DrawerToPausedPrinter(benchmark::State& state) { printTo(state, kPrinterPauseMs, true, Job::drawer); }

// The anchor: the event loop doing nothing but the probe for as long as a
// print to the paused printer takes. Its longest gap is what the machine
// itself adds (other programs, the system), not the till.
void BM_IdleLoop(benchmark::State& state)
{
    environment();
    double stall = 0;
    for (auto _ : state) {
        StallProbe probe;
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(kPrinterPauseMs)));
        stall = std::max(stall, probe.stop());
        state.SetIterationTime(kPrinterPauseMs / 1000.0);
    }
    reportStall(state, stall, kPrinterPauseMs);
}

// The second anchor: one small write made durable (write and fdatasync) in
// the data folder, as SQLite and the preference store do at each commit on
// the event loop. On a busy disk this, not the till, sets the floor of a
// login's stall.
void BM_DiskSync(benchmark::State& state)
{
    Environment& env = environment();
    const QByteArray page(4096, 'x');
    const QByteArray path = QFile::encodeName(env.home.filePath(QStringLiteral("sync-probe")));
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, page.constData(), std::size_t(page.size())) != page.size() || fdatasync(fd) != 0)
            state.SkipWithError("cannot write the probe file");
        if (fd >= 0)
            ::close(fd);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["sync_ms"] = longest;
}

// The printer never takes anything: the print must give up.
void BM_PrintToStuckPrinter(benchmark::State& state)
{
    if (qEnvironmentVariable("TILL_BENCH_STUCK_PRINTER") != QLatin1String("1")) {
        state.SkipWithError("set TILL_BENCH_STUCK_PRINTER=1 (needs a print that times out)");
        for (auto _ : state) {
        }
        return;
    }
    printTo(state, -1, false);
}

} // namespace

BENCHMARK(BM_IdleLoop)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiskSync)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountLogin)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfflineLogin)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FatAccountLogin)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintToPausedPrinter)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawerToPausedPrinter)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintToStuckPrinter)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
