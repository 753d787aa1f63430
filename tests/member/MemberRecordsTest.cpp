// The member records: strict reading, key order of the writers, the keys a
// writer drops or renames, the stored-value balance and the pricing-rule label.
#include "JsonKeys.h"
#include "member/CardCouponCardTemplate.h"
#include "member/VipLevel.h"
#include "member/VipRecord.h"

#include <gtest/gtest.h>

using core::Json;
using testsupport::keysOf;
using Keys = std::vector<std::string>;

namespace {

// Json::parse throws its own error on malformed text, so a typing mistake in a literal does not
// pass for the JsonReadError that the strict-reading tests expect.
Json parse(const char* text) { return Json::parse(text); }

} // namespace

// ---- member record ----

TEST(MemberRecord, VipWritesTwentyThreeKeysWithoutSex)
{
    // Ten keys go in, with id ahead of password; twenty-three come out with password first. The
    // order and number therefore come from the writer and not from the input.
    const auto vip = member::Vip::fromJson(parse(R"({"id":"950001","password":"0123abcd","phone":"13800000001",
        "name":"王芳","sex":2,"growthValue":120,"payMoneyCount":88.5,"type":1,"validDate":"2099-01-01","expired":false})"));
    EXPECT_EQ(vip.sex, 2);
    const Json out = vip.toJson();
    const Keys expected = {"password", "id",       "phone",     "name",      "vipLevelId", "startTime",
                           "endTime",  "growthValue", "payMoneyCount", "payTimeCount", "idCode", "birthday",
                           "email",    "type",     "tags",      "validDate", "address",    "province",
                           "city",     "district", "street",    "fullAddress", "expired"};
    EXPECT_EQ(keysOf(out), expected);
    // The sex is read, as checked above, but not written, so a record that passes through toJson
    // and back loses it.
    EXPECT_FALSE(out.contains("sex"));
    // Comparing the dumped text also shows how the number is written, which a comparison of values
    // would not.
    EXPECT_EQ(out["payMoneyCount"].dump(), "88.5");
    // A key that was absent on reading is still written, with null as its value.
    EXPECT_TRUE(out["email"].is_null());
    EXPECT_TRUE(vip.hasPassword());
    EXPECT_FALSE(member::Vip::fromJson(parse(R"({"password":""})")).hasPassword());
}

TEST(MemberRecord, LevelAndCardWriteTheirOwnOrder)
{
    // vipLevel comes before vipType in the input and after it in the output, so a writer that
    // copied the input order would fail.
    const auto level = member::Level::fromJson(parse(R"({"levelName":"金卡","levelId":"L1","vipLevel":3,"vipType":true})"));
    EXPECT_EQ(keysOf(level.toJson()), (Keys{"levelName", "levelId", "vipType", "vipLevel"}));

    // The store's name is read from fullName and written as otypeName. Reading the output back
    // with the same reader would therefore not find the name.
    const auto card = member::CardDto::fromJson(parse(R"({"id":"C1","cardNo":"N1","fullName":"一店",
        "cardName":"九折卡","cardType":1,"minConstValue":10,"createTime":"2026-01-01"})"));
    const Json out = card.toJson();
    EXPECT_EQ(keysOf(out), (Keys{"id", "cardNo", "writeOffState", "vipId", "comment", "cardTemplateId", "rangeType",
                                 "vipName", "vipPhone", "otypeName", "cardName", "cardType", "expiryDay",
                                 "miniCostType", "minConstValue", "createTime"}));
    EXPECT_EQ(out["otypeName"], "一店");
    // An amount that came as the integer 10 must not turn into 10.0.
    EXPECT_EQ(out["minConstValue"].dump(), "10");
}

TEST(MemberRecord, ReadsEveryPartAndDropsTheLevelCards)
{
    // levelCardList is accepted here but has no counterpart in the checks below, as the record
    // does not keep it. Its contents are still type-checked, which the next test shows.
    const auto m = member::VipWithLevelAssertsRightsCardDTO::fromJson(parse(R"({
        "vip":{"id":"950001","name":"王芳"},
        "ssVipAsserts":{"availableScore":300,"score":320,"chargeTotal":100.0,"giftTotal":20},
        "level":{"levelName":"金卡","levelId":"L1","vipLevel":2,"vipType":true},
        "rightCardList":[{"id":"R1","cardName":"九折卡","cardTemplateId":"T1"}],
        "otypeList":[{"otypeId":"300001","otypeName":"一店"}],
        "cardList":[{"id":"C1","cardType":2}],
        "levelCardList":[{"id":"LC1"}],
        "tagList":[{"id":"G1","text":"常客","colour":"#FF8800"}],
        "consume":{"payMoneyCount":1200.5,"payTimeCount":12,"lastPayTime":"2026-12-01 10:00:00"}})"));
    // The parts are optionals dereferenced below, so the test stops here if one of them was not
    // read.
    ASSERT_TRUE(m.vip && m.ssVipAsserts && m.level && m.consume);
    EXPECT_EQ(m.rightCardList->front().cardTemplateId, "T1");
    EXPECT_EQ(m.otypeList->front().otypeName, "一店");
    EXPECT_EQ(m.cardList->size(), 1u);
    EXPECT_EQ(m.tagList->front().colour, "#FF8800");
    EXPECT_EQ(m.consume->payTimeCount, 12);
    // No total is given, so the balance is chargeTotal 100.0 plus giftTotal 20. The points in the
    // same part play no role.
    EXPECT_EQ(m.ssVipAsserts->totalMoney(), 120.0);

    // Missing parts stay empty, not defaulted.
    const auto bare = member::VipWithLevelAssertsRightsCardDTO::fromJson(parse(R"({"vip":{"id":"1"}})"));
    // Callers have to test for a part before using it: an absent level is an empty optional and
    // not a level with blank fields.
    EXPECT_FALSE(bare.level);
    EXPECT_FALSE(bare.cardList);
}

