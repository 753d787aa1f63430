// Login records of a cash register and the shift handover: the shift's
// statistics (drawer movements of the register in the window), the payment
// rows and goods sales of the demo shift (bills.json), and the stored
// handover records.
#include "routes/Routes.h"

#include <set>

namespace backendsim {

namespace {

// Opens a login record for the register. Company and employee are taken from the session and not
// from the request; a missing otypeId or cashierId refuses the call before anything is written.
Reply insertLoginRecord(Call& call)
{
    const Json body = call.bodyObject();
    const std::string otypeId = call.text(body, "otypeId");
    const std::string cashierId = call.text(body, "cashierId");
    if (otypeId.empty() || cashierId.empty())
        return Reply::refuse(500, "门店或收银机不能为空");
    const long long clientType = body.value("clientType", 0LL);
    // The clock is read once, so the stored login_time and the loginTime in the answer cannot
    // differ.
    const std::string time = beijingNow();
    // logout_time is left out of the insert. updateLoginRecord and insertShiftChangesRecord both
    // find a register's open records by logout_time IS NULL.
    call.store.run("INSERT INTO login_record(profile_id, etype_id, otype_id, cashier_id, login_time, client_type, shift_changed) "
                   "VALUES(?, ?, ?, ?, ?, ?, 0)",
                   {call.session->profileId, call.session->employeeId, otypeId, cashierId, time, clientType});
    Json data = Json::object();
    data["otypeId"] = otypeId;
    data["etypeId"] = call.session->employeeId;
    data["cashierId"] = cashierId;
    data["loginTime"] = time;
    data["shiftChanged"] = 0;
    data["clientType"] = clientType;
    return Reply::ok(data);
}

// Closes one record per call, the newest open one of the register. With open ids 4 and 7, the
// first call closes 7 and the next closes 4. With none open, the inner SELECT gives NULL, which
// equals no id, so nothing changes and the answer is false, not an error.
Reply updateLoginRecord(Call& call)
{
    const Json body = call.bodyObject();
    const long long changed = call.store.run(
        "UPDATE login_record SET logout_time = ? WHERE id = (SELECT MAX(id) FROM login_record "
        "WHERE profile_id = ? AND otype_id = ? AND cashier_id = ? AND logout_time IS NULL)",
        {beijingNow(), call.session->profileId, call.text(body, "otypeId"), call.text(body, "cashierId")});
    return Reply::ok(changed > 0);
}

// Run by insertShiftChangesRecord before each insert; IF NOT EXISTS keeps the handovers already
// stored. The info column holds the whole request as JSON text, and the other columns repeat
// single fields of it.
void ensureShiftTables(Store& s)
{
    s.exec(R"(
CREATE TABLE IF NOT EXISTS sim_shift_change(id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT NOT NULL,
  otype_id TEXT, cashier_id TEXT, change_time TEXT, info TEXT NOT NULL);
)");
}

// The demo shift's list under `key` for the caller's company and the store.
Json demoShiftRows(Call& call, const char* key, const std::string& otypeId)
{
    // A missing or non-array list gives an empty array, so callers can loop over the result
    // without a check.
    Json rows = Json::array();
    const auto it = call.demo.find(key);
    if (it == call.demo.end() || !it->is_array())
        return rows;
    // Several shifts may match the same company and store; their rows are joined in the order of
    // the demo data.
    for (const Json& shift : *it)
        if (shift.value("profileId", std::string()) == call.session->profileId &&
            shift.value("otypeId", std::string()) == otypeId)
            for (const Json& r : shift.value("rows", Json::array()))
                rows.push_back(r);
    return rows;
}

// Throws instead of returning a Reply, so a handler can call it as a plain statement. The field
// names are passed in because shiftPayments calls its window postBeginTime and postEndTime. Only
// presence is checked, not format or order.
void requireShiftWindow(Call& call, const Json& body, const char* start, const char* end)
{
    if (call.text(body, start).empty() || call.text(body, end).empty() || call.text(body, "otypeId").empty())
        throw Refusal(500, "交接班参数不全");
}

// Joins two sources: the bill counts come from the demo shift's payment rows of the store, the
// drawer sums from sim_cashbox. The time window and the register narrow only the drawer sums.
Reply shiftStatistics(Call& call)
{
    const Json body = call.bodyObject();
    requireShiftWindow(call, body, "startTime", "endTime");
    const std::string otypeId = call.text(body, "otypeId");
    Json data = Json::object();
    // Sets of bill numbers, because a bill paid in two ways has two payment rows: rows for bills
    // A, A and B count as 2 orders.
    std::set<std::string> shop, back, exchange;
    for (const Json& r : demoShiftRows(call, "shiftPayments", otypeId)) {
        // 2000 is counted as a sale and 2100 as a return; whatever else comes, a missing vchtype
        // (0) included, falls into the exchange set.
        const long long kind = r.value("vchtype", 0LL);
        const std::string bill = r.value("billNumber", std::string());
        if (r.value("payState", 0LL) != 1)
            continue;
        (kind == 2000 ? shop : kind == 2100 ? back : exchange).insert(bill);
    }
    data["shopOrderCount"] = shop.size();
    data["returnOrderCount"] = back.size();
    data["exchangeOrderCount"] = exchange.size();
    // The drawer movements of the register within the window, by kind:
    // 0 put in, 1 taken out (negative), 2 taken for bills, 3 paid out.
    double sums[4] = {0, 0, 0, 0};
    // A query on a table that does not exist would fail, so it is looked up first; without it the
    // four sums stay 0. BETWEEN takes in both ends of the window.
    if (call.store.queryOne("SELECT 1 AS x FROM sqlite_master WHERE type = 'table' AND name = 'sim_cashbox'"))
        for (const Json& m : call.store.query("SELECT payment_type, amount FROM sim_cashbox WHERE profile_id = ? AND "
                                              "otype_id = ? AND cashier_id = ? AND time BETWEEN ? AND ?",
                                              {call.session->profileId, otypeId, call.text(body, "cashierId"),
                                               call.text(body, "startTime"), call.text(body, "endTime")})) {
            const long long t = m["payment_type"].get<long long>();
            // The kind is used as an index into sums, so a value outside 0 to 3 must be skipped.
            if (t >= 0 && t <= 3)
                sums[t] += m["amount"].get<double>();
        }
    data["depositAmount"] = sums[0];
    data["takeoutAmount"] = sums[1];
    data["recAmount"] = sums[2];
    data["returnBoxAmount"] = sums[3];
    data["initialAmount"] = 0.0;
    data["multiAtype"] = Json::array();
    return Reply::ok(data);
}

// Answers the demo shift's payment rows whose vchtype is among the requested kinds. The window
// must be sent but does not filter the rows.
Reply shiftPayments(Call& call)
{
    const Json body = call.bodyObject();
    requireShiftWindow(call, body, "postBeginTime", "postEndTime");
    const auto kinds = body.find("vchtypes");
    // An empty array passes this check and then matches no row, so the answer is an empty list.
    if (kinds == body.end() || !kinds->is_array())
        throw Refusal(500, "单据类型不能为空");
    std::set<long long> wanted;
    for (const Json& k : *kinds) {
        // Checked before get, so that a kind sent as text such as "2000" gets this refusal and not
        // a JSON type error.
        if (!k.is_number_integer())
            throw Refusal(500, "单据类型格式错误");
        wanted.insert(k.get<long long>());
    }
    Json rows = Json::array();
    for (const Json& r : demoShiftRows(call, "shiftPayments", call.text(body, "otypeId")))
        if (wanted.count(r.value("vchtype", 0LL)))
            rows.push_back(r);
    return Reply::ok(rows);
}

// Answers all goods sales of the demo shift for the store. As in shiftPayments, the window is
// required but not used to choose rows.
Reply shiftSaleRecords(Call& call)
{
    const Json body = call.bodyObject();
    requireShiftWindow(call, body, "startTime", "endTime");
    return Reply::ok(demoShiftRows(call, "shiftSaleRecords", call.text(body, "otypeId")));
}

// Stores a handover; the stored record is the answer. The drawer amount
// taken out must come as 0 or more.
Reply insertShiftChangesRecord(Call& call)
{
    // The table must exist before the insert below, and this is the only handler here that makes
    // it.
    ensureShiftTables(call.store);
    const Json body = call.bodyObject();
    if (call.text(body, "otypeId").empty() || call.text(body, "cashierId").empty() ||
        call.text(body, "changeTime").empty())
        return Reply::refuse(500, "门店或收银机不能为空");
    // The amount must be a JSON number: 0 and 50.5 pass, while -1 and the text "50" are refused.
    const auto takeout = body.find("cashboxTakeout");
    if (takeout == body.end() || !takeout->is_number() || takeout->get<double>() < 0)
        return Reply::refuse(500, "取出金额格式错误");
    call.store.run("INSERT INTO sim_shift_change(profile_id, otype_id, cashier_id, change_time, info) VALUES(?, ?, ?, ?, ?)",
                   {call.session->profileId, call.text(body, "otypeId"), call.text(body, "cashierId"),
                    call.text(body, "changeTime"), body.dump()});
    // Marks each open login record of the register, not just the newest. Records already logged
    // out are left alone, so the handover has to be stored before updateLoginRecord closes the
    // record, or the flag stays 0.
    call.store.run("UPDATE login_record SET shift_changed = 1 WHERE profile_id = ? AND otype_id = ? AND cashier_id = ? "
                   "AND logout_time IS NULL",
                   {call.session->profileId, call.text(body, "otypeId"), call.text(body, "cashierId")});
    return Reply::ok(body);
}

} // namespace

// Ties each path to its handler. The names differ in places: getPostTimeAndVchtypeList, for one,
// is answered by shiftPayments.
void addShiftRoutes(Router& r)
{
    r.tenant("POST", "shopsale/shiftchanges/getShiftChangeStatistics", shiftStatistics);
    r.tenant("POST", "shopsale/shiftchanges/getPostTimeAndVchtypeList", shiftPayments);
    r.tenant("POST", "shopsale/shiftchanges/getShiftChangesSaleRecord", shiftSaleRecords);
    r.tenant("POST", "shopsale/shiftchanges/insertShiftChangesRecord", insertShiftChangesRecord);
    r.tenant("POST", "shopsale/shiftchanges/insertLoginRecord", insertLoginRecord);
    r.tenant("POST", "shopsale/shiftchanges/updateLoginRecord", updateLoginRecord);
}

} // namespace backendsim
