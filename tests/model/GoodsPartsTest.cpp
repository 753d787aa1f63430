/*
 * Checks how small goods records (props, serial numbers, batches, units, prices, barcodes) are
 * read from JSON and written back. Most tests parse a literal with J, pass it through fromMap or
 * fromJson, then check fields, the exact dump or the key list from keysOf. Each record has its own
 * strictness about number kinds, nulls and missing keys, so a rule seen for one type does not
 * carry over to its neighbour. The batch, property and combo tests go further and check what is
 * done to a GoodsDetailDto line or how row keys are made. ComboRowId::next gives different keys
 * for the same clock value, so its results depend on earlier calls.
 */
#include "ModelTestUtil.h"

#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PropsHelper.h"
#include "model/goods/PtypeBatchDto.h"
#include "model/goods/PtypePriceDto.h"
#include "model/goods/SkuBean.h"
#include "model/goods/UnitsBean.h"
#include "model/json/ReadRecord.h"

#include <gtest/gtest.h>

#include <set>

using namespace model;
using core::Decimal;
using modeltest::J;
using modeltest::keysOf;

TEST(GoodsSaleBackHelper, TotalsAndRemainders)
{
    // A null map and an empty one must give the same record, and writing it still yields the full
    // key list, with null for an absent value.
    const auto none = GoodsSaleBackHelper::fromMap(core::Json(nullptr)).toJson();
    EXPECT_EQ(keysOf(none).size(), 17u);
    EXPECT_EQ(keysOf(none).back(), "originalGoods");
    EXPECT_TRUE(none["originalGoods"].is_null());
    EXPECT_EQ(GoodsSaleBackHelper::fromMap(J("{}")).toJson(), none);

    // Each remainder is original minus refund in decimal arithmetic: 0.3 - 0.1 must print as 0.2,
    // where binary doubles give 0.19999999999999998. A refund above the original stays negative, 1
    // - 2.5 = -1.5, and is not cut off at zero.
    const auto h = GoodsSaleBackHelper::fromMap(J(R"({"originalGivePreferentialTotal":0.3,
        "refundGivePreferentialTotal":0.1,"originalPtypePreferentialTotal":1,"refundPtypePreferentialTotal":2.5,
        "originalCurrencyDisedTaxedTotal":10.01,"refundCurrencyDisedTaxedTotal":3})"));
    EXPECT_EQ(h.remainGivePreferentialTotal().toString(), "0.2");
    EXPECT_EQ(h.remainPtypePreferentialTotal().toString(), "-1.5");
    EXPECT_EQ(h.remainCurrencyDisedTaxedTotal().toString(), "7.01");
}

TEST(PtypePropDto, ReadsEitherSpellingAndComparesById)
{
    // When both spellings are present, the one with the small v wins; the other is read only as a
    // fallback.
    EXPECT_EQ(PtypePropDto::fromMap(J(R"({"propvalueId":"A","propValueId":"B"})")).propvalueId, "A");
    EXPECT_EQ(PtypePropDto::fromMap(J(R"({"propValueId":"B","propValueName":"n"})")).propvalueName, "n");
    // Writing uses the capital V spelling whichever one was read, so a round trip can rename the
    // key.
    EXPECT_EQ(PtypePropDto::fromMap(J(R"({"propvalueId":"A","propIndex":2})")).toJson().dump(),
              R"({"propIndex":2,"propValueId":"A","propValueName":null})");
    EXPECT_THROW(PtypePropDto::fromMap(J(R"({"propvalueId":1})")), core::JsonReadError);

    PtypePropDto a, b;
    // Equality and hash look at the value id alone: different names with the same id are equal,
    // and two records without an id are equal too.
    a.propvalueId = b.propvalueId = QStringLiteral("V");
    a.propvalueName = QStringLiteral("红");
    b.propvalueName = QStringLiteral("蓝");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    b.propvalueId = QStringLiteral("W");
    EXPECT_NE(a, b);
    EXPECT_EQ(PtypePropDto(), PtypePropDto());
}

