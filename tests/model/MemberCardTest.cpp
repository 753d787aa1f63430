// Member cards, their rights and goods rows: reading rules, key order, the
// coupon limit texts, goods scopes and the gift line of a card goods row.
#include "StoreFixture.h"
#include "model/card/SsCardDto.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/json/ReadRecord.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
using model::PtypeListBean;
using model::SsCardDto;
using model::card::DetailListBean;

namespace {

// A complete goods row with its keys in the order toJson writes them. The round-trip test compares
// dumps, so a key moved or added here must match the writer; other tests erase or overwrite single
// keys.
const char* kGoodsRow = R"({"id":"1","costMode":0,"profileId":"100001","fullbarcode":"690001","fullname":"可乐 500ml",
"valueTypeName":null,"protectDays":365,"stockQty":20,"weight":0.5,"weightUnit":1,"pcategory":0,"ptypeId":"500001",
"pid":"500001","ptypeName":"可乐","usercode":"P001","shortname":null,"standard":"500ml","ptypeType":"瓶装",
"skuId":"510001","unitName":"瓶","unitId":"520001","unitRate":1,"createTime":"2026-01-01","updateTime":null,
"combo":true,"batchEnabled":false,"snEnabled":0,"retailPrice":3.5,"qty":1,"picUrl":"https://img/a.png",
"propId1":null,"propId2":null,"propId3":"p3","propId4":null,"propId5":null,"propId6":"p6",
"propName1":null,"propName2":null,"propName3":"颜色","propName4":null,"propName5":null,"propName6":"尺码",
"propvalueName1":"","propvalueName2":null,"propvalueName3":"红","propvalueName4":null,"propvalueName5":null,
"propvalueName6":"XL","propvalueId1":null,"propvalueId2":null,"propvalueId3":"v3","propvalueId4":null,
"propvalueId5":null,"propvalueId6":"v6","skuPrice":0,"validFullName":null,"validType":null,"validValue":null})";

// Builds a card with one right. The detail text is pasted between the brackets of detailList, so
// an empty string gives a right without details.
std::string cardJson(int cardType, const std::string& detail)
{
    return R"({"id":"C1","cardTemplateId":"T1","fullname":"券","cardType":)" + std::to_string(cardType) +
           R"(,"cardNo":"NO1","expiryDay":"2026-12-31","createTime":null,"memberEquityValues":[{"id":"R1",
"valueType":"discount","fullName":"权益","rightsDesc":null,"codes":null,"profileId":"100001","deleted":0,
"createTime":null,"updateTime":null,"stoped":false,"cardTemplateId":"T1","cardDeleted":null,"check":null,
"detailList":[)" + detail + R"(]}],"cardDetails":[{"id":"D1","profileId":"100001","vipId":"V1","cardTemplateId":"T1",
"cardId":"C1","equityValueId":"R1","memo":null,"userCount":0,"count":1}],"equityStr":"满100减10","expiryStr":null,
"expiryDayStr":null,"validType":1,"validValue":"30"})";
}

// Both arguments are raw JSON: "100" becomes a number and "null" a JSON null. A text value would
// need its own quotes.
std::string detail(const std::string& condition, const std::string& value)
{
    return R"({"id":"E1","createTime":null,"updateTime":null,"deleted":0,"stoped":null,"equityValueId":"R1",
"valueCondition":)" + condition + R"(,"valueDetail":)" + value + R"(,"priority":null,"profileId":"100001",
"miniCostType":null,"ptypeRang":0,"ptypeList":[]})";
}

} // namespace

TEST(MemberCard, WrittenFormReadsBackInTheSameKeyOrder)
{
    const Json in = Json::parse(cardJson(2, detail("100", "10")));
    const Json out = SsCardDto::fromMap(in).toJson();
    // Comparing dumps instead of values makes key order and number form count as well.
    EXPECT_EQ(out.dump(), in.dump());
    EXPECT_EQ(out.size(), 14u);
    EXPECT_EQ(out["memberEquityValues"][0].size(), 14u);
    EXPECT_EQ(out["memberEquityValues"][0]["detailList"][0].size(), 13u);
    EXPECT_EQ(out["cardDetails"][0].size(), 9u);

    const Json row = Json::parse(kGoodsRow);
    EXPECT_EQ(PtypeListBean::fromMap(row).toJson().dump(), row.dump());
    EXPECT_EQ(row.size(), 58u);
}

