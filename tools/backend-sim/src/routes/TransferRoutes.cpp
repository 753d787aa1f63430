// Transfer bills (kind 3000) between the stores' warehouses, and the stock of
// each warehouse they move.
//
// Rules of the simulator:
// - A transfer is kept whole in sim_transfer: its list post state is 0 while
//   only generated from a requisition, 500 once posted (on its way), 550
//   partly received and 600 received. The bill itself says
//   "UNCONFIRMED", "PROCESS_COMPLETED", "STOCK_INOUT_PART" or
//   "STOCK_INOUT_COMPLETED".
// - Posting lowers the stock of the sending warehouse (ktypeId) by every out
//   line in base units (unitQty × unitRate); a line above the stock there
//   needs the cashier's CONFIRM first. A bill without lines, or one whose
//   two warehouses are the same or missing, is an ERROR.
// - A receipt raises the stock of the receiving warehouse (ktypeId2) by each
//   received quantity and marks the received serial numbers; more than a
//   line still awaits is refused whole, nothing changed.
// - The stock of a warehouse starts from the goods' demo stock.
#include "Data.h"
#include "routes/Routes.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace backendsim {

namespace {

// Takes quantities sent as numbers or as text. Text counts only when it is a number to its end:
// "12.5" gives 12.5, "12x" gives 0, and so do null and other types.
double num(const Json& v)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        char* end = nullptr;
        const std::string s = v.get<std::string>();
        const double d = std::strtod(s.c_str(), &end);
        return end && *end == '\0' ? d : 0.0;
    }
    return 0.0;
}

// Gives a field as text, "" for a missing or null one. Numbers are dumped, so an id sent as 5 and
// one sent as "5" compare equal.
std::string text(const Json& o, const char* key)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The forms in which an id counts as not given; "0" is among them, so no real bill or warehouse
// may use it.
bool blank(const std::string& s) { return s.empty() || s == "null" || s == "0"; }

// The setting holds the last key given out, and start stands in until there is one: with 890000
// the first key is 890001. The new value is saved before it is returned, so the next call moves on
// even if the bill is never kept.
std::string nextTransferKey(Store& s, const std::string& name, long long start)
{
    const long long next = std::stoll(s.setting(name).value_or(std::to_string(start))) + 1;
    s.setSetting(name, std::to_string(next));
    return std::to_string(next);
}

// Base units of a line.
double baseQty(const Json& line)
{
    // A missing, zero or negative rate counts as 1. For example, unitQty 2 with unitRate 12 is 24
    // base units, and unitQty 2 without a rate is 2.
    const double rate = num(line.value("unitRate", Json(1)));
    return num(line.value("unitQty", Json(0))) * (rate > 0 ? rate : 1);
}

// Writes the demo stock once per profile. The setting marks it as done; without that mark every
// call would put the demo quantities back over the stock the bills have moved.
void seedStock(Call& call)
{
    const std::string key = "transfer_stock_seeded_" + call.session->profileId;
    if (call.store.setting(key))
        return;
    call.store.setSetting(key, "1");
    for (const Json& g : member(call.demo, "goods")) {
        const Json& stock = member(g, "stock");
        if (!stock.is_object())
            continue;
        for (const auto& [ktypeId, qty] : stock.items())
            call.store.run("INSERT OR REPLACE INTO sim_ktype_stock(profile_id, ktype_id, ptype_id, sku_id, qty) "
                           "VALUES(?, ?, ?, ?, ?)",
                           {call.session->profileId, ktypeId, text(g, "id"), text(g, "skuId"), num(qty)});
    }
}

