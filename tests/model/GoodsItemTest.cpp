/*
 * Checks how goods items and combos are read from JSON, written back and turned into bill lines by
 * changeModel. The conversion tests run with a fixture that installs rounding to two places,
 * because prices and totals go through rounding functions set from outside. Many cases fix the
 * difference between a key that is missing, a null source and a freshly built object, as these
 * lead to different defaults on the line. The combo tests share two JSON builders, one for the
 * combo and one for a part of it, and change single keys on copies.
 */
#include "model/item/Combos.h"
#include "model/item/DisplayFixed.h"
#include "model/item/PtypeListModel.h"
#include "model/json/ReadRecord.h"
#include "model/support/TotalRounding.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
using model::PtypeListModel;

namespace {

// Dereferences the parse result unchecked, so the text must be a valid decimal.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// Price and total places of the company for one test (2 and 2, no rounding
// switch: half away from zero).
class TwoPlaces : public ::testing::Test {
protected:
    // The rounding functions are installed through static calls and so are shared by the whole
    // test program. They have to be in place before the test body calls changeModel.
    void SetUp() override
    {
        // After rounding, trailing zeros are removed, so 3.50 is handed on as "3.5".
        model::PriceRounding::install([](const Decimal& v) { return v.round(2).stripped().toQString(); });
        model::TotalRounding::install(
            [](const QString& t) { return Decimal::parseOr0(t.trimmed()).round(2).stripped().toQString(); });
    }
    // Without this reset the two-place rounding would still be active in whichever test runs next
    // in the same process.
    void TearDown() override
    {
        model::PriceRounding::reset();
        model::TotalRounding::reset();
    }
};

// Goes straight to fromMap, with no result object in between, so it suits only input that is
// expected to read.
PtypeListModel item(const char* json) { return PtypeListModel::fromMap(Json::parse(json)); }

} // namespace

TEST(GoodsItem, ReadingRules)
{
    auto read = [](const char* json) { return model::readRecord<PtypeListModel>(Json::parse(json)); };
    // The id and the fullname are both required; each of these two inputs lacks one of them.
    EXPECT_FALSE(read(R"({"fullname":"水"})").ok());
    EXPECT_FALSE(read(R"({"id":"1"})").ok());
    // A price given as text fails, unlike saleOtypeVipPrice below, which accepts a number and
    // turns it into text.
    EXPECT_FALSE(read(R"({"id":"1","fullname":"水","currencyPrice":"2"})").ok());
    EXPECT_FALSE(read(R"({"id":"1","fullname":"水","comboDetails":[null]})").ok());

    // Local database rows: flags as 0/1; texts from any value.
    const auto r = read(R"({"id":"1","fullname":"水","classed":0,"propenabled":"1","batchenabled":1,"comboRow":1,
                           "saleOtypeVipPrice":12.5,"ktypeLimit":"x"})");
    ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
    EXPECT_EQ(r.value().classed, false);
    EXPECT_EQ(r.value().propenabled, true);
    EXPECT_EQ(r.value().batchenabled, true);
    EXPECT_TRUE(r.value().comboRow);
    // The text "x" cannot be read as a flag. The field stays empty and the item is still accepted.
    EXPECT_FALSE(r.value().ktypeLimit.has_value());
    EXPECT_EQ(r.value().saleOtypeVipPrice, "12.5");
    // A missing value becomes the four-letter text "null" in these two fields, while a missing
    // fullbarcode becomes empty text. Code that tests for emptiness has to know the difference.
    EXPECT_EQ(r.value().difficultyLevel, "null");
    EXPECT_EQ(r.value().qty, "null");
    EXPECT_EQ(r.value().fullbarcode, "");
    // A missing count stays empty after reading, but a freshly built item starts with 1, as
    // checked below. The conversion to a line depends on this difference.
    EXPECT_FALSE(r.value().count.has_value());
    EXPECT_FALSE(r.value().picUrl.has_value());
    ASSERT_TRUE(r.value().unit.has_value()); // an empty unit
    EXPECT_FALSE(r.value().unit->id.has_value());

    const PtypeListModel fresh;
    EXPECT_EQ(fresh.count, Decimal(1));
    EXPECT_EQ(fresh.picUrl, QString(""));
    EXPECT_FALSE(fresh.unit.has_value());
}

