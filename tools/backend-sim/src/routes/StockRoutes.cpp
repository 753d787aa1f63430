// The stocktaking calls ("shopsale/analysiscloud/..."): a stocktaking's head
// and its goods rows are kept in the tables sim_stock_check and
// sim_stock_check_row, so what is counted survives reopening; the goods come
// from the demo catalogue (data/goods.json) with their stock per warehouse.
#include "routes/Routes.h"

#include "Data.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace backendsim {

namespace {

// The column must hold JSON text, as head and row do; any other text makes parse throw.
Json stockParsed(const Json& row, const char* column) { return Json::parse(row[column].get<std::string>()); }

// A bare id body: the text itself (a JSON string is accepted too).
std::string stockBareId(const Call& call)
{
    // With exceptions switched off, text that is not JSON gives a discarded value, which is
    // neither string nor number, and the raw body is returned. So 17, "17" in quotes and plain abc
    // give 17, 17 and abc.
    const Json j = Json::parse(call.request.body, nullptr, false);
    if (j.is_string())
        return j.get<std::string>();
    if (j.is_number_integer())
        return std::to_string(j.get<long long>());
    return call.request.body;
}

// Ids arrive as text or as integers, from requests as well as from table columns; both become the
// same text. Anything else gives an empty id, which the lookups then report as unknown.
std::string stockIdText(const Json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<long long>());
    return {};
}

// The head of a stocktaking of the caller's company; nullopt when unknown.
std::optional<Json> stockHead(Call& call, const std::string& id)
{
    // The company is part of the condition, so another company's stocktaking looks the same as one
    // that does not exist.
    auto row = call.store.queryOne(
        "SELECT head FROM sim_stock_check WHERE profile_id = ? AND id = ?", {call.session->profileId, id});
    if (!row)
        return std::nullopt;
    return stockParsed(*row, "head");
}

// The gate for changes to a stocktaking: it throws when the stocktaking is unknown or its
// checkState is not 0. The head returned is a copy, so a change to it lasts only after
// stockPutHead; handlers that change rows call this just for the check.
Json stockOpenHead(Call& call, const std::string& id)
{
    auto head = stockHead(call, id);
    if (!head)
        throw Refusal(500, "盘点单不存在");
    if (head->value("checkState", 0) != 0)
        throw Refusal(500, "盘点已完成，不能修改");
    return *head;
}

// Replaces the whole stored head. Pass one loaded through stockOpenHead and then changed, since
// fields left out here are lost.
void stockPutHead(Call& call, const std::string& id, const Json& head)
{
    call.store.run("UPDATE sim_stock_check SET head = ? WHERE profile_id = ? AND id = ?",
        {head.dump(), call.session->profileId, id});
}

// Stores the rows of a create or add request; the ids of the new rows.
std::vector<std::string> stockAddRows(Call& call, const std::string& checkId, const Json& rows)
{
    std::vector<std::string> ids;
    // A request without goods rows is valid: it adds nothing, and a stocktaking can be created
    // empty.
    if (!rows.is_array())
        return ids;
    for (const Json& r : rows) {
        // The row's JSON must contain its own id, which is known only after the insert. So an
        // empty object goes in first and the full row replaces it below.
        call.store.run("INSERT INTO sim_stock_check_row(profile_id, check_id, row) VALUES(?, ?, '{}')",
            {call.session->profileId, checkId});
        const std::string id = std::to_string(call.store.lastInsertId());
        Json row = r;
        // These two overwrite whatever the request sent under the same names, so the JSON agrees
        // with the table's id and check_id.
        row["detailId"] = id;
        row["stockCheckId"] = checkId;
        call.store.run("UPDATE sim_stock_check_row SET row = ? WHERE id = ?", {row.dump(), id});
        ids.push_back(id);
    }
    return ids;
}