// Called first by each function below that reads or writes these tables. Repeating it is harmless:
// the tables are created only if missing, and the stock and the demo transfers each have their own
// mark per profile.
void ensureTransferTables(Call& call)
{
    call.store.exec(R"(
CREATE TABLE IF NOT EXISTS sim_transfer(vchcode TEXT PRIMARY KEY, profile_id TEXT NOT NULL, number TEXT,
  bill_date TEXT, post_state INTEGER NOT NULL, ktype_id TEXT, ktype_id2 TEXT, order_vchcode TEXT, info TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sim_ktype_stock(profile_id TEXT NOT NULL, ktype_id TEXT NOT NULL, ptype_id TEXT NOT NULL,
  sku_id TEXT NOT NULL, qty REAL NOT NULL, PRIMARY KEY(profile_id, ktype_id, ptype_id, sku_id));
)");
    // Runs before the early return below, since the stock has a mark of its own.
    seedStock(call);
    const std::string key = "transfer_seeded_" + call.session->profileId;
    if (call.store.setting(key))
        return;
    call.store.setSetting(key, "1");
    // Only demo transfers of this profile are taken. One without intPostState counts as posted
    // (500), and its stock is not moved here.
    for (const Json& t : member(call.demo, "transfers"))
        if (text(t, "profileId") == call.session->profileId)
            call.store.run("INSERT OR REPLACE INTO sim_transfer(vchcode, profile_id, number, bill_date, post_state, "
                           "ktype_id, ktype_id2, order_vchcode, info) VALUES(?, ?, ?, ?, ?, ?, ?, NULL, ?)",
                           {text(t, "vchcode"), call.session->profileId, text(t, "number"), text(t, "date"),
                            t.value("intPostState", 500), text(t, "ktypeId"), text(t, "ktypeId2"), t.dump()});
}

// Stock is kept per profile, warehouse, goods and sku. A combination without a row has a stock of
// 0.
double stockOf(Call& call, const std::string& ktypeId, const Json& line)
{
    auto row = call.store.queryOne("SELECT qty FROM sim_ktype_stock WHERE profile_id = ? AND ktype_id = ? AND "
                                   "ptype_id = ? AND sku_id = ?",
                                   {call.session->profileId, ktypeId, text(line, "ptypeId"), text(line, "skuId")});
    return row ? num((*row)["qty"]) : 0.0;
}

// Reads the stock and writes back the sum, creating the row if there is none. The delta is in base
// units and may be negative. The result has no floor: 3 in stock less a confirmed 5 is kept as -2.
void addStock(Call& call, const std::string& ktypeId, const Json& line, double delta)
{
    const double now = stockOf(call, ktypeId, line) + delta;
    call.store.run("INSERT OR REPLACE INTO sim_ktype_stock(profile_id, ktype_id, ptype_id, sku_id, qty) "
                   "VALUES(?, ?, ?, ?, ?)",
                   {call.session->profileId, ktypeId, text(line, "ptypeId"), text(line, "skuId"), now});
}

// The answer shape shared by posting and receiving. The bill must be a JSON object; its missing
// fields are answered as null, the date as "".
Json result(const std::string& type, const std::string& message, const Json& exceptions, const Json& bill)
{
    Json r = Json::object();
    r["vchcode"] = bill.value("vchcode", Json(nullptr));
    r["billNumber"] = bill.value("number", Json(nullptr));
    r["vchtype"] = "GoodsTrans";
    r["resultType"] = type;
    r["exceptionInfo"] = exceptions;
    r["message"] = message;
    r["billDate"] = bill.value("date", Json(""));
    return r;
}

// A refusal by the bill rules. The callers send it with Reply::ok, so the till finds the ERROR in
// resultType, unlike Reply::refuse, which fails the request itself.
Json refusal(const std::string& message, const Json& bill)
{
    return result("ERROR", message, Json::array({{{"message", message}, {"detailList", Json::array()}}}), bill);
}

// Replaces the whole row, so every column is written each time. The columns repeat fields of the
// bill because transferBillList filters on them, while info holds the full bill that
// loadTransferBill reads back. An empty order key is stored as NULL.
void keep(Call& call, const Json& bill, int postState, const std::string& orderVchcode)
{
    call.store.run("INSERT OR REPLACE INTO sim_transfer(vchcode, profile_id, number, bill_date, post_state, ktype_id, "
                   "ktype_id2, order_vchcode, info) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {text(bill, "vchcode"), call.session->profileId, text(bill, "number"), text(bill, "date"), postState,
                    text(bill, "ktypeId"), text(bill, "ktypeId2"),
                    orderVchcode.empty() ? Json(nullptr) : Json(orderVchcode), bill.dump()});
}

// "2026-11-13T16:00:00.000Z" as Beijing time "2026-11-14 00:00:00"; "" when
// it does not read.
std::string beijingOfUtc(const std::string& iso)
{
    std::tm tm{};
    if (iso.size() < 19 || !strptime(iso.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &tm))
        return {};
    // timegm reads the parts as UTC and gmtime_r writes them back without a zone, so the eight
    // hours are added once, whatever zone the host is set to.
    const std::time_t t = timegm(&tm) + 8 * 3600;
    std::tm local{};
    gmtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

} // namespace

