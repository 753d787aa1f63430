// The goods requests through the simulator, and the local stock update after a
// saved bill against a local goods table.
#include "SimFixture.h"
#include "EmptyLocalGoods.h"

#include "backend/OfflineMode.h"
#include "goods/PtypeModel.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsRows.h"
#include "localdb/PtypeDbManager.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using core::Json;
using goods::BaseInfoModel;
using goods::PtypeModel;

namespace {

// Keys come back in the order they stand in the object, so comparing with a vector checks the
// order of a request body and not just which keys it has.
std::vector<std::string> keysOf(const Json& j)
{
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items())
        out.push_back(k);
    return out;
}

// A null `rate` leaves unitRate unset, which is not the same as a rate of 0 or 1; the stock rows
// test relies on this. The quantity is text, so "1.5" becomes an exact decimal.
model::GoodsDetailDto goodsLine(const char* ptypeId, const char* skuId, const char* unitId, const char* qty,
                                const char* rate)
{
    model::GoodsDetailDto line;
    line.ptypeId = QString::fromLatin1(ptypeId);
    line.skuId = QString::fromLatin1(skuId);
    line.unitId = QString::fromLatin1(unitId);
    line.unitQty = core::Decimal::parseOr0(qty);
    if (rate)
        line.unitRate = core::Decimal::parseOr0(rate);
    return line;
}

} // namespace

// Logs in against the simulator and saves a store with a warehouse, which the price and stock
// calls read from the settings instead of taking as arguments. Tests that need a missing store or
// warehouse overwrite these settings.
class GoodsRequestsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("100");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }
    void TearDown() override
    {
        // The database helper is shared by the whole process, so it is closed here before the base
        // fixture is taken down; otherwise the next test could meet this test's open tables.
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // Takes the path without its "/sale/" prefix. If nothing was sent it gives a null value, so a
    // comparison fails in the test instead of reading the last element of an empty vector.
    Json lastBody(const std::string& path)
    {
        const auto sent = sim().requestsTo("/sale/" + path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }

    // `fullBarCode` separates a scanned code from typed text; the same flag also picks the
    // timeout. The page number and size are not part of this request but go in as separate
    // arguments.
    static model::BillPtypeRequest request(const char* filter, bool fullBarCode)
    {
        model::BillPtypeRequest r;
        r.btypeId = QStringLiteral("100");
        r.otypeId = QStringLiteral("300001");
        r.ktypeId = QStringLiteral("600001");
        r.filterValue = QString::fromUtf8(filter);
        r.fullBarCode = fullBarCode;
        return r;
    }
};

TEST_F(GoodsRequestsTest, SearchSendsItsBodyInOrderAndReadsTheFoundRecords)
{
    auto found = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, request("6900000000127", true)));
    ASSERT_TRUE(found.ok()) << found.error().message.toStdString();
    ASSERT_EQ(found.value().size(), 1u);
    // The scanned barcode is that of the box, so the record carries the box as its unit, and both
    // price and stock are counted in boxes.
    const auto& box = found.value()[0];
    EXPECT_EQ(box.id, "500001");
    ASSERT_TRUE(box.unit);
    EXPECT_EQ(box.unit->unitName, "箱");
    EXPECT_EQ(box.currencyPrice, core::Decimal(34));
    EXPECT_EQ(box.stockQty, core::Decimal(10)); // 120 bottles in boxes of 12

    const Json body = lastBody("shopsale/bill/selectPtypeAndCombo");
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"pageIndex", "pageSize", "queryParams"}));
    EXPECT_EQ(body["pageIndex"], 1);
    EXPECT_EQ(body["pageSize"], 40);
    // request() fills five of these fields. The others must appear in the body as well, so unset
    // fields are sent and not left out, and the order is fixed too.
    EXPECT_EQ(keysOf(body["queryParams"]),
              (std::vector<std::string>{"btypeId", "ktypeId", "otypeId", "etypeId", "searchBySn", "filterValue",
                                        "fullBarCode", "ptypeLimit", "stockSelect", "typeId", "skuBarCode",
                                        "searchByPtype"}));
}

