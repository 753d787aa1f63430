/*
 * Turns the shift handover's JSON into records and back, and derives the takings, the drawer
 * balance and the paid bill count from the statistics. Two ways of reading sit side by side: the
 * statistics fall back to 0 or an empty text, while bill rows, the handover record and the goods
 * report read most of their keys strictly. ShiftChangesDto::fromJson leaves the five way totals at
 * 0, so saleAmount() means something only after ShiftRules::recompute has gone through the bill
 * rows.
 */
#include "checkout/ShiftRecords.h"

#include "core/Json.h"

namespace checkout {

using core::Decimal;
using core::Json;

namespace {

// A statistics amount: a number or a numeric text, 0 when absent or unreadable.
Decimal shiftAmountOr0(const Json& map, std::string_view key)
{
    return core::lenient::decimal(map, key).value_or(Decimal());
}

Json shiftTextJson(const std::optional<QString>& v) { return core::jsonOf(v); }

// A report number: a JSON number is required.
Decimal saleRecordNumber(const Json& map, std::string_view key)
{
    const Json* v = core::find(map, key);
    // Null counts as missing, not as a value of the wrong type. This check and the next must leave
    // by throwing, because v is used below without another test.
    if (!v || v->is_null())
        core::strict::missing(key);
    if (!v->is_number())
        core::strict::typeError(key, "number", *v);
    // A numeric text such as "3" has been refused by now, unlike in shiftAmountOr0, so the result
    // is dereferenced without a further check.
    return *core::decimalOfNumber(*v);
}

} // namespace

AtypeModel AtypeModel::fromJson(const Json& map)
{
    AtypeModel m;
    // An entry that is no object gives an empty model instead of an error, so such an element of
    // multiAtype still takes a place in the list.
    if (!map.is_object())
        return m;
    m.atypeFullName = core::lenient::string(map, "atypeFullName").value_or(QString());
    m.atypeId = core::lenient::string(map, "atypeId").value_or(QString());
    m.total = shiftAmountOr0(map, "total");
    return m;
}

Json AtypeModel::toJson() const
{
    Json j = Json::object();
    j["atypeFullName"] = core::sstr(atypeFullName);
    j["atypeId"] = core::sstr(atypeId);
    j["total"] = core::jsonNumber(total);
    return j;
}

// atypeId, total and billTotal are read leniently, the other keys strictly. The fields stay
// optional because absence has its own meaning later: ShiftRules::recompute treats an absent pay
// state differently from 0, which is unpaid.
ShiftChangesNewDto ShiftChangesNewDto::fromJson(const Json& map)
{
    if (!map.is_object())
        core::strict::typeError("shift row", "object", map);
    ShiftChangesNewDto r;
    r.billNumber = core::strict::string(map, "billNumber");
    r.vchtype = core::strict::integer(map, "vchtype");
    r.payFullName = core::strict::string(map, "payFullName");
    r.atypeId = core::lenient::string(map, "atypeId");
    r.payMethod = core::strict::integer(map, "payMethod");
    r.paywayType = core::strict::integer(map, "paywayType");
    // Amounts are decimal texts; a number is taken as its text.
    r.total = core::lenient::string(map, "total");
    r.billTotal = core::lenient::string(map, "billTotal");
    r.payState = core::strict::integer(map, "payState");
    return r;
}

Json ShiftChangesNewDto::toJson() const
{
    Json j = Json::object();
    j["billNumber"] = shiftTextJson(billNumber);
    j["vchtype"] = core::jsonOf(vchtype);
    j["payFullName"] = shiftTextJson(payFullName);
    j["atypeId"] = shiftTextJson(atypeId);
    j["payMethod"] = core::jsonOf(payMethod);
    j["paywayType"] = core::jsonOf(paywayType);
    j["total"] = shiftTextJson(total);
    j["billTotal"] = shiftTextJson(billTotal);
    j["payState"] = core::jsonOf(payState);
    return j;
}

// The sale, refund and unpaid amounts stay absent and the unpaid counts stay 0 here;
// ShiftRules::recompute sets them.
ShiftChangesDto ShiftChangesDto::fromJson(const Json* data)
{
    ShiftChangesDto d;
    if (!data || !data->is_object())
        return d;
    const Json& m = *data;
    d.shopOrderCount = shiftAmountOr0(m, "shopOrderCount");
    d.returnOrderCount = shiftAmountOr0(m, "returnOrderCount");
    d.exchangeOrderCount = shiftAmountOr0(m, "exchangeOrderCount");
    d.depositAmount = shiftAmountOr0(m, "depositAmount");
    // The wire key differs from the field's name. Both 50 and -50 are stored as 50, because
    // drawerBalance() subtracts the value and a negative one would raise the balance.
    d.cashboxTakeout = shiftAmountOr0(m, "takeoutAmount").abs();
    d.recAmount = shiftAmountOr0(m, "recAmount");
    // The sign is kept as delivered, so code that needs the size, such as drawerBalance(), takes
    // the absolute value itself.
    d.returnBoxAmount = shiftAmountOr0(m, "returnBoxAmount");
    if (const Json* list = core::find(m, "multiAtype"); list && list->is_array())
        for (const Json& e : *list)
            d.multiAtype.push_back(AtypeModel::fromJson(e));
    d.changeTime = core::lenient::string(m, "changeTime").value_or(QString());
    return d;
}

Decimal ShiftChangesDto::saleAmount() const
{
    return cashAtype.total + payAtype.total + transferAtype.total + storedAtype.total + otherAtype.total;
}

// With 500 received, 100 deposited, 30 taken out and a refund amount of -20 or 20, the result is
// 500 + 100 - 30 - 20 = 550.
Decimal ShiftChangesDto::drawerBalance() const
{
    return recAmount + depositAmount - cashboxTakeout - returnBoxAmount.abs();
}

// The cut comes before the addition, so counts of 2.6, 1.6 and 0 give 3, not 4.
long long ShiftChangesDto::paidBillCount() const
{
    return shopOrderCount.toLongLong() + returnOrderCount.toLongLong() + exchangeOrderCount.toLongLong();
}

ShiftChangesRequset ShiftChangesRequset::fromJson(const Json& map)
{
    if (!map.is_object())
        core::strict::typeError("shift record", "object", map);
    // An absent amount reads as 0, while one of the wrong type is an error, so a malformed record
    // is not taken for one with zero amounts.
    const auto amount = [&map](std::string_view key) {
        return core::strict::decimal(map, key).value_or(Decimal());
    };
    ShiftChangesRequset r;
    r.otypeId = core::lenient::string(map, "otypeId");
    r.cashierId = core::lenient::string(map, "cashierId");
    r.startTime = core::strict::string(map, "startTime");
    r.changeTime = core::strict::string(map, "changeTime");
    r.endTime = core::strict::string(map, "endTime");
    r.totalAmount = amount("totalAmount");
    r.cashAmount = amount("cashAmount");
    r.payAmount = amount("payAmount");
    r.transferAmount = amount("transferAmount");
    r.storedAmount = amount("storedAmount");
    r.cashboxDeposit = amount("cashboxDeposit");
    r.cashboxTakeout = amount("cashboxTakeout").abs();
    r.returnAmount = amount("returnAmount");
    // A number of bills, not money: ShiftRules::handoverRecord fills it from the shop count.
    r.saleTotal = core::lenient::integer(map, "saleTotal").value_or(0);
    r.returnTotal = amount("returnTotal");
    r.unPayTotal = core::lenient::integer(map, "unPayTotal").value_or(0);
    r.unPayAmount = amount("unPayAmount");
    r.otherThridAmount = amount("otherThridAmount");
    return r;
}

// saleTotal and unPayTotal go out as plain integers. returnTotal is a count too, but it is held as
// a Decimal and so is written like the amounts.
Json ShiftChangesRequset::toJson() const
{
    Json j = Json::object();
    j["otypeId"] = shiftTextJson(otypeId);
    j["cashierId"] = shiftTextJson(cashierId);
    j["startTime"] = shiftTextJson(startTime);
    j["changeTime"] = shiftTextJson(changeTime);
    j["endTime"] = shiftTextJson(endTime);
    j["totalAmount"] = core::jsonNumber(totalAmount);
    j["cashAmount"] = core::jsonNumber(cashAmount);
    j["payAmount"] = core::jsonNumber(payAmount);
    j["transferAmount"] = core::jsonNumber(transferAmount);
    j["storedAmount"] = core::jsonNumber(storedAmount);
    j["cashboxDeposit"] = core::jsonNumber(cashboxDeposit);
    j["cashboxTakeout"] = core::jsonNumber(cashboxTakeout);
    j["returnAmount"] = core::jsonNumber(returnAmount);
    j["saleTotal"] = saleTotal;
    j["returnTotal"] = core::jsonNumber(returnTotal);
    j["unPayTotal"] = unPayTotal;
    j["unPayAmount"] = core::jsonNumber(unPayAmount);
    j["otherThridAmount"] = core::jsonNumber(otherThridAmount);
    return j;
}

ShiftChangesSaleRecord ShiftChangesSaleRecord::fromJson(const Json& map)
{
    ShiftChangesSaleRecord r;
    // Null has to be tested first, since the type check below would reject it.
    if (map.is_null())
        return r;
    if (!map.is_object())
        core::strict::typeError("sale record", "object", map);
    r.fullname = core::strict::string(map, "fullname").value_or(QString());
    r.usercode = core::strict::string(map, "usercode").value_or(QString());
    r.propNames = core::strict::string(map, "propNames").value_or(QString());
    r.fullbarcode = core::strict::string(map, "fullbarcode").value_or(QString());
    r.saleNum = saleRecordNumber(map, "saleNum");
    r.saleTotal = saleRecordNumber(map, "saleTotal");
    r.returnNum = saleRecordNumber(map, "returnNum");
    r.returnTotal = saleRecordNumber(map, "returnTotal");
    r.actualSaleNum = saleRecordNumber(map, "actualSaleNum");
    r.actualSaleTotal = saleRecordNumber(map, "actualSaleTotal");
    // Scaled once, here: ShiftSaleReport::cells only appends the percent sign, and sorting by rate
    // compares these percentages.
    r.returnRate = saleRecordNumber(map, "returnRate") * Decimal::parseOr0("100");
    return r;
}

} // namespace checkout