std::optional<Json> loadTransferBill(Call& call, const std::string& vchcode)
{
    ensureTransferTables(call);
    auto row = call.store.queryOne("SELECT info FROM sim_transfer WHERE vchcode = ? AND profile_id = ?",
                                   {vchcode, call.session->profileId});
    if (!row)
        return std::nullopt;
    return Json::parse((*row)["info"].get<std::string>());
}

// Posts a bill, either a new one or one generated from a requisition. All checks come before the
// first change of stock, so an ERROR or CONFIRM answer leaves the stock and the stored bills as
// they were.
Reply saveTransferBill(Call& call, Json bill)
{
    ensureTransferTables(call);
    const Json out = bill.value("outDetail", Json::array());
    if (!out.is_array() || out.empty())
        return Reply::ok(refusal("单据明细不能为空", bill));
    const std::string from = text(bill, "ktypeId");
    const std::string to = text(bill, "ktypeId2");
    if (blank(from) || blank(to) || from == to)
        return Reply::ok(refusal("调出仓库和调入仓库不能相同或为空", bill));
    std::string orderVchcode;
    std::string vchcode = text(bill, "vchcode");
    if (!blank(vchcode)) {
        if (auto row = call.store.queryOne("SELECT post_state, order_vchcode FROM sim_transfer WHERE vchcode = ? AND "
                                           "profile_id = ?",
                                           {vchcode, call.session->profileId})) {
            // Only a generated bill (state 0) may be posted; a second posting would lower the
            // stock again. A key without a row passes as a new bill.
            if ((*row)["post_state"] != 0)
                return Reply::ok(refusal("单据已过账，不能重复提交", bill));
            // Remembers the requisition the bill was made from, so that its own record can be
            // updated after posting.
            orderVchcode = text(*row, "order_vchcode");
        }
    } else {
        vchcode = nextTransferKey(call.store, "transfer_bill_key", 890000);
        bill["vchcode"] = vchcode;
    }
    if (blank(text(bill, "number")))
        bill["number"] = "DBD-" + beijingNow().substr(0, 10) + "-" + vchcode;
    if (blank(text(bill, "date")))
        bill["date"] = beijingNow();

    // Only a JSON true skips the stock check. The CONFIRM answer already carries the new key, and
    // sending the bill again with that key and confirm set finds no row and goes on to post.
    if (bill.value("confirm", Json(false)) != Json(true)) {
        Json shortLines = Json::array();
        // Both sides are in base units: 2 boxes of 12 against a stock of 20 is short, as 24 > 20.
        for (const Json& line : out)
            if (baseQty(line) > stockOf(call, from, line))
                shortLines.push_back({{"pfullname", line.value("pFullName", Json(""))},
                                      {"propValues", ""},
                                      {"message", "库存不足"},
                                      {"stockQty", std::to_string(stockOf(call, from, line))},
                                      {"qty", std::to_string(baseQty(line))}});
        if (!shortLines.empty())
            return Reply::ok(result("CONFIRM", "库存不足，是否继续？",
                                    Json::array({{{"message", "以下商品库存不足"}, {"detailList", shortLines}}}), bill));
    }
    // Each in line gets the detail id of its out line, so a receipt (which
    // names the out lines) finds both.
    int n = 0;
    // Works on the lines inside the bill, not on the copy checked above, so the ids and quantities
    // set here are stored. Given ids are kept; the others are the bill key followed by a counter,
    // such as "8900011" for the first line of bill 890001.
    for (Json& line : bill["outDetail"]) {
        if (blank(text(line, "detailId")))
            line["detailId"] = vchcode + std::to_string(++n);
        // Receipts count up from here in base units, so a line starts with nothing received.
        line["completedQty"] = 0;
        addStock(call, from, line, -baseQty(line));
    }
    Json& in = bill["inDetail"];
    // Lines are paired by position, so both lists must be in the same order. The loop ends with
    // the shorter list, and a bill without in lines is left alone.
    if (in.is_array())
        for (std::size_t i = 0; i < in.size() && i < bill["outDetail"].size(); ++i)
            in[i]["detailId"] = bill["outDetail"][i]["detailId"];
    bill["vchtype"] = "GoodsTrans";
    bill["postState"] = "PROCESS_COMPLETED";
    keep(call, bill, 500, orderVchcode);
    // The requisition lists the bills made from it with a state of their own, which has to follow
    // this posting.
    if (!orderVchcode.empty())
        if (auto order = call.store.queryOne("SELECT info FROM sim_order_bill WHERE vchcode = ?", {orderVchcode})) {
            Json o = Json::parse((*order)["info"].get<std::string>());
            for (Json& made : o["goodBillList"])
                if (text(made, "vchcode") == vchcode)
                    made["postState"] = 500;
            call.store.run("UPDATE sim_order_bill SET info = ? WHERE vchcode = ?", {o.dump(), orderVchcode});
        }
    Json r = result("SUCCESS", "", Json::array(), bill);
    r["intPostState"] = 500;
    return Reply::ok(r);
}

