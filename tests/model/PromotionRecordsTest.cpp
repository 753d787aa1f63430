// Promotions and their goods rows: reading rules, the written key order, the
// kept list's store ids, and the gift conversions.
#include "StoreFixture.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/json/ReadRecord.h"
#include "model/promotion/BillPromotionInfoDto.h"
#include "model/promotion/CouponGift.h"
#include "settings/PreferenceError.h"
#include "settings/SpTool.h"
#include "JsonKeys.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <gtest/gtest.h>

using core::Json;
using model::BillPromotionInfoDto;
using model::PromotionPtype;

namespace {

using testsupport::keysOf;

// A full promotion in the written form: every key, in the written order.
const char* kPromotion = R"({"id":"9001","rangValue":"[{\"type\":1,\"value\":true}]","priority":3,"vipRights":true,
"calIntegral":false,"mode":1,"fullname":"周末特价","etypeId":"200001","etypeName":"张三","promotionType":0,
"promotionTypeName":"特价","rangType":2,"startDate":"2026-01-01 00:00:00","endDate":"2026-12-31 23:59:59","state":1,
"startTime":"08:00:00","endTime":"22:00:00","deleted":false,"stoped":false,"createTime":"2026-01-01 10:00:00",
"updateTime":null,"filterIds":["300001","300002"],"filterNames":["一店","二店"],"profileId":"100001",
"strategy":[{"id":"1","profileId":"100001","promotionId":"9001","strategyType":0,"rule":"{\"x\":1}","createTime":null,
"updateTime":null,"rowIndex":1}],
"filterTypesList":[{"id":"5","profileId":"100001","promotionId":"9001","filterId":"300001","createTime":null,
"updateTime":null,"filterName":"一店"}],
"promotionRangeDate":null,"preferentialTotal":12.5,"ptypeList":[],"giftPtypeList":[],"joinOrder":false})";

// Gives the full promotion with one key taken out, so a test can blame the result on that key.
Json promotionWithout(const std::string& key)
{
    Json j = Json::parse(kPromotion);
    j.erase(key);
    return j;
}

} // namespace

// The dumps are compared, so the key order, the nulls and the kind of each number must all
// survive, for example 12.5 as a fraction and 3 as an integer.
TEST(PromotionRecord, WrittenFormReadsBackToTheSameTextInTheSameKeyOrder)
{
    const Json in = Json::parse(kPromotion);
    const Json out = BillPromotionInfoDto::fromMap(in).toJson();
    EXPECT_EQ(out.dump(), in.dump());
    EXPECT_EQ(keysOf(out).size(), 31u);
}

// A null promotion is accepted and gives a record of defaults, although an object must carry its
// required keys.
TEST(PromotionRecord, NullGivesTheDefaults)
{
    const BillPromotionInfoDto p = BillPromotionInfoDto::fromMap(Json(nullptr));
    EXPECT_EQ(p.id, "");
    EXPECT_EQ(p.priority, 0);
    // The default is -1 because 0 is a type in use: the full promotion above has it.
    EXPECT_EQ(p.promotionType, -1);
    EXPECT_TRUE(p.joinOrder);
    EXPECT_FALSE(p.vipRights);
    EXPECT_FALSE(p.calIntegral);
    EXPECT_EQ(p.startDate, "");
    EXPECT_EQ(p.endDate, "");
    EXPECT_TRUE(p.strategy.empty());
    EXPECT_TRUE(p.ptypeList.empty());
    EXPECT_TRUE(p.giftPtypeList.empty());
    // The stores stay without a value here. An object that merely lacks the key gives an empty
    // list instead, as the next test shows.
    EXPECT_FALSE(p.otypeIds.has_value());
    EXPECT_FALSE(p.filterTypesList.has_value());
    // A new record writes its defaults too.
    const Json j = BillPromotionInfoDto().toJson();
    EXPECT_EQ(j["priority"], 0);
    EXPECT_EQ(j["promotionType"], -1);
    EXPECT_EQ(j["joinOrder"], true);
    EXPECT_TRUE(j["filterIds"].is_null());
}

