/*
 * Exercises the login side of SpTool: a saved login is split, with its plain fields going to the
 * preferences file and its token, password and session ids to one CredentialStore entry, and
 * getLoginUser joins them again. Saved ids also form the keys under which store, cashier, shift
 * and promotion data are kept, so a test saves a login before it uses those. Asynchronous calls
 * are coroutines that waitFor drives to their end, and reopen followed by loadCredentials stands
 * for a new run of the program.
 */
#include "StoreFixture.h"

#include "settings/CredentialStore.h"
#include "settings/PreferenceError.h"
#include "settings/SpTool.h"

#include <QTest>
#include <QCoro/QCoroTask>
#include <dlfcn.h>

using core::Json;
using settings::CredentialStore;
using settings::LoginUserModel;
using settings::PreferenceError;
using settings::SpCustomUtil;
using settings::SpTool;

namespace {

// Token segments use the URL alphabet without padding, so a decoder has to restore it from the
// length. The five bytes of "[1,2]", for example, give seven characters here instead of eight.
QByteArray b64url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A token whose payload carries the profile claim as the back end sends it:
// the JSON text of the profile.
QString tokenFor(const Json& profile)
{
    // dump() makes the claim a JSON string inside the JSON payload, so a reader parses twice:
    // first the payload, then the text of its profile member.
    Json payload = {{"profile", profile.dump()}, {"exp", 1999999999}};
    return QString::fromLatin1(b64url("{\"alg\":\"HS256\"}") + "." + b64url(QByteArray::fromStdString(payload.dump()))
                               + "." + b64url("signature"));
}

// The ids here and in the token must agree, because the tests expect keys built from them, such as
// 100_7. The secret values are distinctive texts so that a search through a file's raw bytes
// cannot match by chance.
LoginUserModel demoUser()
{
    LoginUserModel u;
    u.company = "演示公司";
    u.user = "cashier1";
    u.profileId = "100";
    u.employeeId = "7";
    u.requestUrl = "http://127.0.0.1:18080/sale";
    u.productId = 88;
    u.pwd = "s3cret-pass";
    // The back end's profile claim carries the session ids as well.
    u.authorization = tokenFor({{"profileId", "100"}, {"employeeId", "7"}, {"qxrSessionId", "sess-4711"}, {"redisKey", "rk-0815"}});
    u.qxrSessionId = "sess-4711";
    u.redisKey = "rk-0815";
    return u;
}

// The id supplies the second half of the store key, 100_55, and the tail of the shift key.
settings::StoreInfo demoStore(const char* otypeId = "55")
{
    settings::StoreInfo s;
    s.otypeId = QString::fromLatin1(otypeId);
    s.fullname = "一号店";
    return s;
}

// The id lands in the middle of the shift key: profile 100, cashier 3 and store 55 give 100355.
settings::StoreCashier demoCashier(const char* id = "3")
{
    settings::StoreCashier c;
    c.id = QString::fromLatin1(id);
    return c;
}

// waitFor never returns from a task that throws; this turns the failure into
// its message.
QCoro::Task<QString> failureOf(QCoro::Task<void> task)
{
    // An exception thrown in the task surfaces at the co_await, so the handler has to be inside
    // this coroutine. Only PreferenceError becomes a message; another exception type still leaves
    // through the returned task.
    try {
        co_await task;
    } catch (const PreferenceError& e) {
        co_return e.message();
    }
    // An empty string means the task finished without a failure.
    co_return QString();
}

// Must match the key SpTool builds, since tests read and write the entry directly. The user name
// is a separate literal because a hex escape takes in every hex digit after it: joined to the
// name, \x1f would also swallow its "ca".
QString demoCredentialKey() { return QStringLiteral("login\x1f演示公司\x1f") + "cashier1"; }

// While it lives, the credential store refuses every write, as a locked or
// failing Secret Service does.
struct RefusingSecretService {
    // The hook is global to CredentialStore, so it is tied to a scope: the destructor lifts it
    // even when a failed ASSERT returns early, and later tests can write again.
    RefusingSecretService()
    {
        CredentialStore::setWriteRefusalForTesting([](const QString&) { return true; });
    }
    ~RefusingSecretService() { CredentialStore::setWriteRefusalForTesting({}); }
};

} // namespace

using SpToolLogin = StoreTest;

