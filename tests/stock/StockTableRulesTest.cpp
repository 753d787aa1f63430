/*
 * Checks the rules behind the stocktaking table: reading a typed count, working out its difference
 * from stock, paging, deleting, and sending an edit once. The functions are called directly with
 * plain values, and most tests run a table of named cases, with `SCOPED_TRACE` telling which one
 * failed. Only `CountEdit` carries state from one call to the next, so the order of calls matters
 * in its test alone.
 */
#include "core/Json.h"
#include "stock/StockCheckRules.h"
#include "stock/StockCountRules.h"

#include <gtest/gtest.h>

using core::Decimal;
using stock::CheckTableType;
using stock::CountOutcome;
using Kind = stock::CountOutcome::Kind;

TEST(StockCountText, ShortestFormKeepsOneDecimalPlaceForWholeNumbers)
{
    // A whole number gets ".0" and spare zeros go: 12 gives "12.0" and 2.50 gives "2.5". The count
    // messages below show quantities in this form.
    EXPECT_EQ(stock::qtyText(Decimal(12)), "12.0");
    EXPECT_EQ(stock::qtyText(*Decimal::parse("2.50")), "2.5");
    EXPECT_EQ(stock::qtyText(Decimal(0)), "0.0");
    EXPECT_EQ(stock::qtyText(Decimal(-2)), "-2.0");
}

TEST(StockCountCheck, RefusesTextsThatAreNoCount)
{
    // Blanks are not trimmed, so " 5" is refused like "a1". A sign is refused too, which keeps
    // negative counts out.
    for (const char* text : {"a1", "1,2", "1.2.3", ".", "-2", "-", " 5", "5 "}) {
        SCOPED_TRACE(text);
        const CountOutcome out = stock::checkCount(QString::fromUtf8(text), 0, 0);
        EXPECT_EQ(out.kind, Kind::refused);
        EXPECT_EQ(out.message, "请输入纯数字");
        EXPECT_TRUE(out.error);
    }
}

