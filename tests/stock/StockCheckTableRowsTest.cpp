#include "core/Json.h"
#include "stock/StockCheckTableRows.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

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

namespace {

StockCheckInfoEntity goods(const char* ptypeId, const char* detailId, int stock = 1)
{
    StockCheckInfoEntity r = goodsRow(detailId, stock);
    r.ptypeId = QString::fromLatin1(ptypeId);
    r.batchenabled = true;
    return r;
}

// The rows as the bill screen drives them: every change goes out and is
// held until the scripted answer (`answer`) settles it.
struct HeldRows : TableRows {
    std::shared_ptr<stock::UnsentCounts> held = std::make_shared<stock::UnsentCounts>();
    bool answer = false;
    HeldRows()
    {
        table.unsent = held;
        table.onChange = [this](auto rows, bool insert, bool needLoad, int) {
            sent.push_back({rows, insert, needLoad});
            held->settle(held->begin(rows.at(0), insert, needLoad), answer);
        };
    }
};

} // namespace

// A count the back end did not take stays on its row, marked, through a
// reload of the table, and goes out again on Enter (not on leaving the field).
TEST_F(HeldRows, AFailedCountStaysAndGoesAgainOnEnter)
{
    load({goods("500001", "d1", 3), goods("500002", "d2")});
    table.enterCount(0, "5", true);
    table.enterCount(0, "5"); // the focus loss after it
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(table.isUnsent(0));
    EXPECT_FALSE(table.isUnsent(1));
    table.enterCount(0, "5", true); // Enter again on the same text
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].rows[0].checkQty, Decimal(5));
    EXPECT_TRUE(table.isUnsent(0));

    // Another row's change reloads the table: the back end still has no
    // count for the first row, the row keeps the one typed.
    answer = true;
    table.enterCount(1, "2", true);
    load({goods("500001", "d1", 3), goods("500002", "d2")});
    EXPECT_EQ(table.rows()[0].countText, "5");
    EXPECT_EQ(table.rows()[0].checkQty, Decimal(5));
    EXPECT_TRUE(table.rows()[0].checked);
    EXPECT_TRUE(table.isUnsent(0));
    EXPECT_FALSE(table.isUnsent(1));

    table.enterCount(0, "5", true);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].rows[0].detailId, "d1");
    EXPECT_FALSE(table.isUnsent(0));
    EXPECT_TRUE(held->empty());
}

TEST(UnsentCounts, TheLatestChangeOfARowIsTheOneHeld)
{
    stock::UnsentCounts held;
    auto a = goods("500001", "");
    a.countText = "4";
    const int first = held.begin(a, true, false);
    a.countText = "6";
    const int second = held.begin(a, true, false);
    held.settle(second, false);
    held.settle(first, true); // the older answer, arriving late, settles nothing
    ASSERT_EQ(held.failed().size(), 1u);
    EXPECT_EQ(held.failed()[0].row.countText, "6");

    // A page shows the row stored meanwhile: its change now updates it.
    auto stored = goods("500001", "d7");
    held.overlay(stored);
    EXPECT_EQ(stored.countText, "6");
    EXPECT_EQ(held.failed()[0].row.detailId, "d7");
    EXPECT_FALSE(held.failed()[0].insert);

    // A new batch row of the same goods is a change of its own and marks no row.
    auto batch = goods("500001", "d7");
    batch.batchno = "B1";
    held.settle(held.begin(batch, true, true), false);
    EXPECT_EQ(held.failed().size(), 2u);
    auto batchShown = goods("500001", "d9");
    batchShown.batchno = "B1";
    EXPECT_FALSE(held.isFailed(batchShown));

    held.dropDetail("d7");
    ASSERT_EQ(held.failed().size(), 1u);
    EXPECT_TRUE(held.failed()[0].newRow);
    held.clear();
    EXPECT_TRUE(held.empty());
}

// Each action of a row's dialog lands on the row it was opened for, wherever
// a reload meanwhile put it, and on none when the row is gone.
TEST_F(TableRows, RowActionsFollowTheirRowAcrossAReload)
{
    const auto rowsABC = [] { return std::vector{goods("500001", "dA"), goods("500002", "dB"), goods("500003", "dC")}; };
    struct Case {
        const char* action;
        std::function<StockCheckTableRows::Effect(StockCheckTableRows&, const StockCheckTableRows::RowRef&)> run;
    };
    const Case cases[] = {
        {"delete", [](auto& t, const auto& ref) { return t.deleteRow(ref); }},
        {"serials", [](auto& t, const auto& ref) { return t.confirmSerials(ref, {"S1"}); }},
        {"batch",
         [](auto& t, const auto& ref) {
             return t.addBatch(ref, {"2024-03-05", "2024-04-04", "B9", Decimal(6), "6"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        sent.clear();
        deleted.clear();
        load(rowsABC());
        const auto ref = table.rowRef(1); // B, while its dialog is open…
        load({goods("500002", "dB"), goods("500003", "dC")}); // …A went: B is first now
        EXPECT_TRUE(c.run(table, ref).toast.isEmpty());
        const QString touched = deleted.empty() ? sent.at(0).rows.at(0).detailId : deleted.at(0).first;
        EXPECT_EQ(touched, "dB");
        EXPECT_EQ(deleted.size() + sent.size(), 1u);

        load({goods("500003", "dC")}); // and B gone too: nothing happens
        sent.clear();
        deleted.clear();
        EXPECT_EQ(c.run(table, ref).toast, stock::kRowReloaded);
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(deleted.empty());
    }
}

TEST(StockCheckTableText, DifferenceKeepsTheFormItCameIn)
{
    EXPECT_EQ(StockCheckTableRows::adjustText(core::Json(2)), "2");
    EXPECT_EQ(StockCheckTableRows::adjustText(core::Json(2.0)), "2.0");
    EXPECT_EQ(StockCheckTableRows::adjustText(core::Json(-1.5)), "-1.5");
    EXPECT_EQ(StockCheckTableRows::adjustText(core::Json()), "");
}
