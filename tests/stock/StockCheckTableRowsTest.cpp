#include "core/Json.h"
#include "stock/StockCheckTableRows.h"

#include <gtest/gtest.h>

using core::Decimal;
using stock::CheckTableType;
using stock::StockCheckInfoEntity;
using stock::StockCheckTableRows;

namespace {

struct Sent {
    std::vector<StockCheckInfoEntity> rows;
    bool insert;
    bool needLoad;
};

StockCheckInfoEntity goodsRow(const char* detailId, int stock, int snEnabled = 0, QStringList serials = {})
{
    StockCheckInfoEntity r;
    r.detailId = QString::fromUtf8(detailId);
    r.stockQty = Decimal(stock);
    r.snEnabled = snEnabled;
    for (const QString& s : serials) {
        stock::StockCheckInfoMySnList sn;
        sn.snno = s;
        r.checkSnList.push_back(sn);
    }
    return r;
}

struct TableRows : ::testing::Test {
    StockCheckTableRows table;
    std::vector<Sent> sent;
    std::vector<std::pair<QString, bool>> deleted;
    TableRows()
    {
        table.onChange = [this](auto rows, bool insert, bool needLoad, int) { sent.push_back({rows, insert, needLoad}); };
        table.onDelete = [this](QString id, bool whole) { deleted.emplace_back(id, whole); };
    }
    void load(std::vector<StockCheckInfoEntity> rows, int page = 1) { table.applyPage(page, std::move(rows)); }
};

} // namespace

TEST_F(TableRows, ACountGoesOutWithItsDifferenceOnce)
{
    load({goodsRow("", 3)});
    EXPECT_TRUE(table.enterCount(0, "5").toast.isEmpty());
    table.enterCount(0, "5"); // the focus loss after the submission
    ASSERT_EQ(sent.size(), 1u);
    const auto& r = sent[0].rows.at(0);
    EXPECT_TRUE(sent[0].insert); // no detail id yet
    EXPECT_FALSE(sent[0].needLoad);
    EXPECT_EQ(r.checkQty, Decimal(5));
    EXPECT_TRUE(r.checked);
    EXPECT_EQ(StockCheckTableRows::adjustText(r.adjustQty), "2.0");
    EXPECT_EQ(r.toJson()["adjustQty"].dump(), "2.0");
    EXPECT_EQ(table.rows()[0].countText, "5");

    // Once the back end has stored the row, its next count changes it.
    table.storeDetailId(0, sent[0].rows[0], "d9");
    table.enterCount(0, "6");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[1].insert);
    EXPECT_EQ(sent[1].rows[0].detailId, "d9");

    // Cleared and left: the row is no longer counted.
    table.enterCount(0, "");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_FALSE(sent[2].rows[0].checked);
    EXPECT_FALSE(sent[2].rows[0].checkQty);
    EXPECT_TRUE(sent[2].rows[0].adjustQty.is_null());
}

TEST_F(TableRows, RefusedAndStrictCountsSendNothing)
{
    load({goodsRow("d1", 3), goodsRow("d2", 0, 2, {"A", "B"})});
    auto refused = table.enterCount(0, "-2");
    EXPECT_EQ(refused.toast, "请输入纯数字");
    EXPECT_TRUE(refused.error);
    EXPECT_EQ(table.enterCount(0, "-2").toast, "请输入纯数字"); // refused again, not swallowed

    auto strict = table.enterCount(1, "3");
    EXPECT_EQ(strict.toast, "严格序列号下盘点数量必须和序列号相等");
    EXPECT_TRUE(strict.redraw);
    EXPECT_EQ(table.rows()[1].countText, "2.0");
    EXPECT_TRUE(sent.empty());
}

TEST_F(TableRows, LooseSerialNumbersOnlyNoteTheDifference)
{
    load({goodsRow("d1", 0, 1, {"A"})});
    const auto e = table.enterCount(0, "2");
    EXPECT_EQ(e.toast, "盘点数量: 2.0  和序列号数量:1 不同,请点击【序列号录入】录入序列号或者修改盘点数量");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].insert);
    EXPECT_EQ(sent[0].rows[0].checkQty, Decimal(2));
}

