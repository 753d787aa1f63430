/*
 * Maps an order bill and its companion records (related bill, account line, buyer, sender) between
 * JSON and C++ members. Each record has one static table that pairs JSON keys with members;
 * fromMap runs it over the incoming JSON and toJson over the record, so a key is added or changed
 * in one place for both directions. The order bill builds on a base bill: the base's part is read
 * or written first, then the order's own table works on the same record or the same output object.
 */
#include "model/order/OrderBillDTO.h"

#include "core/Fields.h"

namespace model {

using core::Json;
namespace f = core::fields;

// ---- companions ----

// Numbers of a related bill keep their JSON kind.
const auto& TdBillCoreDTO::fields()
{
    using R = TdBillCoreDTO;
    // Built on the first call and shared by later ones; as a function-local static its
    // initialization is thread-safe, and the returned reference stays valid until the program
    // ends. The return type is deduced, so fields() must be defined above the fromMap and toJson
    // that call it. The other tables here follow the same pattern.
    static const auto table = f::table(
        f::field("vchtypeName", &R::vchtypeName), f::field("vchtypeEnum", &R::vchtypeEnum),
        f::field("ptypeSubQty", &R::ptypeSubQty), f::field("ptypeCompletedSubQty", &R::ptypeCompletedSubQty),
        f::field("businessTypeEnum", &R::businessTypeEnum), f::field("vchcode", &R::vchcode),
        f::field("profileId", &R::profileId), f::field("vchtype", &R::vchtype),
        f::field("processType", &R::processType), f::field("deliveryType", &R::deliveryType),
        f::field("accountingType", &R::accountingType), f::field("billNumber", &R::billNumber),
        f::field("billDate", &R::billDate), f::field("period", &R::period), f::field("otypeId", &R::otypeId),
        f::field("btypeId", &R::btypeId), f::field("bfullname", &R::bfullname),
        f::field("balanceFullname", &R::balanceFullname), f::field("ktypeId", &R::ktypeId),
        f::field("kfullname", &R::kfullname), f::field("ktypeId2", &R::ktypeId2),
        f::field("kfullname2", &R::kfullname2), f::field("etypeId", &R::etypeId),
        f::field("efullname", &R::efullname), f::field("dtypeId", &R::dtypeId), f::field("dfullname", &R::dfullname),
        f::field("summary", &R::summary), f::field("memo", &R::memo), f::field("createType", &R::createType),
        f::field("invoiceType", &R::invoiceType), f::field("currencyId", &R::currencyId),
        f::field("exchangeRate", &R::exchangeRate), f::field("orderFeeAllotTotal", &R::orderFeeAllotTotal),
        f::field("orderOtherincomeTotal", &R::orderOtherincomeTotal),
        f::field("preferentialTotal", &R::preferentialTotal), f::field("billTotal", &R::billTotal),
        f::field("currencyOrderFeeAllotTotal", &R::currencyOrderFeeAllotTotal),
        f::field("currencyOrderPreferentialAllotTotal", &R::currencyOrderPreferentialAllotTotal),
        f::field("currencyBillTotal", &R::currencyBillTotal), f::field("balanceSettled", &R::balanceSettled),
        f::field("postState", &R::postState), f::field("postTime", &R::postTime),
        f::field("postEtypeId", &R::postEtypeId), f::field("postEfullname", &R::postEfullname),
        f::field("createEtypeId", &R::createEtypeId), f::field("createEfullname", &R::createEfullname),
        f::field("createTime", &R::createTime), f::field("updateTime", &R::updateTime),
        f::field("countQty", &R::countQty), f::field("changeType", &R::changeType),
        f::field("paymentDate", &R::paymentDate), f::field("arriveDate", &R::arriveDate),
        f::field("printCount", &R::printCount), f::field("buyerId", &R::buyerId),
        f::field("customerReceiver", &R::customerReceiver),
        f::field("customerReceiverPhone", &R::customerReceiverPhone),
        f::field("customerReceiverMobile", &R::customerReceiverMobile),
        f::field("customerReceiverCountry", &R::customerReceiverCountry),
        f::field("customerReceiverProvince", &R::customerReceiverProvince),
        f::field("customerReceiverCity", &R::customerReceiverCity),
        f::field("customerReceiverDistrict", &R::customerReceiverDistrict),
        f::field("customerReceiverAddress", &R::customerReceiverAddress),
        f::field("customerReceiveFullAddress", &R::customerReceiveFullAddress),
        f::field("customerReceiverZipCode", &R::customerReceiverZipCode),
        f::field("customerEmail", &R::customerEmail), f::field("currencyDepositTotal", &R::currencyDepositTotal),
        f::field("ptypeunitQty", &R::ptypeunitQty), f::field("todate", &R::todate),
        f::field("postAndauditState", &R::postAndauditState),
        f::field("postAndauditStateName", &R::postAndauditStateName));
    // The key spellings are part of the wire format, odd ones included:
    // "customerReceiveFullAddress" lacks the second r of its neighbours, and "todate" is lower
    // case here while the order's own key is "toDate". Making them uniform would change which JSON
    // keys are used.
    return table;
}

TdBillCoreDTO TdBillCoreDTO::fromMap(const Json& map)
{
    // The record comes back by value, so when a read throws, the caller's existing record is
    // untouched.
    return f::readNew<TdBillCoreDTO>(fields(), map, "related bill");
}

Json TdBillCoreDTO::toJson() const { return f::write(fields(), *this); }

// The amounts of an account line come and go in fractional form.
const auto& FinanceDetailDTO::fields()
{
    using R = FinanceDetailDTO;
    // The fractional mark belongs to a single entry, so a new amount needs its own; the nine
    // marked members do not pass it on to others. The key "typeid" is paired with the member
    // typeid_ because typeid is a reserved word in C++.
    static const auto table = f::table(
        f::field("id", &R::id), f::field("profileId", &R::profileId), f::field("saveDetailId", &R::saveDetailId),
        f::field("vchcode", &R::vchcode), f::field("detailId", &R::detailId), f::field("vchtype", &R::vchtype),
        f::field("btypeId", &R::btypeId), f::field("atypeId", &R::atypeId),
        f::field("creditTotal", &R::creditTotal).fractional(), f::field("debitTotal", &R::debitTotal).fractional(),
        f::field("atypeFullName", &R::atypeFullName), f::field("atypeUserCode", &R::atypeUserCode),
        f::field("total", &R::total).fractional(),
        f::field("currencySharedTotal", &R::currencySharedTotal).fractional(),
        f::field("currencySharedRemain", &R::currencySharedRemain).fractional(),
        f::field("currencyHasSharedTotal", &R::currencyHasSharedTotal).fractional(),
        f::field("currencyTotal", &R::currencyTotal).fractional(), f::field("credit", &R::credit).fractional(),
        f::field("debit", &R::debit).fractional(), f::field("memo", &R::memo),
        f::field("sourceAccountId", &R::sourceAccountId), f::field("accountType", &R::accountType),
        f::field("btypeFullName", &R::btypeFullName), f::field("btypeUserCode", &R::btypeUserCode),
        f::field("assistItem", &R::assistItem), f::field("typeid", &R::typeid_), f::field("partypeid", &R::partypeid),
        f::field("accountDetailType", &R::accountDetailType));
    return table;
}

FinanceDetailDTO FinanceDetailDTO::fromMap(const Json& map)
{
    return f::readNew<FinanceDetailDTO>(fields(), map, "account line");
}

Json FinanceDetailDTO::toJson() const { return f::write(fields(), *this); }

const auto& BuyerDto::fields()
{
    using R = BuyerDto;
    // Only buyerId has a fallback. A buyer read from {} holds the text "0" there, and toJson then
    // writes that "0", so reading and writing back does not reproduce an input that lacked the
    // key.
    static const auto table = f::table(
        f::field("buyerId", &R::buyerId).orElse(QStringLiteral("0")), f::field("receiver", &R::receiver),
        f::field("receiverAddress", &R::receiverAddress), f::field("receiverCity", &R::receiverCity),
        f::field("receiverDistrict", &R::receiverDistrict), f::field("receiverMobile", &R::receiverMobile),
        f::field("receiverPhone", &R::receiverPhone), f::field("receiverProvince", &R::receiverProvince),
        f::field("receiverZipCode", &R::receiverZipCode), f::field("receiverStreet", &R::receiverStreet));
    return table;
}

BuyerDto BuyerDto::fromMap(const Json& map) { return f::readNew<BuyerDto>(fields(), map, "buyer"); }

Json BuyerDto::toJson() const { return f::write(fields(), *this); }

const auto& SenderDTO::fields()
{
    using R = SenderDTO;
    // Unlike buyerId, senderId has no fallback, so its absence is not turned into "0".
    static const auto table = f::table(
        f::field("senderId", &R::senderId), f::field("sender", &R::sender), f::field("senderPhone", &R::senderPhone),
        f::field("senderMobile", &R::senderMobile), f::field("senderZipCode", &R::senderZipCode),
        f::field("senderProvince", &R::senderProvince), f::field("senderCity", &R::senderCity),
        f::field("senderDistrict", &R::senderDistrict), f::field("senderStreet", &R::senderStreet),
        f::field("senderAddress", &R::senderAddress));
    return table;
}

SenderDTO SenderDTO::fromMap(const Json& map) { return f::readNew<SenderDTO>(fields(), map, "sender"); }

Json SenderDTO::toJson() const { return f::write(fields(), *this); }

// ---- OrderBillDTO ----

// The order's keys in wire order. Seven of them are the head's fields too
// (ktypeId, kfullname, billDeliverType, freightCollectType, paymentDate,
// wmsRealityQty, intVchtype): read here again over the head's value, written
// only where the head writes them; "businessType" is read again as a text
// only, so a business type code is refused here.
const auto& OrderBillDTO::fields()
{
    using R = OrderBillDTO;
    // A readOnly entry takes part in reading but is passed over in writing; without the mark the
    // order's table would write that key as well as the head. The entries for detail, buyer and
    // senderInfo name the reader to use, one for records that must be JSON objects; for detail
    // this applies to the items of the list.
    static const auto table = f::table(
        f::field("ktypeId", &R::ktypeId).readOnly(), f::field("estimateFreightFee", &R::estimateFreightFee),
        f::field("ktypeId2", &R::ktypeId2), f::field("kfullname", &R::kfullname).readOnly(),
        f::field("kfullname2", &R::kfullname2), f::field("billDeliverType", &R::billDeliverType).readOnly(),
        f::field("show", &R::show), f::field("currencyOrderBuyerFreightFee", &R::currencyOrderBuyerFreightFee),
        f::field("detail", &R::detail).with(f::objectRecords<GoodsDetailDto>, nullptr),
        f::field("deliveryType", &R::deliveryType), f::field("accountDetail", &R::accountDetail),
        f::field("buyer", &R::buyer).with(f::objectRecord<BuyerDto>, nullptr),
        f::field("senderInfo", &R::senderInfo).with(f::objectRecord<SenderDTO>, nullptr),
        f::field("businessType", &R::businessType).readOnly(), f::field("intSubmitState", &R::intSubmitState),
        f::field("submitState", &R::submitState), f::field("intAuditState", &R::intAuditState),
        f::field("auditState", &R::auditState), f::field("intOrderOverState", &R::intOrderOverState),
        f::field("orderOverState", &R::orderOverState),
        f::field("freightCollectType", &R::freightCollectType).readOnly(),
        f::field("currencyDepositTotal", &R::currencyDepositTotal), f::field("paymentDate", &R::paymentDate).readOnly(),
        f::field("toDate", &R::toDate), f::field("uncompleteTotal", &R::uncompleteTotal),
        f::field("uncompleteQty", &R::uncompleteQty), f::field("uncompleteSubQty", &R::uncompleteSubQty),
        f::field("wmsRealityQty", &R::wmsRealityQty).readOnly(), f::field("activityNo", &R::activityNo),
        f::field("mappingState", &R::mappingState), f::field("tradeId", &R::tradeId),
        f::field("yuanqiRequestFlag", &R::yuanqiRequestFlag), f::field("platformOrderFlag", &R::platformOrderFlag),
        f::field("platformOrderType", &R::platformOrderType), f::field("validityStartDate", &R::validityStartDate),
        f::field("validityEndDate", &R::validityEndDate), f::field("carId", &R::carId),
        f::field("driverId", &R::driverId), f::field("carNumber", &R::carNumber),
        f::field("drfullname", &R::drfullname), f::field("selfDeliveryMode", &R::selfDeliveryMode),
        f::field("goodBillList", &R::goodBillList), f::field("accountBillList", &R::accountBillList),
        f::field("intVchtype", &R::intVchtype).readOnly(), f::field("vchtypeName", &R::vchtypeName));
    // Three states come as pairs, such as intAuditState and auditState. Each half is an entry of
    // its own and neither is computed from the other here, so code that changes one leaves its
    // partner as it was.
    return table;
}

OrderBillDTO OrderBillDTO::fromMap(const Json& map)
{
    // Checked before any key is read. Null is refused too, so an absent order is a failure and not
    // an empty bill.
    if (!map.is_object())
        core::strict::typeError("order bill", "object", map);
    OrderBillDTO r;
    // The head has to come first, because the order's table reads the shared keys again and its
    // reading must be the one that stays. A numeric businessType that the head accepts still fails
    // in the second pass, which takes a text only.
    r.readHead(map);
    // Fills the record already begun; readNew, as used by the companions, would start a fresh one
    // and lose what readHead stored.
    f::read(fields(), map, r);
    return r;
}

Json OrderBillDTO::toJson() const
{
    // The base is named explicitly, since a plain toJson() would call this same method again
    // without end.
    Json j = AbstractBillDto::toJson();
    // Writes into the head's object, so the order's keys sit beside the head's at the same level.
    // Values of the readOnly entries, ktypeId for example, can reach the output only through the
    // head's writer above.
    f::writeInto(fields(), *this, j);
    return j;
}

} // namespace model