// A scan counts what it found: one piece of the goods per code, or the
// serial number scanned. Goods already on the stocktaking are counted on
// their row; a second row of the same goods is never made. The rows
// counted this way, as they now stand; `repeats` gets those that were
// already there.
std::vector<std::string> stockCountScanned(Call& call, const std::string& checkId, const Json& rows,
    const std::string& scanMode, const std::string& scanned, Json& repeats)
{
    std::vector<std::string> ids;
    if (!rows.is_array())
        return ids;
    // Compares two fields as text, so a batchno of null equals an empty one, and the number 5
    // equals the text "5". Without this, the same goods sent in a slightly different form would
    // get a second row.
    auto same = [](const Json& a, const Json& b, const char* key) {
        const Json& x = member(a, key);
        const Json& y = member(b, key);
        const auto text = [](const Json& v) { return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump(); };
        return text(x) == text(y);
    };
    for (const Json& r : rows) {
        std::optional<std::string> found;
        Json row;
        // Read again for each sent row, so goods that occur twice in one request find the row
        // their first occurrence has just added. The oldest matching row wins.
        for (const Json& kept : call.store.query(
                 "SELECT id, row FROM sim_stock_check_row WHERE profile_id = ? AND check_id = ? ORDER BY id",
                 {call.session->profileId, checkId})) {
            Json k = stockParsed(kept, "row");
            if (same(k, r, "ptypeId") && same(k, r, "skuId") && same(k, r, "batchno")) {
                found = stockIdText(kept["id"]);
                row = std::move(k);
                break;
            }
        }
        // Must be noted before found is filled with the new row's id, or new rows would be
        // reported as repeats as well.
        const bool repeat = found.has_value();
        if (!repeat) {
            call.store.run("INSERT INTO sim_stock_check_row(profile_id, check_id, row) VALUES(?, ?, '{}')",
                {call.session->profileId, checkId});
            found = std::to_string(call.store.lastInsertId());
            row = r;
            row["detailId"] = *found;
            row["stockCheckId"] = checkId;
            // A new row starts uncounted whatever the request says: any serial numbers sent are
            // dropped, and with checked false the step below ignores a checkQty sent along.
            row["checkSnList"] = Json::array();
            row["checked"] = false;
        }
        double counted = 0;
        // By serial number, the quantity is the number of different serials on the row. With A
        // listed, scanning B gives 2, and scanning B again still gives 2.
        if (scanMode == "snno") {
            Json serials = member(row, "checkSnList").is_array() ? member(row, "checkSnList") : Json::array();
            // An entry of the list may be an object with snno or the bare serial text; both forms
            // count as already listed.
            const bool listed = std::any_of(serials.begin(), serials.end(),
                [&](const Json& sn) { return member(sn, "snno") == scanned || sn == scanned; });
            if (!listed) {
                Json sn = Json::object();
                sn["snno"] = scanned;
                serials.push_back(std::move(sn));
            }
            row["checkSnList"] = serials;
            counted = double(serials.size());
        } else {
            const Json& before = member(row, "checkQty");
            // Any other mode adds one piece per sent row. An earlier quantity counts only if the
            // row was marked checked: checked with 3 becomes 4, while unchecked with 3 becomes 1.
            counted = (row.value("checked", false) && before.is_number() ? before.get<double>() : 0.0) + 1;
        }
        row["checkQty"] = counted;
        row["checked"] = true;
        const Json& stock = member(row, "stockQty");
        // The difference to the stock on record: 4 counted against 10 in stock gives -6. When the
        // row has no numeric stockQty it stays null, since no difference can be told.
        row["adjustQty"] = stock.is_number() ? Json(counted - stock.get<double>()) : Json(nullptr);
        call.store.run("UPDATE sim_stock_check_row SET row = ? WHERE id = ?", {row.dump(), *found});
        if (repeat)
            repeats.push_back(row);
        // The id is added for repeats too, so goods sent twice in one request put the same id in
        // the list twice.
        ids.push_back(*found);
    }
    return ids;
}

// Rows as sent, or counted when a scan sent them.
std::vector<std::string> stockTakeRows(Call& call, const std::string& checkId, const Json& body, Json& repeats)
{
    // The scan mode decides how rows are treated. Without one they are stored as sent, each as a
    // new row; with one they are merged by goods and counted, by serial for "snno" and by piece
    // otherwise.
    const std::string scanMode = body.value("scanMode", "");
    if (scanMode.empty())
        return stockAddRows(call, checkId, member(body, "checkPtypes"));
    return stockCountScanned(call, checkId, member(body, "checkPtypes"), scanMode, body.value("scanPtypeFilter", ""),
        repeats);
}

