/*
 * Fixes the wire form of a bill line and the behaviour of its two readers, the static fromMap and
 * buildFromMap, which refills an existing line. The two differ in which keys they require and in
 * the defaults they use, so many cases run the same map through both. Most inputs are the minimal
 * line with one key patched or removed. Other tests cover the two ways of copying, the refill of a
 * derived line kind and the predicates that tell combo, coupon and promotion lines apart.
 */
#include "ModelTestUtil.h"
#include "WireKeyLists.h"

#include "model/goods/GoodsDetailDto.h"
#include "model/json/ReadRecord.h"

#include <gtest/gtest.h>

using namespace model;
using modeltest::J;
using modeltest::keysOf;

namespace {

// The smallest map both readers accept.
core::Json minimalLine()
{
    // Tests change single keys of this map, so a failed read can be traced to the changed key.
    // Keys such as comboId, currencyPrice and skuId are left out on purpose of the defaults they
    // bring into play.
    return J(R"({"ptypeId":"P1","unitId":"U1","unitName":"个","memo":"","batchNo":"","comboRowId":"0",
        "comboRowParId":"0","currencyDisedPrice":2,"currencyDisedTaxedPrice":2,"currencyDisedTaxedTotal":4,
        "currencyDisedTotal":4,"currencyTaxTotal":0,"currencyTotal":4,"discount":1,"gift":false,
        "propenabled":false,"snenabled":0})");
}

// A merge patch goes into nested objects but replaces arrays whole, and a null in the patch
// removes the key instead of setting it to null. The line is taken by value, so the caller's map
// is unchanged.
core::Json with(core::Json j, const char* patch)
{
    j.merge_patch(J(patch));
    return j;
}

// Erasing a key that is not there does nothing. Some callers rely on this, for example with
// comboId, which the minimal line does not have.
core::Json without(core::Json j, const char* key)
{
    j.erase(key);
    return j;
}

} // namespace

TEST(GoodsDetailDto, WritesItsKeysInWireOrder)
{
    // Both a new line and one read from few keys must write the same full list in the same order,
    // so keys missing from the input still appear in the output.
    EXPECT_EQ(keysOf(GoodsDetailDto().toJson()), modeltest::kGoodsLineKeys);
    EXPECT_EQ(keysOf(GoodsDetailDto::fromMap(minimalLine()).toJson()), modeltest::kGoodsLineKeys);
}

TEST(GoodsDetailDto, NewLineDefaults)
{
    const GoodsDetailDto l;
    const auto j = l.toJson();
    // The text is compared to show that the number is written as 1 and not as 1.0, which a numeric
    // comparison would not tell apart.
    EXPECT_EQ(j["discount"].dump(), "1");
    EXPECT_EQ(j["lastDiscount"].dump(), "1");
    EXPECT_EQ(j["ptypeGroup"].dump(), "1");
    EXPECT_EQ(j["promotionType"], -1);
    // Read from the field because the gift type is not part of the written form.
    EXPECT_EQ(l.promotionGiftType, 1);
    EXPECT_EQ(j["promotionId"], "0");
    EXPECT_EQ(j["comboId"], "0");
    EXPECT_EQ(j["comboRowId"], "0");
    EXPECT_EQ(j["comboRowParId"], "0");
    EXPECT_EQ(j["vipRights"], true);
    EXPECT_EQ(j["calIntegral"], true);
    EXPECT_EQ(j["joinOrder"], true);
    EXPECT_EQ(j["currencyTotal"].dump(), "0");
    EXPECT_TRUE(j["skuId"].is_null());
    EXPECT_EQ(j["serialNoList"], J("[]"));
    EXPECT_EQ(j["preferentialHelp"], J("{}"));
    EXPECT_TRUE(j["saleBackHelper"]["originalGoods"].is_null());
}

