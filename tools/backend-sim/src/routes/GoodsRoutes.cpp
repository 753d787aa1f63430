// The goods requests of the sale screens: the goods and combo search (also the
// scan of a barcode), the prices of goods lines, the units of a goods item, the
// root goods classes, the store's price book and the store list.
//
// The catalogue is the demo data's `saleGoods` (goods with their SKUs and
// units, each unit with its barcode and prices) and `saleCombos`; stock comes
// from `goods` by warehouse. Price-book writes are kept in sim_otype_price and
// answered as the store price from then on.
#include "routes/Routes.h"

#include "Data.h"

#include <algorithm>

namespace backendsim {

namespace {

void ensureGoodsTables(Store& s)
{
    s.exec(R"(
CREATE TABLE IF NOT EXISTS sim_otype_price(id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT NOT NULL,
  otype_id TEXT NOT NULL, ptype_id TEXT NOT NULL, sku_id TEXT NOT NULL, unit_id TEXT NOT NULL, price REAL NOT NULL,
  UNIQUE(profile_id, otype_id, ptype_id, sku_id, unit_id));
)");
}

std::string goodsText(const Json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<long long>());
    return {};
}

bool goodsFlag(const Json& body, const char* key, bool orElse)
{
    auto it = body.find(key);
    return it != body.end() && it->is_boolean() ? it->get<bool>() : orElse;
}

// The stock of a goods item in a warehouse (the demo `goods` list), 0 when none.
double goodsStock(const Json& demo, const std::string& ptypeId, const std::string& ktypeId)
{
    for (const Json& g : member(demo, "goods"))
        if (goodsText(member(g, "id")) == ptypeId) {
            const Json& qty = member(member(g, "stock"), ktypeId.c_str());
            return qty.is_number() ? qty.get<double>() : 0.0;
        }
    return 0.0;
}

// The store price of a unit: a price-book write wins over the demo price.
Json storePrice(Store& s, const std::string& profileId, const std::string& otypeId, const std::string& ptypeId,
                const std::string& skuId, const std::string& unitId, const Json& demoPrice)
{
    auto row = s.queryOne("SELECT price FROM sim_otype_price WHERE profile_id = ? AND otype_id = ? AND ptype_id = ? "
                          "AND sku_id = ? AND unit_id = ?",
                          {profileId, otypeId, ptypeId, skuId, unitId});
    return row ? (*row)["price"] : demoPrice;
}

// One search record of a goods item in one SKU and unit.
Json unitRecord(Call& call, const Json& g, const Json& sku, const Json& unit, const std::string& otypeId,
                const std::string& ktypeId)
{
    const std::string ptypeId = goodsText(g.at("id"));
    const std::string skuId = goodsText(sku.at("id"));
    const std::string unitId = goodsText(unit.at("id"));
    Json r = Json::object();
    r["id"] = ptypeId;
    r["profileId"] = call.session->profileId;
    // The store's member price of the unit, as the local download's store
    // price rows carry it: a member gets it however the goods were found.
    if (!otypeId.empty())
        r["saleOtypeVipPrice"] = member(unit, "vipPrice");
    r["typeid"] = member(g, "typeid");
    r["usercode"] = member(g, "usercode");
    r["fullname"] = member(g, "fullname");
    r["fullbarcode"] = member(unit, "barcode");
    r["pcategory"] = member(g, "pcategory");
    r["snenabled"] = member(g, "snenabled");
    r["propenabled"] = member(g, "propenabled");
    r["batchenabled"] = member(g, "batchenabled");
    r["weight"] = member(g, "weight");
    Json u = Json::object();
    for (const char* k : {"id", "unitCode", "unitName", "unitRate", "barcode"})
        u[k] = member(unit, k);
    r["unit"] = u;
    r["sku"] = sku;
    r["skuPrice"] = 0;
    r["count"] = 1;
    const Json otype = storePrice(call.store, call.session->profileId, otypeId, ptypeId, skuId, unitId,
                                  member(unit, "otypePrice"));
    const bool hasStorePrice = otype.is_number() && otype.get<double>() > 0;
    r["currencyPrice"] = hasStorePrice ? otype : member(unit, "retailPrice");
    r["comboRow"] = false;
    r["xcode"] = member(g, "xcode");
    const double rate = member(unit, "unitRate").is_number() ? member(unit, "unitRate").get<double>() : 1.0;
    r["stockQty"] = goodsStock(call.demo, ptypeId, ktypeId) / (rate == 0 ? 1.0 : rate);
    return r;
}

// The unit record of a catalogue goods item by its ids; nullptr when none.
const Json* findSaleUnit(const Json& demo, const std::string& ptypeId, const std::string& unitId, const Json** goodsOut)
{
    for (const Json& g : member(demo, "saleGoods"))
        if (goodsText(g.at("id")) == ptypeId)
            for (const Json& u : member(g, "units"))
                if (goodsText(u.at("id")) == unitId) {
                    if (goodsOut)
                        *goodsOut = &g;
                    return &u;
                }
    return nullptr;
}

Json comboRecord(Call& call, const Json& c, const std::string& otypeId, const std::string& ktypeId)
{
    Json r = Json::object();
    r["id"] = c.at("id");
    r["profileId"] = call.session->profileId;
    r["typeid"] = member(c, "typeid");
    r["usercode"] = member(c, "usercode");
    r["fullname"] = member(c, "fullname");
    r["fullbarcode"] = member(c, "fullbarcode");
    r["pcategory"] = 2;
    Json u = Json::object();
    u["id"] = member(c, "unitId");
    u["unitCode"] = 1;
    u["unitName"] = "套";
    u["unitRate"] = 1;
    r["unit"] = u;
    Json sku = Json::object();
    sku["id"] = member(c, "skuId");
    r["sku"] = sku;
    r["count"] = 1;
    r["currencyPrice"] = member(c, "price");
    r["comboRow"] = true;
    // What marks a found record as a combo to expand, as the local search's
    // rows carry it.
    r["comboId"] = c.at("id");
    Json details = Json::array();
    for (const Json& d : member(c, "details")) {
        const Json* g = nullptr;
        const Json* unit = findSaleUnit(call.demo, goodsText(d.at("ptypeId")), goodsText(d.at("unitId")), &g);
        if (!unit)
            continue;
        const Json* skuRec = nullptr;
        for (const Json& s : member(*g, "skus"))
            if (goodsText(s.at("id")) == goodsText(d.at("skuId")))
                skuRec = &s;
        if (!skuRec)
            continue;
        Json row = unitRecord(call, *g, *skuRec, *unit, otypeId, ktypeId);
        row.erase("saleOtypeVipPrice"); // a combo's content follows the combo's price
        row["count"] = d.at("qty");
        row["currencyPrice"] = member(d, "price");
        row["total"] = member(d, "total");
        row["scale"] = member(d, "scale"); // the line's share of the combo, in per cent
        row["comboId"] = c.at("id");
        details.push_back(std::move(row));
    }
    r["comboDetails"] = details;
    r["stockQty"] = 0;
    return r;
}

bool containsText(const Json& v, const std::string& needle)
{
    return v.is_string() && v.get<std::string>().find(needle) != std::string::npos;
}

// The goods search: a whole code (fullBarCode) matches a unit's barcode, the
// user code or, with skuBarCode, the scale code of the goods; otherwise the
// text is looked for in names, codes and barcodes. With searchBySn a serial
// number finds its goods. One page of the matches under "list".
Reply selectPtypeAndCombo(Call& call)
{
    ensureGoodsTables(call.store);
    const Json body = call.bodyObject();
    const long long pageIndex = std::max<long long>(1, body.value("pageIndex", 1LL));
    const long long pageSize = std::max<long long>(1, body.value("pageSize", 40LL));
    const Json q = body.value("queryParams", Json::object());
    if (!q.is_object())
        throw Refusal(500, "queryParams 必须是对象");
    const std::string filter = goodsText(member(q, "filterValue"));
    const std::string skuBarCode = goodsText(member(q, "skuBarCode"));
    const std::string typeId = goodsText(member(q, "typeId"));
    const std::string otypeId = goodsText(member(q, "otypeId"));
    const std::string ktypeId = goodsText(member(q, "ktypeId"));
    const bool whole = goodsFlag(q, "fullBarCode", false);
    const bool bySn = goodsFlag(q, "searchBySn", false);

    std::string snGoods;
    if (bySn && !filter.empty())
        for (const Json& sn : member(call.demo, "serialNumbers"))
            if (goodsText(member(sn, "snno")) == filter)
                snGoods = goodsText(member(sn, "ptypeId"));

    // One record per goods with its unit and SKU records, instead of one per
    // unit and SKU.
    const bool byPtype = goodsFlag(q, "searchByPtype", false);
    Json matches = Json::array();
    for (const Json& g : member(call.demo, "saleGoods")) {
        Json ofGoods = Json::array();
        if (!typeId.empty() && goodsText(member(g, "typeid")).rfind(typeId, 0) != 0)
            continue;
        const bool snHit = !snGoods.empty() && goodsText(g.at("id")) == snGoods;
        for (const Json& sku : member(g, "skus"))
            for (const Json& unit : member(g, "units")) {
                bool hit;
                if (snHit)
                    hit = member(unit, "unitRate") == 1;
                else if (whole)
                    hit = member(unit, "barcode") == filter || member(g, "usercode") == filter
                          || (!skuBarCode.empty() && member(g, "xcode") == skuBarCode);
                else
                    hit = filter.empty() || containsText(member(g, "fullname"), filter)
                          || containsText(member(g, "usercode"), filter) || containsText(member(unit, "barcode"), filter);
                if (!hit)
                    continue;
                Json r = unitRecord(call, g, sku, unit, otypeId, ktypeId);
                if (snHit) {
                    Json sn = Json::object();
                    sn["snno"] = filter;
                    r["serialNoList"] = Json::array({sn});
                }
                ofGoods.push_back(std::move(r));
            }
        if (byPtype && !ofGoods.empty()) {
            Json goods = ofGoods.front();
            goods["unitSkuPtypeList"] = ofGoods;
            matches.push_back(std::move(goods));
        } else {
            for (Json& r : ofGoods)
                matches.push_back(std::move(r));
        }
    }
    for (const Json& c : member(call.demo, "saleCombos")) {
        if (!typeId.empty() && goodsText(member(c, "typeid")).rfind(typeId, 0) != 0)
            continue;
        const bool hit = whole ? (member(c, "fullbarcode") == filter || member(c, "usercode") == filter)
                               : (filter.empty() || containsText(member(c, "fullname"), filter)
                                  || containsText(member(c, "usercode"), filter)
                                  || containsText(member(c, "fullbarcode"), filter));
        if (hit)
            matches.push_back(comboRecord(call, c, otypeId, ktypeId));
    }
    Json page = Json::array();
    for (std::size_t i = std::size_t((pageIndex - 1) * pageSize); i < matches.size() && page.size() < std::size_t(pageSize); ++i)
        page.push_back(matches[i]);
    Json data = Json::object();
    data["list"] = page;
    data["total"] = std::to_string(matches.size());
    return Reply::ok(data);
}

// The prices of goods lines in the store: retail, store and member price.
Reply posPtypePrice(Call& call)
{
    ensureGoodsTables(call.store);
    const Json body = call.bodyObject();
    const std::string otypeId = call.text(body, "otypeId");
    if (otypeId.empty())
        throw Refusal(500, "门店不能为空");
    Json out = Json::array();
    for (const Json& item : body.value("goodsList", Json::array())) {
        const std::string ptypeId = goodsText(member(item, "ptypeId"));
        const std::string skuId = goodsText(member(item, "skuId"));
        const std::string unitId = goodsText(member(item, "unitId"));
        const Json* unit = findSaleUnit(call.demo, ptypeId, unitId, nullptr);
        if (!unit)
            continue;
        Json p = Json::object();
        p["ptypeId"] = ptypeId;
        p["skuId"] = skuId;
        p["unitId"] = unitId;
        p["skuPrice"] = 0;
        p["retailPrice"] = member(*unit, "retailPrice");
        p["otypePrice"] = storePrice(call.store, call.session->profileId, otypeId, ptypeId, skuId, unitId,
                                     member(*unit, "otypePrice"));
        p["vipPrice"] = member(*unit, "vipPrice");
        out.push_back(std::move(p));
    }
    return Reply::ok(out);
}

// The units of a goods item; an unknown goods item is refused.
Reply ptypeUnitList(Call& call)
{
    const Json body = call.bodyObject();
    const std::string ptypeId = goodsText(member(body, "ptypeId"));
    for (const Json& g : member(call.demo, "saleGoods")) {
        if (goodsText(g.at("id")) != ptypeId)
            continue;
        Json out = Json::array();
        for (const Json& u : member(g, "units")) {
            Json r = Json::object();
            r["id"] = u.at("id");
            r["profileId"] = call.session->profileId;
            r["ptypeId"] = ptypeId;
            for (const char* k : {"unitCode", "unitName", "unitRate", "barcode"})
                r[k] = member(u, k);
            r["createTime"] = "2026-01-01 08:00:00";
            r["updateTime"] = "2026-01-01 08:00:00";
            out.push_back(std::move(r));
        }
        return Reply::ok(out);
    }
    return Reply::refuse(500, "商品不存在");
}

// The goods classes directly under the top class.
Reply ptypeAllRootType(Call& call)
{
    Json out = Json::array();
    for (const Json& c : member(call.demo, "goodsClasses"))
        if (member(c, "partypeid") == "00000") {
            Json r = Json::object();
            r["typeid"] = c.at("typeid");
            r["fullname"] = c.at("fullname");
            out.push_back(std::move(r));
        }
    return Reply::ok(out);
}

// Whether the caller's company grants a right (the company's permissions).
bool companyGrants(Call& call, const char* right)
{
    auto row = call.store.queryOne("SELECT permissions FROM company WHERE profile_id = ?", {call.session->profileId});
    if (!row || !(*row)["permissions"].is_string())
        return false;
    const Json perms = Json::parse((*row)["permissions"].get<std::string>(), nullptr, false);
    return perms.is_object() && member(perms, right) == true;
}

// Writes a retail price into the store's price book; answers the row's id as
// text. Only with the right to edit retail prices.
Reply addOrUpdateOtypePrice(Call& call)
{
    ensureGoodsTables(call.store);
    if (!companyGrants(call, "shopsalesalesettingeditRetailPrice"))
        return Reply::refuse(500, "没有修改零售价的权限");
    const Json body = call.bodyObject();
    const std::string ptypeId = goodsText(member(body, "ptypeId"));
    const std::string skuId = goodsText(member(body, "skuId"));
    const std::string unitId = goodsText(member(body, "unitId"));
    const std::string otypeId = goodsText(member(body, "otypeId"));
    const Json& price = member(body, "price");
    if (otypeId.empty() || ptypeId.empty() || !price.is_number())
        return Reply::refuse(500, "参数错误");
    call.store.run("INSERT INTO sim_otype_price(profile_id, otype_id, ptype_id, sku_id, unit_id, price) "
                   "VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(profile_id, otype_id, ptype_id, sku_id, unit_id) "
                   "DO UPDATE SET price = excluded.price",
                   {call.session->profileId, otypeId, ptypeId, skuId, unitId, price});
    auto row = call.store.queryOne("SELECT id FROM sim_otype_price WHERE profile_id = ? AND otype_id = ? AND ptype_id = ? "
                                   "AND sku_id = ? AND unit_id = ?",
                                   {call.session->profileId, otypeId, ptypeId, skuId, unitId});
    return Reply::ok(std::to_string((*row)["id"].get<long long>()));
}

// The company's stores that are not stopped (body {"stoped": 0}).
Reply otypeList(Call& call)
{
    Json out = Json::array();
    for (const Json& s : call.store.query("SELECT info FROM store WHERE profile_id = ? ORDER BY otype_id",
                                         {call.session->profileId})) {
        const Json info = Json::parse(s["info"].get<std::string>(), nullptr, false);
        if (!info.is_object() || member(info, "stoped") == true)
            continue;
        Json r = Json::object();
        r["id"] = member(info, "otypeId");
        r["profileId"] = call.session->profileId;
        r["fullname"] = member(info, "fullname");
        r["enable"] = true;
        r["ocategory"] = 0;
        out.push_back(std::move(r));
    }
    return Reply::ok(out);
}

} // namespace

void addGoodsRoutes(Router& r)
{
    r.tenant("POST", "shopsale/bill/selectPtypeAndCombo", selectPtypeAndCombo);
    r.tenant("POST", "shopsale/bill/getPosPtypePrice", posPtypePrice);
    r.tenant("POST", "shopsale/baseInfo/getPtypeUnitList", ptypeUnitList);
    r.tenant("POST", "shopsale/bill/getPtypeAllRootType", ptypeAllRootType);
    r.tenant("POST", "shopsale/ptype/addOrUpdateOtypePrice", addOrUpdateOtypePrice);
    r.tenant("POST", "shopsale/baseInfo/getOtypeList", otypeList);
}

} // namespace backendsim
