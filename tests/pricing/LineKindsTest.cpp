// Kinds of goods lines and the comparisons that decide whether two lines are
// the same goods, combo and batch.
#include "pricing/lines/LineKinds.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsDetailDto;
using pricing::BillGoodsUtil;
using pricing::BillTool;
using pricing::GoodsTool;

namespace {

// Dereferences the parse result without checking it, so each text passed in has to be a valid
// decimal.
Decimal kindDec(const char* t) { return *Decimal::parse(t); }

// The base every other builder here starts from. Two calls with the same arguments give lines that
// match in goods, unit, SKU and price, so a case that changes one field afterwards shows the
// effect of that field alone.
GoodsDetailDto kindGoods(const char* ptypeId = "P1", const char* unitId = "U1", const char* price = "10")
{
    GoodsDetailDto line;
    line.ptypeId = QString::fromLatin1(ptypeId);
    line.unitId = QString::fromLatin1(unitId);
    line.skuId = QStringLiteral("S1");
    line.currencyPrice = kindDec(price);
    return line;
}

// costMode decides which of the other two arguments matters in a batch comparison: the cases below
// use 0 for lines told apart by batch number and 1 for lines told apart by batch price. The
// production and expiry dates stay unset.
GoodsDetailDto kindBatch(const char* batchNo, long long costMode, const char* batchPrice)
{
    GoodsDetailDto line = kindGoods();
    line.batchenabled = true;
    line.batchNo = QString::fromLatin1(batchNo);
    line.costMode = costMode;
    line.batchPrice = kindDec(batchPrice);
    return line;
}

// rowId identifies this one header, and its details repeat it in comboRowParId. comboId names the
// combo itself, so two headers can share it while their row ids differ.
GoodsDetailDto kindHeader(const char* rowId, const char* comboId)
{
    GoodsDetailDto line = kindGoods("C1");
    line.comboRow = true;
    line.comboRowId = QString::fromLatin1(rowId);
    line.comboId = QString::fromLatin1(comboId);
    return line;
}

// parId has to equal a header's comboRowId for the detail to be sorted under that header. The
// detail id is fixed, so two details built here differ only in the header key, the combo and the
// share scale.
GoodsDetailDto kindDetail(const char* parId, const char* comboId, const char* scale)
{
    GoodsDetailDto line = kindGoods();
    line.comboRowParId = QString::fromLatin1(parId);
    line.comboId = QString::fromLatin1(comboId);
    line.comboDetailId = QStringLiteral("D1");
    line.comboShareScale = kindDec(scale);
    return line;
}

// A coupon gift is marked by an entry under giftCoupon, not by a flag. The entry is a default one,
// because only its presence is needed here.
GoodsDetailDto kindGift(bool promotion, long long promotionType, bool manual, bool fromCoupon)
{
    GoodsDetailDto line = kindGoods();
    line.gift = true;
    line.promotionGift = promotion;
    line.promotionType = promotionType;
    line.manualPrice = manual;
    if (fromCoupon)
        line.preferentialHelp.set(model::Preferential::giftCoupon, model::PreferentialDto());
    return line;
}

} // namespace

