// The stored-value recharge calls: the strategies that apply to a member in a
// store, the recharge itself, the recharge records with their detail, and
// the void of one. Strategies and demo records come from data/members.json
// ("rechargeStrategies", "rechargeRecords"); recharges made and voids are
// kept in the store. A recharge is checked here, not trusted: a known
// member, a whole positive amount, payments that add up to it, and an
// outside payment number no earlier member order used.
#include "routes/Routes.h"

#include "Data.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace backendsim {

namespace {

// The demo data holds several companies side by side, so each lookup in it here filters by this
// first; without it one company would see another's members, strategies or records.
bool ofRechargeCaller(const Call& call, const Json& item) { return member(item, "profileId") == call.session->profileId; }

// A null value reads as empty text, which the callers take as "not given". A value of another type
// is refused, not converted: a phone sent as the number 138 fails, "138" passes.
std::string rechargeText(const Json& body, const char* key)
{
    const Json& v = member(body, key);
    if (v.is_null())
        return {};
    if (!v.is_string())
        throw Refusal(500, std::string(key) + " 必须是文本");
    return v.get<std::string>();
}

// With a list ["1","2"], "2" passes and "3" does not; an empty value fails too unless the list
// holds it.
bool listed(const Json& list, const std::string& value)
{
    if (!list.is_array() || list.empty())
        return true; // no list: every level, every store
    return std::any_of(list.begin(), list.end(), [&](const Json& v) { return v == value; });
}

// Voids have a table of their own because demo records have no row in sim_recharge to mark, yet
// can be voided as well. Both keys start with the company, so ids need to be unique only within
// one.
void ensureRechargeTables(Store& store)
{
    store.run("CREATE TABLE IF NOT EXISTS sim_recharge(profile_id TEXT NOT NULL, id TEXT NOT NULL, "
              "create_time TEXT NOT NULL, record TEXT NOT NULL, detail TEXT NOT NULL, PRIMARY KEY(profile_id, id))",
              {});
    store.run("CREATE TABLE IF NOT EXISTS sim_recharge_void(profile_id TEXT NOT NULL, id TEXT NOT NULL, "
              "PRIMARY KEY(profile_id, id))",
              {});
}

// The pointer leads into call.demo and is null for an unknown member, so callers test it before
// use.
const Json* rechargeMember(const Call& call, const std::string& vipId)
{
    for (const Json& entry : member(call.demo, "vips"))
        if (ofRechargeCaller(call, entry) && member(member(member(entry, "record"), "vip"), "id") == vipId)
            return &member(member(entry, "record"), "vip");
    return nullptr;
}

// Local time in a fixed-width form without a zone, so that comparing two such texts also compares
// the times.
std::string nowIso()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    return buf;
}

// Every record the caller's company has: {record, detail}, newest first.
std::vector<std::pair<Json, Json>> allRecords(Call& call)
{
    // The queries below fail on a missing table, and a listing may come before any recharge has
    // been made.
    ensureRechargeTables(call.store);
    std::vector<std::pair<Json, Json>> out;
    // The entries are copied, so marking one void below leaves the demo data as it was.
    for (const Json& entry : member(call.demo, "rechargeRecords"))
        if (ofRechargeCaller(call, entry))
            out.emplace_back(member(entry, "record"), member(entry, "detail"));
    for (const Json& row : call.store.query("SELECT record, detail FROM sim_recharge WHERE profile_id = ?",
                                            {call.session->profileId}))
        out.emplace_back(Json::parse(row["record"].get<std::string>()), Json::parse(row["detail"].get<std::string>()));
    // The stored record keeps the "invalid" of 0 it was written with; a void is laid over it at
    // each read. Readers therefore come through here rather than query sim_recharge themselves.
    for (auto& [record, detail] : out)
        if (call.store.queryOne("SELECT id FROM sim_recharge_void WHERE profile_id = ? AND id = ?",
                                {call.session->profileId, record["id"]}))
            record["invalid"] = 1;
    // createTime is compared as text, which gives time order only while demo and stored records
    // share the form nowIso writes.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return member(a.first, "createTime").template get<std::string>()
             > member(b.first, "createTime").template get<std::string>();
    });
    return out;
}