TEST(PromotionRecord, AbsentOptionalKeysTakeTheirReadingDefaults)
{
    // Holds the required keys and nothing else, so the values checked below come from the reader's
    // defaults.
    Json j = Json::parse(R"({"id":"1","vipRights":false,"calIntegral":true,"joinOrder":true,
                             "startDate":"2026-01-01","endDate":"2026-01-02"})");
    const BillPromotionInfoDto p = BillPromotionInfoDto::fromMap(j);
    EXPECT_EQ(p.priority, 0);
    EXPECT_EQ(p.promotionType, -1);
    ASSERT_TRUE(p.otypeIds.has_value());
    EXPECT_TRUE(p.otypeIds->isEmpty());
    ASSERT_TRUE(p.filterTypesList.has_value());
    EXPECT_TRUE(p.filterTypesList->empty());
}

// One missing or wrong field fails the record as a whole; none of these cases falls back to a
// default.
TEST(PromotionRecord, RequiredKeysAndTypesFailTheWholeRecord)
{
    for (const char* key : {"id", "startDate", "endDate", "vipRights", "calIntegral", "joinOrder"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(model::readRecord<BillPromotionInfoDto>(promotionWithout(key)).ok());
    }
    struct Case { const char* key; Json value; };
    // No conversion is tried: "3" is not taken for a number, 1.0 not for an integer and 1 not for
    // true. The last case is a null goods row, which is refused although null strategies are
    // allowed.
    const Case wrong[] = {{"priority", "3"}, {"promotionType", 1.0}, {"vipRights", 1}, {"strategy", Json::object()},
                          {"fullname", 5}, {"ptypeList", Json::array({nullptr})}};
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.key);
        Json j = Json::parse(kPromotion);
        j[c.key] = c.value;
        EXPECT_FALSE(model::readRecord<BillPromotionInfoDto>(j).ok());
    }
}

TEST(PromotionRecord, StoreIdsComeFromTheBackEndKeyOrTheKeptKey)
{
    // The back end's key; numbers become their texts.
    Json reply = promotionWithout("filterIds");
    // The long id is beyond 2^53, so a detour through a floating number would turn ...567 into
    // ...568. It has to be converted as an integer.
    reply["otypeIds"] = Json::array({300001, "300002", 12345678901234567LL});
    BillPromotionInfoDto p = BillPromotionInfoDto::fromMap(reply);
    EXPECT_EQ(*p.otypeIds, (QStringList{"300001", "300002", "12345678901234567"}));

    // The kept list is written under "filterIds" and still has its stores
    // when read back.
    const BillPromotionInfoDto kept = BillPromotionInfoDto::fromMap(p.toJson());
    EXPECT_EQ(*kept.otypeIds, (QStringList{"300001", "300002", "12345678901234567"}));

    // Both keys: the back end's wins.
    Json both = Json::parse(kPromotion);
    both["otypeIds"] = Json::array({"7"});
    EXPECT_EQ(*BillPromotionInfoDto::fromMap(both).otypeIds, QStringList{"7"});
}

// Null elements are treated differently by list: strategies and filter entries become default
// records, gift rows fail the promotion.
TEST(PromotionRecord, NullListElements)
{
    Json j = Json::parse(kPromotion);
    j["strategy"] = Json::array({nullptr});
    j["filterTypesList"] = Json::array({nullptr});
    const BillPromotionInfoDto p = BillPromotionInfoDto::fromMap(j);
    ASSERT_EQ(p.strategy.size(), 1u);
    EXPECT_EQ(p.strategy[0].strategyType, 0);
    // The default rule is the text of an empty object, so code that parses the rule still gets
    // valid JSON.
    EXPECT_EQ(p.strategy[0].rule, "{}");
    ASSERT_EQ(p.filterTypesList->size(), 1u);
    EXPECT_FALSE((*p.filterTypesList)[0].filterId.has_value());

    // The nulls set above are still in place. They read without failing, so the gift row is what
    // causes the failure here.
    j["giftPtypeList"] = Json::array({nullptr});
    EXPECT_FALSE(model::readRecord<BillPromotionInfoDto>(j).ok());
}

