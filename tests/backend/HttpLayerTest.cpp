// The HTTP client and the request entry against the simulator: addresses,
// headers, envelopes, the error texts, loading dialogs, offline refusal and
// the 401 re-login.
#include "SimFixture.h"

#include "backend/HttpInterceptor.h"
#include "backend/ResponseModel.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QCoro/QCoroTimer>
#include <chrono>
#include <stdexcept>

using namespace backend;
using backendsim::Fault;

namespace {

// The canned answer the tests hand to setFault for one path. location is left at its default, so a
// reply built here carries no redirect target of its own.
Fault reply(int status, const std::string& body, int delayMs = 0)
{
    Fault f;
    f.status = status;
    f.body = body;
    f.delayMs = delayMs;
    return f;
}

// A redirect is an ordinary reply with an empty body plus a location. The location may be absolute
// or relative, and the tests below use both kinds.
Fault redirectTo(int status, const std::string& location)
{
    Fault f = reply(status, "");
    f.location = location;
    return f;
}

// Builds a call for HttpClientManager directly, below the request entry, so no login or stored
// server address is involved. Base and path stay separate fields; callers end the base with "/"
// and give the path without one, so "/" and "echo" meet as "/echo". Passing {} for data gives an
// empty optional, meaning no data at all, which differs from a JSON null.
HttpClientManager::Call callTo(const QString& base, const QString& path, NetMethod method, std::optional<core::Json> data)
{
    HttpClientManager::Call c;
    c.url = base;
    c.path = path;
    c.method = method;
    c.data = std::move(data);
    // Without this the call would ask for a loading dialog; these tests look at the transport
    // result alone.
    c.isLoading = false;
    return c;
}

} // namespace

// The code may arrive as an integer or as text holding one, so "200" reads as 200 and "-12" as
// -12. A fraction, other text, a message that is not text, or a top-level array must throw. A null
// field counts as missing and is no failure.
TEST(ResponseModelTest, ReadsTheEnvelope)
{
    struct Case {
        const char* json;
        // nullopt has two uses here: in failing rows it is a placeholder that is not compared,
        // while in the row of nulls it is the expected result.
        std::optional<long long> code;
        bool fails;
    };
    const Case cases[] = {
        {R"({"code":200,"message":"ok","data":{"a":1}})", 200, false},
        {R"({"code":"200"})", 200, false},
        {R"({"code":"-12"})", -12, false},
        {R"({"code":"abc"})", std::nullopt, true},
        {R"({"code":2.5})", std::nullopt, true},
        {R"({"code":null,"message":null,"data":null})", std::nullopt, false},
        {R"({"code":200,"message":5})", std::nullopt, true},
        {R"([1,2])", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto j = core::parseJson(std::string_view(c.json));
        // Each text must be valid JSON, even the rows that fail. That way the exception below
        // comes from reading the envelope and not from the parser.
        ASSERT_TRUE(j);
        if (c.fails) {
            EXPECT_THROW(ResponseModel::fromJson(*j), core::JsonReadError);
            continue;
        }
        const auto r = ResponseModel::fromJson(*j);
        EXPECT_EQ(r.code, c.code);
    }
    // A null data field has to end up as "no data", so that code testing has_value() does not take
    // a JSON null for content.
    const auto empty = ResponseModel::fromJson(*core::parseJson(std::string_view(R"({"data":null})")));
    EXPECT_FALSE(empty.data.has_value());
}

// Plain http passes for a loopback host alone: localhost, ::1, or an address in 127.x.x.x such as
// 127.8.9.10. A private network address is not loopback. The host must be compared as a whole,
// since 127.0.0.1.example.com merely begins like one. Relative and empty addresses have no scheme
// and are refused.
TEST(AddressPolicyTest, OnlyHttpsOrLoopback)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://tenant.example.com/sale/", true},   {"http://127.0.0.1:18080/", true},
        {"http://127.8.9.10/", true},                  {"http://localhost:1/", true},
        {"http://[::1]:8080/", true},                  {"http://tenant.example.com/", false},
        {"http://192.168.1.5/", false},                {"ftp://127.0.0.1/", false},
        {"/sale/shopsale", false},                     {"", false},
        {"http://127.0.0.1.example.com/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HttpClientManager::isAllowedAddress(QUrl(QString::fromLatin1(c.url))), c.allowed);
    }
}