// Brings a record's time to the form the range bounds are compared in: "2024-05-01T09:00:00"
// becomes "2024-05-01 09:00:00". A space sorts before "T", so mixing the two forms would misplace
// times of the same day.
std::string spaced(std::string time)
{
    std::replace(time.begin(), time.end(), 'T', ' ');
    return time;
}

// A strategy must pass both its level list and its store list. An unknown member gets an empty
// list here, whereas the recharge itself refuses one.
Reply rechargeListByVip(Call& call)
{
    const Json body = call.bodyObject();
    const std::string levelId = rechargeText(body, "vipLevelId");
    const std::string otypeId = rechargeText(body, "otypeId");
    if (!rechargeMember(call, rechargeText(body, "vipId")))
        return Reply::ok(Json::array());
    Json out = Json::array();
    for (const Json& s : member(call.demo, "rechargeStrategies"))
        if (ofRechargeCaller(call, s) && listed(member(s, "vipLevelIds"), levelId)
            && listed(member(s, "otypeIds"), otypeId))
            out.push_back(s);
    return Reply::ok(out);
}

// All checks come before the first write of the recharge, so a refused one uses up neither a
// record id nor a payment number.
Reply recharge(Call& call)
{
    const Json body = call.bodyObject();
    const Json* vip = rechargeMember(call, rechargeText(body, "vipId"));
    if (!vip)
        throw Refusal(500, "会员不存在");
    // Only a JSON integer passes: 100 is taken, while 100.0 and "100" are refused.
    const Json& money = member(body, "rechargeMoney");
    if (!money.is_number_integer() || money.get<long long>() <= 0)
        throw Refusal(500, "充值金额必须大于0");
    // Payments in cents, so that 199.99 + 0.01 adds up exactly.
    long long paidCents = 0;
    std::vector<std::string> ways;
    // Each payment is rounded to cents by itself, since 19.99 * 100 comes out just below 1999 in
    // floating point and cutting it off would lose a cent. "150.50" and "49.50" give 15050 + 4950
    // = 20000, matching an amount of 200. Without payments the sum stays 0 and cannot match a
    // positive amount.
    for (const Json& p : member(body, "payment")) {
        const Json& total = member(p, "currencyAtypeTotal");
        if (!total.is_string())
            throw Refusal(500, "付款金额错误");
        paidCents += std::llround(std::atof(total.get<std::string>().c_str()) * 100);
        ways.push_back(member(p, "paywayFullname").is_string() ? member(p, "paywayFullname").get<std::string>() : "");
    }
    if (paidCents != money.get<long long>() * 100)
        throw Refusal(500, "付款金额与充值金额不符");
    if (const auto repeated = repeatedMemberTrade(call, member(body, "payment")))
        throw Refusal(500, "支付单号" + *repeated + "已充值，不能重复充值");
    const std::string rechargeId = rechargeText(body, "rechargeId");
    // An empty id means a recharge without a strategy; a given one must exist for the caller's
    // company.
    if (!rechargeId.empty()) {
        const auto& all = member(call.demo, "rechargeStrategies");
        if (std::none_of(all.begin(), all.end(), [&](const Json& s) {
                return ofRechargeCaller(call, s) && member(s, "id") == rechargeId;
            }))
            throw Refusal(500, "充值方案不存在");
    }

    ensureRechargeTables(call.store);
    // One counter serves all companies. It starts from 0 when unset, so the first id is 975001 and
    // its vchcode V975001. It is saved before the insert, so a failed insert leaves a gap instead
    // of an id used twice.
    const long long seq = std::atoll(call.store.setting("recharge_seq").value_or("0").c_str()) + 1;
    call.store.setSetting("recharge_seq", std::to_string(seq));
    const std::string id = std::to_string(975000 + seq);
    const std::string created = nowIso();

    Json record = Json::object();
    record["id"] = id;
    record["vipId"] = member(*vip, "id");
    record["vchcode"] = "V" + id;
    record["invalid"] = 0;
    record["createTime"] = created;
    record["phone"] = member(*vip, "phone");
    record["vipName"] = member(*vip, "name");
    record["rechargeTotal"] = money;

    Json changes = Json::array();
    // Numbers the entries by their place, "975001-1", "975001-2", and so must run before changes
    // is moved into detail. The typed values used below are 2 for given money, 0 for points and 4
    // for a card, whose cardName carries the request's cardId.
    auto change = [&](int typed, const Json& qty, const Json& cardName) {
        Json c = Json::object();
        c["assertId"] = id + "-" + std::to_string(changes.size() + 1);
        c["typed"] = typed;
        if (typed == 4)
            c["cardType"] = 1;
        c["cardName"] = cardName;
        c["qty"] = qty;
        changes.push_back(std::move(c));
    };
    // Zero or missing money adds no entry, so points given alone become entry 1.
    if (member(body, "giveMoney").is_number() && member(body, "giveMoney").get<double>() > 0)
        change(2, member(body, "giveMoney"), nullptr);
    if (member(body, "score").is_number() && member(body, "score").get<double>() > 0)
        change(0, member(body, "score"), nullptr);
    if (member(body, "cardId").is_string() && member(body, "cardQty").is_number())
        change(4, member(body, "cardQty"), member(body, "cardId"));
    Json goods = Json::array();
    // A null outDetail iterates as empty, so a recharge without goods keeps an empty list.
    for (const Json& line : member(member(body, "goodsBill"), "outDetail")) {
        Json g = Json::object();
        g["ptypeId"] = member(line, "ptypeId");
        g["skuId"] = member(line, "skuId");
        g["unitId"] = member(line, "unitId");
        g["unitName"] = member(line, "unitName");
        g["unitQty"] = member(line, "unitQty");
        g["fullname"] = member(line, "pFullName");
        goods.push_back(std::move(g));
    }
    std::string payment;
    for (const std::string& w : ways)
        payment += (payment.empty() ? "" : "、") + w;
    Json detail = Json::object();
    detail["paymentName"] = payment;
    detail["ofullname"] = "";
    detail["efullname"] = "";
    detail["createEfullname"] = "";
    detail["memo"] = member(body, "memo");
    detail["assertChanges"] = std::move(changes);
    detail["goodsList"] = std::move(goods);
    // Record and detail are kept as JSON text, which allRecords parses back; it sorts by the
    // createTime inside the record, not by the column.
    call.store.run("INSERT INTO sim_recharge(profile_id, id, create_time, record, detail) VALUES(?, ?, ?, ?, ?)",
                   {call.session->profileId, id, created, record.dump(), detail.dump()});
    // Kept last, so that an insert that throws leaves the payment numbers free for another try.
    keepMemberTrades(call, member(body, "payment"), "recharge " + id);
    return Reply::ok(nullptr);
}

