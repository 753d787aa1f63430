// The tenant calls of the login flow against the simulator.
#include "SimFixture.h"

#include "backend/EncryptionTool.h"
#include "backend/ShopConfigModel.h"
#include "backend/StoreModel.h"
#include "backendsim/Store.h"

#include <QRegularExpression>

using namespace backend;

// Logs in before each test, after the base fixture is set up. The calls take no user argument, so
// they depend on the stored login: the store list, for example, puts employee id 200001 at the end
// of its path.
class TenantCallsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
};

TEST_F(TenantCallsTest, StoreListAndFullStore)
{
    auto stores = run(StoreModel::getStoreList(nullptr));
    ASSERT_TRUE(stores.ok());
    ASSERT_EQ(stores.value().size(), 2u);
    EXPECT_EQ(stores.value()[0].otypeId, QStringLiteral("300001"));
    EXPECT_EQ(stores.value()[1].fullname, QStringLiteral("演示超市二店"));
    // The target is read right after the call because back() is simply the latest recorded
    // request.
    EXPECT_EQ(sim().requests().back().target, "/sale/shopsale/store/getStoreNameList/200001");

    auto full = run(StoreModel::getStoreInfo(nullptr, QStringLiteral("300002")));
    ASSERT_TRUE(full.ok());
    // The store id is the whole body, with no quotes or object around it.
    EXPECT_EQ(sim().requests().back().body, "300002");
    EXPECT_EQ(full.value().cashiers.size(), 1u);
    ASSERT_TRUE(full.value().paywayList);
    EXPECT_EQ(full.value().paywayList->size(), 3u);
    EXPECT_EQ(full.value().ktypeId, QStringLiteral("600002"));

    // An unknown id gives a failed result with the simulator's own message, not an ok result
    // holding an empty store.
    auto missing = run(StoreModel::getStoreInfo(nullptr, QStringLiteral("999")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "门店不存在");
}

TEST_F(TenantCallsTest, StoreListWithoutStoresOrData)
{
    // With no rows left in employee_store the call still succeeds, and its list is empty.
    sim().exec("DELETE FROM employee_store");
    auto none = run(StoreModel::getStoreList(nullptr));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());

    // A fault need not be an error: with status 200 it replaces the usual reply by this body. A
    // null list under code 200 must be read as an empty list, not as a failure.
    backendsim::Fault noData;
    noData.status = 200;
    noData.body = R"({"code":200,"data":null})";
    sim().setFault("/sale/shopsale/store/getStoreNameList/200001", noData);
    auto empty = run(StoreModel::getStoreList(nullptr));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().empty());
}

// Offline nothing is sent and only the request entry's notice is shown: the
// store list is empty, the login record counts as not updated, and every
// call that cannot go on without a reply fails with the refusal.
TEST_F(TenantCallsTest, OfflineCallsGiveTheirOwnOutcome)
{
    // Starts the record afresh, so that the check for no requests at the end speaks of the offline
    // calls alone.
    sim().clearRequests();
    OfflineMode::setOffline(true);
    // addPosErrorLog gives no result at all without a context object, so it needs a real one here
    // to reach the offline refusal.
    QObject screen;

    auto stores = run(StoreModel::getStoreList(nullptr));
    ASSERT_TRUE(stores.ok());
    EXPECT_TRUE(stores.value().empty());
    auto updated = run(StoreModel::updateLoginRecord(nullptr));
    ASSERT_TRUE(updated.ok());
    EXPECT_FALSE(updated.value());

    EXPECT_TRUE(run(StoreModel::getStoreInfo(nullptr, QStringLiteral("300001"))).isOfflineRefusal());
    EXPECT_TRUE(run(StoreModel::getLoginRecord(nullptr)).isOfflineRefusal());
    EXPECT_TRUE(run(ShopConfigModel::getModelSwitchAndVersion(nullptr)).isOfflineRefusal());
    EXPECT_TRUE(run(ShopConfigModel::getSysConfigAndPermission(nullptr)).isOfflineRefusal());
    EXPECT_TRUE(run(ShopConfigModel::registerLoginUsing(nullptr)).isOfflineRefusal());
    auto logged = run(ShopConfigModel::addPosErrorLog(&screen, QStringLiteral("x")));
    ASSERT_TRUE(logged.has_value());
    EXPECT_TRUE(logged->isOfflineRefusal());

    EXPECT_TRUE(sim().requests().empty());
    // One notice for each of the eight calls above, including the store list and the login record
    // update, which report success to their callers.
    EXPECT_EQ(ui_.ui.toasts, QStringList(8, QString::fromUtf8(kOfflineMessage)));
}

