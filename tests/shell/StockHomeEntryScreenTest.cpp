#include "StoreFixture.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/widgets/ZeltoButton.h"
#include "settings/SpTool.h"
#include "shell/HomePage.h"

#include <QCoro/QCoroTask>

// The home page offers the stocktaking records only to a user who may view them.
TEST_F(StoreTest, HomeOffersStocktakingOnlyWithTheViewRight)
{
    kit::HotkeyManager::resetForTests();
    {
        shell::HomePage home;
        EXPECT_EQ(home.stockCheckEntry(), nullptr);
    }
    QCoro::waitFor(settings::SpTool::savePermission(core::Json::parse(R"({"analysiscloudStockCheckRecordview":true})")));
    {
        shell::HomePage home;
        ASSERT_NE(home.stockCheckEntry(), nullptr);
        EXPECT_EQ(static_cast<kit::ZeltoButton*>(home.stockCheckEntry())->caption(), QStringLiteral("库存盘点"));
    }
    kit::HotkeyManager::resetForTests();
}

// The inventory query needs no right of its own: every user may look stock up.
TEST_F(StoreTest, HomeOffersTheInventoryQuery)
{
    kit::HotkeyManager::resetForTests();
    {
        shell::HomePage home;
        ASSERT_NE(home.inventoryEntry(), nullptr);
        EXPECT_EQ(home.inventoryEntry()->text(), QStringLiteral("库存查询"));
    }
    kit::HotkeyManager::resetForTests();
}