// A redirect is judged by both ends. The target must pass the address rule, and a call that is on
// https must stay there. Going up from loopback http to https is fine, and so is changing the host
// within https.
TEST(AddressPolicyTest, RedirectsKeepTheRuleAndNeverLeaveHttps)
{
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"https://a.example.com/sale/x", "https://b.example.com/sale/y", true},
        {"http://127.0.0.1:1/sale/x", "http://localhost:2/sale/y", true},
        {"http://127.0.0.1:1/sale/x", "https://a.example.com/sale/y", true},
        {"http://127.0.0.1:1/sale/x", "http://a.example.com/sale/y", false},
        {"https://a.example.com/sale/x", "http://a.example.com/sale/y", false},
        // Loopback http is allowed as a first address, yet a server reached
        // over https may not send the call (and its body) down to plain http.
        {"https://a.example.com/sale/x", "http://127.0.0.1:18080/sale/y", false},
        {"http://127.0.0.1:1/sale/x", "ftp://127.0.0.1/y", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(HttpClientManager::isAllowedRedirect(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))),
                  c.allowed);
    }
}

using HttpClientTest = SimTest;

// The same map travels in two ways. For GET it becomes query parameters, with the number 1 turned
// into the text "1" and the body left empty; for POST it becomes the JSON body and the query stays
// empty. The non-ASCII name with a space checks that encoding survives the round trip.
TEST_F(HttpClientTest, GetSendsTheMapAsQueryAndPostAsBody)
{
    sim().setFault("/echo", reply(200, R"({"code":200,"data":null})"));
    const core::Json map = {{"pageIndex", 1}, {"name", "牛奶 1L"}};
    auto& m = HttpClientManager::instance();
    ASSERT_TRUE(run(m.request(callTo(simUrl() + "/", "echo", NetMethod::GET, map))).ok());
    ASSERT_TRUE(run(m.request(callTo(simUrl() + "/", "echo", NetMethod::POST, map))).ok());
    // A JSON string as data, in contrast to the map: serialising it as JSON would put quotes
    // around it.
    ASSERT_TRUE(run(m.request(callTo(simUrl() + "/", "echo", NetMethod::POST, core::Json("300001")))).ok());

    const auto seen = sim().requestsTo("/echo");
    // An ASSERT, because the lines below index into seen. Each run() finishes before the next call
    // starts, so the entries are in the order of the calls.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].params.find("name")->second, "牛奶 1L");
    EXPECT_EQ(seen[0].params.find("pageIndex")->second, "1");
    EXPECT_TRUE(seen[0].body.empty());
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_TRUE(seen[1].params.empty());
    EXPECT_EQ(seen[1].json(), map);
    EXPECT_EQ(seen[1].header("content-type"), "application/json; charset=utf-8");
    // A text body goes unquoted.
    EXPECT_EQ(seen[2].body, "300001");
}

// Success needs both an HTTP status of 200 and an envelope code of 200. The parts below break one
// condition at a time and check which message, kind and flags the error carries.
TEST_F(HttpClientTest, EnvelopeOutcomes)
{
    auto& m = HttpClientManager::instance();
    const QString base = simUrl() + "/";

    // The code is text here, and it must count as success just like the number 200.
    sim().setFault("/a", reply(200, R"({"code":"200","data":[1]})"));
    auto ok = run(m.request(callTo(base, "a", NetMethod::POST, {})));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(*ok.value().data, core::Json::array({1}));

    sim().setFault("/b", reply(200, R"({"code":500,"message":"库存不足"})"));
    // HTTP succeeded but the envelope says 500. The server's message becomes the error text and
    // the reply stays attached. reported is false because nobody has shown the text yet; that is
    // left to the layer above.
    auto refused = run(m.request(callTo(base, "b", NetMethod::POST, {})));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "库存不足");
    EXPECT_EQ(refused.error().kind, RequestError::Kind::Other);
    ASSERT_TRUE(refused.error().reply);
    EXPECT_FALSE(refused.error().reported);

    auto call = callTo(base, "b", NetMethod::POST, {});
    core::Json seenBody;
    // Returning true tells the client that the caller has dealt with the failure. The error then
    // comes back with reported set and an empty message, so nothing is left to show a second time.
    // The lambda writes to the local seenBody, which outlives the run() below even though the call
    // is moved.
    call.onErrorCallBack = [&](const core::Json& body) {
        seenBody = body;
        return true;
    };
    auto dealt = run(m.request(std::move(call)));
    ASSERT_FALSE(dealt.ok());
    EXPECT_TRUE(dealt.error().reported);
    EXPECT_TRUE(dealt.error().message.isEmpty());
    EXPECT_EQ(seenBody["message"], "库存不足");

    // The envelope code is 200, but the HTTP status 201 is enough to fail the call. The text is
    // the standard reason phrase of that status, not something from the body.
    sim().setFault("/c", reply(201, R"({"code":200})"));
    auto created = run(m.request(callTo(base, "c", NetMethod::POST, {})));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().message, "Created");

    // A 200 that is no envelope fails with a text for the cashier; the
    // client itself shows nothing.
    for (const char* body : {"<html></html>", R"({"code":"x2"})"}) {
        // The first body is not JSON at all, the second is JSON whose code is no number. Both must
        // end in the same kind and text, so that no parser detail reaches the cashier.
        sim().setFault("/d", reply(200, body));
        auto bad = run(m.request(callTo(base, "d", NetMethod::POST, {})));
        ASSERT_FALSE(bad.ok());
        EXPECT_EQ(bad.error().kind, RequestError::Kind::Format);
        EXPECT_EQ(bad.error().message, "服务器返回异常（HTTP 200）");
    }
    EXPECT_TRUE(ui_.ui.toasts.isEmpty());
}

