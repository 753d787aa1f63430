/*
 * Maps the company, login and employee records to JSON and back. Each record has one field table
 * that pairs JSON keys with members, and both its reading and its writing function go through that
 * table, so a field added there takes part in both directions. The tables are built on first use
 * and shared by later calls.
 */
#include "settings/LoginRecords.h"

#include "settings/RecordFields.h"

namespace settings {

using core::Json;
namespace f = core::fields;

namespace {

// No field is marked required here, unlike in the login record's table.
const auto& companyFields()
{
    using C = CompanyDto;
    static const auto table = f::table(
        f::field("companyName", &C::companyName), f::field("loginUserName", &C::loginUserName),
        f::field("password", &C::password), f::field("profileId", &C::profileId),
        f::field("productId", &C::productId), f::field("etypeId", &C::etypeId),
        f::field("registerdate", &C::registerdate), f::field("sign", &C::sign), f::field("loginPhone", &C::loginPhone));
    return table;
}

const auto& loginRecordFields()
{
    using L = LoginRecordDto;
    // The shop, cashier and time keys are required; the employee, shift and client type ones are
    // not.
    static const auto table = f::table(
        f::field("otypeId", &L::otypeId).required(), f::field("etypeId", &L::etypeId),
        f::field("cashierId", &L::cashierId).required(), f::field("loginTime", &L::loginTime).required(),
        f::field("shiftChanged", &L::shiftChanged), f::field("clientType", &L::clientType));
    return table;
}

// In alphabetical order, as the back end sends them.
const auto& employeeFields()
{
    using E = EtypeItemDto;
    // The keys are part of the data format and must keep their spelling, including "stoped",
    // "partypeid" and the mixed case of "loginxEnddate". The member typeid_ has an underscore
    // because typeid is a C++ keyword; its key has none.
    static const auto table = f::table(
        f::field("address", &E::address),
        f::field("birthday", &E::birthday),
        f::field("classed", &E::classed),
        f::field("createTime", &E::createTime),
        f::field("deleted", &E::deleted),
        f::field("dtypeId", &E::dtypeId),
        f::field("dtypeName", &E::dtypeName),
        f::field("email", &E::email),
        f::field("etypeId", &E::etypeId),
        f::field("fullname", &E::fullname),
        f::field("id", &E::id),
        f::field("loginEndTime", &E::loginEndTime),
        f::field("loginPhone", &E::loginPhone),
        f::field("loginStartTime", &E::loginStartTime),
        f::field("loginUser", &E::loginUser),
        f::field("loginUserName", &E::loginUserName),
        f::field("loginxEnddate", &E::loginxEnddate),
        f::field("loginxFriday", &E::loginxFriday),
        f::field("loginxMonday", &E::loginxMonday),
        f::field("loginxSaturday", &E::loginxSaturday),
        f::field("loginxStartdate", &E::loginxStartdate),
        f::field("loginxSunday", &E::loginxSunday),
        f::field("loginxThursday", &E::loginxThursday),
        f::field("loginxTuesday", &E::loginxTuesday),
        f::field("loginxWednesday", &E::loginxWednesday),
        f::field("memo", &E::memo),
        f::field("mobile", &E::mobile),
        f::field("namepy", &E::namepy),
        f::field("partypeid", &E::partypeid),
        f::field("profileId", &E::profileId),
        f::field("rowindex", &E::rowindex),
        f::field("shortname", &E::shortname),
        f::field("stoped", &E::stoped),
        f::field("sysid", &E::sysid),
        f::field("tel", &E::tel),
        f::field("typeid", &E::typeid_),
        f::field("unstoped", &E::unstoped),
        f::field("updateTime", &E::updateTime),
        f::field("usercode", &E::usercode));
    return table;
}

} // namespace

CompanyDto CompanyDto::fromMap(const Json& m) { return fields::readFresh<CompanyDto>(companyFields(), m); }

Json CompanyDto::toJson() const { return f::write(companyFields(), *this); }

// The record is read in full before it is assigned. If reading throws, this object keeps its old
// values; if it succeeds, nothing of the old values is left, even for keys the JSON does not have.
void LoginRecordDto::fromJson(const Json& m) { *this = fields::readFresh<LoginRecordDto>(loginRecordFields(), m); }

Json LoginRecordDto::toJson() const { return f::write(loginRecordFields(), *this); }

// Takes a pointer so that a caller can pass on an employee that is absent.
EtypeItemDto EtypeItemDto::fromMap(const Json* m)
{
    // An absent employee and an explicit null both give a default record, which afterwards cannot
    // be told from one read that way.
    if (!m || m->is_null())
        return EtypeItemDto();
    // Any other kind, such as a list or a text, is refused before the field table is used, and the
    // message names the key at fault.
    if (!m->is_object())
        throw core::JsonReadError("\"employeeInfo\": expected object");
    return fields::readFresh<EtypeItemDto>(employeeFields(), *m);
}

Json EtypeItemDto::toJson() const { return f::write(employeeFields(), *this); }

} // namespace settings
