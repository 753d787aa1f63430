#include "model/bill/PaymentDto.h"

#include "core/MathUtil.h"
#include "model/json/Wire.h"

namespace model {

using namespace wire;

PaymentDto PaymentDto::fromMap(const core::Json& map)
{
    PaymentDto p;
    if (map.is_null())
        return p;
    requireObject(map, "payment");
    p.afullnameCation = optText(map, "afullnameCation");
    p.atypeFullName = optText(map, "atypeFullName");
    p.atypeId = optText(map, "atypeId");
    p.atypeTotalCation = optText(map, "atypeTotalCation");
    if (const core::Json* v = core::find(map, "currencyAtypeTotal"); v && !v->is_null()) {
        if (!v->is_string() && !v->is_number())
            throw core::JsonReadError("\"currencyAtypeTotal\": expected text or number");
        p.currencyAtypeTotal = *anyText(map, "currencyAtypeTotal");
    }
    p.outNo = optText(map, "outNo");
    if (!p.outNo)
        p.outNo = optText(map, "payOutNo");
    p.payOrderNo = optText(map, "payOrderNo");
    p.paywayId = optText(map, "paywayId");
    p.balanceType = optInt(map, "balanceType");
    p.paywayName = optText(map, "paywayName");
    p.paywayFullname = optText(map, "paywayFullname");
    p.paywayType = optInt(map, "paywayType");
    p.payType = optText(map, "payType");
    p.product = optText(map, "product");
    p.content = optText(map, "content");
    p.accountDetailType = optText(map, "accountDetailType");
    return p;
}

core::Json PaymentDto::toJson() const
{
    core::Json j = core::Json::object();
    j["accountDetailType"] = text(accountDetailType);
    j["afullnameCation"] = text(afullnameCation);
    j["atypeFullName"] = text(atypeFullName);
    j["atypeId"] = text(atypeId);
    j["atypeTotalCation"] = text(atypeTotalCation);
    j["currencyAtypeTotal"] = text(currencyAtypeTotal);
    j["posCurrencyAtypeTotal"] = text(posCurrencyAtypeTotal);
    j["outNo"] = text(outNo);
    j["payOutNo"] = text(outNo);
    j["paywayId"] = text(paywayId);
    j["paywayName"] = text(paywayName);
    j["paywayFullname"] = text(paywayFullname);
    j["paywayType"] = integer(paywayType);
    j["payType"] = text(payType);
    j["product"] = text(product);
    j["content"] = text(content);
    j["balanceType"] = integer(balanceType);
    j["payOrderNo"] = text(payOrderNo);
    return j;
}

core::Decimal PaymentDto::currencyAtypeTotalValue() const { return core::MathUtil::parseToDecimal(currencyAtypeTotal); }
core::Decimal PaymentDto::posCurrencyAtypeTotalValue() const { return core::MathUtil::parseToDecimal(posCurrencyAtypeTotal); }

} // namespace model
