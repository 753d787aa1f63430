// The goods table over the simulator: its pages, and one count sent once.
#include "SimFixture.h"
#include "settings/SpTool.h"
#include "stock/StockCheckModel.h"
#include "stock/StockCheckTableWidget.h"

#include <QLineEdit>
#include <QTest>

using core::Json;
using stock::StockCheckInfoEntity;

class StockCheckTableWidgetTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }
};

TEST_F(StockCheckTableWidgetTest, LoadsTheRowsAndSendsACountOnce)
{
    stock::StockCreateEntity create;
    create.checkKtypeId = "600001";
    create.checkType = 1;
    create.checkPtypes.push_back(
        StockCheckInfoEntity::fromJson(Json::parse(R"({"ptypeId":"500001","id":"500001","skuId":"510001"})")));
    auto created = run(stock::StockCheckModel::createCheck(nullptr, create));
    ASSERT_TRUE(created.ok());

    stock::StockCheckTableWidget table;
    int changes = 0;
    std::vector<StockCheckInfoEntity> last;
    table.model().onChange = [&](auto rows, bool, bool, int) {
        ++changes;
        last = rows;
    };
    table.model().checkId = created->checkId;
    table.resize(1400, 600);
    table.show();
    ASSERT_TRUE(waitUntil([&] { return table.rowCount() == 1 && !table.isLoading(); }));
    const auto request = Json::parse(sim().requestsTo("/sale/shopsale/analysiscloud/getListStockCheckInfos").back().body);
    EXPECT_EQ(request["queryParams"]["checkId"], created->checkId.toStdString());
    EXPECT_EQ(request["queryParams"]["ktypeId"], "600001");

    QLineEdit* field = table.countField(0);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, "5");
    QTest::keyClick(field, Qt::Key_Return);
    field->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].checkQty, core::Decimal(5));
    EXPECT_TRUE(last[0].checked);
}
