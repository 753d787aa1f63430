/*
 * Checks price lookup, stock changes and store price updates on the local goods tables, with rows
 * and helpers from GoodsTest. Prices are read from a given generation of tables; a bill changes
 * stock by differences, while the refresh sets absolute values. Tests call PtypeDbManager and then
 * compare its answer or, for writes, read the tables by SQL. They rely on the fixture's fixed
 * rows, such as t1 with a quantity of 10.
 */
#include "GoodsFixture.h"

#include "model/goods/GoodsDetailDto.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

using core::Json;
using localdb::PtypeDbManager;

using PriceStock = GoodsTest;

TEST_F(PriceStock, PricesComeOnePerItemInInputOrder)
{
    // The first and third items are the same goods and differ only in skuPrice: 1 asks for the
    // SKU's own price, 0 for the one shared by all SKUs, stored under SKU "0". A missing skuPrice,
    // as in the second, works like 0.
    const std::vector<Json> items{
        Json::parse(R"({"ptypeId":"p2","skuId":"k2b","unitId":"u3","skuPrice":1})"),
        Json::parse(R"({"ptypeId":"p1","skuId":"k1","unitId":"u1"})"),
        Json::parse(R"({"ptypeId":"p2","skuId":"k2b","unitId":"u3","skuPrice":0})"),
        Json::parse(R"({"ptypeId":"p5","skuId":"k5","unitId":"u5","skuPrice":1})"),
    };
    const auto prices = PtypeDbManager::selectPriceList(generation(), items, QStringLiteral("s1"));
    ASSERT_EQ(prices.size(), 4u);
    const struct {
        const char* skuId;
        double retail, otype, vip;
    } expected[] = {
        {"k2b", 10, 0, 0},  // its SKU's row
        {"0", 3, 2.5, 2.2}, // one price for all SKUs
        {"0", 99, 0, 0},    // the same goods without SKU pricing
        {"k5", 0, 0, 0},    // no rows at all
    };
    for (std::size_t i = 0; i < prices.size(); ++i) {
        SCOPED_TRACE(i);
        const Json& p = prices[i];
        // The position in the input serves as the id of the result, so a caller can match prices
        // even when the same goods occur twice.
        EXPECT_EQ(p["primaryId"], static_cast<std::int64_t>(i));
        EXPECT_EQ(p["ptypeId"], items[i]["ptypeId"]);
        EXPECT_EQ(p["skuId"], expected[i].skuId);
        EXPECT_EQ(p["unitId"], items[i]["unitId"]);
        EXPECT_DOUBLE_EQ(p["retailPrice"].get<double>(), expected[i].retail);
        EXPECT_DOUBLE_EQ(p["otypePrice"].get<double>(), expected[i].otype);
        EXPECT_DOUBLE_EQ(p["vipPrice"].get<double>(), expected[i].vip);
    }
    // The flag missing from the input is present in the result as null, not as 0.
    EXPECT_TRUE(prices[1]["skuPrice"].is_null());
    EXPECT_EQ(model::PtypePriceDto::fromMap(prices[1]).otypePrice, core::Decimal::parseOr0("2.5"));

    EXPECT_TRUE(PtypeDbManager::selectPriceList(generation(), {}, QStringLiteral("s1")).empty());
    // An item without a unit, or with a number as its SKU id, throws; it is not priced as 0 like
    // goods without rows.
    EXPECT_THROW(PtypeDbManager::selectPriceList(generation(), {Json::parse(R"({"ptypeId":"p1","skuId":"k1"})")}, QString()),
                 core::JsonReadError);
    EXPECT_THROW(PtypeDbManager::selectPriceList(generation(), {Json::parse(R"({"ptypeId":"p1","skuId":1,"unitId":"u1"})")}, QString()),
                 core::JsonReadError);
}