// getUrl picks between the address of the per-request config and the one passed in. An empty
// config address falls back to the latter, so a config made just to change a time-out does not
// wipe out the server.
TEST_F(HttpClientTest, PerRequestConfigAddressWinsOnlyWhenNotEmpty)
{
    auto& m = HttpClientManager::instance();
    HttpClientConfig empty;
    empty.baseUrl = QString();
    EXPECT_EQ(m.getUrl(empty, QStringLiteral("https://a/")), "https://a/");
    HttpClientConfig other;
    other.baseUrl = QStringLiteral("https://b/");
    EXPECT_EQ(m.getUrl(other, QStringLiteral("https://a/")), "https://b/");
}

TEST_F(HttpClientTest, InterceptorsAreInstalledOnce)
{
    auto& m = HttpClientManager::instance();
    // Compared with the size found at the start, not a fixed number, so the test holds whatever
    // set-up has installed already.
    const size_t before = m.interceptors().size();
    m.openDebug();
    HttpUtil::getInstance();
    // Adding an interceptor that is already in the list has to leave the list as it was; a second
    // entry would make it handle each call twice.
    m.addInterceptors(m.interceptors().back());
    EXPECT_EQ(m.interceptors().size(), before);
}

// The .invalid domain is reserved and does not resolve, so a lookup would fail as well. Finding
// "https" in the message is what tells a refusal by the address rule from a failed lookup.
TEST_F(HttpClientTest, AnAddressThatIsNotHttpsIsNeverContacted)
{
    auto r = run(HttpClientManager::instance().request(callTo("http://tenant.example.invalid/", "x", NetMethod::POST, {})));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains("https"));
}

// ---- the request entry ----

class RequestEntryTest : public SimTest {
protected:
    // Every test of this class starts logged in, with the simulator as the stored server address.
    // The base set-up has to run first, because the login builds on what it prepares.
    void SetUp() override
    {
        SimTest::SetUp();
        token = loginAs();
    }
    // The token of the login made in SetUp. It is not updated by a later loginAs(), so a test that
    // logs in again must keep the new token itself.
    QString token;
};

// The request entry puts the stored server address and "/sale/" in front of the path. The header
// check compares the whole list, so any further custom header would fail the test.
TEST_F(RequestEntryTest, AddressesTheServerAndSendsOnlyTheToken)
{
    auto r = run(HttpUtil::request(nullptr, "shopsale/systemConfig/getPermission", NetMethod::GET));
    ASSERT_TRUE(r.ok());
    auto seen = sim().requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/sale/shopsale/systemConfig/getPermission");
    EXPECT_EQ(customHeaders(seen[0]), std::vector<std::string>{"authorization"});
    EXPECT_EQ(seen[0].header("authorization"), token.toStdString());

    // A new login's token replaces the old one.
    const QString second = loginAs("100001", "200002");
    // Drops the first request; otherwise at(0) below would still be the one with the old token.
    sim().clearRequests();
    ASSERT_TRUE(run(HttpUtil::request(nullptr, "shopsale/systemConfig/getPermission", NetMethod::GET)).ok());
    EXPECT_EQ(sim().requests().at(0).header("authorization"), second.toStdString());
}