TEST(MemberRecord, AValueOfAnotherTypeFailsTheRead)
{
    // Each text has one value of the wrong kind, and nothing is converted, not even "100" to a
    // number or 1 to a flag. The last one is a list where the record itself should be.
    const char* bad[] = {
        R"({"vip":{"id":950001}})",                      // id must be a text
        R"({"vip":{"id":"1","expired":"false"}})",       // a flag, not a text
        R"({"ssVipAsserts":{"chargeTotal":"100"}})",     // a number, not a text
        R"({"level":{"vipType":1}})",                    // Level.vipType is a flag
        R"({"cardList":{"id":"C1"}})",                   // a list
        R"({"levelCardList":[{"cardType":"2"}]})",       // dropped, but still checked
        R"({"consume":{"payTimeCount":1.5}})",           // an integer
        R"([])",
    };
    // The offending text is added to the message, since the loop would otherwise not tell which
    // entry was accepted.
    for (const char* text : bad)
        EXPECT_THROW(member::VipWithLevelAssertsRightsCardDTO::fromJson(parse(text)), core::JsonReadError) << text;
}

TEST(MemberRecord, TotalMoney)
{
    struct Case {
        const char* assets;
        double expected;
    };
    // A given total wins: 5.5 is returned although the two parts add up to 120. Without it the
    // parts are added, an absent one counting as 0. In plain doubles 0.1 + 0.2 is not equal to
    // 0.3, so the third row fails if the sum is not exact.
    const Case cases[] = {
        {R"({"total":5.5,"chargeTotal":100.0,"giftTotal":20.0})", 5.5},
        {R"({"chargeTotal":100.0})", 100.0},
        {R"({"giftTotal":0.2,"chargeTotal":0.1})", 0.3}, // exact sum, then the double
        {R"({})", 0.0},
    };
    // The comparison is exact on purpose; a tolerance would hide the rounding that the third case
    // is there to catch.
    for (const Case& c : cases)
        EXPECT_EQ(member::VipAsserts::fromJson(parse(c.assets)).totalMoney(), c.expected) << c.assets;
}

// ---- levels, tags and rights-card templates ----

TEST(MemberReference, PricingRuleLabel)
{
    struct Case {
        const char* rule; // nullptr: no rule
        const char* label;
    };
    // Validities are months: 12 and 36 read as 1 and 3 years, while 6 and 24 stay in months, so
    // not every multiple of 12 becomes years. An absent, zero or negative validity means no end.
    // The price keeps its written form, so 99 and 99.0 give different labels, and an absent price
    // reads as 0.
    const Case cases[] = {
        {R"({"levelPrice":99,"validity":12})", "￥99/1年"},
        {R"({"levelPrice":30,"validity":6})", "￥30/6个月"},
        {R"({})", "￥0/一直有效"},
        {R"({"levelPrice":199,"validity":36})", "￥199/3年"},
        {R"({"levelPrice":150,"validity":24})", "￥150/24个月"},
        {R"({"levelPrice":99.0,"validity":-1})", "￥99.0/一直有效"},
        {R"({"levelPrice":99.5,"validity":0})", "￥99.5/一直有效"},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        // A null pointer becomes an empty optional, which is how a level without a chosen rule
        // reaches getValidity.
        const auto rule = c.rule ? std::optional(member::VipLevelRule::fromJson(parse(c.rule))) : std::nullopt;
        // The failure text names the null case explicitly, because a null char pointer must not be
        // printed as text.
        EXPECT_EQ(member::getValidity(rule), QString::fromUtf8(c.label)) << (c.rule ? c.rule : "none");
    }
}

