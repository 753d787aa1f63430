/*
 * Checks the rules behind the two stocktaking dialogs on plain objects, with no window. A
 * BatchForm starts from a shelf life in days and a given day, has its text fields overwritten, and
 * is then asked for a verdict by verifyInfo() or for its result by batch(). A SerialList is edited
 * by line index and read back through lines() and confirmed().
 */
#include "stock/StockDialogRules.h"

#include <gtest/gtest.h>

using core::Decimal;
using stock::BatchForm;
using stock::SerialList;

TEST(StockBatchDialog, ShelfLifeLineInItsUnit)
{
    struct Case {
        int days;
        int unit;
        long long amount;
        const char* word;
    } cases[] = {{0, 0, 0, "天"}, {30, 0, 30, "天"}, {14, 1, 2, "周"}, {60, 2, 2, "月"},
                 {45, 2, 1, "月"}, {730, 3, 2, "年"}, {30, 9, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days * 10 + c.unit);
        // Whole units, rounded down: 45 days in unit 2 give 45 / 30 = 1 month. The unlisted unit 9
        // gives 0 and an empty word.
        const auto life = stock::shelfLife(c.days, c.unit);
        EXPECT_EQ(life.amount, c.amount);
        EXPECT_EQ(life.unit, QString::fromUtf8(c.word));
    }
}

TEST(StockBatchDialog, DatesFollowTheShelfLife)
{
    BatchForm form(30, QDate(2024, 3, 5));
    EXPECT_TRUE(form.hasDates());
    EXPECT_EQ(form.produceDate, "2024-03-05");
    EXPECT_EQ(form.expireDate, "2024-04-04");
    // The date picked last stands and the other moves by 30 days: 10 April pulls production back
    // to 11 March.
    form.pickExpireDate(QDate(2024, 4, 10));
    EXPECT_EQ(form.produceDate, "2024-03-11");
    form.pickProduceDate(QDate(2024, 12, 15));
    EXPECT_EQ(form.expireDate, "2025-01-14");
}

TEST(StockBatchDialog, VerifyReportsTheFirstBrokenRule)
{
    // Several rows break more than one rule, which pins the order: quantity, production date,
    // expiry date, batch number. An empty message means accepted, so "5." passes and a batch of
    // blanks counts as typed.
    struct Case {
        const char* name;
        int days;
        const char* quantity;
        const char* produce;
        const char* expire;
        const char* batch;
        const char* message;
    } cases[] = {
        {"nothing typed", 30, "", "", "", "", "请输入盘点数量"},
        {"two points", 0, "1.2.3", "", "", "", "盘点数量请输入纯数字"},
        {"lone point", 0, ".", "", "", "B", "盘点数量请输入纯数字"},
        {"lone minus", 0, "-", "", "", "B", "盘点数量请输入纯数字"},
        {"negative", 0, "-3", "", "", "B", "盘点数量请输入纯数字"},
        {"leading blank", 0, " 5", "", "", "B", "盘点数量请输入纯数字"},
        {"no production date", 30, "5", "", "2024-04-04", "", "请输入生产日期"},
        {"no expiry date", 30, "5", "2024-03-05", "", "", "请输入到期日期"},
        {"no batch", 30, "5", "2024-03-05", "2024-04-04", "", "请输入批次号"},
        {"dates not needed", 0, "5.", "", "", "B", ""},
        {"blank batch", 0, "5", "", "", "  ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchForm form(c.days, QDate(2024, 3, 5));
        form.quantity = QString::fromUtf8(c.quantity);
        // With a shelf life the constructor has already filled both dates, so they are overwritten
        // to make the missing date cases arise.
        form.produceDate = QString::fromUtf8(c.produce);
        form.expireDate = QString::fromUtf8(c.expire);
        form.batchno = QString::fromUtf8(c.batch);
        EXPECT_EQ(form.verifyInfo(), QString::fromUtf8(c.message));
    }
}

TEST(StockBatchDialog, BatchTakesDatesOnlyWithAShelfLife)
{
    BatchForm dated(30, QDate(2024, 3, 5));
    dated.batchno = "B7";
    dated.quantity = "5.";
    auto b = dated.batch();
    EXPECT_EQ(b.produceDate, "2024-03-05");
    EXPECT_EQ(b.expireDate, "2024-04-04");
    EXPECT_EQ(b.batchno, "B7");
    EXPECT_EQ(b.checkQty, Decimal(5));
    EXPECT_EQ(b.qtyText, "5.");

    BatchForm undated(0, QDate(2024, 3, 5));
    EXPECT_FALSE(undated.hasDates());
    undated.quantity = "2";
    EXPECT_TRUE(undated.batch().produceDate.isEmpty());
    EXPECT_TRUE(undated.batch().expireDate.isEmpty());
}

TEST(StockSerialDialog, LinesAddRemoveAndConfirm)
{
    SerialList list({"A", "B", "C"});
    ASSERT_EQ(list.lines(), QStringList({"A", "B", "C", ""}));
    EXPECT_TRUE(list.canAdd(3));
    EXPECT_FALSE(list.canAdd(2));
    list.remove(1);
    EXPECT_EQ(list.lines(), QStringList({"A", "C", ""}));
    // The removal left the blank at index 2. Filling it and calling add() opens index 3, giving A,
    // C, A, D.
    list.setLine(2, "A");
    list.add();
    list.setLine(3, "D");
    // A number typed twice counts once; empty lines are dropped.
    EXPECT_EQ(list.confirmed(), QStringList({"A", "C", "D"}));

    SerialList single({});
    EXPECT_EQ(single.lines(), QStringList({""}));
    EXPECT_FALSE(single.canRemove());
    // Removing the sole line changes nothing, so one stays to type in.
    single.remove(0);
    EXPECT_EQ(single.lines().size(), 1);
    EXPECT_TRUE(single.confirmed().isEmpty());
}
