#include "model/goodsbill/GoodsBillDto.h"

#include "core/BaseTypeUtil.h"
#include "model/json/Wire.h"

namespace model {

using core::Decimal;
using core::Json;
using namespace wire;

namespace {

std::vector<GoodsDetailDto> readLines(const Json& map, std::string_view key)
{
    std::vector<GoodsDetailDto> lines;
    if (const Json* a = optArray(map, key)) {
        lines.reserve(a->size());
        for (const Json& item : *a) {
            requireObject(item, key);
            lines.push_back(GoodsDetailDto::fromMap(item));
        }
    }
    return lines;
}

Json writeLines(const std::vector<GoodsDetailDto>& lines)
{
    Json a = Json::array();
    for (const GoodsDetailDto& line : lines)
        a.push_back(line.toJson());
    return a;
}

std::vector<FeeDto> readFees(const Json* a)
{
    std::vector<FeeDto> fees;
    if (a)
        for (const Json& item : *a)
            fees.push_back(FeeDto::fromMap(item)); // null gives an empty fee
    return fees;
}

} // namespace

GoodsBillDto GoodsBillDto::fromMap(const Json& map)
{
    GoodsBillDto b;
    b.readHead(map);

    b.payState = optText(map, "payState");
    b.couponMemo = textOr(map, "couponMemo", QString());
    b.lastSaleBackBill = boolOr(map, "lastSaleBackBill", false);
    if (const Json* p = core::find(map, "preferentialTotal"); p && !p->is_null()) {
        const QString text = core::BaseTypeUtil::textOf(*p);
        auto value = Decimal::parse(text);
        if (!value)
            throw core::JsonReadError("preferentialTotal: not a number: " + text.toStdString());
        b.preferentialTotal = *value;
    }
    b.payOutNo = optText(map, "payOutNo");
    b.giftCouponListOld = readLines(map, "giftCouponListOld");
    if (const Json* a = optArray(map, "giftCouponList"))
        for (const Json& item : *a)
            b.giftCouponList.push_back(CouponGift::fromMap(item));
    if (const Json* a = optArray(map, "promotionGiftRecord")) {
        std::vector<PromotionGiftRecord> records;
        for (const Json& item : *a)
            records.push_back(PromotionGiftRecord::fromMap(item));
        b.promotionGiftRecord = std::move(records);
    }
    b.preferentialHelp = PreferentialMap::fromMap(any(map, "preferentialHelp"));
    b.discountPreferential = textOr(map, "discountPreferential", QStringLiteral("0"));
    b.currencyBuyerFreightFee = any(map, "currencyBuyerFreightFee");
    b.currencyDepositTotal = optInt(map, "currencyDepositTotal");
    b.fee = readFees(optArray(map, "fee"));
    b.inDetail = readLines(map, "inDetail");
    b.kfullname2 = optText(map, "kfullname2");
    b.ktypeId2 = optText(map, "ktypeId2");
    b.outDetail = readLines(map, "outDetail");
    if (const Json* a = optArray(map, "sourcePayment"))
        for (const Json& item : *a)
            b.sourcePayment.push_back(PaymentDto::fromMap(item));
    b.paymentType = optText(map, "paymentType");
    b.queryPostState = optInt(map, "queryPostState");
    // Real numbers; a whole number is taken as well (and goes back as real).
    b.arTotal = optNum(map, "arTotal");
    b.apTotal = optNum(map, "apTotal");
    {
        const Json* c = core::find(map, "complexFee");
        b.complexFee = readFees(c && c->is_array() ? c : nullptr);
    }
    b.autoShareFreightfeeTotal = optText(map, "autoShareFreightfeeTotal");
    b.autoShareFeeTotal = optText(map, "autoShareFeeTotal");
    b.cashBoxPayment = CashBoxPaymentRequestDto::fromMap(any(map, "cashBoxPayment"));
    b.backScoreGrowth = boolOr(map, "backScoreGrowth", false);
    if (const Json* a = optArray(map, "promotionHints")) {
        std::vector<PromotionHints> hints;
        for (const Json& item : *a)
            hints.push_back(PromotionHints::fromMap(item));
        b.promotionHints = std::move(hints);
    }
    b.currencyPtypePreferentialTotal = numOr(map, "currencyPtypePreferentialTotal", Decimal(0));
    b.currencyGivePreferentialTotal = numOr(map, "currencyGivePreferentialTotal", Decimal(0));
    b.originalTotal = numOr(map, "originalTotal", Decimal(0));
    b.originalCurrencyGivePreferentialTotal = numOr(map, "originalCurrencyGivePreferentialTotal", Decimal(0));
    return b;
}

Json GoodsBillDto::toJson() const
{
    // Head keys that this list names again ("tips", "afullname" ... "vipBillInfo",
    // "currencyAdvanceTotal") keep their place and their head form; the
    // shared fields are written again with the same value.
    Json j = AbstractBillDto::toJson();
    j["isProperty"] = false;
    put(j, "payState", payState);
    put(j, "couponMemo", couponMemo);
    put(j, "tips", tips);
    put(j, "lastSaleBackBill", lastSaleBackBill);
    j["preferentialTotal"] = preferentialTotal.toString();
    put(j, "payOutNo", payOutNo);
    j["giftCouponListOld"] = writeLines(giftCouponListOld);
    j["giftCouponList"] = list(giftCouponList);
    j["promotionGiftRecord"] = list(promotionGiftRecord);
    j["preferentialHelp"] = preferentialHelp.toJson();
    put(j, "discountPreferential", discountPreferential);
    put(j, "afullname", afullname);
    put(j, "atypeId", atypeId);
    put(j, "balanceType", balanceType);
    put(j, "bfullname", bfullname);
    put(j, "btypeId", btypeId);
    j["currencyBuyerFreightFee"] = currencyBuyerFreightFee;
    put(j, "currencyDepositTotal", currencyDepositTotal);
    j["fee"] = list(fee);
    put(j, "freightBillNo", freightBillNo);
    put(j, "freightBtypeId", freightBtypeId);
    put(j, "freightAtypeName", freightAtypeName);
    put(j, "freightBtypeName", freightBtypeName);
    put(j, "freightaTypeId", freightaTypeId);
    j["inDetail"] = writeLines(inDetail);
    put(j, "kfullname", kfullname);
    put(j, "kfullname2", kfullname2);
    put(j, "ktypeId", ktypeId);
    put(j, "ktypeId2", ktypeId2);
    j["outDetail"] = writeLines(outDetail);
    j["sourcePayment"] = list(sourcePayment);
    put(j, "paymentType", paymentType);
    put(j, "queryPostState", queryPostState);
    j["arTotal"] = frac(arTotal);
    j["apTotal"] = frac(apTotal);
    j["complexFee"] = list(complexFee);
    put(j, "autoShareFreightfeeTotal", autoShareFreightfeeTotal);
    put(j, "autoShareFeeTotal", autoShareFeeTotal);
    j["cashBoxPayment"] = cashBoxPayment ? cashBoxPayment->toJson() : Json(nullptr);
    put(j, "backScoreGrowth", backScoreGrowth);
    j["promotionHints"] = list(promotionHints);
    put(j, "currencyPtypePreferentialTotal", currencyPtypePreferentialTotal);
    put(j, "currencyGivePreferentialTotal", currencyGivePreferentialTotal);
    put(j, "originalTotal", originalTotal);
    put(j, "originalCurrencyGivePreferentialTotal", originalCurrencyGivePreferentialTotal);
    return j;
}

Decimal GoodsBillDto::getPreferentialTotalUI()
{
    preferentialTotalUI = Decimal(0);
    if (vchtype == QLatin1String("SaleBackBill") && inDetail.empty())
        return preferentialTotalUI;
    Decimal sum(0);
    for (const GoodsDetailDto& line : loadedDetail)
        if (!line.comboRow)
            sum += line.currencyPreferentialTotal - line.currencyGivePreferentialTotal;
    preferentialTotalUI = sum;
    return preferentialTotalUI;
}

} // namespace model