TEST(LineKinds, KindOfALine)
{
    // Keys can be filled in and still mean no combo: a parent key of "0" must not turn a plain
    // line into a detail.
    GoodsDetailDto plainZeroKeys = kindGoods();
    plainZeroKeys.comboRowParId = QStringLiteral("0");
    plainZeroKeys.comboId = QString();
    // Zero written with an exponent. A plain text comparison with "0" would take it for a real
    // combo id and make the line a detail.
    GoodsDetailDto zeroE8 = kindGoods();
    zeroE8.comboId = QStringLiteral("0E-8");
    // Carries a combo id but no comboRow flag. The category alone makes it a header, and being a
    // header rules out being a detail, although the same combo id on an ordinary line does make a
    // detail.
    GoodsDetailDto category2 = kindGoods();
    category2.pcategory = Decimal(2);
    category2.comboId = QStringLiteral("K1");
    GoodsDetailDto comboIdOnly = kindGoods();
    comboIdOnly.comboId = QStringLiteral("K1");
    GoodsDetailDto parIdOnly = kindGoods();
    parIdOnly.comboRowParId = QStringLiteral("R1");

    // The last two verdicts differ in strictness: a combo id alone is enough for isComboDetail,
    // while comboDetailRow also wants the key of a header.
    struct Case {
        const char* what;
        GoodsDetailDto line;
        bool row, detail, detailRow;
    };
    const Case cases[] = {
        {"plain, zero keys", plainZeroKeys, false, false, false},
        {"plain, combo id 0E-8", zeroE8, false, false, false},
        {"header by comboRow", kindHeader("R1", "K1"), true, false, false},
        {"header by category 2", category2, true, false, false},
        {"detail by combo id", comboIdOnly, false, true, false},
        {"detail by header key", parIdOnly, false, true, true}, // no detail id: it differs from "0"
        {"detail with both keys", kindDetail("R1", "K1", "0.5"), false, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GoodsTool::isComboRow(c.line), c.row) << c.what;
        EXPECT_EQ(GoodsTool::isComboDetail(c.line), c.detail) << c.what;
        EXPECT_EQ(BillTool::comboDetailRow(c.line), c.detailRow) << c.what;
    }
}