// The stored employee id becomes part of a request path, so one with slashes, dots or a question
// mark could lead to another address. The call must fail before anything is sent. pathSegment is
// checked on its own as well: it turns "/" into %2F and "?" into %3F.
TEST_F(TenantCallsTest, EmployeeIdThatIsNoPlainIdNeverReachesThePath)
{
    settings::LoginUserModel user = settings::SpTool::getLoginUser();
    user.employeeId = QStringLiteral("1/../../x?y");
    run(settings::SpTool::saveLoginUser(user));
    auto r = run(StoreModel::getStoreList(nullptr));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(sim().requests().empty());
    EXPECT_EQ(HttpUtil::pathSegment(QStringLiteral("a/b?c")), "a%2Fb%3Fc");
}

TEST_F(TenantCallsTest, LoginRecordInsertAndUpdate)
{
    // getLoginRecord takes no ids, so the store and the cashier have to be saved first; the record
    // is then expected to name both.
    auto stores = run(StoreModel::getStoreInfo(nullptr, QStringLiteral("300001")));
    ASSERT_TRUE(stores.ok());
    run(settings::SpTool::saveStoreInfo(stores.value()));
    // Takes the second cashier, 400002, so the test would notice a record that just used the first
    // one in the list.
    run(settings::SpTool::saveCashierInfo(stores.value().cashiers.at(1)));

    auto record = run(StoreModel::getLoginRecord(nullptr));
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.value().otypeId, QStringLiteral("300001"));
    EXPECT_EQ(record.value().cashierId, QStringLiteral("400002"));
    // Only the form of the time can be checked, as its value changes with each run. A missing time
    // becomes an empty text, which fails the match instead of throwing.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(record.value().loginTime.value_or(QString()))
                    .hasMatch());
    const auto sent = sim().requestsTo("/sale/shopsale/shiftchanges/insertLoginRecord").at(0).json();
    // The keys are collected in the order the object yields them and compared as a list, so a
    // change in field order fails the test just as a missing or extra field does.
    std::vector<std::string> keys;
    for (auto it = sent.begin(); it != sent.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"otypeId", "etypeId", "cashierId", "loginTime", "shiftChanged", "clientType"}));
    EXPECT_EQ(sent["etypeId"], "0");
    EXPECT_EQ(sent["clientType"], 1);

    // True here means that the record inserted above was closed; the same call again finds none
    // open and gives false.
    auto updated = run(StoreModel::updateLoginRecord(nullptr));
    ASSERT_TRUE(updated.ok());
    EXPECT_TRUE(updated.value());
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/shiftchanges/updateLoginRecord").at(0).json()["loginTime"], "");
    // Nothing left open to close.
    auto again = run(StoreModel::updateLoginRecord(nullptr));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value());
}

TEST_F(TenantCallsTest, VersionPermissionAndBackOffice)
{
    auto version = run(ShopConfigModel::getModelSwitchAndVersion(nullptr));
    ASSERT_TRUE(version.ok()) << version.error().message.toStdString();
    EXPECT_EQ(version.value().employeeInfo.usercode, QStringLiteral("E001"));
    // The version call shows one loading text. The count is compared again after the permission
    // call, where it must still be 1.
    EXPECT_EQ(ui_.ui.loadingTexts.size(), 1);

    auto permission = run(ShopConfigModel::getSysConfigAndPermission(nullptr));
    ASSERT_TRUE(permission.ok()) << permission.error().message.toStdString();
    ASSERT_TRUE(permission.value().permissions);
    EXPECT_EQ((*permission.value().permissions)["recordsheetSaleBillview"], true);
    ASSERT_TRUE(permission.value().systemConfig);
    EXPECT_EQ((*permission.value().systemConfig)["userInfo"]["fullname"], "张三");
    // Saving puts the fetched configuration into the settings, and the next line reads it back
    // from there to show that the values survive the way through storage.
    run(ShopConfigModel::saveAllSystemConfig(permission.value().systemConfig));
    EXPECT_EQ(settings::SpTool::getSystemConfig().sysDigitalTotal, 2);
    // No loading dialog for the permission call.
    EXPECT_EQ(ui_.ui.loadingTexts.size(), 1);

    auto office = run(ShopConfigModel::registerLoginUsing(nullptr));
    ASSERT_TRUE(office.ok());
    EXPECT_TRUE((*office.value().data)["accessToken"].is_string());
    // The back-office token stays out of the log.
    EXPECT_FALSE(logLines.join('\n').contains(QString::fromStdString((*office.value().data)["accessToken"].get<std::string>())));
}