TEST(MemberCard, NullsAndMissingLists)
{
    const SsCardDto none = SsCardDto::fromMap(Json(nullptr));
    EXPECT_TRUE(none.memberEquityValues.empty());
    EXPECT_TRUE(none.cardDetails.empty());

    Json j = Json::parse(cardJson(2, detail("100", "10")));
    j.erase("cardDetails");
    EXPECT_TRUE(SsCardDto::fromMap(j).cardDetails.empty());

    // A null entry among the rights is read as a right without details, whereas a null in
    // cardDetails, detailList or ptypeList makes the card unreadable, as the next test shows.
    j["memberEquityValues"] = Json::array({nullptr});
    const SsCardDto emptyRight = SsCardDto::fromMap(j);
    ASSERT_EQ(emptyRight.memberEquityValues.size(), 1u);
    EXPECT_TRUE(emptyRight.memberEquityValues[0].detailList.empty());

    const Json d = Json::parse(detail("100", "10"));
    Json noCondition = d;
    noCondition.erase("valueCondition");
    // A missing condition counts as zero, so a right without a threshold still has a usable
    // number.
    EXPECT_EQ(DetailListBean::fromMap(noCondition).valueCondition, Decimal(0));
}

TEST(MemberCard, UnreadableCards)
{
    // One bad value at any of these depths fails the whole card; it is not skipped or defaulted.
    // Numbers sent as texts are refused as well.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"null card detail", R"({"cardDetails":[null]})"},
        {"null right detail", R"({"memberEquityValues":[{"detailList":[null]}]})"},
        {"null goods row", R"({"memberEquityValues":[{"detailList":[{"ptypeList":[null]}]}]})"},
        {"card detail without id", R"({"cardDetails":[{"vipId":"V1"}]})"},
        {"card type as text", R"({"cardType":"2"})"},
        {"value condition as text", R"({"memberEquityValues":[{"detailList":[{"valueCondition":"100"}]}]})"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(model::readRecord<SsCardDto>(Json::parse(text)).ok());
    }
    // The three ids that identify a goods row are required, so taking out any one of them makes
    // the row unreadable.
    for (const char* key : {"ptypeId", "skuId", "unitId"}) {
        SCOPED_TRACE(key);
        Json row = Json::parse(kGoodsRow);
        row.erase(key);
        EXPECT_FALSE(model::readRecord<PtypeListBean>(row).ok());
    }
}

