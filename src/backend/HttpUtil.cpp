/*
 * Sends a call to the saved server and turns a failure into one text for the cashier. The short
 * request overload packs its arguments into Options and awaits the full one, which refuses while
 * offline, restores damaged settings, fills a Call and awaits the client. A failure not yet
 * reported then goes through reportFailure, which callers with an unread body also use directly.
 * The `reported` flag travels with the error and keeps a message from being shown twice. request
 * does not run getInstance itself, yet relies on the interceptor installed there.
 */
#include "backend/HttpUtil.h"

#include "backend/HttpInterceptor.h"
#include "backend/OfflineMode.h"
#include "backend/ReadCalls.h"
#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QUrl>

namespace backend {

namespace {

// Tests the screen at the moment of showing, because it may have closed while the calling
// coroutine was suspended.
void toastIf(const core::Alive& screen, const QString& text)
{
    if (!screen)
        return;
    if (RequestUi* ui = requestUi())
        ui->showToast(text);
}

} // namespace

void HttpUtil::getInstance()
{
    static bool configured = false;
    if (configured)
        return;
    configured = true;
    auto& manager = HttpClientManager::instance();
    manager.openDebug();
    // The manager receives a pointer, so the interceptor is static and keeps its address after
    // this function returns.
    static HttpInterceptor interceptor;
    manager.addInterceptors(&interceptor);
}

// Percent-encoded text is plain ASCII, so the Latin-1 conversion loses nothing: "a/b?c" becomes
// "a%2Fb%3Fc".
QString HttpUtil::pathSegment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QCoro::Task<Result<ResponseModel>> HttpUtil::request(QObject* context, QString path, NetMethod method,
                                                     std::optional<core::Json> data, bool isLoading)
{
    Options o;
    o.requestModel = method;
    o.data = std::move(data);
    o.isLoading = isLoading;
    co_return co_await request(context, std::move(path), std::move(o));
}

QCoro::Task<Result<ResponseModel>> HttpUtil::request(QObject* context, QString path, Options options)
{
    // Taken before the first co_await, while `context` is still valid; after a suspension only
    // this guard tells whether the pointer may be used.
    const core::Alive screen(context);

    if (OfflineMode::isOffline()) {
        toastIf(screen, QString::fromUtf8(kOfflineMessage));
        co_return RequestError::offlineRefusal();
    }

    settings::LoginUserModel user = settings::SpTool::getLoginUser();
    if (settings::SpTool::isEmptyText(user.requestUrl.value_or(QString()))) {
        co_await settings::SpCustomUtil::restorePreferencesFromBackup();
        if (screen) {
            toastIf(screen, QString::fromUtf8(kDamagedPreferencesMessage));
            RequestError e;
            e.reported = true;
            co_return e;
        }
        // Reached when the screen closed during the restore: the user is read again so that the
        // call uses the restored address and token.
        user = settings::SpTool::getLoginUser();
    }

    HttpClientManager::Call call;
    call.path = path;
    call.context = screen ? context : nullptr;
    call.url = user.requestUrl.value_or(QString()) + QStringLiteral("/sale/");
    call.data = std::move(options.data);
    call.isLoading = options.isLoading;
    call.method = options.requestModel;
    call.onErrorCallBack = std::move(options.onErrorCallBack);
    call.config = options.config;
    call.rawBody = options.rawBody;
    call.stream = std::move(options.stream);
    call.callerTellsLostAnswer = options.callerTellsLostAnswer;
    call.kind = options.callKind;
    call.leavable = options.leavable;
    call.read = isReadCall(path);
    call.headers = {{QByteArrayLiteral("authorization"), user.authorization.value_or(QString()).toUtf8()}};
    // A reference into `options`, which lives in the coroutine's frame; that is why options.config
    // is not moved into the call above.
    const HttpClientConfig& cfg = options.config ? *options.config : HttpClientManager::instance().config();
    call.receiveTimeout = cfg.receiveTimeout;
    call.sendTimeout = cfg.connectTimeout;
    call.connectTimeout = cfg.connectTimeout;
    call.maxReplyBytes = options.maxReplyBytes;

    Result<ResponseModel> result = co_await HttpClientManager::instance().request(std::move(call));
    if (result.ok())
        co_return result;

    RequestError e = result.error();
    // A lost answer the caller wants to tell itself goes back unreported, so the caller still
    // knows that nothing was shown.
    if (e.reported || (e.isAnswerLost() && options.callerTellsLostAnswer))
        co_return e;
    if (!e.reply && e.kind == RequestError::Kind::Other) {
        // The interceptor has shown "访问失败！错误原因：…" already.
        e.reported = true;
        co_return e;
    }
    co_return co_await reportFailure(screen, std::move(e), options.autoHandleError);
}

QCoro::Task<RequestError> HttpUtil::reportFailure(core::Alive screen, RequestError e, bool autoHandleError)
{
    if (e.reported)
        co_return e;
    // Checked before failureText replaces the message, and again on the new text below, so the
    // phrase counts in either of them.
    const bool beyondRange = e.message.contains(QStringLiteral("超过系统的支持范围"));
    if (e.reply) {
        QString text = co_await failureText(e);
        e.message = std::move(text);
    }
    // `reported` stays false here: the caller gets the finished text and shows it itself.
    if (!autoHandleError)
        co_return e;
    if (beyondRange || e.message.contains(QStringLiteral("超过系统的支持范围"))) {
        toastIf(screen, QString::fromUtf8(kBeyondRangeMessage));
        co_return RequestError::handled();
    }
    if (e.reply)
        toastIf(screen, e.message.isEmpty() ? QString::fromUtf8(kUnknownErrorMessage) : e.message);
    else
        toastIf(screen, QString::fromUtf8(kAccessFailedMessage) + e.message);
    e.reported = true;
    co_return e;
}

} // namespace backend
