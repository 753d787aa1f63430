// The data calls beside the bill calls: promotions, member cards, batches,
// goods classes, store payment ways, the promotion switch, points rules, the
// cash drawer, member SMS, warehouses and stock, and the order bills
// (requisitions, transfers and the bill list).
//
// Its tables are created on first use and seeded once with the promotions,
// member cards, requisitions and listed sale bills of the demo data (data/)
// whose company the data file holds. Goods, batches, combos, goods classes and
// points rules are answered from the demo data as read at start.
#include "routes/Routes.h"

#include "Data.h"
#include "GoodsRows.h"

#include <algorithm>

namespace backendsim {

namespace {

// Creates the sim_ tables and, on the first run against a store, copies the demo records into
// them. Repeat calls are cheap: IF NOT EXISTS skips tables that are there, and the setting below
// skips the seeding. Handlers that read or write these tables call it first, since nothing else in
// this code creates them.
void ensureTables(Store& s, const Json& demo)
{
    // In the promotion, card and bill tables, info holds the whole record as JSON, while the other
    // columns repeat the fields that queries filter or sort on. A change to info that touches such
    // a field has to change its column too, or lists and details disagree. Bills are keyed by
    // vchcode alone, not by company and vchcode, so one key cannot stand for bills of two
    // companies.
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
    // Seeding happens once per store. Without this marker the INSERT OR REPLACE statements below
    // would run on every call, bringing back requisitions that were deleted and overwriting those
    // that were submitted again. It also means that later changes to the demo data do not reach a
    // store already seeded.
    if (s.setting("bill_data_seeded"))
        return;
    s.setSetting("bill_data_seeded", "1");
    // The demo records of a company the data file holds (none when it was
    // made without the demo companies).
    const auto companyKept = [&s](const Json& profileId) {
        // Only the existence of a row matters, so the query selects a constant.
        return s.queryOne("SELECT 1 FROM company WHERE profile_id = ?", {profileId}).has_value();
    };
    // at() throws on a missing key, while [] on a const object does not check. Reading profileId
    // with at() in the condition is what makes the unchecked p["profileId"] in the insert valid;
    // the loops below follow the same pattern.
    for (const Json& p : member(demo, "promotions"))
        if (companyKept(p.at("profileId")))
            s.run("INSERT OR REPLACE INTO sim_promotion(id, profile_id, info) VALUES(?, ?, ?)",
                  {p.at("id"), p["profileId"], p.dump()});
    // The owning company and member stand beside the card in the demo record, not inside it. Only
    // the inner "card" object goes into info, and that object is what cardsOfMember answers.
    for (const Json& held : member(demo, "cards"))
        if (companyKept(held.at("profileId")))
            s.run("INSERT OR REPLACE INTO sim_member_card(id, profile_id, vip_id, info) VALUES(?, ?, ?, ?)",
                  {held.at("card").at("id"), held["profileId"], held.at("vipId"), held["card"].dump()});
    // Requisitions are stored as kind 9005, the kind transferOrderList selects. Their state is
    // text in the demo data and a number in the column: "UNCONFIRMED" becomes 0 and every other
    // text becomes 500.
    for (const Json& o : member(demo, "requisitions"))
        if (companyKept(o.at("profileId")))
            s.run("INSERT OR REPLACE INTO sim_order_bill(vchcode, profile_id, vchtype, bill_number, bill_date, post_state, info) "
                  "VALUES(?, ?, 9005, ?, ?, ?, ?)",
                  {o.at("vchcode"), o["profileId"], o.at("number"), o.at("date"),
                   o.at("postState") == "UNCONFIRMED" ? 0 : 500, o.dump()});
    // These rows feed three readers: the bill list, the sold-bill lookup and listedDemoBill. All
    // three take the details from info and use the columns for filtering, sorting and the company
    // check.
    for (const Json& r : member(demo, "listedBills"))
        if (companyKept(r.at("profileId")))
            s.run("INSERT OR REPLACE INTO sim_bill_row(vchcode, profile_id, otype_id, vchtype, post_state, bill_date, info) "
                  "VALUES(?, ?, ?, ?, ?, ?, ?)",
                  {r.at("vchcode"), r["profileId"], r.at("otypeId"), r.at("vchtype"), r.at("postState"), r.at("billDate"),
                   r.dump()});
}

void ensureTables(Call& call) { ensureTables(call.store, call.demo); }

// The record of an id in a list of the demo data; nullptr when none.
const Json* findById(const Json& demo, const char* list, const char* idKey, const std::string& id)
{
    // The comparison is between a JSON value and a text, so an id written as a number in the data
    // file does not match the same digits as text. The pointer returned leads into the demo data
    // itself; callers copy the record before changing it.
    for (const Json& item : member(demo, list))
        if (member(item, idKey) == id)
            return &item;
    return nullptr;
}

// Throws when the column is null or does not hold valid JSON, so it suits columns declared NOT
// NULL or filled from dump().
Json parsed(const Json& row, const char* column) { return Json::parse(row[column].get<std::string>()); }

// Hands out increasing keys from a counter kept in the settings, so numbering goes on after a
// restart. The start value itself is never given out: with start 880100 and no stored counter, the
// first key is "880101" and the next "880102".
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
    // A JSON null counts as absent, so callers can test for a missing value with empty() alone.
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw Refusal(500, std::string(key) + " 必须是文本");
    return it->get<std::string>();
}

// Builds the answer to a successful save, with an empty exception list and a null message.
// billDate is the moment of the answer, not the date stored in the bill.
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
    ensureTables(call);
    // The store id, as a text body or {"otypeId": ...}.
    std::string otypeId = call.request.body;
    // A JSON string loses its quotes and an object gives its otypeId; any other body keeps the raw
    // text set above. So 1001 sent bare, "1001" in quotes and {"otypeId":"1001"} all select the
    // same store.
    Json b = call.request.json();
    if (b.is_string())
        otypeId = b.get<std::string>();
    else if (b.is_object())
        otypeId = call.text(b, "otypeId");
    Json list = Json::array();
    for (const Json& row : call.store.query("SELECT info FROM sim_promotion WHERE profile_id = ? ORDER BY id",
                                            {call.session->profileId})) {
        // A promotion applies only to the stores it lists. One without otypeIds matches no store,
        // because [] then adds a null, which iterates as an empty range. The ids are compared as
        // texts.
        Json p = parsed(row, "info");
        const Json& ids = p["otypeIds"];
        if (std::find(ids.begin(), ids.end(), Json(otypeId)) != ids.end())
            list.push_back(std::move(p));
    }
    return Reply::ok(list);
}

