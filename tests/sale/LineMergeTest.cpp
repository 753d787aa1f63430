// Adding lines to a bill: which lines are the same and fold into one, and
// how combos and serial numbers fold.
#include "StoreFixture.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/GoodsLineRules.h"
#include "sale/LineMerge.h"

#include <functional>
#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsDetailDto;

namespace {

// A line of one goods item, SKU and unit, so two calls with the default arguments differ in
// nothing the merge looks at, and a case needs to change only the field it is about. The quantity
// goes in through onQtyChange, after the price, instead of being assigned directly.
GoodsDetailDto plainLine(const char* ptypeId = "p1", const char* price = "2.5", const char* qty = "1")
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(ptypeId);
    l.skuId = QStringLiteral("k1");
    l.unitId = QStringLiteral("u1");
    l.currencyPrice = Decimal::parseOr0(price);
    pricing::GoodsQtyUtil::onQtyChange(l, Decimal::parseOr0(qty));
    return l;
}

// Appends, so repeated calls keep their order in the list. The quantity is left alone: a caller
// who wants one number per piece must choose a matching quantity, as with a line of 2 given SN2
// and SN3.
void addSerial(GoodsDetailDto& l, const char* sn)
{
    l.snenabled = 1;
    model::PtypeSerialNoDto s;
    s.snno = QString::fromLatin1(sn);
    l.serialNoList.push_back(s);
}

// Makes the line a free gift recorded under the "giftCoupon" entry. Two such lines differ only in
// helpId, which is what decides between folding and staying apart.
void giftCoupon(GoodsDetailDto& l, const char* helpId)
{
    l.gift = true;
    l.currencyPrice = Decimal(0);
    model::PreferentialDto entry;
    entry.helpId = QString::fromLatin1(helpId);
    l.preferentialHelp.set(QStringLiteral("giftCoupon"), entry);
}

// A combo "c1" of two details (2 × p1 at 62.5 %, 1 × p2 at 37.5 %) for
// `count` combos at 8 each.
std::vector<GoodsDetailDto> combo(const QString& key, int count)
{
    // The header comes first and its details follow; tests index into that order. A detail points
    // to its header by comboRowParId, which equals the header's comboRowId, so two combos on one
    // bill need different keys.
    GoodsDetailDto h;
    h.ptypeId = QStringLiteral("c1");
    h.unitId = QStringLiteral("u7");
    h.comboRow = true;
    h.pcategory = Decimal(2);
    h.comboId = QStringLiteral("c1");
    h.comboRowId = key;
    h.currencyPrice = Decimal(8);
    pricing::GoodsQtyUtil::onQtyChange(h, Decimal(count));
    std::vector<GoodsDetailDto> lines{h};
    const char* ids[] = {"p1", "p2"};
    const int rates[] = {2, 1};
    // The shares match the details' own prices: 62.5 % of 8 is 5, two p1 at 2.5, and 37.5 % is 3,
    // one p2 at 3.
    const char* scales[] = {"62.5", "37.5"};
    const char* prices[] = {"2.5", "3"};
    for (int i = 0; i < 2; ++i) {
        // Starts at quantity 0; the real quantity is set once the combo fields are in place. For a
        // count of 2 the details get 4 and 2.
        GoodsDetailDto d = plainLine(ids[i], prices[i], "0");
        d.comboId = QStringLiteral("c1");
        d.comboRowParId = key;
        d.comboRowId = key + QString::number(i);
        d.comboShareScale = Decimal::parseOr0(scales[i]);
        d.comboQtyRate = rates[i];
        pricing::GoodsQtyUtil::onQtyChange(d, Decimal(rates[i] * count));
        lines.push_back(d);
    }
    return lines;
}

} // namespace

class LineMergeTest : public StoreTest {};