// The refusal must come before the loading dialog, the log and the network, which is why all three
// are checked to be untouched.
TEST_F(RequestEntryTest, OfflineRefusesAtOnceAndSendsNothing)
{
    OfflineMode::setOffline(true);
    auto r = run(HttpUtil::request(nullptr, "shopsale/systemConfig/getPermission", NetMethod::GET));
    // A failure of its own kind, never a success that has to be told apart
    // by its missing code; shown already.
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.isOfflineRefusal());
    EXPECT_EQ(r.error().kind, RequestError::Kind::Offline);
    EXPECT_TRUE(r.error().reported);
    EXPECT_EQ(r.error().message, "离线模式只能使用基础开单功能");
    // No server was asked, so there is no reply to attach. Code handling errors must not count on
    // one.
    EXPECT_FALSE(r.error().reply);
    EXPECT_EQ(ui_.ui.toasts, QStringList{"离线模式只能使用基础开单功能"});
    EXPECT_TRUE(ui_.ui.loadingTexts.isEmpty());
    EXPECT_TRUE(logLines.isEmpty());
    EXPECT_TRUE(sim().requests().empty());
}

// Each row sets a server answer and lists the exact toasts in order. A failing HTTP status adds
// "（HTTP nnn）" to the text, while a refusal inside a 200 envelope shows the bare message. A 404
// gives two different toasts: one with the raw body, then the general one. Without a usable
// message a fixed text takes its place.
TEST_F(RequestEntryTest, ErrorTextsAppearOnce)
{
    struct Case {
        const char* name;
        Fault fault;
        QStringList toasts;
        RequestError::Kind kind;
    };
    const Case cases[] = {
        {"404", reply(404, R"({"message":"no such call"})"),
         {QStringLiteral("找不到请求地址，请检查重试！{\"message\":\"no such call\"}"),
          QStringLiteral("no such call（HTTP 404）")},
         RequestError::Kind::Response},
        {"404 without message", reply(404, "{}"),
         {QStringLiteral("找不到请求地址，请检查重试！{}"), QStringLiteral("服务器返回异常（HTTP 404）")},
         RequestError::Kind::Response},
        {"500", reply(500, R"({"code":500,"message":"服务器繁忙"})"), {QStringLiteral("服务器繁忙（HTTP 500）")},
         RequestError::Kind::Response},
        {"500 not a map", reply(500, "Internal error"), {QStringLiteral("服务器返回异常（HTTP 500）")},
         RequestError::Kind::Response},
        {"envelope 500 without message", reply(200, R"({"code":500})"), {QStringLiteral("未知错误")},
         RequestError::Kind::Other},
        {"envelope 500", reply(200, R"({"code":500,"message":"单据已删除"})"), {QStringLiteral("单据已删除")},
         RequestError::Kind::Other},
        {"time-out", reply(200, R"({"code":200})", 3000), {QStringLiteral("网络连接超时,请检查网络再次重试！")},
         RequestError::Kind::ReceiveTimeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toasts are compared as a complete list, so those of the previous row have to go
        // first.
        ui_.ui.toasts.clear();
        sim().setFault("/sale/shopsale/test/call", c.fault);
        HttpUtil::Options o;
        HttpClientConfig quick;
        // Far below the 3000 ms delay of the time-out row, so that row fails after about 300 ms.
        // The other rows answer without delay and are not affected.
        quick.receiveTimeout = 300;
        o.config = quick;
        auto r = run(HttpUtil::request(nullptr, "shopsale/test/call", o));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind);
        EXPECT_TRUE(r.error().reported);
        EXPECT_EQ(ui_.ui.toasts, c.toasts) << ui_.ui.toasts.join(" | ").toStdString();
        // Every loading dialog was closed again.
        EXPECT_TRUE(ui_.ui.openLoadings.empty());
    }
}

// With autoHandleError off the error is returned with its message and no toast appears, leaving
// the display to the caller. The second half uses the default handling, where a message about
// exceeding the supported range is shown as one fixed text instead of the server's wording.
TEST_F(RequestEntryTest, CallerHandlesItsOwnFailures)
{
    sim().setFault("/sale/shopsale/test/call", reply(200, R"({"code":500,"message":"单据已删除"})"));
    HttpUtil::Options o;
    o.autoHandleError = false;
    auto r = run(HttpUtil::request(nullptr, "shopsale/test/call", o));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "单据已删除");
    EXPECT_TRUE(ui_.ui.toasts.isEmpty());

    sim().setFault("/sale/shopsale/test/call", reply(200, R"({"code":500,"message":"金额超过系统的支持范围"})"));
    auto beyond = run(HttpUtil::request(nullptr, "shopsale/test/call"));
    ASSERT_FALSE(beyond.ok());
    EXPECT_TRUE(beyond.error().reported);
    EXPECT_EQ(ui_.ui.toasts, QStringList{"数据超过系统的支持范围!"});
}

