/*
 * Reads payment replies and reads or writes cash box payments through key tables, with three
 * degrees of strictness. The trade result and the order entity convert what they can and take
 * anything but an object as empty. The pay result checks the types of its values, and the cash box
 * payment demands all its keys. Inside a pay result the trade result arrives as JSON text, so it
 * is parsed a second time and then goes through the same reader as a decoded object.
 */
#include "model/pay/PayResult.h"

#include "core/Fields.h"

namespace model {

using core::Json;
namespace f = core::fields;

namespace {

// Every value converted to text where it can be.
const auto& tradeFields()
{
    using T = PayResultDtoTradeResult;
    static const auto table = f::table(
        converted("resp_code", &T::resp_code), converted("royalty", &T::royalty),
        converted("channel_flag", &T::channel_flag), converted("sign", &T::sign),
        converted("result_code", &T::result_code), converted("third_order_id", &T::third_order_id),
        converted("nonce_str", &T::nonce_str), converted("pay_way", &T::pay_way),
        converted("leshua_order_id", &T::leshua_order_id), converted("merchant_id", &T::merchant_id),
        converted("trade_type", &T::trade_type), converted("cost_time", &T::cost_time),
        converted("sign_type", &T::sign_type), converted("amount", &T::amount), converted("error_msg", &T::error_msg),
        converted("sub_merchant_id", &T::sub_merchant_id), converted("refund_amount", &T::refund_amount),
        converted("error_code", &T::error_code), converted("status", &T::status));
    return table;
}

// Values converted where they can be; the values of some keys are kept as
// they came. The trade result is set by the status query and never read
// here; "billSaveResultDto" is always written null.
const auto& entityFields()
{
    using E = PayResultDtoEntity;
    // An entity that goes through toJson and back through fromJson comes out without its trade
    // result, because that key is skipped on reading.
    static const auto table = f::table(
        converted("ordNo", &E::ordNo), converted("ordMctId", &E::ordMctId), converted("ordShopId", &E::ordShopId),
        f::field("ordCurrency", &E::ordCurrency), converted("currencySign", &E::currencySign),
        converted("pmtTag", &E::pmtTag), converted("pmtName", &E::pmtName), converted("tradeNo", &E::tradeNo),
        converted("tradeAmount", &E::tradeAmount), f::field("tradeQrcode", &E::tradeQrcode),
        f::field("tradeAccount", &E::tradeAccount), f::field("tradeResult", &E::tradeResult).writeOnly(),
        f::field("tradePayTime", &E::tradePayTime), converted("tradeDiscoutAmount", &E::tradeDiscoutAmount),
        converted("status", &E::status), converted("outNo", &E::outNo), converted("ordType", &E::ordType),
        converted("ordName", &E::ordName), converted("addTime", &E::addTime), f::field("tradeTime", &E::tradeTime),
        f::field("remark", &E::remark), converted("originalAmount", &E::originalAmount),
        converted("discountAmount", &E::discountAmount), converted("ignoreAmount", &E::ignoreAmount),
        f::field("originalOrdNo", &E::originalOrdNo), f::field("tag", &E::tag), converted("scrId", &E::scrId),
        converted("shopNo", &E::shopNo),
        f::custom<E>("billSaveResultDto", nullptr, [](const E&) { return Json(nullptr); }));
    return table;
}

// A generated reader: anything but an object gives the defaults.
template <class R, class Table>
R readGenerated(const Table& table, const Json& map)
{
    R r;
    // Null, a text or an array does not fail; the caller gets the same result as for {}.
    if (map.is_object())
        f::read(table, map, r);
    return r;
}

} // namespace

PayResultDtoTradeResult PayResultDtoTradeResult::fromJson(const Json& map)
{
    return readGenerated<PayResultDtoTradeResult>(tradeFields(), map);
}

Json PayResultDtoTradeResult::toJson() const { return f::write(tradeFields(), *this); }

std::optional<PayResultDtoTradeResult> PayResultDtoTradeResult::fromText(const QString& text)
{
    // An empty text means no trade result at all, while "{}" gives one with its fields at their
    // defaults.
    if (text.isEmpty())
        return std::nullopt;
    const auto decoded = core::parseJson(text.toUtf8());
    // Stricter than fromJson, which would take an array or a number as an empty trade result: here
    // "[]", "5" and "null" fail just as broken JSON does. The test also guards the dereference
    // below.
    if (!decoded || !decoded->is_object())
        throw core::JsonReadError("tradeResult: not the text of a JSON object");
    return fromJson(*decoded);
}

PayResultDtoEntity PayResultDtoEntity::fromJson(const Json& map)
{
    return readGenerated<PayResultDtoEntity>(entityFields(), map);
}

Json PayResultDtoEntity::toJson() const { return f::write(entityFields(), *this); }

namespace {

// These two keys are named once because the table and the error text of the readers must use the
// same spelling.
constexpr char kSuccessed[] = "successed";
constexpr char kTradeResult[] = "tradeResult";

// Checked, then dropped: the status says whether the payment went through.
void checkSuccessed(const Json* v, PayResult&)
{
    // Missing and null pass, but a value that is no boolean fails the whole reply even though
    // nothing is stored from it.
    if (v && !v->is_null())
        core::strict::asBoolean(*v, kSuccessed);
}

// The trade result comes as the text of a JSON object.
void readTradeResult(const Json* v, PayResult& r)
{
    // The value must be a text, so an object put here directly is refused. Missing, null and the
    // empty text all end as no trade result.
    if (v && !v->is_null())
        r.tradeResult = PayResultDtoTradeResult::fromText(core::strict::asString(*v, kTradeResult));
}

// The value stays raw JSON for the caller to read, but only an object gets through.
Json objectValue(const Json& v, std::string_view key) { return core::strict::asObject(v, key); }

} // namespace

PayResult PayResult::fromJson(const Json& map)
{
    // The writers are null because a pay result is only read; writing it would need them first.
    // The two custom entries stand for keys whose value does not go straight into a member: one is
    // only checked, the other is parsed from text.
    static const auto table = f::table(
        f::field("status", &PayResult::status), f::field("outNo", &PayResult::outNo),
        f::custom<PayResult>(kSuccessed, checkSuccessed, nullptr), f::field("message", &PayResult::message),
        f::field("data", &PayResult::data).with(objectValue, nullptr),
        f::custom<PayResult>(kTradeResult, readTradeResult, nullptr),
        f::field("resultDTO", &PayResult::resultDTO).with(f::objectRecord<BillSaveResultDto>, nullptr));
    return f::readNew<PayResult>(table, map, "pay result");
}

namespace {

constexpr char kAmount[] = "amount";

// The amount must come as a real number (50.0, not 50).
void readAmount(const Json* v, CashBoxPaymentRequestDto& c)
{
    // The parser stores 50 as an integer and 50.0 as a float, so 50 is refused although a double
    // could hold it. A missing or null amount fails here too, which makes the key required like
    // the other four.
    if (!v || !v->is_number_float())
        throw core::JsonReadError(std::string(kAmount) + ": a real number is required");
    c.amount = v->get<double>();
}

const auto& cashBoxFields()
{
    using C = CashBoxPaymentRequestDto;
    // The amount is written from a double, so it stays a real number: 50 goes out as 50.0, which
    // readAmount accepts again. Writing it as an integer would break that round trip.
    static const auto table = f::table(
        f::custom<C>(kAmount, readAmount, [](const C& c) { return Json(c.amount); }),
        f::field("paymentType", &C::paymentType).required(), f::field("cashierId", &C::cashierId).required(),
        f::field("etypeId", &C::etypeId).required(), f::field("otypeId", &C::otypeId).required());
    return table;
}

} // namespace

std::optional<CashBoxPaymentRequestDto> CashBoxPaymentRequestDto::fromMap(const Json& map)
{
    // Null means there is no payment and gives none. An empty object is not treated that way: it
    // goes on to the table and fails on its missing keys.
    if (map.is_null())
        return std::nullopt;
    return f::readNew<CashBoxPaymentRequestDto>(cashBoxFields(), map, "cash box payment");
}

Json CashBoxPaymentRequestDto::toJson() const { return f::write(cashBoxFields(), *this); }

} // namespace model