TEST_F(TenantCallsTest, ErrorLogNeedsAContextAndSendsTheTextUnchanged)
{
    // Without a context the result is an empty optional, which callers must tell apart from a
    // failed call. Nothing is sent.
    EXPECT_FALSE(run(ShopConfigModel::addPosErrorLog(nullptr, QStringLiteral("x"))).has_value());
    EXPECT_TRUE(sim().requests().empty());

    QObject screen;
    // The outer quotes and the backslashes belong to the text: it is a JSON string that itself
    // holds JSON. It must arrive byte for byte, so encoding it once more on the way would fail the
    // check.
    const QString wire = QStringLiteral(R"("{\"proflileId\":\"100001\",\"debug\":\"false\"}")");
    auto r = run(ShopConfigModel::addPosErrorLog(&screen, wire));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->ok());
    EXPECT_EQ(sim().requests().back().body, wire.toStdString());
    EXPECT_TRUE(ui_.ui.loadingTexts.isEmpty());
    int stored = 0;
    // Counting the stored rows shows that the simulator accepted the log, beyond having received a
    // request.
    sim().withStore([&](backendsim::Store& s) { stored = static_cast<int>(s.query("SELECT body FROM error_log").size()); });
    EXPECT_EQ(stored, 1);
}

TEST_F(TenantCallsTest, MessagesWaitForTheScreen)
{
    // A screen that is gone by the time the failure arrives is not toasted.
    backendsim::Fault refused;
    refused.status = 200;
    // The failure is in the envelope, not in the HTTP status: the reply is a 200 whose code is
    // 500.
    refused.body = R"({"code":500,"message":"单据已删除"})";
    // The delay keeps the reply back until the screen has been destroyed below.
    refused.delayMs = 200;
    sim().setFault("/sale/shopsale/test/call", refused);
    auto screen = std::make_unique<QObject>();
    auto task = HttpUtil::request(screen.get(), "shopsale/test/call");
    // Destroys the context while the request is under way. The result must still carry the message
    // for the caller; only the toast is dropped.
    screen.reset();
    auto r = run(std::move(task));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "单据已删除");
    EXPECT_TRUE(ui_.ui.toasts.isEmpty());
}

TEST(EncryptionToolTest, Digests)
{
    EXPECT_EQ(EncryptionTool::md5FromString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(EncryptionTool::md5FromString("中"), "aed1dfbc31703955e64806b799b67645");

    const QString a = EncryptionTool::offlineEnCodeMD5("demo123", "演示超市", "zhangsan", 1000);
    const QString b = EncryptionTool::offlineEnCodeMD5("demo123", "演示超市", "zhangsan", 1000);
    // The same input gives a different text each time, so a stored value cannot be checked by
    // encoding again and comparing. offlineVerify has to do it, and accepts both texts.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith("pbkdf2-sha256$1000$"));
    EXPECT_FALSE(a.contains("demo123"));
    for (const QString& v : {a, b})
        EXPECT_TRUE(EncryptionTool::offlineVerify("demo123", "演示超市", "zhangsan", v));
    // One input is changed at a time, first the password and then the user name, so each is shown
    // to count by itself.
    EXPECT_FALSE(EncryptionTool::offlineVerify("demo124", "演示超市", "zhangsan", a));
    EXPECT_FALSE(EncryptionTool::offlineVerify("demo123", "演示超市", "lisi", a));
    // A bare run of hex digits without the pbkdf2-sha256 prefix is refused, and so, on the next
    // line, is a text with the prefix but a count that is no number. Both give false rather than
    // an exception.
    EXPECT_FALSE(EncryptionTool::offlineVerify("demo123", "演示超市", "zhangsan", "e10adc3949ba59abbe56e057f20f883e"));
    EXPECT_FALSE(EncryptionTool::offlineVerify("demo123", "演示超市", "zhangsan", "pbkdf2-sha256$x$$"));
}
