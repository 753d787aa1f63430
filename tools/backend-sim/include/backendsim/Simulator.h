#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace backendsim {

using Json = nlohmann::ordered_json;

class Store;

// One request as the simulator received it (kept in arrival order).
struct RecordedRequest {
    std::string method;                                      // "GET", "POST", ...
    std::string path;                                        // decoded path, no query
    std::string target;                                      // path and query as sent
    std::multimap<std::string, std::string> params;          // query parameters
    std::vector<std::pair<std::string, std::string>> headers; // names lower-cased
    std::string body;

    bool hasHeader(const std::string& name) const;
    std::string header(const std::string& name) const;
    // The body parsed as JSON; a discarded value when it is not JSON.
    Json json() const;
};

// How far a body sent in chunks (Fault::chunkedBytes) went.
struct ChunkedSend {
    std::atomic<long long> bytes{0}; // body bytes handed to the connection
    std::atomic<bool> over{false};   // the body ended, or the till hung up
    std::atomic<bool> resume{false}; // ends every pause of the sending at once
};

// A pause in the middle of a chunked body: after `atBytes` bytes nothing
// more is sent for `ms` milliseconds (or until ChunkedSend::resume).
struct ChunkedPause {
    long long atBytes = 0;
    int ms = 0;
};

// An answer the simulator keeps back until the test lets it go
// (Fault::hold): the test waits on `reached`, does what must happen while
// the call is under way, then sets `released`.
struct AnswerHold {
    std::atomic<bool> reached{false};  // the request was handled; its answer waits
    std::atomic<bool> released{false}; // set by the test: the answer goes out
};

// A reply forced on a path (tests use it for errors, time-outs, redirects,
// bodies that are no envelope and replies cut off): the status and body are
// sent instead of the route's answer, after the delay.
struct Fault {
    int status = 500;
    std::string body;
    int delayMs = 0;
    int times = -1; // how many requests it applies to; -1: until cleared
    std::string contentType = "application/json;charset=UTF-8";
    // Sent as the "Location" header when not empty (with a 3xx status: a
    // redirect to this address, absolute or relative, sent as given).
    std::string location;
    // When not negative: the headers announce the whole body, but only this
    // many bytes of it are sent before the connection closes (a reply cut
    // off on its way).
    long long cutAfterBytes = -1;
    // When not negative: the headers announce no length and the body goes
    // out in chunks, repeated until this many bytes were sent (a reply that
    // only ends long after the till should have stopped reading); a body at
    // least that long goes as it is, its first this many bytes in chunks.
    long long chunkedBytes = -1;
    // The pauses of a chunked body, in the order of their places (a back end
    // that sends a burst and then holds the rest back).
    std::vector<ChunkedPause> chunkedPauses;
    // When positive: the headers announce no length and the body trickles
    // out one byte every this many milliseconds (a relay or a back end that
    // never quite stops answering), `body` repeated until `trickleBytes`
    // bytes went, endlessly while that is negative. Every byte comes well
    // within any receive time-out, so only a bound on the whole call ends
    // it.
    int trickleMs = 0;
    long long trickleBytes = -1;
    // When set, follows the sending of a chunked or trickled body: how much
    // the till took before it hung up.
    std::shared_ptr<ChunkedSend> chunkedSend;
    // The route handles the request as usual (a save is stored) and its own
    // answer goes out after the delay; status and body are not used. A slow
    // back end, or one whose answer comes after the till has given up.
    bool answerLate = false;
    // The route handles the request as usual (a save is stored, a recharge
    // booked), then the connection is closed without a byte of answer: a
    // relay or a back end that went down between the work and the answer.
    bool dropAnswer = false;
    // The request came on a kept connection (one that carried an earlier
    // request) and the connection is closed at once, the request neither
    // handled nor answered: a back end, or a relay in front of it, that
    // closes an idle connection just as the till sends on it. The request
    // is recorded (requestsTo shows it). A request on a new connection is
    // handled as usual and does not count against `times`.
    bool closeKept = false;
    // When set: the route handles the request as usual (a save is stored),
    // and its own answer waits until `hold->released` is set (or the
    // simulator stops); status and body are not used. A back end that
    // answers exactly when the test says so.
    std::shared_ptr<AnswerHold> hold;
    // When positive: the route handles the request and answers as usual,
    // but its data (an object) carries one more key, "padding", holding a
    // list of small records of about this many bytes that the till has no
    // use for (an answer fat with notices and lists).
    long long padDataBytes = 0;
    // When not empty: it applies only to requests whose body holds this
    // text (one page of a list: "\"pageIndex\":3"); the others are answered
    // as usual and do not count against `times`.
    std::string whenBodyHas;
};

