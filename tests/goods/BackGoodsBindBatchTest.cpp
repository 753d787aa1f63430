// The typed batch of a returned goods line: the batch number is required,
// a shelf life turns a production date into an expiry, and dates are
// written as UTC texts (the tests run at UTC+8).
#include "goods/BackGoodsBindBatch.h"

#include <gtest/gtest.h>

using goods::BackGoodsBindBatch;

namespace {

model::GoodsDetailDto returnedLine(std::optional<int> protectDays)
{
    model::GoodsDetailDto line;
    line.ptypeId = QStringLiteral("500001");
    line.produceDate = QStringLiteral("old-produce");
    line.expireDate = QStringLiteral("old-expire");
    if (protectDays)
        line.protectDays = core::Decimal(*protectDays);
    model::PtypeSerialNoDto sn;
    sn.snno = QStringLiteral("SN0001");
    line.serialNoList = {sn};
    return line;
}

const QDateTime openedAt(QDate(2023, 7, 1), QTime(10, 30), Qt::LocalTime);

} // namespace

TEST(BackGoodsBindBatchTest, TheBatchNumberIsRequiredAndStoredTrimmed)
{
    struct Case {
        const char* typed;
        const char* stored; // nullptr: refused
    } const cases[] = {{"  B-7 ", "B-7"}, {"   ", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        BackGoodsBindBatch rules(returnedLine(std::nullopt), openedAt);
        rules.setBatchNo(QString::fromLatin1(c.typed));
        QStringList toasts;
        const auto out = rules.confirm([&](const QString& t) { toasts << t; });
        if (!c.stored) {
            EXPECT_FALSE(out);
            EXPECT_EQ(toasts, QStringList{QStringLiteral("请输入批次号")});
            continue;
        }
        ASSERT_TRUE(out);
        EXPECT_TRUE(toasts.isEmpty());
        EXPECT_EQ(out->batchNo, QString::fromLatin1(c.stored));
        EXPECT_TRUE(out->serialNoList.empty());
        // Goods without a shelf life keep their dates.
        EXPECT_FALSE(rules.hasDates());
        EXPECT_EQ(out->produceDate, QStringLiteral("old-produce"));
        EXPECT_EQ(out->expireDate, QStringLiteral("old-expire"));
        EXPECT_EQ(rules.line().batchNo, QString()) << "the given line changes only in the copy";
    }
}

TEST(BackGoodsBindBatchTest, ShelfLifeDatesAreWrittenAsUtc)
{
    BackGoodsBindBatch rules(returnedLine(30), openedAt);
    rules.setBatchNo(QStringLiteral("B1"));
    ASSERT_TRUE(rules.hasDates());
    // Untouched: made when the entry opened, expiring a shelf life later.
    EXPECT_EQ(BackGoodsBindBatch::shownDate(rules.produceDate()), QStringLiteral("2023-07-01"));
    EXPECT_EQ(BackGoodsBindBatch::shownDate(rules.expireDate()), QStringLiteral("2023-07-31"));
    auto out = rules.confirm([](const QString&) {});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->produceDate, QStringLiteral("2023-07-01T02:30:00.000Z"));
    EXPECT_EQ(out->expireDate, QStringLiteral("2023-07-31T02:30:00.000Z"));

    rules.chooseProduceDate(QDate(2023, 7, 1));
    EXPECT_EQ(BackGoodsBindBatch::shownDate(rules.expireDate()), QStringLiteral("2023-07-31"));
    out = rules.confirm([](const QString&) {});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->produceDate, QStringLiteral("2023-06-30T16:00:00.000Z"));
    EXPECT_EQ(out->expireDate, QStringLiteral("2023-07-30T16:00:00.000Z"));

    // A fractional shelf life counts in whole days.
    BackGoodsBindBatch fractional(returnedLine(0), openedAt);
    EXPECT_FALSE(fractional.hasDates());
    auto withHalf = returnedLine(std::nullopt);
    withHalf.protectDays = core::Decimal::parseOr0("2.5");
    BackGoodsBindBatch half(withHalf, openedAt);
    half.chooseProduceDate(QDate(2023, 7, 1));
    EXPECT_EQ(BackGoodsBindBatch::shownDate(half.expireDate()), QStringLiteral("2023-07-03"));
}