TEST_F(PriceStock, ABillChangesTheStockOfItsSkusInTheirWarehouse)
{
    // IFNULL turns an empty quantity into -99, a value no expected result has, so it cannot pass
    // for 0.
    const auto qtyOf = [&](const char* id) {
        return scalar(QStringLiteral("SELECT IFNULL(qty, -99) FROM \"%1\" WHERE id = '%2'").arg(stockTable(), QLatin1String(id)));
    };
    // Quantities are signed differences: t1 goes from 10 to 10 - 3 = 7.
    PtypeDbManager::changePtypeStockQty(Json::parse(R"([
        {"ptypeId":"p1","skuId":"k1","ktypeId":"w1","qty":-3},
        {"ptypeId":"p2","skuId":"k2b","ktypeId":"w1","qty":1},
        {"ptypeId":"p2","skuId":"k2a","ktypeId":"w1"},
        {"ptypeId":"p5","skuId":"k5","ktypeId":"w1","qty":-1}])").get<std::vector<Json>>());
    EXPECT_DOUBLE_EQ(qtyOf("t1"), 7);   // sold 3
    EXPECT_DOUBLE_EQ(qtyOf("t3"), 8);   // one came back
    EXPECT_DOUBLE_EQ(qtyOf("t4"), 100); // the other warehouse
    EXPECT_DOUBLE_EQ(qtyOf("t2"), 5);   // an item without a quantity changes nothing
    // Goods without a stock row get none from a sale.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE sku_id = 'k5'").arg(stockTable())), 0);

    // The hourly refresh sets absolute values by row id.
    PtypeDbManager::updatePtypeStock(db_,
                                     {{{"id", "t1"}, {"qty", 42.5}}, {{"id", "t2"}, {"qty", QVariant()}},
                                      {{"id", "nope"}, {"qty", 1}}},
                                     kStamp);
    // Set to 42.5 outright; adding to the 7 left by the bill would give 49.5.
    EXPECT_DOUBLE_EQ(qtyOf("t1"), 42.5);
    EXPECT_DOUBLE_EQ(qtyOf("t2"), 5);
    // Still four rows, so the unknown id "nope" was skipped and not inserted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(stockTable())), 4);
}

TEST_F(PriceStock, AChangedStorePriceIsWrittenBackToThePriceBook)
{
    const QString table = localdb::PtypeDbManager::getTimeSpanTableName(localdb::GoodsTable::OtypePrice, kStamp);
    // Joins seven columns with spaces, in the order of the SELECT. A missing row gives an empty
    // string, so a comparison also proves that the row exists.
    const auto rowOf = [&](const char* id) {
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT sku_id, xtype_id, sale_price, sale_otype_vip_price, profile_id, ptype_id, unit_id "
                                          "FROM \"%1\" WHERE id = '%2'").arg(table, QLatin1String(id))));
        QStringList values;
        if (q.next())
            for (int i = 0; i < 7; ++i)
                values << q.value(i).toString();
        return values.join(QLatin1Char(' '));
    };
    model::GoodsDetailDto line;
    line.ptypeId = QStringLiteral("p1");
    line.unitId = QStringLiteral("u1");
    line.skuId = QStringLiteral("k1");
    line.currencyPrice = core::Decimal::parseOr0("2.8");

    // Without a chosen store nothing is written.
    PtypeDbManager::addOrUpdateOtypePrice(line, QStringLiteral("o1"));
    EXPECT_EQ(rowOf("o1"), QStringLiteral("0 s1 2.5 2.2 0 p1 u1"));

    settings::StoreInfo store;
    store.otypeId = QStringLiteral("s1");
    // The store must be saved before the next call, which takes the store id from the settings and
    // not from the line.
    testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    PtypeDbManager::addOrUpdateOtypePrice(line, QStringLiteral("o1"));
    // Only the sale price moves from 2.5 to 2.8; the VIP price 2.2 and the profile id 0 of the
    // existing row stay.
    EXPECT_EQ(rowOf("o1"), QStringLiteral("0 s1 2.8 2.2 0 p1 u1"));

    // A missing row is added: a combo line keeps one price for all SKUs.
    line.comboRow = true;
    // Set together with comboRow on purpose: the combo rule wins, so the new row gets SKU "0"
    // although the line asks for a price per SKU.
    line.skuPrice = 1;
    PtypeDbManager::addOrUpdateOtypePrice(line, QStringLiteral("o9"));
    EXPECT_EQ(rowOf("o9"), QStringLiteral("0 s1 2.8 0 100001 p1 u1"));
    // A goods line priced per SKU gets its SKU.
    line.comboRow = false;
    PtypeDbManager::addOrUpdateOtypePrice(line, QStringLiteral("o10"));
    EXPECT_EQ(rowOf("o10"), QStringLiteral("k1 s1 2.8 0 100001 p1 u1"));
}

TEST_F(PriceStock, WithoutGoodsDataNothingIsReadOrWritten)
{
    // This profile has no goods tables, so both calls must return quietly instead of failing on a
    // missing table.
    loginTo(QStringLiteral("100002"));
    EXPECT_TRUE(PtypeDbManager::selectPriceList({Json::parse(R"({"ptypeId":"p1","skuId":"k1","unitId":"u1"})")}, QString()).empty());
    PtypeDbManager::changePtypeStockQty({Json::parse(R"({"ptypeId":"p1","skuId":"k1","ktypeId":"w1","qty":-3})")});
    loginTo(QStringLiteral("100001"));
    // Back in the first profile, t1 still has its 10: the change was not applied to another
    // profile's data.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT qty FROM \"%1\" WHERE id = 't1'").arg(stockTable())), 10);
}
