#include "backendsim/Simulator.h"

#include "Data.h"
#include "GoodsRows.h"
#include "Router.h"
#include "Tokens.h"
#include "routes/Routes.h"

#include <sys/socket.h>
// A write to a connection the till (or a fault) closed fails with EPIPE
// instead of ending the process.
#define CPPHTTPLIB_SEND_FLAGS MSG_NOSIGNAL
#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <thread>

namespace backendsim {

namespace {

// The connection of a request, closed at once without a byte written to it:
// its socket is found among the process's descriptors by its two ports (the
// server's and the client's).
void dropConnection(int serverPort, int clientPort)
{
    const auto portOf = [](const sockaddr_storage& a) -> int {
        if (a.ss_family == AF_INET)
            return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
        if (a.ss_family == AF_INET6)
            return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
        return -1;
    };
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        if (portOf(local) == serverPort && portOf(peer) == clientPort) {
            shutdown(fd, SHUT_RDWR);
            break;
        }
    }
    closedir(dir);
}

// Adds the key "padding" to the data of an answer: a list of about `bytes`
// bytes of small records. Written as text, not built as a tree: the padding
// runs to tens of megabytes.
void padData(Reply& reply, long long bytes)
{
    Json envelope = Json::parse(reply.body, nullptr, false);
    if (!envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_object())
        return;
    const std::string mark = "\"padding-goes-here\"";
    envelope["data"]["padding"] = "padding-goes-here";
    std::string body = envelope.dump();
    std::string list = "[";
    list.reserve(static_cast<size_t>(bytes) + 64);
    for (long long i = 0; static_cast<long long>(list.size()) < bytes; ++i) {
        if (i)
            list += ',';
        list += R"({"n":)" + std::to_string(i) + "}";
    }
    list += ']';
    body.replace(body.find(mark), mark.size(), list);
    reply.body = std::move(body);
}

} // namespace

bool RecordedRequest::hasHeader(const std::string& name) const
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == lower; });
}

std::string RecordedRequest::header(const std::string& name) const
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& h : headers)
        if (h.first == lower)
            return h.second;
    return {};
}

Json RecordedRequest::json() const { return Json::parse(body, nullptr, false); }

struct Simulator::Impl {
    explicit Impl(const Options& o)
        : demo(sharedDemoData(o.demoDataDir.empty() ? defaultDemoDataDir() : o.demoDataDir))
        , store(o.dataFile)
        , tokens(store)
    {
        createSchema(store);
        createBillSchema(store);
        createChannelSchema(store);
        createGoodsRowSchema(store);
        createStockSchema(store);
        if (o.seedDemo && isEmpty(store))
            seedDemo(store, *demo);
        if (o.seedDemo)
            seedDemoGoodsRows(store, *demo);
        if (o.generatedGoods > 0)
            seedGeneratedGoods(store, o.generatedGoods);
        if (o.generatedMembers > 0)
            store.setSetting(kGeneratedMembersSetting, std::to_string(o.generatedMembers));
        addLoginCenterRoutes(router);
        addSystemConfigRoutes(router);
        addStoreRoutes(router);
        addShiftRoutes(router);
        addBillDataRoutes(router);
        addBillRoutes(router);
        addMemberRoutes(router);
        addRechargeRoutes(router);
        addChannelRoutes(router);
        addGoodsRoutes(router);
        addGoodsDownloadRoutes(router);
        addStockRoutes(router);
        addPointsRoutes(router);
    }

    void handle(const httplib::Request& req, httplib::Response& res);
    bool waitDelay(int ms);

    std::shared_ptr<const Json> demo; // the demo data files (never null)
    Store store;
    Tokens tokens;
    Router router;
    std::mutex dataMutex; // one handler (or test set-up) at a time

    mutable std::mutex logMutex;
    std::vector<RecordedRequest> log;

    std::mutex faultMutex;
    std::map<std::string, Fault> faults;
    // The client ports of the connections that carried a request: a
    // request from one of them came on a kept connection.
    std::set<int> keptPorts;

    std::mutex stopMutex;
    std::condition_variable stopCv;
    std::atomic<bool> stopping{false};

    httplib::Server server;
    std::thread thread;
    int port = 0;
};

bool Simulator::Impl::waitDelay(int ms)
{
    std::unique_lock lock(stopMutex);
    return !stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
}