// For a transport failure the message depends on the connectivity state. None replaces it with the
// no-network text, both in the result and in the toast. Unknown is not proof of being offline, so
// the original failure text must stay.
TEST_F(RequestEntryTest, NoConnectivityChangesTheCallersMessage)
{
    // A peer that hangs up at once on a read: a transport failure of kind
    // "other" (a post would have gone out: its answer is lost).
    QTcpServer hangUp;
    ASSERT_TRUE(hangUp.listen(QHostAddress::LocalHost));
    QObject::connect(&hangUp, &QTcpServer::newConnection, [&] {
        // Takes every waiting connection, as one signal may stand for several. deleteLater
        // postpones the deletion until control is back in the event loop, since this code runs
        // inside a signal handler.
        while (QTcpSocket* s = hangUp.nextPendingConnection()) {
            s->close();
            s->deleteLater();
        }
    });
    settings::LoginUserModel user = settings::SpTool::getLoginUser();
    // Points the request entry at the local peer instead of the simulator. The address is read
    // from the stored login, so it has to be saved before the request starts.
    user.requestUrl = QStringLiteral("http://127.0.0.1:%1").arg(hangUp.serverPort());
    run(settings::SpTool::saveLoginUser(user));

    connectivity_.current = Connectivity::State::None;
    auto none = run(HttpUtil::request(nullptr, "shopsale/test/call", NetMethod::GET));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message, "无网络连接,请连接网络后重试！");
    EXPECT_EQ(ui_.ui.toasts, QStringList{"无网络连接,请连接网络后重试！"});

    connectivity_.current = Connectivity::State::Unknown;
    auto unknown = run(HttpUtil::request(nullptr, "shopsale/test/call", NetMethod::GET));
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error().message, "无网络连接,请连接网络后重试！");
}

// A port is taken and released again, which gives an address where nothing is listening. The
// connection is then refused at once, with no need to wait for a time-out.
TEST_F(RequestEntryTest, RefusedConnectionIsReportedOnce)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Must be read before close(), because serverPort() returns 0 once the server has stopped
    // listening.
    const quint16 port = closed.serverPort();
    closed.close();
    settings::LoginUserModel user = settings::SpTool::getLoginUser();
    user.requestUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    run(settings::SpTool::saveLoginUser(user));

    auto r = run(HttpUtil::request(nullptr, "shopsale/test/call"));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().reported);
    EXPECT_EQ(ui_.ui.toasts, QStringList{QString::fromUtf8(kConnectionRefusedMessage)});
}

