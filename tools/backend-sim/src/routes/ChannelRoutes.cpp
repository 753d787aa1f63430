// The channel order calls of the verification service: the filter choices,
// the order list and one order, the order of a pick-up code, verification,
// delivery by the store and the update of the rows' batch and serial numbers.
// Orders come from the demo data (data/channel.json); what the calls change
// (the states and the rows' batch and serial numbers) is kept in the table
// sim_channel_task and laid over the demo order whenever it is answered.
#include "routes/Routes.h"

#include "Data.h"

#include <ctime>

namespace backendsim {

namespace {

// A refusal inside a good reply: {"success": false, "errMsg": ...}.
Reply channelRefusal(const std::string& message)
{
    Json data = Json::object();
    data["success"] = false;
    data["errMsg"] = message;
    return Reply::ok(data);
}

Reply channelSuccess()
{
    Json data = Json::object();
    data["success"] = true;
    return Reply::ok(data);
}

// "yyyy-MM-dd HH:mm:ss" of now minus `minutes`, shifted by `hours`.
std::string channelTimeText(long long minutes, int hours)
{
    const std::time_t t = std::time(nullptr) - minutes * 60 + hours * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

long long ageOf(const Json& entry)
{
    const Json& age = member(entry, "ageMinutes");
    return age.is_number_integer() ? age.get<long long>() : 0;
}

bool channelVerified(const Json& order)
{
    const Json& state = member(order, "state");
    const Json& fss = member(state, "freightSyncState");
    if (fss == "NOT_NEED")
        return true;
    return (fss == "NONE" || fss == "SUCCESS") && member(state, "processState") == "SENDED";
}

// The order of a demo entry as it stands: its times counted back from now
// (kept in UTC, as the back end keeps them), the kept states and rows laid over.
Json currentOrder(Call& call, const Json& entry)
{
    Json order = member(entry, "order");
    const std::string utc = channelTimeText(ageOf(entry), 0);
    for (const char* key : {"tradeCreateTime", "payTime", "taskCreateTime", "createTime"})
        order[key] = utc;
    const auto kept = call.store.queryOne(
        "SELECT process_state, freight_sync_state, rows FROM sim_channel_task WHERE profile_id = ? AND task_id = ?",
        {call.session->profileId, member(order, "warehouseTaskId")});
    if (!kept)
        return order;
    order["state"]["processState"] = (*kept)["process_state"];
    order["state"]["freightSyncState"] = (*kept)["freight_sync_state"];
    const Json rows = Json::parse((*kept)["rows"].get<std::string>());
    for (Json& row : order["deliverDetail"]) {
        const auto it = rows.find(member(row, "warehouseTaskDetailId").get<std::string>());
        if (it == rows.end())
            continue;
        for (const auto& [k, v] : it->items())
            row[k] = v;
    }
    return order;
}

// The caller's demo entries.
std::vector<const Json*> channelEntries(Call& call)
{
    std::vector<const Json*> out;
    for (const Json& e : member(call.demo, "channelOrders"))
        if (member(e, "profileId") == call.session->profileId)
            out.push_back(&e);
    return out;
}

const Json* entryOfTask(Call& call, const std::string& taskId)
{
    for (const Json* e : channelEntries(call))
        if (member(member(*e, "order"), "warehouseTaskId") == taskId)
            return e;
    return nullptr;
}

// The one task id of a body's "warehouseTaskId" list; "" when it is not a
// list of exactly one non-empty text.
std::string oneTaskId(const Json& list)
{
    if (!list.is_array() || list.size() != 1 || !list[0].is_string())
        return {};
    return list[0].get<std::string>();
}

void keepTask(Call& call, const Json& order, const std::string& processState, const std::string& freightSyncState,
              const Json& rows)
{
    call.store.run("INSERT OR REPLACE INTO sim_channel_task(profile_id, task_id, process_state, freight_sync_state, "
                   "rows) VALUES (?, ?, ?, ?, ?)",
                   {call.session->profileId, member(order, "warehouseTaskId"), processState, freightSyncState,
                    rows.dump()});
}

Json keptRows(Call& call, const std::string& taskId)
{
    const auto kept = call.store.queryOne("SELECT rows FROM sim_channel_task WHERE profile_id = ? AND task_id = ?",
                                          {call.session->profileId, taskId});
    return kept ? Json::parse((*kept)["rows"].get<std::string>()) : Json::object();
}

Reply channelStatus(Call& call)
{
    const Json body = call.bodyObject();
    if (call.text(body, "pageName").empty())
        throw Refusal(500, "pageName 不能为空");
    const Json& choices = member(call.demo, "channelFilterChoices");
    if (member(choices, "profileId") != call.session->profileId)
        return Reply::ok(nullptr); // a company without online shops
    return Reply::ok(member(choices, "choices"));
}

bool inTexts(const Json& list, const Json& value)
{
    if (!list.is_array())
        return true;
    for (const Json& v : list)
        if (v == value)
            return true;
    return false;
}

// The orders of a warehouse in a state, narrowed by the filter, one page of
// them. Times compare in Beijing time, as the till sends them.
Reply channelList(Call& call)
{
    const Json body = call.bodyObject();
    const Json& q = member(body, "queryParams");
    const std::string state = call.text(q, "stateEnum");
    if (state != "WAITE" && state != "DONE")
        throw Refusal(500, "stateEnum 错误");
    const std::string begin = call.text(q, "beginTime");
    const std::string end = call.text(q, "endTime");
    const std::string number = call.text(q, "billNumber");
    const std::string mode = call.text(q, "selfDeliveryModeEnum");
    Json all = Json::array();
    for (const Json* e : channelEntries(call)) {
        const Json order = currentOrder(call, *e);
        const std::string local = channelTimeText(ageOf(*e), 8);
        if (member(order, "ktypeId") != member(q, "ktypeId") || channelVerified(order) != (state == "DONE"))
            continue;
        if ((!begin.empty() && local < begin) || (!end.empty() && local > end))
            continue;
        if (!number.empty() && member(order, "billNumber").get<std::string>().find(number) == std::string::npos)
            continue;
        if (!mode.empty() && member(order, "selfDeliveryMode") != mode)
            continue;
        if (!inTexts(member(q, "eshopType"), member(order, "eshopType")) ||
            !inTexts(member(q, "orgId"), member(order, "onlineEshopId")))
            continue;
        all.push_back(order);
    }
    const auto integerOr = [&](const char* key, long long fallback) {
        const Json& v = member(body, key);
        return v.is_number_integer() ? v.get<long long>() : fallback;
    };
    const long long index = integerOr("pageIndex", 1);
    const long long size = integerOr("pageSize", 15);
    if (index < 1 || size < 1)
        throw Refusal(500, "分页参数错误");
    Json page = Json::array();
    for (long long i = (index - 1) * size; i < index * size && i < static_cast<long long>(all.size()); ++i)
        page.push_back(all[static_cast<size_t>(i)]);
    Json data = Json::object();
    data["total"] = all.size();
    data["list"] = std::move(page);
    return Reply::ok(data);
}

// The orders of the listed task ids.
Reply channelDetail(Call& call)
{
    const Json body = call.bodyObject();
    const Json& ids = member(member(body, "queryParams"), "warehouseTaskId");
    if (!ids.is_array())
        throw Refusal(500, "warehouseTaskId 必须是列表");
    Json out = Json::array();
    for (const Json* e : channelEntries(call))
        if (inTexts(ids, member(member(*e, "order"), "warehouseTaskId")))
            out.push_back(currentOrder(call, *e));
    return Reply::ok(out);
}

// The orders waiting for pick-up under a code; none once verified.
Reply channelByCode(Call& call)
{
    const Json body = call.bodyObject();
    const std::string code = call.text(body, "verificateNumber");
    Json out = Json::array();
    for (const Json* e : channelEntries(call)) {
        if (code.empty() || member(*e, "verificateNumber") != code)
            continue;
        const Json order = currentOrder(call, *e);
        if (!channelVerified(order))
            out.push_back(order);
    }
    return Reply::ok(out);
}

Reply channelVerify(Call& call)
{
    const Json body = call.bodyObject();
    const std::string taskId = oneTaskId(member(body, "warehouseTaskId"));
    if (taskId.empty())
        return channelRefusal("仓库任务不能为空");
    const Json* e = entryOfTask(call, taskId);
    if (!e)
        return channelRefusal("订单不存在");
    const Json order = currentOrder(call, *e);
    if (channelVerified(order))
        return channelRefusal("订单已核销");
    if (member(order, "selfDeliveryMode") != "CUSTOMER_COLLECT")
        return channelRefusal("该订单不是到店自提订单");
    if (call.text(body, "verificateNumber") != member(*e, "verificateNumber"))
        return channelRefusal("核销码错误");
    keepTask(call, order, "SENDED", "SUCCESS", keptRows(call, taskId));
    return channelSuccess();
}

Reply channelLocalSend(Call& call)
{
    const Json body = call.bodyObject();
    const std::string taskId = oneTaskId(member(body, "warehouseTaskId"));
    if (taskId.empty())
        return channelRefusal("仓库任务不能为空");
    const Json* e = entryOfTask(call, taskId);
    if (!e)
        return channelRefusal("订单不存在");
    const Json order = currentOrder(call, *e);
    if (channelVerified(order))
        return channelRefusal("订单已发货");
    const Json& mode = member(order, "selfDeliveryMode");
    if (mode != "INTRA_CITY_DISTRIBUTION" && mode != "DELIVERY_BY_SELF")
        return channelRefusal("该订单不支持系统发货");
    keepTask(call, order, "SENDED", "SUCCESS", keptRows(call, taskId));
    return channelSuccess();
}

// Keeps the batch and serial numbers of the sent rows; every row must be one
// of the order's.
Reply channelUpdateRows(Call& call)
{
    const Json body = call.bodyObject();
    const std::string taskId = call.text(body, "taskId");
    const Json* e = taskId.empty() ? nullptr : entryOfTask(call, taskId);
    if (!e)
        return channelRefusal("订单不存在");
    const Json order = currentOrder(call, *e);
    if (channelVerified(order))
        return channelRefusal("订单已核销,不能修改");
    const Json& details = member(body, "taskDetails");
    if (!details.is_array())
        throw Refusal(500, "taskDetails 必须是列表");
    Json rows = keptRows(call, taskId);
    for (const Json& d : details) {
        const Json& id = member(d, "warehouseTaskDetailId");
        bool known = false;
        for (const Json& row : member(order, "deliverDetail"))
            known = known || member(row, "warehouseTaskDetailId") == id;
        if (!known || !id.is_string())
            return channelRefusal("明细不存在");
        Json kept = Json::object();
        for (const char* key : {"batchno", "batchId", "serialNo"})
            kept[key] = member(d, key);
        rows[id.get<std::string>()] = std::move(kept);
    }
    const Json& state = member(order, "state");
    keepTask(call, order, member(state, "processState").get<std::string>(),
             member(state, "freightSyncState").get<std::string>(), rows);
    return channelSuccess();
}

} // namespace

void createChannelSchema(Store& store)
{
    store.exec(R"SQL(
CREATE TABLE IF NOT EXISTS sim_channel_task(
  profile_id TEXT NOT NULL, task_id TEXT NOT NULL, process_state TEXT, freight_sync_state TEXT,
  rows TEXT NOT NULL DEFAULT '{}', PRIMARY KEY(profile_id, task_id));
)SQL");
}

void addChannelRoutes(Router& r)
{
    r.tenant("POST", "shopsale/verificate/getStatus", channelStatus);
    r.tenant("POST", "shopsale/verificate/queryVerificateHeaderInfo", channelList);
    r.tenant("POST", "shopsale/verificate/queryVerificateBillInfo", channelDetail);
    r.tenant("POST", "shopsale/verificate/queryBillInfoByNumber", channelByCode);
    r.tenant("POST", "shopsale/verificate/doVerificate", channelVerify);
    r.tenant("POST", "shopsale/verificate/verifyWithOrder", channelVerify);
    r.tenant("POST", "shopsale/verificate/doCorviLocalSend", channelLocalSend);
    r.tenant("POST", "shopsale/verificate/updateTaskDetails", channelUpdateRows);
}

} // namespace backendsim