TEST(GoodsDetailDto, RequiredKeysDifferBetweenTheTwoReaders)
{
    // The flag says whether fromMap refuses a line without the key. The last two keys are optional
    // for both readers.
    struct Case {
        const char* key;
        bool fromMapFails;
    } cases[] = {
        {"ptypeId", true},         {"unitId", true},         {"unitName", true},
        {"memo", true},            {"batchNo", true},        {"comboRowId", true},
        {"comboRowParId", true},   {"currencyTotal", true},  {"discount", true},
        {"currencyTaxTotal", true}, {"propenabled", true},   {"snenabled", true},
        {"gift", true},            {"currencyPrice", false}, {"pid", false},
    };
    for (const auto& c : cases) {
        const auto map = without(minimalLine(), c.key);
        EXPECT_EQ(!readRecord<GoodsDetailDto>(map).ok(), c.fromMapFails) << c.key;
        GoodsDetailDto refill;
        // Of the keys in the table, the refill insists on these three only; for the others it uses
        // a default. This list has to follow any change to what buildFromMap requires.
        const bool stillRequired = std::string(c.key) == "ptypeId" || std::string(c.key) == "unitId"
            || std::string(c.key) == "gift";
        if (stillRequired) {
            // buildFromMap reports a bad map by throwing, whereas readRecord returns a result that
            // can be asked with ok().
            EXPECT_THROW(refill.buildFromMap(map), core::JsonReadError) << c.key;
        } else {
            EXPECT_NO_THROW(refill.buildFromMap(map)) << c.key;
        }
    }
}

TEST(GoodsDetailDto, FallbacksOfTheTwoReaders)
{
    const auto noComboId = without(minimalLine(), "comboId");
    // The same missing key gives empty text from fromMap but "0" from buildFromMap.
    EXPECT_EQ(GoodsDetailDto::fromMap(noComboId).comboId, "");
    GoodsDetailDto built;
    built.buildFromMap(noComboId);
    EXPECT_EQ(built.comboId, "0");

    built.buildFromMap(without(minimalLine(), "discount"));
    EXPECT_TRUE(built.discount.isZero());
    // A refill sets orgDiscount to zero here, while fromMap leaves it empty. An empty optional is
    // not equal to a zero Decimal, so the two checks do tell these states apart.
    EXPECT_EQ(built.orgDiscount, core::Decimal());
    EXPECT_FALSE(GoodsDetailDto::fromMap(minimalLine()).orgDiscount);

    // fromMap turns the text "201" into the number 201, and buildFromMap keeps it as text. Since
    // fromMap has to convert, "20a" makes it throw.
    const auto business = with(minimalLine(), R"({"sourceBusinessType":"201"})");
    EXPECT_EQ(GoodsDetailDto::fromMap(business).toJson()["sourceBusinessType"], 201);
    built.buildFromMap(business);
    EXPECT_EQ(built.toJson()["sourceBusinessType"], "201");
    EXPECT_THROW(GoodsDetailDto::fromMap(with(minimalLine(), R"({"sourceBusinessType":"20a"})")), core::JsonReadError);

    // The same input 5 is written as 5.0 after a refill but as 5 after fromMap, so the reader used
    // is visible on the wire.
    built.buildFromMap(with(minimalLine(), R"({"batchPrice":5})"));
    EXPECT_EQ(built.toJson()["batchPrice"].dump(), "5.0");
    EXPECT_EQ(GoodsDetailDto::fromMap(with(minimalLine(), R"({"batchPrice":5})")).toJson()["batchPrice"].dump(), "5");
}

