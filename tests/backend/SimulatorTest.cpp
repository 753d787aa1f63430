// The simulator's own rules that the till's tests rely on: which tokens open
// the tenant calls, and a data file that keeps its rows between runs.
#include "SimFixture.h"

#include "backendsim/Store.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>

using namespace backend;

namespace {

// Sends one GET with the given token through the till's own HttpClientManager and reduces the
// outcome to a number: 200 for an ok result, the reply's status for a failure that carries a
// reply, and -1 when there was no reply. A test that expects 401 therefore cannot pass on a failed
// connection.
int statusWithToken(const QString& base, const std::string& token)
{
    HttpClientManager::Call c;
    c.url = base + "/sale/";
    c.path = "shopsale/systemConfig/getPermission";
    c.method = NetMethod::GET;
    c.isLoading = false;
    c.headers = {{"authorization", QByteArray::fromStdString(token)}};
    auto r = testsupport::waitFor(HttpClientManager::instance().request(std::move(c)));
    if (r.ok())
        return 200;
    return r.error().reply ? r.error().reply->status : -1;
}

} // namespace

using SimulatorTest = SimTest;

TEST_F(SimulatorTest, TenantCallsNeedAValidToken)
{
    const std::string good = sim().issueToken("100001", "200001");
    std::string tampered = good;
    // The replacement depends on the last character so that the token is sure to change: a token
    // ending in 'A' gets 'B', one with another ending gets 'A'.
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
    // Set between the two issueToken calls on purpose. The token issued from here on is already
    // past its life, while the one issued before must still give 200 in the table below.
    sim().setTokenLifetime(-1);
    const std::string expired = sim().issueToken("100001", "200001");

    struct Case {
        const char* name;
        std::string token;
        int status;
    };
    const Case cases[] = {
        {"valid", good, 200},  {"tampered signature", tampered, 401}, {"expired", expired, 401},
        {"garbage", "x.y.z", 401}, {"none", "", 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusWithToken(simUrl(), c.token), c.status);
    }
    // Has to come after the loop, which needs the good token to work. The same unaltered,
    // unexpired token is then refused.
    sim().revokeTokens();
    EXPECT_EQ(statusWithToken(simUrl(), good), 401);
    // Every request was recorded, refused ones too.
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/systemConfig/getPermission").size(), std::size(cases) + 1);
}

// A fault for one page of a list: only the requests whose body holds its
// text get it, the others are answered as usual and leave its count alone.
TEST_F(SimulatorTest, AFaultWithABodyTextAppliesOnlyToRequestsHoldingIt)
{
    const std::string token = sim().issueToken("100001", "200001");
    // Maps the outcome to a number as statusWithToken does. The page goes into the JSON body,
    // which is the text the fault is matched against.
    const auto statusOfPage = [&](int page) {
        HttpClientManager::Call c;
        c.url = simUrl() + "/sale/";
        c.path = "shopsale/posptype/getUnitList";
        c.isLoading = false;
        c.data = core::Json{{"pageIndex", page}, {"pageSize", 2000}};
        c.headers = {{"authorization", QByteArray::fromStdString(token)}};
        auto r = testsupport::waitFor(HttpClientManager::instance().request(std::move(c)));
        if (r.ok())
            return 200;
        return r.error().reply ? r.error().reply->status : -1;
    };
    backendsim::Fault third;
    third.status = 503;
    // Matched as plain text, so it must be written as the body is serialised, with no space after
    // the colon. It would also match page 30, but this test asks for pages 1 to 3 only.
    third.whenBodyHas = R"("pageIndex":3)";
    third.times = 1;
    sim().setFault("/sale/shopsale/posptype/getUnitList", third);
    // Pages 1 and 2 go first: if they used up the fault's single time, the first request for page
    // 3 would give 200 instead of 503.
    EXPECT_EQ(statusOfPage(1), 200);
    EXPECT_EQ(statusOfPage(2), 200);
    EXPECT_EQ(statusOfPage(3), 503);
    EXPECT_EQ(statusOfPage(3), 200); // its one time is used
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/posptype/getUnitList").size(), 4u);
}