TEST(GoodsItem, WrittenFormReadsBackTheSameItemButStock)
{
    const PtypeListModel m = item(R"({"id":"7","fullname":"可乐","typeid":"0001","count":2.0,"currencyPrice":3.5,
        "stockQty":9,"unit":{"id":"U1","unitName":"瓶","unitRate":1},"sku":{"id":"S1","propId1":"P","propvalueName1":"红"},
        "comboDetails":[{"id":"8","fullname":"杯"}],"serialNoList":[{"snno":"SN1"}],"discount":0.9})");
    const Json j = m.toJson();
    // The exact number of keys is fixed, so a field added to or dropped from the written form must
    // be matched here.
    EXPECT_EQ(j.size(), 81u);
    // The stock quantity is read but not written, so it is lost when an item goes through its
    // written form.
    EXPECT_FALSE(j.contains("stockQty"));
    EXPECT_EQ(j["typeid"], "0001");
    const PtypeListModel back = PtypeListModel::fromMap(j);
    EXPECT_EQ(back.toJson(), j);
    EXPECT_FALSE(back.stockQty.has_value());
    EXPECT_EQ(back.comboDetails.at(0).fullname, "杯");
}

TEST_F(TwoPlaces, ConversionToALine)
{
    // Price 1.333 x 3: the discounted total is fixed to the price places.
    const auto line = item(R"({"id":"1","fullname":"糖","count":3,"currencyPrice":1.333})").changeModel();
    // The price is rounded before it is multiplied: 1.333 becomes 1.33, and 1.33 x 3 gives 3.99.
    EXPECT_EQ(line.currencyDisedPrice, dec("1.33"));
    EXPECT_EQ(line.currencyDisedTotal, dec("3.99"));
    // The plain total starts from the unrounded price: 1.333 x 3 = 3.999, which rounds to 4. The
    // two totals therefore differ by 0.01 even with a discount of 1.
    EXPECT_EQ(line.currencyTotal, Decimal(4));
    EXPECT_EQ(line.currencyDisedTaxedTotal, dec("3.99"));
    EXPECT_EQ(line.currencyDisedTaxedPrice, dec("1.33"));
    EXPECT_EQ(line.discount, Decimal(1));
    EXPECT_EQ(line.vchtype, "SaleBill");
    EXPECT_EQ(line.unitQty, Decimal(3));
    EXPECT_EQ(line.toJson()["currencyTotal"].dump(), "4.0");
    // Without unit data the unit is empty, so its id reads "null".
    EXPECT_EQ(line.unitId, "null");
    EXPECT_EQ(line.unitCode, 0);
    EXPECT_EQ(line.unitName, "");
    EXPECT_FALSE(line.unitRate.has_value());
    EXPECT_EQ(line.weight, Decimal(0));

    // An item that was read without a count gives a quantity of 0 and a null combo rate, not 1.
    const auto noCount = item(R"({"id":"1","fullname":"糖"})").changeModel(QString("SaleBackBill"));
    EXPECT_EQ(noCount.unitQty, Decimal(0));
    EXPECT_TRUE(noCount.comboQtyRate.is_null());
    EXPECT_EQ(noCount.vchtype, "SaleBackBill");

    // A null source behaves like a new item: its count is 1, and as it has no unit at all, the
    // line keeps its own default unit id instead of the text "null".
    const auto fromNothing = PtypeListModel::fromMap(nullptr).changeModel();
    EXPECT_EQ(fromNothing.unitQty, Decimal(1));
    EXPECT_EQ(fromNothing.comboQtyRate, 1);
    EXPECT_EQ(fromNothing.unitId, model::GoodsDetailDto().unitId);

    const auto withUnit = item(R"({"id":"1","fullname":"水","count":2,"currencyPrice":2,"discount":0.85,"weight":0.5,
        "costPrice":1.2,"unit":{"id":"U2","unitCode":2,"unitName":"箱","unitRate":12}})").changeModel();
    EXPECT_EQ(withUnit.unitId, "U2");
    EXPECT_EQ(withUnit.unitRate, Decimal(12));
    // The weight is multiplied by the unit rate: 0.5 x 12 = 6. The count of 2 plays no part.
    EXPECT_EQ(withUnit.weight, Decimal(6));
    // The discount is applied to the price: 2 x 0.85 = 1.7.
    EXPECT_EQ(withUnit.currencyDisedPrice, dec("1.7"));
    // The cost total uses the count and not the unit rate: 1.2 x 2 = 2.4.
    EXPECT_EQ(withUnit.costTotal, dec("2.4"));
}