void Simulator::Impl::handle(const httplib::Request& req, httplib::Response& res)
{
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    for (const auto& [k, v] : req.params)
        r.params.emplace(k, v);
    for (const auto& [k, v] : req.headers) {
        // The server's own notes about the connection are no headers.
        if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT")
            continue;
        std::string lower = k;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        r.headers.emplace_back(lower, v);
    }
    r.body = req.body;
    {
        std::lock_guard lock(logMutex);
        log.push_back(r);
    }

    std::optional<Fault> fault;
    {
        std::lock_guard lock(faultMutex);
        const bool kept = !keptPorts.insert(req.remote_port).second;
        auto it = faults.find(r.path);
        if (it != faults.end() && it->second.times != 0
            && r.body.find(it->second.whenBodyHas) != std::string::npos && (kept || !it->second.closeKept)) {
            fault = it->second;
            if (it->second.times > 0)
                --it->second.times;
        }
    }
    if (fault && fault->closeKept) {
        {
            // The port may come back with a new connection.
            std::lock_guard lock(faultMutex);
            keptPorts.erase(req.remote_port);
        }
        dropConnection(port, req.remote_port);
        return;
    }
    if (fault && !fault->answerLate && !fault->dropAnswer && fault->padDataBytes <= 0 && !fault->hold) {
        if (fault->delayMs > 0 && !waitDelay(fault->delayMs))
            return;
        res.status = fault->status;
        if (!fault->location.empty())
            res.set_header("Location", fault->location);
        if (fault->trickleMs > 0) {
            const std::string piece = fault->body.empty() ? std::string(" ") : fault->body;
            const long long total = fault->trickleBytes;
            const int gapMs = fault->trickleMs;
            auto sent = fault->chunkedSend ? fault->chunkedSend : std::make_shared<ChunkedSend>();
            res.set_chunked_content_provider(
                fault->contentType, [this, piece, total, gapMs, sent](size_t offset, httplib::DataSink& sink) {
                    if (total >= 0 && static_cast<long long>(offset) >= total) {
                        sent->over = true;
                        sink.done();
                        return true;
                    }
                    // The first byte goes with the headers, each next one
                    // after the gap (cut short when the simulator stops).
                    if (offset > 0 && !waitDelay(gapMs)) {
                        sent->over = true;
                        return false;
                    }
                    sent->bytes += 1;
                    if (!sink.write(piece.data() + offset % piece.size(), 1)) {
                        sent->over = true;
                        return false;
                    }
                    return true;
                });
            return;
        }
        if (fault->chunkedBytes >= 0) {
            // Chunks of 256 KiB, the body repeated (made once: the sending
            // goes as fast as the connection takes it); a body as long as
            // the bytes to send goes as it is, cut into chunks.
            const auto total = static_cast<size_t>(fault->chunkedBytes);
            const bool asItIs = total > 0 && fault->body.size() >= total;
            const size_t chunkBytes = 256 * 1024;
            auto chunk = std::make_shared<std::string>();
            if (asItIs) {
                *chunk = fault->body;
            } else {
                const std::string piece = fault->body.empty() ? std::string(" ") : fault->body;
                while (chunk->size() < chunkBytes)
                    chunk->append(piece);
                chunk->resize(chunkBytes);
            }
            auto sent = fault->chunkedSend ? fault->chunkedSend : std::make_shared<ChunkedSend>();
            auto pauses = std::make_shared<std::vector<ChunkedPause>>(fault->chunkedPauses);
            res.set_chunked_content_provider(
                fault->contentType, [this, chunk, total, asItIs, chunkBytes, sent, pauses](size_t offset, httplib::DataSink& sink) {
                    if (!pauses->empty() && offset >= static_cast<size_t>(pauses->front().atBytes)) {
                        for (int waited = 0; waited < pauses->front().ms && !sent->resume; waited += 5)
                            if (!waitDelay(5))
                                return false;
                        pauses->erase(pauses->begin());
                    }
                    if (offset >= total) {
                        sent->over = true;
                        sink.done();
                        return true;
                    }
                    size_t n = std::min(total - offset, chunkBytes);
                    if (!pauses->empty() && static_cast<long long>(offset) < pauses->front().atBytes)
                        n = std::min(n, static_cast<size_t>(pauses->front().atBytes) - offset);
                    // Counted before it goes: the till may have it before
                    // the write returns.
                    sent->bytes += static_cast<long long>(n);
                    if (!sink.write(chunk->data() + (asItIs ? offset : 0), n)) {
                        sent->over = true;
                        return false;
                    }
                    return true;
                });
            return;
        }
        if (fault->cutAfterBytes < 0) {
            res.set_content(fault->body, fault->contentType.c_str());
            return;
        }
        // The provider stops short of the announced length: the server then
        // drops the connection.
        auto body = std::make_shared<std::string>(std::move(fault->body));
        const size_t cut = std::min(body->size(), static_cast<size_t>(fault->cutAfterBytes));
        res.set_content_provider(body->size(), fault->contentType,
                                 [body, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                                     if (offset >= cut)
                                         return false;
                                     sink.write(body->data() + offset, std::min(length, cut - offset));
                                     return true;
                                 });
        return;
    }

    Reply reply;
    auto match = router.find(r.method, r.path);
    if (!match) {
        reply = Reply::httpError(404, "Not Found");
    } else {
        std::lock_guard lock(dataMutex);
        Call call{r, store, tokens, *demo, "http://127.0.0.1:" + std::to_string(port), match->params, nullptr};
        std::optional<Session> session;
        bool allowed = true;
        if (match->access == Router::Access::Token) {
            session = tokens.verify(r.header("authorization"));
            allowed = session.has_value();
            call.session = session ? &*session : nullptr;
        }
        if (!allowed) {
            reply = Reply::httpError(401, "登录信息已过期，请重新登录");
        } else {
            try {
                reply = (*match->handler)(call);
            } catch (const Refusal& e) {
                reply = Reply::refuse(e.code, e.what());
            } catch (const std::exception& e) {
                reply = Reply::httpError(500, e.what());
            }
        }
    }
    if (fault && fault->dropAnswer) {
        // Whatever the server then writes goes nowhere.
        dropConnection(port, req.remote_port);
        return;
    }
    if (fault && fault->hold) {
        fault->hold->reached = true;
        while (!fault->hold->released)
            if (!waitDelay(5))
                return;
    }
    if (fault && fault->padDataBytes > 0)
        padData(reply, fault->padDataBytes);
    if (fault && fault->delayMs > 0 && !waitDelay(fault->delayMs))
        return;
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
}

