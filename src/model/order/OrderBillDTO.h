#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/bill/AbstractBillDto.h"
#include "model/goods/GoodsDetailDto.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

// Field lists of the order bill's companions, in wire order: X(kind, name)
// with kind T text, I integer (a whole JSON number), N any number as it came,
// F a number in fractional form (a whole number is refused), B boolean.
#define TD_BILL_CORE_FIELDS(X)                                                                                      \
    X(T, vchtypeName) X(T, vchtypeEnum) X(N, ptypeSubQty) X(N, ptypeCompletedSubQty) X(T, businessTypeEnum)         \
    X(T, vchcode) X(T, profileId) X(I, vchtype) X(I, processType) X(I, deliveryType) X(I, accountingType)           \
    X(T, billNumber) X(T, billDate) X(I, period) X(T, otypeId) X(T, btypeId) X(T, bfullname) X(T, balanceFullname)  \
    X(T, ktypeId) X(T, kfullname) X(T, ktypeId2) X(T, kfullname2) X(T, etypeId) X(T, efullname) X(T, dtypeId)       \
    X(T, dfullname) X(T, summary) X(T, memo) X(I, createType) X(I, invoiceType) X(T, currencyId)                   \
    X(N, exchangeRate) X(N, orderFeeAllotTotal) X(N, orderOtherincomeTotal) X(N, preferentialTotal)                \
    X(N, billTotal) X(N, currencyOrderFeeAllotTotal) X(N, currencyOrderPreferentialAllotTotal)                     \
    X(N, currencyBillTotal) X(N, balanceSettled) X(I, postState) X(T, postTime) X(T, postEtypeId)                  \
    X(T, postEfullname) X(T, createEtypeId) X(T, createEfullname) X(T, createTime) X(T, updateTime) X(N, countQty)  \
    X(I, changeType) X(T, paymentDate) X(T, arriveDate) X(I, printCount) X(T, buyerId) X(T, customerReceiver)      \
    X(T, customerReceiverPhone) X(T, customerReceiverMobile) X(T, customerReceiverCountry)                         \
    X(T, customerReceiverProvince) X(T, customerReceiverCity) X(T, customerReceiverDistrict)                       \
    X(T, customerReceiverAddress) X(T, customerReceiveFullAddress) X(T, customerReceiverZipCode)                   \
    X(T, customerEmail) X(N, currencyDepositTotal) X(N, ptypeunitQty) X(T, todate) X(I, postAndauditState)         \
    X(T, postAndauditStateName)

#define FINANCE_DETAIL_FIELDS(X)                                                                                    \
    X(T, id) X(T, profileId) X(T, saveDetailId) X(T, vchcode) X(T, detailId) X(T, vchtype) X(T, btypeId)           \
    X(T, atypeId) X(F, creditTotal) X(F, debitTotal) X(T, atypeFullName) X(T, atypeUserCode) X(F, total)            \
    X(F, currencySharedTotal) X(F, currencySharedRemain) X(F, currencyHasSharedTotal) X(F, currencyTotal)          \
    X(F, credit) X(F, debit) X(T, memo) X(T, sourceAccountId) X(T, accountType) X(T, btypeFullName)                \
    X(T, btypeUserCode) X(T, assistItem)
// ... then "typeid" (field typeid_), then:
#define FINANCE_DETAIL_TAIL(X) X(T, partypeid) X(I, accountDetailType)

#define BUYER_FIELDS(X)                                                                                             \
    X(T, receiver) X(T, receiverAddress) X(T, receiverCity) X(T, receiverDistrict) X(T, receiverMobile)            \
    X(T, receiverPhone) X(T, receiverProvince) X(T, receiverZipCode) X(T, receiverStreet)

#define SENDER_FIELDS(X)                                                                                            \
    X(T, senderId) X(T, sender) X(T, senderPhone) X(T, senderMobile) X(T, senderZipCode) X(T, senderProvince)      \
    X(T, senderCity) X(T, senderDistrict) X(T, senderStreet) X(T, senderAddress)

#define MODEL_ORDER_FIELD_T std::optional<QString>
#define MODEL_ORDER_FIELD_I std::optional<long long>
#define MODEL_ORDER_FIELD_N std::optional<core::Decimal>
#define MODEL_ORDER_FIELD_F std::optional<core::Decimal>
#define MODEL_ORDER_FIELD_B std::optional<bool>
#define MODEL_ORDER_DECLARE(kind, name) MODEL_ORDER_FIELD_##kind name;

