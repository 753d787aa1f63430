// The member calls: tags, levels, rights-card templates, the member search by
// phone and the member by id, and the card templates. Everything is answered
// from the demo data (data/members.json) as read at start; members are seen
// only from the stores listed in their "otypeIds". The registration, the
// points change and the paid-membership calls check what they get and keep
// what later calls need: a registered member is found by phone and by id, a
// renewal leaves its fee record, and an outside payment number pays for one
// member order only.
#include "routes/Routes.h"

#include "Data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace backendsim {

namespace {

// The text of a body value, "" when absent; a Refusal when it is not a text.
std::string memberTextOf(const Json& body, const char* key)
{
    auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw Refusal(500, std::string(key) + " 必须是文本");
    return it->get<std::string>();
}

bool ofCaller(const Call& call, const Json& item) { return member(item, "profileId") == call.session->profileId; }

Reply allTags(Call& call)
{
    Json tags = Json::array();
    for (const Json& t : member(call.demo, "vipTags"))
        if (ofCaller(call, t))
            tags.push_back(t);
    Json data = Json::object();
    data["tags"] = std::move(tags);
    return Reply::ok(data);
}

// Levels not stopped (the till asks with "stoped" 0), of one vipType when
// the body names one.
Reply vipLevelList(Call& call)
{
    const Json body = call.bodyObject();
    const Json vipType = member(body, "vipType");
    Json out = Json::array();
    for (const Json& level : member(call.demo, "vipLevels")) {
        if (member(body, "stoped") == 0 && member(level, "stoped") == true)
            continue;
        if (!vipType.is_null() && member(level, "vipType") != vipType)
            continue;
        out.push_back(level);
    }
    return Reply::ok(out);
}

Reply rightsCardList(Call& call)
{
    Json list = Json::array();
    for (const Json& t : member(call.demo, "rightsCardTemplates"))
        if (ofCaller(call, t))
            list.push_back(t);
    Json data = Json::object();
    data["total"] = list.size();
    data["list"] = std::move(list);
    return Reply::ok(data);
}

bool visibleFrom(const Json& entry, const std::string& otypeId)
{
    for (const Json& id : member(entry, "otypeIds"))
        if (id == otypeId)
            return true;
    return false;
}

void ensureRegisteredTable(Store& store)
{
    store.run("CREATE TABLE IF NOT EXISTS sim_registered_vip(profile_id TEXT NOT NULL, id TEXT NOT NULL, "
              "phone TEXT NOT NULL, otype_ids TEXT NOT NULL, record TEXT NOT NULL, PRIMARY KEY(profile_id, id))",
              {});
}

// The members registered through the simulator, as {otypeIds, record}
// entries like the demo data's.
std::vector<Json> registeredVips(Call& call)
{
    ensureRegisteredTable(call.store);
    std::vector<Json> out;
    for (const Json& row : call.store.query("SELECT otype_ids, record FROM sim_registered_vip WHERE profile_id = ?",
                                            {call.session->profileId})) {
        Json entry = Json::object();
        entry["profileId"] = call.session->profileId;
        entry["otypeIds"] = Json::parse(row["otype_ids"].get<std::string>());
        entry["record"] = Json::parse(row["record"].get<std::string>());
        out.push_back(std::move(entry));
    }
    return out;
}

// The members generated for a long member list (Simulator::seedMembers):
// copies of the first company's first two demo members in turn (a paid one
// with cards, a free one: about 2.5 KB a record), each with an id, phone
// ("136" and eight digits) and name of its own, seen from every store of
// the two.
void appendGeneratedVips(Call& call, std::vector<Json>& out)
{
    const std::optional<std::string> kept = call.store.setting(kGeneratedMembersSetting);
    const long long count = kept ? std::atoll(kept->c_str()) : 0;
    const Json& vips = member(call.demo, "vips");
    if (count <= 0 || vips.size() < 2 || member(vips[0], "profileId") != call.session->profileId)
        return;
    Json stores = Json::array();
    for (size_t t = 0; t < 2; ++t)
        for (const Json& id : member(vips[t], "otypeIds"))
            if (std::find(stores.begin(), stores.end(), id) == stores.end())
                stores.push_back(id);
    out.reserve(out.size() + static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i) {
        Json record = member(vips[static_cast<size_t>(i % 2)], "record");
        char phone[16];
        std::snprintf(phone, sizeof phone, "136%08lld", i % 100000000);
        const std::string id = std::to_string(980000000LL + i);
        const std::string name = "会员" + std::to_string(i + 1);
        Json& vip = record["vip"];
        vip["id"] = id;
        vip["phone"] = phone;
        vip["name"] = name;
        for (const char* list : {"rightCardList", "cardList", "levelCardList"}) {
            auto cards = record.find(list);
            if (cards == record.end() || !cards->is_array())
                continue;
            for (Json& card : *cards) {
                card["vipId"] = id;
                card["vipName"] = name;
                card["vipPhone"] = phone;
            }
        }
        Json entry = Json::object();
        entry["profileId"] = call.session->profileId;
        entry["otypeIds"] = stores;
        entry["record"] = std::move(record);
        out.push_back(std::move(entry));
    }
}

std::vector<Json> allVipEntries(Call& call)
{
    std::vector<Json> out;
    for (const Json& entry : member(call.demo, "vips"))
        if (ofCaller(call, entry))
            out.push_back(entry);
    for (Json& entry : registeredVips(call))
        out.push_back(std::move(entry));
    appendGeneratedVips(call, out);
    return out;
}

std::string simNow(long long addMonths = 0)
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_mon += static_cast<int>(addMonths);
    t = std::mktime(&local);
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// Members by phone: the phone contains the code, or with "fuzzyQuery" false
// equals it. "type" 4 is the till's search; others are refused.
Reply vipByCode(Call& call)
{
    const Json body = call.bodyObject();
    const std::string code = memberTextOf(body, "code");
    const std::string otypeId = memberTextOf(body, "otypeId");
    if (member(body, "type") != 4)
        throw Refusal(500, "查询类型错误");
    const bool exact = member(body, "fuzzyQuery") == false;
    Json out = Json::array();
    for (const Json& entry : allVipEntries(call)) {
        if (!visibleFrom(entry, otypeId))
            continue;
        const Json& record = member(entry, "record");
        const std::string phone = member(member(record, "vip"), "phone").get<std::string>();
        if (exact ? phone == code : phone.find(code) != std::string::npos)
            out.push_back(record);
    }
    return Reply::ok(out);
}

// One member seen from a store; none for an unknown member or a store he
// does not belong to.
Reply vipById(Call& call)
{
    const Json body = call.bodyObject();
    const std::string vipId = memberTextOf(body, "vipId");
    const std::string otypeId = memberTextOf(body, "otypeId");
    for (const Json& entry : allVipEntries(call)) {
        const Json& record = member(entry, "record");
        if (member(member(record, "vip"), "id") == vipId && visibleFrom(entry, otypeId))
            return Reply::ok(record);
    }
    return Reply::ok(nullptr);
}

const Json* templateOf(const Call& call, const Json& id)
{
    for (const Json& t : member(call.demo, "cardTemplates"))
        if (ofCaller(call, t) && member(t, "id") == id)
            return &t;
    return nullptr;
}

// The templates of a list of ids, in the list's order; unknown ids are left out.
Reply cardTemplatesByIds(Call& call)
{
    Json ids = call.request.json();
    if (!ids.is_array())
        throw Refusal(500, "参数必须是模板编号列表");
    Json out = Json::array();
    for (const Json& id : ids)
        if (const Json* t = templateOf(call, id))
            out.push_back(*t);
    return Reply::ok(out);
}

Reply cardTemplateInit(Call& call)
{
    const Json* t = templateOf(call, Json(call.pathParams["id"]));
    return Reply::ok(t ? *t : Json(nullptr));
}

// ---- the stored-value payment password ----
// A member's password digest is the demo record's until the till sets a new
// one (kept in sim_vip_password). The digest is compared as sent: the till
// makes it, the simulator never sees a password.

void ensurePasswordTable(Store& store)
{
    store.run("CREATE TABLE IF NOT EXISTS sim_vip_password(profile_id TEXT NOT NULL, vip_id TEXT NOT NULL, "
              "password TEXT NOT NULL, PRIMARY KEY(profile_id, vip_id))",
              {});
}

const Json* memberEntry(const Call& call, const std::string& vipId)
{
    for (const Json& entry : member(call.demo, "vips"))
        if (ofCaller(call, entry) && member(member(member(entry, "record"), "vip"), "id") == vipId)
            return &entry;
    return nullptr;
}

std::string currentPassword(Call& call, const Json& entry, const std::string& vipId)
{
    ensurePasswordTable(call.store);
    if (auto row = call.store.queryOne("SELECT password FROM sim_vip_password WHERE profile_id = ? AND vip_id = ?",
                                       {call.session->profileId, vipId}))
        return (*row)["password"].get<std::string>();
    const Json pw = member(member(member(entry, "record"), "vip"), "password");
    return pw.is_string() ? pw.get<std::string>() : std::string();
}

bool isDigest(const std::string& text)
{
    return text.size() == 32
        && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// True when the digest is the member's password; an unknown member, or one
// without a password, never passes.
Reply validVipPassword(Call& call)
{
    const Json body = call.bodyObject();
    const std::string vipId = memberTextOf(body, "vipCardId");
    const Json* entry = memberEntry(call, vipId);
    if (!entry)
        return Reply::refuse(500, "会员不存在");
    const std::string stored = currentPassword(call, *entry, vipId);
    return Reply::ok(!stored.empty() && stored == memberTextOf(body, "password"));
}

Reply updateVipPassword(Call& call)
{
    const Json body = call.bodyObject();
    const std::string vipId = memberTextOf(body, "vipCardId");
    const std::string digest = memberTextOf(body, "password");
    if (!memberEntry(call, vipId))
        return Reply::refuse(500, "会员不存在");
    if (!isDigest(digest))
        return Reply::refuse(500, "密码格式错误");
    ensurePasswordTable(call.store);
    call.store.run("INSERT OR REPLACE INTO sim_vip_password(profile_id, vip_id, password) VALUES(?, ?, ?)",
                   {call.session->profileId, vipId, digest});
    Json data = Json::object();
    data["message"] = "支付密码设置成功";
    return Reply::ok(data);
}

// The demo member record of the caller's company, or none.
const Json* demoVip(const Call& call, const std::string& vipId)
{
    const Json* entry = memberEntry(call, vipId);
    return entry ? &member(*entry, "record") : nullptr;
}

std::string phoneKey(const Call& call, const std::string& phone)
{
    return "member_phone_" + call.session->profileId + "_" + phone;
}

// Registers a member (no id) or saves an edit; the member's id. A new member
// needs a phone no other member has and a level; a paid level needs its rule
// and the payment of its price.
Reply addOrEditVip(Call& call)
{
    const Json body = call.bodyObject();
    const std::string phone = memberTextOf(body, "phone");
    if (phone.empty())
        throw Refusal(500, "手机号不能为空");
    const Json id = member(body, "id");
    if (!id.is_null()) {
        if (!id.is_string() || (!demoVip(call, id.get<std::string>())
                                && !call.store.setting("member_id_" + id.get<std::string>())))
            throw Refusal(500, "会员不存在");
        return Reply::ok(id);
    }
    for (const Json& entry : member(call.demo, "vips"))
        if (ofCaller(call, entry) && member(member(member(entry, "record"), "vip"), "phone") == phone)
            throw Refusal(500, "手机号已存在");
    if (call.store.setting(phoneKey(call, phone)))
        throw Refusal(500, "手机号已存在");
    const std::string levelId = memberTextOf(body, "vipLevelId");
    const Json* level = nullptr;
    for (const Json& l : member(call.demo, "vipLevels"))
        if (member(l, "id") == levelId)
            level = &l;
    if (!level)
        throw Refusal(500, "会员等级不存在");
    if (member(*level, "vipType") == 1) {
        const std::string ruleId = memberTextOf(body, "levelRuleId");
        const Json* rule = nullptr;
        for (const Json& r : member(*level, "levelRule"))
            if (member(r, "id") == ruleId)
                rule = &r;
        if (!rule)
            throw Refusal(500, "付费会员定价规则不存在");
        double paid = 0;
        for (const Json& p : member(body, "payment"))
            paid += std::atof(member(p, "currencyAtypeTotal").is_string()
                                  ? member(p, "currencyAtypeTotal").get<std::string>().c_str()
                                  : "0");
        if (paid + 0.005 < member(*rule, "levelPrice").get<double>())
            throw Refusal(500, "付款金额不足");
    }
    if (const auto repeated = repeatedMemberTrade(call, member(body, "payment")))
        throw Refusal(500, "支付单号" + repeated.value() + "已使用");
    const std::string newId = std::to_string(959000 + std::atoll(call.store.setting("member_seq").value_or("0").c_str()) + 1);
    call.store.setSetting("member_seq", std::to_string(std::atoll(call.store.setting("member_seq").value_or("0").c_str()) + 1));
    call.store.setSetting(phoneKey(call, phone), newId);
    call.store.setSetting("member_id_" + newId, phone);
    keepMemberTrades(call, member(body, "payment"), "member " + newId);

    // Found from now on by phone and by id, in the stores it was made for.
    const bool paid = member(*level, "vipType") == 1;
    Json vip = Json::object();
    vip["id"] = newId;
    vip["phone"] = phone;
    vip["name"] = member(body, "name");
    vip["vipLevelId"] = levelId;
    vip["type"] = paid ? 1 : 0;
    vip["validDate"] = nullptr;
    vip["expired"] = false;
    Json levelOf = Json::object();
    levelOf["levelName"] = member(*level, "vipName");
    levelOf["levelId"] = levelId;
    levelOf["vipLevel"] = member(*level, "vipLevel");
    levelOf["vipType"] = paid;
    Json record = Json::object();
    record["vip"] = std::move(vip);
    record["level"] = std::move(levelOf);
    const Json stores = member(body, "otypeIds").is_array() ? member(body, "otypeIds") : Json::array();
    ensureRegisteredTable(call.store);
    call.store.run("INSERT INTO sim_registered_vip(profile_id, id, phone, otype_ids, record) VALUES(?, ?, ?, ?, ?)",
                   {call.session->profileId, newId, phone, stores.dump(), record.dump()});
    return Reply::ok(newId);
}

// One change of a member's points: "score" adds, "deductionScore" takes
// away (no more than the member has).
Reply vipAssertsChange(Call& call)
{
    const Json body = call.bodyObject();
    const Json* vip = demoVip(call, memberTextOf(body, "vipId"));
    if (!vip)
        throw Refusal(500, "会员不存在");
    const Json value = member(body, "value");
    const Json gain = member(value, "score");
    const Json loss = member(value, "deductionScore");
    if (gain.is_number_integer() == loss.is_number_integer())
        throw Refusal(500, "积分参数错误");
    if (loss.is_number_integer()) {
        const Json held = member(member(*vip, "ssVipAsserts"), "score");
        if (loss.get<long long>() <= 0 || loss.get<long long>() > (held.is_number() ? held.get<long long>() : 0))
            throw Refusal(500, "积分不足");
    } else if (gain.get<long long>() <= 0) {
        throw Refusal(500, "积分参数错误");
    }
    return Reply::ok(true);
}

// The rights template of a level, by "?id="; none for a level without one.
Reply cardByLevelId(Call& call)
{
    const auto it = call.request.params.find("id");
    const std::string levelId = it == call.request.params.end() ? std::string() : it->second;
    for (const Json& l : member(call.demo, "vipLevels"))
        if (member(l, "id") == levelId && member(l, "cardTemplateId").is_string())
            if (const Json* t = templateOf(call, member(l, "cardTemplateId")))
                return Reply::ok(*t);
    return Reply::ok(nullptr);
}

void ensureFeeTable(Store& store)
{
    store.run("CREATE TABLE IF NOT EXISTS sim_vip_fee(profile_id TEXT NOT NULL, vip_id TEXT NOT NULL, record TEXT NOT NULL)",
              {});
}

// The paid fees of a member: the demo data's and those of renewals made
// here; the body is the member id as bare text.
Reply feeRecords(Call& call)
{
    const std::string vipId = call.request.body;
    Json out = Json::array();
    for (const Json& r : member(call.demo, "vipFeeRecords"))
        if (member(r, "vipId") == vipId)
            out.push_back(r);
    ensureFeeTable(call.store);
    for (const Json& row : call.store.query("SELECT record FROM sim_vip_fee WHERE profile_id = ? AND vip_id = ? ORDER BY rowid",
                                            {call.session->profileId, vipId}))
        out.push_back(Json::parse(row["record"].get<std::string>()));
    return Reply::ok(out);
}

// A renewal or an upgrade of a known member to a paid level and one of its
// rules.
Reply renewOrUpgrade(Call& call)
{
    const Json body = call.bodyObject();
    if (!demoVip(call, memberTextOf(body, "vipId")))
        throw Refusal(500, "会员不存在");
    const std::string levelId = memberTextOf(body, "levelId");
    const std::string ruleId = memberTextOf(body, "levelRuleId");
    for (const Json& l : member(call.demo, "vipLevels"))
        if (member(l, "id") == levelId && member(l, "vipType") == 1)
            for (const Json& r : member(l, "levelRule"))
                if (member(r, "id") == ruleId) {
                    const Json& payments = member(body, "payment");
                    if (!payments.is_array())
                        throw Refusal(500, "付款信息不能为空");
                    if (const auto repeated = repeatedMemberTrade(call, payments))
                        throw Refusal(500, "支付单号" + repeated.value() + "已使用");
                    // The fee paid, for the rule's months from now.
                    double paid = 0;
                    for (const Json& p : payments)
                        paid += std::atof(member(p, "currencyAtypeTotal").is_string()
                                              ? member(p, "currencyAtypeTotal").get<std::string>().c_str()
                                              : "0");
                    const long long months = member(r, "validity").is_number() ? member(r, "validity").get<long long>() : 0;
                    const long long seq = std::atoll(call.store.setting("fee_seq").value_or("0").c_str()) + 1;
                    call.store.setSetting("fee_seq", std::to_string(seq));
                    Json fee = Json::object();
                    fee["id"] = std::to_string(963000 + seq);
                    fee["vipId"] = memberTextOf(body, "vipId");
                    fee["total"] = paid;
                    fee["startDate"] = simNow();
                    fee["endDate"] = months < 1 ? Json(nullptr) : Json(simNow(months));
                    ensureFeeTable(call.store);
                    call.store.run("INSERT INTO sim_vip_fee(profile_id, vip_id, record) VALUES(?, ?, ?)",
                                   {call.session->profileId, memberTextOf(body, "vipId"), fee.dump()});
                    keepMemberTrades(call, payments, "fee " + fee["id"].get<std::string>());
                    return Reply::ok(nullptr);
                }
    throw Refusal(500, "付费会员定价规则不存在");
}

} // namespace

std::optional<Json> memberRecordById(Call& call, const std::string& vipId)
{
    for (const Json& entry : allVipEntries(call))
        if (member(member(member(entry, "record"), "vip"), "id") == vipId)
            return member(entry, "record");
    return std::nullopt;
}

void addMemberRoutes(Router& r)
{
    r.tenant("POST", "member/vip/addOrEditVip", addOrEditVip);
    r.tenant("POST", "member/vip/vipAssertsChange", vipAssertsChange);
    r.tenant("POST", "member/vipLevel/getCardByLevelId", cardByLevelId);
    r.tenant("POST", "member/vip/selectFeeRecordByVipId", feeRecords);
    r.tenant("POST", "member/vip/renewOrUpgradeSVIP", renewOrUpgrade);
    r.tenant("POST", "member/vip/getAllTags", allTags);
    r.tenant("POST", "member/vipLevel/getVipLevelList", vipLevelList);
    r.tenant("POST", "member/rightscard/getRightsCardList", rightsCardList);
    r.tenant("POST", "member/vip/getVipByCode", vipByCode);
    r.tenant("POST", "member/vip/getVipWithRightsAndOtypeById", vipById);
    r.tenant("POST", "member/cardTemplate/getCardTemplateListByIds", cardTemplatesByIds);
    r.tenant("GET", "member/cardTemplate/getCardTemplateInit/{id}", cardTemplateInit);
    r.tenant("POST", "shopsale/baseInfo/validVipPassword", validVipPassword);
    r.tenant("POST", "shopsale/baseInfo/updateVipPassword", updateVipPassword);
}

} // namespace backendsim