// Filters first and pages afterwards, so "total" counts all matching records, not the page. Both
// time bounds are inclusive, and the phone must match in full.
Reply rechargeRecordList(Call& call)
{
    const Json body = call.bodyObject();
    const std::string phone = rechargeText(body, "phone");
    const std::string start = rechargeText(body, "startTime");
    const std::string end = rechargeText(body, "endTime");
    // A missing or non-integer page or size falls back to 1 and 40, but an integer below 1 is
    // refused.
    const long long page = member(body, "page").is_number_integer() ? member(body, "page").get<long long>() : 1;
    const long long size = member(body, "pageSize").is_number_integer() ? member(body, "pageSize").get<long long>() : 40;
    if (page < 1 || size < 1)
        throw Refusal(500, "分页参数错误");
    std::vector<Json> rows;
    for (const auto& [record, detail] : allRecords(call)) {
        const std::string at = spaced(member(record, "createTime").get<std::string>());
        if (!phone.empty() && member(record, "phone") != phone)
            continue;
        if ((!start.empty() && at < start) || (!end.empty() && at > end))
            continue;
        rows.push_back(record);
    }
    Json list = Json::array();
    // Page 2 of 40 covers indexes 40 to 79; a page past the end gives an empty list with the total
    // intact.
    for (long long i = (page - 1) * size; i < static_cast<long long>(rows.size()) && i < page * size; ++i)
        list.push_back(rows[static_cast<std::size_t>(i)]);
    Json data = Json::object();
    data["pageNum"] = page;
    data["pageSize"] = size;
    data["total"] = static_cast<long long>(rows.size());
    data["list"] = std::move(list);
    return Reply::ok(data);
}

