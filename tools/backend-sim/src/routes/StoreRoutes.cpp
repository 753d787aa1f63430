// The stores an employee may sell for, and a store's full record.
#include "routes/Routes.h"

namespace backendsim {

namespace {

// Reads the session's profile and the employee from the path, so an employee of another profile
// gets an empty list, as does one without stores.
Reply storeNameList(Call& call)
{
    const std::string employeeId = call.pathParams["employeeId"];
    const Json rows = call.store.query(
        "SELECT s.info FROM employee_store es JOIN store s ON s.otype_id = es.otype_id "
        "WHERE es.profile_id = ? AND es.etype_id = ? ORDER BY s.otype_id",
        {call.session->profileId, employeeId});
    Json list = Json::array();
    for (const auto& r : rows) {
        // The info column is JSON text. Since info is const, the five keys read below must be in
        // it; a const lookup adds no null for a missing key.
        const Json info = Json::parse(r["info"].get<std::string>());
        Json s = Json::object();
        s["otypeId"] = info["otypeId"];
        s["fullname"] = info["fullname"];
        s["usercode"] = info["usercode"];
        s["address"] = info["address"];
        s["profileId"] = info["profileId"];
        list.push_back(s);
    }
    return Reply::ok(list);
}

Reply fullStoreInfo(Call& call)
{
    // The store id comes as a bare text; a JSON string is taken as well.
    std::string id = call.request.body;
    // Parsing without exceptions lets every form through: 123 becomes "123", a quoted "123" loses
    // its quotes, and text that is not JSON, such as 007, stays as it came.
    Json parsed = Json::parse(id, nullptr, false);
    if (parsed.is_string())
        id = parsed.get<std::string>();
    else if (parsed.is_number_integer())
        id = std::to_string(parsed.get<long long>());
    // The profile is part of the condition, so a store id of another profile is refused like an
    // unknown one.
    auto row = call.store.queryOne("SELECT info FROM store WHERE otype_id = ? AND profile_id = ?",
                                   {id, call.session->profileId});
    if (!row)
        return Reply::refuse(500, "门店不存在");
    return Reply::ok(Json::parse((*row)["info"].get<std::string>()));
}

} // namespace

void addStoreRoutes(Router& r)
{
    r.tenant("GET", "shopsale/store/getStoreNameList/{employeeId}", storeNameList);
    r.tenant("POST", "shopsale/store/getUsingFullStoreInfo", fullStoreInfo);
}

} // namespace backendsim
