// One demo catalogue: the rows the till downloads into its local goods
// database describe the goods the online search sells. For every barcode the
// online search knows, the downloaded rows name the same goods, SKU and unit
// at the same retail, store and member prices, in every store; a combo has
// the same content lines with the same shares.
#include "SimFixture.h"
#include "backendsim/Store.h"

#include <QTemporaryDir>
#include <map>
#include <set>
#include <string>
#include <tuple>

using namespace backend;
using core::Json;

namespace {

struct Rows {
    std::map<std::string, std::vector<Json>> byKind;
    const std::vector<Json>& operator[](const std::string& kind) const
    {
        static const std::vector<Json> none;
        const auto it = byKind.find(kind);
        return it == byKind.end() ? none : it->second;
    }
};

std::string text(const Json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<long long>());
    return {};
}

double number(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

Json postData(const char* path, Json body)
{
    auto r = testsupport::waitFor(HttpUtil::request(nullptr, QString::fromLatin1(path), NetMethod::POST, std::move(body), false));
    EXPECT_TRUE(r.ok()) << path << " " << (r.ok() ? std::string() : r.error().message.toStdString());
    const Json* data = r.ok() ? r.value().dataOrNull() : nullptr;
    return data ? *data : Json();
}

// Every downloaded row of a table, all pages.
std::vector<Json> download(const char* path, std::optional<int> priceType = {})
{
    std::vector<Json> rows;
    for (int page = 1;; ++page) {
        Json body = {{"pageIndex", page}, {"pageSize", 2000}};
        if (priceType)
            body["queryParams"] = {{"type", *priceType}};
        const Json data = postData(path, body);
        for (const Json& row : data.value("list", Json::array()))
            rows.push_back(row);
        if (!data.value("hasNextPage", false))
            return rows;
    }
}

Rows downloadAll()
{
    Rows r;
    r.byKind["ptype"] = download("shopsale/posptype/getPtypeList");
    r.byKind["sku"] = download("shopsale/posptype/getSkuList");
    r.byKind["unit"] = download("shopsale/posptype/getUnitList");
    r.byKind["fullbarcode"] = download("shopsale/posptype/getFullBarcodeList");
    r.byKind["price"] = download("shopsale/posptype/getPriceList", 0);
    r.byKind["otypePrice"] = download("shopsale/posptype/getPriceList", 1);
    r.byKind["combo"] = download("shopsale/posptype/getComboDetailList");
    return r;
}

const Json* rowWhere(const std::vector<Json>& rows, const std::map<std::string, std::string>& keys)
{
    for (const Json& row : rows) {
        bool all = true;
        for (const auto& [k, v] : keys)
            all = all && text(row.value(k, Json())) == v;
        if (all)
            return &row;
    }
    return nullptr;
}

// What a scan of `barcode` finds in the downloaded rows: (goods, SKU, unit)
// of its barcode rows, and a combo by its own barcode.
std::set<std::tuple<std::string, std::string, std::string>> scannedInRows(const Rows& rows, const std::string& barcode)
{
    std::set<std::tuple<std::string, std::string, std::string>> found;
    for (const Json& b : rows["fullbarcode"])
        if (text(b["fullbarcode"]) == barcode)
            found.insert({text(b["ptypeId"]), text(b["skuId"]), text(b["unitId"])});
    for (const Json& p : rows["ptype"]) {
        if (text(p["barcode"]) != barcode || barcode.empty())
            continue;
        const Json* sku = rowWhere(rows["sku"], {{"ptypeId", text(p["id"])}});
        const Json* unit = rowWhere(rows["unit"], {{"ptypeId", text(p["id"])}});
        found.insert({text(p["id"]), sku ? text((*sku)["id"]) : "", unit ? text((*unit)["id"]) : ""});
    }
    return found;
}

class SimCatalogueTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
};

} // namespace