// Answers the cards of one member, limited to the asked card kinds. The query is bound to the
// session's company, so a member id of another company finds nothing.
Reply cardsOfMember(Call& call)
{
    ensureTables(call);
    const Json body = call.bodyObject();
    const std::string vipId = textOf(body, "vipId");
    std::vector<long long> kinds;
    // cardType is optional. Entries that are not whole numbers are passed over, and when no kind
    // remains the list is not filtered by kind.
    if (auto it = body.find("cardType"); it != body.end() && it->is_array())
        for (const Json& k : *it)
            if (k.is_number_integer())
                kinds.push_back(k.get<long long>());
    Json list = Json::array();
    for (const Json& row : call.store.query("SELECT info FROM sim_member_card WHERE profile_id = ? AND vip_id = ? ORDER BY id",
                                            {call.session->profileId, vipId})) {
        Json c = parsed(row, "info");
        // The kinds.empty() test comes first, so a card's cardType is read, and must be a number,
        // only when a filter was sent.
        if (kinds.empty() || std::find(kinds.begin(), kinds.end(), c["cardType"].get<long long>()) != kinds.end())
            list.push_back(std::move(c));
    }
    return Reply::ok(list);
}

// ---- goods, batches and classes ----

Reply ptypeBatchQty(Call& call)
{
    // Gives every requested goods line every demo batch: two lines and three batches make six
    // entries. The quantities come straight from the demo batches, whichever goods or warehouse is
    // asked for; the warehouse id is only passed back.
    const Json body = call.bodyObject();
    const std::string ktypeId = textOf(body, "ktypeId");
    Json out = Json::array();
    for (const Json& line : body.value("ptypeList", Json::array())) {
        for (const Json& batch : member(call.demo, "batches")) {
            Json b = Json::object();
            // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) on "B" + string at -O2.
            std::string batchId = "B";
            // Goods 12 and suffix "1" give "B12-1". goodsBatchList builds its ids by the same
            // rule, so a batch chosen from one call can be found in the other; change both
            // together.
            batchId += line.value("ptypeId", std::string());
            batchId += '-';
            batchId += batch.at("suffix").get<std::string>();
            b["batchId"] = std::move(batchId);
            // comboRowId, ptypeId and skuId are handed back as sent, or null when absent, which
            // lets the caller match each batch to the line it asked about.
            b["comboRowId"] = line.value("comboRowId", Json(nullptr));
            b["ktypeId"] = ktypeId;
            b["ptypeId"] = line.value("ptypeId", Json(nullptr));
            b["skuId"] = line.value("skuId", Json(nullptr));
            b["batchNo"] = batch.at("batchNo");
            b["produceDate"] = batch.at("produceDate");
            b["expireDate"] = batch.at("expireDate");
            b["batchPrice"] = batch.at("batchPrice");
            // This call answers quantities as decimals, the batch list as
            // whole numbers.
            b["stockQty"] = batch.at("stockQty").get<double>();
            b["qty"] = batch.at("stockQty").get<double>();
            b["protectDays"] = batch.at("protectDays");
            b["enabled"] = true;
            out.push_back(std::move(b));
        }
    }
    return Reply::ok(out);
}