// The rows in the order they were added, which keeps stockPage's pages steady from one call to the
// next.
Json stockRowsOf(Call& call, const std::string& checkId)
{
    Json out = Json::array();
    for (const Json& r :
        call.store.query("SELECT row FROM sim_stock_check_row WHERE profile_id = ? AND check_id = ? ORDER BY id",
            {call.session->profileId, checkId}))
        out.push_back(stockParsed(r, "row"));
    return out;
}

// A goods row of the catalogue as the stocktaking lists it in a warehouse.
Json stockGoodsRow(const Json& g, const std::string& ktypeId)
{
    const Json& stock = member(g, "stock");
    Json row = Json::object();
    // The goods id goes out as both ptypeId and id. ptypeId is the one that scans and stockRows
    // later use to recognise the goods. An entry without an id makes at() throw, while the other
    // fields have defaults.
    row["ptypeId"] = g.at("id");
    row["usercode"] = g.value("usercode", "");
    row["unitName"] = "个";
    row["skuId"] = g.value("skuId", "");
    row["propValues"] = "";
    row["batchno"] = "";
    row["checkSnList"] = Json::array();
    row["snEnabled"] = g.value("snenabled", 0);
    row["snenabled"] = g.value("snenabled", 0);
    row["id"] = g.at("id");
    row["fullname"] = g.value("fullname", "");
    row["barcode"] = g.value("fullbarcode", "");
    row["costMode"] = g.value("costMode", 0);
    row["propenabled"] = false;
    row["batchenabled"] = g.value("batchenabled", false);
    row["protectDays"] = 0;
    // The catalogue's stock maps warehouse ids to quantities; a warehouse that is not in it shows
    // 0.
    row["stockQty"] = stock.is_object() ? stock.value(ktypeId, 0.0) : 0.0;
    // Null means not counted yet, which is different from a count of 0.
    row["checkQty"] = nullptr;
    row["adjustQty"] = nullptr;
    row["checked"] = false;
    return row;
}

// Returns a pointer into the demo data, not a copy, so it must not be kept beyond that data.
// Unknown ids give nullptr, which callers have to test.
const Json* stockGoodsById(const Json& demo, const std::string& id)
{
    for (const Json& g : member(demo, "goods"))
        if (member(g, "id") == id)
            return &g;
    return nullptr;
}

// Cuts one page out of the full list. Pages start at 1, and sizes and indexes below 1 are raised
// to 1. With 45 rows and size 20, page 2 holds rows 20 to 39, page 3 rows 40 to 44 and page 4
// none. The total is the full count, sent as text.
Json stockPage(const Json& rows, const Json& body)
{
    const long long size = std::max<long long>(1, body.value("pageSize", 20));
    const long long index = std::max<long long>(1, body.value("pageIndex", 1));
    Json page = Json::array();
    for (long long i = (index - 1) * size; i < static_cast<long long>(rows.size()) && i < index * size; ++i)
        page.push_back(rows[static_cast<size_t>(i)]);
    Json data = Json::object();
    data["list"] = page;
    data["pageIndex"] = index;
    data["pageSize"] = size;
    data["total"] = std::to_string(rows.size());
    return data;
}

