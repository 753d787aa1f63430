#include "settings/LoginUserModel.h"

namespace settings {

using core::Json;
namespace strict = core::strict;

LoginUserModel LoginUserModel::fromMap(const Json& m)
{
    LoginUserModel r;
    r.company = strict::string(m, "company");
    r.user = strict::string(m, "user");
    r.loginName = strict::string(m, "loginName");
    r.etypeName = strict::string(m, "etypeName");
    r.userCode = strict::string(m, "userCode");
    r.mobile = strict::string(m, "mobile");
    r.isPhoneLogin = strict::boolean(m, "isPhoneLogin");
    r.productId = strict::integer(m, "productId");
    r.authorization = strict::string(m, "authorization");
    r.requestUrl = strict::string(m, "requestUrl");
    r.profileId = strict::string(m, "profileId");
    r.employeeId = strict::string(m, "employeeId");
    r.deploy = strict::string(m, "deploy");
    r.redisWrited = strict::boolean(m, "redisWrited");
    r.serverId = strict::string(m, "serverId");
    r.redisKey = strict::string(m, "redisKey");
    r.adminStatus = strict::boolean(m, "adminStatus");
    r.qxrSessionId = strict::string(m, "qxrSessionId");
    r.loginType = strict::string(m, "loginType");
    r.greyFlag = strict::boolean(m, "greyFlag");
    r.testFlag = strict::boolean(m, "testFlag");
    r.demoFlag = strict::boolean(m, "demoFlag");
    r.startTime = strict::string(m, "startTime");
    r.endTime = strict::string(m, "endTime");
    r.endDate = strict::string(m, "endDate");
    r.weekDays = strict::integer(m, "weekDays");
    return r;
}

Json LoginUserModel::toJson() const
{
    using core::jsonOf;
    Json j = Json::object();
    j["company"] = jsonOf(company);
    j["user"] = jsonOf(user);
    j["loginName"] = jsonOf(loginName);
    j["etypeName"] = jsonOf(etypeName);
    j["userCode"] = jsonOf(userCode);
    j["mobile"] = jsonOf(mobile);
    j["isPhoneLogin"] = jsonOf(isPhoneLogin);
    j["productId"] = jsonOf(productId);
    j["requestUrl"] = jsonOf(requestUrl);
    j["profileId"] = jsonOf(profileId);
    j["employeeId"] = jsonOf(employeeId);
    j["deploy"] = jsonOf(deploy);
    j["redisWrited"] = jsonOf(redisWrited);
    j["serverId"] = jsonOf(serverId);
    j["redisKey"] = jsonOf(redisKey);
    j["adminStatus"] = jsonOf(adminStatus);
    j["qxrSessionId"] = jsonOf(qxrSessionId);
    j["loginType"] = jsonOf(loginType);
    j["greyFlag"] = jsonOf(greyFlag);
    j["testFlag"] = jsonOf(testFlag);
    j["demoFlag"] = jsonOf(demoFlag);
    j["startTime"] = jsonOf(startTime);
    j["endTime"] = jsonOf(endTime);
    j["endDate"] = jsonOf(endDate);
    j["weekDays"] = jsonOf(weekDays);
    return j;
}

bool LoginUserModel::isEmpty() const
{
    return !company && !user && !loginName && !etypeName && !userCode && !pwd && !mobile && !isPhoneLogin
        && !productId && !authorization && !requestUrl && !profileId && !employeeId && !deploy && !redisWrited
        && !serverId && !redisKey && !adminStatus && !qxrSessionId && !loginType && !greyFlag && !testFlag
        && !demoFlag && !startTime && !endTime && !endDate && !weekDays;
}

} // namespace settings