TEST_F(SpToolLogin, BeforeLoginTheKeysCarryNullParts)
{
    // Missing ids are written into the key as the text null instead of raising an error.
    EXPECT_EQ(SpTool::loginKey(), QStringLiteral("null_null"));
    EXPECT_EQ(SpTool::loginStoreKey(), QStringLiteral("null_null"));
    EXPECT_TRUE(SpTool::getLoginUser().isEmpty());
    // With no login this throws, whereas after a login with no saved cashier it returns a record
    // without an id.
    EXPECT_THROW(SpTool::getCashierInfo(), PreferenceError);
    EXPECT_THROW(SpTool::getPromotionList(), PreferenceError);
}

TEST_F(SpToolLogin, SavedUserKeepsItsSecretsOutOfBothFiles)
{
    const LoginUserModel user = demoUser();
    testsupport::waitFor(SpTool::saveLoginUser(user));
    EXPECT_TRUE(SpTool::secretsKept());

    const LoginUserModel back = SpTool::getLoginUser();
    EXPECT_EQ(back.authorization, user.authorization);
    EXPECT_EQ(back.pwd, user.pwd);
    EXPECT_EQ(back.qxrSessionId, user.qxrSessionId);
    EXPECT_EQ(back.redisKey, user.redisKey);
    EXPECT_EQ(back.requestUrl, user.requestUrl);
    EXPECT_EQ(SpTool::loginKey(), QStringLiteral("100_7"));
    // The profile claim is kept without the session ids it came with.
    EXPECT_EQ(SpCustomUtil::getString("profile"), QStringLiteral(R"({"profileId":"100","employeeId":"7"})"));

    // Writes the backup first, so that the loop has both files to search.
    testsupport::waitFor(SpCustomUtil::backupPreferences());
    for (const QString& path : {SpCustomUtil::preferencesPath(), SpCustomUtil::backupPath()}) {
        const QByteArray bytes = readFile(path);
        // Proves that the file was read and holds the login. Without it, the searches for absent
        // text would also pass on an empty or unreadable file.
        ASSERT_TRUE(bytes.contains("cashier1")) << path.toStdString();
        EXPECT_FALSE(bytes.contains("s3cret-pass")) << path.toStdString();
        EXPECT_FALSE(bytes.contains(user.authorization->toUtf8())) << path.toStdString();
        EXPECT_FALSE(bytes.contains("authorization")) << path.toStdString();
        EXPECT_FALSE(bytes.contains("sess-4711")) << path.toStdString();
        EXPECT_FALSE(bytes.contains("rk-0815")) << path.toStdString();
    }

    // They are in the credential store, where a new run finds them.
    auto found = testsupport::waitFor(CredentialStore::read(demoCredentialKey()));
    ASSERT_EQ(found.status, CredentialStore::Status::Ok);
    // One entry holds the four secrets together, so each is looked for inside its text instead of
    // being compared with the whole.
    for (const QString& secret : {*user.pwd, *user.authorization, *user.qxrSessionId, *user.redisKey})
        EXPECT_TRUE(found.secret.contains(secret)) << secret.toStdString();
    reopen();
    // The result tells whether a kept login was found: true here, false for a profile that has
    // none.
    EXPECT_TRUE(testsupport::waitFor(SpTool::loadCredentials()));
    EXPECT_EQ(SpTool::getLoginUser().authorization, user.authorization);
    EXPECT_EQ(SpTool::getLoginUser().qxrSessionId, user.qxrSessionId);
    EXPECT_EQ(SpTool::getLoginUser().redisKey, user.redisKey);

    // Logout empties them all, here and in the credential store.
    testsupport::waitFor(SpTool::clearLoginSecrets());
    // These fields are optionals, and an optional without a value does not equal QString(). The
    // token and password must therefore be present but empty, while the session ids below have no
    // value at all.
    EXPECT_EQ(SpTool::getLoginUser().authorization, QString());
    EXPECT_EQ(SpTool::getLoginUser().pwd, QString());
    EXPECT_FALSE(SpTool::getLoginUser().qxrSessionId.has_value());
    EXPECT_FALSE(SpTool::getLoginUser().redisKey.has_value());
    EXPECT_EQ(SpTool::getLoginUser().user, QStringLiteral("cashier1"));
    EXPECT_EQ(testsupport::waitFor(CredentialStore::read(demoCredentialKey())).status, CredentialStore::Status::NotFound);
}

