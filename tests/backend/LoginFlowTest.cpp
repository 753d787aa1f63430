// Account and phone login against the simulator's login centre.
#include "SimFixture.h"

#include "backend/JWTUtils.h"
#include "backend/LoginCenter.h"
#include "backend/LoginRequest.h"
#include "backend/LoginUtil.h"
#include "settings/PreferenceError.h"
#include "JsonKeys.h"

#include <ctime>
#include <functional>

using namespace backend;
using backendsim::Fault;

using LoginFlowTest = SimTest;

namespace {
const char* kCompany = "演示超市";
const char* kMobile = "13800138000";

using testsupport::keysOf;

// The processor time this thread has used, in milliseconds: what the event
// loop itself spent, whatever else the machine runs meanwhile.
double threadCpuMs()
{
    // This clock counts only the calling thread's running time, so sleep and work done by pool
    // workers stay out of it. Seconds and nanoseconds are joined into milliseconds: 1 s and
    // 500000000 ns give 1500.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// What holding a tree like the simulator's padding of `bytes` costs the
// thread that holds it: one copy made and freed.
double copyCostMs(long long bytes)
{
    // Objects are added until the text reaches the asked size, so it ends a little above it. For
    // 20 bytes the length goes 1, 8, 16, 24 and the loop stops with three objects. The first one
    // takes no leading comma, which keeps the text valid JSON.
    std::string list = "[";
    for (long long i = 0; static_cast<long long>(list.size()) < bytes; ++i)
        list += (i ? R"(,{"n":)" : R"({"n":)") + std::to_string(i) + "}";
    list += ']';
    // Parsed before the clock starts, so that parsing is no part of the cost. The result is
    // dereferenced unchecked because the text built above is well formed.
    const core::Json tree = *core::parseJson(list);
    const double start = threadCpuMs();
    {
        // The inner block ends the copy's life before the second clock reading, so freeing it is
        // counted as well as making it.
        core::Json copy = tree;
        EXPECT_EQ(copy.size(), tree.size());
    }
    return threadCpuMs() - start;
}

} // namespace

TEST_F(LoginFlowTest, AccountLoginSavesTokenAndServerAddress)
{
    // A tenant token from an earlier login must not reach the login centre.
    loginAs("100001", "200002");

    EXPECT_EQ(run(LoginUtil::accountLogin(nullptr, kCompany, "zhangsan", "demo123")), LoginUtil::Outcome::LoggedIn);

    const auto posts = sim().requestsTo("/app/login");
    ASSERT_EQ(posts.size(), 1u);
    const auto body = posts[0].json();
    // Vectors compare in order, so an added, missing or moved field fails here.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"company", "user", "pwd", "showNotice", "loginAsset"}));
    EXPECT_EQ(body["company"], kCompany);
    // A JSON string, not a boolean: a body sending true would not compare equal.
    EXPECT_EQ(body["showNotice"], "true");
    EXPECT_EQ(body["loginAsset"], "ispos");
    EXPECT_TRUE(customHeaders(posts[0]).empty());

    const auto user = settings::SpTool::getLoginUser();
    EXPECT_FALSE(user.authorization.value_or(QString()).isEmpty());
    // The simulator hands out its address with a trailing "/".
    EXPECT_EQ(user.requestUrl, simUrl());
    // The profile is the same one loginAs was given, so it cannot tell the two logins apart. The
    // employee on the next line can: 200001 is expected, while loginAs got 200002.
    EXPECT_EQ(user.profileId, QStringLiteral("100001"));
    EXPECT_EQ(user.employeeId, QStringLiteral("200001"));
    EXPECT_EQ(user.productId, 88);
    EXPECT_EQ(user.company, QString::fromUtf8(kCompany));
    EXPECT_EQ(user.user, QStringLiteral("zhangsan"));
    EXPECT_EQ(user.pwd, QStringLiteral("demo123"));
    EXPECT_EQ(user.isPhoneLogin, false);
    EXPECT_TRUE(ui_.ui.toasts.isEmpty());

    // The new token opens the tenant calls.
    EXPECT_TRUE(run(HttpUtil::request(nullptr, "shopsale/systemConfig/getPermission", NetMethod::GET)).ok());
}

TEST_F(LoginFlowTest, RefusedAccountLogins)
{
    struct Case {
        const char* name;
        const char* user;
        const char* pwd;
        // Without a fault the simulator judges the account itself; with one, its answer is
        // replaced by the canned body.
        std::optional<Fault> fault;
        LoginUtil::Outcome outcome;
        QStringList toasts;
    };
    Fault noMessage;
    // HTTP itself succeeds; the refusal is only in the envelope's code. The second fault copies
    // this status and changes the body alone.
    noMessage.status = 200;
    noMessage.body = R"({"code":500})";
    Fault otherMessage = noMessage;
    otherMessage.body = R"({"code":500,"message":"账号已停用"})";
    const Case cases[] = {
        {"wrong password", "zhangsan", "nope", std::nullopt, LoginUtil::Outcome::WrongPassword, {"账号或密码错误"}},
        {"unknown user", "nobody", "demo123", std::nullopt, LoginUtil::Outcome::WrongPassword, {"账号或密码错误"}},
        {"refused without message", "zhangsan", "demo123", noMessage, LoginUtil::Outcome::Failed, {"登陆失败"}},
        {"refused with a message", "zhangsan", "demo123", otherMessage, LoginUtil::Outcome::Failed, {"账号已停用"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.ui.toasts.clear();
        // A fault from the row before must not answer this one, as rows without a fault need the
        // simulator's own reply.
        sim().clearFaults();
        if (c.fault)
            sim().setFault("/app/login", *c.fault);
        EXPECT_EQ(run(LoginUtil::accountLogin(nullptr, kCompany, c.user, c.pwd)), c.outcome);
        EXPECT_EQ(ui_.ui.toasts, c.toasts);
        // Checked after each row: no refused login may leave a user behind, and a record saved by
        // one row would also fail the rows after it.
        EXPECT_TRUE(settings::SpTool::getLoginUser().isEmpty());
    }
}

TEST_F(LoginFlowTest, ExpiredPasswordSavesNothing)
{
    sim().exec("UPDATE account SET password_expired = 1 WHERE user = 'lisi'");
    EXPECT_EQ(run(LoginUtil::accountLogin(nullptr, kCompany, "lisi", "demo123")), LoginUtil::Outcome::Failed);
    // Failed is also what other refusals return, so the toast is what shows that the expired
    // password was the cause.
    EXPECT_EQ(ui_.ui.toasts, QStringList{"密码已过期，请电脑端修改密码"});
    EXPECT_TRUE(settings::SpTool::getLoginUser().isEmpty());
}

// A login answer fat with data the till never reads (notices, rights, lists)
// logs in all the same, with every field the login uses, and the screen's
// thread does not pay for the fat: the answer is read into the few fields
// kept, and its tree freed, off the event loop.
TEST_F(LoginFlowTest, AFatLoginAnswerLogsInAndTheScreenDoesNotCarryIt)
{
    // 2 << 20 is 2097152 bytes. The same figure sizes both the padding and the tree copied for the
    // anchor, which makes their costs comparable.
    constexpr long long kPadding = 2LL << 20;
    struct Case {
        const char* name;
        const char* route;
        // A callable, because the phone login takes three calls where the account login takes one.
        // Only the call to the route above gets the padded answer.
        std::function<LoginUtil::Outcome()> login;
        const char* profileId;
        long long productId;
    };
    const Case cases[] = {
        {"account login", "/app/login",
         [] { return run(LoginUtil::accountLogin(nullptr, kCompany, "zhangsan", "demo123")); }, "100001", 88},
        {"phone login", "/api/loginByProfileId",
         [] {
             // The steps build on each other: the code is sent, the code gives the companies, and
             // a company gives the login. The first two are timed too, but they run alike in the
             // plain and the padded round and so drop out of the difference.
             if (!run(LoginUtil::doSendCode(nullptr, kMobile)))
                 return LoginUtil::Outcome::Failed;
             const auto companies = run(LoginUtil::phoneLogin(nullptr, kMobile, backendsim::Simulator::kDemoSmsCode));
             // Covers both a failed look-up and an empty list, since front() needs at least one
             // company.
             if (!companies || companies->empty())
                 return LoginUtil::Outcome::Failed;
             return run(LoginUtil::loginByProfileId(nullptr, companies->front(), kMobile));
         },
         "100001", 88},
    };
    // Measured on the same thread and machine as the logins, so the limit moves with the speed of
    // the machine instead of being a fixed number of milliseconds.
    const double anchor = copyCostMs(kPadding);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same login answered plainly, then with the padding.
        double cpu[2] = {};
        // The flag is also the index into cpu: the plain round fills cpu[0], the padded one
        // cpu[1].
        for (const bool fat : {false, true}) {
            SCOPED_TRACE(fat ? "padded" : "plain");
            sim().clearFaults();
            if (fat) {
                Fault padded;
                padded.padDataBytes = kPadding;
                sim().setFault(c.route, padded);
            }
            // Blanks the user saved by the round before; otherwise the checks below could pass on
            // that old record. It is done before the clock starts.
            run(settings::SpTool::saveLoginUser(settings::LoginUserModel{}));
            const double start = threadCpuMs();
            EXPECT_EQ(c.login(), LoginUtil::Outcome::LoggedIn);
            cpu[fat] = threadCpuMs() - start;
            const auto user = settings::SpTool::getLoginUser();
            EXPECT_FALSE(user.authorization.value_or(QString()).isEmpty());
            EXPECT_EQ(user.requestUrl, simUrl());
            EXPECT_EQ(user.profileId, QString::fromLatin1(c.profileId));
            EXPECT_EQ(user.productId, c.productId);
            EXPECT_TRUE(ui_.ui.toasts.isEmpty()) << ui_.ui.toasts.join('|').toStdString();
        }
        // Holding the answer's tree on the event loop (a copy made and freed
        // there) costs about the anchor each time; reading the padded answer
        // off the loop leaves the loop a small part of it.
        EXPECT_LT(cpu[1] - cpu[0], anchor) << "plain " << cpu[0] << " ms, padded " << cpu[1]
                                               << " ms, one copy of the padding " << anchor << " ms";
        // Waits up to 30 seconds for trees handed to the disposal worker, so that the next case
        // does not start with this one's still being freed.
        EXPECT_TRUE(core::jsonDisposalPool().waitForDone(30000)) << "a reply was still being disposed of";
    }
}

TEST_F(LoginFlowTest, ServerAddressMustBeSafe)
{
    // The account and password are those of the login that succeeds elsewhere; only the address
    // handed out for the tenant differs, so the refusal comes from it.
    sim().exec("UPDATE company SET server_url = 'http://tenant.example.com//' WHERE profile_id = '100001'");
    EXPECT_EQ(run(LoginUtil::accountLogin(nullptr, kCompany, "zhangsan", "demo123")), LoginUtil::Outcome::Failed);
    EXPECT_EQ(ui_.ui.toasts, QStringList{QString::fromUtf8(kUnsafeServerMessage)});
    EXPECT_TRUE(settings::SpTool::getLoginUser().isEmpty());
}

TEST_F(LoginFlowTest, ServerAddressLosesItsSlashes)
{
    EXPECT_EQ(LoginUtil::serverAddress("https://t.example.com/"), "https://t.example.com");
    EXPECT_EQ(LoginUtil::serverAddress("https://t.example.com//"), "https://t.example.com");
    EXPECT_EQ(LoginUtil::serverAddress("/x/"), "x");
    EXPECT_EQ(LoginUtil::serverAddress(""), "");
}

TEST_F(LoginFlowTest, PhoneLoginListsCompaniesThenLogsInByProfile)
{
    ASSERT_TRUE(run(LoginUtil::doSendCode(nullptr, kMobile)));
    const auto sent = sim().requestsTo(std::string("/app/sendCode/") + kMobile);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_TRUE(sent[0].body.empty());

    // The spaces around both values are deliberate: the body checked below must carry them
    // trimmed, " 123456" as "123456".
    auto companies = run(LoginUtil::phoneLogin(nullptr, QStringLiteral(" 13800138000 "), QStringLiteral(" 123456")));
    ASSERT_TRUE(companies);
    ASSERT_EQ(companies->size(), 2u);
    EXPECT_EQ((*companies)[0].companyName, QStringLiteral("演示超市"));
    EXPECT_EQ((*companies)[1].companyName, QStringLiteral("演示便利店"));
    const auto body = sim().requestsTo("/api/getLoginUser").at(0).json();
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"mobile", "validateCode", "loginType", "productIdList", "loginAsset"}));
    EXPECT_EQ(body["mobile"], kMobile);
    EXPECT_EQ(body["validateCode"], "123456");
    // A number in this call, but the string "2" in the login by profile below; the comparison
    // tells the two types apart.
    EXPECT_EQ(body["loginType"], 3);
    EXPECT_EQ(body["productIdList"], backendsim::Json::array({66, 88}));

    // The second company is picked on purpose: a login that took the first would save profile
    // 100001 instead of 100002.
    EXPECT_EQ(run(LoginUtil::loginByProfileId(nullptr, (*companies)[1], kMobile)), LoginUtil::Outcome::LoggedIn);
    const auto second = sim().requestsTo("/api/loginByProfileId").at(0).json();
    EXPECT_EQ(keysOf(second), (std::vector<std::string>{"companyName", "token", "loginType", "loginAsset"}));
    EXPECT_EQ(second["loginType"], "2");
    EXPECT_EQ(second["token"], (*companies)[1].sign->toStdString());

    const auto user = settings::SpTool::getLoginUser();
    EXPECT_EQ(user.profileId, QStringLiteral("100002"));
    EXPECT_EQ(user.company, QStringLiteral("演示便利店"));
    EXPECT_EQ(user.user, QStringLiteral("zs"));
    EXPECT_EQ(user.mobile, QString::fromLatin1(kMobile));
    EXPECT_EQ(user.isPhoneLogin, true);
    EXPECT_EQ(user.productId, 66);
    // Absent, not merely blank: a phone login has no password to keep.
    EXPECT_FALSE(user.pwd.has_value());
    EXPECT_EQ(user.requestUrl, simUrl());

    // Neither the mobile in the address, nor the sign, nor the token is logged.
    const QString log = logLines.join('\n');
    // The mobile is looked for only in the lines that log an address; the sign and the token are
    // looked for in the whole joined log.
    for (const QString& l : logLines) {
        if (l.startsWith("url = ")) {
            EXPECT_FALSE(l.contains(kMobile)) << l.toStdString();
        }
    }
    EXPECT_FALSE(log.contains(*(*companies)[1].sign));
    EXPECT_FALSE(log.contains(*user.authorization));

    // The one-time sign cannot be used twice.
    EXPECT_EQ(run(LoginUtil::loginByProfileId(nullptr, (*companies)[1], kMobile)), LoginUtil::Outcome::Failed);
    // The toasts are not cleared in this test, so one in all means that the refused second use was
    // told once and the steps before it told nothing.
    EXPECT_EQ(ui_.ui.toasts.size(), 1);
}