// Each of the two keys is left out in turn. This is stricter than for a null strategy, which gets
// defaults for both.
TEST(PromotionRecord, StrategyNeedsItsTypeAndRule)
{
    EXPECT_FALSE(model::readRecord<model::StrategyBean>(Json::parse(R"({"strategyType":1})")).ok());
    EXPECT_FALSE(model::readRecord<model::StrategyBean>(Json::parse(R"({"rule":"{}"})")).ok());
    const auto s = model::StrategyBean::fromMap(Json::parse(R"({"strategyType":2,"rule":"{\"a\":1}"})"));
    EXPECT_EQ(s.strategyType, 2);
    // The rule stays a text holding JSON; reading the strategy does not parse it.
    EXPECT_EQ(s.rule, R"({"a":1})");
}

// The value of an entry can be a list of levels or a plain boolean, and the two forms have a
// record type each.
TEST(PromotionRecord, RangeEntries)
{
    const auto level = model::BillPromotionInfoDtoRangValueLevel::fromJson(Json::parse(R"({"type":1})"));
    // An absent value is left out when written, where many other records here would write a null.
    EXPECT_FALSE(level.toJson().contains("value"));
    const char* full = R"({"type":0,"value":[{"id":"L1","vipName":"金卡","selected":true}]})";
    EXPECT_EQ(model::BillPromotionInfoDtoRangValueLevel::fromJson(Json::parse(full)).toJson().dump(),
              Json::parse(full).dump());
    const auto kind = model::BillPromotionInfoDtoRangValue::fromJson(Json::parse(R"({"type":1,"value":true})"));
    EXPECT_EQ(kind.toJson().dump(), R"({"type":1,"value":true})");
}

// ---- goods rows ----

namespace {

const char* kRow = R"({"id":"1","costMode":0,"profileId":"100001","fullbarcode":"690001","skuBarcode":"690001-1",
"fullname":"可乐 500ml","valueTypeName":"普通","protectDays":365,"stockQty":12.5,"weight":0.5,"weightUnit":1,
"pcategory":0,"promotionId":"9001","ptypeGroup":1,"ptypeId":"500001","pid":"500001","ptypeName":"可乐",
"usercode":"P001","shortname":"可乐","standard":"500ml","ptypeType":"瓶装","promotionPtypeType":0,"skuId":"510001",
"propertyName":"红色","retailPrice":3.5,"unitName":"瓶","unitId":"520001","unitRate":1,"preferential":"2.5",
"strategyId":"1","createTime":null,"updateTime":null,"combo":false,"batchEnabled":true,"batchNo":"B01",
"snEnabled":0,"rowindex":1,"currentPrice":3.5,"qty":2,"picUrl":"http://img/x.png","changeCount":0,
"propId1":"p1","propId2":null,"propName1":"颜色","propName2":null,"propvalueName1":"红色","propvalueName2":null,
"propvalueId1":"v1","propvalueId2":null,"skuPrice":1,"price":3.5,"ofullNames":null,"validFullName":null,
"validType":null,"validValue":null,"comboDetail":[]})";

} // namespace

// Also covers the parts of a combo, which have their own required keys inside the row.
TEST(PromotionGoodsRow, WrittenFormReadsBackInTheSameKeyOrder)
{
    const Json in = Json::parse(kRow);
    const Json out = PromotionPtype::fromMap(in).toJson();
    // Equal text means that the whole 2 of the quantity and the 3.5 of the price each come back in
    // their own kind.
    EXPECT_EQ(out.dump(), in.dump());
    EXPECT_EQ(out.size(), 56u);

    Json combo = in;
    combo["comboDetail"] = Json::parse(R"([{"id":"500002","fullname":"雪碧 500ml"}])");
    const Json parts = PromotionPtype::fromMap(combo).toJson()["comboDetail"];
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]["id"], "500002");
    EXPECT_EQ(parts[0]["fullname"], "雪碧 500ml");
    combo["comboDetail"] = Json::parse(R"([{"id":"500002"}])");
    // A part without its fullname fails the whole goods row, not just that part.
    EXPECT_FALSE(model::readRecord<PromotionPtype>(combo).ok());

    Json noCombo = in;
    noCombo.erase("comboDetail");
    // A row read without the key has an empty list of parts, while a newly made row has none at
    // all and writes null.
    EXPECT_EQ(PromotionPtype::fromMap(noCombo).toJson()["comboDetail"], Json::array());
    EXPECT_TRUE(PromotionPtype().toJson()["comboDetail"].is_null());
}

