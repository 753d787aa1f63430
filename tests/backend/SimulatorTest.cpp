// The simulator's own rules that the till's tests rely on: which tokens open
// the tenant calls, and a data file that keeps its rows between runs.
#include "SimFixture.h"

#include "backendsim/Store.h"

#include <QTemporaryDir>

using namespace backend;

namespace {

int statusWithToken(const QString& base, const std::string& token)
{
    HttpClientManager::Call c;
    c.url = base + "/sale/";
    c.path = "shopsale/systemConfig/getPermission";
    c.method = NetMethod::GET;
    c.isLoading = false;
    c.headers = {{"authorization", QByteArray::fromStdString(token)}};
    auto r = QCoro::waitFor(HttpClientManager::instance().request(std::move(c)));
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
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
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
    sim().revokeTokens();
    EXPECT_EQ(statusWithToken(simUrl(), good), 401);
    // Every request was recorded, refused ones too.
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/systemConfig/getPermission").size(), std::size(cases) + 1);
}

TEST(SimulatorDataFileTest, KeepsItsRowsAndIsSeededOnce)
{
    QTemporaryDir dir;
    backendsim::Options o;
    o.dataFile = (dir.path() + "/sim.db").toStdString();
    {
        backendsim::Simulator first(o);
        first.exec("UPDATE account SET password_expired = 1 WHERE user = 'lisi'");
    }
    backendsim::Simulator second(o);
    long long companies = 0, expired = 0;
    second.withStore([&](backendsim::Store& s) {
        companies = s.query("SELECT COUNT(*) AS n FROM company").at(0)["n"].get<long long>();
        expired = s.query("SELECT password_expired FROM account WHERE user = 'lisi'").at(0)["password_expired"].get<long long>();
    });
    EXPECT_EQ(companies, 2);
    EXPECT_EQ(expired, 1);
}