Reply rechargeRecordDetail(Call& call)
{
    // The record id is the whole body, as bare text (a JSON text is taken too).
    std::string id = call.request.body;
    // Parsing without exceptions lets bare text through: 975001 parses as a number and is kept as
    // sent, while "975001" in quotes is unwrapped.
    const Json parsed = Json::parse(id.empty() ? "null" : id, nullptr, false);
    if (parsed.is_string())
        id = parsed.get<std::string>();
    if (id.empty())
        throw Refusal(500, "记录id不能为空");
    for (const auto& [record, detail] : allRecords(call))
        if (member(record, "id") == id) {
            // The answer is one flat object: the record without three of its fields, then the
            // detail's fields, which win where a key is in both.
            Json out = record;
            out.erase("phone");
            out.erase("vipName");
            out.erase("rechargeTotal");
            for (const auto& [k, v] : detail.items())
                out[k] = v;
            return Reply::ok(out);
        }
    // An unknown id is answered with null, not refused as in the void.
    return Reply::ok(nullptr);
}

// Only adds a row to sim_recharge_void; the recharge row stays, and so do its payment numbers,
// which remain used. The check of "invalid" also keeps a second void from running into the table's
// primary key.
Reply invalidateRechargeRecord(Call& call)
{
    const Json body = call.bodyObject();
    const std::string id = rechargeText(body, "recordId");
    for (const auto& [record, detail] : allRecords(call))
        if (member(record, "id") == id) {
            if (member(record, "invalid") == 1)
                throw Refusal(500, "该充值记录已作废");
            call.store.run("INSERT INTO sim_recharge_void(profile_id, id) VALUES(?, ?)", {call.session->profileId, id});
            return Reply::ok(true);
        }
    throw Refusal(500, "充值记录不存在");
}

void ensureTradeTable(Store& store)
{
    store.run("CREATE TABLE IF NOT EXISTS sim_member_trade(profile_id TEXT NOT NULL, out_no TEXT NOT NULL, "
              "used_by TEXT NOT NULL, PRIMARY KEY(profile_id, out_no))",
              {});
}

// Payments without an outNo are left out, so two of them never count as a repeat.
std::vector<std::string> tradeNumbersOf(const Json& payments)
{
    std::vector<std::string> out;
    if (!payments.is_array())
        return out;
    for (const Json& p : payments)
        if (member(p, "outNo").is_string() && !member(p, "outNo").get<std::string>().empty())
            out.push_back(member(p, "outNo").get<std::string>());
    return out;
}

} // namespace

// Returns the first number this company has already used, for the caller to name in its refusal.
// It only looks; keepMemberTrades must follow once the order is stored. The setting
// "member_trade_check" at "off" skips the look-up.
std::optional<std::string> repeatedMemberTrade(Call& call, const Json& payments)
{
    if (call.store.setting("member_trade_check").value_or("on") == "off")
        return std::nullopt;
    ensureTradeTable(call.store);
    for (const std::string& outNo : tradeNumbersOf(payments))
        if (call.store.queryOne("SELECT used_by FROM sim_member_trade WHERE profile_id = ? AND out_no = ?",
                                {call.session->profileId, outNo}))
            return outNo;
    return std::nullopt;
}

// Numbers are kept even while the check is off, so they count once it is on again. A repeat can
// arrive in that time, hence the replace: a plain insert would break the primary key. The latest
// use then stands.
void keepMemberTrades(Call& call, const Json& payments, const std::string& use)
{
    ensureTradeTable(call.store);
    for (const std::string& outNo : tradeNumbersOf(payments))
        call.store.run("INSERT OR REPLACE INTO sim_member_trade(profile_id, out_no, used_by) VALUES(?, ?, ?)",
                       {call.session->profileId, outNo, use});
}

// All these handlers read call.session->profileId, so each needs a route that supplies a session.
void addRechargeRoutes(Router& r)
{
    r.tenant("POST", "member/vipRecharge/getRechargeListByVip", rechargeListByVip);
    r.tenant("POST", "member/vipRecharge/recharge", recharge);
    r.tenant("POST", "member/vipRecharge/getRechargeRecordList", rechargeRecordList);
    r.tenant("POST", "member/vipRecharge/getRechargeRecordDetail", rechargeRecordDetail);
    r.tenant("POST", "member/vipRecharge/invalidateRechargeRecord", invalidateRechargeRecord);
}

} // namespace backendsim