TEST(GoodsDetailDto, DependentFallbacks)
{
    // A missing skuId becomes "0" only on a combo row; on other lines it stays empty.
    EXPECT_EQ(GoodsDetailDto::fromMap(with(minimalLine(), R"({"comboRow":true})")).skuId, "0");
    EXPECT_FALSE(GoodsDetailDto::fromMap(with(minimalLine(), R"({"comboRow":false})")).skuId);
    // An empty orgUnitId is treated like a missing one, and both fall back to the unitId, here U1.
    EXPECT_EQ(GoodsDetailDto::fromMap(with(minimalLine(), R"({"orgUnitId":""})")).orgUnitId, "U1");
    EXPECT_EQ(GoodsDetailDto::fromMap(minimalLine()).orgUnitId, "U1");
    EXPECT_EQ(GoodsDetailDto::fromMap(with(minimalLine(), R"({"orgUnitId":"U0"})")).orgUnitId, "U0");

    const auto l = GoodsDetailDto::fromMap(minimalLine());
    EXPECT_FALSE(l.prop);
    EXPECT_FALSE(l.fullbarcodes);
    EXPECT_FALSE(l.promotionHints);
    EXPECT_TRUE(l.serialNoList.empty());
    EXPECT_TRUE(l.unitList.empty());
    const auto j = l.toJson();
    // Some zero defaults are written as 0.0 and others as 0. Only the dumped text shows the
    // difference.
    EXPECT_EQ(j["maxQty"].dump(), "0.0");
    EXPECT_EQ(j["completedQty"].dump(), "0.0");
    EXPECT_EQ(j["posGiftPrice"].dump(), "0");
    EXPECT_EQ(j["refundSubQty"].dump(), "0");
    EXPECT_EQ(j["sourceDetailId"], "");
    EXPECT_EQ(j["promotionId"], "0");

    const auto s = GoodsDetailDto::fromMap(with(minimalLine(), R"({"serialNoList":[null,{}]})"));
    ASSERT_EQ(s.serialNoList.size(), 2u);
    // A null entry gives a default record, which counts as in stock. An empty object is really
    // read, and its missing flag becomes false.
    EXPECT_TRUE(s.serialNoList[0].isInTheStock);
    EXPECT_FALSE(s.serialNoList[1].isInTheStock);
}

TEST(GoodsDetailDto, KeyWithLeadingBlank)
{
    // The blank at the start belongs to the key in both directions. The spelling without it is
    // ignored on reading, so removing the blank would lose the amount.
    const auto a = GoodsDetailDto::fromMap(with(minimalLine(), R"({" currencyOrderFeeAllotTotal":1.5})"));
    EXPECT_EQ(a.currencyOrderFeeAllotTotal, core::Decimal::parseOr0("1.5"));
    EXPECT_EQ(a.toJson()[" currencyOrderFeeAllotTotal"].dump(), "1.5");
    EXPECT_FALSE(a.toJson().contains("currencyOrderFeeAllotTotal"));
    const auto b = GoodsDetailDto::fromMap(with(minimalLine(), R"({"currencyOrderFeeAllotTotal":1.5})"));
    EXPECT_FALSE(b.currencyOrderFeeAllotTotal);
}

TEST(GoodsDetailDto, WritingRules)
{
    GoodsDetailDto l;
    // An empty text that is present is written as "SaleBill", while a field that is not set at all
    // is written as null.
    l.vchtype = QString();
    EXPECT_EQ(l.toJson()["vchtype"], "SaleBill");
    l.vchtype.reset();
    EXPECT_TRUE(l.toJson()["vchtype"].is_null());
    l.vchtype = QStringLiteral("SaleBackBill");
    EXPECT_EQ(l.toJson()["vchtype"], "SaleBackBill");

    l.currencyOrderPreferentialAllotTotal = core::Decimal::parseOr0("1.5");
    EXPECT_EQ(l.toJson()["currencyOrderPreferentialAllotTotal"].dump(), "1.5");
    // Written with at most two places, and the half is rounded up: 1.005 becomes 1.01. Rounding a
    // double would give 1.00, because the nearest double lies slightly below 1.005.
    l.currencyOrderPreferentialAllotTotal = core::Decimal::parseOr0("1.005");
    EXPECT_EQ(l.toJson()["currencyOrderPreferentialAllotTotal"].dump(), "1.01");
    l.currencyOrderPreferentialAllotTotal = core::Decimal(3);
    EXPECT_EQ(l.toJson()["currencyOrderPreferentialAllotTotal"].dump(), "3");
}

