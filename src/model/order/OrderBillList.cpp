/*
 * Builds the JSON that asks for bill lists and for making transfer bills from requisitions, and
 * turns the replies into typed records. Each record is described by a static table pairing wire
 * keys with members, and where a type is both read and written one table serves both directions.
 * List queries start from a common base, which the held, sale and return queries then narrow. For
 * requisitions, the order's goods lines go into a check request, the same selection is carried
 * into the create request, and the reply gives either the key of the first bill made or a failure
 * text.
 */
#include "model/order/OrderBillList.h"

#include "core/Fields.h"
#include "model/order/OrderBillDTO.h"

namespace model {

using core::Decimal;
using core::Json;
namespace f = core::fields;

// ---- the filter and the query ----

Json BillCoreListRequestDto::toJson() const
{
    using B = BillCoreListRequestDto;
    // Only members listed in this table are written, so a new filter needs an entry here as well
    // as a member. The table is a function-local static: it is built on the first call and reused
    // by later ones, so it must hold nothing that depends on one particular filter.
    static const auto table = f::table(
        f::field("cashierId", &B::cashierId), f::field("goodsId", &B::goodsId), f::field("otypeId", &B::otypeId),
        f::field("buyWarnStatus", &B::buyWarnStatus), f::field("saleWarnStatus", &B::saleWarnStatus),
        f::field("auditState", &B::auditState), f::field("beginDate", &B::beginDate),
        f::field("billNumber", &B::billNumber), f::field("phone", &B::phone), f::field("payOutNo", &B::payOutNo),
        f::field("btypeId", &B::btypeId), f::field("comment", &B::comment),
        f::field("customerReceiverCity", &B::customerReceiverCity),
        f::field("customerReceiverDistrict", &B::customerReceiverDistrict),
        f::field("customerReceiverProvince", &B::customerReceiverProvince), f::field("employeeId", &B::employeeId),
        f::field("endDate", &B::endDate), f::field("endTime", &B::endTime), f::field("etypeId", &B::etypeId),
        f::field("ktypeId", &B::ktypeId), f::field("ktypeId2", &B::ktypeId2), f::field("maxTotal", &B::maxTotal),
        f::field("minTotal", &B::minTotal), f::field("overState", &B::overState),
        f::field("postState", &B::postState), f::field("payState", &B::payState),
        f::field("profileId", &B::profileId), f::field("ptypeId", &B::ptypeId), f::field("startTime", &B::startTime),
        f::field("summary", &B::summary), f::field("saleOrbuy", &B::saleOrbuy),
        f::field("paymentType", &B::paymentType), f::field("invoiceType", &B::invoiceType),
        f::field("auditStateList", &B::auditStateList), f::field("overStateList", &B::overStateList),
        f::field("postStateList", &B::postStateList), f::field("vchtypes", &B::vchtypes),
        f::field("businessTypeList", &B::businessTypeList), f::field("showBackBill", &B::showBackBill),
        f::field("showCompletedBill", &B::showCompletedBill), f::field("log", &B::log),
        f::field("number", &B::number), f::field("createType", &B::createType), f::field("skuId", &B::skuId),
        f::field("conformType", &B::conformType), f::field("orderBillModel", &B::orderBillModel));
    return f::write(table, *this);
}

Json BillListQuery::toJson() const
{
    using Q = BillListQuery;
    // The queryParams entry has a writer and no reader. The nested filter is written through its
    // own toJson, so it appears as an object under that key and not mixed in with pageIndex and
    // pageSize.
    static const auto table =
        f::table(f::field("pageIndex", &Q::pageIndex), f::field("pageSize", &Q::pageSize),
                 f::custom<Q>("queryParams", nullptr, [](const Q& q) { return q.queryParams.toJson(); }));
    return f::write(table, *this);
}

namespace {

// What every bill list sends: the screen's range and filters, the store,
// sale bills of the store-sale model.
BillListQuery storeSaleQuery(long long pageIndex, long long pageSize, const BillListScreenFilter& f,
                             const QString& otypeId, long long postState)
{
    // Inside this function f is the screen filter and hides the namespace alias f used elsewhere,
    // so the field helpers can't be reached here by that name. Two screen filters, payOutNo and
    // goodsId, are left out on purpose of the common part: heldBills and saleBills add the first,
    // returnPicker the second.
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

// The kind lists hold plain numbers while billTypeCode may give no value, so a kind without a code
// becomes 0 here.
long long code(BillType t) { return billTypeCode(t).value_or(0); }

// These go out in businessTypeList. The held and sale lists ask for both 201 and 202, the return
// picker for 201 alone.
constexpr long long kSaleNormalCode = 201;
constexpr long long kSaleChangeCode = 202;

} // namespace

// Asks for pages of 20 bills in post state 0, of the sale kind only. The cashier is passed on just
// as given, so an empty cashierId leaves that filter unset.
BillListQuery BillListQuery::heldBills(long long pageIndex, const BillListScreenFilter& f, const QString& otypeId,
                                       const std::optional<QString>& cashierId)
{
    BillListQuery q = storeSaleQuery(pageIndex, 20, f, otypeId, 0);
    q.queryParams.payOutNo = f.payOutNo;
    // The state is sent twice, as the single postState 0 set by storeSaleQuery and as this
    // one-element list. A change to one needs the same change in the other, or the two filters
    // would disagree.
    q.queryParams.postStateList = std::vector<long long>{0};
    q.queryParams.cashierId = cashierId;
    q.queryParams.vchtypes = {code(BillType::SaleBill)};
    q.queryParams.businessTypeList = {kSaleNormalCode, kSaleChangeCode};
    return q;
}

// The two rights decide which bill kinds are asked for, in post state 8. With both rights the
// kinds added are sale, return and change; with only the sale right, sale and change; with only
// the return right, return and change. With neither, no kind is added here, so the caller decides
// whether to send such a query.
BillListQuery BillListQuery::saleBills(long long pageIndex, const BillListScreenFilter& f, const QString& otypeId,
                                       bool maySeeSaleBills, bool maySeeReturnBills)
{
    BillListQuery q = storeSaleQuery(pageIndex, 20, f, otypeId, 8);
    q.queryParams.payOutNo = f.payOutNo;
    if (maySeeSaleBills)
        q.queryParams.vchtypes.push_back(code(BillType::SaleBill));
    if (maySeeReturnBills)
        q.queryParams.vchtypes.push_back(code(BillType::SaleBackBill));
    // One test for either right adds the change kind once. Placed in both branches above, it would
    // be added twice for a user who holds both rights.
    if (maySeeSaleBills || maySeeReturnBills)
        q.queryParams.vchtypes.push_back(code(BillType::SaleChangeBill));
    q.queryParams.businessTypeList = {kSaleNormalCode, kSaleChangeCode};
    return q;
}

// Asks for pages of 50, not the 20 of the other two lists, so a page index can't be carried over
// from them. Only sale bills of business type 201 with payState 1 are requested. The screen's
// goodsId is used, while its payOutNo is not sent.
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

namespace {

// The mark's kind follows its code: "60000000" or no code a normal bill,
// "60000001" a points exchange, "60000002" a recharge gift, any other none.
void readMarkKind(const Json*, OrderBillMark& m)
{
    // The Json argument is unnamed and unused: the kind comes from m.markCode alone, whatever the
    // wire says under "baseOrderMarkEnum". For a code outside the three known ones nothing is
    // assigned, so the member keeps the value it had before the call.
    if (!m.markCode || *m.markCode == QStringLiteral("60000000"))
        m.baseOrderMarkEnum = BillMarkEnum::NORMAL_BILL;
    else if (*m.markCode == QStringLiteral("60000001"))
        m.baseOrderMarkEnum = BillMarkEnum::INTEGRAL_EXCHANGE;
    else if (*m.markCode == QStringLiteral("60000002"))
        m.baseOrderMarkEnum = BillMarkEnum::RECHARGE_GIFTS;
}

// Writes the kind's wire text, or null when there is none. Reading ignores this text and works the
// kind out from markCode again, so a kind changed by hand without a matching code does not survive
// being written and read back.
Json writeMarkKind(const OrderBillMark& m)
{
    return m.baseOrderMarkEnum ? Json(wireText(*m.baseOrderMarkEnum).toStdString()) : Json(nullptr);
}

// The code is read before the kind that follows from it.
const auto& markFields()
{
    using M = OrderBillMark;
    // The place of baseOrderMarkEnum after markCode matters. Were it read first, readMarkKind
    // would find no code yet and take a points exchange "60000001" for a normal bill.
    static const auto table = f::table(
        f::field("bubble", &M::bubble), f::field("markCode", &M::markCode), f::field("bigData", &M::bigData),
        f::field("id", &M::id), f::field("vchcode", &M::vchcode), f::field("profileId", &M::profileId),
        f::field("createTime", &M::createTime), f::field("updateTime", &M::updateTime),
        f::field("markTarget", &M::markTarget), f::field("detailId", &M::detailId),
        f::field("showType", &M::showType), f::field("orderType", &M::orderType),
        f::field("markUseType", &M::markUseType), f::field("createType", &M::createType),
        f::field("markDataId", &M::markDataId), f::field("baseMarkBigData", &M::baseMarkBigData),
        f::field("reason", &M::reason), f::custom<M>("baseOrderMarkEnum", readMarkKind, writeMarkKind),
        f::field("userMark", &M::userMark), f::field("deliverRelationDTO", &M::deliverRelationDTO),
        f::field("markComputedState", &M::markComputedState), f::field("accData", &M::accData),
        f::field("uniqueness", &M::uniqueness), f::field("forcedDeletion", &M::forcedDeletion),
        f::field("ukMark", &M::ukMark), f::field("deleteMarkOnAdd", &M::deleteMarkOnAdd));
    return table;
}

} // namespace

OrderBillMark OrderBillMark::fromJson(const Json& map) { return f::readNew<OrderBillMark>(markFields(), map, "mark"); }

Json OrderBillMark::toJson() const { return f::write(markFields(), *this); }

// A two-way choice: INTEGRAL_EXCHANGE gives the points text and everything else the recharge gift
// text. That includes a normal bill and a mark with no kind, since an empty optional never equals
// a value. A caller that wants no label for those has to test the kind first.
QString OrderBillMark::displayText() const
{
    return baseOrderMarkEnum == BillMarkEnum::INTEGRAL_EXCHANGE ? QStringLiteral("积分兑换") : QStringLiteral("充值赠品");
}

namespace {

// Amounts of a row come and go in fractional form; the values of some keys
// are kept as they came. The marks are read from and written under "mark",
// so a kept row reads back whole.
const auto& orderRowFields()
{
    using R = OrderBillItem;
    // vchcode is the only key marked required, as the row's identity. giftPreferentialBillTotal
    // falls back to zero, so sums need no special case for it. The fractional() mark is set key by
    // key: billTotal and feeTotal have it, costTotal does not, so a new amount needs that choice
    // made here.
    static const auto table = f::table(
        f::field("vipPhone", &R::vipPhone), f::field("vipName", &R::vipName),
        f::field("giftPreferentialBillTotal", &R::giftPreferentialBillTotal).orElse(Decimal(0)),
        f::field("costTotal", &R::costTotal), f::field("billBusinessTypeEnum", &R::billBusinessTypeEnum),
        f::field("billBusinessTypeName", &R::billBusinessTypeName), f::field("accountingType", &R::accountingType),
        f::field("arriveDate", &R::arriveDate), f::field("auditState", &R::auditState),
        f::field("balanceFullname", &R::balanceFullname), f::field("balanceSettled", &R::balanceSettled),
        f::field("bfullname", &R::bfullname), f::field("billDate", &R::billDate),
        f::field("billNumber", &R::billNumber), f::field("billTotal", &R::billTotal).fractional(),
        f::field("btypeId", &R::btypeId), f::field("buyerId", &R::buyerId), f::field("changeType", &R::changeType),
        f::field("countQty", &R::countQty), f::field("createEfullname", &R::createEfullname),
        f::field("createEtypeId", &R::createEtypeId), f::field("createTime", &R::createTime),
        f::field("createType", &R::createType), f::field("currencyBillTotal", &R::currencyBillTotal).fractional(),
        f::field("currencyDepositTotal", &R::currencyDepositTotal).fractional(),
        f::field("currencyFeeTotal", &R::currencyFeeTotal).fractional(), f::field("currencyId", &R::currencyId),
        f::field("currencyOrderOtherincomeTotal", &R::currencyOrderOtherincomeTotal).fractional(),
        f::field("currencyOrderPreferentialAllotTotal", &R::currencyOrderPreferentialAllotTotal).fractional(),
        f::field("customerEmail", &R::customerEmail),
        f::field("customerReceiveFullAddress", &R::customerReceiveFullAddress),
        f::field("customerReceiver", &R::customerReceiver),
        f::field("customerReceiverAddress", &R::customerReceiverAddress),
        f::field("customerReceiverCity", &R::customerReceiverCity),
        f::field("customerReceiverCountry", &R::customerReceiverCountry),
        f::field("customerReceiverDistrict", &R::customerReceiverDistrict),
        f::field("customerReceiverMobile", &R::customerReceiverMobile),
        f::field("customerReceiverPhone", &R::customerReceiverPhone),
        f::field("customerReceiverProvince", &R::customerReceiverProvince),
        f::field("customerReceiverZipCode", &R::customerReceiverZipCode), f::field("deliveryType", &R::deliveryType),
        f::field("dfullname", &R::dfullname), f::field("dtypeId", &R::dtypeId), f::field("efullname", &R::efullname),
        f::field("etypeId", &R::etypeId), f::field("exchangeRate", &R::exchangeRate).fractional(),
        f::field("feeTotal", &R::feeTotal).fractional(), f::field("invoiceType", &R::invoiceType),
        f::field("kfullname", &R::kfullname), f::field("kfullname2", &R::kfullname2),
        f::field("ktypeId", &R::ktypeId), f::field("ktypeId2", &R::ktypeId2), f::field("memo", &R::memo),
        f::field("otherIncomeTotal", &R::otherIncomeTotal).fractional(), f::field("otypeId", &R::otypeId),
        f::field("paymentDate", &R::paymentDate), f::field("period", &R::period),
        f::field("postEfullname", &R::postEfullname), f::field("postEtypeId", &R::postEtypeId),
        f::field("postState", &R::postState), f::field("postTime", &R::postTime),
        f::field("preferentialTotal", &R::preferentialTotal).fractional(), f::field("printCount", &R::printCount),
        f::field("processType", &R::processType), f::field("profileId", &R::profileId),
        f::field("summary", &R::summary), f::field("updateTime", &R::updateTime),
        f::field("vchcode", &R::vchcode).required(), f::field("vchtype", &R::vchtype),
        f::field("vchtypeEnum", &R::vchtypeEnum), f::field("vchtypeName", &R::vchtypeName),
        f::field("businessTypeEnum", &R::businessTypeEnum), f::field("businessTypeName", &R::businessTypeName),
        f::field("businessType", &R::businessType), f::field("postAndauditStateName", &R::postAndauditStateName),
        f::field("postAndauditState", &R::postAndauditState), f::field("ofullname", &R::ofullname),
        f::field("mark", &R::marks));
    return table;
}

// "list" is required and "total" is not: a reply without rows under that key is refused, while one
// without a count can still be read.
const auto& billListFields()
{
    using L = OrderBillQueryListDto;
    static const auto table = f::table(f::field("total", &L::total), f::field("list", &L::list).required());
    return table;
}

} // namespace

OrderBillItem OrderBillItem::fromMap(const Json& map)
{
    return f::readNew<OrderBillItem>(orderRowFields(), map, "bill row", true);
}

// Uses the table that fromMap reads with, so a key added to orderRowFields is read and written
// together and a stored row keeps it.
Json OrderBillItem::toJson() const { return f::write(orderRowFields(), *this); }

OrderBillQueryListDto OrderBillQueryListDto::fromModel(const Json& data)
{
    return f::readNew<OrderBillQueryListDto>(billListFields(), data, "bill list", true);
}

Json OrderBillQueryListDto::toJson() const { return f::write(billListFields(), *this); }

// ---- requisitions ----

TransferOrderDTO TransferOrderDTO::fromMap(const Json& map)
{
    using T = TransferOrderDTO;
    // Five keys are required: vchcode, billNumber, billDate, postState and orderoverState. The
    // warehouses and the relation to another bill may be missing. "orderoverState" has a
    // lower-case "o" in the middle, and since the key is required, respelling it would make rows
    // that carry the present spelling fail to read.
    static const auto table = f::table(
        f::field("vchcode", &T::vchcode).required(), f::field("billNumber", &T::billNumber).required(),
        f::field("billDate", &T::billDate).required(), f::field("postState", &T::postState).required(),
        f::field("ktypeId", &T::ktypeId), f::field("ktypeId2", &T::ktypeId2),
        f::field("orderoverState", &T::orderoverState).required(), f::field("relationVchcode", &T::relationVchcode),
        f::field("relationState", &T::relationState));
    return f::readNew<TransferOrderDTO>(table, map, "requisition row");
}

namespace {

// None of the four keys is marked required, so a store that comes without warehouse keys is still
// accepted.
const auto& storeWithWarehouseFields()
{
    using O = OtypeWithKtypeDTO;
    static const auto table = f::table(f::field("otypeId", &O::otypeId), f::field("ofullname", &O::ofullname),
                                       f::field("ktypeId", &O::ktypeId), f::field("kfullname", &O::kfullname));
    return table;
}

// Shared by the check and create requests, so both write their chosen lines in the same form. It
// keeps two cases apart: no list at all gives null, a list with no lines gives an empty array.
Json chosenLines(const std::optional<std::vector<SelectOrderBillDTO>>& lines)
{
    if (!lines)
        return nullptr;
    // Starting from an explicit array is what makes an empty selection come out as [] even though
    // the loop never runs.
    Json a = Json::array();
    for (const SelectOrderBillDTO& line : *lines)
        a.push_back(line.toJson());
    return a;
}

} // namespace

OtypeWithKtypeDTO OtypeWithKtypeDTO::fromMap(const Json& map)
{
    return f::readNew<OtypeWithKtypeDTO>(storeWithWarehouseFields(), map, "store with warehouse");
}

Json OtypeWithKtypeDTO::toJson() const { return f::write(storeWithWarehouseFields(), *this); }

Json SelectOrderBillDTO::toJson() const
{
    using S = SelectOrderBillDTO;
    static const auto table = f::table(f::field("detailId", &S::detailId), f::field("selectQty", &S::selectQty),
                                       f::field("selectSubQty", &S::selectSubQty));
    return f::write(table, *this);
}

Json CheckDetailBillRequest::toJson() const
{
    using C = CheckDetailBillRequest;
    // newDetailList goes through chosenLines because its elements are records with their own
    // toJson. The entry has no reader.
    static const auto table = f::table(
        f::field("detailIdList", &C::detailIdList),
        f::custom<C>("newDetailList", nullptr, [](const C& c) { return chosenLines(c.newDetailList); }),
        f::field("createVchtype", &C::createVchtype), f::field("createType", &C::createType),
        f::field("batch", &C::batch), f::field("vchcodeList", &C::vchcodeList),
        f::field("fromVchtype", &C::fromVchtype), f::field("customType", &C::customType));
    // The base request writes its keys first and the table's keys are then added to the same
    // object, so the result is one flat object and not a nested one.
    Json j = BaseRequestDto::toJson();
    f::writeInto(table, *this, j);
    return j;
}

// Selects every goods line of the order with its whole quantity. detailIdList and newDetailList
// are filled in step, so the same index means the same line in both: two lines with unitQty 3 and
// 5 give two ids and two entries with selectQty 3 and 5.
CheckDetailBillRequest CheckDetailBillRequest::forShipping(const OrderBillDTO& order)
{
    CheckDetailBillRequest r;
    r.batch = false;
    r.source = QStringLiteral("POS");
    // The kind is sent here as its wire text, whereas the list queries above send number codes
    // through code(). The two forms are not interchangeable.
    r.createVchtype = wireText(BillType::GoodsTrans);
    r.customType = 1;
    QStringList ids;
    std::vector<SelectOrderBillDTO> lines;
    if (order.detail) {
        for (const GoodsDetailDto& line : *order.detail) {
            // A line without an id still adds an empty text, which keeps this list as long as the
            // list of lines. In the line entry itself the id stays unset.
            ids.push_back(line.detailId.value_or(QString()));
            SelectOrderBillDTO s;
            s.detailId = line.detailId;
            s.selectQty = line.unitQty;
            s.selectSubQty = line.subQty;
            lines.push_back(std::move(s));
        }
    }
    r.detailIdList = std::move(ids);
    // Assigned even when the order has no detail, so chosenLines then writes [] and not null.
    r.newDetailList = std::move(lines);
    return r;
}

Json SelectDetailCreateBillRequest::toJson() const
{
    using S = SelectDetailCreateBillRequest;
    // "items" has no member behind it: its writer returns null each time, which keeps the key
    // present in the request.
    static const auto table = f::table(
        f::custom<S>("items", nullptr, [](const S&) { return Json(nullptr); }), f::field("spilt", &S::spilt),
        f::field("createVchtype", &S::createVchtype), f::field("createBusinessType", &S::createBusinessType),
        f::field("detailIdList", &S::detailIdList),
        f::custom<S>("newDetailList", nullptr, [](const S& s) { return chosenLines(s.newDetailList); }),
        f::field("vchcodeList", &S::vchcodeList), f::field("fromVchtype", &S::fromVchtype),
        f::field("ktypeId", &S::ktypeId), f::field("kfullname", &S::kfullname),
        f::field("customType", &S::customType));
    Json j = BaseRequestDto::toJson();
    f::writeInto(table, *this, j);
    return j;
}

// Carries the checked selection over unchanged, so the create request names the same lines and
// quantities as the check. batch, vchcodeList and fromVchtype are not taken over, and ktypeId,
// kfullname, spilt and createBusinessType keep their defaults until the caller sets them. source
// is set afresh, not copied from the check.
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

namespace {

// No key is marked required, so an entry that carries only a message, with no bill key or number,
// can still be read.
const auto& createdBillFields()
{
    using O = OrderToSendResponse;
    static const auto table = f::table(f::field("vchcode", &O::vchcode), f::field("billNumber", &O::billNumber),
                                       f::field("efullname", &O::efullname), f::field("kfullname", &O::kfullname),
                                       f::field("message", &O::message));
    return table;
}

// The keys of the bills made: an array (or null), its elements checked when used.
Json keyList(const Json& v, std::string_view key) { return core::strict::asArray(v, key); }

const auto& createReplyFields()
{
    using C = CreteBillResponse;
    // vchcodeList stays raw Json, with only its outer shape tested by keyList. A wrong element
    // therefore doesn't stop the reply from being read, and success, message and the counts remain
    // available.
    static const auto table = f::table(
        f::field("success", &C::success), f::field("message", &C::message), f::field("responses", &C::responses),
        f::field("createCount", &C::createCount), f::field("failCount", &C::failCount),
        f::field("vchcodeList", &C::vchcodeList).with(keyList, nullptr));
    return table;
}

} // namespace

OrderToSendResponse OrderToSendResponse::fromMap(const Json& map)
{
    return f::readNew<OrderToSendResponse>(createdBillFields(), map, "created bill");
}

Json OrderToSendResponse::toJson() const { return f::write(createdBillFields(), *this); }

CreteBillResponse CreteBillResponse::fromMap(const Json& map)
{
    return f::readNew<CreteBillResponse>(createReplyFields(), map, "create reply");
}

Json CreteBillResponse::toJson() const { return f::write(createReplyFields(), *this); }

// Gives the key of the first bill made, or no value when the list is null or empty. Only the first
// element is looked at: ["a1", 7] gives a1, while [7] throws core::JsonReadError. Callers must be
// ready for both the missing value and the exception.
std::optional<QString> CreteBillResponse::firstVchcode() const
{
    // Null is let through on reading, so the array test has to come first; front() below needs a
    // list with at least one element.
    if (!vchcodeList.is_array() || vchcodeList.empty())
        return std::nullopt;
    const Json& first = vchcodeList.front();
    if (!first.is_string())
        throw core::JsonReadError("\"vchcodeList\": expected text, got " + std::string(first.type_name()));
    return core::qstr(first.get<std::string>());
}

// Puts the server's message after a fixed text saying that making the transfer bill failed;
// without a message the fixed text stands alone. It doesn't look at success, so the caller has to
// decide first that the request failed.
QString CreteBillResponse::failureText() const
{
    return QStringLiteral("生成调拨单失败。") + message.value_or(QString());
}

} // namespace model