TEST(StockCountCheck, AcceptsCountsAndClearing)
{
    struct Case {
        const char* text;
        // A trailing point is accepted, so "5." counts as 5. "0" is a real count and must stay
        // distinct from clearing.
        const char* count;
    } cases[] = {{"5", "5"}, {"5.", "5"}, {"0.5", "0.5"}, {"0", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CountOutcome out = stock::checkCount(QString::fromUtf8(c.text), 0, 0, stock::countBounds(true, 2, 0));
        EXPECT_EQ(out.kind, Kind::counted);
        EXPECT_TRUE(out.message.isEmpty());
        EXPECT_EQ(*out.count, *Decimal::parse(c.count));
    }
    // Clearing comes before the serial number check: with 2 and 3 serial numbers, a differing
    // count would have been reset instead.
    EXPECT_EQ(stock::checkCount(QString(), 2, 3).kind, Kind::cleared);
}

TEST(StockCountCheck, SerialNumbersDecideWhetherACountGoesOut)
{
    // With `snEnabled` 2 a count that differs from the serial numbers is replaced by their number:
    // 3 typed against 2 gives 2. With 1 the typed count stands and only a message is added; with 0
    // the serial numbers are ignored.
    struct Case {
        const char* name;
        int snEnabled;
        int serials;
        const char* text;
        Kind kind;
        const char* count;
        const char* message;
    } cases[] = {
        {"strict with numbers", 2, 2, "3", Kind::reset, "2", "严格序列号下盘点数量必须和序列号相等"},
        {"strict without numbers", 2, 0, "3", Kind::reset, "0",
         "严格序列号下，盘点数量必须和序列号相同,盘点数量: 3.0  序列号数量: 0 请点击【序列号录入】录入序列号或修改盘点数量"},
        {"loose", 1, 1, "2", Kind::counted, "2",
         "盘点数量: 2.0  和序列号数量:1 不同,请点击【序列号录入】录入序列号或者修改盘点数量"},
        {"strict and equal", 2, 2, "2", Kind::counted, "2", ""},
        {"no serial numbers", 0, 5, "3", Kind::counted, "3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CountOutcome out = stock::checkCount(QString::fromUtf8(c.text), c.snEnabled, c.serials);
        EXPECT_EQ(out.kind, c.kind);
        // Every case here must carry a count, since it is dereferenced unchecked; a reset carries
        // the replacement.
        EXPECT_EQ(*out.count, *Decimal::parse(c.count));
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
        EXPECT_FALSE(out.error);
    }
}

TEST(StockCountCheck, BuildQtyComputesTheDifferenceOrTakesTheCountAway)
{
    // The difference is count minus stock: 5 - 3 = 2.
    const auto counted = stock::buildQty("5", Decimal(5), Decimal(3));
    EXPECT_TRUE(counted.checked);
    EXPECT_EQ(*counted.adjustQty, Decimal(2));
    EXPECT_EQ(stock::qtyText(*counted.adjustQty), "2.0");

    // Unknown stock is not treated as zero: the row is checked, but the difference stays empty
    // rather than becoming 5.
    const auto noStock = stock::buildQty("5", Decimal(5), std::nullopt);
    EXPECT_TRUE(noStock.checked);
    EXPECT_FALSE(noStock.adjustQty);

    // The empty text decides here, although a count of 5 is passed along with it.
    const auto cleared = stock::buildQty("", Decimal(5), Decimal(3));
    EXPECT_FALSE(cleared.checked);
    EXPECT_FALSE(cleared.checkQty);
    EXPECT_FALSE(cleared.adjustQty);
}

TEST(StockTablePaging, PageRequestFollowsTheModeAndTheStore)
{
    const auto all = stock::tablePageRequest(3, "77", CheckTableType::all, true, QStringLiteral("K1")).toJson();
    EXPECT_EQ(all["pageIndex"], 3);
    EXPECT_EQ(all["pageSize"], 20);
    const auto& q = all["queryParams"];
    EXPECT_EQ(q["checkId"], "77");
    EXPECT_EQ(q["checkType"], 2);
    EXPECT_EQ(q["checkAllStock"], true);
    EXPECT_EQ(q["checkScanPtype"], true);
    EXPECT_EQ(q["viewMode"], 2);
    EXPECT_EQ(q["ktypeId"], "K1");

    const auto select = stock::tablePageRequest(1, "", CheckTableType::select, false, std::nullopt).toJson();
    EXPECT_EQ(select["queryParams"]["checkType"], 1);
    EXPECT_EQ(select["queryParams"]["checkAllStock"], false);
    EXPECT_EQ(select["queryParams"]["ktypeId"], "0");
    // A store that is present but holds a null string is sent as "0", just like no store at all.
    EXPECT_EQ(stock::tablePageRequest(1, "", CheckTableType::select, false, QString()).queryParams.ktypeId, "0");
}

TEST(StockTableDelete, WholeStocktakingGoesOnlyWhenTheTableHoldsAllOfIt)
{
    using DK = stock::DeleteDecision::Kind;
    // Deleting the whole stocktaking needs select mode, one loaded row, no further page and no
    // scan filter. The cases after "only row" break these conditions, because rows out of sight
    // would be lost too; an empty detail id leaves nothing to delete.
    struct Case {
        const char* name;
        CheckTableType mode;
        int loaded;
        bool hasMore;
        bool scan;
        const char* detailId;
        DK kind;
    } cases[] = {
        {"whole warehouse", CheckTableType::all, 1, false, false, "d1", DK::refused},
        {"only row", CheckTableType::select, 1, false, false, "d1", DK::whole},
        {"two rows", CheckTableType::select, 2, false, false, "d2", DK::row},
        {"more pages", CheckTableType::select, 1, true, false, "d1", DK::row},
        {"scan filter", CheckTableType::select, 1, false, true, "d1", DK::row},
        {"row not stored", CheckTableType::select, 2, false, false, "", DK::nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = stock::deleteDecision(c.mode, c.loaded, c.hasMore, c.scan, QString::fromUtf8(c.detailId));
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.message, c.kind == DK::refused ? QStringLiteral("全仓盘点不允许删除商品") : QString());
    }
}

TEST(StockCountEdit, SubmitAndFocusLossSendOnce)
{
    // `take` answers true when the text still has to be sent and remembers it, so the same text
    // again gives false. `edited` drops that memory, which is why the second "6" goes out.
    stock::CountEdit edit;
    EXPECT_TRUE(edit.take("5"));   // submitted
    EXPECT_FALSE(edit.take("5"));  // the focus loss that follows
    EXPECT_TRUE(edit.take("6"));   // a changed text is a new edit
    edit.edited();
    EXPECT_TRUE(edit.take("6"));   // typed again: sent again
    // A full-width count is drawn again in its half-width form once taken:
    // the focus loss then reports that form, still the same count.
    EXPECT_TRUE(edit.take("１２"));
    EXPECT_FALSE(edit.take("12"));
}