Simulator::Simulator(Options options)
    : d(std::make_unique<Impl>(options))
{
    auto h = [this](const httplib::Request& req, httplib::Response& res) { d->handle(req, res); };
    d->server.Get(".*", h);
    d->server.Post(".*", h);
    d->server.Put(".*", h);
    d->server.Delete(".*", h);
    d->server.Patch(".*", h);
    // A kept connection stays open well past the till's gaps between calls,
    // as a real server's does: a call the till sends on a connection the
    // server is closing at that moment fails without an answer (the till
    // never sends a call twice), which a test would read as a fault of its
    // own. Each kept connection holds a thread while it waits, so there are
    // enough for every connection the till and its tests open.
    d->server.set_keep_alive_timeout(30);
    d->server.new_task_queue = [] { return new httplib::ThreadPool(32); };
}

Simulator::~Simulator() { stop(); }

int Simulator::start(int port, const std::string& host)
{
    if (d->thread.joinable())
        return d->port;
    d->stopping = false;
    int bound = port;
    if (port == 0)
        bound = d->server.bind_to_any_port(host.c_str());
    else if (!d->server.bind_to_port(host.c_str(), port))
        bound = -1;
    if (bound <= 0)
        throw std::runtime_error("backend-sim: cannot listen on " + host + ":" + std::to_string(port));
    d->port = bound;
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() does nothing to a server that is not running yet: wait until it
    // is, or a stop right after start would leave it accepting forever.
    for (int i = 0; i < 5000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

void Simulator::stop()
{
    {
        std::lock_guard lock(d->stopMutex);
        d->stopping = true;
    }
    d->stopCv.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

void Simulator::wait()
{
    if (d->thread.joinable())
        d->thread.join();
}

int Simulator::port() const { return d->port; }

std::string Simulator::baseUrl() const { return "http://127.0.0.1:" + std::to_string(d->port); }

std::vector<RecordedRequest> Simulator::requests() const
{
    std::lock_guard lock(d->logMutex);
    return d->log;
}

std::vector<RecordedRequest> Simulator::requestsTo(const std::string& path) const
{
    std::lock_guard lock(d->logMutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : d->log)
        if (r.path == path)
            out.push_back(r);
    return out;
}

void Simulator::clearRequests()
{
    std::lock_guard lock(d->logMutex);
    d->log.clear();
}

void Simulator::setFault(const std::string& path, Fault fault)
{
    std::lock_guard lock(d->faultMutex);
    d->faults[path] = std::move(fault);
}

void Simulator::clearFaults()
{
    std::lock_guard lock(d->faultMutex);
    d->faults.clear();
}

void Simulator::seedGoods(long long count)
{
    withStore([count](Store& store) { seedGeneratedGoods(store, count); });
}

void Simulator::seedMembers(long long count)
{
    withStore([count](Store& store) { store.setSetting(kGeneratedMembersSetting, std::to_string(count)); });
}

void Simulator::withStore(const std::function<void(Store&)>& f)
{
    std::lock_guard lock(d->dataMutex);
    f(d->store);
}

void Simulator::exec(const std::string& sql)
{
    withStore([&](Store& s) { s.exec(sql); });
}

std::string Simulator::issueToken(const std::string& profileId, const std::string& employeeId)
{
    std::lock_guard lock(d->dataMutex);
    return d->tokens.issue(profileId, employeeId);
}

void Simulator::setTokenLifetime(long long seconds)
{
    std::lock_guard lock(d->dataMutex);
    d->tokens.setLifetime(seconds);
}

void Simulator::revokeTokens()
{
    std::lock_guard lock(d->dataMutex);
    d->tokens.revokeAll();
}

} // namespace backendsim
