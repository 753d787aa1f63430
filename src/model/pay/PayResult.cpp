#include "model/pay/PayResult.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;

namespace {

// The trade result's keys in reading and writing order, with their fields.
template <typename R, typename F>
void eachTradeKey(R& r, F f)
{
    f("resp_code", r.resp_code);
    f("royalty", r.royalty);
    f("channel_flag", r.channel_flag);
    f("sign", r.sign);
    f("result_code", r.result_code);
    f("third_order_id", r.third_order_id);
    f("nonce_str", r.nonce_str);
    f("pay_way", r.pay_way);
    f("leshua_order_id", r.leshua_order_id);
    f("merchant_id", r.merchant_id);
    f("trade_type", r.trade_type);
    f("cost_time", r.cost_time);
    f("sign_type", r.sign_type);
    f("amount", r.amount);
    f("error_msg", r.error_msg);
    f("sub_merchant_id", r.sub_merchant_id);
    f("refund_amount", r.refund_amount);
    f("error_code", r.error_code);
    f("status", r.status);
}

void anyInto(const Json& map, const char* key, Json& field)
{
    if (const Json* v = core::find(map, key); v && !v->is_null())
        field = *v;
}

} // namespace

PayResultDtoTradeResult PayResultDtoTradeResult::fromJson(const Json& map)
{
    PayResultDtoTradeResult r;
    if (!map.is_object())
        return r;
    eachTradeKey(r, [&](const char* key, QString& field) { convertInto(map, key, field); });
    return r;
}

Json PayResultDtoTradeResult::toJson() const
{
    Json j = Json::object();
    eachTradeKey(*this, [&](const char* key, const QString& field) { j[key] = core::sstr(field); });
    return j;
}

std::optional<PayResultDtoTradeResult> PayResultDtoTradeResult::fromText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const auto decoded = core::parseJson(text.toUtf8());
    if (!decoded || !decoded->is_object())
        throw core::JsonReadError("tradeResult: not the text of a JSON object");
    return fromJson(*decoded);
}

PayResultDtoEntity PayResultDtoEntity::fromJson(const Json& map)
{
    PayResultDtoEntity e;
    if (!map.is_object())
        return e;
    convertInto(map, "ordNo", e.ordNo);
    convertInto(map, "ordMctId", e.ordMctId);
    convertInto(map, "ordShopId", e.ordShopId);
    anyInto(map, "ordCurrency", e.ordCurrency);
    convertInto(map, "currencySign", e.currencySign);
    convertInto(map, "pmtTag", e.pmtTag);
    convertInto(map, "pmtName", e.pmtName);
    convertInto(map, "tradeNo", e.tradeNo);
    convertInto(map, "tradeAmount", e.tradeAmount);
    anyInto(map, "tradeQrcode", e.tradeQrcode);
    anyInto(map, "tradeAccount", e.tradeAccount);
    anyInto(map, "tradePayTime", e.tradePayTime);
    convertInto(map, "tradeDiscoutAmount", e.tradeDiscoutAmount);
    convertInto(map, "status", e.status);
    convertInto(map, "outNo", e.outNo);
    convertInto(map, "ordType", e.ordType);
    convertInto(map, "ordName", e.ordName);
    convertInto(map, "addTime", e.addTime);
    anyInto(map, "tradeTime", e.tradeTime);
    anyInto(map, "remark", e.remark);
    convertInto(map, "originalAmount", e.originalAmount);
    convertInto(map, "discountAmount", e.discountAmount);
    convertInto(map, "ignoreAmount", e.ignoreAmount);
    anyInto(map, "originalOrdNo", e.originalOrdNo);
    anyInto(map, "tag", e.tag);
    convertInto(map, "scrId", e.scrId);
    convertInto(map, "shopNo", e.shopNo);
    return e;
}

Json PayResultDtoEntity::toJson() const
{
    Json j = Json::object();
    j["ordNo"] = core::sstr(ordNo);
    j["ordMctId"] = ordMctId;
    j["ordShopId"] = ordShopId;
    j["ordCurrency"] = ordCurrency;
    j["currencySign"] = core::sstr(currencySign);
    j["pmtTag"] = core::sstr(pmtTag);
    j["pmtName"] = core::sstr(pmtName);
    j["tradeNo"] = core::sstr(tradeNo);
    j["tradeAmount"] = tradeAmount;
    j["tradeQrcode"] = tradeQrcode;
    j["tradeAccount"] = tradeAccount;
    j["tradeResult"] = tradeResult ? tradeResult->toJson() : Json(nullptr);
    j["tradePayTime"] = tradePayTime;
    j["tradeDiscoutAmount"] = tradeDiscoutAmount;
    j["status"] = core::sstr(status);
    j["outNo"] = core::sstr(outNo);
    j["ordType"] = ordType;
    j["ordName"] = core::sstr(ordName);
    j["addTime"] = core::sstr(addTime);
    j["tradeTime"] = tradeTime;
    j["remark"] = remark;
    j["originalAmount"] = originalAmount;
    j["discountAmount"] = discountAmount;
    j["ignoreAmount"] = ignoreAmount;
    j["originalOrdNo"] = originalOrdNo;
    j["tag"] = tag;
    j["scrId"] = scrId;
    j["shopNo"] = shopNo;
    j["billSaveResultDto"] = nullptr;
    return j;
}

PayResult PayResult::fromJson(const Json& map)
{
    wire::requireObject(map, "pay result");
    PayResult r;
    r.status = wire::optText(map, "status");
    r.outNo = wire::optText(map, "outNo");
    (void)wire::optBool(map, "successed");
    r.message = wire::optText(map, "message");
    if (const Json* d = wire::optObject(map, "data"))
        r.data = *d;
    if (auto trade = wire::optText(map, "tradeResult"))
        r.tradeResult = PayResultDtoTradeResult::fromText(*trade);
    if (const Json* dto = wire::optObject(map, "resultDTO"))
        r.resultDTO = BillSaveResultDto::fromMap(*dto);
    return r;
}

std::optional<CashBoxPaymentRequestDto> CashBoxPaymentRequestDto::fromMap(const Json& map)
{
    if (map.is_null())
        return std::nullopt;
    wire::requireObject(map, "cash box payment");
    CashBoxPaymentRequestDto c;
    const Json* amount = core::find(map, "amount");
    if (!amount || !amount->is_number_float())
        throw core::JsonReadError("amount: a real number is required");
    c.amount = amount->get<double>();
    c.paymentType = wire::reqInt(map, "paymentType");
    c.cashierId = wire::reqText(map, "cashierId");
    c.etypeId = wire::reqText(map, "etypeId");
    c.otypeId = wire::reqText(map, "otypeId");
    return c;
}

Json CashBoxPaymentRequestDto::toJson() const
{
    Json j = Json::object();
    j["amount"] = amount;
    j["paymentType"] = paymentType;
    j["cashierId"] = core::sstr(cashierId);
    j["etypeId"] = core::sstr(etypeId);
    j["otypeId"] = core::sstr(otypeId);
    return j;
}

} // namespace model
