#include "backend/HttpInterceptor.h"

#include "backend/Connectivity.h"
#include "backend/HttpClientManager.h"
#include "backend/LoginCenter.h"
#include "backend/ReplyReader.h"
#include "backend/RequestUi.h"
#include "settings/SpTool.h"

#include <QDebug>

namespace backend {

namespace {

bool g_reLoginRunning = false;

// Marks the re-login sequence as running for as long as it exists, so the
// mark goes however the sequence ends (a step that throws included).
class ReLoginRunningMark {
public:
    ReLoginRunningMark() { g_reLoginRunning = true; }
    ~ReLoginRunningMark() { g_reLoginRunning = false; }
    ReLoginRunningMark(const ReLoginRunningMark&) = delete;
    ReLoginRunningMark& operator=(const ReLoginRunningMark&) = delete;
};

// True when the request carried a token that is no longer the saved one: its
// session has ended already (a re-login logged it out, or a new login
// replaced it), so its 401 must not end the present one.
bool sentWithEndedSession(const RequestOptions& r)
{
    for (const auto& [name, value] : r.headers) {
        if (name.compare("authorization", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value) != settings::SpTool::getLoginUser().authorization.value_or(QString());
    }
    return false;
}

void toast(const RequestOptions& r, const QString& text)
{
    if (RequestUi* ui = requestUi(); ui && r.contextShown())
        ui->showToast(text);
}

void closeLoading(RequestOptions& r)
{
    if (r.loadingHandle == 0)
        return;
    if (RequestUi* ui = requestUi())
        ui->closeLoading(r.loadingHandle);
    r.loadingHandle = 0;
}

} // namespace

void HttpInterceptor::onRequest(RequestOptions& r)
{
    if (!r.isLoading || !r.contextShown())
        return;
    if (RequestUi* ui = requestUi()) {
        r.loadingHandle = ui->showLoading(QString());
        // The cashier closing the dialog of a read leaves the call.
        if (r.leave)
            ui->whenLoadingLeft(r.loadingHandle, r.leave);
    }
}

void HttpInterceptor::onResponse(RequestOptions& r, const RawReply&) { closeLoading(r); }

bool HttpInterceptor::onError(RequestOptions& r, RequestError& e)
{
    closeLoading(r);
    if (!e.reply) {
        if (e.isAnswerLost()) {
            if (r.callerTellsLostAnswer)
                return true;
            toast(r, e.message);
            return false;
        }
        // The till's own time-outs are network faults like the system's:
        // whoever receives the failure reads the cashier's words.
        const bool ownTimeout = e.kind == RequestError::Kind::ConnectTimeout
            || e.kind == RequestError::Kind::SendTimeout || e.kind == RequestError::Kind::ReceiveTimeout;
        if (ownTimeout && !e.isNetworkFault()) {
            e.network = RequestError::NetworkFault::TimedOut;
            e.detail = e.message;
            e.message = RequestError::networkFaultText(e.network);
        }
        // The network let the call down: told as such, in the cashier's
        // words (the transport's own text goes to the log only).
        if (e.isNetworkFault()) {
            // With no network at all, that is what the cashier is told (not
            // of a money post whose outcome is unknown: it may have gone).
            if (connectivity().state() == Connectivity::State::None
                && e.message != QString::fromUtf8(kMoneyPostUnknownMessage))
                e.message = QString::fromUtf8(kNoNetworkMessage);
            toast(r, e.message);
            return false;
        }
        if (e.message.contains(QLatin1String("Connection failed")) || e.message.contains(QStringLiteral("失败"))) {
            toast(r, QString::fromUtf8(kTimeoutMessage));
            return false;
        }
        if (e.kind == RequestError::Kind::Other)
            toast(r, QString::fromUtf8(kAccessFailedMessage) + e.message);
        return true;
    }
    if (e.reply->status == 401) {
        if (!g_reLoginRunning && !sentWithEndedSession(r)) {
            auto running = reLogin(); // runs on; the call itself completes now
            (void)running;
        }
        return false;
    }
    if (e.reply->status == 404)
        // The body's start only: a page of megabytes is no message.
        toast(r, clipMessage(QString::fromUtf8(kNotFoundMessage)
                             + QString::fromUtf8(e.reply->body.left(4 * kShownMessageLength))));
    return true;
}

bool HttpInterceptor::reLoginRunning() { return g_reLoginRunning; }

QCoro::Task<void> HttpInterceptor::reLogin()
{
    if (g_reLoginRunning)
        co_return;
    const ReLoginRunningMark running;
    // Nobody awaits this sequence: whatever fails is logged here. The session
    // is over whether or not the dialog could be shown, so the steps after it
    // run regardless.
    try {
        if (RequestUi* ui = requestUi())
            co_await ui->showReLogin(QString::fromUtf8(kReLoginMessage));
    } catch (const std::exception& ex) {
        qWarning() << "re-login dialog:" << ex.what();
    }
    try {
        co_await LoginCenter::loginOut();
    } catch (const std::exception& ex) {
        qWarning() << "re-login logout:" << ex.what();
    }
    try {
        co_await settings::SpTool::logoutCleanUp();
    } catch (const std::exception& ex) {
        qWarning() << "re-login clean-up:" << ex.what();
    }
    try {
        if (RequestUi* ui = requestUi())
            ui->showLoginScreen();
    } catch (const std::exception& ex) {
        qWarning() << "re-login screen:" << ex.what();
    }
}

} // namespace backend