// A profile without a kept login reads nothing from the credential store
// at start-up; the store's client library is loaded meanwhile on a worker,
// so the login's first write does not load it on the event loop. (Run
// alone, before anything else used the store.)
TEST_F(SpToolLogin, AProfileWithoutAKeptLoginLoadsTheCredentialClientAhead)
{
#if !defined(Q_OS_LINUX)
    GTEST_SKIP() << "the Secret Service client is a Linux library";
#endif
    EXPECT_FALSE(testsupport::waitFor(SpTool::loadCredentials()));
    const auto loaded = [] {
        // RTLD_NOLOAD yields a handle only if the library is already in the process, so the probe
        // cannot cause the load it is looking for. A handle it does get adds a reference, which
        // dlclose gives back.
        void* handle = dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    };
    // The load runs on a worker and may finish after loadCredentials returns, so this polls while
    // events are processed instead of checking once.
    EXPECT_TRUE(QTest::qWaitFor(loaded));
}

TEST_F(SpToolLogin, SessionIdsLeftInTheFileByAnEarlierVersionMoveToTheCredentialStore)
{
    // What an earlier version left: the session ids in the file, only the
    // token and password in the credential store.
    const LoginUserModel user = demoUser();
    // The ids are planted in two places, this record and the profile claim below, and both must be
    // rid of them for the byte searches at the end to pass.
    Json record = user.toJson();
    record["qxrSessionId"] = "sess-4711";
    record["redisKey"] = "rk-0815";
    ASSERT_TRUE(testsupport::waitFor(SpCustomUtil::putString("login_user", QString::fromStdString(record.dump()))));
    ASSERT_TRUE(testsupport::waitFor(SpCustomUtil::putString(
        "profile", R"({"profileId":"100","employeeId":"7","qxrSessionId":"sess-4711","redisKey":"rk-0815"})")));
    // The entry lacks the session ids, so loading has to merge those from the file into it while
    // keeping the token and password already there.
    Json entry = {{"authorization", user.authorization->toStdString()}, {"pwd", user.pwd->toStdString()}};
    ASSERT_TRUE(testsupport::waitFor(CredentialStore::write(demoCredentialKey(), QString::fromStdString(entry.dump()))));

    reopen();
    EXPECT_TRUE(testsupport::waitFor(SpTool::loadCredentials()));
    EXPECT_EQ(SpTool::getLoginUser().qxrSessionId, QStringLiteral("sess-4711"));
    EXPECT_EQ(SpTool::getLoginUser().redisKey, QStringLiteral("rk-0815"));
    EXPECT_EQ(SpTool::getLoginUser().authorization, user.authorization);
    // Read straight after loadCredentials, so the file must have been rewritten by the time that
    // task ends.
    const QByteArray bytes = readFile(SpCustomUtil::preferencesPath());
    ASSERT_TRUE(bytes.contains("cashier1"));
    EXPECT_FALSE(bytes.contains("sess-4711"));
    EXPECT_FALSE(bytes.contains("rk-0815"));
    EXPECT_TRUE(testsupport::waitFor(CredentialStore::read(demoCredentialKey())).secret.contains("sess-4711"));
}

TEST_F(SpToolLogin, RefusedCredentialWriteIsReported)
{
    const LoginUserModel user = demoUser();
    {
        // The refusal lasts for this block only. The same save is repeated after it, when the
        // store accepts writes again.
        RefusingSecretService refusing;
        testsupport::waitFor(SpTool::saveLoginUser(user));
        EXPECT_FALSE(SpTool::secretsKept());
        // This run goes on with the secrets in memory; the file still holds none.
        EXPECT_EQ(SpTool::getLoginUser().authorization, user.authorization);
        EXPECT_EQ(SpTool::getLoginUser().pwd, user.pwd);
        const QByteArray bytes = readFile(SpCustomUtil::preferencesPath());
        ASSERT_TRUE(bytes.contains("cashier1"));
        EXPECT_FALSE(bytes.contains("s3cret-pass"));
        // Reads still work during the refusal, and NotFound shows that the refused save left no
        // entry behind.
        EXPECT_EQ(testsupport::waitFor(CredentialStore::read(demoCredentialKey())).status, CredentialStore::Status::NotFound);
    }
    // The next save that the store accepts clears the report.
    testsupport::waitFor(SpTool::saveLoginUser(user));
    EXPECT_TRUE(SpTool::secretsKept());
    EXPECT_EQ(testsupport::waitFor(CredentialStore::read(demoCredentialKey())).status, CredentialStore::Status::Ok);
}