// 307 and 308 repeat the POST with its body, while 302 and 303 turn it into a GET without one. The
// token goes along as long as the call stays on its host. Once another host has been visited it is
// gone for the rest of the chain, even if the last hop leads back: old, then localhost, then the
// first host again arrives without the header.
TEST_F(RequestEntryTest, RedirectsAreFollowedAndTheTokenStaysWithItsHost)
{
    const std::string self = simUrl().toStdString();
    // The same simulator under another name. The port is equal and only the host text differs,
    // which is enough for it to count as a different host.
    const std::string otherHost = "http://localhost:" + std::to_string(sim().port());
    struct Case {
        const char* name;
        int status;
        // May be relative to the redirecting address: "new" sent by /sale/shopsale/test/old leads
        // to /sale/shopsale/test/new.
        std::string location;
        bool tokenFollows;
        const char* method; // at the target
        bool bodyFollows;
    };
    const Case cases[] = {
        {"relative, method kept", 307, "/sale/shopsale/test/new", true, "POST", true},
        {"absolute, same server", 308, self + "/sale/shopsale/test/new", true, "POST", true},
        {"see other", 303, "/sale/shopsale/test/new", true, "GET", false},
        {"found after a post", 302, "new", true, "GET", false},
        {"another host", 307, otherHost + "/sale/shopsale/test/new", false, "POST", true},
        // Back at the first host after another: the token stays behind.
        {"via another host", 307, otherHost + "/sale/shopsale/test/hop", false, "POST", true},
    };
    // The two targets are the same for all rows and are set once; the answer of "old" is replaced
    // in each round.
    sim().setFault("/sale/shopsale/test/new", reply(200, R"({"code":200,"data":"moved"})"));
    sim().setFault("/sale/shopsale/test/hop", redirectTo(307, self + "/sale/shopsale/test/new"));
    const core::Json body = {{"billId", "870001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim().clearRequests();
        sim().setFault("/sale/shopsale/test/old", redirectTo(c.status, c.location));
        HttpUtil::Options o;
        o.data = body;
        auto r = run(HttpUtil::request(nullptr, "shopsale/test/old", o));
        ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
        EXPECT_EQ(r.value().data, core::Json("moved"));
        // Looks at the final address alone, since the number of hops before it differs between the
        // rows.
        const auto at = sim().requestsTo("/sale/shopsale/test/new");
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(at[0].method, c.method);
        EXPECT_EQ(at[0].hasHeader("authorization"), c.tokenFollows);
        if (c.tokenFollows) {
            EXPECT_EQ(at[0].header("authorization"), token.toStdString());
        }
        if (c.bodyFollows) {
            EXPECT_EQ(at[0].json(), body);
        } else {
            EXPECT_TRUE(at[0].body.empty());
        }
    }
    EXPECT_TRUE(ui_.ui.toasts.isEmpty());
}

// A redirect that may not be followed ends as a network failure, without a reply although the
// server did answer with a 302. The user sees one toast with the access-failed prefix, and the
// message names the reason.
TEST_F(RequestEntryTest, ARefusedRedirectEndsTheCallAsANetworkFailure)
{
    struct Case {
        const char* name;
        std::string location;
        // A fragment of the error text that shows which rule stopped the call: the address rule or
        // the limit on redirects.
        const char* because;
    };
    const Case cases[] = {
        {"plain http elsewhere", "http://tenant.example.invalid/sale/shopsale/test/new", "https"},
        {"not http at all", "ftp://127.0.0.1/sale/shopsale/test/new", "https"},
        {"endless", "/sale/shopsale/test/old", "重定向"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.ui.toasts.clear();
        sim().clearRequests();
        sim().setFault("/sale/shopsale/test/old", redirectTo(302, c.location));
        auto r = run(HttpUtil::request(nullptr, "shopsale/test/old"));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, RequestError::Kind::Other);
        EXPECT_FALSE(r.error().reply);
        EXPECT_TRUE(r.error().message.contains(QString::fromUtf8(c.because))) << r.error().message.toStdString();
        ASSERT_EQ(ui_.ui.toasts.size(), 1);
        EXPECT_TRUE(ui_.ui.toasts[0].startsWith("访问失败！错误原因：")) << ui_.ui.toasts[0].toStdString();
        // Only the first address was ever asked, and a loop ends soon.
        const auto seen = sim().requests();
        // The endless row redirects to itself. Eleven requests leave room for the first one and
        // ten redirects; the other two rows stop after the first answer.
        EXPECT_LE(seen.size(), 11u);
        for (const auto& s : seen)
            EXPECT_EQ(s.path, "/sale/shopsale/test/old");
    }
}

// Both requests start as soon as they are called, so the slow one opens dialog 1 and the fast one
// dialog 2. Each must close the dialog it opened, not the latest or the first: the closing order
// is 2, then 1.
TEST_F(RequestEntryTest, EachRequestClosesItsOwnLoadingDialog)
{
    sim().setFault("/sale/shopsale/test/slow", reply(200, R"({"code":200})", 300));
    auto slow = HttpUtil::request(nullptr, "shopsale/test/slow");
    auto fast = HttpUtil::request(nullptr, "shopsale/systemConfig/getPermission", NetMethod::GET);
    ASSERT_TRUE(run(std::move(fast)).ok());
    // The slow request's dialog is still open after the fast one finished.
    EXPECT_EQ(ui_.ui.openLoadings, std::set<int>{1});
    ASSERT_TRUE(run(std::move(slow)).ok());
    EXPECT_TRUE(ui_.ui.openLoadings.empty());
    EXPECT_EQ(ui_.ui.closedLoadings, (QList<int>{2, 1}));
}

// The failed request returns on its own while the re-login flow goes on, hence the wait for the
// login screen. The prompt replaces the usual toast. Token, password and automatic login are
// cleared, but company and server address stay so that the person can log in again without
// entering them.
TEST_F(RequestEntryTest, ExpiredLoginOpensTheReLoginFlow)
{
    sim().revokeTokens();
    auto r = run(HttpUtil::request(nullptr, "shopsale/systemConfig/getPermission", NetMethod::GET));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().reported);
    ASSERT_TRUE(waitUntil([&] { return ui_.ui.loginScreens > 0; }));
    EXPECT_EQ(ui_.ui.reLogins, QStringList{"您的登录信息已过期，请重新登录"});
    EXPECT_TRUE(ui_.ui.toasts.isEmpty());
    const auto user = settings::SpTool::getLoginUser();
    // value_or accepts both forms of "logged out", a missing value and an empty one.
    EXPECT_TRUE(user.authorization.value_or(QString()).isEmpty());
    EXPECT_TRUE(user.pwd.value_or(QString()).isEmpty());
    EXPECT_EQ(user.company, QStringLiteral("演示超市"));
    EXPECT_EQ(user.requestUrl, simUrl());
    EXPECT_FALSE(settings::SpTool::getAutoLogin());
}