TEST(LineKinds, Comparisons)
{
    // Names the comparison a case goes through. UnitSkuNoPrice calls the same function as UnitSku
    // but passes false as the third argument, which leaves the price out.
    enum Rule { UnitSku, UnitSkuNoPrice, Batch, ComboRow, ComboDetail };
    auto otherSku = kindGoods();
    otherSku.skuId = QStringLiteral("S2");
    // The SKU is optional: this line has none at all, while emptySku below has one with nothing in
    // it. The two must count as the same SKU.
    auto noSku = kindGoods();
    noSku.skuId.reset();
    auto emptySku = kindGoods();
    emptySku.skuId = QString();
    auto manualAt8 = kindGoods("P1", "U1", "8");
    manualAt8.manualPrice = true;
    auto manualAt9 = kindGoods("P1", "U1", "9");
    manualAt9.manualPrice = true;
    // Differs from the header R1 of the same combo in both row id and unit, yet the goods
    // comparison must still find the two alike.
    auto headerOtherUnit = kindHeader("R2", "K1");
    headerOtherUnit.unitId = QStringLiteral("U9");
    // Without a batch number the production date has to tell two batches apart. undated2 is a copy
    // with only that date changed, so the date alone explains the different verdict.
    auto undated1 = kindBatch("", 0, "0");
    undated1.produceDate = QStringLiteral("2026-01-01");
    auto undated2 = undated1;
    undated2.produceDate = QStringLiteral("2026-02-01");
    auto notBatched = kindGoods();

    struct Case {
        const char* what;
        Rule rule;
        GoodsDetailDto a, b;
        bool same;
    };
    // The batch cases show which field counts. In mode 0, B1 at 5 and B1 at 6 are one batch, as
    // only the number is compared. In mode 1, B1 at 5 and B2 at 5.00 are one batch, as only the
    // price is compared, and by value rather than by text. Lines of different modes never match
    // here, even with equal number and price.
    const Case cases[] = {
        {"same goods, unit, SKU and price", UnitSku, kindGoods(), kindGoods(), true},
        {"other price", UnitSku, kindGoods(), kindGoods("P1", "U1", "11"), false},
        {"other price, price not compared", UnitSkuNoPrice, kindGoods(), kindGoods("P1", "U1", "11"), true},
        {"other unit", UnitSku, kindGoods(), kindGoods("P1", "U2"), false},
        {"other SKU", UnitSku, kindGoods(), otherSku, false},
        {"no SKU is the empty SKU", UnitSku, noSku, emptySku, true},
        {"other goods", UnitSku, kindGoods(), kindGoods("P2"), false},
        {"two headers: units do not matter", UnitSku, kindHeader("R1", "K1"), headerOtherUnit, true},
        {"manual prices alike", UnitSku, manualAt8, manualAt8, true},
        {"manual prices differ", UnitSku, manualAt8, manualAt9, false},
        {"batch numbers differ", Batch, kindBatch("B1", 0, "5"), kindBatch("B2", 0, "5"), false},
        {"batch numbers alike", Batch, kindBatch("B1", 0, "5"), kindBatch("B1", 0, "6"), true},
        {"by batch price, prices alike", Batch, kindBatch("B1", 1, "5"), kindBatch("B2", 1, "5.00"), true},
        {"by batch price, prices differ", Batch, kindBatch("B1", 1, "5"), kindBatch("B1", 1, "6"), false},
        {"one by batch price, one not", Batch, kindBatch("B1", 1, "5"), kindBatch("B1", 0, "5"), false},
        {"no batch numbers, other production date", Batch, undated1, undated2, false},
        {"no batch numbers, same production date", Batch, undated1, undated1, true},
        {"neither batch-managed", Batch, notBatched, notBatched, true},
        {"one batch-managed", Batch, notBatched, kindBatch("B1", 0, "5"), false},
        {"two headers of one combo", ComboRow, kindHeader("R1", "K1"), kindHeader("R2", "K1"), true},
        {"two headers of two combos", ComboRow, kindHeader("R1", "K1"), kindHeader("R2", "K2"), false},
        {"header and plain line", ComboRow, kindHeader("R1", "K1"), kindGoods(), false},
        {"two plain lines as headers", ComboRow, kindGoods(), kindGoods(), true},
        {"details at one scale", ComboDetail, kindDetail("R1", "K1", "0.5"), kindDetail("R2", "K1", "0.50"), true},
        {"details at two scales", ComboDetail, kindDetail("R1", "K1", "0.5"), kindDetail("R2", "K1", "0.4"), false},
        {"details of two combos", ComboDetail, kindDetail("R1", "K1", "0.5"), kindDetail("R2", "K2", "0.5"), false},
        {"detail and plain line", ComboDetail, kindDetail("R1", "K1", "0.5"), kindGoods(), false},
    };
    for (const auto& c : cases) {
        // Runs each pair in both orders, because a comparison must not depend on which line comes
        // first. This matters most for mixed pairs such as a header and a plain line.
        for (const bool swapped : {false, true}) {
            const GoodsDetailDto& a = swapped ? c.b : c.a;
            const GoodsDetailDto& b = swapped ? c.a : c.b;
            bool same = false;
            switch (c.rule) {
            case UnitSku: same = GoodsTool::compareUnitSku(a, b); break;
            case UnitSkuNoPrice: same = GoodsTool::compareUnitSku(a, b, false); break;
            case Batch: same = GoodsTool::compareBatch(a, b); break;
            case ComboRow: same = GoodsTool::compareComboRow(a, b); break;
            case ComboDetail: same = GoodsTool::compareComboDetail(a, b); break;
            }
            EXPECT_EQ(same, c.same) << c.what << (swapped ? " (swapped)" : "");
        }
    }
}