TEST_F(GoodsRequestsTest, SearchFindsCombosScaleCodesAndPages)
{
    auto combo = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, request("6900000080019", true)));
    ASSERT_TRUE(combo.ok());
    ASSERT_EQ(combo.value().size(), 1u);
    EXPECT_TRUE(combo.value()[0].comboRow);
    ASSERT_EQ(combo.value()[0].comboDetails.size(), 2u);
    // A combo comes back as one record with its contents inside it, each with the count that goes
    // into one combo.
    EXPECT_EQ(combo.value()[0].comboDetails[0].count, core::Decimal(2));

    auto label = request("2012345012300", true);
    // The printed label is 2012345012300, and its third to seventh digits, 12345, are the goods
    // code. The record is found by that part, since the rest of the label varies.
    label.skuBarCode = QStringLiteral("12345");
    auto weighed = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, label));
    ASSERT_TRUE(weighed.ok());
    ASSERT_EQ(weighed.value().size(), 1u);
    EXPECT_EQ(weighed.value()[0].xcode, "12345");

    // "500ml" names three units of two goods: pages of two.
    auto page1 = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 2, request("500ml", false)));
    auto page2 = run(PtypeModel::selectPtypeAndCombo(nullptr, 2, 2, request("500ml", false)));
    ASSERT_TRUE(page1.ok() && page2.ok());
    // Three units match, so a page size of 2 gives 2 records and then 1. Page numbers start at 1.
    EXPECT_EQ(page1.value().size(), 2u);
    EXPECT_EQ(page2.value().size(), 1u);

    auto none = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, request("0000", true)));
    // No match is a successful answer with an empty list; callers must not treat it as a failed
    // request.
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());
}

TEST_F(GoodsRequestsTest, SearchTimeOutsFollowTheKindOfSearch)
{
    // A scanned whole code may take 5 seconds and a typed search 60, and the limit holds for
    // connecting and for receiving alike.
    for (const auto& [whole, ms] : {std::pair{true, 5000}, std::pair{false, 60000}}) {
        const auto config = PtypeModel::searchConfig(whole);
        EXPECT_EQ(config.connectTimeout, ms);
        EXPECT_EQ(config.receiveTimeout, ms);
        EXPECT_EQ(config.successCode, 200);
    }
}

TEST_F(GoodsRequestsTest, ScanOfAWholeBarcodeGivesUpAfterFiveSeconds)
{
    // The time itself is what is checked: a reply later than 5 s fails the scan.
    sim().setFault("/sale/shopsale/bill/selectPtypeAndCombo", {200, R"({"code":200,"data":{"list":[]}})", 5600});
    // The planted reply is valid but comes after 5600 ms, past the 5000 ms limit of a whole
    // barcode. The connection itself succeeds, so the error has to be the receive timeout and no
    // other kind.
    auto scan = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, request("6900000000011", true)));
    ASSERT_FALSE(scan.ok());
    EXPECT_EQ(scan.error().kind, backend::RequestError::Kind::ReceiveTimeout);
}

TEST_F(GoodsRequestsTest, OfflineLookupsAnswerEmptyWithoutSending)
{
    // Offline is switched on after the login of the set-up. From here a search gives an empty
    // success, while a price write is refused, so that a caller cannot take the write as done.
    backend::OfflineMode::setOffline(true);
    auto found = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, request("可乐", false)));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value().empty());
    auto write = run(PtypeModel::addOrUpdateOtypePrice(nullptr, goodsLine("500001", "510001", "520001", "1", "1")));
    EXPECT_TRUE(write.isOfflineRefusal());
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/selectPtypeAndCombo").empty());
}