// The head of a bill made from an order bill. "vchtype" here is the integer
// bill kind code; note the wire's spellings "customerReceiveFullAddress" and
// "todate".
class TdBillCoreDTO {
public:
    TD_BILL_CORE_FIELDS(MODEL_ORDER_DECLARE)

    static TdBillCoreDTO fromMap(const core::Json& map);
    core::Json toJson() const; // 70 keys
};

// One account line of an order bill.
class FinanceDetailDTO {
public:
    FINANCE_DETAIL_FIELDS(MODEL_ORDER_DECLARE)
    std::optional<QString> typeid_; // "typeid"
    FINANCE_DETAIL_TAIL(MODEL_ORDER_DECLARE)

    static FinanceDetailDTO fromMap(const core::Json& map);
    core::Json toJson() const; // 28 keys
};

// The receiving address of an order.
class BuyerDto {
public:
    std::optional<QString> buyerId; // "0" when the key is absent or null
    BUYER_FIELDS(MODEL_ORDER_DECLARE)

    static BuyerDto fromMap(const core::Json& map);
    core::Json toJson() const; // 10 keys
};

// The sending address of an order.
class SenderDTO {
public:
    SENDER_FIELDS(MODEL_ORDER_DECLARE)

    static SenderDTO fromMap(const core::Json& map);
    core::Json toJson() const; // 10 keys
};

// A requisition: the bill head extended by the two warehouses, the ordered
// goods lines, account lines, addresses, the order's states and the heads of
// the bills made from it. The head's ktypeId, kfullname, billDeliverType,
// freightCollectType, paymentDate, wmsRealityQty and intVchtype are the
// order's too (one value each, written once where the head writes them).
//
// ktypeId/kfullname: the warehouse the goods leave ("调出仓库：");
// ktypeId2/kfullname2: the warehouse they enter ("调入仓库：").
class OrderBillDTO : public AbstractBillDto {
public:
    std::optional<core::Decimal> estimateFreightFee;
    std::optional<QString> ktypeId2;
    std::optional<QString> kfullname2;
    std::optional<bool> show = false;
    std::optional<core::Decimal> currencyOrderBuyerFreightFee;
    std::optional<std::vector<GoodsDetailDto>> detail;
    std::optional<QString> deliveryType;
    std::optional<std::vector<FinanceDetailDTO>> accountDetail;
    std::optional<BuyerDto> buyer;
    std::optional<SenderDTO> senderInfo;
    std::optional<long long> intSubmitState;
    std::optional<QString> submitState;
    std::optional<long long> intAuditState;
    std::optional<QString> auditState;
    std::optional<long long> intOrderOverState; // 0: not completed
    std::optional<QString> orderOverState;
    std::optional<core::Decimal> currencyDepositTotal;
    std::optional<QString> toDate;
    std::optional<core::Decimal> uncompleteTotal;
    std::optional<core::Decimal> uncompleteQty;
    std::optional<core::Decimal> uncompleteSubQty;
    std::optional<QString> activityNo;
    std::optional<long long> mappingState;
    std::optional<QString> tradeId;
    std::optional<bool> yuanqiRequestFlag = false;
    std::optional<bool> platformOrderFlag = false;
    std::optional<QString> platformOrderType;
    std::optional<QString> validityStartDate;
    std::optional<QString> validityEndDate;
    std::optional<QString> carId;
    std::optional<QString> driverId;
    std::optional<QString> carNumber;
    std::optional<QString> drfullname;
    std::optional<long long> selfDeliveryMode;
    std::optional<std::vector<TdBillCoreDTO>> goodBillList;    // the first: the transfer made when shipped
    std::optional<std::vector<TdBillCoreDTO>> accountBillList;
    std::optional<QString> vchtypeName;

    // Reads the head, then the order's keys (every read overwrites: absent
    // gives no value, also for the three flags). "businessType" must be a
    // text here. Throws core::JsonReadError on any value of the wrong kind,
    // nested records and list elements included.
    static OrderBillDTO fromMap(const core::Json& map);
    // The head's keys, then the order's own in wire order.
    core::Json toJson() const;
};

} // namespace model