// The text "x" is wrong for the number and flag fields. ptypeId is itself a text, so it gets a
// number instead.
TEST(PromotionGoodsRow, WrongTypesFail)
{
    for (const char* key : {"stockQty", "ptypeGroup", "combo", "ptypeId"}) {
        SCOPED_TRACE(key);
        Json j = Json::parse(kRow);
        j[key] = key == std::string("ptypeId") ? Json(500001) : Json("x");
        EXPECT_FALSE(model::readRecord<PromotionPtype>(j).ok());
    }
}

// Builds on the store fixture because a conversion may need the picture configuration kept in the
// settings.
class GiftConversion : public StoreTest {
protected:
    // The type, the VIP flag and the join flag differ from the defaults of a new promotion (-1,
    // false, true). A conversion that forgot to copy them would be noticed.
    BillPromotionInfoDto promotion()
    {
        BillPromotionInfoDto p;
        p.id = QStringLiteral("9001");
        p.promotionType = 3;
        p.vipRights = true;
        p.calIntegral = false;
        p.joinOrder = false;
        return p;
    }
};

// The line takes its rule fields from the promotion, and its goods and batch data from the row.
TEST_F(GiftConversion, GiftGoodsLineCarriesThePromotion)
{
    PromotionPtype row = PromotionPtype::fromMap(Json::parse(kRow));
    const model::GoodsDetailDto line = row.changeToGoodsDetailDto(promotion());
    EXPECT_EQ(line.promotionId, "9001");
    EXPECT_EQ(line.promotionType, 3);
    EXPECT_TRUE(line.vipRights);
    EXPECT_FALSE(line.calIntegral);
    EXPECT_FALSE(line.joinOrder);
    EXPECT_TRUE(line.gift);
    EXPECT_TRUE(line.promotionGift);
    // The row has a quantity of 2, but the gift line starts at 0.
    EXPECT_EQ(line.unitQty, core::Decimal(0));
    EXPECT_EQ(line.currencyPrice, core::Decimal::parseOr0("3.5"));
    EXPECT_EQ(line.vchtype, "SaleBill");
    EXPECT_EQ(line.batchNo, "B01");
    // A full web address is passed on as it is, without looking up the picture configuration.
    EXPECT_EQ(line.picUrl, "http://img/x.png");
    // "0" marks a line that belongs to no combo.
    EXPECT_EQ(line.comboRowId, "0");
    ASSERT_TRUE(line.prop.has_value());
    // The row has a first property and nulls for the second, so the second makes no entry.
    ASSERT_EQ(line.prop->size(), 1u);
    EXPECT_EQ((*line.prop)[0].propIndex, 1);
}

// The row has nothing but its second property, so the other values checked are the ones the
// conversion fills in.
TEST_F(GiftConversion, EmptyRowTakesTheLineDefaults)
{
    PromotionPtype row;
    row.propvalueName2 = QStringLiteral("大号");
    row.propvalueId2 = QStringLiteral("v2");
    const model::GoodsDetailDto line = row.changeToGoodsDetailDto(promotion());
    // An unset group becomes 1, while the other unset numbers checked here become 0.
    EXPECT_EQ(line.ptypeGroup, core::Decimal(1));
    EXPECT_EQ(line.costMode, 0);
    EXPECT_EQ(line.pcategory, core::Decimal(0));
    EXPECT_EQ(line.snenabled, 0);
    EXPECT_EQ(line.stockQty, core::Decimal(0));
    EXPECT_FALSE(line.picUrl.has_value());
    ASSERT_EQ(line.prop->size(), 1u);
    // The index names the property's slot in the row, not its place in the list: the sole entry,
    // at place 0, has index 2.
    EXPECT_EQ((*line.prop)[0].propIndex, 2);
    EXPECT_EQ((*line.prop)[0].propvalueId, "v2");
}