TEST(MemberReference, LevelsKeepTheirFlagKindsAndRules)
{
    const auto level = member::VipLevelDto::fromJson(parse(R"({"id":"L2","vipName":"付费金卡","vipLevel":2,
        "deleted":false,"stoped":false,"vipType":1,"levelRule":[{"id":"R1","stoped":0,"deleted":0,
        "vipLevelId":"L2","levelPrice":99.0,"validity":12}]})"));
    // vipType is an integer in this record, with 1 for paid. The Level part of a member uses a
    // flag under the same key, so the two readers cannot be exchanged.
    EXPECT_TRUE(level.isPaid());
    const Json out = level.toJson();
    // The price goes through a whole read and write and keeps its decimal, which the pricing label
    // depends on.
    EXPECT_EQ(out["levelRule"][0]["levelPrice"].dump(), "99.0");
    EXPECT_EQ(keysOf(out).back(), "levelRule");
    // Flags of a level are booleans, those of a rule integers.
    EXPECT_THROW(member::VipLevelDto::fromJson(parse(R"({"stoped":0})")), core::JsonReadError);
    // The same key with the opposite kind: what a level accepts, a rule refuses. Copying a reader
    // from one to the other breaks one of these two lines.
    EXPECT_THROW(member::VipLevelRule::fromJson(parse(R"({"stoped":false})")), core::JsonReadError);
    // An absent rule list is written as null and not as an empty list, so "not given" and "no
    // rules" stay apart.
    EXPECT_TRUE(member::VipLevelDto::fromJson(parse("{}")).toJson()["levelRule"].is_null());

    const auto tag = member::VipTag::fromJson(parse(R"({"id":"G1","profileId":"100001","text":"常客","colour":"#FF8800"})"));
    // operate is not in the input but is still written, in last place.
    EXPECT_EQ(keysOf(tag.toJson()), (Keys{"id", "profileId", "text", "colour", "operate"}));
}

TEST(MemberReference, RightsCardTemplateListsDefaultToEmpty)
{
    const auto t = member::CardTemplate::fromJson(parse(R"({"id":"T1","fullname":"九折卡","cardType":1,
        "minConstValue":0,"deleted":false,"stoped":0})"));
    // Unlike the rules of a level, these lists have no "not given" state. An absent list reads as
    // empty and is written as [].
    EXPECT_TRUE(t.ptypeList.empty());
    EXPECT_TRUE(t.otypeIds.isEmpty());
    const Json out = t.toJson();
    // The six keys of the input do not set the size; the writer puts out its full set of 26.
    EXPECT_EQ(out.size(), 26u);
    EXPECT_EQ(out["ptypeList"], Json::array());
    EXPECT_EQ(out["otypeIds"], Json::array());
    // Strict reading goes into lists as well: one number among the store ids fails the whole
    // template.
    EXPECT_THROW(member::CardTemplate::fromJson(parse(R"({"otypeIds":[300001]})")), core::JsonReadError);
}

// ---- coupon card templates ----

namespace {

// Holds the template's 28 keys in the writer's own order, since one test compares the output text
// with it directly. A key added to the writer needs its place here too. The line breaks in the raw
// string are plain whitespace to the parser. Keys such as expiryString, checkDate and
// cardTemplateDetails carry values of arbitrary shape on purpose.
const char* kCouponTemplate = R"({"id":"T2","profileId":"100001","createTime":"2026-01-01 09:00:00",
"updateTime":null,"cardType":2,"fullname":"满100减10元券","validType":1,"validValue":"30","expiryString":{"a":1},
"comment":null,"superposition":0,"deleted":false,"stoped":0,"otypeIds":["300001"],"ofullNames":"",
"page":1,"pageSize":20,"orderField":7,"createdCount":3,"validFullName":"领取后30天有效","userCount":1,
"checkDate":[1,2],"enablePaging":true,"vipId":null,"memberEquityValues":[{"id":"E1","valueType":"money",
"fullName":"满减","rightsDesc":null,"codes":null,"profileId":"100001","deleted":0,"createTime":null,
"updateTime":null,"stoped":false,"cardTemplateId":"T2","cardDeleted":0,"check":true,"detailList":[{"id":"D1",
"createTime":null,"updateTime":null,"deleted":false,"stoped":false,"equityValueId":"E1","valueCondition":100,
"valueDetail":10.0,"priority":1,"profileId":"100001","miniCostType":1,"ptypeRang":1,"ptypeList":[{"id":"P1",
"profileId":"100001","createTime":null,"updateTime":null,"ptypeId":"500001","skuId":"510001","unitId":"520001",
"deleted":false,"pid":"500001","rowindex":1,"equityValueDetailId":"D1","ptypeRang":1,"ptypeName":"可乐",
"usercode":"P001","propertyName":null,"retailPrice":3.5,"unitName":"瓶","pcategory":"0","batchEnabled":false,
"snEnabled":0}]}]}],"cardTypes":"2,3","rights":null,"cardTemplateDetails":{"x":[1]}})";

} // namespace