struct Options {
    // SQLite file of the data; ":memory:" keeps it in memory. A new or empty
    // file is given the schema and, with seedDemo, the demo company.
    std::string dataFile = ":memory:";
    bool seedDemo = true;
    // Folder of the demo data files (tools/backend-sim/data). Empty: the
    // folder in the environment variable BACKENDSIM_DATA_DIR, else the source
    // folder the simulator was built from. The goods, batches and points rules
    // are read from it on every start; the companies, promotions, cards and
    // bills only seed a new data file.
    std::string demoDataDir;
    // Goods generated for the first company on top of the demo goods, for
    // the local goods download (0: none). Generated once per count: a data
    // file that holds the same count keeps its rows.
    long long generatedGoods = 0;
    // Members generated for the first company on top of the demo members,
    // found by the member search with "136" (0: none; see seedMembers).
    long long generatedMembers = 0;
};

// The back end of the till in one process: the login centre ("/app/...",
// "/api/...") and the tenant server ("/sale/...") on one loopback port.
//
// Handlers run on the server's worker threads, one at a time; everything here
// is safe to call from the test thread while the server runs.
class Simulator {
public:
    // Reads the demo data and opens (and seeds) the data file; throws a
    // std::exception naming the fault when a demo data file is missing, is not
    // JSON or holds a record without a required key (nothing is then seeded).
    explicit Simulator(Options options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds to host:port (port 0: a free port) and serves on a thread of its
    // own. Returns the bound port; throws std::runtime_error when it cannot
    // bind.
    int start(int port = 0, const std::string& host = "127.0.0.1");
    // Stops serving; delayed faults waiting to answer are cut short.
    void stop();
    // Blocks until stop() (the program's main loop).
    void wait();

    int port() const;
    // "http://127.0.0.1:<port>", no trailing "/": the login-centre address.
    std::string baseUrl() const;

    // ---- what the till sent ----
    std::vector<RecordedRequest> requests() const;
    // Requests whose path equals `path` ("/sale/shopsale/..." or "/app/login").
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests();

    // ---- forcing answers ----
    void setFault(const std::string& path, Fault fault);
    void clearFaults();

    // ---- data ----
    // Runs f with the store while no handler runs.
    void withStore(const std::function<void(Store&)>& f);
    // Runs SQL statements on the store (test set-up).
    void exec(const std::string& sql);
    // Generated goods for the first company's goods download, as
    // Options::generatedGoods does at start.
    void seedGoods(long long count);
    // Members generated for the first company, as Options::generatedMembers
    // does at start: copies of its first two demo members in turn (about
    // 2.5 KB a record), with ids from 980000000 and phones "136" and eight
    // digits from 13600000000, seen from the stores of both. A later call
    // sets another count; 0 removes them.
    void seedMembers(long long count);

    // ---- tokens ----
    // A signed token for an employee of a company, as a login would give.
    std::string issueToken(const std::string& profileId, const std::string& employeeId);
    // Tokens issued from now on expire after this many seconds (default one day).
    void setTokenLifetime(long long seconds);
    // Every token issued so far is refused from now on (answers 401).
    void revokeTokens();

    // The demo data's fixed SMS code, the code every "app/sendCode" sends.
    static constexpr const char* kDemoSmsCode = "123456";

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace backendsim