TEST_F(GiftConversion, ComboRowGetsItsComboIdAndAClockRowKey)
{
    PromotionPtype row;
    row.ptypeId = QStringLiteral("800001");
    row.combo = true;
    // Taken before the conversion as the lower bound for the key, which is made from the clock in
    // milliseconds.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const model::GoodsDetailDto line = row.changeToGoodsDetailDto(promotion());
    EXPECT_TRUE(line.comboRow);
    EXPECT_EQ(line.comboId, "800001");
    const qint64 key = line.comboRowId.toLongLong();
    EXPECT_GE(key, before);
    // Combo gifts made in the same millisecond still get keys of their own.
    const model::GoodsDetailDto second = row.changeToGoodsDetailDto(promotion());
    EXPECT_GT(second.comboRowId.toLongLong(), key);
    // The second key is the clock time or the first key plus one, whichever is larger. If the
    // first key is 1000 and the clock still says 1000, the second may be 1001; if the clock says
    // 1005, it may be at most 1005.
    EXPECT_LE(second.comboRowId.toLongLong(), std::max(QDateTime::currentMSecsSinceEpoch(), key + 1));
}

// The three parts must run in this order: the first needs the configuration to be absent, and the
// third saves it.
TEST_F(GiftConversion, PictureKeyNeedsThePictureStore)
{
    PromotionPtype row;
    row.picUrl = QStringLiteral("goods/abc.png");
    EXPECT_THROW(
        {
            try {
                row.changeToGoodsDetailDto(promotion());
            } catch (const settings::PreferenceError& e) {
                EXPECT_EQ(e.message(), "初始数据加载异常，请检查baseinfo/common/qiniu/viewconfig");
                // Thrown on so that the outer check sees the exception type; the catch is there to
                // compare the message first.
                throw;
            }
        },
        settings::PreferenceError);

    // An empty picture gives an empty text and does not throw, though no configuration has been
    // saved yet. A row with no picture value at all gives a line without one.
    row.picUrl = QString();
    EXPECT_EQ(row.changeToGoodsDetailDto(promotion()).picUrl, "");

    // The save is asynchronous and must be finished before the next conversion looks for the
    // configuration.
    testsupport::waitFor(settings::SpTool::saveQiNiuConfig(
        Json::parse(R"({"domain":"https://pic.example","region":"z0","thumbnailCode":"?imageView2/1/w/200"})")));
    row.picUrl = QStringLiteral("goods/abc.png");
    // The address is the domain, a slash, the picture key and then the thumbnail code, in that
    // order.
    EXPECT_EQ(row.changeToGoodsDetailDto(promotion()).picUrl, "https://pic.example/goods/abc.png?imageView2/1/w/200");
}

TEST_F(GiftConversion, CouponGift)
{
    PromotionPtype row;
    // An empty row still converts, with the missing id and name as empty texts.
    model::CouponGift empty = row.changeToCouponGift(promotion());
    EXPECT_EQ(empty.pid, "");
    EXPECT_EQ(empty.couponName, "");
    // A coupon gift reports 6 here even though the promotion it came from has type 3.
    EXPECT_EQ(empty.getPromotionGiftType(), 6);

    row.pid = QStringLiteral("C1");
    row.ptypeName = QStringLiteral("10元券");
    const model::CouponGift c = row.changeToCouponGift(promotion());
    // The quantity starts at 0, as for a gift goods line, and the id and type come from the
    // promotion.
    EXPECT_EQ(c.toJson().dump(), R"({"pid":"C1","couponName":"10元券","unitQty":0,"promotionId":"9001","promotionType":3})");
    EXPECT_EQ(model::CouponGift::fromMap(c.toJson()).toJson(), c.toJson());
    // Having the id alone is not enough, so a kept coupon must be written with its other keys to
    // be readable.
    EXPECT_FALSE(model::readRecord<model::CouponGift>(Json::parse(R"({"pid":"C1"})")).ok());
}