TEST_F(TableRows, ConfirmedSerialNumbersBecomeTheCount)
{
    load({goodsRow("d1", 1, 2)});
    const auto e = table.confirmSerials(0, {"A", "B", "C"});
    EXPECT_TRUE(e.redraw);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].insert);
    EXPECT_EQ(sent[0].rows[0].checkQty, Decimal(3));
    EXPECT_TRUE(sent[0].rows[0].checked);
    EXPECT_EQ(table.rows()[0].countText, "3.0");
    EXPECT_EQ(table.serials(0), QStringList({"A", "B", "C"}));
}

TEST_F(TableRows, AFinishedStocktakingChangesNothing)
{
    load({goodsRow("d1", 1, 2, {"A"})});
    table.editable = false;
    table.serialsWritable = false;
    table.enterCount(0, "4");
    table.confirmSerials(0, {"A", "B"});
    table.addBatch(0, {});
    table.deleteRow(0);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(table.serials(0), QStringList({"A"}));
}

TEST_F(TableRows, DeletingOneRowOrTheWholeStocktaking)
{
    load({goodsRow("d1", 1)});
    table.hasMore = false;
    table.deleteRow(0);
    load({goodsRow("d1", 1), goodsRow("d2", 1)});
    table.deleteRow(1);
    table.mode = CheckTableType::all;
    EXPECT_EQ(table.deleteDecision(0).message, "全仓盘点不允许删除商品");
    table.deleteRow(0);
    EXPECT_EQ(deleted, (std::vector<std::pair<QString, bool>>{{"d1", true}, {"d2", false}}));
}

TEST_F(TableRows, ANewBatchIsACopyWithItsOwnBatchAndCount)
{
    auto row = goodsRow("d1", 4, 0, {"A"});
    row.batchenabled = true;
    row.index = 7;
    row.fullname = "绿茶";
    load({row, goodsRow("d2", 1)});
    EXPECT_TRUE(table.batchRefusal(0).isEmpty());
    EXPECT_EQ(table.batchRefusal(1), "当前商品不支持批次号管理");
    table.addBatch(0, {"2024-03-05", "2024-04-04", "B9", Decimal(6), "6"});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].insert);
    EXPECT_TRUE(sent[0].needLoad);
    const auto& b = sent[0].rows[0];
    EXPECT_EQ(b.fullname, "绿茶");
    EXPECT_EQ(b.batchno, "B9");
    EXPECT_EQ(b.produceDate, "2024-03-05");
    EXPECT_EQ(b.index, 7);
    EXPECT_TRUE(b.checkSnList.empty());
    EXPECT_EQ(b.checkQty, Decimal(6));
    EXPECT_EQ(b.countText, "6");
    EXPECT_EQ(table.rows()[0].batchno, ""); // the row the dialog was opened for stays
}

TEST_F(TableRows, PagesReplaceOrAppendAndOfferMoreWhileFull)
{
    std::vector<StockCheckInfoEntity> full(20, goodsRow("d", 1));
    full[0].checked = true;
    full[0].checkQty = Decimal(12);
    full[1].checkQty = Decimal(3); // not counted: no text
    load(full);
    EXPECT_TRUE(table.hasMore);
    EXPECT_EQ(table.rows()[0].countText, "12.0");
    EXPECT_EQ(table.rows()[1].countText, "");
    load(std::vector<StockCheckInfoEntity>(19, goodsRow("e", 1)), 2);
    EXPECT_FALSE(table.hasMore);
    EXPECT_EQ(table.rows().size(), 39u);
    load({goodsRow("f", 1)});
    EXPECT_EQ(table.rows().size(), 1u);
}

TEST(StockCheckTableText, DifferenceKeepsTheFormItCameIn)
{
    EXPECT_EQ(StockCheckTableRows::adjustText(core::Json(2)), "2");
    EXPECT_EQ(StockCheckTableRows::adjustText(core::Json(2.0)), "2.0");
    EXPECT_EQ(StockCheckTableRows::adjustText(core::Json(-1.5)), "-1.5");
    EXPECT_EQ(StockCheckTableRows::adjustText(core::Json()), "");
}
