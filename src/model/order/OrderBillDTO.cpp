#include "model/order/OrderBillDTO.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;
using namespace wire;

namespace {

void getField(const Json& map, std::string_view key, std::optional<QString>& f) { f = optText(map, key); }
void getField(const Json& map, std::string_view key, std::optional<long long>& f) { f = optInt(map, key); }

} // namespace

// N: any number as it came; F: fractional form only.
#define MODEL_ORDER_GET_T(name) getField(map, #name, r.name);
#define MODEL_ORDER_GET_I(name) getField(map, #name, r.name);
#define MODEL_ORDER_GET_N(name) r.name = optNum(map, #name);
#define MODEL_ORDER_GET_F(name) r.name = optFrac(map, #name);
#define MODEL_ORDER_GET(kind, name) MODEL_ORDER_GET_##kind(name)

#define MODEL_ORDER_PUT_T(name) put(j, #name, name);
#define MODEL_ORDER_PUT_I(name) put(j, #name, name);
#define MODEL_ORDER_PUT_N(name) j[#name] = num(name);
#define MODEL_ORDER_PUT_F(name) j[#name] = frac(name);
#define MODEL_ORDER_PUT(kind, name) MODEL_ORDER_PUT_##kind(name)

// ---- companions ----

TdBillCoreDTO TdBillCoreDTO::fromMap(const Json& map)
{
    requireObject(map, "related bill");
    TdBillCoreDTO r;
    TD_BILL_CORE_FIELDS(MODEL_ORDER_GET)
    return r;
}

Json TdBillCoreDTO::toJson() const
{
    Json j = Json::object();
    TD_BILL_CORE_FIELDS(MODEL_ORDER_PUT)
    return j;
}

FinanceDetailDTO FinanceDetailDTO::fromMap(const Json& map)
{
    requireObject(map, "account line");
    FinanceDetailDTO r;
    FINANCE_DETAIL_FIELDS(MODEL_ORDER_GET)
    r.typeid_ = optText(map, "typeid");
    FINANCE_DETAIL_TAIL(MODEL_ORDER_GET)
    return r;
}

Json FinanceDetailDTO::toJson() const
{
    Json j = Json::object();
    FINANCE_DETAIL_FIELDS(MODEL_ORDER_PUT)
    put(j, "typeid", typeid_);
    FINANCE_DETAIL_TAIL(MODEL_ORDER_PUT)
    return j;
}

BuyerDto BuyerDto::fromMap(const Json& map)
{
    requireObject(map, "buyer");
    BuyerDto r;
    r.buyerId = textOr(map, "buyerId", QStringLiteral("0"));
    BUYER_FIELDS(MODEL_ORDER_GET)
    return r;
}

Json BuyerDto::toJson() const
{
    Json j = Json::object();
    put(j, "buyerId", buyerId);
    BUYER_FIELDS(MODEL_ORDER_PUT)
    return j;
}

SenderDTO SenderDTO::fromMap(const Json& map)
{
    requireObject(map, "sender");
    SenderDTO r;
    SENDER_FIELDS(MODEL_ORDER_GET)
    return r;
}

Json SenderDTO::toJson() const
{
    Json j = Json::object();
    SENDER_FIELDS(MODEL_ORDER_PUT)
    return j;
}

// ---- OrderBillDTO ----