TEST(CouponTemplate, WritesItsTwentyEightKeysBackUnchanged)
{
    const Json in = parse(kCouponTemplate);
    // Reading and writing are tested as a pair: what fromMap does not keep cannot reappear in the
    // output below.
    const auto t = member::CardCouponCardTemplate::fromMap(in);
    const Json out = t.toJson();
    // The key list is checked apart from the full text, so a wrong order is reported by name and
    // not as a difference somewhere in one long line.
    EXPECT_EQ(keysOf(out), (Keys{"id", "profileId", "createTime", "updateTime", "cardType", "fullname", "validType",
                                 "validValue", "expiryString", "comment", "superposition", "deleted", "stoped",
                                 "otypeIds", "ofullNames", "page", "pageSize", "orderField", "createdCount",
                                 "validFullName", "userCount", "checkDate", "enablePaging", "vipId",
                                 "memberEquityValues", "cardTypes", "rights", "cardTemplateDetails"}));
    // Every key, the untyped ones and the numbers' kinds included, comes back as it came.
    EXPECT_EQ(out.dump(), in.dump());
    // validType 1 with "30" means thirty days counted from receipt. The next test has validType 2
    // with a calendar date, and there the answer is false.
    EXPECT_TRUE(t.validForDaysAfterReceipt());
    EXPECT_TRUE(t.forAllStores());
}

TEST(CouponTemplate, AbsentRightsWriteNullAndNestedKeyCounts)
{
    // Four keys are enough to read a template. The other 24 come out as well, which the size check
    // below confirms.
    const auto bare = member::CardCouponCardTemplate::fromMap(parse(R"({"id":"T3","validType":2,
        "validValue":"2026-12-31","ofullNames":"一店"})"));
    EXPECT_FALSE(bare.memberEquityValues);
    const Json out = bare.toJson();
    EXPECT_EQ(out.size(), 28u);
    // Null and not []: a template whose rights were never given stays distinguishable from one
    // with an empty list.
    EXPECT_TRUE(out["memberEquityValues"].is_null());
    EXPECT_FALSE(bare.validForDaysAfterReceipt());
    // A store name is given, so the template is limited to that store.
    EXPECT_FALSE(bare.forAllStores());

    // The counts go down through the three nested levels, right, detail and product, so a key lost
    // in an inner writer is noticed even if the outer keys are complete.
    const Json full = member::CardCouponCardTemplate::fromMap(parse(kCouponTemplate)).toJson();
    EXPECT_EQ(full["memberEquityValues"][0].size(), 14u);
    EXPECT_EQ(full["memberEquityValues"][0]["detailList"][0].size(), 13u);
    EXPECT_EQ(full["memberEquityValues"][0]["detailList"][0]["ptypeList"][0].size(), 20u);
}

TEST(CouponTemplate, AWrongTypeAnywhereFailsTheRead)
{
    // deleted is a flag and stoped an integer on the template, and a right has them the other way
    // round. The longer entries put the wrong value two and three lists deep, so the error must
    // come up through each enclosing reader.
    const char* bad[] = {
        R"({"cardType":"2"})",
        R"({"deleted":0})",                                             // a flag here
        R"({"stoped":false})",                                          // an integer here
        R"({"memberEquityValues":[{"deleted":false}]})",                // the reverse in a right
        R"({"memberEquityValues":[{"detailList":[{"valueDetail":"0.8"}]}]})",
        R"({"memberEquityValues":[{"detailList":[{"ptypeList":[{"rowindex":"1"}]}]}]})",
        R"({"otypeIds":"300001"})",
    };
    for (const char* text : bad)
        EXPECT_THROW(member::CardCouponCardTemplate::fromMap(parse(text)), core::JsonReadError) << text;
}

TEST(CouponTemplate, GiveRow)
{
    // valueType is in the input, yet valueTypeName stays unset below: the row does not work out a
    // name from the number.
    const auto row = member::RightCartItemModel::fromMap(parse(R"({"id":"T2","fullname":"满减券",
        "cardSourceString":"后台","expiryString":"30天","valueType":2,"validFullName":"领取后30天有效"})"));
    EXPECT_EQ(row.rights, "");
    EXPECT_FALSE(row.valueTypeName);
    // The input has no such key; a row starts out not selected.
    EXPECT_FALSE(row.selected);
    // Keys the row does not keep are still checked for their type.
    EXPECT_THROW(member::RightCartItemModel::fromMap(parse(R"({"valueType":"2"})")), core::JsonReadError);
    // The same key held "30天" in the row read above, so it is the number that is refused here and
    // not the key.
    EXPECT_THROW(member::RightCartItemModel::fromMap(parse(R"({"expiryString":30})")), core::JsonReadError);
}