// Makes an unposted transfer from a requisition. It is kept with state 0, so no stock moves until
// saveTransferBill posts it, and transferBillList, which asks for states above 0, does not show
// it.
Json makeTransferFromOrder(Call& call, const Json& order, const Json& chosen, const std::string& orderVchcode)
{
    ensureTransferTables(call);
    const std::string vchcode = nextTransferKey(call.store, "transfer_bill_key", 890000);
    Json bill = Json::object();
    bill["vchcode"] = vchcode;
    bill["number"] = "DBD-" + beijingNow().substr(0, 10) + "-" + vchcode;
    bill["date"] = beijingNow();
    bill["vchtype"] = "GoodsTrans";
    bill["businessType"] = "GoodsTrans";
    bill["postState"] = "UNCONFIRMED";
    for (const char* k : {"ktypeId", "kfullname", "ktypeId2", "kfullname2", "etypeId", "efullname", "otypeId"})
        bill[k] = order.value(k, Json(nullptr));
    bill["outDetail"] = Json::array();
    bill["inDetail"] = Json::array();
    int n = 0;
    for (const Json& line : order.value("detail", Json::array())) {
        double qty = num(line.value("unitQty", Json(0)));
        // A chosen entry with the same detailId replaces the quantity: a line of 5 with selectQty
        // 3 becomes 3. A line without a matching entry keeps its full quantity.
        for (const Json& c : chosen)
            if (c.value("detailId", Json()) == line.value("detailId", Json()))
                qty = num(c.value("selectQty", Json(qty)));
        Json o = line;
        o["detailId"] = vchcode + std::to_string(++n);
        o["vchcode"] = vchcode;
        o["vchtype"] = "GoodsTrans";
        o["unitQty"] = qty;
        o["ktypeId"] = order.value("ktypeId", Json(nullptr));
        o["kfullname"] = order.value("kfullname", Json(nullptr));
        // Copied after the new id is set, so the in line shares it with its out line; only the
        // warehouse differs.
        Json i = o;
        i["ktypeId"] = order.value("ktypeId2", Json(nullptr));
        i["kfullname"] = order.value("kfullname2", Json(nullptr));
        bill["outDetail"].push_back(o);
        bill["inDetail"].push_back(i);
    }
    keep(call, bill, 0, orderVchcode);
    return bill;
}

// Books a full or partial receipt. The first loop over the details only checks, the second changes
// the bill and the stock, and the new state then follows from what all lines have received.
Reply receiveTransfer(Call& call)
{
    ensureTransferTables(call);
    const Json body = call.bodyObject();
    const Json details = body.value("details", Json());
    if (!details.is_array() || details.empty())
        return Reply::refuse(500, "没有要入库的明细");
    auto found = loadTransferBill(call, text(body, "vchcode"));
    if (!found)
        return Reply::refuse(500, "单据不存在");
    Json bill = *found;
    const std::string postState = text(bill, "postState");
    // Only a bill on its way or partly received can take goods; one that is unposted or complete
    // is refused.
    if (postState != "PROCESS_COMPLETED" && postState != "STOCK_INOUT_PART")
        return Reply::ok(refusal("单据当前状态不能入库", bill));
    // A reference into the bill, so the changes to the lines are part of what keep stores at the
    // end.
    Json& out = bill["outDetail"];
    // Checked whole first: a refused receipt changes nothing.
    for (const Json& d : details) {
        auto line = std::find_if(out.begin(), out.end(), [&](const Json& l) { return text(l, "detailId") == text(d, "detailId"); });
        if (line == out.end())
            return Reply::ok(refusal("入库明细不存在", bill));
        // What the line still awaits, in base units: 2 boxes of 12 with 10 received leave 14. The
        // small margin keeps rounding of fractional quantities from refusing an exact receipt.
        const double pending = baseQty(*line) - num(line->value("completedQty", Json(0)));
        if (num(d.value("qty", Json(0))) > pending + 1e-9)
            return Reply::ok(refusal("入库数量超过待入库数量", bill));
    }
    for (const Json& d : details) {
        // The search cannot miss, as the first loop has returned for any detail without a line.
        Json& line = *std::find_if(out.begin(), out.end(), [&](const Json& l) { return text(l, "detailId") == text(d, "detailId"); });
        const double qty = num(d.value("qty", Json(0)));
        line["completedQty"] = num(line.value("completedQty", Json(0))) + qty;
        // Serial numbers are matched by snno. One the line does not hold is passed over without an
        // error, and a line without a list gets an empty loop.
        for (const Json& sn : d.value("serialNoList", Json::array()))
            for (Json& own : line["serialNoList"])
                if (own.value("snno", Json()) == sn.value("snno", Json()))
                    own["completed"] = true;
        // The quantity is already in base units, so unitRate is not applied again. The out line
        // supplies the goods and sku, the bill the receiving warehouse.
        addStock(call, text(bill, "ktypeId2"), line, qty);
    }
    bool all = true;
    // The bill is complete only when every line is, including lines this receipt does not name.
    // With 24 sent, 10 received gives 550, and another 14 gives 600 if the other lines are done.
    for (const Json& line : out)
        all = all && num(line.value("completedQty", Json(0))) + 1e-9 >= baseQty(line);
    bill["postState"] = all ? "STOCK_INOUT_COMPLETED" : "STOCK_INOUT_PART";
    const int listState = all ? 600 : 550;
    keep(call, bill, listState, {});
    Json r = result("SUCCESS", "", Json::array(), bill);
    r["intPostState"] = listState;
    return Reply::ok(r);
}

