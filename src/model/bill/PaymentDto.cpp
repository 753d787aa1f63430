/*
 * Converts one payment of a bill between JSON and a record and computes its amounts on demand. A
 * shared table drives both directions, and some of its entries bend the plain rule: one accepts an
 * amount as text or number, another joins a second key to a member that already has one. Amounts
 * stay texts in the record and are parsed to decimals when a value method asks.
 */
#include "model/bill/PaymentDto.h"

#include "core/MathUtil.h"
#include "model/json/FieldForms.h"

namespace model {

using core::Json;
using namespace fieldforms;

namespace {

// The amount comes as a text or a number and is kept as its text.
QString amountText(const Json& v, std::string_view key)
{
    // Null, booleans, lists and objects are refused, so the dereference below meets just the two
    // kinds that have a text.
    if (!v.is_string() && !v.is_number())
        throw core::JsonReadError("\"" + std::string(key) + "\": expected text or number");
    return *core::lenient::textOf(v);
}

// "payOutNo" is the older name of "outNo": read only when "outNo" gave
// nothing, written with the same value.
constexpr char kPayOutNo[] = "payOutNo";
void readPayOutNo(const Json* v, PaymentDto& p)
{
    // Relies on "outNo" having been read already, so its table entry must stay ahead of this one.
    // With outNo "A1" and payOutNo "B2" the member stays "A1"; with outNo missing it becomes "B2".
    // An empty text in outNo counts as given, because the optional then holds a value.
    if (!p.outNo && v && !v->is_null())
        p.outNo = core::strict::asString(*v, kPayOutNo);
}
Json writePayOutNo(const PaymentDto& p) { return core::jsonOf(p.outNo); }

const auto& paymentFields()
{
    using P = PaymentDto;
    static const auto table = f::table(
        f::field("accountDetailType", &P::accountDetailType), f::field("afullnameCation", &P::afullnameCation),
        f::field("atypeFullName", &P::atypeFullName), f::field("atypeId", &P::atypeId),
        f::field("atypeTotalCation", &P::atypeTotalCation),
        f::field("currencyAtypeTotal", &P::currencyAtypeTotal).with(amountText, textJson),
        f::field("posCurrencyAtypeTotal", &P::posCurrencyAtypeTotal).writeOnly(), f::field("outNo", &P::outNo),
        f::custom<P>(kPayOutNo, readPayOutNo, writePayOutNo), f::field("paywayId", &P::paywayId),
        f::field("paywayName", &P::paywayName), f::field("paywayFullname", &P::paywayFullname),
        f::field("paywayType", &P::paywayType), f::field("payType", &P::payType), f::field("product", &P::product),
        f::field("content", &P::content), f::field("balanceType", &P::balanceType),
        f::field("payOrderNo", &P::payOrderNo));
    return table;
}

} // namespace

PaymentDto PaymentDto::fromMap(const core::Json& map)
{
    return f::readNew<PaymentDto>(paymentFields(), map, "payment", true);
}

core::Json PaymentDto::toJson() const { return f::write(paymentFields(), *this); }

core::Decimal PaymentDto::currencyAtypeTotalValue() const { return core::MathUtil::parseToDecimal(currencyAtypeTotal); }
core::Decimal PaymentDto::posCurrencyAtypeTotalValue() const { return core::MathUtil::parseToDecimal(posCurrencyAtypeTotal); }

} // namespace model