TEST(SimulatorDataFileTest, KeepsItsRowsAndIsSeededOnce)
{
    // Declared before the simulators, so the folder is removed only after they are destroyed.
    QTemporaryDir dir;
    backendsim::Options o;
    o.dataFile = (dir.path() + "/sim.db").toStdString();
    {
        // The inner block destroys the first simulator before the second is built on the same
        // path, so what the second one reads has to come from the file.
        backendsim::Simulator first(o);
        first.exec("UPDATE account SET password_expired = 1 WHERE user = 'lisi'");
    }
    backendsim::Simulator second(o);
    long long companies = 0, expired = 0;
    second.withStore([&](backendsim::Store& s) {
        companies = s.query("SELECT COUNT(*) AS n FROM company").at(0)["n"].get<long long>();
        expired = s.query("SELECT password_expired FROM account WHERE user = 'lisi'").at(0)["password_expired"].get<long long>();
    });
    // Two companies and the changed flag together rule out a second seeding: added rows would
    // raise the count, and rows written afresh would lose the 1 set by the first run.
    EXPECT_EQ(companies, 2);
    EXPECT_EQ(expired, 1);
}

namespace {

// Writes the demo data files into a folder: `files` maps a file name to its
// text; the other files are empty objects.
void writeDemoData(const QString& dir, const std::map<std::string, std::string>& files)
{
    for (const char* name : {"companies.json", "goods.json", "promotions.json", "members.json", "bills.json",
                             "channel.json", "points.json"}) {
        QFile f(dir + "/" + name);
        // ASSERT_TRUE leaves only this helper, which has to return void for it. The calling test
        // carries on after such a failure.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        auto it = files.find(name);
        f.write(it == files.end() ? "{}" : it->second.c_str());
    }
}

// One company whose account is tied to its employee by etypeId 290001. The test below reads back
// its profileId and name.
const char* kOneCompany = R"({"companies":[{"profileId":"190001","name":"测试商店","productId":7,
  "employees":[{"etypeId":"290001","fullname":"赵六","usercode":"T001","mobile":null}],
  "accounts":[{"user":"zl","etypeId":"290001","password":"pw1","mobile":null,"admin":false}],
  "stores":[],"employeeStores":[]}]})";

} // namespace

TEST(SimulatorDemoDataTest, IsReadFromTheGivenFolder)
{
    QTemporaryDir dir;
    writeDemoData(dir.path(), {{"companies.json", kOneCompany}});
    backendsim::Options o;
    o.demoDataDir = dir.path().toStdString();
    backendsim::Simulator sim(o);
    backendsim::Store::Json companies;
    sim.withStore([&](backendsim::Store& s) { companies = s.query("SELECT profile_id, name FROM company"); });
    // Comparing the whole dump shows two things: the row came from the folder, and no other
    // company was seeded beside it.
    EXPECT_EQ(companies.dump(), R"([{"profile_id":"190001","name":"测试商店"}])");
}

TEST(SimulatorDemoDataTest, AFaultyFolderIsReportedAndSeedsNothing)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        // False leaves the folder without any file. True with an empty map would be a different
        // case: seven files, each a valid empty object.
        bool writeFiles;
        const char* inMessage;
    };
    const Case cases[] = {
        {"no files", {}, false, "companies.json"},
        {"not JSON", {{"goods.json", "{\"goods\": ["}}, true, "goods.json"},
        {"a key in two files", {{"goods.json", R"({"cards":[]})"}, {"members.json", R"({"cards":[]})"}}, true, "cards"},
        // The second company lacks its name: the first is not kept either.
        {"a faulty record",
         {{"companies.json", R"({"companies":[{"profileId":"190001","name":"甲","productId":1},{"profileId":"190002","productId":1}]})"}},
         true, "name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so neither the demo files nor sim.db of one case can affect
        // the next.
        QTemporaryDir dir;
        if (c.writeFiles)
            writeDemoData(dir.path(), c.files);
        backendsim::Options o;
        o.demoDataDir = dir.path().toStdString();
        o.dataFile = (dir.path() + "/sim.db").toStdString();
        try {
            backendsim::Simulator sim(o);
            // Reached only when the constructor did not throw. ADD_FAILURE records the failure
            // without throwing here, so the handler below is not entered by it.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
        }
        // The constructor may give up before or after it creates the data file, and both are
        // accepted. If the file exists, it is opened again to look for leftover rows.
        if (QFile::exists(dir.path() + "/sim.db")) {
            backendsim::Store store((dir.path() + "/sim.db").toStdString());
            // The table is looked up first because a query on a missing table would be an error;
            // the || skips the second query when there is no company table.
            EXPECT_TRUE(store.query("SELECT name FROM sqlite_master WHERE name = 'company'").empty()
                        || store.query("SELECT 1 FROM company").empty());
        }
    }
}