// Lists the demo batches for one goods under the ids it was asked with. The page values are only
// echoed, with 1 and 20 as defaults: the full list comes back whatever page is asked, and total,
// sent as text, is the length of that list.
Reply goodsBatchList(Call& call)
{
    const Json body = call.bodyObject();
    const std::string ptypeId = textOf(body, "ptypeId");
    Json list = Json::array();
    for (const Json& batch : member(call.demo, "batches")) {
        Json b = Json::object();
        b["batchId"] = "B" + ptypeId + "-" + batch.at("suffix").get<std::string>();
        b["ktypeId"] = textOf(body, "ktypeId");
        b["ptypeId"] = ptypeId;
        b["skuId"] = textOf(body, "skuId");
        b["batchNo"] = batch.at("batchNo");
        b["produceDate"] = batch.at("produceDate");
        b["expireDate"] = batch.at("expireDate");
        b["stockQty"] = batch.at("stockQty");
        b["inventoryQty"] = batch.at("stockQty");
        b["batchPrice"] = batch.at("batchPrice");
        b["protectDays"] = batch.at("protectDays");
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

// The SKU and unit a serial number is bound to, as the back end names them
// in its goods record ("sku" and "unit", their ids also beside them): the
// number's own when goods.json gives them, else the goods' SKU and base unit.
void putBoundSkuAndUnit(const Json& demo, const Json& no, const Json& goods, Json& g)
{
    // Reads an id as text whether the data file wrote it as text or as a number: 7 and "7" both
    // give "7". A missing or null id gives an empty text, which the fallbacks below test for.
    const auto idOf = [](const Json& record, const char* key) {
        const Json& v = member(record, key);
        return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : std::string();
    };
    // The sale record supplies the units and a last fallback for the SKU. It may be null, so each
    // use below is guarded.
    const Json* sale = findById(demo, "saleGoods", "id", goods.at("id").get<std::string>());
    std::string skuId = idOf(no, "skuId");
    // The SKU is looked for in order: the serial number's own, then the goods', then the first one
    // of the sale record. If all three are empty, no SKU keys are added to the answer.
    if (skuId.empty())
        skuId = idOf(goods, "skuId");
    if (skuId.empty() && sale && !member(*sale, "skus").empty())
        skuId = idOf(member(*sale, "skus").front(), "id");
    Json unit = Json::object();
    const std::string unitId = idOf(no, "unitId");
    if (sale) {
        for (const Json& u : member(*sale, "units")) {
            // Without a unit id on the serial number, the unit whose unitCode is 1 is taken as the
            // base unit; otherwise only the unit with exactly that id will do. The search ends at
            // the first match.
            const bool bound = unitId.empty() ? member(u, "unitCode") == 1 : idOf(u, "id") == unitId;
            if (bound) {
                for (const char* key : {"id", "unitCode", "unitName", "unitRate"})
                    unit[key] = member(u, key);
                break;
            }
        }
    }
    // Covers a unit id that the sale record does not list, and goods without a sale record. The
    // unit is then named by its id alone, without name or rate, so the binding is not lost.
    if (!unit.contains("id") && !unitId.empty())
        unit["id"] = unitId;
    if (!skuId.empty()) {
        g["skuId"] = skuId;
        g["sku"] = Json{{"id", skuId}};
    }
    // With neither a matching unit nor an id, both unit keys stay out of the answer instead of
    // being sent as null.
    if (unit.contains("id")) {
        g["unitId"] = unit["id"];
        g["unit"] = unit;
    }
}

// Goods by serial number ("serialNumbers" of goods.json): the goods record,
// with the SKU and unit the number is bound to, and the serial number when
// the goods keeps serial numbers; others: none.
Reply goodsBySerialNo(Call& call)
{
    const Json body = call.bodyObject();
    const std::string sn = textOf(body, "code");
    // Only the sale price kind with a named warehouse is accepted; everything else is a parameter
    // error. An unknown serial number, by contrast, is a normal answer with null data.
    if (textOf(body, "priceTypeEnum") != "SALE" || textOf(body, "ktypeId").empty())
        return Reply::refuse(500, "参数错误");
    const Json* no = findById(call.demo, "serialNumbers", "snno", sn);
    // The second lookup runs only when the number was found. One null check afterwards therefore
    // covers both cases: an unknown number, and a number whose goods is not in the data.
    const Json* goods = no ? findById(call.demo, "goods", "id", member(*no, "ptypeId").get<std::string>()) : nullptr;
    if (!goods)
        return Reply::ok(nullptr);
    Json g = Json::object();
    g["id"] = (*goods)["id"];
    g["profileId"] = call.session->profileId;
    // Copies a fixed set of fields instead of the whole record, so other demo fields such as stock
    // stay out of the answer.
    for (const char* key : {"fullname", "usercode", "fullbarcode", "pcategory", "snenabled", "batchenabled", "batchNo", "costMode"})
        g[key] = member(*goods, key);
    putBoundSkuAndUnit(call.demo, *no, *goods, g);
    // Goods with snenabled other than 1 are still found by the number, but their answer has no
    // serialNoList. The warehouse in the entry is the one from the request, not one stored with
    // the number.
    if (member(*goods, "snenabled") == 1) {
        Json kept = Json::object();
        kept["snno"] = sn;
        kept["batchNo"] = member(*no, "batchNo");
        kept["ptypeId"] = (*goods)["id"];
        kept["ktypeId"] = textOf(body, "ktypeId");
        g["serialNoList"] = Json::array({kept});
    }
    return Reply::ok(g);
}

// A combo of goods ("combos" of goods.json) by its id; others: none.
Reply comboById(Call& call)
{
    const Json* combo = findById(call.demo, "combos", "id", bareText(call));
    if (!combo)
        return Reply::ok(nullptr);
    // Works on a copy, because the demo record is shared by all calls. The copy is stamped with
    // the asking company, as the combos are the same for every company.
    Json c = *combo;
    c["profileId"] = call.session->profileId;
    return Reply::ok(c);
}

// Answers one class list for every company, straight from the demo data.
Reply baseInfoClass(Call& call) { return Reply::ok(member(call.demo, "goodsClasses")); }

Reply saveBaseInfoPtype(Call& call)
{
    // Accepts two body shapes. The nested one, with "ptype", also adds download rows and is
    // answered with an object holding the id; the flat one only records the goods and is answered
    // with the id as bare text. Both refuse goods without a name before anything is written.
    ensureTables(call);
    const Json body = call.bodyObject();
    // The till's goods creation sends {"ptype": goods, "otype": price book}
    // and is answered with the new id under "id"; the goods become rows of
    // the download so that the till can pull them in at once.
    if (const auto ptype = body.find("ptype"); ptype != body.end() && ptype->is_object()) {
        if (textOf(*ptype, "fullname").empty())
            return Reply::refuse(500, "商品名称不能为空");
        call.store.run("INSERT INTO sim_new_ptype(profile_id, info) VALUES(?, ?)", {call.session->profileId, body.dump()});
        // The id is the new row's number plus 560000, so the first goods created gets "560001". It
        // has to be read straight after the insert: addCreatedGoodsRows works on the same store,
        // and a further insert there would change what lastInsertId returns.
        const std::string id = std::to_string(560000 + call.store.lastInsertId());
        const auto otype = body.find("otype");
        // A missing or malformed price book is passed on as an empty object, so the goods is still
        // created.
        addCreatedGoodsRows(call.store, call.session->profileId, id, *ptype,
                            otype != body.end() && otype->is_object() ? *otype : Json::object());
        Json data = Json::object();
        data["id"] = id;
        return Reply::ok(data);
    }
    if (textOf(body, "fullname").empty())
        return Reply::refuse(500, "商品名称不能为空");
    call.store.run("INSERT INTO sim_new_ptype(profile_id, info) VALUES(?, ?)", {call.session->profileId, body.dump()});
    return Reply::ok(std::to_string(560000 + call.store.lastInsertId()));
}

// A sold bill for its return or exchange: a demo listed bill, or a bill saved
// through the bill calls; a bill of another company is refused with the
// text code "202".
// A line's key or amount as text or number, whichever the till sent.
std::string earlierKey(const Json& line, const char* key)
{
    // Bringing both forms to text lets keys be compared across bills: a sourceDetailId sent as
    // 7001 equals a detailId stored as "7001". Absent and null both give an empty text.
    auto it = line.find(key);
    if (it == line.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}
// Reads an amount leniently so that one odd value does not fail the whole lookup. "12.50" gives
// 12.5; a text without a number, a number out of range, or another JSON type gives 0.
double earlierAmount(const Json& v)
{
    if (v.is_number())
        return v.get<double>();
    try {
        return v.is_string() ? std::stod(v.get<std::string>()) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}
double earlierQty(const Json& line)
{
    auto it = line.find("unitQty");
    return it == line.end() ? 0 : earlierAmount(*it);
}

// The saved returns and exchanges that took lines of a sold bill, oldest
// first, each as the sold-bill lookup lists them.
Json earlierReturnsOf(Call& call, const std::string& soldVchcode)
{
    // Walks through all saved return and exchange bills of the company and keeps those with at
    // least one returned line taken from the given sold bill. goodsDetailsAndPreferential uses the
    // result twice, as the list of earlier returns and to add up what came back.
    Json out = Json::array();
    // sim_bill is not among the tables ensureTables creates. Querying it before it exists would be
    // an SQL error, so its presence is looked up first; no table means no saved returns. The two
    // other readers of sim_bill in this code make the same check.
    if (!call.store.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sim_bill'"))
        return out;
    for (const Json& row : call.store.query("SELECT vchcode, head FROM sim_bill WHERE profile_id = ? AND deleted = 0 AND "
                                            "vchtype IN ('SaleBackBill', 'SaleChangeBill') ORDER BY rowid",
                                            {call.session->profileId})) {
        const std::string code = row["vchcode"].get<std::string>();
        Json bill = parsed(row, "head");
        // The three lists start empty so that a side without lines is answered as [] instead of
        // being absent, and so that lists already in the saved head are not mixed with the rows
        // read below.
        bill["inDetail"] = Json::array();
        bill["outDetail"] = Json::array();
        bill["payment"] = Json::array();
        bool fromSold = false;
        for (const Json& d : call.store.query("SELECT side, line FROM sim_bill_detail WHERE vchcode = ? ORDER BY row_no", {code})) {
            Json line = parsed(d, "line");
            // Only the returned side counts. A line handed out in an exchange does not tie the
            // bill to the sold one, even if it names it. One matching line is enough, and the bill
            // is then listed whole, with lines that came from other sales too.
            fromSold = fromSold || (d["side"] == "inDetail" && earlierKey(line, "sourceVchcode") == soldVchcode);
            bill[d["side"].get<std::string>()].push_back(std::move(line));
        }
        if (!fromSold)
            continue;
        for (const Json& p : call.store.query("SELECT payment FROM sim_bill_payment WHERE vchcode = ? ORDER BY row_no", {code}))
            bill["payment"].push_back(parsed(p, "payment"));
        out.push_back(Json{{"preferentialBills", Json::array()}, {"preferentialGoodsDetails", Json::array()}, {"goodsbill", bill}});
    }
    return out;
}

// A bill's preferential entries ("preferentialHelp": name → entry) as the
// back end lists its preferential records: kind, value and total of each,
// with a key of its own and the bill's (a goods line's under its detailId).
Json preferentialRecords(const Json& help, const std::string& vchcode, const std::string& profileId,
                         const std::string& date, const std::string& detailId, long long& seq)
{
    Json out = Json::array();
    // A bill or line without preferential entries reaches this point as a non-object and gives an
    // empty list.
    if (!help.is_object())
        return out;
    // Iterating a JSON object yields its values, so the entry names are not carried into the
    // records.
    for (const Json& entry : help) {
        if (!entry.is_object())
            continue;
        Json r = Json::object();
        r["updateTime"] = date;
        const Json& type = member(entry, "type");
        r["preferentialType"] = type.is_number_integer() ? type : Json(nullptr);
        // The detailId decides the shape of the record: a bill record carries preferentialValue, a
        // goods line's record carries statisticsTotal and detailId. Both carry the total, read
        // leniently as number or text, with 0 when missing.
        if (detailId.empty())
            r["preferentialValue"] = member(entry, "value").is_number() ? member(entry, "value") : Json(nullptr);
        r["deleted"] = false;
        r["createTime"] = date;
        r["preferentialTypeId"] = member(entry, "typeId").is_string() ? member(entry, "typeId") : Json(nullptr);
        r["profileId"] = profileId;
        r["memo"] = nullptr;
        if (!detailId.empty())
            r["statisticsTotal"] = true;
        r["preferentialTotal"] = earlierAmount(member(entry, "total"));
        // The counter is passed by reference and shared by the bill and all its lines, which keeps
        // the ids unique within a bill. If bill 500 has two records of its own, they are "500-P1"
        // and "500-P2", and the first line record is "500-P3".
        r["id"] = vchcode + "-P" + std::to_string(++seq);
        if (!detailId.empty())
            r["detailId"] = detailId;
        r["vchcode"] = vchcode;
        out.push_back(std::move(r));
    }
    return out;
}

// The member a saved bill was sold to and the stored value it moved, as the
// bill keeps them (BillRoutes.cpp, sim_bill_vip): the member's phone and
// name of that time, and the bill's member asset change bill. Null for a
// bill without a member.
std::pair<Json, Json> soldMember(Call& call, const std::string& vchcode)
{
    // The company is part of the condition, so a bill key of another company gives the same two
    // nulls as a bill without a member.
    auto row = call.store.queryOne("SELECT phone, name, asserts FROM sim_bill_vip WHERE vchcode = ? AND profile_id = ?",
                                   {vchcode, call.session->profileId});
    if (!row)
        return {nullptr, nullptr};
    Json info = Json::object();
    // The growth and score fields are always answered as null, next to the phone and name that
    // were stored.
    info["vipGrowthValue"] = nullptr;
    info["phone"] = (*row)["phone"];
    info["name"] = (*row)["name"];
    info["vipScore"] = nullptr;
    info["scoreTotal"] = nullptr;
    info["saleScore"] = nullptr;
    // The asset change is stored as JSON text. Null or empty text becomes a JSON null, since
    // parsing an empty text would throw.
    const std::string asserts = (*row)["asserts"].is_string() ? (*row)["asserts"].get<std::string>() : std::string();
    return {info, asserts.empty() ? Json(nullptr) : Json::parse(asserts)};
}

Reply goodsDetailsAndPreferential(Call& call)
{
    // Finds the bill first among the listed demo bills, then among the saved ones, and brings both
    // to one form with outDetail, inDetail and payment. Everything after that, the member, the
    // preferential records and the earlier returns, works the same for both sources.
    ensureTables(call);
    std::string vchcode = call.request.body;
    if (Json b = call.request.json(); b.is_string())
        vchcode = b.get<std::string>();
    Json bill;
    if (auto row = call.store.queryOne("SELECT profile_id, info FROM sim_bill_row WHERE vchcode = ?", {vchcode})) {
        // The company is checked after the lookup, not in the query, so that another company's
        // bill can be told apart from one that does not exist. The answer is HTTP 200 with the
        // code "202" in its body.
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
        // The total is sent as text here. std::to_string writes a double with six decimals, so
        // 12.5 becomes "12.500000"; listedDemoBill hands on the stored value instead.
        bill["currencyBillTotal"] = std::to_string(r["billTotal"].get<double>());
        // Every listed bill sold the same line ("listedBillLine" of bills.json).
        Json line = member(call.demo, "listedBillLine");
        // The shared line needs an id of its own in each bill, so the bill key is put in front:
        // bill 700 has line "7001". listedDemoBill uses the same rule, so a return naming this
        // sourceDetailId matches whichever call supplied the line.
        line["detailId"] = vchcode + "1";
        bill["outDetail"] = Json::array({line});
        bill["inDetail"] = Json::array();
        bill["payment"] = Json::array();
    } else if (call.store.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sim_bill'")) {
        // A bill saved through the bill calls.
        auto saved = call.store.queryOne("SELECT profile_id, head FROM sim_bill WHERE vchcode = ? AND deleted = 0", {vchcode});
        // Deleted bills are left out by the query, so they are reported as not existing.
        if (!saved)
            return Reply::refuse(500, "单据不存在");
        if ((*saved)["profile_id"] != call.session->profileId)
            return Reply{200, R"({"code":"202","message":"没有权限","data":null})"};
        bill = parsed(*saved, "head");
        // The lists are set anew before the rows are added, so the detail rows alone decide the
        // lines, in row_no order. The side column names the list each line goes into.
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
    // A saved bill answers its member, its asset change and its preferential
    // records; a listed demo bill has none of them.
    auto [vipInfo, vipAsserts] = soldMember(call, vchcode);
    data["vipBillInfo"] = std::move(vipInfo);
    data["vipAssertsBillDto"] = std::move(vipAsserts);
    long long seq = 0;
    // The bill's own date serves as both creation and update time of its preferential records; a
    // bill without a date gives them an empty text.
    const std::string date = earlierKey(bill, "date");
    data["preferentialBills"] = preferentialRecords(member(bill, "preferentialHelp"), vchcode, call.session->profileId,
                                                    date, {}, seq);
    Json goodsRecords = Json::array();
    // Line records are gathered only from the lines sold, and continue the numbering that the
    // bill's records began.
    for (const Json& line : bill["outDetail"])
        for (Json& r : preferentialRecords(member(line, "preferentialHelp"), vchcode, call.session->profileId, date,
                                           earlierKey(line, "detailId"), seq))
            goodsRecords.push_back(std::move(r));
    data["preferentialGoodsDetails"] = std::move(goodsRecords);
    Json earlier = earlierReturnsOf(call, vchcode);
    // Each sold line says how much of it came back already.
    for (Json& line : bill["outDetail"]) {
        // Adds up unitQty over all earlier returned lines that point to this line. If five were
        // sold and two bills took back 2 and 1, refundQty is 3; a line never returned gets 0.
        double back = 0;
        const std::string detailId = earlierKey(line, "detailId");
        for (const Json& e : earlier)
            for (const Json& in : e["goodsbill"]["inDetail"])
                if (earlierKey(in, "sourceDetailId") == detailId)
                    back += earlierQty(in);
        line["refundQty"] = back;
    }
    // The bill and the earlier returns are moved into the answer last, because the loops above
    // still read and change them.
    data["billDetail"] = std::move(bill);
    data["payOutNo"] = nullptr;
    data["backGoodsBillList"] = std::move(earlier);
    return Reply::ok(data);
}

} // namespace

// Builds the full form of a listed demo bill for callers outside this namespace block. It gives
// nullopt for an unknown bill and for one of another company; the optional foreign flag tells the
// two apart, and is set to false at the start so that the caller need not do it.
std::optional<Json> listedDemoBill(Call& call, const std::string& vchcode, bool* foreign)
{
    ensureTables(call);
    if (foreign)
        *foreign = false;
    // The bill must be in the demo data now as well as in the table. A row seeded earlier whose
    // record has since left the data file is therefore not answered.
    if (!findById(call.demo, "listedBills", "vchcode", vchcode))
        return std::nullopt;
    auto row = call.store.queryOne("SELECT profile_id, info FROM sim_bill_row WHERE vchcode = ?", {vchcode});
    if (!row)
        return std::nullopt;
    if ((*row)["profile_id"] != call.session->profileId) {
        if (foreign)
            *foreign = true;
        return std::nullopt;
    }
    const Json r = parsed(*row, "info");
    // A record without a kind is treated as a plain sale.
    const std::string kind = r.value("vchtypeEnum", Json("SaleBill")).get<std::string>();
    Json bill = Json::object();
    bill["vchcode"] = vchcode;
    bill["vchtype"] = kind;
    bill["businessType"] = kind == "SaleChangeBill" ? "SaleChange" : "SaleNormal";
    bill["number"] = r["billNumber"];
    bill["date"] = r["billDate"];
    bill["otypeId"] = r["otypeId"];
    bill["ktypeId"] = r["ktypeId"];
    bill["kfullname"] = r["kfullname"];
    bill["etypeId"] = r["etypeId"];
    bill["efullname"] = r["efullname"];
    bill["createEfullname"] = r["efullname"];
    bill["currencyBillTotal"] = r["billTotal"];
    bill["vipCardId"] = "0";
    bill["vipBillInfo"] = nullptr;
    bill["payState"] = nullptr;
    bill["memo"] = "";
    bill["payment"] = Json::array();
    // The listed bills' own lines, payments and member where the data file
    // gives them; otherwise the one line every listed bill sold, on the side
    // of its kind.
    const Json& details = member(member(call.demo, "listedBillDetails"), vchcode.c_str());
    // The details are laid over the bill key by key, so they can replace any value set above,
    // including the null member and the empty payment list. This has to stay after the defaults.
    if (details.is_object()) {
        for (const auto& [key, value] : details.items())
            bill[key] = value;
    } else {
        Json line = member(call.demo, "listedBillLine");
        line["detailId"] = vchcode + "1";
        // A plain sale has the line only as sold, a return only as taken back. An exchange matches
        // neither test and gets it on both sides, under the same detailId.
        bill["outDetail"] = kind == "SaleBackBill" ? Json::array() : Json::array({line});
        bill["inDetail"] = kind == "SaleBill" ? Json::array() : Json::array({line});
    }
    return bill;
}

namespace {

// ---- store, settlement and member ----

Reply paymentListByOtype(Call& call)
{
    const Json body = call.bodyObject();
    // A store of another company is not found and is refused like an unknown one. A known store
    // without payment ways is answered with an empty list.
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
    ensureTables(call);
    // Answers the switch as text, "0" until a value has been stored.
    return Reply::ok(call.store.setting("promotion_automation").value_or("0"));
}

Reply scoreConfiguration(Call& call) { return Reply::ok(member(call.demo, "pointsRules")); }

Reply insertCashBoxPayment(Call& call)
{
    ensureTables(call);
    const Json body = call.bodyObject();
    auto amount = body.find("amount");
    auto type = body.find("paymentType");
    // The amount has to be a JSON number and the type a whole number. An amount sent as text is
    // refused here, unlike the lenient reading used for saved bills.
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
    ensureTables(call);
    const Json body = call.bodyObject();
    const std::string phone = textOf(body, "phone");
    // The number must be exactly eleven digits. A wrong one is not a refusal: the call succeeds
    // and the failure stands in the XML as Result 1, so callers have to read the text. Nothing is
    // stored in that case.
    if (phone.size() != 11 || !std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Reply::ok("<?xml version=\"1.0\" encoding=\"utf-8\"?><returnsms><Result>1</Result>"
                         "<Message>手机号码格式错误</Message></returnsms>");
    // Sending consists only of this row with phone, code and time; this method passes no message
    // on.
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
    // Sorting by store id keeps the order the same from call to call. Fields missing in the store
    // record are answered as null, so each entry has all four keys.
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

// Derives the warehouses from the company's stores, one entry per store, so two stores sharing a
// warehouse yield it twice.
Reply ktypeList(Call& call)
{
    Json list = Json::array();
    for (const Json& row : call.store.query("SELECT info FROM store WHERE profile_id = ? ORDER BY otype_id",
                                            {call.session->profileId})) {
        const Json info = parsed(row, "info");
        Json k = Json::object();
        k["id"] = info.value("ktypeId", Json(nullptr));
        // The name is taken from ktypeName, then kfullname, then null.
        k["fullname"] = info.value("ktypeName", info.value("kfullname", Json(nullptr)));
        k["profileId"] = call.session->profileId;
        k["stoped"] = false;
        k["deleted"] = false;
        list.push_back(std::move(k));
    }
    // Everything is answered as a single page, whose size is the number of entries found.
    Json data = Json::object();
    data["list"] = list;
    data["pageIndex"] = 1;
    data["pageSize"] = list.size();
    data["total"] = std::to_string(list.size());
    return Reply::ok(data);
}

Reply inventoryDist(Call& call)
{
    // Lists the demo goods with their total stock and one quantity column for each warehouse.
    // Company and sales play no part: the figures are those of the demo data.
    const Json body = call.bodyObject();
    const Json params = body.value("queryParams", Json::object());
    const std::string filter = params.value("filterValue", std::string());
    const std::string skuId = params.value("skuId", std::string());
    Json list = Json::array();
    for (const Json& g : member(call.demo, "goods")) {
        // Goods without a stock object are left out, not listed with zero.
        const Json& stock = member(g, "stock");
        if (!stock.is_object())
            continue;
        const std::string name = g.value("fullname", std::string());
        // The filter matches part of the name, or the whole goods code. With "A1", goods whose
        // code is "A1" is found, but code "A12" is found only if its name contains "A1".
        if (!filter.empty() && name.find(filter) == std::string::npos && filter != g.value("usercode", std::string()))
            continue;
        if (!skuId.empty() && g.value("skuId", std::string()) != skuId)
            continue;
        Json r = Json::object();
        r["ptypeId"] = g.at("id");
        r["pFullName"] = name;
        r["userCode"] = member(g, "usercode");
        r["fullbarcode"] = member(g, "fullbarcode");
        r["propValues"] = "";
        r["unit"] = "个";
        r["skuId"] = member(g, "skuId");
        r["ptypeSkuId"] = member(g, "skuId");
        double total = 0;
        // For stock {"10": 3, "11": 4.5} the row has stockQty 7.5, "10_inventoryQty" 3 and
        // "11_inventoryQty" 4.5. Since the column names contain warehouse ids, rows may differ in
        // their columns.
        for (const auto& [ktypeId, qty] : stock.items())
            total += qty.get<double>();
        r["stockQty"] = total;
        for (const auto& [ktypeId, qty] : stock.items())
            r[ktypeId + "_inventoryQty"] = qty.get<double>();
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
    Json o = member(call.demo, "newRequisition");
    // Every template carries its own key: sending the same template again
    // replaces that requisition instead of making a second one.
    o["vchcode"] = nextKey(call.store, "order_bill_key", 880100);
    o["number"] = "DBDD-" + beijingNow().substr(0, 10) + "-" + o["vchcode"].get<std::string>();
    o["date"] = beijingNow();
    o["profileId"] = call.session->profileId;
    return o;
}

Reply getOrderBill(Call& call)
{
    ensureTables(call);
    const Json body = call.bodyObject();
    const std::string vchcode = textOf(body, "vchcode");
    // No key, or "0", asks for a new requisition. The template is not stored here; it becomes a
    // row only through submitOrderBill. A key that is not found in the company is answered with
    // null data, not refused.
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
    ensureTables(call);
    // Checks a requisition, fills in what the sender left out and stores it under its key,
    // replacing any earlier version. The body is changed in place because the completed version is
    // what gets stored.
    Json o = call.bodyObject();
    // A requisition to head office names no supplying warehouse.
    if (textOf(o, "ktypeId2").empty())
        return Reply::refuse(500, "调入仓库不能为空");
    if (!o.value("detail", Json()).is_array() || o["detail"].empty())
        return Reply::refuse(500, "请选择商品");
    std::string vchcode = textOf(o, "vchcode");
    std::string number = textOf(o, "number");
    // A key from a template is kept, and a new one is taken only when none was sent. Both draw on
    // the counter "order_bill_key", so the two ways cannot produce the same key.
    if (vchcode.empty() || vchcode == "0") {
        vchcode = nextKey(call.store, "order_bill_key", 880100);
        o["vchcode"] = vchcode;
    }
    if (number.empty()) {
        number = "DBDD-" + beijingNow().substr(0, 10) + "-" + vchcode;
        o["number"] = number;
    }
    if (!o.value("date", Json()).is_string())
        o["date"] = beijingNow();
    int line = 0;
    // Every line needs an id, because orderOfLines later finds the requisition by them. Only lines
    // without a usable id are numbered, and the counter moves only for those: in requisition
    // 880101 with an id on the first line, the next two get "8801011" and "8801012".
    for (Json& l : o["detail"])
        if (!l.is_object() || !l.contains("detailId") || !l["detailId"].is_string() || l["detailId"] == "0")
            l["detailId"] = vchcode + std::to_string(++line);
    // Marks the requisition as open. selectDetailCreateBill sets this to 1 when it makes the
    // transfer, and any value but 0 blocks another one.
    o["intOrderOverState"] = 0;
    // Only "PROCESS_COMPLETED" is stored as 500; any other or missing state becomes 0. The seeding
    // goes the other way round and turns all but "UNCONFIRMED" into 500.
    const int postState = textOf(o, "postState") == "PROCESS_COMPLETED" ? 500 : 0;
    call.store.run("INSERT OR REPLACE INTO sim_order_bill(vchcode, profile_id, vchtype, bill_number, bill_date, post_state, info) "
                   "VALUES(?, ?, 9005, ?, ?, ?, ?)",
                   {vchcode, call.session->profileId, number, o.value("date", beijingNow()), postState, o.dump()});
    return Reply::ok(saveResult(vchcode, number, "TransferOrder"));
}

Reply transferOrderList(Call& call)
{
    ensureTables(call);
    const Json body = call.bodyObject();
    const Json params = body.value("queryParams", Json::object());
    // Page values below 1 are raised to 1, which keeps the count of skipped rows from going
    // negative.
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
        // A missing or empty state list filters nothing. Its entries are compared with the numeric
        // column, so they have to be numbers such as 0 or 500.
        const Json& states = params.value("postStateList", Json());
        if (states.is_array() && !states.empty() &&
            std::find(states.begin(), states.end(), row["post_state"]) == states.end())
            continue;
        // n counts every row that passed the filters, on the page or not, because it becomes the
        // total. For page 2 of size 20, the first 20 matches are skipped, the next 20 are listed
        // and the rest are only counted. Filters must therefore stay above this line.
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
        // The first transfer made from the requisition, if there is one, is shown as its related
        // bill, and relationState is 1 exactly when one exists.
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
    ensureTables(call);
    const Json body = call.bodyObject();
    const Json params = body.value("queryParams", Json::object());
    const long long pageIndex = std::max<long long>(1, body.value("pageIndex", 1LL));
    const long long pageSize = std::max<long long>(1, body.value("pageSize", 20LL));
    const Json kinds = params.value("vchtypes", Json::array());
    // A request for kind 3000 alone is about transfers, which another function answers from the
    // same body. A list with 3000 among other kinds is not handed over.
    if (kinds == Json::array({3000}))
        return transferBillList(call, body);
    const Json postState = params.value("postState", Json());
    const std::string otypeId = params.value("otypeId", Json()).is_string() ? params["otypeId"].get<std::string>() : "";
    const std::string phone = params.value("phone", Json()).is_string() ? params["phone"].get<std::string>() : "";
    const std::string number = params.value("billNumber", Json()).is_string() ? params["billNumber"].get<std::string>() : "";
    Json list = Json::array();
    long long n = 0;
    for (const Json& row : call.store.query("SELECT vchtype, post_state, otype_id, info FROM sim_bill_row "
                                            "WHERE profile_id = ? ORDER BY bill_date DESC",
                                            {call.session->profileId})) {
        // An empty kind list filters nothing (as the real back end does).
        if (kinds.is_array() && !kinds.empty() && std::find(kinds.begin(), kinds.end(), row["vchtype"]) == kinds.end())
            continue;
        // A state that is missing or not a whole number filters nothing.
        if (postState.is_number_integer() && postState != row["post_state"])
            continue;
        if (!otypeId.empty() && row["otype_id"] != otypeId)
            continue;
        const Json r = parsed(row, "info");
        // The phone has to match in full, while the bill number below may match in part.
        if (!phone.empty() && r.value("vipPhone", Json()) != phone)
            continue;
        if (!number.empty() && r.value("billNumber", Json("")).get<std::string>().find(number) == std::string::npos)
            continue;
        // Pages as in transferOrderList. n and list are carried on into the saved sales below, so
        // both sources are paged as one sequence: with 15 listed matches and a page size of 20,
        // the first page ends with 5 saved sales.
        if (n++ < (pageIndex - 1) * pageSize || static_cast<long long>(list.size()) >= pageSize)
            continue;
        list.push_back(r);
    }
    // The return-source picker (paid store sales) also lists the sales the
    // till saved, newest first, so that they can be returned or exchanged.
    const bool picker = kinds == Json::array({2000}) && postState == 8 && params.value("payState", Json()) == 1;
    if (picker && call.store.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sim_bill'")) {
        for (const Json& row : call.store.query("SELECT vchcode, number, bill_date, head FROM sim_bill WHERE profile_id = ? "
                                                "AND deleted = 0 AND vchtype = 'SaleBill' AND pay_state = 'Paied' "
                                                "ORDER BY rowid DESC",
                                                {call.session->profileId})) {
            const Json head = parsed(row, "head");
            if (!otypeId.empty() && head.value("otypeId", Json("")) != otypeId)
                continue;
            if (!number.empty() && row["number"].get<std::string>().find(number) == std::string::npos)
                continue;
            // The sale's member as the back end keeps it (the saved head
            // names him by id alone).
            const Json vipInfo = soldMember(call, row["vchcode"].get<std::string>()).first;
            // The member is looked up before the paging step because the phone filter decides
            // whether the sale counts at all. A sale without a member never matches a phone.
            if (!phone.empty() && (!vipInfo.is_object() || vipInfo.value("phone", Json()) != phone))
                continue;
            if (n++ < (pageIndex - 1) * pageSize || static_cast<long long>(list.size()) >= pageSize)
                continue;
            Json r = Json::object();
            r["vchcode"] = row["vchcode"];
            r["billNumber"] = row["number"];
            r["billDate"] = row["bill_date"];
            // The saved head may hold the total as text, so it is turned into a number here; a
            // sale without one shows 0.
            r["billTotal"] = earlierAmount(head.value("currencyBillTotal", Json("0")));
            r["vchtype"] = 2000;
            r["vchtypeEnum"] = "SaleBill";
            r["businessType"] = "SaleNormal";
            r["otypeId"] = head.value("otypeId", Json());
            r["ktypeId"] = head.value("ktypeId", Json());
            r["kfullname"] = head.value("kfullname", Json());
            r["createEfullname"] = head.value("createEfullname", Json());
            r["memo"] = head.value("memo", Json(""));
            // Saved sales are always shown with state 8, the state the picker asked for.
            r["postState"] = 8;
            // The sale's member, as the picker's 会员 column shows it.
            r["vipName"] = vipInfo.is_object() ? vipInfo.value("name", Json()) : Json();
            r["vipPhone"] = vipInfo.is_object() ? vipInfo.value("phone", Json()) : Json();
            list.push_back(r);
        }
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
    // An empty selection has to be refused here, because the search below would otherwise accept
    // the first requisition it meets.
    if (!ids.is_array() || ids.empty())
        throw Refusal(500, "请选择要发货的明细");
    for (const Json& row : call.store.query("SELECT vchcode, info FROM sim_order_bill WHERE profile_id = ?",
                                            {call.session->profileId})) {
        Json o = parsed(row, "info");
        // All ids have to belong to one requisition. Ids spread over two of them match neither and
        // end in the refusal. vchcode is written only when a requisition is found.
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

// Tells in advance whether a transfer can be made from the chosen lines, and writes nothing. A
// completed requisition is refused here, whereas selectDetailCreateBill reports it inside a
// successful answer.
Reply checkBillByDetail(Call& call)
{
    ensureTables(call);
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
    ensureTables(call);
    const Json body = call.bodyObject();
    std::string orderKey;
    Json o = orderOfLines(call, body, orderKey);
    Json data = Json::object();
    // Stops a second transfer from the same requisition. The caller gets a normal answer with
    // success false and a failCount of 1, and nothing is written.
    if (o.value("intOrderOverState", 0) != 0) {
        data["success"] = false;
        data["message"] = "订单已完成";
        data["responses"] = Json::array();
        data["createCount"] = 0;
        data["failCount"] = 1;
        data["vchcodeList"] = Json::array();
        return Reply::ok(data);
    }
    // The transfer is made first because its key and number go into the head kept with the
    // requisition below.
    const Json transfer = makeTransferFromOrder(call, o, body.value("newDetailList", Json::array()), orderKey);
    const std::string vchcode = transfer["vchcode"].get<std::string>();
    const std::string number = transfer["number"].get<std::string>();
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
    head["postState"] = 0;
    // Adds the transfer to the requisition, where [] and push_back create the list if it was
    // absent. Two other methods depend on this entry: deleteOrderBill refuses to delete while the
    // list is not empty, and transferOrderList shows the related bill from it.
    o["goodBillList"].push_back(head);
    o["intOrderOverState"] = 1;
    // Only info is rewritten, and it alone carries the completion mark and the transfer list. The
    // columns used by the list, such as post_state, keep their values.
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
    ensureTables(call);
    const Json body = call.bodyObject();
    const std::string vchcode = textOf(body, "vchcode");
    auto row = call.store.queryOne("SELECT info FROM sim_order_bill WHERE vchcode = ? AND profile_id = ?",
                                   {vchcode, call.session->profileId});
    Json data = Json::object();
    // Both obstacles, an unknown requisition and one with a transfer, are reported through success
    // false and errorDetail in a normal answer. Callers cannot rely on a refusal to notice that
    // nothing was deleted.
    if (!row) {
        Json err = Json::object();
        err["message"] = "单据不存在";
        data["errorDetail"] = Json::array({err});
        data["success"] = false;
        return Reply::ok(data);
    }
    // A requisition with a transfer has to stay, since it holds the link to that bill.
    if (!parsed(*row, "info").value("goodBillList", Json::array()).empty()) {
        Json err = Json::object();
        err["message"] = "订单已生成调拨单，不能删除";
        data["errorDetail"] = Json::array({err});
        data["success"] = false;
        return Reply::ok(data);
    }
    // The key alone is enough here, as it is the primary key and the query above has already
    // confirmed the company.
    call.store.run("DELETE FROM sim_order_bill WHERE vchcode = ?", {vchcode});
    data["errorDetail"] = Json::array();
    data["success"] = true;
    return Reply::ok(data);
}

Reply goodsTransIn(Call& call)
{
    // The tables are made ready before the work is handed on to receiveTransfer.
    ensureTables(call);
    return receiveTransfer(call);
}

} // namespace

// Binds each path to its handler. Most handlers read call.session->profileId without checking the
// session, so they depend on a route kind that supplies one; keep that in mind before registering
// them differently.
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
    // The points rules are the one call here made with GET; the rest are POST, even where they
    // only read.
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
