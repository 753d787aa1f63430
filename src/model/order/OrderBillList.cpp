#include "model/order/OrderBillList.h"

#include "model/json/Wire.h"
#include "model/order/OrderBillDTO.h"

namespace model {

using core::Json;
using namespace wire;

namespace {

Json intList(const std::vector<long long>& v)
{
    Json a = Json::array();
    for (long long x : v)
        a.push_back(x);
    return a;
}

Json intList(const std::optional<std::vector<long long>>& v) { return v ? intList(*v) : Json(nullptr); }

} // namespace

// ---- the filter and the query ----

Json BillCoreListRequestDto::toJson() const
{
    Json j = Json::object();
    put(j, "cashierId", cashierId);
    put(j, "goodsId", goodsId);
    put(j, "otypeId", otypeId);
    put(j, "buyWarnStatus", buyWarnStatus);
    put(j, "saleWarnStatus", saleWarnStatus);
    put(j, "auditState", auditState);
    put(j, "beginDate", beginDate);
    put(j, "billNumber", billNumber);
    put(j, "phone", phone);
    put(j, "payOutNo", payOutNo);
    put(j, "btypeId", btypeId);
    put(j, "comment", comment);
    put(j, "customerReceiverCity", customerReceiverCity);
    put(j, "customerReceiverDistrict", customerReceiverDistrict);
    put(j, "customerReceiverProvince", customerReceiverProvince);
    put(j, "employeeId", employeeId);
    put(j, "endDate", endDate);
    put(j, "endTime", endTime);
    put(j, "etypeId", etypeId);
    put(j, "ktypeId", ktypeId);
    put(j, "ktypeId2", ktypeId2);
    put(j, "maxTotal", maxTotal);
    put(j, "minTotal", minTotal);
    put(j, "overState", overState);
    put(j, "postState", postState);
    put(j, "payState", payState);
    put(j, "profileId", profileId);
    put(j, "ptypeId", ptypeId);
    put(j, "startTime", startTime);
    put(j, "summary", summary);
    put(j, "saleOrbuy", saleOrbuy);
    put(j, "paymentType", paymentType);
    put(j, "invoiceType", invoiceType);
    put(j, "auditStateList", auditStateList);
    put(j, "overStateList", overStateList);
    j["postStateList"] = intList(postStateList);
    j["vchtypes"] = intList(vchtypes);
    j["businessTypeList"] = intList(businessTypeList);
    put(j, "showBackBill", showBackBill);
    put(j, "showCompletedBill", showCompletedBill);
    put(j, "log", log);
    put(j, "number", number);
    put(j, "createType", createType);
    put(j, "skuId", skuId);
    put(j, "conformType", conformType);
    put(j, "orderBillModel", orderBillModel);
    return j;
}

Json BillListQuery::toJson() const
{
    Json j = Json::object();
    j["pageIndex"] = pageIndex;
    j["pageSize"] = pageSize;
    j["queryParams"] = queryParams.toJson();
    return j;
}

namespace {

// What every bill list sends: the screen's range and filters, the store,
// sale bills of the store-sale model.
BillListQuery storeSaleQuery(long long pageIndex, long long pageSize, const BillListScreenFilter& f,
                             const QString& otypeId, long long postState)
{
    BillListQuery q;
    q.pageIndex = pageIndex;
    q.pageSize = pageSize;
    BillCoreListRequestDto& p = q.queryParams;
    p.startTime = f.startTime;
    p.endTime = f.endTime;
    p.billNumber = f.billNumber;
    p.phone = f.phone;
    p.postState = postState;
    p.saleOrbuy = 2;
    p.paymentType = 0;
    p.invoiceType = 0;
    p.orderBillModel = orderBillModelCode(OrderBillModel::STORE_SALE);
    p.otypeId = otypeId;
    return q;
}

long long code(BillType t) { return billTypeCode(t).value_or(0); }

constexpr long long kSaleNormalCode = 201;
constexpr long long kSaleChangeCode = 202;

} // namespace

BillListQuery BillListQuery::heldBills(long long pageIndex, const BillListScreenFilter& f, const QString& otypeId,
                                       const std::optional<QString>& cashierId)
{
    BillListQuery q = storeSaleQuery(pageIndex, 20, f, otypeId, 0);
    q.queryParams.payOutNo = f.payOutNo;
    q.queryParams.postStateList = std::vector<long long>{0};
    q.queryParams.cashierId = cashierId;
    q.queryParams.vchtypes = {code(BillType::SaleBill)};
    q.queryParams.businessTypeList = {kSaleNormalCode, kSaleChangeCode};
    return q;
}

BillListQuery BillListQuery::saleBills(long long pageIndex, const BillListScreenFilter& f, const QString& otypeId,
                                       bool maySeeSaleBills, bool maySeeReturnBills)
{
    BillListQuery q = storeSaleQuery(pageIndex, 20, f, otypeId, 8);
    q.queryParams.payOutNo = f.payOutNo;
    if (maySeeSaleBills)
        q.queryParams.vchtypes.push_back(code(BillType::SaleBill));
    if (maySeeReturnBills)
        q.queryParams.vchtypes.push_back(code(BillType::SaleBackBill));
    if (maySeeSaleBills || maySeeReturnBills)
        q.queryParams.vchtypes.push_back(code(BillType::SaleChangeBill));
    q.queryParams.businessTypeList = {kSaleNormalCode, kSaleChangeCode};
    return q;
}

BillListQuery BillListQuery::returnPicker(long long pageIndex, const BillListScreenFilter& f, const QString& otypeId)
{
    BillListQuery q = storeSaleQuery(pageIndex, 50, f, otypeId, 8);
    q.queryParams.payState = 1;
    q.queryParams.goodsId = f.goodsId;
    q.queryParams.vchtypes = {code(BillType::SaleBill)};
    q.queryParams.businessTypeList = {kSaleNormalCode};
    return q;
}

// ---- marks and rows ----

#define ORDER_BILL_MARK_TEXTS(X)                                                                                    \
    X(bubble) X(markCode) X(bigData) X(id) X(vchcode) X(profileId) X(createTime) X(updateTime) X(markTarget)         \
    X(detailId) X(showType) X(orderType) X(markUseType) X(createType) X(markDataId) X(baseMarkBigData) X(reason)
#define ORDER_BILL_MARK_TAIL(X)                                                                                     \
    X(userMark) X(deliverRelationDTO) X(markComputedState) X(accData) X(uniqueness) X(forcedDeletion) X(ukMark)     \
    X(deleteMarkOnAdd)
#define MODEL_MARK_GET(name) get(map, #name, m.name);
#define MODEL_MARK_PUT(name) put(j, #name, name);

OrderBillMark OrderBillMark::fromJson(const Json& map)
{
    requireObject(map, "mark");
    OrderBillMark m;
    ORDER_BILL_MARK_TEXTS(MODEL_MARK_GET)
    ORDER_BILL_MARK_TAIL(MODEL_MARK_GET)
    if (!m.markCode)
        m.baseOrderMarkEnum = BillMarkEnum::NORMAL_BILL;
    else if (*m.markCode == QStringLiteral("60000000"))
        m.baseOrderMarkEnum = BillMarkEnum::NORMAL_BILL;
    else if (*m.markCode == QStringLiteral("60000001"))
        m.baseOrderMarkEnum = BillMarkEnum::INTEGRAL_EXCHANGE;
    else if (*m.markCode == QStringLiteral("60000002"))
        m.baseOrderMarkEnum = BillMarkEnum::RECHARGE_GIFTS;
    return m;
}

Json OrderBillMark::toJson() const
{
    Json j = Json::object();
    ORDER_BILL_MARK_TEXTS(MODEL_MARK_PUT)
    j["baseOrderMarkEnum"] = baseOrderMarkEnum ? Json(wireText(*baseOrderMarkEnum).toStdString()) : Json(nullptr);
    ORDER_BILL_MARK_TAIL(MODEL_MARK_PUT)
    return j;
}

QString OrderBillMark::displayText() const
{
    return baseOrderMarkEnum == BillMarkEnum::INTEGRAL_EXCHANGE ? QStringLiteral("积分兑换") : QStringLiteral("充值赠品");
}

// Row fields after "giftPreferentialBillTotal" up to "vchcode", then after it:
// X(kind, name), kind T text, I integer, F fractional number, A any value.
#define ORDER_BILL_ITEM_MID(X)                                                                                      \
    X(A, costTotal) X(T, billBusinessTypeEnum) X(T, billBusinessTypeName) X(I, accountingType) X(T, arriveDate)    \
    X(I, auditState) X(T, balanceFullname) X(A, balanceSettled) X(T, bfullname) X(T, billDate) X(T, billNumber)    \
    X(F, billTotal) X(T, btypeId) X(T, buyerId) X(A, changeType) X(T, countQty) X(T, createEfullname)              \
    X(T, createEtypeId) X(T, createTime) X(A, createType) X(F, currencyBillTotal) X(F, currencyDepositTotal)       \
    X(F, currencyFeeTotal) X(T, currencyId) X(F, currencyOrderOtherincomeTotal)                                   \
    X(F, currencyOrderPreferentialAllotTotal) X(T, customerEmail) X(T, customerReceiveFullAddress)                 \
    X(T, customerReceiver) X(T, customerReceiverAddress) X(T, customerReceiverCity) X(T, customerReceiverCountry)  \
    X(T, customerReceiverDistrict) X(T, customerReceiverMobile) X(T, customerReceiverPhone)                        \
    X(T, customerReceiverProvince) X(T, customerReceiverZipCode) X(A, deliveryType) X(T, dfullname) X(T, dtypeId)  \
    X(T, efullname) X(T, etypeId) X(F, exchangeRate) X(F, feeTotal) X(I, invoiceType) X(T, kfullname)              \
    X(T, kfullname2) X(T, ktypeId) X(T, ktypeId2) X(T, memo) X(F, otherIncomeTotal) X(T, otypeId)                 \
    X(T, paymentDate) X(I, period) X(T, postEfullname) X(T, postEtypeId) X(A, postState) X(T, postTime)           \
    X(F, preferentialTotal) X(I, printCount) X(A, processType) X(T, profileId) X(T, summary) X(T, updateTime)
#define ORDER_BILL_ITEM_TAIL(X)                                                                                     \
    X(A, vchtype) X(T, vchtypeEnum) X(T, vchtypeName) X(T, businessTypeEnum) X(T, businessTypeName)                \
    X(T, businessType) X(T, postAndauditStateName) X(I, postAndauditState) X(T, ofullname)

#define MODEL_ITEM_GET_T(name) get(map, #name, r.name);
#define MODEL_ITEM_GET_I(name) get(map, #name, r.name);
#define MODEL_ITEM_GET_A(name) get(map, #name, r.name);
#define MODEL_ITEM_GET_F(name) r.name = optFrac(map, #name);
#define MODEL_ITEM_GET(kind, name) MODEL_ITEM_GET_##kind(name)
#define MODEL_ITEM_PUT_T(name) put(j, #name, name);
#define MODEL_ITEM_PUT_I(name) put(j, #name, name);
#define MODEL_ITEM_PUT_A(name) put(j, #name, name);
#define MODEL_ITEM_PUT_F(name) j[#name] = frac(name);
#define MODEL_ITEM_PUT(kind, name) MODEL_ITEM_PUT_##kind(name)

OrderBillItem OrderBillItem::fromMap(const Json& map)
{
    OrderBillItem r;
    if (map.is_null())
        return r;
    requireObject(map, "bill row");
    get(map, "vipPhone", r.vipPhone);
    get(map, "vipName", r.vipName);
    r.giftPreferentialBillTotal = numOr(map, "giftPreferentialBillTotal", core::Decimal(0));
    ORDER_BILL_ITEM_MID(MODEL_ITEM_GET)
    r.vchcode = reqText(map, "vchcode");
    ORDER_BILL_ITEM_TAIL(MODEL_ITEM_GET)
    if (const Json* marks = optArray(map, "mark")) {
        for (const Json& m : *marks)
            r.marks.push_back(OrderBillMark::fromJson(m));
    }
    return r;
}

Json OrderBillItem::toJson() const
{
    Json j = Json::object();
    put(j, "vipPhone", vipPhone);
    put(j, "vipName", vipName);
    put(j, "giftPreferentialBillTotal", giftPreferentialBillTotal);
    ORDER_BILL_ITEM_MID(MODEL_ITEM_PUT)
    put(j, "vchcode", vchcode);
    ORDER_BILL_ITEM_TAIL(MODEL_ITEM_PUT)
    j["mark"] = list(marks);
    return j;
}

OrderBillQueryListDto OrderBillQueryListDto::fromModel(const Json& data)
{
    OrderBillQueryListDto r;
    if (data.is_null())
        return r;
    requireObject(data, "bill list");
    r.total = optText(data, "total");
    const Json* rows = optArray(data, "list");
    if (!rows)
        throw core::JsonReadError("\"list\": required value missing");
    for (const Json& row : *rows)
        r.list.push_back(OrderBillItem::fromMap(row));
    return r;
}

Json OrderBillQueryListDto::toJson() const
{
    Json j = Json::object();
    put(j, "total", total);
    j["list"] = wire::list(list);
    return j;
}

// ---- requisitions ----

TransferOrderDTO TransferOrderDTO::fromMap(const Json& map)
{
    requireObject(map, "requisition row");
    TransferOrderDTO r;
    r.vchcode = reqText(map, "vchcode");
    r.billNumber = reqText(map, "billNumber");
    r.billDate = reqText(map, "billDate");
    r.postState = reqInt(map, "postState");
    get(map, "ktypeId", r.ktypeId);
    get(map, "ktypeId2", r.ktypeId2);
    r.orderoverState = reqInt(map, "orderoverState");
    get(map, "relationVchcode", r.relationVchcode);
    get(map, "relationState", r.relationState);
    return r;
}

OtypeWithKtypeDTO OtypeWithKtypeDTO::fromMap(const Json& map)
{
    requireObject(map, "store with warehouse");
    OtypeWithKtypeDTO r;
    get(map, "otypeId", r.otypeId);
    get(map, "ofullname", r.ofullname);
    get(map, "ktypeId", r.ktypeId);
    get(map, "kfullname", r.kfullname);
    return r;
}

Json OtypeWithKtypeDTO::toJson() const
{
    Json j = Json::object();
    put(j, "otypeId", otypeId);
    put(j, "ofullname", ofullname);
    put(j, "ktypeId", ktypeId);
    put(j, "kfullname", kfullname);
    return j;
}

Json SelectOrderBillDTO::toJson() const
{
    Json j = Json::object();
    put(j, "detailId", detailId);
    put(j, "selectQty", selectQty);
    put(j, "selectSubQty", selectSubQty);
    return j;
}

Json CheckDetailBillRequest::toJson() const
{
    Json j = BaseRequestDto::toJson();
    j["detailIdList"] = textList(detailIdList);
    j["newDetailList"] = list(newDetailList);
    put(j, "createVchtype", createVchtype);
    put(j, "createType", createType);
    put(j, "batch", batch);
    put(j, "vchcodeList", vchcodeList);
    put(j, "fromVchtype", fromVchtype);
    j["customType"] = customType;
    return j;
}

CheckDetailBillRequest CheckDetailBillRequest::forShipping(const OrderBillDTO& order)
{
    CheckDetailBillRequest r;
    r.batch = false;
    r.source = QStringLiteral("POS");
    r.createVchtype = wireText(BillType::GoodsTrans);
    r.customType = 1;
    QStringList ids;
    std::vector<SelectOrderBillDTO> lines;
    if (order.detail) {
        for (const GoodsDetailDto& line : *order.detail) {
            ids.push_back(line.detailId.value_or(QString()));
            SelectOrderBillDTO s;
            s.detailId = line.detailId;
            s.selectQty = line.unitQty;
            s.selectSubQty = line.subQty;
            lines.push_back(std::move(s));
        }
    }
    r.detailIdList = std::move(ids);
    r.newDetailList = std::move(lines);
    return r;
}

Json SelectDetailCreateBillRequest::toJson() const
{
    Json j = BaseRequestDto::toJson();
    j["items"] = nullptr;
    put(j, "spilt", spilt);
    put(j, "createVchtype", createVchtype);
    put(j, "createBusinessType", createBusinessType);
    j["detailIdList"] = textList(detailIdList);
    j["newDetailList"] = list(newDetailList);
    put(j, "vchcodeList", vchcodeList);
    put(j, "fromVchtype", fromVchtype);
    put(j, "ktypeId", ktypeId);
    put(j, "kfullname", kfullname);
    j["customType"] = customType;
    return j;
}

SelectDetailCreateBillRequest SelectDetailCreateBillRequest::fromCheck(const CheckDetailBillRequest& check)
{
    SelectDetailCreateBillRequest r;
    r.createVchtype = check.createVchtype;
    r.detailIdList = check.detailIdList;
    r.newDetailList = check.newDetailList;
    r.customType = check.customType;
    r.source = QStringLiteral("POS");
    return r;
}

OrderToSendResponse OrderToSendResponse::fromMap(const Json& map)
{
    requireObject(map, "created bill");
    OrderToSendResponse r;
    get(map, "vchcode", r.vchcode);
    get(map, "billNumber", r.billNumber);
    get(map, "efullname", r.efullname);
    get(map, "kfullname", r.kfullname);
    get(map, "message", r.message);
    return r;
}

Json OrderToSendResponse::toJson() const
{
    Json j = Json::object();
    put(j, "vchcode", vchcode);
    put(j, "billNumber", billNumber);
    put(j, "efullname", efullname);
    put(j, "kfullname", kfullname);
    put(j, "message", message);
    return j;
}

CreteBillResponse CreteBillResponse::fromMap(const Json& map)
{
    requireObject(map, "create reply");
    CreteBillResponse r;
    get(map, "success", r.success);
    get(map, "message", r.message);
    r.responses = optList<OrderToSendResponse>(map, "responses", [](const Json& o) { return OrderToSendResponse::fromMap(o); });
    get(map, "createCount", r.createCount);
    get(map, "failCount", r.failCount);
    if (const Json* keys = optArray(map, "vchcodeList"))
        r.vchcodeList = *keys;
    return r;
}

Json CreteBillResponse::toJson() const
{
    Json j = Json::object();
    put(j, "success", success);
    put(j, "message", message);
    j["responses"] = list(responses);
    put(j, "createCount", createCount);
    put(j, "failCount", failCount);
    j["vchcodeList"] = vchcodeList;
    return j;
}

std::optional<QString> CreteBillResponse::firstVchcode() const
{
    if (!vchcodeList.is_array() || vchcodeList.empty())
        return std::nullopt;
    const Json& first = vchcodeList.front();
    if (!first.is_string())
        throw core::JsonReadError("\"vchcodeList\": expected text, got " + std::string(first.type_name()));
    return core::qstr(first.get<std::string>());
}

QString CreteBillResponse::failureText() const
{
    return QStringLiteral("生成调拨单失败。") + message.value_or(QString());
}

} // namespace model
