#include "core/Json.h"
#include "stock/StockPtypeChoiceRules.h"

#include <gtest/gtest.h>

using core::Decimal;

TEST(StockChoice, SearchRequestOverTheStoreWarehouse)
{
    const auto r = stock::choiceSearchRequest({"B1", "O1", "K1"}, "茶");
    EXPECT_EQ(r.dump(), core::Json::parse(R"({"btypeId":"B1","otypeId":"O1","ktypeId":"K1","filterValue":"茶",
        "searchBySn":true,"fullBarCode":false,"ptypeLimit":true,"stockSelect":true,"searchByPtype":false})").dump());
}

TEST(StockChoice, LinesFromGoodsWithAndWithoutSku)
{
    const auto withSku = stock::choiceLine(core::Json::parse(R"({"id":"P1","fullname":"绿茶","fullbarcode":"690",
        "qty":12.5,"batchenabled":true,"snenabled":2,"protectDays":30,"protectDaysUnit":0,"propenabled":true,
        "sku":{"id":"S1","propvalueNames":"红/大","propvalueName1":"红","propvalueName2":"大"},
        "unit":{"unitName":"瓶"}})"));
    EXPECT_EQ(withSku["id"], "P1");
    EXPECT_EQ(withSku["ptypeId"], "P1");
    EXPECT_EQ(withSku["barcode"], "690");
    EXPECT_EQ(withSku["propValues"], "红/大");
    EXPECT_EQ(withSku["unitName"], "瓶");
    EXPECT_EQ(withSku["stockQty"], 12.5);
    EXPECT_EQ(withSku["skuId"], "S1");
    EXPECT_EQ(withSku["snenabled"], 2);
    EXPECT_EQ(withSku["propvalueName2"], "大");

    const auto bare = stock::choiceLine(core::Json::parse(R"({"id":"P2","fullname":"散装"})"));
    for (const char* key : {"skuId", "propValues", "unitName", "propvalueName1", "propvalueName6"})
        EXPECT_EQ(bare[key], "") << key;
    EXPECT_EQ(bare["snenabled"], 0);

    const auto q = stock::choiceQuery(bare, "K1");
    EXPECT_EQ(q["ptypeIds"], core::Json::array({"P2"}));
    EXPECT_EQ(q["skuIds"], core::Json::array({""}));
    ASSERT_EQ(q["checkPtypes"].size(), 1u);
    EXPECT_EQ(q["checkPtypes"][0]["skuId"], "");
    EXPECT_EQ(q["checkBatchStock"], true);
    EXPECT_EQ(q["scanSnAndBarcode"], false);
    EXPECT_EQ(q["snNo"], "");
}

TEST(StockChoice, StockTextWithoutTrailingZeros)
{
    EXPECT_EQ(stock::choiceStockText(Decimal(0)), "0");
    EXPECT_EQ(stock::choiceStockText(*Decimal::parse("12.0")), "12");
    EXPECT_EQ(stock::choiceStockText(*Decimal::parse("2.50")), "2.5");
}