TEST_F(SimCatalogueTest, EveryBarcodeOfTheOnlineSearchHasTheSameGoodsUnitAndPricesInTheDownloadedRows)
{
    const Rows rows = downloadAll();
    const Json everything =
        postData("shopsale/bill/selectPtypeAndCombo", {{"pageIndex", 1}, {"pageSize", 1000}, {"queryParams", Json::object()}});
    std::set<std::string> barcodes;
    for (const Json& r : everything.value("list", Json::array()))
        if (!text(r["fullbarcode"]).empty())
            barcodes.insert(text(r["fullbarcode"]));
    // The demo's own codes of the README are among them.
    for (const char* code : {"6900000000011", "6900000000127", "6900000000028", "6900000000035", "6900000000059",
                             "6900000080019"})
        EXPECT_TRUE(barcodes.count(code)) << code;

    for (const char* store : {"300001", "300002"}) {
        for (const std::string& barcode : barcodes) {
            SCOPED_TRACE(std::string(store) + " " + barcode);
            const Json online = postData("shopsale/bill/selectPtypeAndCombo",
                                         {{"pageIndex", 1},
                                          {"pageSize", 40},
                                          {"queryParams", {{"filterValue", barcode}, {"fullBarCode", true}, {"otypeId", store}}}});
            const auto local = scannedInRows(rows, barcode);
            const Json& list = online.at("list");
            ASSERT_EQ(list.size(), local.size());
            for (const Json& r : list) {
                const std::string ptypeId = text(r["id"]);
                const std::string skuId = text(r["sku"]["id"]);
                const std::string unitId = text(r["unit"]["id"]);
                ASSERT_TRUE(local.count({ptypeId, skuId, unitId})) << r.dump();

                const Json* goods = rowWhere(rows["ptype"], {{"id", ptypeId}});
                ASSERT_NE(goods, nullptr);
                EXPECT_EQ(text((*goods)["fullname"]), text(r["fullname"]));
                EXPECT_EQ(text((*goods)["usercode"]), text(r["usercode"]));
                EXPECT_EQ(text((*goods)["typeid"]), text(r["typeid"]));
                const Json* unit = rowWhere(rows["unit"], {{"id", unitId}, {"ptypeId", ptypeId}});
                ASSERT_NE(unit, nullptr);
                EXPECT_EQ(text((*unit)["unitName"]), text(r["unit"]["unitName"]));
                EXPECT_EQ(number((*unit)["unitRate"]), number(r["unit"]["unitRate"]));

                // The till's rule: the store's sale price when above 0, else
                // the retail price.
                const Json* retail = rowWhere(rows["price"], {{"ptypeId", ptypeId}, {"skuId", "0"}, {"unitId", unitId}});
                ASSERT_NE(retail, nullptr);
                const Json* book = rowWhere(rows["otypePrice"],
                                            {{"ptypeId", ptypeId}, {"skuId", "0"}, {"unitId", unitId}, {"xtypeId", store}});
                const double storePrice = book ? number((*book)["salePrice"]) : 0.0;
                EXPECT_EQ(storePrice > 0 ? storePrice : number((*retail)["retailPrice"]), number(r["currencyPrice"]));

                if (r.value("comboRow", false)) {
                    // The content lines: goods, unit, quantity, price and share.
                    std::vector<Json> lines;
                    for (const Json& c : rows["combo"])
                        if (text(c["comboId"]) == ptypeId)
                            lines.push_back(c);
                    const Json& details = r.at("comboDetails");
                    ASSERT_EQ(lines.size(), details.size());
                    for (std::size_t i = 0; i < lines.size(); ++i) {
                        EXPECT_EQ(text(lines[i]["ptypeId"]), text(details[i]["id"]));
                        EXPECT_EQ(text(lines[i]["unitId"]), text(details[i]["unit"]["id"]));
                        EXPECT_EQ(number(lines[i]["qty"]), number(details[i]["count"]));
                        EXPECT_EQ(number(lines[i]["price"]), number(details[i]["currencyPrice"]));
                        EXPECT_EQ(number(lines[i]["total"]), number(details[i]["total"]));
                        EXPECT_EQ(number(lines[i]["scale"]), number(details[i]["scale"]));
                    }
                    // A combo is expanded by its id, and its goods share its
                    // price in per cent.
                    EXPECT_EQ(text(r["comboId"]), ptypeId);
                    double shares = 0;
                    for (const Json& line : lines)
                        shares += number(line["scale"]);
                    EXPECT_NEAR(shares, 100.0, 1e-9);
                    continue;
                }
                // The prices of a bill line: retail, store and member price.
                const Json prices = postData(
                    "shopsale/bill/getPosPtypePrice",
                    {{"otypeId", store}, {"goodsList", Json::array({{{"ptypeId", ptypeId}, {"skuId", skuId}, {"unitId", unitId}}})}});
                ASSERT_EQ(prices.size(), 1u);
                ASSERT_NE(book, nullptr);
                EXPECT_EQ(number((*retail)["retailPrice"]), number(prices[0]["retailPrice"]));
                EXPECT_EQ(number((*book)["salePrice"]), number(prices[0]["otypePrice"]));
                EXPECT_EQ(number((*book)["saleOtypeVipPrice"]), number(prices[0]["vipPrice"]));
                // The search gives the same member price as the local rows.
                EXPECT_EQ(number((*book)["saleOtypeVipPrice"]), number(r["saleOtypeVipPrice"]));
            }
        }
    }
}