TEST_F(GoodsRequestsTest, PricesAskOnlyForLinesThatAreNoComboContent)
{
    // With no lines there is nothing to price, so the call succeeds at once without a request.
    auto none = run(PtypeModel::getPtypePrice(nullptr, {}));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/getPosPtypePrice").empty());

    // The head owns row id 7 and the content line points to it as its parent. The content is left
    // out of the request because the combo is priced through its head, so two of the three lines
    // are sent.
    auto head = goodsLine("800001", "810001", "820001", "1", "1");
    head.comboRow = true;
    head.comboRowId = QStringLiteral("7");
    auto content = goodsLine("500001", "510001", "520001", "2", "1");
    content.comboRowParId = QStringLiteral("7");
    content.comboDetailId = QStringLiteral("71");
    const auto water = goodsLine("500003", "510003", "520003", "1", "1");
    auto prices = run(PtypeModel::getPtypePrice(nullptr, {head, content, water}));
    ASSERT_TRUE(prices.ok()) << prices.error().message.toStdString();
    const Json body = lastBody("shopsale/bill/getPosPtypePrice");
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"goodsList", "otypeId", "searchRetailPrice"}));
    ASSERT_EQ(body["goodsList"].size(), 2u);
    EXPECT_EQ(body["goodsList"][0]["ptypeId"], "800001");
    EXPECT_EQ(body["goodsList"][1]["ptypeId"], "500003");
    ASSERT_EQ(prices.value().size(), 1u); // the simulator prices goods, not combos
    EXPECT_EQ(prices.value()[0].retailPrice, core::Decimal(2));
    EXPECT_EQ(prices.value()[0].vipPrice, core::Decimal::parseOr0("1.8"));

    // An empty store has no otypeId, which the price request needs, so the call must fail instead
    // of asking for prices of no store.
    ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(settings::StoreInfo{})));
    auto noStore = run(PtypeModel::getPtypePrice(nullptr, {water}));
    EXPECT_FALSE(noStore.ok());
}

TEST_F(GoodsRequestsTest, UnitsClassesAndStores)
{
    // Units come with the base unit first; the box follows with rate 12, the same 12 that turns
    // 120 bottles into 10 boxes in the search test.
    auto units = run(PtypeModel::getPtypeUnitList(nullptr, QStringLiteral("500001"), QStringLiteral("510001")));
    ASSERT_TRUE(units.ok());
    ASSERT_EQ(units.value().size(), 2u);
    EXPECT_EQ(units.value()[1].unitName, "箱");
    EXPECT_EQ(units.value()[1].unitRate, core::Decimal(12));
    EXPECT_EQ(keysOf(lastBody("shopsale/baseInfo/getPtypeUnitList")), (std::vector<std::string>{"ptypeId", "skuId"}));

    auto unknown = run(PtypeModel::getPtypeUnitList(nullptr, QStringLiteral("1"), QStringLiteral("2")));
    ASSERT_FALSE(unknown.ok());
    // The back end's own message must reach the caller unchanged, since it is what tells an
    // unknown goods apart from other failures.
    EXPECT_EQ(unknown.error().message, "商品不存在");

    auto classes = run(PtypeModel::getPtypeAllRootType(nullptr));
    ASSERT_TRUE(classes.ok());
    ASSERT_EQ(classes.value().size(), 2u);
    EXPECT_EQ(classes.value()[0].fullname, "饮料");
    EXPECT_EQ(classes.value()[0].typeId, "00001");

    auto stores = run(BaseInfoModel::getOtypeList(nullptr));
    ASSERT_TRUE(stores.ok());
    // The result holds a value that may itself be absent, so success and presence are checked
    // separately before the list is read.
    ASSERT_TRUE(stores.value());
    ASSERT_EQ(stores.value()->size(), 2u);
    EXPECT_EQ((*stores.value())[0].id, "300001");
    // The key really is spelled "stoped" in the body, and the exact text is compared, so
    // correcting the spelling on this side would break the request.
    EXPECT_EQ(lastBody("shopsale/baseInfo/getOtypeList").dump(), R"({"stoped":0})");

    auto withWarehouses = run(BaseInfoModel::selectOtypeWithKtype(nullptr));
    ASSERT_TRUE(withWarehouses.ok());
    ASSERT_EQ(withWarehouses.value().size(), 2u);
    EXPECT_EQ(withWarehouses.value()[0].ktypeId, "600001");
}