TEST_F(SpToolLogin, TokenPayloadDecoding)
{
    // An empty token and the text null count as no token and give an empty result, not an
    // exception.
    EXPECT_EQ(SpTool::parseJwt(""), QString());
    EXPECT_EQ(SpTool::parseJwt("null"), QString());
    EXPECT_EQ(SpTool::decodeJWtAndUpdateUser(tokenFor({{"profileId", "9"}, {"adminStatus", true}})).profileId,
              QStringLiteral("9"));

    // The first two have two and four segments instead of three. "abcde" has five characters, one
    // more than a multiple of four, a length base64 never produces. The last two decode properly,
    // but one is an array and the other is not JSON, and both give the same message. Texts are
    // compared exactly, including the closing quote in the third.
    struct Case {
        QString token;
        QString message;
    } cases[] = {
        {"a.b", "登录中心验证异常，请稍候再试"},
        {"a.b.c.d", "登录中心验证异常，请稍候再试"},
        {"a.abcde.c", "Illegal base64url string!\""},
        {"a." + QString::fromLatin1(b64url("[1,2]")) + ".c", "登录中心异常，请稍候再试"},
        {"a." + QString::fromLatin1(b64url("not json")) + ".c", "登录中心异常，请稍候再试"},
    };
    for (const auto& c : cases) {
        try {
            SpTool::parseJwt(c.token);
            // Reached only if parseJwt returns normally. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "no failure for " << c.token.toStdString();
        } catch (const PreferenceError& e) {
            EXPECT_EQ(e.message(), c.message) << c.token.toStdString();
        }
    }
    // A payload without the profile claim cannot give a login user.
    EXPECT_THROW(SpTool::decodeJWtAndUpdateUser("a." + QString::fromLatin1(b64url("{}")) + ".c"), PreferenceError);
}

TEST_F(SpToolLogin, UndecodableTokenStoresNothing)
{
    LoginUserModel u = demoUser();
    // Two segments make decoding fail. Neither key may exist afterwards, so the token has to be
    // decoded before anything is written.
    u.authorization = "only.two";
    EXPECT_EQ(testsupport::waitFor(failureOf(SpTool::saveLoginUser(u))), QStringLiteral("登录中心验证异常，请稍候再试"));
    EXPECT_FALSE(SpCustomUtil::contains("login_user"));
    EXPECT_FALSE(SpCustomUtil::contains("profile"));
}

TEST_F(SpToolLogin, StoreAndCashierAreKeptPerLoginAndPerProfile)
{
    testsupport::waitFor(SpTool::saveLoginUser(demoUser()));
    EXPECT_FALSE(SpTool::getStoreInfo().has_value());
    EXPECT_FALSE(SpTool::getCashierInfo().id.has_value());

    // The checks follow at once, so saved values must be readable as soon as these calls return.
    // The store is filed under profile and employee, 100_7, but the cashier under profile 100
    // alone, so employees of one profile share it.
    SpTool::saveStoreInfo(demoStore());
    SpTool::saveCashierInfo(demoCashier());
    EXPECT_TRUE(SpCustomUtil::contains("100_7_STORE_INFO"));
    EXPECT_TRUE(SpCustomUtil::contains("100CASHIER_INFO"));
    EXPECT_EQ(SpTool::getStoreInfo()->fullname, QStringLiteral("一号店"));
    EXPECT_EQ(SpTool::loginStoreKey(), QStringLiteral("100_55"));
    EXPECT_EQ(SpTool::shiftKey(), QStringLiteral("100355"));

    // The stored text null reads as no cashier, just like a missing key.
    SpCustomUtil::putString("100CASHIER_INFO", "null");
    EXPECT_FALSE(SpTool::getCashierInfo().id.has_value());
}

