/*
 * Reads, writes, strips and tests the saved login user. Reading and writing share the one table in
 * userFields(), so which keys exist and which are written back is decided there alone.
 * withoutSecrets() and isEmpty() name the members directly and do not follow that table, so a
 * change of fields has to be carried into them by hand.
 */
#include "settings/LoginUserModel.h"

#include "settings/RecordFields.h"

namespace settings {

using core::Json;
namespace f = core::fields;

namespace {

// The password is never part of the written form nor read from one; the
// token is read (a token payload carries it) but kept out of the written form.
const auto& userFields()
{
    using L = LoginUserModel;
    // 26 rows for the 27 fields: `pwd` has no row, and `authorization` is read but not written,
    // which leaves 25 written keys.
    static const auto table = f::table(
        f::field("company", &L::company),
        f::field("user", &L::user),
        f::field("loginName", &L::loginName),
        f::field("etypeName", &L::etypeName),
        f::field("userCode", &L::userCode),
        f::field("mobile", &L::mobile),
        f::field("isPhoneLogin", &L::isPhoneLogin),
        f::field("productId", &L::productId),
        f::field("authorization", &L::authorization).readOnly(),
        f::field("requestUrl", &L::requestUrl),
        f::field("profileId", &L::profileId),
        f::field("employeeId", &L::employeeId),
        f::field("deploy", &L::deploy),
        f::field("redisWrited", &L::redisWrited),
        f::field("serverId", &L::serverId),
        f::field("redisKey", &L::redisKey),
        f::field("adminStatus", &L::adminStatus),
        f::field("qxrSessionId", &L::qxrSessionId),
        f::field("loginType", &L::loginType),
        f::field("greyFlag", &L::greyFlag),
        f::field("testFlag", &L::testFlag),
        f::field("demoFlag", &L::demoFlag),
        f::field("startTime", &L::startTime),
        f::field("endTime", &L::endTime),
        f::field("endDate", &L::endDate),
        f::field("weekDays", &L::weekDays));
    return table;
}

} // namespace

LoginUserModel LoginUserModel::fromMap(const Json& m) { return fields::readFresh<LoginUserModel>(userFields(), m); }

// The result still carries `qxrSessionId` and `redisKey`; call withoutSecrets() first to have
// those two written as null.
Json LoginUserModel::toJson() const { return f::write(userFields(), *this); }

LoginUserModel LoginUserModel::withoutSecrets() const
{
    LoginUserModel copy = *this;
    copy.pwd.reset();
    copy.authorization.reset();
    copy.qxrSessionId.reset();
    copy.redisKey.reset();
    return copy;
}

// Tests presence, not content: `isPhoneLogin` holding false, `weekDays` holding 0 or `company`
// holding an empty text each make the record non-empty. A field left out of this list could be set
// while the record still counts as nobody logged in.
bool LoginUserModel::isEmpty() const
{
    return !company && !user && !loginName && !etypeName && !userCode && !pwd && !mobile && !isPhoneLogin
        && !productId && !authorization && !requestUrl && !profileId && !employeeId && !deploy && !redisWrited
        && !serverId && !redisKey && !adminStatus && !qxrSessionId && !loginType && !greyFlag && !testFlag
        && !demoFlag && !startTime && !endTime && !endDate && !weekDays;
}

} // namespace settings
