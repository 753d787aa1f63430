// The data calls beside the bill calls: promotions, member cards, batches,
// goods classes, store payment ways, the promotion switch, points rules, the
// cash drawer, member SMS, warehouses and stock, and the order bills
// (requisitions, transfers and the bill list).
//
// Its tables are created on first use and seeded once with the demo data of
// the demo company (100001): promotions of each kind for the first store,
// cards and coupons of two members, two requisitions and a few sale bills.
#include "routes/Routes.h"

#include <algorithm>

namespace backendsim {

namespace {

const char* kProfile = "100001";

// ---- demo data ----

Json promotionGoodsRow(const std::string& promotionId, const std::string& ptypeId, const std::string& name,
                       int group, const std::string& preferential)
{
    Json r = Json::object();
    r["id"] = promotionId + "-" + ptypeId;
    r["profileId"] = kProfile;
    r["fullname"] = name;
    r["promotionId"] = promotionId;
    r["ptypeGroup"] = group;
    r["ptypeId"] = group == 6 ? "0" : ptypeId;
    r["pid"] = ptypeId;
    r["ptypeName"] = name;
    r["skuId"] = group == 6 ? "0" : ptypeId.substr(0, 1) + "1" + ptypeId.substr(2);
    r["unitId"] = group == 6 ? "0" : ptypeId.substr(0, 1) + "2" + ptypeId.substr(2);
    r["unitName"] = group == 6 ? "张" : "瓶";
    r["unitRate"] = 1;
    r["retailPrice"] = 3.5;
    r["preferential"] = preferential;
    r["combo"] = false;
    r["batchEnabled"] = false;
    r["comboDetail"] = Json::array();
    return r;
}

Json promotion(const std::string& id, const std::string& name, int type, const std::string& typeName, int priority,
               const Json& rule, Json rows, Json gifts)
{
    Json p = Json::object();
    p["id"] = id;
    p["priority"] = priority;
    p["vipRights"] = false;
    p["calIntegral"] = true;
    p["joinOrder"] = true;
    p["mode"] = 1;
    p["fullname"] = name;
    p["promotionType"] = type;
    p["promotionTypeName"] = typeName;
    p["rangType"] = 1;
    p["rangValue"] = nullptr;
    p["startDate"] = "2026-01-01 00:00:00";
    p["endDate"] = "2099-12-31 23:59:59";
    p["state"] = 1;
    p["startTime"] = "00:00:00";
    p["endTime"] = "23:59:59";
    p["deleted"] = false;
    p["stoped"] = false;
    p["otypeIds"] = Json::array({"300001"});
    p["filterNames"] = "演示超市一店";
    p["profileId"] = kProfile;
    Json s = Json::object();
    s["id"] = id + "1";
    s["profileId"] = kProfile;
    s["promotionId"] = id;
    s["strategyType"] = 0;
    s["rule"] = rule.dump();
    s["rowIndex"] = 1;
    p["strategy"] = Json::array({s});
    Json store = Json::object();
    store["id"] = id + "2";
    store["promotionId"] = id;
    store["filterId"] = "300001";
    store["filterName"] = "演示超市一店";
    p["filterTypesList"] = Json::array({store});
    p["ptypeList"] = std::move(rows);
    p["giftPtypeList"] = std::move(gifts);
    return p;
}

Json demoPromotions()
{
    Json list = Json::array();
    list.push_back(promotion("910000", "可乐特价", 0, "特价", 5, Json::object(),
                             Json::array({promotionGoodsRow("910000", "500001", "可乐 500ml", 1, "2.5")}),
                             Json::array()));
    list.push_back(promotion("910001", "满100减10", 1, "订单满减", 4, Json::parse(R"({"full":100,"reduce":10})"),
                             Json::array(), Json::array()));
    list.push_back(promotion("910002", "第二件半价", 2, "第二件半价", 3, Json::object(),
                             Json::array({promotionGoodsRow("910002", "500002", "雪碧 500ml", 1, "0.5")}),
                             Json::array()));
    list.push_back(promotion("910003", "买三送一", 3, "满件赠", 2, Json::parse(R"({"count":3,"gift":1})"),
                             Json::array({promotionGoodsRow("910003", "500003", "矿泉水 550ml", 1, "")}),
                             Json::array({promotionGoodsRow("910003", "500003", "矿泉水 550ml", 1, "")})));
    list.push_back(promotion("910004", "积分换购", 4, "积分兑换", 1, Json::parse(R"({"score":100})"),
                             Json::array({promotionGoodsRow("910004", "500004", "纸巾", 1, "")}), Json::array()));
    list.push_back(promotion("910005", "满200送券", 5, "满额赠", 1, Json::parse(R"({"total":200})"), Json::array(),
                             Json::array({promotionGoodsRow("910005", "930001", "10元代金券", 6, "")})));
    // A stopped promotion, which the download drops.
    Json stopped = promotion("910006", "已停用特价", 0, "特价", 0, Json::object(), Json::array(), Json::array());
    stopped["state"] = 2;
    list.push_back(stopped);
    return list;
}

Json cardGoodsRow(const std::string& ptypeId, const std::string& name)
{
    Json r = Json::object();
    r["id"] = "G" + ptypeId;
    r["profileId"] = kProfile;
    r["fullname"] = name;
    r["ptypeId"] = ptypeId;
    r["pid"] = ptypeId;
    r["ptypeName"] = name;
    r["skuId"] = ptypeId.substr(0, 1) + "1" + ptypeId.substr(2);
    r["unitName"] = "瓶";
    r["unitId"] = ptypeId.substr(0, 1) + "2" + ptypeId.substr(2);
    r["unitRate"] = 1;
    r["retailPrice"] = 3.5;
    r["combo"] = false;
    r["batchEnabled"] = false;
    r["snEnabled"] = 0;
    return r;
}

Json card(const std::string& vipId, const std::string& id, const std::string& name, int cardType,
          const std::string& valueType, const Json& condition, const Json& detail, int ptypeRang, Json rows)
{
    Json d = Json::object();
    d["id"] = id + "D";
    d["equityValueId"] = id + "E";
    d["valueCondition"] = condition;
    d["valueDetail"] = detail;
    d["profileId"] = kProfile;
    d["ptypeRang"] = ptypeRang;
    d["ptypeList"] = std::move(rows);
    Json right = Json::object();
    right["id"] = id + "E";
    right["valueType"] = valueType;
    right["fullName"] = name;
    right["profileId"] = kProfile;
    right["deleted"] = 0;
    right["cardTemplateId"] = id + "T";
    right["detailList"] = Json::array({d});
    Json inst = Json::object();
    inst["id"] = id + "I";
    inst["profileId"] = kProfile;
    inst["vipId"] = vipId;
    inst["cardTemplateId"] = id + "T";
    inst["cardId"] = id;
    inst["equityValueId"] = id + "E";
    inst["userCount"] = 0;
    inst["count"] = 1;
    Json c = Json::object();
    c["id"] = id;
    c["cardTemplateId"] = id + "T";
    c["fullname"] = name;
    c["cardType"] = cardType;
    c["cardNo"] = "NO" + id;
    c["expiryDay"] = "2099-12-31";
    c["createTime"] = "2026-01-01 09:00:00";
    c["memberEquityValues"] = Json::array({right});
    c["cardDetails"] = Json::array({inst});
    c["validType"] = 0;
    return c;
}

std::vector<std::pair<std::string, Json>> demoCards()
{
    // Member 950001 holds a rights card and a coupon of each kind; member
    // 950002 a rights card and a money coupon.
    return {
        {"950001", card("950001", "940001", "金卡九折", 0, "discount", 0, 0.9, 0, Json::array())},
        {"950001", card("950001", "940002", "满100减10元券", 2, "money", 100, 10, 0, Json::array())},
        {"950001", card("950001", "940003", "满50打8.5折券", 3, "discount", 50, 0.85, 1,
                        Json::array({cardGoodsRow("500001", "可乐 500ml")}))},
        {"950001", card("950001", "940004", "提货券", 4, "gift", 0, 2, 1, Json::array({cardGoodsRow("500003", "矿泉水 550ml")}))},
        {"950002", card("950002", "940005", "银卡九五折", 1, "discount", 0, 0.95, 3, Json::array())},
        {"950002", card("950002", "940006", "满30减5元券", 2, "money", 30, 5, 0, Json::array())},
    };
}

// A goods line of an order bill with what the till's reader requires.
Json orderLine(const std::string& detailId, const std::string& ptypeId, const std::string& name, double qty)
{
    Json l = Json::object();
    l["ptypeId"] = ptypeId;
    l["pid"] = ptypeId;
    l["pFullName"] = name;
    l["propenabled"] = false;
    l["skuId"] = ptypeId.substr(0, 1) + "1" + ptypeId.substr(2);
    l["unitId"] = ptypeId.substr(0, 1) + "2" + ptypeId.substr(2);
    l["unitName"] = "瓶";
    l["unitRate"] = 1;
    l["detailId"] = detailId;
    l["memo"] = "";
    l["unitQty"] = qty;
    l["qty"] = qty;
    l["subQty"] = 0.0;
    l["currencyPrice"] = 3.5;
    l["currencyTotal"] = qty * 3.5;
    l["discount"] = 1.0;
    l["currencyDisedTaxedPrice"] = 3.5;
    l["currencyDisedTaxedTotal"] = qty * 3.5;
    l["currencyDisedPrice"] = 3.5;
    l["currencyDisedTotal"] = qty * 3.5;
    l["currencyTaxTotal"] = 0.0;
    l["snenabled"] = 0;
    l["batchNo"] = "";
    l["comboRowId"] = "0";
    l["comboRowParId"] = "0";
    l["gift"] = false;
    return l;
}

Json requisition(const std::string& vchcode, const std::string& number, const std::string& date,
                 const std::string& postState, int overState, Json lines)
{
    Json o = Json::object();
    o["vchcode"] = vchcode;
    o["number"] = number;
    o["date"] = date;
    o["vchtype"] = "TransferOrder";
    o["businessType"] = "GoodsTrans";
    o["profileId"] = kProfile;
    o["otypeId"] = "300001";
    o["etypeId"] = "200001";
    o["efullname"] = "张三";
    o["postState"] = postState;
    o["ktypeId"] = "600002";
    o["kfullname"] = "二店仓库";
    o["ktypeId2"] = "600001";
    o["kfullname2"] = "一店仓库";
    o["show"] = true;
    o["detail"] = std::move(lines);
    o["intOrderOverState"] = overState;
    o["intVchtype"] = 9005;
    o["vchtypeName"] = "调拨订单";
    o["goodBillList"] = Json::array();
    return o;
}

Json saleRow(const std::string& vchcode, const std::string& number, int vchtype, const std::string& date,
             double total, int postState, const std::string& phone, const std::string& vipName,
             const std::string& markCode)
{
    Json r = Json::object();
    r["vipPhone"] = phone.empty() ? Json(nullptr) : Json(phone);
    r["vipName"] = vipName.empty() ? Json(nullptr) : Json(vipName);
    r["giftPreferentialBillTotal"] = 0;
    r["billDate"] = date;
    r["billNumber"] = number;
    r["billTotal"] = total;
    r["currencyBillTotal"] = total;
    r["efullname"] = "张三";
    r["etypeId"] = "200001";
    r["kfullname"] = "一店仓库";
    r["ktypeId"] = "600001";
    r["otypeId"] = "300001";
    r["ofullname"] = "演示超市一店";
    r["postState"] = postState;
    r["profileId"] = kProfile;
    r["vchcode"] = vchcode;
    r["vchtype"] = vchtype;
    r["vchtypeEnum"] = vchtype == 2000 ? "SaleBill" : vchtype == 2100 ? "SaleBackBill" : "SaleChangeBill";
    r["vchtypeName"] = vchtype == 2000 ? "零售单" : vchtype == 2100 ? "零售退货单" : "零售换货单";
    r["businessType"] = vchtype == 2200 ? "202" : "201";
    if (!markCode.empty()) {
        Json m = Json::object();
        m["markCode"] = markCode;
        m["vchcode"] = vchcode;
        r["mark"] = Json::array({m});
    }
    return r;
}

void ensureTables(Store& s)
{
    s.exec(R"(
CREATE TABLE IF NOT EXISTS sim_promotion(id TEXT PRIMARY KEY, profile_id TEXT NOT NULL, info TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sim_member_card(id TEXT PRIMARY KEY, profile_id TEXT NOT NULL, vip_id TEXT NOT NULL,
  info TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sim_order_bill(vchcode TEXT PRIMARY KEY, profile_id TEXT NOT NULL, vchtype INTEGER NOT NULL,
  bill_number TEXT, bill_date TEXT, post_state INTEGER, info TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sim_bill_row(vchcode TEXT PRIMARY KEY, profile_id TEXT NOT NULL, otype_id TEXT,
  vchtype INTEGER NOT NULL, post_state INTEGER, bill_date TEXT, info TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sim_cashbox(id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT NOT NULL, amount REAL,
  payment_type INTEGER, cashier_id TEXT, etype_id TEXT, otype_id TEXT, time TEXT);
CREATE TABLE IF NOT EXISTS sim_new_ptype(id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT NOT NULL, info TEXT);
CREATE TABLE IF NOT EXISTS sim_sms(id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT, code TEXT, time TEXT);
)");
    if (s.setting("bill_data_seeded"))
        return;
    s.setSetting("bill_data_seeded", "1");
    if (!s.queryOne("SELECT 1 FROM company WHERE profile_id = ?", {kProfile}))
        return;
    for (const Json& p : demoPromotions())
        s.run("INSERT OR REPLACE INTO sim_promotion(id, profile_id, info) VALUES(?, ?, ?)", {p["id"], kProfile, p.dump()});
    for (const auto& [vip, c] : demoCards())
        s.run("INSERT OR REPLACE INTO sim_member_card(id, profile_id, vip_id, info) VALUES(?, ?, ?, ?)",
              {c["id"], kProfile, vip, c.dump()});
    const Json orders[] = {
        requisition("880001", "DBDD-20261201-0001", "2026-12-01 10:00:00", "UNCONFIRMED", 0,
                    Json::array({orderLine("881001", "500001", "可乐 500ml", 24.0),
                                 orderLine("881002", "500002", "雪碧 500ml", 12.0)})),
        requisition("880002", "DBDD-20261205-0002", "2026-12-05 15:30:00", "PROCESS_COMPLETED", 0,
                    Json::array({orderLine("882001", "500003", "矿泉水 550ml", 48.0)})),
    };
    for (const Json& o : orders)
        s.run("INSERT OR REPLACE INTO sim_order_bill(vchcode, profile_id, vchtype, bill_number, bill_date, post_state, info) "
              "VALUES(?, ?, 9005, ?, ?, ?, ?)",
              {o["vchcode"], kProfile, o["number"], o["date"], o["postState"] == "UNCONFIRMED" ? 0 : 500, o.dump()});
    const Json rows[] = {
        saleRow("870001", "XSD-20261210-0001", 2000, "2026-12-10 09:12:00", 35.0, 0, "", "", ""),
        saleRow("870002", "XSD-20261210-0002", 2000, "2026-12-10 10:05:00", 128.5, 8, "13900000001", "王小明", "60000001"),
        saleRow("870003", "XSTH-20261211-0001", 2100, "2026-12-11 11:00:00", -12.5, 8, "13900000001", "王小明", ""),
        saleRow("870004", "XSHH-20261212-0001", 2200, "2026-12-12 16:40:00", 3.5, 8, "13900000002", "李小红", "60000002"),
    };
    for (const Json& r : rows)
        s.run("INSERT OR REPLACE INTO sim_bill_row(vchcode, profile_id, otype_id, vchtype, post_state, bill_date, info) "
              "VALUES(?, ?, ?, ?, ?, ?, ?)",
              {r["vchcode"], kProfile, r["otypeId"], r["vchtype"], r["postState"], r["billDate"], r.dump()});
}

Json parsed(const Json& row, const char* column) { return Json::parse(row[column].get<std::string>()); }

std::string nextKey(Store& s, const std::string& name, long long start)
{
    const long long next = std::stoll(s.setting(name).value_or(std::to_string(start))) + 1;
    s.setSetting(name, std::to_string(next));
    return std::to_string(next);
}

// The text of a body value, "" when absent; a Refusal when it is not a text.
std::string textOf(const Json& body, const char* key)
{
    auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw Refusal(500, std::string(key) + " 必须是文本");
    return it->get<std::string>();
}

Json saveResult(const std::string& vchcode, const std::string& number, const std::string& vchtype)
{
    Json r = Json::object();
    r["vchcode"] = vchcode;
    r["billNumber"] = number;
    r["vchtype"] = vchtype;
    r["resultType"] = "SUCCESS";
    r["exceptionInfo"] = Json::array();
    r["message"] = nullptr;
    r["billDate"] = beijingNow();
    return r;
}

// ---- promotions and cards ----

Reply fullPromotionList(Call& call)
{
    ensureTables(call.store);
    // The store id, as a text body or {"otypeId": ...}.
    std::string otypeId = call.request.body;
    Json b = call.request.json();
    if (b.is_string())
        otypeId = b.get<std::string>();
    else if (b.is_object())
        otypeId = call.text(b, "otypeId");
    Json list = Json::array();
    for (const Json& row : call.store.query("SELECT info FROM sim_promotion WHERE profile_id = ? ORDER BY id",
                                            {call.session->profileId})) {
        Json p = parsed(row, "info");
        const Json& ids = p["otypeIds"];
        if (std::find(ids.begin(), ids.end(), Json(otypeId)) != ids.end())
            list.push_back(std::move(p));
    }
    return Reply::ok(list);
}

Reply cardsOfMember(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    const std::string vipId = textOf(body, "vipId");
    std::vector<long long> kinds;
    if (auto it = body.find("cardType"); it != body.end() && it->is_array())
        for (const Json& k : *it)
            if (k.is_number_integer())
                kinds.push_back(k.get<long long>());
    Json list = Json::array();
    for (const Json& row : call.store.query("SELECT info FROM sim_member_card WHERE profile_id = ? AND vip_id = ? ORDER BY id",
                                            {call.session->profileId, vipId})) {
        Json c = parsed(row, "info");
        if (kinds.empty() || std::find(kinds.begin(), kinds.end(), c["cardType"].get<long long>()) != kinds.end())
            list.push_back(std::move(c));
    }
    return Reply::ok(list);
}

// ---- goods, batches and classes ----

Reply ptypeBatchQty(Call& call)
{
    const Json body = call.bodyObject();
    const std::string ktypeId = textOf(body, "ktypeId");
    Json out = Json::array();
    for (const Json& line : body.value("ptypeList", Json::array())) {
        for (int n = 1; n <= 2; ++n) {
            Json b = Json::object();
            b["batchId"] = "B" + line.value("ptypeId", std::string()) + "-" + std::to_string(n);
            b["comboRowId"] = line.value("comboRowId", Json(nullptr));
            b["ktypeId"] = ktypeId;
            b["ptypeId"] = line.value("ptypeId", Json(nullptr));
            b["skuId"] = line.value("skuId", Json(nullptr));
            b["batchNo"] = "2026120" + std::to_string(n);
            b["produceDate"] = "2026-12-0" + std::to_string(n);
            b["expireDate"] = "2027-12-0" + std::to_string(n);
            b["batchPrice"] = 2.0 + n;
            b["stockQty"] = 10.0 * n;
            b["qty"] = 10.0 * n;
            b["protectDays"] = 365;
            b["enabled"] = true;
            out.push_back(std::move(b));
        }
    }
    return Reply::ok(out);
}

Reply goodsBatchList(Call& call)
{
    const Json body = call.bodyObject();
    const std::string ptypeId = textOf(body, "ptypeId");
    Json list = Json::array();
    for (int n = 1; n <= 2; ++n) {
        Json b = Json::object();
        b["batchId"] = "B" + ptypeId + "-" + std::to_string(n);
        b["ktypeId"] = textOf(body, "ktypeId");
        b["ptypeId"] = ptypeId;
        b["skuId"] = textOf(body, "skuId");
        b["batchNo"] = "2026120" + std::to_string(n);
        b["produceDate"] = "2026-12-0" + std::to_string(n);
        b["expireDate"] = "2027-12-0" + std::to_string(n);
        b["stockQty"] = 10 * n;
        b["batchPrice"] = 2.0 + n;
        b["protectDays"] = 365;
        list.push_back(std::move(b));
    }
    Json data = Json::object();
    data["list"] = list;
    data["pageIndex"] = body.value("pageIndex", 1);
    data["pageSize"] = body.value("pageSize", 20);
    data["total"] = std::to_string(list.size());
    return Reply::ok(data);
}

// The body as a bare text (a JSON string taken as well).
std::string bareText(const Call& call)
{
    Json b = call.request.json();
    return b.is_string() ? b.get<std::string>() : call.request.body;
}

// Goods by serial number: SN0001 and SN0002 are cola with serial numbers of
// batch 20261201; SN0003 is water kept without serial numbers; others: none.
Reply goodsBySerialNo(Call& call)
{
    const Json body = call.bodyObject();
    const std::string sn = textOf(body, "code");
    if (textOf(body, "priceTypeEnum") != "SALE" || textOf(body, "ktypeId").empty())
        return Reply::refuse(500, "参数错误");
    if (sn != "SN0001" && sn != "SN0002" && sn != "SN0003")
        return Reply::ok(nullptr);
    const bool cola = sn != "SN0003";
    Json g = Json::object();
    g["id"] = cola ? "500001" : "500003";
    g["profileId"] = call.session->profileId;
    g["fullname"] = cola ? "可乐 500ml" : "矿泉水 550ml";
    g["usercode"] = cola ? "P001" : "P003";
    g["fullbarcode"] = cola ? "6900000000011" : "6900000000035";
    g["pcategory"] = 0;
    g["snenabled"] = cola ? 1 : 0;
    g["batchenabled"] = true;
    g["batchNo"] = "ITEM-BATCH";
    g["costMode"] = 0;
    if (cola) {
        Json no = Json::object();
        no["snno"] = sn;
        no["batchNo"] = "20261201";
        no["ptypeId"] = "500001";
        no["ktypeId"] = textOf(body, "ktypeId");
        g["serialNoList"] = Json::array({no});
    }
    return Reply::ok(g);
}

// The demo combo 800001: two colas and a water.
Reply comboById(Call& call)
{
    if (bareText(call) != "800001")
        return Reply::ok(nullptr);
    const auto part = [](const char* ptypeId, const char* name, double qty) {
        Json d = Json::object();
        d["ptypeId"] = ptypeId;
        d["skuId"] = std::string(ptypeId).replace(1, 1, "1");
        d["unitId"] = std::string(ptypeId).replace(1, 1, "2");
        d["qty"] = qty;
        Json ptype = Json::object();
        ptype["id"] = ptypeId;
        ptype["fullname"] = name;
        d["ptype"] = ptype;
        d["brandtype"] = Json::object();
        return d;
    };
    Json c = Json::object();
    c["unitId"] = "820001";
    c["id"] = "800001";
    c["fullname"] = "畅饮套餐";
    c["profileId"] = call.session->profileId;
    c["suitDetails"] = Json::array({part("500001", "可乐 500ml", 2.0), part("500003", "矿泉水 550ml", 1.0)});
    return Reply::ok(c);
}

Reply baseInfoClass(Call&)
{
    Json list = Json::array();
    const char* rows[][4] = {{"00000", "", "全部商品", "0"},
                             {"00001", "00000", "饮料", "1"},
                             {"00002", "00000", "日用品", "1"},
                             {"0000100001", "00001", "碳酸饮料", "2"}};
    int n = 0;
    for (const auto& r : rows) {
        Json c = Json::object();
        c["basicname"] = "Ptype";
        c["fullname"] = r[2];
        c["icon"] = nullptr;
        c["id"] = std::to_string(700000 + n);
        c["leveal"] = std::stoi(r[3]);
        c["partypeid"] = r[1];
        c["rowindex"] = std::to_string(++n);
        c["typeid"] = r[0];
        list.push_back(std::move(c));
    }
    return Reply::ok(list);
}

Reply saveBaseInfoPtype(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    if (textOf(body, "fullname").empty())
        return Reply::refuse(500, "商品名称不能为空");
    call.store.run("INSERT INTO sim_new_ptype(profile_id, info) VALUES(?, ?)", {call.session->profileId, body.dump()});
    return Reply::ok(std::to_string(560000 + call.store.lastInsertId()));
}

// A sold bill for its return or exchange: a demo listed bill, or a bill saved
// through the bill calls; a bill of another company is refused with the
// text code "202".
Reply goodsDetailsAndPreferential(Call& call)
{
    ensureTables(call.store);
    std::string vchcode = call.request.body;
    if (Json b = call.request.json(); b.is_string())
        vchcode = b.get<std::string>();
    Json bill;
    if (auto row = call.store.queryOne("SELECT profile_id, info FROM sim_bill_row WHERE vchcode = ?", {vchcode})) {
        if ((*row)["profile_id"] != call.session->profileId)
            return Reply{200, R"({"code":"202","message":"没有权限","data":null})"};
        const Json r = parsed(*row, "info");
        bill = Json::object();
        bill["vchcode"] = vchcode;
        bill["number"] = r["billNumber"];
        bill["date"] = r["billDate"];
        bill["vchtype"] = r["vchtypeEnum"];
        bill["businessType"] = r["vchtypeEnum"] == "SaleChangeBill" ? "SaleChange" : "SaleNormal";
        bill["otypeId"] = r["otypeId"];
        bill["ktypeId"] = r["ktypeId"];
        bill["kfullname"] = r["kfullname"];
        bill["currencyBillTotal"] = std::to_string(r["billTotal"].get<double>());
        bill["outDetail"] = Json::array({orderLine(vchcode + "1", "500001", "可乐 500ml", 2.0)});
        bill["inDetail"] = Json::array();
        bill["payment"] = Json::array();
    } else if (call.store.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sim_bill'")) {
        // A bill saved through the bill calls.
        auto saved = call.store.queryOne("SELECT profile_id, head FROM sim_bill WHERE vchcode = ? AND deleted = 0", {vchcode});
        if (!saved)
            return Reply::refuse(500, "单据不存在");
        if ((*saved)["profile_id"] != call.session->profileId)
            return Reply{200, R"({"code":"202","message":"没有权限","data":null})"};
        bill = parsed(*saved, "head");
        bill["outDetail"] = Json::array();
        bill["inDetail"] = Json::array();
        for (const Json& d : call.store.query("SELECT side, line FROM sim_bill_detail WHERE vchcode = ? ORDER BY row_no", {vchcode}))
            bill[d["side"].get<std::string>()].push_back(parsed(d, "line"));
        bill["payment"] = Json::array();
        for (const Json& p : call.store.query("SELECT payment FROM sim_bill_payment WHERE vchcode = ? ORDER BY row_no", {vchcode}))
            bill["payment"].push_back(parsed(p, "payment"));
    } else {
        return Reply::refuse(500, "单据不存在");
    }
    Json data = Json::object();
    data["vipBillInfo"] = nullptr;
    data["vipAssertsBillDto"] = nullptr;
    data["preferentialBills"] = Json::array();
    data["preferentialGoodsDetails"] = Json::array();
    data["billDetail"] = std::move(bill);
    data["payOutNo"] = nullptr;
    data["backGoodsBillList"] = Json::array();
    return Reply::ok(data);
}

// ---- store, settlement and member ----

Reply paymentListByOtype(Call& call)
{
    const Json body = call.bodyObject();
    auto row = call.store.queryOne("SELECT info FROM store WHERE otype_id = ? AND profile_id = ?",
                                   {textOf(body, "otypeId"), call.session->profileId});
    if (!row)
        return Reply::refuse(500, "门店不存在");
    Json data = Json::object();
    data["storePaywayList"] = parsed(*row, "info").value("paywayList", Json::array());
    return Reply::ok(data);
}

Reply promotionAutomation(Call& call)
{
    ensureTables(call.store);
    return Reply::ok(call.store.setting("promotion_automation").value_or("0"));
}

Reply scoreConfiguration(Call&)
{
    return Reply::ok(Json::parse(R"({"id":"960001","profileId":"100001","validityType":0,
"discountingThresholdType":2,"discountingThresholdNum":10.0,"discountingLimitType":3,"discountingLimitPercent":50.0,
"discountingProportion":100,"discountingValue":1.0,"presentedType":1,"scoreAccrualType":1.0})"));
}

Reply insertCashBoxPayment(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    auto amount = body.find("amount");
    auto type = body.find("paymentType");
    if (amount == body.end() || !amount->is_number() || type == body.end() || !type->is_number_integer())
        return Reply::refuse(500, "钱箱参数不全");
    const long long t = type->get<long long>();
    const double a = amount->get<double>();
    // Money leaves the drawer with a negative amount and comes in positive.
    if (t < 0 || t > 3 || ((t == 1 || t == 3) && a > 0) || ((t == 0 || t == 2) && a < 0))
        return Reply::refuse(500, "钱箱金额方向错误");
    call.store.run("INSERT INTO sim_cashbox(profile_id, amount, payment_type, cashier_id, etype_id, otype_id, time) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?)",
                   {call.session->profileId, a, t, textOf(body, "cashierId"), textOf(body, "etypeId"),
                    textOf(body, "otypeId"), beijingNow()});
    return Reply::ok(true);
}

Reply sendSms(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    const std::string phone = textOf(body, "phone");
    if (phone.size() != 11 || !std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Reply::ok("<?xml version=\"1.0\" encoding=\"utf-8\"?><returnsms><Result>1</Result>"
                         "<Message>手机号码格式错误</Message></returnsms>");
    call.store.run("INSERT INTO sim_sms(phone, code, time) VALUES(?, ?, ?)", {phone, textOf(body, "code"), beijingNow()});
    return Reply::ok("<?xml version=\"1.0\" encoding=\"utf-8\"?><returnsms><Result>0</Result>"
                     "<Message>发送成功</Message></returnsms>");
}

// ---- warehouses and stock ----

// The company's stores with their warehouses (a requisition chooses its
// supplying store from them).
Reply storesWithWarehouses(Call& call)
{
    Json list = Json::array();
    for (const Json& row : call.store.query("SELECT info FROM store WHERE profile_id = ? ORDER BY otype_id",
                                            {call.session->profileId})) {
        const Json info = parsed(row, "info");
        Json s = Json::object();
        s["otypeId"] = info.value("otypeId", Json(nullptr));
        s["ofullname"] = info.value("fullname", Json(nullptr));
        s["ktypeId"] = info.value("ktypeId", Json(nullptr));
        s["kfullname"] = info.value("ktypeName", Json(nullptr));
        list.push_back(std::move(s));
    }
    return Reply::ok(list);
}

Reply ktypeList(Call& call)
{
    Json list = Json::array();
    for (const Json& row : call.store.query("SELECT info FROM store WHERE profile_id = ? ORDER BY otype_id",
                                            {call.session->profileId})) {
        const Json info = parsed(row, "info");
        Json k = Json::object();
        k["id"] = info.value("ktypeId", Json(nullptr));
        k["fullname"] = info.value("ktypeName", info.value("kfullname", Json(nullptr)));
        k["profileId"] = call.session->profileId;
        k["stoped"] = false;
        k["deleted"] = false;
        list.push_back(std::move(k));
    }
    Json data = Json::object();
    data["list"] = list;
    data["pageIndex"] = 1;
    data["pageSize"] = list.size();
    data["total"] = std::to_string(list.size());
    return Reply::ok(data);
}

Reply inventoryDist(Call& call)
{
    const Json body = call.bodyObject();
    const Json params = body.value("queryParams", Json::object());
    const std::string filter = params.value("filterValue", std::string());
    struct Goods { const char* id; const char* name; const char* code; double one; double two; };
    const Goods goods[] = {{"500001", "可乐 500ml", "P001", 120, 40},
                           {"500002", "雪碧 500ml", "P002", 80, 0},
                           {"500003", "矿泉水 550ml", "P003", 300, 96}};
    Json list = Json::array();
    for (const Goods& g : goods) {
        if (!filter.empty() && std::string(g.name).find(filter) == std::string::npos && filter != g.code)
            continue;
        Json r = Json::object();
        r["ptypeId"] = g.id;
        r["pFullName"] = g.name;
        r["pUserCode"] = g.code;
        r["skuId"] = std::string(g.id).substr(0, 1) + "1" + std::string(g.id).substr(2);
        r["stockQty"] = g.one + g.two;
        r["600001_inventoryQty"] = g.one;
        r["600002_inventoryQty"] = g.two;
        list.push_back(std::move(r));
    }
    Json data = Json::object();
    data["list"] = list;
    data["total"] = std::to_string(list.size());
    return Reply::ok(data);
}

// ---- order bills ----

Json templateOrder(Call& call)
{
    Json o = requisition("0", "", beijingNow(), "UNCONFIRMED", 0, Json::array());
    o["profileId"] = call.session->profileId;
    o["show"] = false;
    o["ktypeId"] = nullptr;
    o["kfullname"] = nullptr;
    o["ktypeId2"] = nullptr;
    o["kfullname2"] = nullptr;
    return o;
}

Reply getOrderBill(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    const std::string vchcode = textOf(body, "vchcode");
    if (vchcode.empty() || vchcode == "0")
        return Reply::ok(templateOrder(call));
    auto row = call.store.queryOne("SELECT info FROM sim_order_bill WHERE vchcode = ? AND profile_id = ?",
                                   {vchcode, call.session->profileId});
    if (!row)
        return Reply::ok(nullptr);
    return Reply::ok(parsed(*row, "info"));
}

Reply submitOrderBill(Call& call)
{
    ensureTables(call.store);
    Json o = call.bodyObject();
    if (textOf(o, "ktypeId").empty() || textOf(o, "ktypeId2").empty())
        return Reply::refuse(500, "调出仓库和调入仓库不能为空");
    if (!o.value("detail", Json()).is_array() || o["detail"].empty())
        return Reply::refuse(500, "请选择商品");
    std::string vchcode = textOf(o, "vchcode");
    std::string number = textOf(o, "number");
    if (vchcode.empty() || vchcode == "0") {
        vchcode = nextKey(call.store, "order_bill_key", 880100);
        number = "DBDD-" + beijingNow().substr(0, 10) + "-" + vchcode;
        o["vchcode"] = vchcode;
        o["number"] = number;
        o["date"] = beijingNow();
    }
    int line = 0;
    for (Json& l : o["detail"])
        if (!l.is_object() || !l.contains("detailId") || !l["detailId"].is_string() || l["detailId"] == "0")
            l["detailId"] = vchcode + std::to_string(++line);
    o["intOrderOverState"] = 0;
    const int postState = textOf(o, "postState") == "PROCESS_COMPLETED" ? 500 : 0;
    call.store.run("INSERT OR REPLACE INTO sim_order_bill(vchcode, profile_id, vchtype, bill_number, bill_date, post_state, info) "
                   "VALUES(?, ?, 9005, ?, ?, ?, ?)",
                   {vchcode, call.session->profileId, number, o.value("date", beijingNow()), postState, o.dump()});
    return Reply::ok(saveResult(vchcode, number, "TransferOrder"));
}

Reply transferOrderList(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    const Json params = body.value("queryParams", Json::object());
    const long long pageIndex = std::max<long long>(1, body.value("pageIndex", 1LL));
    const long long pageSize = std::max<long long>(1, body.value("pageSize", 20LL));
    Json list = Json::array();
    long long n = 0;
    for (const Json& row : call.store.query(
             "SELECT vchcode, bill_number, bill_date, post_state, info FROM sim_order_bill "
             "WHERE profile_id = ? AND vchtype = 9005 ORDER BY bill_date DESC",
             {call.session->profileId})) {
        const Json o = parsed(row, "info");
        const std::string number = params.value("billNumber", Json()).is_string() ? params["billNumber"].get<std::string>() : "";
        if (!number.empty() && row["bill_number"].get<std::string>().find(number) == std::string::npos)
            continue;
        const Json& states = params.value("postStateList", Json());
        if (states.is_array() && !states.empty() &&
            std::find(states.begin(), states.end(), row["post_state"]) == states.end())
            continue;
        if (n++ < (pageIndex - 1) * pageSize || static_cast<long long>(list.size()) >= pageSize)
            continue;
        Json r = Json::object();
        r["vchcode"] = row["vchcode"];
        r["billNumber"] = row["bill_number"];
        r["billDate"] = row["bill_date"];
        r["postState"] = row["post_state"];
        r["ktypeId"] = o.value("ktypeId", Json(nullptr));
        r["ktypeId2"] = o.value("ktypeId2", Json(nullptr));
        r["orderoverState"] = o.value("intOrderOverState", 0);
        const Json made = o.value("goodBillList", Json::array());
        r["relationVchcode"] = made.empty() ? Json(nullptr) : made[0].value("vchcode", Json(nullptr));
        r["relationState"] = made.empty() ? 0 : 1;
        list.push_back(std::move(r));
    }
    Json data = Json::object();
    data["list"] = list;
    data["total"] = std::to_string(n);
    return Reply::ok(data);
}

Reply allBillList(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    const Json params = body.value("queryParams", Json::object());
    const long long pageIndex = std::max<long long>(1, body.value("pageIndex", 1LL));
    const long long pageSize = std::max<long long>(1, body.value("pageSize", 20LL));
    const Json kinds = params.value("vchtypes", Json::array());
    const Json postState = params.value("postState", Json());
    const std::string otypeId = params.value("otypeId", Json()).is_string() ? params["otypeId"].get<std::string>() : "";
    const std::string phone = params.value("phone", Json()).is_string() ? params["phone"].get<std::string>() : "";
    Json list = Json::array();
    long long n = 0;
    for (const Json& row : call.store.query("SELECT vchtype, post_state, otype_id, info FROM sim_bill_row "
                                            "WHERE profile_id = ? ORDER BY bill_date DESC",
                                            {call.session->profileId})) {
        // An empty kind list filters nothing (as the real back end does).
        if (kinds.is_array() && !kinds.empty() && std::find(kinds.begin(), kinds.end(), row["vchtype"]) == kinds.end())
            continue;
        if (postState.is_number_integer() && postState != row["post_state"])
            continue;
        if (!otypeId.empty() && row["otype_id"] != otypeId)
            continue;
        const Json r = parsed(row, "info");
        if (!phone.empty() && r.value("vipPhone", Json()) != phone)
            continue;
        if (n++ < (pageIndex - 1) * pageSize || static_cast<long long>(list.size()) >= pageSize)
            continue;
        list.push_back(r);
    }
    Json data = Json::object();
    data["total"] = std::to_string(n);
    data["list"] = list;
    return Reply::ok(data);
}

// The order bill that holds every given detail id, or a refusal.
Json orderOfLines(Call& call, const Json& body, std::string& vchcode)
{
    const Json ids = body.value("detailIdList", Json::array());
    if (!ids.is_array() || ids.empty())
        throw Refusal(500, "请选择要发货的明细");
    for (const Json& row : call.store.query("SELECT vchcode, info FROM sim_order_bill WHERE profile_id = ?",
                                            {call.session->profileId})) {
        Json o = parsed(row, "info");
        bool all = true;
        for (const Json& id : ids) {
            const Json& lines = o["detail"];
            all = all && std::any_of(lines.begin(), lines.end(), [&](const Json& l) { return l.value("detailId", Json()) == id; });
        }
        if (all) {
            vchcode = row["vchcode"].get<std::string>();
            return o;
        }
    }
    throw Refusal(500, "未找到订单明细");
}

Reply checkBillByDetail(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    std::string vchcode;
    const Json o = orderOfLines(call, body, vchcode);
    if (o.value("intOrderOverState", 0) != 0)
        return Reply::refuse(500, "订单已完成，不能再次发货");
    if (textOf(body, "createVchtype") != "GoodsTrans")
        return Reply::refuse(500, "不支持的生单类型");
    return Reply::ok(true);
}

Reply selectDetailCreateBill(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    std::string orderKey;
    Json o = orderOfLines(call, body, orderKey);
    Json data = Json::object();
    if (o.value("intOrderOverState", 0) != 0) {
        data["success"] = false;
        data["message"] = "订单已完成";
        data["responses"] = Json::array();
        data["createCount"] = 0;
        data["failCount"] = 1;
        data["vchcodeList"] = Json::array();
        return Reply::ok(data);
    }
    const std::string vchcode = nextKey(call.store, "transfer_bill_key", 890000);
    const std::string number = "DBD-" + beijingNow().substr(0, 10) + "-" + vchcode;
    Json head = Json::object();
    head["vchtypeName"] = "调拨单";
    head["vchtypeEnum"] = "GoodsTrans";
    head["vchcode"] = vchcode;
    head["profileId"] = call.session->profileId;
    head["vchtype"] = 3000;
    head["billNumber"] = number;
    head["billDate"] = beijingNow();
    head["ktypeId"] = o.value("ktypeId", Json(nullptr));
    head["ktypeId2"] = o.value("ktypeId2", Json(nullptr));
    o["goodBillList"].push_back(head);
    o["intOrderOverState"] = 1;
    call.store.run("UPDATE sim_order_bill SET info = ? WHERE vchcode = ?", {o.dump(), orderKey});
    Json made = Json::object();
    made["vchcode"] = vchcode;
    made["billNumber"] = number;
    made["efullname"] = o.value("efullname", Json(nullptr));
    made["kfullname"] = o.value("kfullname", Json(nullptr));
    made["message"] = nullptr;
    data["success"] = true;
    data["message"] = nullptr;
    data["responses"] = Json::array({made});
    data["createCount"] = 1;
    data["failCount"] = 0;
    data["vchcodeList"] = Json::array({vchcode});
    return Reply::ok(data);
}

Reply deleteOrderBill(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    const std::string vchcode = textOf(body, "vchcode");
    auto row = call.store.queryOne("SELECT info FROM sim_order_bill WHERE vchcode = ? AND profile_id = ?",
                                   {vchcode, call.session->profileId});
    Json data = Json::object();
    if (!row) {
        Json err = Json::object();
        err["message"] = "单据不存在";
        data["errorDetail"] = Json::array({err});
        data["success"] = false;
        return Reply::ok(data);
    }
    if (!parsed(*row, "info").value("goodBillList", Json::array()).empty()) {
        Json err = Json::object();
        err["message"] = "订单已生成调拨单，不能删除";
        data["errorDetail"] = Json::array({err});
        data["success"] = false;
        return Reply::ok(data);
    }
    call.store.run("DELETE FROM sim_order_bill WHERE vchcode = ?", {vchcode});
    data["errorDetail"] = Json::array();
    data["success"] = true;
    return Reply::ok(data);
}

Reply goodsTransIn(Call& call)
{
    ensureTables(call.store);
    const Json body = call.bodyObject();
    if (!body.value("details", Json()).is_array() || body["details"].empty())
        return Reply::refuse(500, "没有要入库的明细");
    const std::string vchcode = textOf(body, "vchcode").empty() ? nextKey(call.store, "transfer_bill_key", 890000)
                                                               : textOf(body, "vchcode");
    return Reply::ok(saveResult(vchcode, textOf(body, "billNumber"), "GoodsTrans"));
}

} // namespace

void addBillDataRoutes(Router& r)
{
    r.tenant("POST", "shopsale/promotionExecute/getFullPromotionList", fullPromotionList);
    r.tenant("POST", "member/card/getCardByVipId", cardsOfMember);
    r.tenant("POST", "shopsale/bill/getPtypeBatchQty", ptypeBatchQty);
    r.tenant("POST", "shopsale/bill/getGoodsBatchList", goodsBatchList);
    r.tenant("POST", "shopsale/bill/getGoodsInfoBySnWithoutPrice", goodsBySerialNo);
    r.tenant("POST", "shopsale/bill/getComboById", comboById);
    r.tenant("POST", "shopsale/bill/getBaseInfoClass", baseInfoClass);
    r.tenant("POST", "shopsale/bill/saveBaseInfoPtype", saveBaseInfoPtype);
    r.tenant("POST", "shopsale/bill/getGoodsDetailsAndPreferential", goodsDetailsAndPreferential);
    r.tenant("POST", "shopsale/store/getPaymentListByOtypeIdMap", paymentListByOtype);
    r.tenant("POST", "shopsale/promotion/getPromotionAutomation", promotionAutomation);
    r.tenant("GET", "member/scoreConfiguration/getScoreConfiguration", scoreConfiguration);
    r.tenant("POST", "shopsale/cashbox/insertPayment", insertCashBoxPayment);
    r.tenant("POST", "shopsale/bill/sendSMS", sendSms);
    r.tenant("POST", "shopsale/baseInfo/ktype/list", ktypeList);
    r.tenant("POST", "shopsale/baseinfo/selectOtypeWithKtypeInfo", storesWithWarehouses);
    r.tenant("POST", "shopsale/analysiscloud/getNventoryGoodsDistList", inventoryDist);
    r.tenant("POST", "shopsale/orderbill/submitBill", submitOrderBill);
    r.tenant("POST", "shopsale/orderbill/getBill", getOrderBill);
    r.tenant("POST", "shopsale/orderbill/getTransferOrderList", transferOrderList);
    r.tenant("POST", "shopsale/orderbill/getAllBillList", allBillList);
    r.tenant("POST", "shopsale/orderbill/checkBillByDetail", checkBillByDetail);
    r.tenant("POST", "shopsale/orderbill/selectDetailCreateBill", selectDetailCreateBill);
    r.tenant("POST", "shopsale/orderbill/delete", deleteOrderBill);
    r.tenant("POST", "shopsale/bill/goodsTrans/in", goodsTransIn);
}

} // namespace backendsim
