// A goods line's key: what a row's controls find their line by. It survives
// every copy the bill goes through, is never written, is the row's own when
// a promotion splits a piece off the row or the pieces merge back into it,
// and names one line only.
#include "TestSupport.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "model/promotion/BillPromotionInfoDto.h"
#include "pricing/promotion/PromotionUtil.h"
#include "sale/BillEditSaleTableRules.h"
#include "sale/LineMerge.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsDetailDto;
using sale::BillEditSaleTableRules;

namespace {

GoodsDetailDto keyedLine(const char* goods, int qty)
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(goods);
    l.pFullName = QString::fromLatin1(goods);
    l.unitId = QStringLiteral("1");
    l.unitQty = Decimal(qty);
    l.currencyPrice = Decimal(3);
    l.discountPrice = Decimal(3);
    return l;
}

model::BillPromotionInfoDto halfPrice()
{
    model::BillPromotionInfoDto p;
    p.id = QStringLiteral("9001");
    p.promotionType = 2;
    return p;
}

} // namespace

TEST(LineKey, ACopyNamesTheSameLineAndTheKeyIsNeverWritten)
{
    const GoodsDetailDto a = keyedLine("500001", 1);
    const GoodsDetailDto b = keyedLine("500001", 1);
    EXPECT_NE(a.lineKey(), b.lineKey()) << "two new lines share a key";
    EXPECT_NE(a.lineKey(), 0u);

    // The pricing chain's and the checkout's copies, and a dialog's copy
    // through the written form, name the same line.
    const GoodsDetailDto copied = a;
    EXPECT_EQ(copied.lineKey(), a.lineKey());
    model::GoodsBillDto bill;
    bill.outDetail = {a, b};
    const model::GoodsBillDto billCopy = bill;
    EXPECT_EQ(billCopy.outDetail[1].lineKey(), b.lineKey());
    EXPECT_EQ(GoodsDetailDto::copyOf(a).lineKey(), a.lineKey());

    // Read back from the written form (a held bill from the back end) it
    // is a line of its own; the written form carries no key.
    const GoodsDetailDto read = GoodsDetailDto::fromMap(a.toJson());
    EXPECT_NE(read.lineKey(), a.lineKey());
    GoodsDetailDto renewed = a;
    renewed.renewLineKey();
    EXPECT_EQ(renewed.toJson(), a.toJson()) << "the key reached the written form";
    // Nor through the bill: the same lines under other keys write the same
    // bill, and a bill read back names lines of its own.
    model::GoodsBillDto rekeyed = bill;
    for (auto& l : rekeyed.outDetail)
        l.renewLineKey();
    EXPECT_EQ(rekeyed.toJson(), bill.toJson()) << "a line's key reached the bill's written form";
    const model::GoodsBillDto readBill = model::GoodsBillDto::fromMap(bill.toJson());
    ASSERT_EQ(readBill.outDetail.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(readBill.outDetail[i].lineKey(), bill.outDetail[i].lineKey());
        EXPECT_EQ(readBill.outDetail[i].ptypeId, bill.outDetail[i].ptypeId);
        EXPECT_EQ(readBill.outDetail[i].unitQty, bill.outDetail[i].unitQty);
    }
    EXPECT_NE(readBill.outDetail[0].lineKey(), readBill.outDetail[1].lineKey());
}

TEST(LineKey, APieceAPromotionMakesFromALineIsANewLine)
{
    const GoodsDetailDto row = keyedLine("500001", 24);
    pricing::PromotionUtil::GiftOptions options;
    options.isGift = false;
    const GoodsDetailDto piece = pricing::PromotionUtil::generateGiftFromGoods(row, halfPrice(), options);
    EXPECT_NE(piece.lineKey(), row.lineKey()) << "the half-price piece names the row's line";
}

TEST(LineKey, PiecesMergedBackLeaveTheRowItsKeyAndTheRowsBelowAreFoundWhereTheyMoved)
{
    // water, sprite 24, its half-price piece, shirt: 25 typed on the sprite
    // merges the piece back into the row.
    model::GoodsBillDto bill;
    GoodsDetailDto water = keyedLine("500003", 1);
    GoodsDetailDto sprite = keyedLine("500002", 24);
    sprite.promotionId = halfPrice().id;
    sprite.promotionType = 2;
    pricing::PromotionUtil::GiftOptions options;
    options.isGift = false;
    GoodsDetailDto piece = pricing::PromotionUtil::generateGiftFromGoods(sprite, halfPrice(), options);
    GoodsDetailDto shirt = keyedLine("500005", 1);
    bill.outDetail = {water, sprite, piece, shirt};
    BillEditSaleTableRules rules(model::BillType::SaleBill, bill);
    ASSERT_EQ(rules.rowOf(shirt.lineKey()), 3u);

    rules.typedCountChange(*rules.rowOf(sprite.lineKey()), Decimal(25));
    ASSERT_EQ(bill.outDetail.size(), 3u) << "the piece was not merged back";
    EXPECT_EQ(rules.rowOf(sprite.lineKey()), 1u);
    EXPECT_EQ(bill.outDetail[1].unitQty, Decimal(25));
    EXPECT_FALSE(rules.rowOf(piece.lineKey())) << "the merged piece is still found";
    EXPECT_EQ(rules.rowOf(shirt.lineKey()), 2u);
    EXPECT_EQ(rules.rowOf(water.lineKey()), 0u);
}

TEST(LineKey, LinesMergedOnTheBillKeepTheKeyOfTheLineAlreadyThere)
{
    // The same goods scanned again folds into the line on the bill: that
    // line's row keeps its line.
    model::GoodsBillDto bill;
    GoodsDetailDto first = keyedLine("500002", 1);
    bill.outDetail = {first};
    std::vector<GoodsDetailDto> scanned{keyedLine("500002", 1)};
    sale::addGoodsDetails(bill, bill.outDetail, scanned);
    ASSERT_EQ(bill.outDetail.size(), 1u);
    EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(2));
    EXPECT_EQ(bill.outDetail[0].lineKey(), first.lineKey());
}

TEST(LineKey, TwoLinesNeverShareAKeyOnATable)
{
    // A line copied in as a new line without a key of its own: the first
    // keeps the key, the later one takes another.
    model::GoodsBillDto bill;
    const GoodsDetailDto line = keyedLine("500002", 1);
    bill.outDetail = {line, keyedLine("500003", 1), line};
    BillEditSaleTableRules rules(model::BillType::SaleBill, bill);
    rules.keepKeysDistinct();
    EXPECT_EQ(bill.outDetail[0].lineKey(), line.lineKey());
    EXPECT_NE(bill.outDetail[2].lineKey(), line.lineKey());
    EXPECT_NE(bill.outDetail[2].lineKey(), bill.outDetail[1].lineKey());
    EXPECT_TRUE(BillEditSaleTableRules::sameLines(bill.outDetail, model::GoodsBillDto(bill).outDetail));
    EXPECT_FALSE(BillEditSaleTableRules::sameLines(bill.outDetail, {bill.outDetail[0], bill.outDetail[2]}));
}
