#pragma once

#include "backend/HttpClientManager.h"
#include "settings/LoginRecords.h"

#include <QObject>
#include <optional>
#include <vector>

namespace backend {

// What the till keeps of a login's answer: the few fields the login reads.
// The answer itself may run to megabytes (notices, rights, lists the till
// never reads); its tree is dropped once these are taken.
struct LoginAnswer {
    QString authorization;                   // "authorization" (account login)
    QString profileAuthorization;            // "arguments"."qxr-authorization" (phone login)
    QString appLoginUrl;                     // "appLoginUrl": the tenant server
    std::optional<long long> productId;      // "productId" when a whole number
    bool changePassword = false;             // "changePassword": the password has expired

    // The fields of the reply's data (an object; anything else reads as
    // empty). A field of another type reads as absent.
    static LoginAnswer fromData(const core::Json& data);
};

// The calls of the login centre. They go straight through the HTTP client to
// the login-centre address (a global preference), carry no header of their
// own (never a tenant token), and show every failure's message as a toast.
// A call that failed completes with nothing.
class LoginRequest {
public:
    // Given the reply body of a refused envelope; true when dealt with.
    using RequestFail = std::function<bool(const core::Json& body)>;

    // POST "app/login". What the login keeps of the reply data; nothing when
    // the login failed or the password has expired ("密码已过期，请电脑端修改密码").
    // The data of a large reply is read and freed on a worker.
    static QCoro::Task<std::optional<LoginAnswer>> loginByAccount(QObject* context, RequestFail requestFail, core::Json body);
    // POST "api/getLoginUser". The companies of the mobile (data.data, possibly
    // none); a list that cannot be read fails like the call.
    static QCoro::Task<std::optional<std::vector<settings::CompanyDto>>> getCompanyList(QObject* context, core::Json body);
    // POST "api/loginByProfileId". What the login keeps of the reply data,
    // read as loginByAccount reads it.
    static QCoro::Task<std::optional<LoginAnswer>> loginByProfileId(QObject* context, RequestFail requestFail, core::Json body);
    // GET "app/sendCode/<mobile>". True when the code was sent. A mobile that
    // is not eleven digits is refused without sending.
    static QCoro::Task<bool> sendCode(QObject* context, QString mobile);

    // One login-centre call; the envelope, or nothing after a failure (shown,
    // or dealt with by requestFail).
    static QCoro::Task<std::optional<ResponseModel>> request(QObject* context, QString path, std::optional<core::Json> params,
                                                              RequestFail requestFail = {}, NetMethod method = NetMethod::POST);

    // The login-centre address with one trailing "/".
    static QString loginCenterBase();
    static bool isMobileNumber(const QString& text);
};

inline constexpr const char* kLoginFailedMessage = "登陆失败";
inline constexpr const char* kPasswordExpiredMessage = "密码已过期，请电脑端修改密码";
inline constexpr const char* kBadMobileMessage = "请输入正确的手机号";
inline constexpr const char* kLoginCentreErrorMessage = "登录中心异常，请稍候再试";

} // namespace backend
