/*
 * Runs the steps of the information sync against the simulated back end and checks both the
 * outcome each step reports and what it leaves in the preferences. The first three tests run
 * single steps through run(); the last sends a whole list, goods included, through the sync dialog
 * and then searches the local goods with the simulator stopped. The fixture logs in and saves a
 * store beforehand, because the store step asks for its record by the saved id.
 */
#include "LoginSimFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/PtypeDbManager.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"
#include "login/sync/InfoSyncDialog.h"
#include "login/sync/InfoSyncRun.h"

#include <QTest>
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

using login::SyncInfoType;
using Status = login::SyncStepOutcome::Status;
using settings::SpTool;

namespace syncstepssim {

// The back-end steps against the simulator, for a logged-in cashier of the
// demo store.
class SyncStepsSimTest : public logintest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        // Only the id is saved here, so a full name found later must have come from the store
        // step.
        store.otypeId = QStringLiteral("300001");
        testsupport::waitFor(SpTool::saveStoreInfo(store));
    }

    login::SyncStepOutcome run(SyncInfoType type)
    {
        return testsupport::waitFor(login::backendSyncSteps().syncInfo(nullptr, type));
    }
};

TEST_F(SyncStepsSimTest, EachStepFetchesAndKeepsItsData)
{
    for (const auto type : {SyncInfoType::storeInfo, SyncInfoType::permissionConfig, SyncInfoType::promotion,
                            SyncInfoType::scoreConfiguration}) {
        SCOPED_TRACE(login::syncLabel(type).toStdString());
        const auto outcome = run(type);
        EXPECT_EQ(outcome.status, Status::Done) << outcome.error.toStdString();
    }
    const auto store = SpTool::getStoreInfo();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->getFullname().isEmpty());
    EXPECT_TRUE(SpTool::getScoreConfiguration().has_value());
    EXPECT_EQ(requestsTo("/sale/shopsale/promotion/getPromotionAutomation"), 1u);
    EXPECT_EQ(requestsTo("/sale/shopsale/promotionExecute/getFullPromotionList"), 1u);
    EXPECT_EQ(requestsTo("/sale/shopsale/systemConfig/getPermission"), 1u);
    // The store of the login is asked for by its id.
    const auto asked = sim().requestsTo("/sale/shopsale/store/getUsingFullStoreInfo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].body.find("300001"), std::string::npos);
}

TEST_F(SyncStepsSimTest, NullAnswersFailAllButThePointsRules)
{
    // The answer is a success in every respect except that it carries no data, so each step
    // decides for itself what that means: a failure for the store, Empty for the promotions, and a
    // valid result for the points rules.
    const std::string nullData = R"({"code":200,"message":"","data":null})";
    struct Case {
        SyncInfoType type;
        const char* path;
        Status status;
    };
    for (const auto& c : {Case{SyncInfoType::storeInfo, "/sale/shopsale/store/getUsingFullStoreInfo", Status::Failed},
                          Case{SyncInfoType::promotion, "/sale/shopsale/promotionExecute/getFullPromotionList", Status::Empty},
                          Case{SyncInfoType::scoreConfiguration, "/sale/member/scoreConfiguration/getScoreConfiguration",
                               Status::Done}}) {
        SCOPED_TRACE(c.path);
        sim().setFault(c.path, backendsim::Fault{200, nullData, 0, 1});
        EXPECT_EQ(run(c.type).status, c.status);
    }
    // No points rules is kept as no rules.
    EXPECT_FALSE(SpTool::getScoreConfiguration().has_value());
}

TEST_F(SyncStepsSimTest, AFailedRequestFailsTheStepWithTheServersMessage)
{
    // The HTTP status is 200 and only the code inside the body says 500, so the step has to judge
    // by the body. Its message must reach the outcome unchanged.
    sim().setFault("/sale/shopsale/systemConfig/getPermission",
                   backendsim::Fault{200, R"({"code":500,"message":"权限服务不可用","data":null})", 0, 1});
    const auto outcome = run(SyncInfoType::permissionConfig);
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_EQ(outcome.error, QStringLiteral("权限服务不可用"));
}

TEST_F(SyncStepsSimTest, LoginSyncFillsTheLocalGoodsThatASearchThenReadsWithoutTheBackEnd)
{
    auto config = localdb::DatabaseConfig::load();
    // Local goods are switched on before the sync; useLocalGoods() is expected to hold once the
    // goods step has run.
    config.enableLocalPtype = true;
    ASSERT_TRUE(testsupport::waitFor(config.save()));
    // This default is shared by all runs in the process, hence the 3000 put back once the dialog
    // has closed.
    login::InfoSyncRun::setDefaultCloseDelayMsForTests(10);
    kit::ScreenAdapter::setup(QSize(1920, 1080));
    auto window = std::make_unique<kit::MainWindow>();
    kit::Navigator::setGlobal(window->navigator());
    auto* page = new QWidget;
    window->navigator()->push(page);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    const auto answer = testsupport::waitFor(login::showInfoSyncDialog(
        page, {SyncInfoType::storeInfo, SyncInfoType::permissionConfig, SyncInfoType::promotion,
               SyncInfoType::scoreConfiguration, SyncInfoType::pType}));
    login::InfoSyncRun::setDefaultCloseDelayMsForTests(3000);
    // It closed by itself: nothing failed.
    EXPECT_EQ(answer, login::SyncAnswer::Closed);
    EXPECT_TRUE(localdb::DatabaseConfig::load().useLocalGoods());

    // With the back end gone, whatever the search finds can only come from the local database.
    sim().stop();
    model::BillPtypeRequest everything;
    const auto found = localdb::PtypeDbManager::searchPtype(true, 1, 40, 0, everything);
    EXPECT_FALSE(found.empty());
    window.reset();
    // The global pointer still refers to the navigator of the window just destroyed, so it is
    // cleared for whatever test runs next.
    kit::Navigator::setGlobal(nullptr);
}

} // namespace syncstepssim
