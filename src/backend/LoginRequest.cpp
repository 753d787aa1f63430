#include "backend/LoginRequest.h"

#include "backend/HttpUtil.h"
#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "settings/SpTool.h"

#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace backend {

namespace {

QString messageOf(const core::Json& body)
{
    const core::Json* m = core::find(body, "message");
    return m && m->is_string() ? core::qstr(m->get_ref<const std::string&>()) : QString();
}

QString textOf(const core::Json& map, const char* key)
{
    const core::Json* v = core::find(map, key);
    return v && v->is_string() ? core::qstr(v->get_ref<const std::string&>()) : QString();
}

// What the login keeps of its reply. The data of a large reply is read on a
// worker, which frees its tree there too and hands the memory back: copying
// or freeing a tree of megabytes held the screen for half a second. The
// reply gives up its data either way.
QCoro::Task<LoginAnswer> keptOf(ResponseModel reply)
{
    if (!reply.data)
        co_return LoginAnswer{};
    if (!reply.largeData)
        co_return LoginAnswer::fromData(*reply.data);
    // Named, not a temporary of the co_await (GCC 12 destroys such a
    // temporary twice).
    auto work = [data = std::make_shared<core::Json>(std::move(*reply.data))]() mutable {
        LoginAnswer kept = LoginAnswer::fromData(*data);
        data.reset();
#if defined(__GLIBC__)
        // The tree's memory goes back to the system: the allocator keeps
        // what workers freed, and a 20 MB answer left the till holding a
        // quarter of a gigabyte on the home screen.
        malloc_trim(0);
#endif
        return kept;
    };
    reply.data.reset();
    QFuture<LoginAnswer> reading = QtConcurrent::run(std::move(work));
    co_return co_await reading;
}

} // namespace

LoginAnswer LoginAnswer::fromData(const core::Json& data)
{
    LoginAnswer a;
    if (!data.is_object())
        return a;
    a.authorization = textOf(data, "authorization");
    if (const core::Json* args = core::find(data, "arguments"); args && args->is_object())
        a.profileAuthorization = textOf(*args, "qxr-authorization");
    a.appLoginUrl = textOf(data, "appLoginUrl");
    if (const core::Json* id = core::find(data, "productId"); id && id->is_number_integer())
        a.productId = id->get<long long>();
    if (const core::Json* change = core::find(data, "changePassword"); change && change->is_boolean())
        a.changePassword = change->get<bool>();
    return a;
}

QString LoginRequest::loginCenterBase()
{
    QString base = settings::SpTool::getLoginCenterUrl().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/');
}

bool LoginRequest::isMobileNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^1\\d{10}$"));
    return re.match(text).hasMatch();
}

QCoro::Task<std::optional<ResponseModel>> LoginRequest::request(QObject* context, QString path,
                                                                 std::optional<core::Json> params, RequestFail requestFail,
                                                                 NetMethod method)
{
    const core::Alive screen(context);
    HttpClientManager::Call call;
    call.path = path;
    call.context = context;
    call.url = loginCenterBase();
    call.data = std::move(params);
    call.isLoading = true;
    // A login the cashier leaves ends there: its answer sets up no session
    // behind a login started afresh.
    call.leavable = true;
    call.method = method;
    call.onErrorCallBack = [requestFail](const core::Json& body) { return requestFail ? requestFail(body) : false; };
    // No headers: the login centre never sees a tenant token.
    auto result = co_await HttpClientManager::instance().request(std::move(call));
    if (result.ok())
        co_return result.value();
    const RequestError& e = result.error();
    if (e.reported)
        co_return std::nullopt;
    const QString text = co_await failureText(e);
    toastFor(screen, text.isEmpty() ? QString::fromUtf8(kUnknownErrorMessage) : text);
    co_return std::nullopt;
}

QCoro::Task<std::optional<LoginAnswer>> LoginRequest::loginByAccount(QObject* context, RequestFail requestFail, core::Json body)
{
    const core::Alive screen(context);
    auto hook = [&, requestFail](const core::Json& reply) {
        if (messageOf(reply).isEmpty()) {
            toastFor(screen, QString::fromUtf8(kLoginFailedMessage));
            return true;
        }
        return requestFail ? requestFail(reply) : false;
    };
    auto r = co_await request(context, QStringLiteral("app/login"), std::move(body), hook);
    if (!r)
        co_return std::nullopt;
    LoginAnswer kept = co_await keptOf(std::move(*r));
    if (kept.changePassword) {
        toastFor(screen, QString::fromUtf8(kPasswordExpiredMessage));
        co_return std::nullopt;
    }
    co_return kept;
}

QCoro::Task<std::optional<std::vector<settings::CompanyDto>>> LoginRequest::getCompanyList(QObject* context, core::Json body)
{
    const core::Alive screen(context);
    auto r = co_await request(context, QStringLiteral("api/getLoginUser"), std::move(body));
    if (!r)
        co_return std::nullopt;
    std::vector<settings::CompanyDto> companies;
    // Read in place: the reply goes with its data.
    const core::Json* data = r->dataOrNull();
    try {
        if (const core::Json* list = data ? core::find(*data, "data") : nullptr; list && list->is_array())
            for (const auto& c : *list)
                companies.push_back(settings::CompanyDto::fromMap(c));
    } catch (const std::exception&) {
        toastFor(screen, QString::fromUtf8(kLoginCentreErrorMessage));
        co_return std::nullopt;
    }
    co_return companies;
}

QCoro::Task<std::optional<LoginAnswer>> LoginRequest::loginByProfileId(QObject* context, RequestFail requestFail, core::Json body)
{
    auto r = co_await request(context, QStringLiteral("api/loginByProfileId"), std::move(body), std::move(requestFail));
    if (!r)
        co_return std::nullopt;
    co_return co_await keptOf(std::move(*r));
}

QCoro::Task<bool> LoginRequest::sendCode(QObject* context, QString mobile)
{
    if (!isMobileNumber(mobile)) {
        toastFor(core::Alive(context), QString::fromUtf8(kBadMobileMessage));
        co_return false;
    }
    auto r = co_await request(context, QStringLiteral("app/sendCode/") + HttpUtil::pathSegment(mobile), std::nullopt, {},
                              NetMethod::GET);
    co_return r.has_value();
}

} // namespace backend
