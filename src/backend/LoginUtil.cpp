/*
 * Runs the two ways to log in and the return to the login screen. An account login takes one
 * request; a phone login takes two, first the companies of a mobile, then a login for the chosen
 * one. Both end in saveFromToken, which decodes the token, checks the server address, lets the
 * caller's lambda fill in its own fields and saves the user. Steps that fail show their message on
 * the way, so callers get only an outcome, false or nothing.
 */
#include "backend/LoginUtil.h"

#include "backend/HttpClientManager.h"
#include "backend/LoginRequest.h"
#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "settings/PreferenceError.h"
#include "settings/SpTool.h"

#include <QDebug>
#include <QUrl>

namespace backend {

namespace {

// Builds the login user from the token and the reply's server address, lets
// `fill` set the login kind's fields, and saves it. False (with the message
// shown) when the token or the address cannot be used; nothing is saved then.
template <class Fill>
QCoro::Task<bool> saveFromToken(core::Alive screen, QString token, LoginAnswer answer, Fill fill)
{
    settings::LoginUserModel user;
    try {
        // The decoded token gives the base record; the fields set further down are laid over it.
        user = settings::SpTool::decodeJWtAndUpdateUser(token);
    } catch (const std::exception& e) {
        toastFor(screen, RequestError::fromException(e).message);
        co_return false;
    }
    const QString server = LoginUtil::serverAddress(answer.appLoginUrl);
    // Every later call sends the token to this address.
    if (!HttpClientManager::isAllowedAddress(QUrl(server + QStringLiteral("/")))) {
        toastFor(screen, QString::fromUtf8(kUnsafeServerMessage));
        co_return false;
    }
    user.productId = answer.productId;
    user.authorization = token;
    user.requestUrl = server;
    // Runs after the shared fields are set and before the save, so what the lambda writes is what
    // gets stored.
    fill(user);
    try {
        co_await settings::SpTool::saveLoginUser(user);
    } catch (const std::exception& e) {
        toastFor(screen, RequestError::fromException(e).message);
        co_return false;
    }
    co_return true;
}

} // namespace

QString LoginUtil::serverAddress(const QString& appLoginUrl)
{
    // Only the ends are trimmed: "//a/b/" becomes "a/b", and a text of slashes alone becomes
    // empty.
    QString s = appLoginUrl;
    while (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

QCoro::Task<LoginUtil::Outcome> LoginUtil::accountLogin(QObject* context, QString company, QString user, QString pwd)
{
    // Taken before the first co_await, because the screen may be destroyed while the request is
    // under way.
    const core::Alive screen(context);
    core::Json body = core::Json::object();
    body["company"] = core::sstr(company);
    body["user"] = core::sstr(user);
    body["pwd"] = core::sstr(pwd);
    // Sent as the string "true", not as a JSON boolean.
    body["showNotice"] = "true";
    body["loginAsset"] = "ispos";
    bool wrongPassword = false;
    // Holds references to locals of this coroutine; they stay valid because the call that uses it
    // is awaited here.
    auto fail = [&](const core::Json& reply) {
        const core::Json* m = core::find(reply, "message");
        if (m && m->is_string() && m->get<std::string>() == kWrongPasswordMessage) {
            toastFor(screen, QString::fromUtf8(kWrongPasswordMessage));
            wrongPassword = true;
            // True marks the refusal as dealt with, so the message is not shown a second time;
            // false leaves it to the request to show.
            return true;
        }
        return false;
    };
    auto answer = co_await LoginRequest::loginByAccount(context, fail, std::move(body));
    if (!answer)
        co_return wrongPassword ? Outcome::WrongPassword : Outcome::Failed;
    // The raw pointer is handed on only while the screen lives; with the screen gone the login is
    // still saved. Mind the order: pwd comes before user here, the reverse of accountLogin, and a
    // swap would compile.
    const bool saved = co_await afterLoginSuccess(screen ? context : nullptr, company, std::move(*answer), pwd, user);
    co_return saved ? Outcome::LoggedIn : Outcome::Failed;
}

QCoro::Task<bool> LoginUtil::afterLoginSuccess(QObject* context, QString company, LoginAnswer answer, QString pwd, QString user)
{
    // Copied out first, since answer is moved away in the call below.
    const QString token = answer.authorization;
    // The lambda refers to this coroutine's parameters, so the task must be awaited here and not
    // just returned.
    co_return co_await saveFromToken(core::Alive(context), token, std::move(answer),
                                     [&](settings::LoginUserModel& u) {
                                         u.company = company;
                                         u.user = user;
                                         u.pwd = pwd;
                                         u.isPhoneLogin = false;
                                     });
}

QCoro::Task<std::optional<std::vector<settings::CompanyDto>>> LoginUtil::phoneLogin(QObject* context, QString mobile, QString code)
{
    core::Json body = core::Json::object();
    body["mobile"] = core::sstr(mobile.trimmed());
    body["validateCode"] = core::sstr(code.trimmed());
    // A number here, while loginByProfileId sends its loginType as a string.
    body["loginType"] = 3;
    body["productIdList"] = core::Json::array({66, 88});
    body["loginAsset"] = "ispos";
    co_return co_await LoginRequest::getCompanyList(context, std::move(body));
}

QCoro::Task<LoginUtil::Outcome> LoginUtil::loginByProfileId(QObject* context, settings::CompanyDto company, QString mobile)
{
    const core::Alive screen(context);
    // A missing name becomes an empty string, both in the request and in the saved user.
    const QString companyName = company.companyName.value_or(QString());
    const QString loginUserName = company.loginUserName.value_or(QString());
    core::Json body = core::Json::object();
    body["companyName"] = core::sstr(companyName);
    // The sign that came with the chosen company in the first step serves as the token of this
    // one.
    body["token"] = core::sstr(company.sign.value_or(QString()));
    body["loginType"] = "2";
    body["loginAsset"] = "ispos";
    auto answer = co_await LoginRequest::loginByProfileId(context, {}, std::move(body));
    if (!answer)
        co_return Outcome::Failed;
    // A phone login takes its token from profileAuthorization; authorization is the account
    // login's field.
    const QString token = answer->profileAuthorization;
    const bool saved = co_await saveFromToken(screen, token, std::move(*answer), [&](settings::LoginUserModel& u) {
        u.company = companyName;
        u.user = loginUserName;
        u.mobile = mobile;
        u.isPhoneLogin = true;
    });
    co_return saved ? Outcome::LoggedIn : Outcome::Failed;
}

QCoro::Task<bool> LoginUtil::doSendCode(QObject* context, QString mobile)
{
    co_return co_await LoginRequest::sendCode(context, mobile);
}

void LoginUtil::loginOut(QObject*)
{
    qDebug() << "_loginOut_begin";
    // Without a registered UI this does nothing but log.
    if (RequestUi* ui = requestUi())
        ui->showLoginScreen();
    qDebug() << "_loginOut_end";
}

} // namespace backend