TEST_F(TwoPlaces, SkuPictureSerialNumbersAndCombos)
{
    const auto sku = item(R"({"id":"1","fullname":"衫","picUrl":"goods.png",
        "sku":{"id":"S1","picUrl":"","propId1":"P1","propvalueId1":"V1","propvalueName1":"红","propId2":"0E-8"}})").changeModel();
    EXPECT_EQ(sku.skuId, "S1");
    // The sku's picture is empty, so the picture of the item is used.
    EXPECT_EQ(sku.picUrl, "goods.png");
    ASSERT_TRUE(sku.prop.has_value());
    // Only slot 1 counts. The id "0E-8" is a zero in another spelling, and slots without an id are
    // left out here, whereas the conversion of a combo part keeps them.
    EXPECT_EQ(sku.prop->size(), 1u);
    EXPECT_EQ(sku.skuName, "红");
    EXPECT_EQ(sku.propValues, "红");
    EXPECT_EQ(item(R"({"id":"1","fullname":"衫","sku":{"id":"S1","picUrl":""}})").changeModel().picUrl, "");

    const auto combo = item(R"({"id":"C","fullname":"套餐","comboRow":true,"comboId":"C","sku":{"id":"S1","propId1":"P1","propvalueName1":"红"}})").changeModel();
    // A combo row ignores the sku it came with: the id becomes "0", and no properties are taken
    // over.
    EXPECT_EQ(combo.skuId, "0");
    EXPECT_FALSE(combo.prop.has_value());
    EXPECT_EQ(combo.propValues, "");
    EXPECT_TRUE(combo.comboRow);

    // The %d receives the value of snenabled. The filled text must fit into the 512 bytes of buf,
    // because snprintf would cut it off and the rest would no longer parse as JSON.
    const char* serial = R"({"id":"1","fullname":"机","snenabled":%d,"batchNo":"B0","produceDate":"2026-01-01",
        "serialNoList":[{"snno":"SN1","batchNo":"B1","ktypeId":"K1","kfullname":"仓","produceDate":"2026-02-02"}]})";
    char buf[512];
    std::snprintf(buf, sizeof buf, serial, 1);
    // With snenabled 1 the line takes batch, ktypeId and date from its serial number, replacing
    // the item's own B0 and date.
    const auto strict = item(buf).changeModel();
    EXPECT_EQ(strict.batchNo, "B1");
    EXPECT_EQ(strict.ktypeId, "K1");
    EXPECT_EQ(strict.produceDate, "2026-02-02");
    std::snprintf(buf, sizeof buf, serial, 2);
    // With snenabled 2 the item keeps its own batch B0 and gets no ktypeId, but the serial number
    // is still carried on the line.
    const auto loose = item(buf).changeModel();
    EXPECT_EQ(loose.batchNo, "B0");
    EXPECT_FALSE(loose.ktypeId.has_value());
    EXPECT_EQ(loose.serialNoList.size(), 1u);
}