TEST(GoodsDetailDto, NumbersAndIdsRoundTripUnchanged)
{
    // Several numbers are chosen to break a detour through double: 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, and 9223372036854775807 is the largest signed 64-bit integer.
    const auto map = with(minimalLine(), R"({"unitQty":2.50,"currencyPrice":3,"costPrice":0.1,"taxRate":13.0,
        "skuId":"900719925474099312","weightUnit":{"u":"kg"},"comboQtyRate":2,"inoutType":"IN",
        "stockQty":1e-7,"forecastCostPrice":9007199254740993,"sourceVchtype":2100,
        "prop":[{"propIndex":0,"propvalueId":"V1","propvalueName":"红"}],
        "fullbarcodes":[{"id":9223372036854775807,"fullbarcode":"690"}],
        "promotionHints":[{"promotionId":"PR","promotionType":3,"typeName":"满赠","showDetail":true,"hints":"h"}],
        "preferentialHelp":{"vipPrice":{"type":8,"total":1.5}},
        "saleBackHelper":{"originalCurrencyTotal":10,"originalGoods":{"ptypeId":"P0","unitId":"U0","unitName":"",
          "memo":"","batchNo":"","comboRowId":"0","comboRowParId":"0","currencyDisedPrice":1,
          "currencyDisedTaxedPrice":1,"currencyDisedTaxedTotal":1,"currencyDisedTotal":1,"currencyTaxTotal":0,
          "currencyTotal":1,"discount":1,"gift":false,"propenabled":false,"snenabled":0}}})");
    const auto first = GoodsDetailDto::fromMap(map).toJson();
    EXPECT_EQ(first["unitQty"].dump(), "2.5");
    EXPECT_EQ(first["currencyPrice"].dump(), "3");
    EXPECT_EQ(first["taxRate"].dump(), "13.0");
    EXPECT_EQ(first["skuId"], "900719925474099312");
    EXPECT_EQ(first["forecastCostPrice"].dump(), "9007199254740993");
    EXPECT_EQ(first["fullbarcodes"][0]["id"].dump(), "9223372036854775807");
    EXPECT_EQ(first["weightUnit"], J(R"({"u":"kg"})"));
    // The input spells the keys propvalueId and propvalueName, but they are written as propValueId
    // and propValueName. The reader must accept both spellings, or the comparison below would
    // fail.
    EXPECT_EQ(first["prop"][0], J(R"({"propIndex":0,"propValueId":"V1","propValueName":"红"})"));
    EXPECT_EQ(first["preferentialHelp"]["vipPrice"]["total"].dump(), "1.5");
    EXPECT_EQ(first["saleBackHelper"]["originalGoods"]["ptypeId"], "P0");
    // Reading the written form and writing it again must change nothing, so the defaults and
    // conversions of the first pass have to be stable.
    EXPECT_EQ(GoodsDetailDto::fromMap(first).toJson(), first);
}

TEST(GoodsDetailDto, WrongTypesFail)
{
    // Each patch breaks one rule, such as 1.0 where an integer is needed, or a text where a number
    // or a boolean is. The empty originalGoods fails because a nested line has the same required
    // keys as an outer one.
    for (const char* patch : {R"({"ptypeId":5})", R"({"unitQty":"2"})", R"({"costMode":1.0})", R"({"gift":"false"})",
                              R"({"promotionHints":[null]})", R"({"serialNoList":[5]})", R"({"prop":{}})",
                              R"({"preferentialHelp":[]})", R"({"saleBackHelper":{"originalGoods":{}}})",
                              R"({"saleBackHelper":{"refundQty":1,"originalCurrencyTotal":"1"}})"}) {
        EXPECT_FALSE(readRecord<GoodsDetailDto>(with(minimalLine(), patch)).ok()) << patch;
    }
}

