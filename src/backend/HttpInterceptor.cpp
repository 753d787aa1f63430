#include "backend/HttpInterceptor.h"

#include "backend/LoginCenter.h"
#include "backend/RequestUi.h"
#include "settings/SpTool.h"

#include <QDebug>

namespace backend {

namespace {

bool g_reLoginRunning = false;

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
    if (RequestUi* ui = requestUi())
        r.loadingHandle = ui->showLoading(QString());
}

void HttpInterceptor::onResponse(RequestOptions& r, const RawReply&) { closeLoading(r); }

bool HttpInterceptor::onError(RequestOptions& r, RequestError& e)
{
    closeLoading(r);
    if (!e.reply) {
        const bool timeout = e.kind == RequestError::Kind::ConnectTimeout || e.kind == RequestError::Kind::SendTimeout
            || e.kind == RequestError::Kind::ReceiveTimeout;
        if (timeout || e.message.contains(QLatin1String("Connection failed")) || e.message.contains(QStringLiteral("失败"))) {
            toast(r, QString::fromUtf8(kTimeoutMessage));
            return false;
        }
        if (e.message.contains(QLatin1String("refused"), Qt::CaseInsensitive) || e.message.contains(QStringLiteral("拒绝"))) {
            toast(r, QString::fromUtf8(kRefusedMessage) + e.toString());
            return false;
        }
        if (e.kind == RequestError::Kind::Other)
            toast(r, QString::fromUtf8(kAccessFailedMessage) + e.message);
        return true;
    }
    if (e.reply->status == 401) {
        if (!g_reLoginRunning) {
            auto running = reLogin(); // runs on; the call itself completes now
            (void)running;
        }
        return false;
    }
    if (e.reply->status == 404)
        toast(r, QString::fromUtf8(kNotFoundMessage) + QString::fromUtf8(e.reply->body));
    return true;
}

bool HttpInterceptor::reLoginRunning() { return g_reLoginRunning; }

QCoro::Task<void> HttpInterceptor::reLogin()
{
    if (g_reLoginRunning)
        co_return;
    g_reLoginRunning = true;
    if (RequestUi* ui = requestUi())
        co_await ui->showReLogin(QString::fromUtf8(kReLoginMessage));
    co_await LoginCenter::loginOut();
    try {
        co_await settings::SpTool::logoutCleanUp();
    } catch (const std::exception& ex) {
        qWarning() << "re-login clean-up:" << ex.what();
    }
    if (RequestUi* ui = requestUi())
        ui->showLoginScreen();
    g_reLoginRunning = false;
}

} // namespace backend