TEST_F(GoodsRequestsTest, PriceBookWriteNeedsTheEditRight)
{
    auto line = goodsLine("500002", "510002", "520002", "1", "1");
    line.currencyPrice = core::Decimal::parseOr0("3.5");
    auto written = run(PtypeModel::addOrUpdateOtypePrice(nullptr, line));
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    // Comparing the dumped text fixes the field order and also that the price goes out as a
    // number, 3.5, and not as a string.
    EXPECT_EQ(lastBody("shopsale/ptype/addOrUpdateOtypePrice").dump(),
              R"({"ptypeId":"500002","skuId":"510002","unitId":"520002","otypeId":"300001","price":3.5})");
    auto found = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, request("6900000000028", true)));
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.value().size(), 1u);
    EXPECT_EQ(found.value()[0].currencyPrice, core::Decimal::parseOr0("3.5"));

    // The right is taken away in the simulator's own data, after a first write has succeeded. The
    // next price, 9, differs from the stored 3.5, so a write that slipped through would show in
    // the search that follows.
    sim().exec("UPDATE company SET permissions = json_set(permissions, '$.shopsalesalesettingeditRetailPrice', json('false'))");
    line.currencyPrice = core::Decimal(9);
    auto refused = run(PtypeModel::addOrUpdateOtypePrice(nullptr, line));
    EXPECT_FALSE(refused.ok());
    auto after = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, request("6900000000028", true)));
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.value()[0].currencyPrice, core::Decimal::parseOr0("3.5"));
}

// Needs no simulator or database: the rows are worked out from the two lists and the warehouse id
// alone. Goods in `in` raise the stock and goods in `out` lower it, counted in the base unit.
TEST(GoodsStockRows, SavedBillGivesSignedBaseUnitRows)
{
    const auto rows = [](std::vector<model::GoodsDetailDto> in, std::vector<model::GoodsDetailDto> out) {
        // Begins as an array so that a bill without stock changes dumps as "[]" and not as "null".
        // The dump makes row order and number format part of the check.
        Json j = Json::array();
        for (const Json& r : PtypeModel::stockRowsOfBill(in, out, QStringLiteral("600001")))
            j.push_back(r);
        return j.dump();
    };
    auto comboHead = goodsLine("800001", "810001", "820001", "1", "1");
    comboHead.pcategory = core::Decimal(2);
    struct Case {
        const char* what;
        std::vector<model::GoodsDetailDto> in, out;
        const char* rows;
    };
    // Each quantity is multiplied by its unit rate, then summed by goods and SKU: one piece and
    // one box of 12 going out give -1 - 12 = -13. An exchange of 3 for 3 still leaves a row with
    // 0, whereas lines of zero or negative quantity and combo heads give no row.
    const Case cases[] = {
        {"2 boxes of 12 leave", {}, {goodsLine("1", "k", "box", "2", "12")},
         R"([{"ptypeId":"1","skuId":"k","ktypeId":"600001","qty":-24}])"},
        {"no rate counts as 1", {goodsLine("1", "k", "u", "1.5", nullptr)}, {},
         R"([{"ptypeId":"1","skuId":"k","ktypeId":"600001","qty":1.5}])"},
        {"zero, negative and combo heads change nothing", {goodsLine("1", "k", "u", "-1", "1")},
         {goodsLine("1", "k", "u", "0", "1"), comboHead}, "[]"},
        {"same goods summed", {}, {goodsLine("1", "k", "u", "1", "1"), goodsLine("1", "k", "box", "1", "12")},
         R"([{"ptypeId":"1","skuId":"k","ktypeId":"600001","qty":-13}])"},
        {"out and in of an exchange net", {goodsLine("1", "k", "u", "3", "1")}, {goodsLine("1", "k", "u", "3", "1")},
         R"([{"ptypeId":"1","skuId":"k","ktypeId":"600001","qty":0}])"},
        {"other SKUs stay apart", {goodsLine("1", "k2", "u", "1", "1")}, {goodsLine("1", "k", "u", "1", "1")},
         R"([{"ptypeId":"1","skuId":"k","ktypeId":"600001","qty":-1},{"ptypeId":"1","skuId":"k2","ktypeId":"600001","qty":1}])"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows(c.in, c.out), c.rows) << c.what;
}

TEST_F(GoodsRequestsTest, DownloadedLocalGoodsAnswerWithoutTheBackEnd)
{
    // The helper makes fatal checks of its own, which would return just from the helper; this
    // wrapper makes them end the test as well.
    ASSERT_NO_FATAL_FAILURE(testsupport::useEmptyLocalGoods(1700000000000));

    auto found = run(PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, request("可乐", false)));
    ASSERT_TRUE(found.ok()) << found.error().message.toStdString();
    // The simulator does have goods for this text, so an empty answer shows that the local tables
    // were asked.
    EXPECT_TRUE(found.value().empty()); // the local tables are empty

    // The local prices take every line, combo content rows too.
    auto head = goodsLine("800001", "810001", "820001", "1", "1");
    head.comboRow = true;
    auto content = goodsLine("500001", "510001", "520001", "2", "1");
    content.comboRowParId = QStringLiteral("7");
    content.comboDetailId = QStringLiteral("71");
    // Unlike the request to the back end, which drops combo content, two lines in give two prices
    // out, in the same order as the lines.
    auto prices = run(PtypeModel::getPtypePrice(nullptr, {head, content}));
    ASSERT_TRUE(prices.ok()) << prices.error().message.toStdString();
    ASSERT_EQ(prices.value().size(), 2u);
    EXPECT_EQ(prices.value()[1].ptypeId, "500001");

    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/selectPtypeAndCombo").empty());
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/getPosPtypePrice").empty());
}