// Lists the posted transfers of the profile, newest first. The filters run here over all its rows,
// not in the SQL, and an empty filter lets everything pass.
Reply transferBillList(Call& call, const Json& body)
{
    ensureTransferTables(call);
    const Json params = body.value("queryParams", Json::object());
    const long long pageIndex = std::max<long long>(1, body.value("pageIndex", 1LL));
    const long long pageSize = std::max<long long>(1, body.value("pageSize", 20LL));
    const std::string from = text(params, "ktypeId");
    const std::string to = text(params, "ktypeId2");
    const std::string number = text(params, "billNumber");
    // The till sends UTC while bill dates are in Beijing time, so the bounds are converted first.
    // One that does not read becomes "" and sets no limit.
    const std::string start = beijingOfUtc(text(params, "startTime"));
    const std::string end = beijingOfUtc(text(params, "endTime"));
    const Json states = params.value("postStateList", Json());
    Json list = Json::array();
    long long n = 0;
    for (const Json& row : call.store.query("SELECT vchcode, number, bill_date, post_state, ktype_id, ktype_id2, info "
                                            "FROM sim_transfer WHERE profile_id = ? AND post_state > 0 "
                                            "ORDER BY bill_date DESC, vchcode DESC",
                                            {call.session->profileId})) {
        if (!from.empty() && text(row, "ktype_id") != from)
            continue;
        if (!to.empty() && text(row, "ktype_id2") != to)
            continue;
        if (!number.empty() && text(row, "number").find(number) == std::string::npos)
            continue;
        const std::string date = text(row, "bill_date");
        // Dates are compared as text, which follows time because year, month and day come first
        // with fixed widths. Both bounds are inclusive.
        if ((!start.empty() && date < start) || (!end.empty() && date > end))
            continue;
        // Without a state list every state passes, but an empty list matches none.
        if (states.is_array() && std::find(states.begin(), states.end(), row["post_state"]) == states.end())
            continue;
        // n counts each match, also those off the page, so it ends as the total. For page 2 of 20,
        // matches 1 to 20 are skipped, 21 to 40 are listed, and later ones are only counted.
        if (n++ < (pageIndex - 1) * pageSize || static_cast<long long>(list.size()) >= pageSize)
            continue;
        // Parsed only for rows on the page; the warehouse names are in the bill, not in the
        // columns.
        const Json bill = Json::parse(row["info"].get<std::string>());
        Json r = Json::object();
        r["vchcode"] = row["vchcode"];
        r["billNumber"] = row["number"];
        r["billDate"] = date;
        r["postState"] = row["post_state"];
        r["vchtype"] = 3000;
        r["ktypeId"] = row["ktype_id"];
        r["ktypeId2"] = row["ktype_id2"];
        r["kfullname"] = bill.value("kfullname", Json(nullptr));
        r["kfullname2"] = bill.value("kfullname2", Json(nullptr));
        list.push_back(std::move(r));
    }
    Json data = Json::object();
    data["total"] = std::to_string(n);
    data["list"] = list;
    return Reply::ok(data);
}

} // namespace backendsim