TEST_F(LoginFlowTest, PhoneLoginFailures)
{
    // A wrong code: the login centre's message, no companies.
    ASSERT_TRUE(run(LoginUtil::doSendCode(nullptr, kMobile)));
    EXPECT_FALSE(run(LoginUtil::phoneLogin(nullptr, kMobile, "000000")));
    EXPECT_EQ(ui_.ui.toasts.size(), 1);

    // An empty company list is a list.
    Fault empty;
    empty.status = 200;
    empty.body = R"({"code":200,"data":{"data":[]}})";
    sim().setFault("/api/getLoginUser", empty);
    auto none = run(LoginUtil::phoneLogin(nullptr, kMobile, "123456"));
    // No value means the look-up failed, while an empty vector means it found no company. The
    // assertion keeps the two apart and guards the access below.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(LoginFlowTest, MobileIsCheckedBeforeItJoinsThePath)
{
    // Each entry breaks one rule or more: ten digits, twelve digits, a path, the right length with
    // a "?" at the end, and eleven digits that start with 2.
    for (const char* bad : {"", "1380013800", "138001380001", "../../sale/x", "1380013800?", "23800138000"}) {
        SCOPED_TRACE(bad);
        ui_.ui.toasts.clear();
        EXPECT_FALSE(run(LoginUtil::doSendCode(nullptr, QString::fromUtf8(bad))));
        EXPECT_EQ(ui_.ui.toasts, QStringList{"请输入正确的手机号"});
    }
    // Counted over the whole loop: each bad number was turned down before anything was sent.
    EXPECT_TRUE(sim().requests().empty());
}

TEST_F(LoginFlowTest, LogoutBlanksOnlyTheSecrets)
{
    loginAs();
    bool called = false;
    // The callback writes to a local by reference, which holds because run returns before the
    // local goes out of scope.
    run(LoginCenter::loginOut([&] { called = true; }));
    EXPECT_TRUE(called);
    const auto user = settings::SpTool::getLoginUser();
    // A missing value and an empty one both count as blanked.
    EXPECT_TRUE(user.authorization.value_or(QString()).isEmpty());
    EXPECT_TRUE(user.pwd.value_or(QString()).isEmpty());
    EXPECT_EQ(user.company, QStringLiteral("演示超市"));
    EXPECT_EQ(user.requestUrl, simUrl());

    LoginUtil::loginOut(nullptr);
    // The count covers both log-outs, so only one of the two calls opened the login screen.
    EXPECT_EQ(ui_.ui.loginScreens, 1);
}

TEST_F(LoginFlowTest, TokenPayloadFailures)
{
    struct Case {
        const char* token;
        const char* message;
    };
    // The first token has two parts instead of three. The second has a payload of 13 characters,
    // one more than three groups of four, a length that no base64 text can have.
    const Case cases[] = {
        {"a.b", "登录中心验证异常，请稍候再试"},
        {"a.eyJhYmMiOjF9a.c", "Illegal base64url string!\""},
        {"a.WzFd.c", "登录中心异常，请稍候再试"}, // [1]: not an object
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        try {
            JWTUtils::parseJwt(QString::fromLatin1(c.token));
            // Reached only if parsing returns normally. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "no failure";
        } catch (const settings::PreferenceError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // {"sub":1}: no profile claim.
    EXPECT_FALSE(JWTUtils::parseJwt(QStringLiteral("a.eyJzdWIiOjF9.c")).has_value());
}

TEST_F(LoginFlowTest, LoginCentreTimeOutIsShownOnceAndTheCallEnds)
{
    // A reference to the one shared configuration, so the shortened timeout would reach later
    // tests too unless it is put back.
    auto& config = HttpClientManager::instance().config();
    const int saved = config.receiveTimeout;
    config.receiveTimeout = 300;
    Fault slow;
    slow.status = 200;
    slow.body = R"({"code":200,"data":{}})";
    // Ten times the 300 ms limit, so the timeout comes well before the answer.
    slow.delayMs = 3000;
    sim().setFault("/app/login", slow);
    const auto outcome = run(LoginUtil::accountLogin(nullptr, kCompany, "zhangsan", "demo123"));
    // Restored right after the call, before any check looks at the result.
    config.receiveTimeout = saved;
    EXPECT_EQ(outcome, LoginUtil::Outcome::Failed);
    EXPECT_EQ(ui_.ui.toasts, QStringList{"网络连接超时,请检查网络再次重试！"});
    // The loading display must be closed on the timeout path too, or it would stay over the
    // screen.
    EXPECT_TRUE(ui_.ui.openLoadings.empty());
    EXPECT_TRUE(settings::SpTool::getLoginUser().isEmpty());
}