TEST_F(GoodsRequestsTest, SavedBillLowersTheLocalStock)
{
    constexpr qint64 stamp = 1700000000000;
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    // The stamp is part of the table names, so the tables of this generation must be created
    // before the insert, and the same stamp is later written into the configuration for the update
    // to find them.
    localdb::PtypeDbManager::createGeneration(db, stamp);
    std::vector<localdb::StockDO> stock{localdb::StockDO::fromMap(
        Json::parse(R"({"id":"t1","ptypeId":"500001","skuId":"510001","ktypeId":"600001","qty":100})"))};
    localdb::PtypeDbManager::insert(db, localdb::GoodsTable::Stock, localdb::toRows(stock, &localdb::StockDO::toJson),
                                    stamp);
    const auto stockQty = [&] {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("SELECT qty FROM "
                           + localdb::PtypeDbManager::getTimeSpanTableName(localdb::GoodsTable::Stock, stamp)));
        // A missing row reads as -1, so it cannot be mistaken for a stock of 0.
        return q.next() ? q.value(0).toDouble() : -1.0;
    };
    // Two boxes of 12 are 24 base units, so one applied sale takes the stock from 100 to 76.
    const std::vector<model::GoodsDetailDto> sold{goodsLine("500001", "510001", "520011", "2", "12")};

    localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
    config.setPtypeTimestamp(stamp);
    config.enableLocalPtype = true;
    ASSERT_TRUE(run(config.save()));
    PtypeModel::changePtypeStockQtyByGoodsBill({}, sold); // switched on but not downloaded: nothing
    EXPECT_EQ(stockQty(), 100.0);

    // Both flags are needed, enabled and downloaded, and the configuration has to be saved because
    // the stock update takes no configuration from its caller.
    config.hasPtypeData = true;
    ASSERT_TRUE(run(config.save()));
    PtypeModel::changePtypeStockQtyByGoodsBill({}, sold);
    EXPECT_EQ(stockQty(), 76.0);

    // This store has no ktypeId. Without a warehouse there is no stock row to pick, so the
    // quantity has to stay at 76 and not fall by another 24.
    settings::StoreInfo noWarehouse;
    noWarehouse.otypeId = QStringLiteral("300001");
    ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(noWarehouse)));
    PtypeModel::changePtypeStockQtyByGoodsBill({}, sold); // logged, never thrown
    EXPECT_EQ(stockQty(), 76.0);
}