TEST(GoodsDetailDto, ACopySharesNothingWithTheSource)
{
    auto source = GoodsDetailDto::fromMap(with(minimalLine(), R"({"serialNoList":[{"snno":"S1"}],
        "unitList":[{"id":"U1","unitName":"个"}],"prop":[{"propvalueId":"V1"}],
        "preferentialHelp":{"giftStore":{"type":6,"total":1}}})"));
    source.saleBackHelper.originalGoods = CopyPtr<GoodsDetailDto>::make(GoodsDetailDto::fromMap(minimalLine()));

    // Runs the same changes on a plain copy and on one made by copyOf. The source is checked in
    // each pass, so one way of copying that shares data is enough to fail.
    for (GoodsDetailDto copy : {GoodsDetailDto(source), GoodsDetailDto::copyOf(source)}) {
        copy.serialNoList[0].snno = QStringLiteral("CHANGED");
        copy.unitList[0].unitName = QStringLiteral("箱");
        (*copy.prop)[0].propvalueName = QStringLiteral("蓝");
        copy.preferentialHelp.find(QStringLiteral("giftStore"))->total = core::Decimal(9);
        copy.saleBackHelper.originalGoods->memo = QStringLiteral("changed");
        copy.serialNoList.clear();

        // The copy's list was cleared just before. This stops the test if the source lost its
        // entry too, since the next check indexes it.
        ASSERT_EQ(source.serialNoList.size(), 1u);
        EXPECT_EQ(source.serialNoList[0].snno, "S1");
        EXPECT_EQ(source.unitList[0].unitName, "个");
        EXPECT_FALSE((*source.prop)[0].propvalueName);
        EXPECT_EQ(source.preferentialHelp.find(QStringLiteral("giftStore"))->total, core::Decimal(1));
        EXPECT_EQ(source.saleBackHelper.originalGoods->memo, "");
    }
}

TEST(GoodsDetailDto, CopyThroughTheWrittenFormResetsWhatIsNotOnTheWire)
{
    GoodsDetailDto l = GoodsDetailDto::fromMap(minimalLine());
    l.batchInventoryQty = core::Decimal(5);
    l.comboChildList.push_back(CopyPtr<GoodsDetailDto>::make());
    l.comboExpanded = true;
    l.promotionGiftType = 6;
    l.vchtype = QString();
    l.sourceBusinessType = "300";
    // copyOf goes through the written form, so a field that is not written returns to its default.
    // Values are also normalised on the way: the empty vchtype becomes "SaleBill", and the text
    // "300" becomes the number 300.
    const auto c = GoodsDetailDto::copyOf(l);
    EXPECT_FALSE(c.batchInventoryQty);
    EXPECT_TRUE(c.comboChildList.empty());
    EXPECT_FALSE(c.comboExpanded);
    EXPECT_EQ(c.promotionGiftType, 1);
    EXPECT_EQ(c.vchtype, "SaleBill");
    EXPECT_EQ(c.sourceBusinessType, 300);

    // The plain copy keeps all of it, child lines included and deep.
    GoodsDetailDto plain(l);
    ASSERT_EQ(plain.comboChildList.size(), 1u);
    // Different addresses show that the child was duplicated and is not shared between the two
    // lines.
    EXPECT_NE(plain.comboChildList[0].get(), l.comboChildList[0].get());
    EXPECT_EQ(plain.batchInventoryQty, core::Decimal(5));
}