namespace {

// The total is passed as JSON text. A null pointer leaves out ptypeCombo altogether, which stands
// for a combo without a price part.
Json comboJson(const char* partTotal)
{
    Json c = Json::parse(R"({"id":"C1","fullname":"早餐套餐","usercode":"TC01","barcode":"690","rowindex":"R9",
        "costMode":1,"pcategory":2,"suitDetails":[]})");
    if (partTotal)
        c["ptypeCombo"] = Json{{"total", Json::parse(partTotal)}, {"needPrintName", 1}};
    return c;
}

// Price times quantity would be 10, but the total is 8, so a test can tell which of the two a line
// amount was derived from.
Json detailJson()
{
    return Json::parse(R"({"id":"D1","comboId":"C1","ptypeId":"P1","skuId":"S1","unitId":"U1","qty":2,"price":5,
        "total":8,"gifted":true,"scale":40.0,"ptype":{"id":"P1","fullname":"豆浆","usercode":"DJ","costMode":0,"pcategory":0,
        "taxRate":13,"weight":0.25,"snenabled":0},"brandtype":{"id":"B1"},"unit":{"unitName":"杯","unitRate":1},
        "sku":{"id":"S1","fullbarcode":"6901","propId1":"x","propvalueId1":"v1","propvalueName1":"大","propId2":"y",
               "propvalueName2":"热","propId3":"0"}})");
}

} // namespace

TEST_F(TwoPlaces, ComboHeadLine)
{
    const auto combo = model::PtypeSuitModel::fromMap(comboJson("19.999"));
    const auto head = combo.changeModel(QString("K1"));
    // The combo's total of 19.999 rounds to 20. Since the head has a quantity of 1, its prices and
    // totals are all the same amount.
    for (const Decimal& v : {head.currencyPrice, head.costPrice, head.currencyDisedPrice, head.currencyDisedTaxedPrice,
                             head.currencyTotal, head.currencyDisedTotal, head.currencyDisedTaxedTotal, head.currencyTaxTotal})
        EXPECT_EQ(v, Decimal(20));
    EXPECT_EQ(head.comboId, "C1"); // the part names no combo id
    // The head's row id comes from rowindex, and "0" as parent id shows that it belongs to no
    // other row.
    EXPECT_EQ(head.comboRowId, "R9");
    EXPECT_EQ(head.comboRowParId, "0");
    EXPECT_TRUE(head.comboRow);
    EXPECT_EQ(head.ktypeId, "K1");
    EXPECT_EQ(head.kfullname, "");
    EXPECT_EQ(head.fullbarcode, "690");
    EXPECT_EQ(head.unitQty, Decimal(1));
    EXPECT_EQ(head.costMode, 1);
    EXPECT_EQ(head.pcategory, Decimal(2));
    EXPECT_EQ(head.unitId, "");
    EXPECT_FALSE(head.unitRate.has_value());
    EXPECT_EQ(head.needPrintName, Decimal(1));

    // A combo without ptypeCombo still converts, with price and total 0.
    const auto free = model::PtypeSuitModel::fromMap(comboJson(nullptr)).changeModel(std::nullopt);
    EXPECT_EQ(free.currencyTotal, Decimal(0));
    EXPECT_EQ(free.currencyPrice, Decimal(0));

    Json named = comboJson("10");
    // A combo id inside ptypeCombo takes precedence over the combo's own id C1.
    named["ptypeCombo"]["comboId"] = "CB";
    EXPECT_EQ(model::PtypeSuitModel::fromMap(named).changeModel(std::nullopt).comboId, "CB");
}