// "yyyy-MM-ddTHH:mm:ss.000Z" as Beijing time "yyyy-MM-dd HH:mm:ss"; "" when
// it is no such text.
std::string stockBeijingOf(const std::string& utc)
{
    std::tm tm {};
    // Nineteen characters cover the text up to the seconds; all six numbers must be read. The
    // fraction and the Z after them are ignored.
    if (utc.size() < 19 ||
        std::sscanf(utc.c_str(), "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
            &tm.tm_sec) != 6)
        return {};
    // std::tm counts years from 1900 and months from 0.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm and gmtime_r both work in UTC, so the machine's own time zone plays no part and the 8
    // hours are the whole shift. 2024-01-31T16:00:00.000Z becomes 2024-02-01 00:00:00.
    const std::time_t t = timegm(&tm) + 8 * 3600;
    std::tm local {};
    gmtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// Looks only among the employees of the given company; an unknown company or employee gives an
// empty name.
std::string stockEmployeeName(const Json& demo, const std::string& profileId, const std::string& etypeId)
{
    for (const Json& c : member(demo, "companies"))
        if (member(c, "profileId") == profileId)
            for (const Json& e : member(c, "employees"))
                if (member(e, "etypeId") == etypeId)
                    return e.value("fullname", "");
    return {};
}

// Suggests a number from today's Beijing date and the company's count of stocktakings plus one.
// With 4 kept, on 2024-03-05, it gives PD-20240305-005. The count covers all days, not just today,
// and nothing is reserved by asking.
Reply stockDefaultNumber(Call& call)
{
    const auto n = call.store.queryOne(
        "SELECT COUNT(*) AS n FROM sim_stock_check WHERE profile_id = ?", {call.session->profileId});
    const std::string day = beijingNow().substr(0, 10);
    std::string digits;
    for (char c : day)
        if (c != '-')
            digits += c;
    std::string seq = std::to_string((n ? (*n)["n"].get<long long>() : 0) + 1);
    // Pads to three digits; longer counts stay as they are, so 1000 is not cut.
    if (seq.size() < 3)
        seq.insert(0, 3 - seq.size(), '0');
    return Reply::ok("PD-" + digits + "-" + seq);
}

// Stores the head first, because the rows need its id, then adds the request's rows as sent or as
// scanned.
Reply stockCreate(Call& call)
{
    const Json body = call.bodyObject();
    Json head = Json::object();
    head["number"] = body.value("number", "");
    // The request's checkKtypeId is kept as ktypeId; stockBillInfo turns it back into
    // checkKtypeId.
    head["ktypeId"] = body.value("checkKtypeId", "");
    head["checkTime"] = body.value("checkTime", "");
    head["checkType"] = body.value("checkType", 0);
    head["checkEtypeId"] = body.value("checkEtypeId", "");
    head["summary"] = body.value("summary", "");
    head["memo"] = body.value("memo", "");
    // 0 keeps the stocktaking open for changes until stockSave finishes it.
    head["checkState"] = 0;
    call.store.run(
        "INSERT INTO sim_stock_check(profile_id, head) VALUES(?, ?)", {call.session->profileId, head.dump()});
    // Read before the rows are stored, since each row insert changes the last insert id.
    const long long id = call.store.lastInsertId();
    Json repeats = Json::array();
    const auto rows = stockTakeRows(call, std::to_string(id), body, repeats);
    Json data = Json::object();
    data["message"] = nullptr;
    data["checkId"] = id;
    // A single row can be named by its id; with none or several the field is empty.
    data["detailId"] = rows.size() == 1 ? rows.front() : "";
    data["repeatDetails"] = nullptr;
    return Reply::ok(data);
}

// Adds rows to an open stocktaking. The id may come as a number, the way stockCreate answers it,
// or as text.
Reply stockInsertRows(Call& call)
{
    const Json body = call.bodyObject();
    const std::string checkId = stockIdText(member(body, "checkId"));
    // Called for its refusals only, and before any row is written.
    stockOpenHead(call, checkId);
    Json repeats = Json::array();
    const auto rows = stockTakeRows(call, checkId, body, repeats);
    Json data = Json::object();
    data["message"] = "";
    data["checkId"] = checkId;
    data["detailId"] = rows.size() == 1 ? Json(rows.front()) : Json(nullptr);
    // Rows that a scan found already present are sent back whole with their new count; rows stored
    // without a scan mode never appear here.
    data["repeatDetails"] = repeats;
    return Reply::ok(data);
}

// Finds the stocktaking through the stored row, checks that it is still open, and then replaces
// the row. The request becomes the entire new row, so fields it leaves out are gone afterwards.
Reply stockUpdateRow(Call& call)
{
    const Json body = call.bodyObject();
    const std::string detailId = stockIdText(member(body, "detailId"));
    const auto row = call.store.queryOne("SELECT check_id FROM sim_stock_check_row WHERE profile_id = ? AND id = ?",
        {call.session->profileId, detailId});
    if (!row)
        throw Refusal(500, "盘点明细不存在");
    const std::string checkId = stockIdText((*row)["check_id"]);
    stockOpenHead(call, checkId);
    Json kept = body;
    // The stocktaking comes from the table, so a request cannot make the row's JSON name a
    // different one.
    kept["stockCheckId"] = checkId;
    call.store.run("UPDATE sim_stock_check_row SET row = ? WHERE id = ?", {kept.dump(), detailId});
    return Reply::ok();
}

// Deletes one row. The body is just the row's id, and the stocktaking it belongs to is looked up
// so that finished ones refuse the change.
Reply stockDeleteRow(Call& call)
{
    const std::string detailId = stockBareId(call);
    const auto row = call.store.queryOne("SELECT check_id FROM sim_stock_check_row WHERE profile_id = ? AND id = ?",
        {call.session->profileId, detailId});
    if (!row)
        throw Refusal(500, "盘点明细不存在");
    stockOpenHead(call, stockIdText((*row)["check_id"]));
    // The id alone is enough here, since the query above has already tied the row to the caller's
    // company.
    call.store.run("DELETE FROM sim_stock_check_row WHERE id = ?", {detailId});
    return Reply::ok();
}

// Empties an open stocktaking but keeps its head, so rows can be added again. It succeeds even if
// there were no rows.
Reply stockDeleteRowsOf(Call& call)
{
    const std::string checkId = stockBareId(call);
    stockOpenHead(call, checkId);
    call.store.run(
        "DELETE FROM sim_stock_check_row WHERE profile_id = ? AND check_id = ?", {call.session->profileId, checkId});
    return Reply::ok();
}

// Serves both saving and finishing. Only the head is written; the rows were stored by their own
// calls beforehand.
Reply stockSave(Call& call, bool finish)
{
    const Json body = call.bodyObject();
    const std::string id = body.value("stockCheckId", "");
    Json head = stockOpenHead(call, id);
    // An empty or missing etypeId keeps the present checker. The memo below has no such rule:
    // leaving it out clears it.
    if (!body.value("etypeId", "").empty())
        head["checkEtypeId"] = body.value("etypeId", "");
    head["memo"] = body.value("memo", "");
    if (finish)
        head["checkState"] = 1;
    stockPutHead(call, id, head);
    Json data = Json::object();
    data["message"] = finish ? "盘点完成" : "保存成功";
    return Reply::ok(data);
}

// Finds goods whose bar code, user code or serial number equals the scanned text exactly. It only
// looks up; counting happens when the client sends the rows with a scanMode.
Reply stockScan(Call& call)
{
    const Json body = call.bodyObject();
    const std::string text = body.value("filterValue", "");
    Json hits = Json::array();
    // Builds one hit. The goods id is in id while ptypeId stays empty; snno is null unless the hit
    // came from a serial number.
    auto hit = [&](const Json& g, const Json& snno) {
        Json h = Json::object();
        h["id"] = g.at("id");
        h["ptypeId"] = "";
        h["skuId"] = g.value("skuId", "");
        for (int i = 1; i <= 6; ++i)
            h["propvalueName" + std::to_string(i)] = "";
        h["propenabled"] = false;
        h["snno"] = snno;
        hits.push_back(std::move(h));
    };
    // Goods may have an empty code, which an empty scan would otherwise match.
    if (!text.empty()) {
        for (const Json& g : member(call.demo, "goods"))
            if (member(g, "fullbarcode") == text || member(g, "usercode") == text)
                hit(g, nullptr);
        // A serial leads to its goods through ptypeId, and one whose goods are not in the
        // catalogue is passed over. Both loops run, so a text that is a code and also a serial
        // gives a hit from each.
        for (const Json& sn : member(call.demo, "serialNumbers"))
            if (member(sn, "snno") == text)
                if (const Json* g = stockGoodsById(call.demo, sn.value("ptypeId", "")))
                    hit(*g, text);
    }
    return Reply::ok(hits);
}

// Gives fresh, uncounted rows for the chosen goods, in the order asked. Unknown ids are left out,
// so the answer can be shorter than the request.
Reply stockGoodsQuery(Call& call)
{
    const Json body = call.bodyObject();
    const std::string ktypeId = body.value("ktypeId", "");
    Json rows = Json::array();
    for (const Json& entry : member(body, "checkPtypes"))
        if (const Json* g = stockGoodsById(call.demo, entry.value("id", "")))
            rows.push_back(stockGoodsRow(*g, ktypeId));
    return Reply::ok(rows);
}

// Gives the head for reopening. It uses stockHead and not stockOpenHead, so finished stocktakings
// can be viewed too. checkPtypes stays empty because stockRows delivers the rows page by page.
Reply stockBillInfo(Call& call)
{
    const std::string id = stockBareId(call);
    const auto head = stockHead(call, id);
    if (!head)
        throw Refusal(500, "盘点单不存在");
    Json data = Json::object();
    data["checkPtypes"] = Json::array();
    data["checkId"] = std::stoll(id);
    data["checkBatchStock"] = true;
    data["scanMode"] = "";
    data["scanPtypeFilter"] = "";
    data["checkMode"] = 0;
    data["checkKtypeId"] = head->value("ktypeId", "");
    data["summary"] = head->value("summary", "");
    data["checkTime"] = head->value("checkTime", "");
    data["memo"] = head->value("memo", "");
    data["number"] = head->value("number", "");
    data["reCheck"] = false;
    data["checkType"] = head->value("checkType", 0);
    data["checkEtypeId"] = head->value("checkEtypeId", "");
    return Reply::ok(data);
}

// Changes only the checker, and only while the stocktaking is open.
Reply stockChangeChecker(Call& call)
{
    const Json body = call.bodyObject();
    const std::string id = body.value("checkId", "");
    Json head = stockOpenHead(call, id);
    head["checkEtypeId"] = body.value("checkEtypeId", "");
    stockPutHead(call, id, head);
    return Reply::ok();
}

Reply stockRows(Call& call)
{
    const Json body = call.bodyObject();
    const Json params = body.value("queryParams", Json::object());
    const std::string checkId = params.value("checkId", "");
    const std::string ktypeId = params.value("ktypeId", "");
    // No id means the stocktaking is not created yet, so there are no stored rows to show.
    Json rows = checkId.empty() ? Json::array() : stockRowsOf(call, checkId);
    if (params.value("checkType", 0) == 2) {
        // The whole warehouse: every goods it stocks, counted or not.
        for (const Json& g : member(call.demo, "goods")) {
            const Json& stock = member(g, "stock");
            // The warehouse only has to be listed in the goods' stock; a quantity of 0 still
            // counts as stocked.
            if (!stock.is_object() || !stock.contains(ktypeId))
                continue;
            // Only a row without a batch number stands for the goods as a whole. If just batch B1
            // has been counted, the goods still gets its own uncounted row.
            const bool listed = std::any_of(rows.begin(), rows.end(), [&](const Json& r) {
                const Json& batch = member(r, "batchno");
                return member(r, "ptypeId") == g.at("id") && (!batch.is_string() || batch.get<std::string>().empty());
            });
            if (!listed)
                rows.push_back(stockGoodsRow(g, ktypeId));
        }
    }
    // Paged only after the uncounted goods were added, so the total includes them.
    return Reply::ok(stockPage(rows, body));
}

// Lists the company's stocktakings, newest first. A record must pass all filters that are set, and
// the page is cut from what remains.
Reply stockRecords(Call& call)
{
    const Json body = call.bodyObject();
    const Json params = body.value("queryParams", Json::object());
    const std::string filter = params.value("filterValue", "");
    // 0 lists all, 1 only open ones and 2 only finished ones.
    const long long finish = params.value("filterFinish", 0);
    const Json& etype = member(params, "etypeId");
    const Json& ktype = member(params, "ktypeId");
    // The limits come in UTC while checkTime is compared as Beijing text. In the form yyyy-MM-dd
    // HH:mm:ss, text order is time order, so plain string comparison works. Both ends are
    // included, and a missing or unreadable date gives an empty text, which switches that limit
    // off.
    const std::string from = stockBeijingOf(params.value("startDate", ""));
    const std::string to = stockBeijingOf(params.value("endDate", ""));
    Json rows = Json::array();
    for (const Json& r : call.store.query(
             "SELECT id, head FROM sim_stock_check WHERE profile_id = ? ORDER BY id DESC", {call.session->profileId})) {
        const Json head = stockParsed(r, "head");
        const long long state = head.value("checkState", 0);
        const std::string time = head.value("checkTime", "");
        // The number matches on any part of it. An empty etypeId and a ktypeId of "0" each switch
        // their filter off.
        if ((!filter.empty() && head.value("number", "").find(filter) == std::string::npos) ||
            (finish == 1 && state != 0) || (finish == 2 && state == 0) ||
            (etype.is_string() && !etype.get<std::string>().empty() && head.value("checkEtypeId", "") != etype) ||
            (ktype.is_string() && ktype != "0" && head.value("ktypeId", "") != ktype) ||
            (!from.empty() && time < from) || (!to.empty() && time > to))
            continue;
        Json row = Json::object();
        row["id"] = stockIdText(r["id"]);
        row["ktypeUsercode"] = "";
        row["ktypeId"] = head.value("ktypeId", "");
        row["ktypeName"] = "";
        row["otypeId"] = "";
        row["otypeName"] = nullptr;
        row["etypeName"] = stockEmployeeName(call.demo, call.session->profileId, head.value("checkEtypeId", ""));
        row["number"] = head.value("number", "");
        row["checkTime"] = time;
        row["checkState"] = state;
        row["checkStateName"] = state == 0 ? "未完成" : "已完成";
        row["memo"] = head.value("memo", "");
        row["summary"] = head.value("summary", "");
        row["checkType"] = head.value("checkType", 0);
        rows.push_back(std::move(row));
    }
    return Reply::ok(stockPage(rows, body));
}

// Removes a stocktaking in any state, since stockHead, unlike stockOpenHead, does not refuse
// finished ones. The rows go before the head, so a stop between the two would leave an empty
// stocktaking rather than rows without one.
Reply stockDelete(Call& call)
{
    const Json body = call.bodyObject();
    const std::string id = body.value("id", "");
    if (!stockHead(call, id))
        throw Refusal(500, "盘点单不存在");
    call.store.run(
        "DELETE FROM sim_stock_check_row WHERE profile_id = ? AND check_id = ?", {call.session->profileId, id});
    call.store.run("DELETE FROM sim_stock_check WHERE profile_id = ? AND id = ?", {call.session->profileId, id});
    return Reply::ok();
}

} // namespace

