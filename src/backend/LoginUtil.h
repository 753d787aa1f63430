#pragma once

#include "core/Json.h"
#include "settings/LoginRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace backend {

struct LoginAnswer;

// The login flows between the login screen and the login centre: the request
// bodies, the saved login user built from the token and the server address,
// the SMS code and the way back to the login screen.
class LoginUtil {
public:
    enum class Outcome {
        LoggedIn,      // the login user is saved
        WrongPassword, // "账号或密码错误" was shown; the screen counts it
        Failed,        // the message was shown; nothing saved
    };

    // Account login: posts "company", "user", "pwd", "showNotice" = "true",
    // "loginAsset" = "ispos" in that order; saves the login user on success.
    static QCoro::Task<Outcome> accountLogin(QObject* context, QString company, QString user, QString pwd);

    // Phone login, first step: the companies of the mobile; nothing after a
    // failure (its message was shown).
    static QCoro::Task<std::optional<std::vector<settings::CompanyDto>>> phoneLogin(QObject* context, QString mobile, QString code);

    // Phone login, second step, for the chosen company.
    static QCoro::Task<Outcome> loginByProfileId(QObject* context, settings::CompanyDto company, QString mobile);

    // Asks the login centre to send an SMS code; true when sent.
    static QCoro::Task<bool> doSendCode(QObject* context, QString mobile);

    // Back to the login screen (the saved login user is left as it is).
    static void loginOut(QObject* context);

    // Builds and saves the login user of an account login from its answer.
    static QCoro::Task<bool> afterLoginSuccess(QObject* context, QString company, LoginAnswer answer, QString pwd, QString user);

    // "appLoginUrl" without leading and trailing "/".
    static QString serverAddress(const QString& appLoginUrl);
};

inline constexpr const char* kWrongPasswordMessage = "账号或密码错误";
inline constexpr const char* kUnsafeServerMessage = "服务器地址不安全（仅支持https），请联系管理员";

} // namespace backend