TEST_F(LineMergeTest, WhichLinesFoldIntoOne)
{
    using Edit = std::function<void(GoodsDetailDto&, GoodsDetailDto&)>;
    // halfPrice is handed to addGoodsDetails as its last argument. merged is the outcome when a
    // list holding both lines is folded into itself, and also when the second is added to a bill,
    // unless addedMerges says otherwise.
    struct Case {
        const char* name;
        Edit edit;
        bool halfPrice;
        bool merged;
        // Adding the second onto a bill holding the first, when that differs:
        // a half-price half on the bill decides by its own promotion.
        std::optional<bool> addedMerges = std::nullopt;
    };
    // In each edit, a is the earlier line and b the later one; whatever an edit leaves alone stays
    // equal on both.
    const Case cases[] = {
        {"same goods, unit and price", [](auto&, auto&) {}, false, true},
        {"different prices", [](auto&, auto& b) { b.currencyPrice = Decimal(3); }, false, false},
        {"different SKU", [](auto&, auto& b) { b.skuId = QStringLiteral("k2"); }, false, false},
        {"manual price against none", [](auto& a, auto&) { a.manualPrice = true; }, false, false},
        {"manual prices at one price, other discounted prices",
         [](auto& a, auto& b) {
             // Both prices are manual and currencyPrice is 2.5 on each, so the discounted prices 2
             // and 1 do not keep the lines apart.
             a.manualPrice = b.manualPrice = true;
             a.discountPrice = Decimal(2);
             b.discountPrice = Decimal(1);
         },
         false, true},
        {"batch numbers differ",
         [](auto& a, auto& b) {
             a.batchenabled = b.batchenabled = true;
             a.batchNo = QStringLiteral("B1");
             b.batchNo = QStringLiteral("B2");
         },
         false, false},
        {"costed by batch price: equal prices, other numbers",
         [](auto& a, auto& b) {
             // With costMode 1 the equal batch price of 2 is what counts, and B1 against B2 no
             // longer separates the lines as it does in the case above.
             a.batchenabled = b.batchenabled = true;
             a.costMode = b.costMode = 1;
             a.batchNo = QStringLiteral("B1");
             b.batchNo = QStringLiteral("B2");
             a.batchPrice = b.batchPrice = Decimal(2);
         },
         false, true},
        {"plain and half-price half, with the flag",
         [](auto&, auto& b) {
             b.promotionGift = true;
             b.promotionType = 2;
             b.promotionId = QStringLiteral("h1");
         },
         true, true},
        {"half-price half first, with the flag",
         [](auto& a, auto&) {
             // The one case where the two ways differ: folded as a list the pair becomes one line,
             // but a plain line added to a bill that holds the half-price half stays a second
             // line.
             a.promotionGift = true;
             a.promotionType = 2;
             a.promotionId = QStringLiteral("h1");
         },
         true, true, false},
        {"plain and half-price half, without the flag",
         [](auto&, auto& b) {
             b.promotionGift = true;
             b.promotionType = 2;
         },
         false, false},
        {"gifts of two gift coupons", [](auto& a, auto& b) { giftCoupon(a, "g1"), giftCoupon(b, "g2"); }, false, false},
        {"gifts of one gift coupon", [](auto& a, auto& b) { giftCoupon(a, "g1"), giftCoupon(b, "g1"); }, false, true},
        {"full-count gifts, one of the same goods",
         [](auto& a, auto& b) {
             // The two gifts agree in promotion and type; isSameGoodsGift, set on the first alone,
             // keeps them apart.
             for (auto* l : {&a, &b}) {
                 l->gift = l->promotionGift = true;
                 l->promotionType = 3;
                 l->promotionId = QStringLiteral("f1");
             }
             a.isSameGoodsGift = true;
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::GoodsBillDto bill;
        GoodsDetailDto a = plainLine(), b = plainLine();
        c.edit(a, b);
        std::vector<GoodsDetailDto> lines{a, b};
        // Both ways of meeting: the second added onto a bill holding the
        // first, and a bill's own lines folded together.
        std::vector<GoodsDetailDto> adding{b};
        bill.outDetail = {a};
        const bool added = c.addedMerges.value_or(c.merged);
        // The result is the index of the line that took the goods: 0 when b folded into a, 1 when
        // it was appended behind it.
        const auto touched = sale::addGoodsDetails(bill, bill.outDetail, adding, c.halfPrice);
        ASSERT_EQ(bill.outDetail.size(), added ? 1u : 2u);
        EXPECT_EQ(touched, added ? 0u : 1u);
        if (added) {
            EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(2));
        }
        // Source and target are the same vector here, which folds the list in place: an unmerged
        // pair must remain 2 lines and not be appended again to make 4.
        sale::addGoodsDetails(bill, lines, lines, c.halfPrice);
        EXPECT_EQ(lines.size(), c.merged ? 1u : 2u);
        // The earlier line absorbs the later one.
        if (c.merged) {
            EXPECT_EQ(lines[0].promotionType, a.promotionType);
        }
    }
}

TEST_F(LineMergeTest, MergedLineIsRepricedAndKeepsBothSerialNumbers)
{
    model::GoodsBillDto bill;
    // 1 and 2 pieces give 3, and 3 at 2.5 is 7.5, so a total left from before the merge would
    // show. The bill's own serial number stays first, which puts SN3 at index 2.
    GoodsDetailDto a = plainLine("p1", "2.5", "1"), b = plainLine("p1", "2.5", "2");
    addSerial(a, "SN1");
    addSerial(b, "SN2");
    addSerial(b, "SN3");
    bill.outDetail = {a};
    std::vector<GoodsDetailDto> adding{b};
    sale::addGoodsDetails(bill, bill.outDetail, adding);
    ASSERT_EQ(bill.outDetail.size(), 1u);
    const auto& l = bill.outDetail[0];
    EXPECT_EQ(l.unitQty, Decimal(3));
    EXPECT_EQ(l.currencyTotal, Decimal::parseOr0("7.5"));
    ASSERT_EQ(l.serialNoList.size(), 3u);
    EXPECT_EQ(*l.serialNoList[2].snno, QStringLiteral("SN3"));
}

TEST_F(LineMergeTest, TwoEqualPlainLinesInOneAddBecomeOne)
{
    model::GoodsBillDto bill;
    std::vector<GoodsDetailDto> adding{plainLine(), plainLine()};
    EXPECT_EQ(sale::addGoodsDetails(bill, bill.outDetail, adding), 0u);
    ASSERT_EQ(bill.outDetail.size(), 1u);
    EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(2));
}