// Heads and rows are kept as JSON text, so a new field needs no new column. check_id is text while
// the head's id is an integer, which is why ids are passed around as text. AUTOINCREMENT never
// gives a deleted id out again.
void createStockSchema(Store& store)
{
    store.exec(R"SQL(
CREATE TABLE IF NOT EXISTS sim_stock_check(
  id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT NOT NULL, head TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sim_stock_check_row(
  id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT NOT NULL, check_id TEXT NOT NULL, row TEXT NOT NULL);
)SQL");
}

void addStockRoutes(Router& r)
{
    const std::string p = "shopsale/analysiscloud/";
    r.tenant("POST", p + "getDefaultNumber", stockDefaultNumber);
    r.tenant("POST", p + "createCheck", stockCreate);
    r.tenant("POST", p + "insertCheckDetail", stockInsertRows);
    r.tenant("POST", p + "updateCheckDetail", stockUpdateRow);
    r.tenant("POST", p + "deleteDetail", stockDeleteRow);
    r.tenant("POST", p + "deleteDetailByCheckId", stockDeleteRowsOf);
    // saveCheck and saveInout differ only in the finish flag: the first leaves the stocktaking
    // open, the second closes it.
    r.tenant("POST", p + "saveCheck", [](Call& c) { return stockSave(c, false); });
    r.tenant("POST", p + "saveInout", [](Call& c) { return stockSave(c, true); });
    r.tenant("POST", p + "searchPtypeByScan", stockScan);
    r.tenant("POST", p + "getPtypes", stockGoodsQuery);
    r.tenant("POST", p + "getCheckBillInfo", stockBillInfo);
    r.tenant("POST", p + "updateCheckModel", stockChangeChecker);
    r.tenant("POST", p + "getListStockCheckInfos", stockRows);
    r.tenant("POST", p + "getListStockCheckRecord", stockRecords);
    r.tenant("POST", p + "deleteCheck", stockDelete);
}

} // namespace backendsim
