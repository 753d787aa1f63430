#include "settings/LoginRecords.h"

namespace settings {

using core::Json;
using core::jsonOf;
namespace strict = core::strict;

namespace {
Json anyValue(const Json& m, const char* key)
{
    const Json* v = core::find(m, key);
    return v ? *v : Json(nullptr);
}
} // namespace

CompanyDto CompanyDto::fromMap(const Json& m)
{
    CompanyDto r;
    r.companyName = strict::string(m, "companyName");
    r.loginUserName = strict::string(m, "loginUserName");
    r.password = anyValue(m, "password");
    r.profileId = strict::string(m, "profileId");
    r.productId = strict::integer(m, "productId");
    r.etypeId = strict::string(m, "etypeId");
    r.registerdate = strict::string(m, "registerdate");
    r.sign = strict::string(m, "sign");
    r.loginPhone = anyValue(m, "loginPhone");
    return r;
}

Json CompanyDto::toJson() const
{
    Json j = Json::object();
    j["companyName"] = jsonOf(companyName);
    j["loginUserName"] = jsonOf(loginUserName);
    j["password"] = password;
    j["profileId"] = jsonOf(profileId);
    j["productId"] = jsonOf(productId);
    j["etypeId"] = jsonOf(etypeId);
    j["registerdate"] = jsonOf(registerdate);
    j["sign"] = jsonOf(sign);
    j["loginPhone"] = loginPhone;
    return j;
}

void LoginRecordDto::fromJson(const Json& m)
{
    auto required = [&m](const char* key) {
        auto v = strict::string(m, key);
        if (!v)
            throw core::JsonReadError(std::string("\"") + key + "\": required text missing");
        return v;
    };
    LoginRecordDto r;
    r.otypeId = required("otypeId");
    r.etypeId = strict::string(m, "etypeId").value_or(QStringLiteral("0"));
    r.cashierId = required("cashierId");
    r.loginTime = required("loginTime");
    r.shiftChanged = strict::integer(m, "shiftChanged").value_or(0);
    r.clientType = strict::integer(m, "clientType").value_or(0);
    *this = r;
}

Json LoginRecordDto::toJson() const
{
    Json j = Json::object();
    j["otypeId"] = jsonOf(otypeId);
    j["etypeId"] = etypeId.toStdString();
    j["cashierId"] = jsonOf(cashierId);
    j["loginTime"] = jsonOf(loginTime);
    j["shiftChanged"] = shiftChanged;
    j["clientType"] = clientType;
    return j;
}

#define ETYPE_FIELDS(X)                                                                                            \
    X(address, "address", string) X(birthday, "birthday", string) X(classed, "classed", boolean) X(createTime, "createTime", string) X(deleted, "deleted", boolean)          \
    X(dtypeId, "dtypeId", string) X(dtypeName, "dtypeName", string) X(email, "email", string) X(etypeId, "etypeId", string) X(fullname, "fullname", string)               \
    X(id, "id", string) X(loginEndTime, "loginEndTime", string) X(loginPhone, "loginPhone", string) X(loginStartTime, "loginStartTime", string) X(loginUser, "loginUser", boolean)   \
    X(loginUserName, "loginUserName", string) X(loginxEnddate, "loginxEnddate", string) X(loginxFriday, "loginxFriday", boolean) X(loginxMonday, "loginxMonday", boolean)           \
    X(loginxSaturday, "loginxSaturday", boolean) X(loginxStartdate, "loginxStartdate", string) X(loginxSunday, "loginxSunday", boolean) X(loginxThursday, "loginxThursday", boolean)     \
    X(loginxTuesday, "loginxTuesday", boolean) X(loginxWednesday, "loginxWednesday", boolean) X(memo, "memo", string) X(mobile, "mobile", string) X(namepy, "namepy", string)     \
    X(partypeid, "partypeid", string) X(profileId, "profileId", string) X(rowindex, "rowindex", string) X(shortname, "shortname", string) X(stoped, "stoped", boolean)         \
    X(sysid, "sysid", string) X(tel, "tel", string) X(typeid_, "typeid", string) X(unstoped, "unstoped", boolean) X(updateTime, "updateTime", string)                  \
    X(usercode, "usercode", string)

EtypeItemDto EtypeItemDto::fromMap(const Json* m)
{
    EtypeItemDto r;
    if (!m || m->is_null())
        return r;
    if (!m->is_object())
        throw core::JsonReadError("\"employeeInfo\": expected object");
#define READ(member, key, kind) r.member = strict::kind(*m, key);
    ETYPE_FIELDS(READ)
#undef READ
    return r;
}

Json EtypeItemDto::toJson() const
{
    Json j = Json::object();
#define WRITE(member, key, kind) j[key] = jsonOf(member);
    ETYPE_FIELDS(WRITE)
#undef WRITE
    return j;
}

} // namespace settings