TEST(PtypeSerialNoDto, StockMarkAndDates)
{
    // A null map counts as in stock, but an object without the mark does not. With both spellings
    // present isInTheStock decides, even when it is false.
    struct Case {
        const char* json;
        bool inStock;
    } cases[] = {{"null", true},
                 {"{}", false},
                 {R"({"inTheStock":true})", true},
                 {R"({"isInTheStock":false,"inTheStock":true})", false},
                 {R"({"isInTheStock":true})", true}};
    for (const auto& c : cases)
        EXPECT_EQ(PtypeSerialNoDto::fromMap(J(c.json)).isInTheStock, c.inStock) << c.json;
    const auto s = PtypeSerialNoDto::fromMap(J(R"({"ktypeId":"K1","snno":"SN"})"));
    // A date missing from an object becomes an empty text, while a null map leaves it unset, as
    // the check on the null map below shows.
    EXPECT_EQ(s.produceDate, "");
    EXPECT_EQ(s.billDate, "");
    const auto j = s.toJson();
    EXPECT_EQ(keysOf(j).size(), 19u);
    EXPECT_EQ(j["ktypeId"], "K1");
    EXPECT_FALSE(PtypeSerialNoDto::fromMap(core::Json(nullptr)).produceDate);
    // The mark must be a JSON boolean; the number 1 is an error and is not taken as true.
    EXPECT_THROW(PtypeSerialNoDto::fromMap(J(R"({"isInTheStock":1})")), core::JsonReadError);
    const auto scanned = PtypeSerialNoDto::scanned(QStringLiteral("X9"), QStringLiteral("B1"));
    EXPECT_EQ(scanned.snno, "X9");
    EXPECT_EQ(scanned.batchNo, "B1");
    EXPECT_TRUE(scanned.isInTheStock);
}

TEST(Batches, FractionalFieldsRefuseWholeNumbers)
{
    // The reader tells 5 from 5.0: stockQty needs the fractional form. readRecord reports the
    // refusal through ok(), where calling fromJson directly throws.
    EXPECT_FALSE(readRecord<PtypeBatchDto>(J(R"({"stockQty":5})"), PtypeBatchDto::fromJson).ok());
    const auto b = PtypeBatchDto::fromJson(J(R"({"stockQty":5.0,"protectDays":30,"batchNo":"B"})"));
    EXPECT_EQ(b.stockQty, Decimal(5));
    const auto j = b.toJson();
    EXPECT_EQ(keysOf(j).size(), 27u);
    // The number kind survives writing, 5.0 for the quantity and 30 for the days, so the output
    // satisfies the same strict reader again.
    EXPECT_EQ(j["stockQty"].dump(), "5.0");
    EXPECT_EQ(j["protectDays"].dump(), "30");
    // protectDays has the opposite rule to stockQty: 30 is read and 30.0 is refused.
    EXPECT_THROW(PtypeBatchDto::fromJson(J(R"({"protectDays":30.0})")), core::JsonReadError);

    // GoodsBatchDto differs from PtypeBatchDto: stockTotal must be a text, and stockQty takes the
    // whole number 5 that the other record refuses.
    EXPECT_NO_THROW(GoodsBatchDto::fromJson(J(R"({"stockTotal":"12.5","stockQty":5})")));
    EXPECT_THROW(GoodsBatchDto::fromJson(J(R"({"stockTotal":12.5})")), core::JsonReadError);
    EXPECT_THROW(GoodsBatchDto::fromJson(J(R"({"batchPrice":3})")), core::JsonReadError);
    EXPECT_EQ(keysOf(GoodsBatchDto().toJson()).size(), 18u);
}

TEST(Batches, QueryLinesAndRowKeys)
{
    // This line wants a batch: batches are enabled, no batch id is set and it is no combo row. The
    // checks at the end of the test break the last two conditions one at a time.
    GoodsDetailDto l;
    l.ptypeId = QStringLiteral("P1");
    l.unitQty = Decimal(7);
    l.batchenabled = true;
    l.costMode = 1;
    l.protectDays = Decimal(30);
    EXPECT_TRUE(PtypeBatchParamQtyDetailDto::needsBatch(l));
    // Keys are the base time plus 1, 2, 3 and so on; the base itself is not used.
    const auto keys = PtypeBatchParamQtyDetailDto::rowKeys(1700000000000LL, 3);
    EXPECT_EQ(keys, (std::vector<QString>{"1700000000001", "1700000000002", "1700000000003"}));
    // The query asks with a count of 1.0 although the line holds 7, so the line's quantity does
    // not reach the request.
    EXPECT_EQ(PtypeBatchParamQtyDetailDto::forLine(l, keys[0]).toJson().dump(),
              R"({"comboRowId":"1700000000001","ptypeId":"P1","count":1.0,"skuId":null,"protectDays":30,"costMode":1})");

    l.setBatchId(QStringLiteral("B1"));
    EXPECT_FALSE(PtypeBatchParamQtyDetailDto::needsBatch(l));
    // The batch id is cleared again so that the combo row alone explains the next refusal.
    l.setBatchId(std::nullopt);
    l.comboRow = true;
    EXPECT_FALSE(PtypeBatchParamQtyDetailDto::needsBatch(l));
}

