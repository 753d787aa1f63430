// Version and employee, permissions and configuration, the back-office
// login link, the till's error log and the current version of the till.
#include "routes/Routes.h"

namespace backendsim {

namespace {

// Reads a column holding JSON text. The column must be in the row, as the const lookup needs it. A
// column that is not a string gives null, and text that does not parse gives a discarded value
// instead of an exception, so callers that add keys must test is_object() first.
Json parsedColumn(const Json& row, const char* column)
{
    if (!row[column].is_string())
        return nullptr;
    return Json::parse(row[column].get<std::string>(), nullptr, false);
}

// The employee record of the version reply: 39 keys in alphabetical order.
Json employeeInfo(Call& call)
{
    // The employee and the account are looked up apart, because an employee may have no login:
    // then loginUser is false and loginUserName null. Without an employee row the whole record is
    // null.
    auto e = call.store.queryOne("SELECT * FROM employee WHERE profile_id = ? AND etype_id = ?",
                                 {call.session->profileId, call.session->employeeId});
    auto acc = call.store.queryOne("SELECT user FROM account WHERE profile_id = ? AND etype_id = ?",
                                   {call.session->profileId, call.session->employeeId});
    if (!e)
        return nullptr;
    Json j = Json::object();
    j["address"] = nullptr;
    j["birthday"] = nullptr;
    j["classed"] = false;
    j["createTime"] = "2024-01-01 09:00:00";
    j["deleted"] = false;
    j["dtypeId"] = "0";
    j["dtypeName"] = nullptr;
    j["email"] = nullptr;
    j["etypeId"] = (*e)["etype_id"];
    j["fullname"] = (*e)["fullname"];
    j["id"] = (*e)["etype_id"];
    j["loginEndTime"] = nullptr;
    j["loginPhone"] = (*e)["mobile"];
    j["loginStartTime"] = nullptr;
    j["loginUser"] = acc.has_value();
    j["loginUserName"] = acc ? (*acc)["user"] : Json(nullptr);
    j["loginxEnddate"] = nullptr;
    j["loginxFriday"] = true;
    j["loginxMonday"] = true;
    j["loginxSaturday"] = true;
    j["loginxStartdate"] = nullptr;
    j["loginxSunday"] = true;
    j["loginxThursday"] = true;
    j["loginxTuesday"] = true;
    j["loginxWednesday"] = true;
    j["memo"] = nullptr;
    j["mobile"] = (*e)["mobile"];
    j["namepy"] = nullptr;
    j["partypeid"] = "00000";
    j["profileId"] = call.session->profileId;
    j["rowindex"] = "0";
    j["shortname"] = nullptr;
    j["stoped"] = false;
    j["sysid"] = "0";
    j["tel"] = nullptr;
    j["typeid"] = "00001";
    j["unstoped"] = true;
    j["updateTime"] = "2024-01-01 09:00:00";
    j["usercode"] = (*e)["usercode"];
    return j;
}

// Loads the company of the session's profile. A missing one ends the request by throwing Refusal,
// so the callers use the row without a test.
Json companyRow(Call& call)
{
    auto c = call.store.queryOne("SELECT * FROM company WHERE profile_id = ?", {call.session->profileId});
    if (!c)
        throw Refusal(500, "企业不存在");
    return *c;
}

// Joins the company's stored version record with the employee record. Either may be null while the
// reply is still ok.
Reply moduleSwitchAndVersion(Call& call)
{
    const Json c = companyRow(call);
    Json data = Json::object();
    data["versionInfo"] = parsedColumn(c, "version_info");
    data["employeeInfo"] = employeeInfo(call);
    return Reply::ok(data);
}

// The company's version record, the one the login's version reply carries.
Reply appVersion(Call& call) { return Reply::ok(parsedColumn(companyRow(call), "version_info")); }

// Builds the reply from the company row: permissions go out as stored, while the configuration
// gets the current employee added.
Reply permission(Call& call)
{
    const Json c = companyRow(call);
    Json config = parsedColumn(c, "system_config");
    // Only an object can take the userInfo key; a configuration that is null or did not parse is
    // passed on without it.
    if (config.is_object()) {
        auto e = call.store.queryOne("SELECT * FROM employee WHERE profile_id = ? AND etype_id = ?",
                                     {call.session->profileId, call.session->employeeId});
        Json user = Json::object();
        user["id"] = call.session->employeeId;
        // The id comes from the session, so userInfo still names the employee when the row is
        // missing; only the name and code turn null.
        user["fullname"] = e ? (*e)["fullname"] : Json(nullptr);
        user["usercode"] = e ? (*e)["usercode"] : Json(nullptr);
        config["userInfo"] = user;
    }
    Json data = Json::object();
    data["permissions"] = parsedColumn(c, "permissions");
    data["qiniuConfigDTO"] = {{"domain", call.selfUrl + "/images"}, {"region", "sim"}, {"thumbnailCode", "?thumbnail=1"}};
    data["systemConfig"] = config;
    data["menus"] = Json::array();
    return Reply::ok(data);
}

// Both values are made for this reply: the address hangs on call.selfUrl, and each call draws
// another token, which is not stored here.
Reply registerLoginUsing(Call& call)
{
    Json data = Json::object();
    data["loginUrl"] = call.selfUrl + "/backoffice/";
    data["accessToken"] = randomHex(16);
    return Reply::ok(data);
}

// Keeps the body as raw text without parsing it, so a log that is not valid JSON is stored too.
Reply addPosErrorLog(Call& call)
{
    call.store.run("INSERT INTO error_log(profile_id, etype_id, body, received_at) VALUES(?, ?, ?, ?)",
                   {call.session->profileId, call.session->employeeId, call.request.body, beijingNow()});
    return Reply::ok(true);
}

} // namespace

// The handlers that read call.session do so without testing it, so they rely on being registered
// through tenant, which must supply a session.
void addSystemConfigRoutes(Router& r)
{
    r.tenant("GET", "shopsale/systemConfig/getModelSwitchAndVersion", moduleSwitchAndVersion);
    r.tenant("GET", "shopsale/systemConfig/getPermission", permission);
    r.tenant("GET", "shopsale/systemConfig/registerLoginUsing", registerLoginUsing);
    r.tenant("POST", "shopsale/systemConfig/addPosErrorLog", addPosErrorLog);
    r.tenant("GET", "shopsale/appVersion/getAppVersion", appVersion);
}

} // namespace backendsim
