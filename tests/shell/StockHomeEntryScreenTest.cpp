#include "StoreFixture.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "settings/SpTool.h"
#include "shell/StartUp.h"
#include "shell/home/HomeMenu.h"

#include <QCoro/QCoroTask>

// The home menu offers the stocktaking records only to a user who may view them.
TEST_F(StoreTest, MenuOffersStocktakingOnlyWithTheViewRight)
{
    shell::installAppScreens(); // every menu entry with its screen, as in the till
    const QString title = QStringLiteral("库存盘点");
    EXPECT_EQ(shell::HomeMenuDrawer({}).entryCell(title), nullptr);
    testsupport::waitFor(settings::SpTool::savePermission(core::Json::parse(R"({"analysiscloudStockCheckRecordview":true})")));
    shell::HomeMenuDrawer drawer({});
    ASSERT_NE(drawer.entryCell(title), nullptr);
    EXPECT_EQ(drawer.entryCell(title)->accessibleName(), title);
    // Entries that ask for no right (channel orders, returns, points exchange,
    // recharge) keep the cash and marketing groups there.
    EXPECT_EQ(drawer.groupNames(), QStringList{QStringLiteral("收银")} << QStringLiteral("库存") << QStringLiteral("营销")
                                                               << QStringLiteral("其他"));
}

// The inventory query sits in the stock group, for a user who may view stock positions.
TEST_F(StoreTest, MenuOffersTheInventoryQueryWithTheStockRight)
{
    const QString title = QStringLiteral("库存查询");
    EXPECT_EQ(shell::HomeMenuDrawer({}).entryCell(title), nullptr);
    testsupport::waitFor(settings::SpTool::savePermission(core::Json::parse(R"({"analysiscloudinventoryPositionview":true})")));
    shell::HomeMenuDrawer drawer({});
    ASSERT_NE(drawer.entryCell(title), nullptr);
    EXPECT_EQ(drawer.entryCell(title)->accessibleName(), title);
}