TEST(Batches, ApplyingABatchToALine)
{
    GoodsDetailDto l;
    // The line starts with a serial number to show that applying a batch empties the list.
    l.serialNoList.push_back(PtypeSerialNoDto());
    const auto row = GoodsBatchDto::fromJson(J(R"({"batchId":"B1","batchNo":"N1","inventoryQty":8,"protectDays":30})"));
    row.applyTo(l);
    EXPECT_EQ(l.getBatchId(), "B1");
    EXPECT_EQ(l.batchNo, "N1");
    // The row has no produceDate, and the line gets an empty text for it.
    EXPECT_EQ(l.produceDate, "");
    EXPECT_EQ(l.batchInventoryQty, Decimal(8));
    EXPECT_EQ(l.unitQty, Decimal(1));
    EXPECT_TRUE(l.serialNoList.empty());
    EXPECT_TRUE(l.batchPrice.isZero());

    // A second batch replaces the first completely: B2 brings no batchNo, so N1 must not linger on
    // the line.
    const auto answer = PtypeBatchDto::fromJson(J(R"({"batchId":"B2","batchPrice":2.5,"costId":"C"})"));
    answer.applyTo(l);
    EXPECT_EQ(l.getBatchId(), "B2");
    EXPECT_EQ(l.batchNo, "");
    EXPECT_EQ(l.batchPrice, Decimal::parseOr0("2.5"));
    EXPECT_EQ(l.costId, "C");
}

TEST(SkuAndUnits, SkuBean)
{
    // fromMap returns an optional here, and a null map gives none instead of a default record.
    EXPECT_FALSE(SkuBean::fromMap(core::Json(nullptr)));
    const auto s = SkuBean::fromMap(J(R"({"id":"S1","propId2":"P2","propvalueName2":"红","costPrice":"1.5"})"));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->check);
    // The argument counts from one, so 2 picks propvalueName2.
    EXPECT_EQ(s->propvalueName(2), "红");
    const auto j = s->toJson();
    EXPECT_EQ(keysOf(j).size(), 38u);
    EXPECT_EQ(keysOf(j).front(), "check");
    EXPECT_EQ(j["costPrice"], "1.5");
    // An explicit null for check reads as false, just like a missing key.
    EXPECT_FALSE(SkuBean::fromMap(J(R"({"check":null})"))->check);
}

