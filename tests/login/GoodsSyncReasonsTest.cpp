// The goods download of the information sync says why it failed, as the
// other steps do: a reply too large, a reply that is no answer the till
// reads, the back end's refusal, no network.
#include "LoginSimFixture.h"

#include "FakeConnectivity.h"
#include "backend/HttpClientManager.h"
#include "backend/ReplyReader.h"
#include "localdb/DatabaseConfig.h"
#include "login/sync/InfoSyncRun.h"
#include "settings/SpTool.h"

using login::SyncInfoType;

class GoodsSyncReasonsTest : public logintest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        auto config = localdb::DatabaseConfig::load();
        config.enableLocalPtype = true;
        ASSERT_TRUE(testsupport::waitFor(config.save()));
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(10);
    }
    void TearDown() override
    {
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(3000);
        SimTest::TearDown();
    }
};

TEST_F(GoodsSyncReasonsTest, AFailedGoodsDownloadSaysWhy)
{
    // The headers announce more than the call reads; nothing more comes.
    backendsim::Fault tooLarge{200, std::string(33 * 1024 * 1024, ' ')};
    tooLarge.cutAfterBytes = 1024;
    backendsim::Fault dropped;
    dropped.dropAnswer = true;
    struct Case {
        const char* name;
        backendsim::Fault fault;
        bool offline;
        QString reason;
    };
    const Case cases[] = {
        {"too large", tooLarge, false, QString::fromUtf8(backend::kReplyTooLargeMessage).arg(32)},
        {"no answer the till reads", {200, "<html><body>维护中</body></html>"}, false,
         QStringLiteral("服务器返回异常（HTTP 200）")},
        {"the back end's refusal", {200, R"({"code":500,"message":"商品服务不可用"})"}, false,
         QStringLiteral("商品服务不可用")},
        {"no network", dropped, true, QString::fromUtf8(backend::kNoNetworkMessage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeConnectivity network;
        if (c.offline)
            network.current = backend::Connectivity::State::None;
        backendsim::Fault f = c.fault;
        // A page is a read: met by a close, it is asked once more.
        f.times = c.fault.dropAnswer ? 2 : 1;
        sim().setFault("/sale/shopsale/posptype/getPtypeList", f);
        login::InfoSyncRun run(login::backendSyncSteps());
        testsupport::waitFor(run.start({SyncInfoType::pType}));
        EXPECT_TRUE(run.message().endsWith(QStringLiteral("商品信息同步失败。") + c.reason + QStringLiteral(" \n")))
            << run.message().toStdString();
        EXPECT_EQ(run.failedTypes(), std::vector<SyncInfoType>{SyncInfoType::pType});
        sim().clearFaults();
    }
}