TEST_F(LineMergeTest, EqualCombosInOneAddStayTwoUntilTheBillIsFolded)
{
    model::GoodsBillDto bill;
    auto adding = combo(QStringLiteral("100"), 1);
    for (auto& l : combo(QStringLiteral("200"), 1))
        adding.push_back(l);
    // Unlike two plain lines in one add, the second combo does not fold into the first: 2 combos
    // of 3 lines each make 6.
    sale::addGoodsDetails(bill, bill.outDetail, adding);
    ASSERT_EQ(bill.outDetail.size(), 6u);

    // Folding the bill into itself joins them under the first combo's key: header 1 + 1 = 2,
    // details 2 + 2 = 4 and 1 + 1 = 2.
    sale::addGoodsDetails(bill, bill.outDetail, bill.outDetail, true);
    ASSERT_EQ(bill.outDetail.size(), 3u);
    EXPECT_EQ(bill.outDetail[0].comboRowId, QStringLiteral("100"));
    EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(2));
    EXPECT_EQ(bill.outDetail[1].unitQty, Decimal(4));
    EXPECT_EQ(bill.outDetail[2].unitQty, Decimal(2));
}

TEST_F(LineMergeTest, AComboEqualToOneOnTheBillFoldsIntoIt)
{
    model::GoodsBillDto bill;
    // An unrelated line in front moves the combo's header to index 1, so the returned index cannot
    // be confused with the start of the bill.
    bill.outDetail.push_back(plainLine("p9"));
    for (auto& l : combo(QStringLiteral("100"), 1))
        bill.outDetail.push_back(l);
    // Index 3 on the bill and index 2 in the added combo are both the p2 detail, so the two serial
    // numbers must meet on one line.
    addSerial(bill.outDetail[3], "SN-A");
    auto adding = combo(QStringLiteral("200"), 2);
    addSerial(adding[2], "SN-B");

    const auto touched = sale::addGoodsDetails(bill, bill.outDetail, adding);
    EXPECT_EQ(touched, 1u); // the old header
    ASSERT_EQ(bill.outDetail.size(), 4u);
    const auto& header = bill.outDetail[1];
    EXPECT_EQ(header.unitQty, Decimal(3));
    EXPECT_EQ(header.currencyTotal, Decimal(24));
    // Details follow the header's quantity by their rate and share its
    // total by their scale.
    EXPECT_EQ(bill.outDetail[2].unitQty, Decimal(6));
    EXPECT_EQ(bill.outDetail[3].unitQty, Decimal(3));
    // 62.5 % of 24 is 15, leaving 9 for p2; together the shares must give back the header's total
    // exactly.
    EXPECT_EQ(bill.outDetail[2].currencyTotal + bill.outDetail[3].currencyTotal, Decimal(24));
    EXPECT_EQ(bill.outDetail[2].currencyTotal, Decimal(15));
    ASSERT_EQ(bill.outDetail[3].serialNoList.size(), 2u);
    EXPECT_EQ(*bill.outDetail[3].serialNoList[1].snno, QStringLiteral("SN-B"));
}

TEST_F(LineMergeTest, DetailsWithoutTheirHeaderAreDropped)
{
    model::GoodsBillDto bill;
    auto lines = combo(QStringLiteral("100"), 1);
    // Skips the header at index 0, leaving two details whose comboRowParId matches no line.
    // Nothing is added, and no line is reported as touched.
    std::vector<GoodsDetailDto> details(lines.begin() + 1, lines.end());
    EXPECT_FALSE(sale::addGoodsDetails(bill, bill.outDetail, details));
    EXPECT_TRUE(bill.outDetail.empty());
}