TEST(GoodsDetailDto, FailedRefillLeavesTheLineAsItWas)
{
    GoodsDetailDto l = GoodsDetailDto::fromMap(with(minimalLine(), R"({"memo":"keep","batchId":"B1"})"));
    l.batchInventoryQty = core::Decimal(3);
    const auto before = l.toJson();
    // The valid memo in the same map must not be taken over when unitQty fails. The refill
    // therefore has to read everything before it changes the line.
    EXPECT_THROW(l.buildFromMap(with(minimalLine(), R"({"memo":"new","unitQty":"bad"})")), core::JsonReadError);
    EXPECT_EQ(l.toJson(), before);

    l.buildFromMap(with(minimalLine(), R"({"memo":"new"})"));
    EXPECT_EQ(l.memo, "new");
    EXPECT_FALSE(l.getBatchId()); // refilled: the old batch is gone
    EXPECT_EQ(l.batchInventoryQty, core::Decimal(3)); // but the batch inventory stays
}

namespace {
// A line kind that keeps the batch id in a field of its own.
class OwnBatchLine : public GoodsDetailDto {
public:
    std::optional<QString> ownBatch;
    // CopyPtr holds lines through the base type. Without this override a copy would be made as a
    // plain GoodsDetailDto, and ownBatch would be lost.
    std::unique_ptr<GoodsDetailDto> clone() const override { return std::make_unique<OwnBatchLine>(*this); }
    std::optional<QString> getBatchId() const override { return ownBatch; }
    // Stores the id only in ownBatch and leaves the base class's own field alone, so a test can
    // see whether the accessors are used.
    void setBatchId(const std::optional<QString>& id) override { ownBatch = id; }
};
} // namespace

TEST(GoodsDetailDto, RefillSetsTheBatchThroughTheAccessor)
{
    OwnBatchLine l;
    l.buildFromMap(with(minimalLine(), R"({"batchId":"B7"})"));
    EXPECT_EQ(l.ownBatch, "B7");
    // The base field was not set, so B7 can reach the output only if writing asks the virtual
    // getter as well.
    EXPECT_EQ(l.toJson()["batchId"], "B7");
    CopyPtr<GoodsDetailDto> p(std::make_unique<OwnBatchLine>(l));
    CopyPtr<GoodsDetailDto> q = p;
    EXPECT_EQ(q->getBatchId(), "B7"); // copied whole, not sliced
}

TEST(GoodsDetailDto, GiftInterfaceAndFlags)
{
    GoodsDetailDto l;
    PromotionGift& g = l;
    // Going through the PromotionGift interface changes the line's ordinary quantity; the gift has
    // no separate one.
    g.setPromotionGiftQty(core::Decimal(3));
    EXPECT_EQ(l.unitQty, core::Decimal(3));
    EXPECT_EQ(g.getPromotionGiftType(), 1);

    GoodsDetailDto row;
    row.pcategory = core::Decimal(2);
    row.comboRowId = QStringLiteral("1700000000000");
    EXPECT_TRUE(row.isComboRow());
    GoodsDetailDto part;
    // A part is tied to its head by carrying the head's comboRowId as its parent id.
    part.comboRowParId = row.comboRowId;
    part.comboDetailId = QStringLiteral("D1");
    EXPECT_TRUE(part.isComboDetailOf(row));
    EXPECT_FALSE(part.isPlainLine());
    GoodsDetailDto plain;
    // The detail id alone does not make a part. The parent id is still the default "0", so this
    // counts as a plain line.
    plain.comboDetailId = QStringLiteral("D1");
    EXPECT_TRUE(plain.isPlainLine());
    EXPECT_FALSE(plain.isComboDetailOf(row));

    GoodsDetailDto coupon;
    coupon.gift = true;
    coupon.preferentialHelp.set(Preferential::giftCoupon, PreferentialDto());
    EXPECT_TRUE(coupon.isCouponGiftLine());
    // A gift line with a giftCoupon entry stops counting as a coupon gift once it is marked as a
    // promotion gift, so the two kinds do not overlap here.
    coupon.promotionGift = true;
    EXPECT_FALSE(coupon.isCouponGiftLine());
    EXPECT_TRUE(coupon.isPromotionGiftLine());
}