// A data file made from an older catalogue gets the new demo rows at the next
// start, in front of the generated goods, with the numbers of every kind
// still without gaps.
TEST(SimCatalogueRowsTest, AnOlderCatalogueIsReplacedInFrontOfTheGeneratedGoods)
{
    QTemporaryDir dir;
    backendsim::Options o;
    o.dataFile = (dir.path() + "/sim.db").toStdString();
    o.generatedGoods = 60;
    {
        backendsim::Simulator first(o);
        // Rows of an older catalogue: a goods item that is sold no more.
        first.exec("UPDATE sim_goods_row SET row = json_set(row, '$.fullname', '旧商品') WHERE kind = 'ptype' AND id = '500001'");
        first.exec("DELETE FROM sim_goods_row WHERE generated = 0 AND kind = 'fullbarcode'");
        first.exec("UPDATE sim_setting SET value = 'older' WHERE key = 'demoGoodsRows'");
    }
    backendsim::Simulator second(o);
    second.withStore([](backendsim::Store& s) {
        EXPECT_EQ(s.queryOne("SELECT json_extract(row, '$.fullname') AS n FROM sim_goods_row WHERE kind = 'ptype' "
                             "AND id = '500001'")
                      ->at("n"),
                  "可乐 500ml");
        for (const Json& k : s.query("SELECT kind, COUNT(*) AS n, MIN(seq) AS first, MAX(seq) AS last, "
                                     "MAX(CASE WHEN generated = 0 THEN seq END) AS lastDemo, "
                                     "MIN(CASE WHEN generated = 1 THEN seq END) AS firstGenerated "
                                     "FROM sim_goods_row WHERE profile_id = '100001' GROUP BY kind")) {
            SCOPED_TRACE(k.dump());
            EXPECT_EQ(k["first"], 1);
            EXPECT_EQ(k["last"], k["n"]);
            if (k["lastDemo"].is_number() && k["firstGenerated"].is_number()) {
                EXPECT_EQ(k["firstGenerated"].get<long long>(), k["lastDemo"].get<long long>() + 1);
            }
        }
        const auto barcodes = s.queryOne("SELECT COUNT(*) AS n FROM sim_goods_row WHERE kind = 'fullbarcode' AND generated = 0");
        EXPECT_GT(barcodes->at("n").get<long long>(), 0);
    });
}

// Every combo's content rows, the demo's and the generated ones, share the
// combo's price in per cent: their shares make a hundred.
TEST(SimCatalogueRowsTest, TheSharesOfEveryCombosRowsMakeAHundred)
{
    QTemporaryDir dir;
    backendsim::Options o;
    o.dataFile = (dir.path() + "/sim.db").toStdString();
    o.generatedGoods = 200;
    backendsim::Simulator sim(o);
    sim.withStore([](backendsim::Store& s) {
        const auto combos = s.query("SELECT ptype_id, generated, COUNT(*) AS n, SUM(json_extract(row, '$.scale')) AS shares "
                                    "FROM sim_goods_row WHERE profile_id = '100001' AND kind = 'combo' "
                                    "GROUP BY ptype_id, generated");
        std::set<long long> kinds;
        for (const Json& c : combos) {
            SCOPED_TRACE(c.dump());
            kinds.insert(c["generated"].get<long long>());
            EXPECT_NEAR(c["shares"].get<double>(), 100.0, 1e-9);
        }
        EXPECT_EQ(kinds, (std::set<long long>{0, 1})) << "demo and generated combos";
    });
}