OrderBillDTO OrderBillDTO::fromMap(const Json& map)
{
    requireObject(map, "order bill");
    OrderBillDTO r;
    r.show = false;
    r.yuanqiRequestFlag = false;
    r.platformOrderFlag = false;
    r.readHead(map);
    // The order's keys in wire order; the seven the head shares land in the
    // head's fields.
    r.ktypeId = optText(map, "ktypeId");
    r.estimateFreightFee = optNum(map, "estimateFreightFee");
    r.ktypeId2 = optText(map, "ktypeId2");
    r.kfullname = optText(map, "kfullname");
    r.kfullname2 = optText(map, "kfullname2");
    r.billDeliverType = optText(map, "billDeliverType");
    r.show = optBool(map, "show");
    r.currencyOrderBuyerFreightFee = optNum(map, "currencyOrderBuyerFreightFee");
    r.detail = optList<GoodsDetailDto>(map, "detail", [](const Json& d) {
        requireObject(d, "detail");
        return GoodsDetailDto::fromMap(d);
    });
    r.deliveryType = optText(map, "deliveryType");
    r.accountDetail = optList<FinanceDetailDTO>(map, "accountDetail", [](const Json& d) { return FinanceDetailDTO::fromMap(d); });
    if (const Json* b = optObject(map, "buyer"))
        r.buyer = BuyerDto::fromMap(*b);
    else
        r.buyer.reset();
    if (const Json* s = optObject(map, "senderInfo"))
        r.senderInfo = SenderDTO::fromMap(*s);
    else
        r.senderInfo.reset();
    // Read again, as text only: a business type code is refused here.
    r.businessType = optText(map, "businessType");
    r.intSubmitState = optInt(map, "intSubmitState");
    r.submitState = optText(map, "submitState");
    r.intAuditState = optInt(map, "intAuditState");
    r.auditState = optText(map, "auditState");
    r.intOrderOverState = optInt(map, "intOrderOverState");
    r.orderOverState = optText(map, "orderOverState");
    r.freightCollectType = optInt(map, "freightCollectType");
    r.currencyDepositTotal = optNum(map, "currencyDepositTotal");
    r.paymentDate = optText(map, "paymentDate");
    r.toDate = optText(map, "toDate");
    r.uncompleteTotal = optNum(map, "uncompleteTotal");
    r.uncompleteQty = optNum(map, "uncompleteQty");
    r.uncompleteSubQty = optNum(map, "uncompleteSubQty");
    r.wmsRealityQty = optNum(map, "wmsRealityQty");
    r.activityNo = optText(map, "activityNo");
    r.mappingState = optInt(map, "mappingState");
    r.tradeId = optText(map, "tradeId");
    r.yuanqiRequestFlag = optBool(map, "yuanqiRequestFlag");
    r.platformOrderFlag = optBool(map, "platformOrderFlag");
    r.platformOrderType = optText(map, "platformOrderType");
    r.validityStartDate = optText(map, "validityStartDate");
    r.validityEndDate = optText(map, "validityEndDate");
    r.carId = optText(map, "carId");
    r.driverId = optText(map, "driverId");
    r.carNumber = optText(map, "carNumber");
    r.drfullname = optText(map, "drfullname");
    r.selfDeliveryMode = optInt(map, "selfDeliveryMode");
    const auto readCore = [](const Json& t) { return TdBillCoreDTO::fromMap(t); };
    r.goodBillList = optList<TdBillCoreDTO>(map, "goodBillList", readCore);
    r.accountBillList = optList<TdBillCoreDTO>(map, "accountBillList", readCore);
    r.intVchtype = optInt(map, "intVchtype");
    r.vchtypeName = optText(map, "vchtypeName");
    return r;
}

Json OrderBillDTO::toJson() const
{
    Json j = AbstractBillDto::toJson();
    // ktypeId, kfullname, billDeliverType, freightCollectType, paymentDate,
    // wmsRealityQty and intVchtype stay where the head wrote them.
    j["estimateFreightFee"] = num(estimateFreightFee);
    put(j, "ktypeId2", ktypeId2);
    put(j, "kfullname2", kfullname2);
    put(j, "show", show);
    j["currencyOrderBuyerFreightFee"] = num(currencyOrderBuyerFreightFee);
    j["detail"] = list(detail);
    put(j, "deliveryType", deliveryType);
    j["accountDetail"] = list(accountDetail);
    j["buyer"] = buyer ? buyer->toJson() : Json(nullptr);
    j["senderInfo"] = senderInfo ? senderInfo->toJson() : Json(nullptr);
    put(j, "intSubmitState", intSubmitState);
    put(j, "submitState", submitState);
    put(j, "intAuditState", intAuditState);
    put(j, "auditState", auditState);
    put(j, "intOrderOverState", intOrderOverState);
    put(j, "orderOverState", orderOverState);
    j["currencyDepositTotal"] = num(currencyDepositTotal);
    put(j, "toDate", toDate);
    j["uncompleteTotal"] = num(uncompleteTotal);
    j["uncompleteQty"] = num(uncompleteQty);
    j["uncompleteSubQty"] = num(uncompleteSubQty);
    put(j, "activityNo", activityNo);
    put(j, "mappingState", mappingState);
    put(j, "tradeId", tradeId);
    put(j, "yuanqiRequestFlag", yuanqiRequestFlag);
    put(j, "platformOrderFlag", platformOrderFlag);
    put(j, "platformOrderType", platformOrderType);
    put(j, "validityStartDate", validityStartDate);
    put(j, "validityEndDate", validityEndDate);
    put(j, "carId", carId);
    put(j, "driverId", driverId);
    put(j, "carNumber", carNumber);
    put(j, "drfullname", drfullname);
    put(j, "selfDeliveryMode", selfDeliveryMode);
    j["goodBillList"] = list(goodBillList);
    j["accountBillList"] = list(accountBillList);
    put(j, "vchtypeName", vchtypeName);
    return j;
}

} // namespace model