TEST_F(TwoPlaces, ComboDetailLine)
{
    const auto row = model::PtypeSuitDetailModel::fromMap(detailJson());
    // The argument is the number of combos. Each holds 2 of this part, so the quantity is 2 x 3 =
    // 6.
    const auto line = row.changeModel(3);
    EXPECT_EQ(line.unitQty, Decimal(6));
    EXPECT_EQ(line.currencyPrice, Decimal(5));
    EXPECT_EQ(line.costPrice, Decimal(5));
    // Derived from the part's total, not its price: 8 x 3 = 24, where 5 x 6 would give 30.
    EXPECT_EQ(line.currencyTotal, Decimal(24));
    EXPECT_EQ(line.currencyDisedTotal, Decimal(24));
    EXPECT_EQ(line.costTotal, Decimal(8));
    EXPECT_TRUE(line.gift);
    EXPECT_FALSE(line.comboRow);
    EXPECT_EQ(line.comboDetailId, "D1");
    EXPECT_EQ(line.fullbarcode, "6901");
    EXPECT_EQ(line.comboQtyRate, 2);
    EXPECT_EQ(line.comboShareScale, Decimal(40));
    EXPECT_EQ(line.taxRate, Decimal(13));
    EXPECT_EQ(line.weight, dec("0.25"));
    // Slots 1 and 2 named, 3 is "0", 4 to 6 have no id: five properties.
    ASSERT_TRUE(line.prop.has_value());
    ASSERT_EQ(line.prop->size(), 5u);
    EXPECT_EQ(line.prop->at(0).propIndex, 0);
    // propIndex is the zero-based slot number, not the position in the list. With slot 3 dropped,
    // the third entry is slot 4 and so has index 3.
    EXPECT_EQ(line.prop->at(2).propIndex, 3);
    EXPECT_FALSE(line.prop->at(4).propvalueId.has_value());
    // Only slots with a value name are joined, with a colon between them; the nameless slots leave
    // no extra separators.
    EXPECT_EQ(line.propValues, "大:热");

    Json bare = detailJson();
    bare.erase("sku");
    const auto plain = model::PtypeSuitDetailModel::fromMap(bare).changeModel(1);
    EXPECT_FALSE(plain.prop.has_value());
    EXPECT_EQ(plain.fullbarcode, "");
}

TEST(Combos, ReadingAndWriting)
{
    auto read = [](const Json& j) { return model::readRecord<model::PtypeSuitModel>(j); };
    Json c = comboJson("5");
    c["suitDetails"] = Json::array({detailJson()});
    const auto combo = read(c);
    ASSERT_TRUE(combo.ok()) << combo.error().message.toStdString();
    EXPECT_EQ(combo.value().count, 1);
    ASSERT_EQ(combo.value().suitDetails.size(), 1u);
    const Json written = combo.value().toJson();
    EXPECT_EQ(written.size(), 62u);
    // The parts are read but not written. As reading requires suitDetails, the written combo
    // cannot be read back unless the list is added again.
    EXPECT_FALSE(written.contains("suitDetails"));
    EXPECT_EQ(std::prev(written.end()).key(), "unit");
    EXPECT_EQ(written["unitId"], "");

    const Json detail = combo.value().suitDetails[0].toJson();
    EXPECT_EQ(detail.size(), 24u);
    EXPECT_EQ(detail["ptype"].size(), 51u);
    EXPECT_EQ(detail["ptype"]["barcode"], "");
    // The input has no ptypePic, yet it is written with its full set of 8 keys.
    EXPECT_EQ(detail["ptypePic"].size(), 8u);
    EXPECT_EQ(detail["brandtype"].size(), 6u);
    EXPECT_EQ(written["ptypeCombo"].size(), 12u);
    EXPECT_EQ(written["unit"].size(), 9u);

    Json noDetails = comboJson("5");
    noDetails.erase("suitDetails");
    EXPECT_FALSE(read(noDetails).ok());
    // Each pass builds a fresh part and removes one key, so one incomplete part is enough to make
    // the whole combo fail.
    for (const char* key : {"ptypeId", "skuId", "unitId", "ptype", "brandtype"}) {
        Json row = detailJson();
        row.erase(key);
        Json withRow = comboJson("5");
        withRow["suitDetails"] = Json::array({row});
        EXPECT_FALSE(read(withRow).ok()) << key;
    }
    // A null part gives an empty record, although an object without these keys is refused.
    const auto empty = model::PtypeSuitDetailModel::fromMap(nullptr);
    EXPECT_EQ(empty.ptypeId, "");
    EXPECT_FALSE(empty.ptype.has_value());
}