// A re-login dialog that stays open until the test presses its button, or
// that fails.
class HeldReLoginUi : public testsupport::RecordingRequestUi {
public:
    // The message is recorded before the failure is thrown, so failed dialogs count in reLogins
    // too. As this is a coroutine, the exception reaches the caller when it awaits the task. The
    // waiting loop sleeps in short steps to keep the event loop running, which lets the test go on
    // and set pressed.
    QCoro::Task<void> showReLogin(const QString& message) override
    {
        reLogins << message;
        if (fail)
            throw std::runtime_error("the dialog could not be shown");
        while (!pressed)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    // Stays true once set, so a later dialog closes at once unless the test resets it.
    bool pressed = false;
    bool fail = false;
};

class ReLoginTest : public RequestEntryTest {
protected:
    // The base set-up comes first, so that held is the interface in use when the test body starts.
    // Tests of this class must therefore check held, not ui_.ui.
    void SetUp() override
    {
        RequestEntryTest::SetUp();
        setRequestUi(&held);
    }
    void TearDown() override
    {
        // Releases a dialog that is still waiting, for example after a failed ASSERT. Its
        // coroutine reads members of held, which is destroyed with the fixture.
        held.pressed = true;
        RequestEntryTest::TearDown();
        // held is about to be destroyed, so the global interface pointer must not be left pointing
        // at it.
        setRequestUi(&ui_.ui);
    }
    HeldReLoginUi held;
};

TEST_F(ReLoginTest, OverlappingRefusalsOpenOneDialogAndCleanUpOnce)
{
    // Three calls go out with the same token; the back end refuses each at
    // its own time, the last one only after the person has logged in again.
    sim().setFault("/sale/shopsale/test/a", reply(401, R"({"message":"expired"})"));
    // Arrives while the dialog opened by the first refusal is still held, so it has to join the
    // running flow instead of opening a second dialog.
    sim().setFault("/sale/shopsale/test/b", reply(401, R"({"message":"expired"})", 150));
    // The delay has to be longer than everything up to the new login below. Otherwise this refusal
    // would arrive during the first flow and the late case would go untested.
    sim().setFault("/sale/shopsale/test/c", reply(401, R"({"message":"expired"})", 1500));
    auto a = HttpUtil::request(nullptr, "shopsale/test/a");
    auto b = HttpUtil::request(nullptr, "shopsale/test/b");
    auto c = HttpUtil::request(nullptr, "shopsale/test/c");
    const auto ra = run(std::move(a));
    const auto rb = run(std::move(b));
    EXPECT_EQ(held.reLogins.size(), 1);
    EXPECT_TRUE(HttpInterceptor::reLoginRunning());

    held.pressed = true;
    // Both conditions are needed: the login screen must have been opened and the flow must have
    // ended before a new session is started.
    ASSERT_TRUE(waitUntil([&] { return held.loginScreens == 1 && !HttpInterceptor::reLoginRunning(); }));
    const QString fresh = loginAs();
    // Switched on so that a second clean-up would show: it would turn this off again and clear the
    // fresh token.
    run(settings::SpTool::saveAutoLogin(true));
    const auto rc = run(std::move(c));

    for (const auto* r : {&ra, &rb, &rc}) {
        ASSERT_FALSE(r->ok());
        EXPECT_TRUE(r->error().reported);
    }
    // The wait is expected to run out. It gives a wrongly started second flow time to appear,
    // which a single check straight after the answer could miss.
    EXPECT_FALSE(waitUntil([] { return HttpInterceptor::reLoginRunning(); }, 200));
    EXPECT_EQ(held.reLogins.size(), 1);
    EXPECT_EQ(held.loginScreens, 1);
    EXPECT_TRUE(held.toasts.isEmpty());
    // The late refusal of the old session left the new one alone.
    EXPECT_EQ(settings::SpTool::getLoginUser().authorization, fresh);
    EXPECT_TRUE(settings::SpTool::getAutoLogin());
}

// The running flag has to be cleared even when the dialog throws. If it stayed set, later refusals
// would be taken as part of a flow that has already ended, and nobody could log in again.
TEST_F(ReLoginTest, AFailedStepNeverBlocksTheNextReLogin)
{
    held.fail = true;
    sim().setFault("/sale/shopsale/test/a", reply(401, "{}"));
    ASSERT_FALSE(run(HttpUtil::request(nullptr, "shopsale/test/a")).ok());
    ASSERT_TRUE(waitUntil([] { return !HttpInterceptor::reLoginRunning(); }, 2000));
    // The session is over all the same: logged out, on the login screen.
    EXPECT_EQ(held.loginScreens, 1);
    EXPECT_TRUE(settings::SpTool::getLoginUser().authorization.value_or(QString()).isEmpty());

    held.fail = false;
    // Set in advance, so the second dialog closes as soon as it opens.
    held.pressed = true;
    // The first flow logged the user out; the second refusal needs a session with a token of its
    // own to end.
    loginAs();
    ASSERT_FALSE(run(HttpUtil::request(nullptr, "shopsale/test/a")).ok());
    // reLoginRunning() alone could be false before the second flow has begun; the count of two
    // login screens shows that it really ran.
    ASSERT_TRUE(waitUntil([&] { return held.loginScreens == 2 && !HttpInterceptor::reLoginRunning(); }));
    EXPECT_EQ(held.reLogins.size(), 2);
}

// A stored login without a server address is treated as damaged settings. The user is told once by
// a toast, and the error message is left empty so that a caller showing it adds nothing. No
// request goes out.
TEST_F(RequestEntryTest, MissingServerAddressRestoresThePreferences)
{
    settings::LoginUserModel user = settings::SpTool::getLoginUser();
    user.requestUrl.reset();
    run(settings::SpTool::saveLoginUser(user));
    auto r = run(HttpUtil::request(nullptr, "shopsale/systemConfig/getPermission", NetMethod::GET));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.isEmpty());
    EXPECT_EQ(ui_.ui.toasts, QStringList{"检测到本地设置配置文件损坏，已修复，请重新登录"});
    EXPECT_TRUE(sim().requests().empty());
}

