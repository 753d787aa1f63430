#pragma once

#include "backend/Interceptor.h"

#include <QCoro/QCoroTask>

namespace backend {

// Shows and closes each request's loading dialog and turns transport and HTTP
// failures into messages (through RequestUi). A network fault (a time-out, a
// refused or closed connection, a server not found or not reachable) and a
// 401 stop here: the call completes with the failure marked as reported, so
// no caller shows a second message.
class HttpInterceptor : public Interceptor {
public:
    void onRequest(RequestOptions& request) override;
    void onResponse(RequestOptions& request, const RawReply& reply) override;
    bool onError(RequestOptions& request, RequestError& error) override;

    // The 401 sequence: the re-login dialog, then logout (password and token
    // blanked), the login's working data cleared, and the login screen as the
    // only screen. While one runs, further 401s open nothing, and neither
    // does a 401 of a request sent with a token that is no longer the saved
    // one (its session has ended already). The sequence never throws; a
    // step that fails is logged and the next steps still run.
    static QCoro::Task<void> reLogin();
    static bool reLoginRunning();
};

inline constexpr const char* kAccessFailedMessage = "访问失败！错误原因：";
inline constexpr const char* kNotFoundMessage = "找不到请求地址，请检查重试！";
inline constexpr const char* kReLoginTitle = "重新登录";
inline constexpr const char* kReLoginMessage = "您的登录信息已过期，请重新登录";
// A post that pays or saves a bill (CallKind::MoneyPost) sent and not
// answered in time: it may have been booked, so sending it again is no
// remedy. The cashier reads where it is settled.
inline constexpr const char* kMoneyPostUnknownMessage = "网络连接超时，提交结果未知，请在“未完成的支付”中核对后再处理";

} // namespace backend