TEST(LineKinds, GiftKinds)
{
    // Type 3 with the same-goods flag set. This is the one case that tells the two values of
    // isPromotionFullGift's optional argument apart.
    auto sameGoods = kindGift(true, 3, false, false);
    sameGoods.isSameGoodsGift = true;
    struct Case {
        const char* what;
        GoodsDetailDto line;
        bool couponGift, fullGift, fullGiftOfSameGoods;
    };
    // Each negative case drops one condition. A manual price cancels the coupon gift although its
    // entry is still there, type 2 is not a full gift even with both gift flags set, and type 3
    // with promotionGift does not count while the gift flag itself is off.
    const Case cases[] = {
        {"gift-coupon gift", kindGift(false, -1, false, true), true, false, false},
        {"gift-coupon gift at a manual price", kindGift(false, -1, true, true), false, false, false},
        {"plain gift", kindGift(false, -1, false, false), false, false, false},
        {"full-amount promotion gift", kindGift(true, 5, false, false), false, true, false},
        {"half-price line", kindGift(true, 2, false, false), false, false, false},
        {"same-goods full-count gift", sameGoods, false, true, true},
        {"promotion line that is no gift", [] { auto l = kindGoods(); l.promotionGift = true; l.promotionType = 3; return l; }(),
         false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BillGoodsUtil::isCouponGift(c.line), c.couponGift) << c.what;
        EXPECT_EQ(BillGoodsUtil::isPromotionFullGift(c.line), c.fullGift) << c.what;
        EXPECT_EQ(BillGoodsUtil::isPromotionFullGift(c.line, true), c.fullGiftOfSameGoods) << c.what;
        // Passing false asks for full gifts of other goods, so each full gift answers to exactly
        // one of true and false. The type 5 gift is found with false, the same-goods gift with
        // true.
        EXPECT_EQ(BillGoodsUtil::isPromotionFullGift(c.line, false), c.fullGift && !c.fullGiftOfSameGoods) << c.what;
    }
}

TEST(LineKinds, BoundToABatch)
{
    // Has no batch number, so the binding has to come from its dates together with a shelf life of
    // 180 days.
    auto dated = kindBatch("", 0, "0");
    dated.produceDate = QStringLiteral("2026-01-01");
    dated.expireDate = QStringLiteral("2026-07-01");
    dated.protectDays = Decimal(180);
    // Keeps both dates and loses only the shelf life, which shows that dates alone do not bind a
    // line.
    auto noShelfLife = dated;
    noShelfLife.protectDays = Decimal(0);
    // Has a batch number, but batchenabled was never set, and the number counts for nothing
    // without it.
    auto notManaged = kindGoods();
    notManaged.batchNo = QStringLiteral("B1");
    EXPECT_TRUE(GoodsTool::isGoodsBindWithBatch(kindBatch("B1", 0, "0")));
    EXPECT_TRUE(GoodsTool::isGoodsBindWithBatch(dated));
    EXPECT_FALSE(GoodsTool::isGoodsBindWithBatch(noShelfLife));
    EXPECT_FALSE(GoodsTool::isGoodsBindWithBatch(kindBatch("", 0, "0")));
    EXPECT_FALSE(GoodsTool::isGoodsBindWithBatch(notManaged));
}

TEST(LineKinds, SortingIntoCombos)
{
    // Positions matter below: 0 and 4 are plain, 1 is header R1 with details 2 and 3, and 5 is
    // header R2 without details. The results hold pointers into this vector, so it must not grow
    // or shrink once sorting has begun.
    std::vector<GoodsDetailDto> lines{kindGoods("A"), kindHeader("R1", "K1"), kindDetail("R1", "K1", "0.5"),
                                      kindDetail("R1", "K1", "0.5"), kindGoods("B"), kindHeader("R2", "K2")};
    // Makes the second detail of R1 the one line the filter turns away.
    lines[3].ptypeId = QStringLiteral("refused");

    pricing::ComboRowMap rows;
    pricing::ComboDetailMap details;
    pricing::LineList plain;
    GoodsTool::ComboSort sort{&details, &rows, &plain,
                              [](const GoodsDetailDto& l) { return l.ptypeId != QStringLiteral("refused"); }};
    const auto accepted = GoodsTool::filterGoodsListAndGetCombo(lines, sort);
    EXPECT_EQ(accepted, (pricing::LineList{&lines[0], &lines[1], &lines[2], &lines[4], &lines[5]}));
    EXPECT_EQ(rows, (pricing::ComboRowMap{{"R1", &lines[1]}, {"R2", &lines[5]}}));
    // Keyed by the header's row id. R2 gets no entry at all rather than an empty list, so the
    // lookup further down has to cope with a key that is not there.
    EXPECT_EQ(details, (pricing::ComboDetailMap{{"R1", {&lines[2]}}}));
    EXPECT_EQ(plain, (pricing::LineList{&lines[0], &lines[4]}));
    EXPECT_EQ(GoodsTool::getComboDetailsFromMap(lines[1], details), (pricing::LineList{&lines[2]}));
    EXPECT_TRUE(GoodsTool::getComboDetailsFromMap(lines[5], details).empty());
    EXPECT_TRUE(GoodsTool::getComboDetailsFromMap(lines[0], details).empty());

    // Refused lines sorted too; without a header map headers count as plain.
    details.clear();
    // rows keeps its earlier content, which does no harm because the next call gets no header map
    // to fill.
    plain.clear();
    sort.comboMap = nullptr;
    sort.addWhenFalse = true;
    EXPECT_EQ(GoodsTool::filterGoodsListAndGetCombo(lines, sort).size(), 5u);
    EXPECT_EQ(details, (pricing::ComboDetailMap{{"R1", {&lines[2], &lines[3]}}}));
    EXPECT_EQ(plain, (pricing::LineList{&lines[0], &lines[1], &lines[4], &lines[5]}));

    // No filter accepts every line.
    EXPECT_EQ(GoodsTool::filterGoodsListAndGetCombo(lines, {}).size(), lines.size());
}