TEST(SkuAndUnits, Units)
{
    const auto keys = keysOf(UnitsBean().toJson());
    ASSERT_EQ(keys.size(), 23u);
    // The price keys are in text order, not numeric order, so preprice10 stands between preprice1
    // and preprice2.
    EXPECT_EQ(keys[5], "preprice1");
    EXPECT_EQ(keys[6], "preprice10");
    EXPECT_EQ(keys[7], "preprice2");
    EXPECT_EQ(keys.back(), "ptypeWeight");

    // Units compare and hash by id only; the differing names and prices do not matter until the id
    // changes.
    auto a = UnitsBean::fromMap(J(R"({"id":"U1","unitName":"个","retailPrice":2})"));
    auto b = UnitsBean::fromMap(J(R"({"id":"U1","unitName":"箱","retailPrice":20})"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    b.id = QStringLiteral("U2");
    EXPECT_NE(a, b);
    EXPECT_EQ(UnitsBean(), UnitsBean());

    EXPECT_EQ(keysOf(UnitBean().toJson()).size(), 22u);
    // UnitBean wants its price as a text and keeps it as written, so "2.00" does not lose its
    // zeros. UnitsBean above takes the number 2.
    EXPECT_THROW(UnitBean::fromMap(J(R"({"retailPrice":2})")), core::JsonReadError);
    EXPECT_EQ(UnitBean::fromMap(J(R"({"retailPrice":"2.00"})")).retailPrice, "2.00");

    // The id is required, while a missing unitName is read as an empty text.
    EXPECT_EQ(PtypeUnitDto::fromJson(J(R"({"id":"U1"})")).unitName, "");
    EXPECT_THROW(PtypeUnitDto::fromJson(J(R"({"unitName":"个"})")), core::JsonReadError);
    EXPECT_EQ(keysOf(PtypeUnitDto::fromJson(J(R"({"id":"U1"})")).toJson()).size(), 9u);

    // A unit for new goods starts with "0" for both ids, code 1 and rate 1. Its barcode is an
    // empty text, whereas the other unset values are written as null.
    const auto u = Unit::forNewGoods(QStringLiteral("包")).toJson();
    EXPECT_EQ(u.dump(), R"({"id":"0","profileId":null,"ptypeId":"0","unitCode":1,"unitName":"包","unitRate":1,)"
                        R"("barcode":"","createTime":null,"updateTime":null,"ptypeLength":null,"ptypeWidth":null,)"
                        R"("ptypeHeight":null,"ptypeVolume":null,"ptypeLengthUnit":null,"ptypeWeight":null,)"
                        R"("ptypeWeightUnit":null})");
}

TEST(SkuAndUnits, PricesBarcodesAndClasses)
{
    const auto p = PtypePriceDto::fromMap(J(R"({"ptypeId":"P","skuId":"0","skuPrice":1,"otypePrice":3.5})"));
    EXPECT_EQ(keysOf(p.toJson()).size(), 7u);
    EXPECT_EQ(p.toJson()["otypePrice"].dump(), "3.5");
    // Ids must stay 64-bit integers all the way: 9007199254740993 is 2^53 + 1, which a double
    // would round to 9007199254740992.
    const auto b = PtypeFullbarcodeDto::fromMap(J(R"({"id":9223372036854775807,"ptypeId":9007199254740993})"));
    EXPECT_EQ(b.id, 9223372036854775807LL);
    EXPECT_EQ(b.toJson()["ptypeId"].dump(), "9007199254740993");
    EXPECT_THROW(PtypeFullbarcodeDto::fromMap(J(R"({"id":"1"})")), core::JsonReadError);
    // The JSON key is typeid in small letters, and fullname is required.
    EXPECT_EQ(GoodsType::fromMap(J(R"({"fullname":"饮料","typeid":"00001"})")).typeId, "00001");
    EXPECT_THROW(GoodsType::fromMap(J(R"({"typeid":"00001"})")), core::JsonReadError);
}

TEST(PropsHelper, PropertyListAndText)
{
    EXPECT_TRUE(PropsHelper::getPropListBySkuProps(std::nullopt).empty());
    // Slots whose id is missing, empty, "0" or "0E-8" are skipped, so only slots 1 and 5 remain.
    // propIndex counts from zero here, which gives 0 and 4.
    const auto sku = SkuBean::fromMap(J(R"({"propId1":"P1","propvalueId1":"V1","propvalueName1":"红",
        "propId2":"0","propvalueName2":"x","propId3":"0E-8","propId4":"","propId5":"P5","propvalueId5":"V5"})"));
    const auto props = PropsHelper::getPropListBySkuProps(sku);
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[0].propIndex, 0);
    EXPECT_EQ(props[1].propIndex, 4);
    EXPECT_EQ(props[1].propvalueName, "");
    // The fifth property has no value name, and the text shows neither a gap nor a separator for
    // it.
    EXPECT_EQ(PropsHelper::buildGoodsPropertyString(props), "红");

    GoodsDetailDto l;
    l.prop = std::vector<PtypePropDto>{props[0], props[0]};
    // "0E-8" counts as no text, so the line's text is built from its props; equal props are not
    // merged. A real text such as the one set below is left alone.
    l.propValues = QStringLiteral("0E-8");
    PropsHelper::setPropValueString(l);
    EXPECT_EQ(l.propValues, "红:红");
    l.propValues = QStringLiteral("蓝");
    PropsHelper::setPropValueString(l);
    EXPECT_EQ(l.propValues, "蓝");
}

TEST(ComboRowId, KeysStayUniqueWithinOneMillisecond)
{
    std::set<QString> keys;
    for (int i = 0; i < 100; ++i)
        keys.insert(ComboRowId::next(1800000000000LL));
    EXPECT_EQ(keys.size(), 100u);
    // A later clock takes over again.
    EXPECT_EQ(ComboRowId::next(1900000000000LL), "1900000000000");
    EXPECT_NE(ComboRowId::next(), ComboRowId::next());
    // The index is appended as text, not added: 1900000000000 and 2 give 19000000000002.
    EXPECT_EQ(ComboRowId::detailKey(QStringLiteral("1900000000000"), 2), "19000000000002");
}