TEST(MemberCard, CouponLimitTexts)
{
    struct Case {
        int cardType;
        std::string detail;
        const char* text;
    };
    // Type 2 prints the value as an amount off. Type 3 prints ten times the value, so 0.85 becomes
    // 8.5 and 0.7 becomes 7 without a trailing zero. Type 4 prints a piece count and leaves the
    // condition out. A null value prints as 0, and type 1 has no text.
    const Case cases[] = {
        {2, detail("100", "10"), "满100元减10元"},
        {2, detail("100", "null"), "满100元减0元"},
        {3, detail("100", "0.85"), "满100元打8.5折"},
        {3, detail("88.5", "0.7"), "满88.5元打7折"},
        {3, detail("100", "null"), "满100元打0折"},
        {4, detail("0", "2"), "可提货2件"},
        {4, detail("0", "null"), "可提货0件"},
        {1, detail("100", "0.9"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SsCardDto::fromMap(Json::parse(cardJson(c.cardType, c.detail))).cardLimit(), QString::fromUtf8(c.text));
    }
    // Without a right detail there is nothing to print, so the text is empty even for a card type
    // that normally has one.
    EXPECT_EQ(SsCardDto::fromMap(Json::parse(cardJson(2, ""))).cardLimit(), "");
    EXPECT_EQ(SsCardDto().cardLimit(), "");
}

TEST(MemberCard, DiscountRight)
{
    SsCardDto c = SsCardDto::fromMap(Json::parse(cardJson(0, detail("0", "0.8"))));
    ASSERT_NE(c.discountRight(), nullptr);
    EXPECT_EQ(c.discountRight()->discountValue(), Decimal::parseOr0("0.8"));
    // The right is found by its valueType: once that is no longer "discount", the same card gives
    // a null pointer, which callers must expect.
    c.memberEquityValues[0].valueType = QStringLiteral("gift");
    EXPECT_EQ(c.discountRight(), nullptr);
}

TEST(MemberCard, GoodsScopeOfARightDetail)
{
    DetailListBean d = DetailListBean::fromMap(Json::parse(detail("0", "1")));
    const PtypeListBean listed = PtypeListBean::fromMap(Json::parse(kGoodsRow));
    struct Case {
        std::optional<long long> rang;
        bool withRow;
        bool listedCovered;
        bool otherCovered;
    };
    // Scope 0 covers all goods, 1 only the listed rows and 3 everything except them. Scope 2 and a
    // missing scope cover nothing here, even with a matching row. An empty list therefore means
    // none for scope 1 and all for scope 3.
    const Case cases[] = {
        {0, false, true, true},   {1, false, false, false}, {3, false, true, true},
        {1, true, true, false},   {3, true, false, true},   {2, true, false, false},
        {std::nullopt, true, false, false},
    };
    for (const Case& c : cases) {
        // The trace number packs both inputs: 31 is scope 3 with a row, 10 is scope 1 without one,
        // and -9 is a missing scope with a row.
        SCOPED_TRACE(c.rang.value_or(-1) * 10 + c.withRow);
        d.ptypeRang = c.rang;
        // The same detail is reused for each case, so the row of the case before must be removed.
        d.ptypeList.clear();
        if (c.withRow)
            d.ptypeList.push_back(listed);
        EXPECT_EQ(d.covers("500001", "510001", "520001"), c.listedCovered);
        // This query differs from the listed row only in its unit, which shows that the unit is
        // part of the match.
        EXPECT_EQ(d.covers("500001", "510001", "520002"), c.otherCovered);
    }
}

class CardGiftLine : public StoreTest {};

TEST_F(CardGiftLine, GiftLineOfACardGoodsRow)
{
    const model::GoodsDetailDto line = PtypeListBean::fromMap(Json::parse(kGoodsRow)).changeToGoodsDetailDto();
    // The gift line does not copy everything: the row says combo true and qty 1, but the line is
    // no combo row and starts with quantity 0. The price is kept at 3.5 while the discount is 0.
    EXPECT_FALSE(line.comboRow);
    EXPECT_EQ(line.unitQty, Decimal(0));
    EXPECT_EQ(line.currencyPrice, Decimal::parseOr0("3.5"));
    EXPECT_EQ(line.discount, Decimal(0));
    EXPECT_TRUE(line.gift);
    EXPECT_FALSE(line.promotionGift);
    EXPECT_EQ(line.promotionId, "0");
    EXPECT_EQ(line.weight, Decimal::parseOr0("0.5"));
    EXPECT_EQ(line.stockQty, Decimal(20));
    EXPECT_EQ(line.picUrl, "https://img/a.png");
    // Of the six property slots only 3 and 6 have ids, and only these reach the line. propIndex
    // keeps the number from the key, so it counts from one here.
    ASSERT_EQ(line.prop->size(), 2u);
    EXPECT_EQ((*line.prop)[0].propIndex, 3);
    EXPECT_EQ((*line.prop)[0].propvalueId, "v3");
    EXPECT_EQ((*line.prop)[1].propIndex, 6);
    EXPECT_EQ((*line.prop)[1].propvalueName, "XL");

    // Texts missing from the row become empty texts on the line and do not make the change fail.
    Json bare = Json::parse(kGoodsRow);
    bare.erase("standard");
    bare.erase("ptypeType");
    const model::GoodsDetailDto plain = PtypeListBean::fromMap(bare).changeToGoodsDetailDto();
    EXPECT_EQ(plain.standard, "");
    EXPECT_EQ(plain.ptypetype, "");
}

TEST_F(CardGiftLine, AnyTypedFieldsMustFitTheLine)
{
    for (const char* key : {"weight", "stockQty", "unitName", "standard"}) {
        SCOPED_TRACE(key);
        Json row = Json::parse(kGoodsRow);
        // Each key gets the wrong JSON kind: a text for the two numbers, a number for the two
        // texts. Reading the row accepts this; the error comes only when the line is made.
        row[key] = std::string(key) == "weight" || std::string(key) == "stockQty" ? Json("5") : Json(5);
        const PtypeListBean bean = PtypeListBean::fromMap(row);
        EXPECT_THROW(bean.changeToGoodsDetailDto(), core::JsonReadError);
    }
}