TEST(LineKinds, StockAndPropertyTexts)
{
    struct Case {
        const char* stock; // nullptr: missing
        const char* rate;
        int category;
        pricing::QtyDisplay display;
        const char* text;
    };
    // Stock is divided by the unit rate: 12 at rate 4 gives 3, printed without trailing zeros. A
    // missing or zero rate leaves the stock undivided, so 12 stays 12. Missing stock gives 0, and
    // so does category 1, whatever the stock. The cases 1.1 and 0.29 guard against scaling in
    // binary, where 1.1 times 100 lies just above 110 and 0.29 times 100 just below 29.
    const Case cases[] = {
        {"12", "4", 0, {}, "3"},
        {"10", "3", 0, {}, "3.33"},
        {"10", "3", 0, {2, true, 1}, "3.34"},
        {"1.1", "1", 0, {2, true, 1}, "1.1"},  // up on the decimal value, not 1.11
        {"0.29", "1", 0, {2, true, 2}, "0.29"}, // down on the decimal value, not 0.28
        {"2.675", "1", 0, {}, "2.67"},          // the binary value lies below the half
        {"12", nullptr, 0, {}, "12"},
        {nullptr, "4", 0, {}, "0"},
        {"12", "0", 0, {}, "12"},
        {"12", "4", 1, {}, "0"},
    };
    for (const auto& c : cases) {
        // Turns a null text into an absent value, so that a missing stock or rate reaches the
        // function as missing and not as zero.
        const auto opt = [](const char* t) { return t ? std::optional(kindDec(t)) : std::nullopt; };
        EXPECT_EQ(BillTool::getStockQty(opt(c.stock), opt(c.rate), Decimal(c.category), c.display),
                  QString::fromLatin1(c.text))
            << (c.stock ? c.stock : "none") << " / " << (c.rate ? c.rate : "none");
    }

    // A null name leaves propvalueName unset, which is not the same as giving it an empty text.
    auto prop = [](const char* id, const char* name) {
        model::PtypePropDto p;
        p.propvalueId = QString::fromLatin1(id);
        if (name)
            p.propvalueName = QString::fromUtf8(name);
        return p;
    };
    using Props = std::vector<model::PtypePropDto>;
    EXPECT_EQ(BillTool::getPropName(Props{prop("1", "红"), prop("2", "XL")}), QStringLiteral("红:XL"));
    // Qt treats a null and an empty QString as equal, so these checks accept either.
    EXPECT_EQ(BillTool::getPropName(Props{}), QString());
    EXPECT_EQ(BillTool::getPropName(std::nullopt), QString());
    // The third property repeats id 1 and has no name. The result is no text at all, not the
    // partial text of the first two.
    EXPECT_EQ(BillTool::getPropName(Props{prop("1", "红"), prop("2", "XL"), prop("1", nullptr)}), QString());
}