// Sensitive fields must be masked at any depth, so they are placed at the top level and inside
// nested maps. Their values share the prefix "s3cret", which lets one search cover them all; the
// token in the header is searched for separately.
TEST_F(RequestEntryTest, TheLogNeverShowsSecrets)
{
    HttpUtil::Options o;
    o.data = core::Json{{"pwd", "s3cret-pwd"},       {"nested", {{"token", "s3cret-token"}}},
                        {"payInfo", {{"authCode", "s3cret-code"}}}, {"password", "s3cret-md5"},
                        {"phone", "13800138000"},    {"code", "s3cret-sms"}};
    // The outcome does not matter here. The request is made for the log lines it leaves.
    auto r = run(HttpUtil::request(nullptr, "shopsale/test/echo", o));
    (void)r;
    const QString log = logLines.join('\n');
    // Makes sure that the request data was logged at all; with an empty log the search for secrets
    // would pass without proving anything.
    EXPECT_TRUE(log.contains("请求数据"));
    for (const QString& secret : {token, QStringLiteral("s3cret")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
    // The header name stays readable and its value is masked, so the log still shows that a token
    // was sent.
    EXPECT_TRUE(log.contains("authorization: ******"));
}

// fromException keeps the exception's text. Given a kind and a name, it uses that kind and puts
// the name in front, so "boom" becomes "返回数据格式错误: boom". The error starts as not reported, unlike
// the offline refusal, which counts as shown from the beginning.
TEST(RequestErrorTest, ACaughtExceptionKeepsItsMessageAndMayNameWhatFailed)
{
    const core::JsonReadError read("\"paywayName\": expected a string");
    const RequestError plain = RequestError::fromException(read);
    EXPECT_EQ(plain.kind, RequestError::Kind::Format);
    EXPECT_EQ(plain.message, "\"paywayName\": expected a string");
    EXPECT_FALSE(plain.reported);
    EXPECT_FALSE(plain.isOfflineRefusal());

    const RequestError named = RequestError::fromException(std::runtime_error("boom"), RequestError::Kind::Other,
                                                           QStringLiteral("返回数据格式错误"));
    EXPECT_EQ(named.kind, RequestError::Kind::Other);
    EXPECT_EQ(named.message, "返回数据格式错误: boom");

    const RequestError offline = RequestError::offlineRefusal();
    EXPECT_TRUE(offline.isOfflineRefusal());
    EXPECT_TRUE(offline.reported);
    EXPECT_EQ(offline.toString(), "RequestError [offline]: 离线模式只能使用基础开单功能");
    // Only a failure can be the refusal.
    EXPECT_TRUE(Result<int>(offline).isOfflineRefusal());
    // A success and a failure that was merely handled must both answer no, because callers use
    // this question to single out the offline case.
    EXPECT_FALSE(Result<int>(1).isOfflineRefusal());
    EXPECT_FALSE(Result<int>(RequestError::handled()).isOfflineRefusal());
}
