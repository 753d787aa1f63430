// Login records of a cash register.
#include "routes/Routes.h"

namespace backendsim {

namespace {

Reply insertLoginRecord(Call& call)
{
    const Json body = call.bodyObject();
    const std::string otypeId = call.text(body, "otypeId");
    const std::string cashierId = call.text(body, "cashierId");
    if (otypeId.empty() || cashierId.empty())
        return Reply::refuse(500, "门店或收银机不能为空");
    const long long clientType = body.value("clientType", 0LL);
    const std::string time = beijingNow();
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

Reply updateLoginRecord(Call& call)
{
    const Json body = call.bodyObject();
    const long long changed = call.store.run(
        "UPDATE login_record SET logout_time = ? WHERE id = (SELECT MAX(id) FROM login_record "
        "WHERE profile_id = ? AND otype_id = ? AND cashier_id = ? AND logout_time IS NULL)",
        {beijingNow(), call.session->profileId, call.text(body, "otypeId"), call.text(body, "cashierId")});
    return Reply::ok(changed > 0);
}

} // namespace

void addShiftRoutes(Router& r)
{
    r.tenant("POST", "shopsale/shiftchanges/insertLoginRecord", insertLoginRecord);
    r.tenant("POST", "shopsale/shiftchanges/updateLoginRecord", updateLoginRecord);
}

} // namespace backendsim
