// What the cashier reads when a request fails: a network fault in Chinese
// words, never the transport's English text or a hint to log in again; the
// back end's own message where it answered.
#include "SimFixture.h"

#include "backend/HttpInterceptor.h"
#include "backend/NetworkFault.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

using namespace backend;

namespace {

const QString kRefused = QString::fromUtf8(kConnectionRefusedMessage);
const QString kTimedOut = QString::fromUtf8(kTimeoutMessage);
const QString kNotFound = QString::fromUtf8(kHostNotFoundMessage);
const QString kUnreachable = QString::fromUtf8(kUnreachableMessage);
const QString kClosed = QString::fromUtf8(kConnectionClosedMessage);

bool hasLatinLetters(const QString& text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(latin);
}

// A network fault told in words the cashier can act on.
void expectCashiersWords(const QString& text)
{
    EXPECT_FALSE(hasLatinLetters(text)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("登陆")) || text.contains(QStringLiteral("登录"))) << text.toStdString();
}

class NetworkFaultTextsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
    // The saved server address moved to a loopback port of the test's.
    static void serverAt(quint16 port)
    {
        settings::LoginUserModel user = settings::SpTool::getLoginUser();
        user.requestUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        testsupport::waitFor(settings::SpTool::saveLoginUser(user));
    }
};

} // namespace

// Each failure Qt reports without an answer, as the request entry turns it
// into the failure and the interceptor shows it.
TEST_F(NetworkFaultTextsTest, EachTransportFailureIsToldInItsWords)
{
    struct Case {
        const char* name;
        QNetworkReply::NetworkError code;
        const char* qtText;
        // What the cashier is shown; none: nothing.
        std::optional<QString> shown;
        RequestError::NetworkFault fault;
    };
    using F = RequestError::NetworkFault;
    const Case cases[] = {
        {"refused", QNetworkReply::ConnectionRefusedError, "Connection refused", kRefused, F::Refused},
        {"proxy refused", QNetworkReply::ProxyConnectionRefusedError, "Proxy connection refused", kRefused, F::Refused},
        {"timed out", QNetworkReply::TimeoutError, "Socket operation timed out", kTimedOut, F::TimedOut},
        {"proxy timed out", QNetworkReply::ProxyTimeoutError, "Proxy server connection timed out", kTimedOut,
         F::TimedOut},
        {"host not found", QNetworkReply::HostNotFoundError, "Host tenant.example.com not found", kNotFound,
         F::HostNotFound},
        {"network unreachable", QNetworkReply::UnknownNetworkError, "Network unreachable", kUnreachable,
         F::Unreachable},
        {"temporary failure", QNetworkReply::TemporaryNetworkFailureError, "Temporary network failure.",
         kUnreachable, F::Unreachable},
        {"remote closed", QNetworkReply::RemoteHostClosedError, "Connection closed", kClosed, F::Closed},
        // Not the network's: shown as before, with the reason.
        {"certificate", QNetworkReply::SslHandshakeFailedError, "SSL handshake failed",
         QStringLiteral("访问失败！错误原因：SSL handshake failed"), F::None},
        {"cancelled", QNetworkReply::OperationCanceledError, "Operation canceled", std::nullopt, F::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.ui.toasts.clear();
        RequestError e = transportFailure(c.code, QString::fromLatin1(c.qtText));
        EXPECT_EQ(e.network, c.fault);
        EXPECT_FALSE(e.reply);
        RequestOptions options;
        const bool passedOn = HttpInterceptor().onError(options, e);
        EXPECT_EQ(ui_.ui.toasts, c.shown ? QStringList{*c.shown} : QStringList{})
            << ui_.ui.toasts.join(u'|').toStdString();
        if (c.fault == F::None)
            continue;
        // Shown once, here; whoever gets the failure reads the same words,
        // and the log keeps Qt's.
        EXPECT_FALSE(passedOn);
        EXPECT_EQ(e.message, *c.shown);
        EXPECT_EQ(e.detail, QString::fromLatin1(c.qtText));
        expectCashiersWords(ui_.ui.toasts.value(0));
    }
}

// The same through the request entry against real sockets and the till's
// own time-out; where the back end answered, its message stays.
TEST_F(NetworkFaultTextsTest, RealFailuresReachTheCashierOnceInWords)
{
    struct Case {
        const char* name;
        // Sets up the server the call goes to; the port.
        std::function<quint16(QTcpServer&)> server;
        QString shown;
        RequestError::NetworkFault fault;
    };
    auto closedPort = [](QTcpServer& s) {
        EXPECT_TRUE(s.listen(QHostAddress::LocalHost));
        const quint16 port = s.serverPort();
        s.close();
        return port;
    };
    auto hangsUp = [](QTcpServer& s) {
        EXPECT_TRUE(s.listen(QHostAddress::LocalHost));
        QObject::connect(&s, &QTcpServer::newConnection, &s, [&s] {
            while (QTcpSocket* peer = s.nextPendingConnection()) {
                peer->close();
                peer->deleteLater();
            }
        });
        return s.serverPort();
    };
    // Takes the connection and never answers.
    auto silent = [](QTcpServer& s) {
        EXPECT_TRUE(s.listen(QHostAddress::LocalHost));
        return s.serverPort();
    };
    const QString backEnd = settings::SpTool::getLoginUser().requestUrl.value_or(QString());
    const Case cases[] = {
        {"refused", closedPort, kRefused, RequestError::NetworkFault::Refused},
        {"closed", hangsUp, kClosed, RequestError::NetworkFault::Closed},
        {"no answer in time", silent, kTimedOut, RequestError::NetworkFault::TimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.ui.toasts.clear();
        logLines.clear();
        QTcpServer server;
        serverAt(c.server(server));
        HttpUtil::Options o;
        o.requestModel = NetMethod::GET;
        HttpClientConfig quick;
        quick.receiveTimeout = 300;
        o.config = quick;
        const auto r = run(HttpUtil::request(nullptr, "shopsale/systemConfig/getPermission", o));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().network, c.fault);
        EXPECT_EQ(r.error().message, c.shown);
        EXPECT_TRUE(r.error().reported);
        EXPECT_EQ(ui_.ui.toasts, QStringList{c.shown}) << ui_.ui.toasts.join(u'|').toStdString();
        expectCashiersWords(ui_.ui.toasts.value(0));
        // What the transport said is in the log for whoever looks into it.
        EXPECT_FALSE(r.error().detail.isEmpty());
        EXPECT_TRUE(logLines.join(u'\n').contains(r.error().detail)) << logLines.join(u'\n').toStdString();
        HttpClientManager::instance().network().clearConnectionCache();
    }

    // The back end answered: its own words.
    settings::LoginUserModel user = settings::SpTool::getLoginUser();
    user.requestUrl = backEnd;
    run(settings::SpTool::saveLoginUser(user));
    ui_.ui.toasts.clear();
    backendsim::Fault refusal;
    refusal.status = 200;
    refusal.body = R"({"code":500,"message":"服务访问被拒：门店已停用"})";
    sim().setFault("/sale/shopsale/test/call", refusal);
    const auto answered = run(HttpUtil::request(nullptr, "shopsale/test/call"));
    ASSERT_FALSE(answered.ok());
    EXPECT_EQ(answered.error().network, RequestError::NetworkFault::None);
    EXPECT_EQ(ui_.ui.toasts, QStringList{QStringLiteral("服务访问被拒：门店已停用")});
}
