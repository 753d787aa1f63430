/*
 * Checks the steps that turn chosen goods into a stocktaking query, by direct calls without a
 * window or the simulator. Store ids and a typed text become a search request, and a goods map
 * becomes a flat line. That line is then the input of the bill query, while its stock quantity has
 * a display text of its own. The tests share no state.
 */
#include "core/Json.h"
#include "model/item/PtypeListModel.h"
#include "settings/StoreInfo.h"
#include "stock/StockPtypeChoiceRules.h"

#include <gtest/gtest.h>

using core::Decimal;

TEST(StockChoice, SearchRequestOverTheStoreWarehouse)
{
    // Three different ids, so that two swapped fields cannot pass unnoticed.
    settings::StoreInfo store;
    store.btypeId = "B1";
    store.otypeId = "O1";
    store.ktypeId = "K1";
    const auto r = stock::choiceSearchRequest(store, "茶");
    EXPECT_EQ(r.btypeId, "B1");
    EXPECT_EQ(r.otypeId, "O1");
    EXPECT_EQ(r.ktypeId, "K1");
    EXPECT_EQ(r.filterValue, "茶");
    EXPECT_TRUE(r.searchBySn);
    EXPECT_FALSE(r.fullBarCode);
    EXPECT_TRUE(r.ptypeLimit);
    EXPECT_TRUE(r.stockSelect);
    EXPECT_FALSE(r.searchByPtype);
}

TEST(StockChoice, LinesFromGoodsWithAndWithoutSku)
{
    const auto withSku = stock::choiceLine(model::PtypeListModel::fromMap(core::Json::parse(R"({"id":"P1",
        "fullname":"绿茶","fullbarcode":"690","qty":"12.5","batchenabled":true,"snenabled":2,"protectDays":30,
        "protectDaysUnit":1,"propenabled":true,
        "sku":{"id":"S1","propvalueNames":"红/大","propvalueName1":"红","propvalueName2":"大"},
        "unit":{"unitName":"瓶"}})")));
    EXPECT_EQ(withSku.id, "P1");
    EXPECT_EQ(withSku.ptypeId, "P1");
    EXPECT_EQ(withSku.barcode, "690");
    EXPECT_EQ(withSku.propValues, "红/大");
    EXPECT_EQ(withSku.unitName, "瓶");
    // The quantity arrives as the text "12.5" and is compared as a decimal.
    EXPECT_EQ(withSku.stockQty, Decimal::parse("12.5"));
    EXPECT_EQ(withSku.skuId, "S1");
    EXPECT_EQ(withSku.snenabled, 2);
    EXPECT_EQ(withSku.protectDaysUnit, 1);
    EXPECT_TRUE(withSku.batchenabled);
    EXPECT_EQ(withSku.propvalueName2, "大");

    // With neither a sku nor a unit object in the map, the line falls back to empty texts and 0.
    const auto bare = stock::choiceLine(model::PtypeListModel::fromMap(core::Json::parse(R"({"id":"P2","fullname":"散装"})")));
    for (const QString& empty : {bare.skuId, bare.propValues, bare.unitName, bare.propvalueName1, bare.propvalueName6})
        EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(bare.snenabled, 0);

    // Only the clicked goods go into the query, also without SKU.
    const auto q = stock::StockCheckBillQueryEntity::ofChosen(bare, "K1").toJson();
    EXPECT_EQ(q["ptypeIds"], core::Json::array({"P2"}));
    // The missing SKU keeps its place as one empty string, so P2 at position 0 of ptypeIds still
    // has a partner in skuIds.
    EXPECT_EQ(q["skuIds"], core::Json::array({""}));
    ASSERT_EQ(q["checkPtypes"].size(), 1u);
    EXPECT_EQ(q["checkPtypes"][0]["skuId"], "");
}

TEST(StockChoice, StockTextWithoutTrailingZeros)
{
    EXPECT_EQ(stock::choiceStockText(Decimal(0)), "0");
    EXPECT_EQ(stock::choiceStockText(std::nullopt), "0");
    // A fraction of zeros goes together with its point, 12.0 to 12, while 2.50 loses only its last
    // digit.
    EXPECT_EQ(stock::choiceStockText(*Decimal::parse("12.0")), "12");
    EXPECT_EQ(stock::choiceStockText(*Decimal::parse("2.50")), "2.5");
}
