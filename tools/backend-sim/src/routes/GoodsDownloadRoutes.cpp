// The paged lists of goods rows the till downloads into its local goods
// tables, and the rows of given goods ("/sale/shopsale/posptype/...").
#include "GoodsRows.h"
#include "routes/Routes.h"

#include <algorithm>

namespace backendsim {

namespace {

// An absent key and an explicit null both give the fallback. A value of another kind, such as the
// text "5" or 2.0, is refused with the key named in the message, not converted.
long long wholeNumber(const Json& body, const char* key, long long fallback)
{
    auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return fallback;
    if (!it->is_number_integer())
        throw Refusal(500, std::string("参数") + key + "格式错误");
    return it->get<long long>();
}

// One page of the company's rows of a kind: {"pageNum", "pageSize", "size",
// "pages", "total", "hasNextPage", "list"}. The stored rows are sent as they
// are kept, without being parsed again.
Reply rowPage(Call& call, const std::string& kind)
{
    const Json body = call.bodyObject();
    const long long pageIndex = std::max(1LL, wholeNumber(body, "pageIndex", 1));
    // The lower bound of 1 also keeps the division for the page count away from zero. A request
    // for 50000 rows is answered with 10000.
    const long long pageSize = std::clamp(wholeNumber(body, "pageSize", 2000), 1LL, 10000LL);
    const std::string& profileId = call.session->profileId;

    // The highest seq stands for the row count. MAX over no rows is null, which the integer test
    // below turns into 0.
    const auto last = call.store.queryOne("SELECT MAX(seq) AS n FROM sim_goods_row WHERE profile_id = ? AND kind = ?",
                                          {profileId, kind});
    const long long total = last && (*last)["n"].is_number_integer() ? (*last)["n"].get<long long>() : 0;
    // Rounds up: 4500 rows at 2000 a page give (4500 + 1999) / 2000 = 3 pages. Page 3 then asks
    // for seq 4001 to 6000 and gets the last 500.
    const long long pages = (total + pageSize - 1) / pageSize;
    const long long from = (pageIndex - 1) * pageSize + 1;
    const Json rows = call.store.query(
        "SELECT row FROM sim_goods_row WHERE profile_id = ? AND kind = ? AND seq BETWEEN ? AND ? ORDER BY seq",
        {profileId, kind, from, from + pageSize - 1});

    Json head = Json::object();
    head["pageNum"] = pageIndex;
    head["pageSize"] = pageSize;
    head["size"] = rows.size();
    head["pages"] = pages;
    head["total"] = total;
    head["hasNextPage"] = pageIndex < pages;
    std::string data = head.dump();
    // Drops the closing brace of the head so that "list" can be added as its last member; the
    // brace comes back after the rows.
    data.pop_back();
    data += ",\"list\":[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i)
            data += ',';
        // The row text goes in by reference and unchecked, so each stored row must itself be valid
        // JSON or the whole reply is broken.
        data += rows[i]["row"].get_ref<const std::string&>();
    }
    data += "]}";
    Reply reply = Reply::ok(nullptr);
    // The envelope ends with "null}": the page goes in the data's place.
    reply.body.resize(reply.body.size() - 5);
    reply.body += data + "}";
    return reply;
}

// The kind depends on the body here: "type" 1 inside "queryParams" picks the "otypePrice" rows,
// anything else, or no "queryParams", the "price" rows.
Reply priceList(Call& call)
{
    const Json body = call.bodyObject();
    long long type = 0;
    if (auto it = body.find("queryParams"); it != body.end() && it->is_object())
        type = wholeNumber(*it, "type", 0);
    return rowPage(call, type == 1 ? "otypePrice" : "price");
}

// Every row of the goods whose ids the body lists; null data when none of
// them is known.
Reply allInfoByIds(Call& call)
{
    // Parsing without exceptions turns malformed text into a discarded value, which is no array
    // and so gets the same refusal as a wrong shape.
    const Json ids = Json::parse(call.request.body, nullptr, false);
    if (!ids.is_array())
        throw Refusal(500, "请求参数格式错误");
    static const std::pair<const char*, const char*> lists[] = {
        {"ptypeList", "ptype"},          {"skuList", "sku"},
        {"unitList", "unit"},            {"priceList", "price"},
        {"otypePriceList", "otypePrice"}, {"stockList", "stock"},
        {"ptypeLimitList", "limit"},     {"comboDetailList", "combo"},
        {"fullBarcodeList", "fullbarcode"}, {"ptypeXcodeList", "xcode"}};
    Json data = Json::object();
    bool any = false;
    for (const auto& [key, kind] : lists) {
        Json list = Json::array();
        // Rows follow the order of the ids in the body, then seq, and an id listed twice brings
        // its rows twice. Entries that are not text are skipped.
        for (const Json& id : ids) {
            if (!id.is_string())
                continue;
            for (const Json& r : call.store.query("SELECT row FROM sim_goods_row WHERE profile_id = ? AND ptype_id = ? "
                                                  "AND kind = ? ORDER BY seq",
                                                  {call.session->profileId, id, kind}))
                list.push_back(Json::parse(r["row"].get<std::string>()));
        }
        any = any || !list.empty();
        data[key] = std::move(list);
    }
    // Once one list has a row, all the keys are sent, the others with empty arrays.
    return Reply::ok(any ? data : Json(nullptr));
}

} // namespace

void addGoodsDownloadRoutes(Router& r)
{
    // The handler outlives this function, so it copies the kind pointer; that holds because each
    // caller passes a string literal. The router reference is used only while registering.
    const auto page = [&r](const char* path, const char* kind) {
        r.tenant("POST", std::string("shopsale/posptype/") + path, [kind](Call& call) { return rowPage(call, kind); });
    };
    page("getPtypeList", "ptype");
    r.tenant("POST", "shopsale/posptype/getPriceList", priceList);
    page("getPtypeLimitList", "limit");
    page("getStockList", "stock");
    page("getSkuList", "sku");
    page("getUnitList", "unit");
    page("getComboDetailList", "combo");
    page("getFullBarcodeList", "fullbarcode");
    page("getPtypeXcodeList", "xcode");
    r.tenant("POST", "shopsale/posptype/getPtypeAllInfoByIds", allInfoByIds);
}

} // namespace backendsim
