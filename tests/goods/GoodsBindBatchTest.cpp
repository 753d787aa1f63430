// The batch choice of a goods line: the store's batches through the
// simulator, the line bound to a chosen batch, dates shown as local dates and
// the batch price shown only where cost prices may be seen.
#include "SimFixture.h"

#include "goods/GoodsBindBatch.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <gtest/gtest.h>

using goods::GoodsBindBatch;

class GoodsBindBatchTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("100");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        line_.ptypeId = QStringLiteral("500001");
        line_.skuId = QStringLiteral("510001");
        line_.batchenabled = true;
        model::PtypeSerialNoDto sn;
        sn.snno = QStringLiteral("SN0001");
        line_.serialNoList = {sn};
    }
    model::GoodsDetailDto line_;
};

TEST_F(GoodsBindBatchTest, ChoosingABatchBindsItAndSetsAMissingQuantity)
{
    struct Case {
        int qty;
        int boundQty;
    };
    for (const Case c : {Case{0, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.qty);
        model::GoodsDetailDto line = line_;
        line.unitQty = c.qty;
        GoodsBindBatch rules(line);
        ASSERT_TRUE(run(rules.load(nullptr)));
        ASSERT_EQ(rules.batches().size(), 2u);
        EXPECT_EQ(GoodsBindBatch::stockText(rules.batches().front().inventoryQty), QStringLiteral("10"));

        const auto bound = rules.choose(1);
        ASSERT_TRUE(bound);
        EXPECT_EQ(bound->batchNo, QStringLiteral("20261202"));
        EXPECT_EQ(bound->produceDate, QStringLiteral("2026-12-02"));
        EXPECT_EQ(bound->getBatchId(), QStringLiteral("B500001-2"));
        EXPECT_EQ(bound->unitQty, core::Decimal(c.boundQty));
        EXPECT_TRUE(bound->serialNoList.empty());
        EXPECT_EQ(rules.line().serialNoList.size(), 1u) << "the given line stays as it was";
        EXPECT_FALSE(rules.choose(2));
    }
    const auto body = sim().requestsTo("/sale/shopsale/bill/getGoodsBatchList").back().body;
    EXPECT_NE(body.find("\"ktypeId\":\"600001\""), std::string::npos);
}

TEST_F(GoodsBindBatchTest, AFailedRequestLeavesTheListEmpty)
{
    backendsim::Fault refused;
    refused.status = 200;
    refused.body = R"({"code":500,"message":"busy"})";
    sim().setFault("/sale/shopsale/bill/getGoodsBatchList", refused);
    GoodsBindBatch rules(line_);
    EXPECT_FALSE(run(rules.load(nullptr)));
    EXPECT_TRUE(rules.batches().empty());
    EXPECT_EQ(GoodsBindBatch::stockText(std::nullopt), QStringLiteral("0"));
}

TEST_F(GoodsBindBatchTest, DatesShowAsLocalDates)
{
    // The tests run at UTC+8.
    struct Case {
        std::optional<QString> text;
        const char* shown;
    } const cases[] = {
        {QStringLiteral("2023-07-01T16:00:00Z"), "2023-07-02"},
        {QStringLiteral("2023-07-01 16:00:00.000Z"), "2023-07-02"},
        {QStringLiteral("2023-07-01T15:59:59Z"), "2023-07-01"},
        {QStringLiteral("2023-07-01"), "2023-07-01"},
        {QStringLiteral("2023-07-01 08:30:00"), "2023-07-01"},
        {QStringLiteral("not a date"), ""},
        {QString(), ""},
        {std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(GoodsBindBatch::parseDate(c.text), QString::fromLatin1(c.shown));
    }
}

TEST_F(GoodsBindBatchTest, TheBatchPriceNeedsCostByBatchAndTheRight)
{
    struct Case {
        const char* name;
        long long costMode;
        const char* permissions;
        bool shown;
    } const cases[] = {
        {"by batch, allowed", 1, R"({"recordsheetProductCostPriceGroupConfigview":true})", true},
        {"by batch, refused", 1, R"({"recordsheetProductCostPriceGroupConfigview":false})", false},
        {"by batch, right absent", 1, R"({})", false},
        {"other cost mode", 0, R"({"recordsheetProductCostPriceGroupConfigview":true})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json::parse(c.permissions))));
        EXPECT_EQ(GoodsBindBatch::showsBatchPrice(c.costMode), c.shown);
    }
}