TEST_F(SpToolLogin, ShiftStartFollowsTheLastShiftChange)
{
    testsupport::waitFor(SpTool::saveLoginUser(demoUser()));
    // Times are in milliseconds, so an hour is 60 * 60 * 1000 = 3,600,000.
    const long long login = 1'700'000'000'000LL;
    const long long hour = 3'600'000LL;
    SpTool::saveLoginTime(login);
    // Without a cash register there is no shift key: the login time.
    EXPECT_EQ(SpTool::getLoginTime(), login);

    SpTool::saveStoreInfo(demoStore());
    SpTool::saveCashierInfo(demoCashier());
    // A shift change 12 h 59 min before the login still counts as the start, and one 13 h before
    // does not, which fits a difference cut to whole hours with 12 as the highest accepted. Zero
    // means no shift change, so the login time is used.
    struct Case {
        long long shift;
        long long expected;
    } cases[] = {
        {0, login},
        {login - 12 * hour - 59 * 60'000, login - 12 * hour - 59 * 60'000},
        {login - 13 * hour, login},
        {login + 30 * hour, login + 30 * hour}, // after the login: a negative difference
    };
    for (const auto& c : cases) {
        // Each round overwrites the same key, 100355, so the cases do not build on one another.
        SpCustomUtil::putInt(SpTool::shiftKey(), c.shift);
        EXPECT_EQ(SpTool::getLoginTime(), c.expected) << c.shift;
    }
}

TEST_F(SpToolLogin, LogoutCleanUpRunsEveryStepEvenWithoutACashRegister)
{
    testsupport::waitFor(SpTool::saveLoginUser(demoUser()));
    SpTool::saveAutoLogin(true);
    SpTool::saveEtypeInfo("12", "张三");
    // The list starts with an entry so that the later "[]" proves it was reset. Clean-up leaves an
    // empty list under its key but removes the two config keys entirely.
    SpTool::savePromotionList({Json{{"id", "1"}}});
    SpCustomUtil::putString(SpTool::perLoginKey("tender_manage_config"), "{}");
    SpCustomUtil::putString(SpTool::perLoginKey("transfer_and_allocate_config"), "{}");

    // False reports that a step failed; the checks after it show that the other steps still took
    // effect.
    EXPECT_FALSE(testsupport::waitFor(SpTool::logoutCleanUp())); // the shift step cannot run
    EXPECT_FALSE(SpTool::getAutoLogin());
    EXPECT_EQ(SpTool::getEtypeId(), QString());
    EXPECT_EQ(SpTool::getEtypeName(), QString());
    EXPECT_EQ(SpCustomUtil::getString("100PROMOTION_LIST"), QStringLiteral("[]"));
    EXPECT_FALSE(SpCustomUtil::contains(SpTool::perLoginKey("tender_manage_config")));
    EXPECT_FALSE(SpCustomUtil::contains(SpTool::perLoginKey("transfer_and_allocate_config")));

    SpTool::saveStoreInfo(demoStore());
    SpTool::saveCashierInfo(demoCashier());
    // A value other than zero, so that reading 0 after the second clean-up shows the shift step
    // ran. That run also succeeds on settings the first one had already cleared.
    SpCustomUtil::putInt(SpTool::shiftKey(), 123);
    EXPECT_TRUE(testsupport::waitFor(SpTool::logoutCleanUp()));
    EXPECT_EQ(SpTool::getShiftChangesInfo(), 0);
}

TEST_F(SpToolLogin, InstallationSettingsHaveDefaults)
{
    EXPECT_EQ(SpTool::getLoginCenterUrl(), QStringLiteral("http://127.0.0.1:18080/"));
    EXPECT_EQ(SpTool::getBackOfficeUrl(), SpTool::kDefaultBackOfficeUrl);
    EXPECT_EQ(SpTool::getOfficialSiteUrl(), SpTool::kDefaultOfficialSiteUrl);
    EXPECT_EQ(SpTool::getSupportPhone(), SpTool::kDefaultSupportPhone);
    SpTool::saveLoginCenterUrl("https://login.example.cn");
    EXPECT_EQ(SpTool::getLoginCenterUrl(), QStringLiteral("https://login.example.cn"));
    // Saving an empty address brings back the default instead of leaving the setting blank.
    SpTool::saveLoginCenterUrl("");
    EXPECT_EQ(SpTool::getLoginCenterUrl(), SpTool::kDefaultLoginCenterUrl);
}
