#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/bill/AbstractBillDto.h"
#include "model/goods/GoodsDetailDto.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

// The head of a bill made from an order bill. "vchtype" here is the integer
// bill kind code; note the wire's spellings "customerReceiveFullAddress" and
// "todate". Numbers are held as they came (whole or fractional).
class TdBillCoreDTO {
public:
    std::optional<QString> vchtypeName, vchtypeEnum;
    std::optional<core::Decimal> ptypeSubQty, ptypeCompletedSubQty;
    std::optional<QString> businessTypeEnum, vchcode, profileId;
    std::optional<long long> vchtype, processType, deliveryType, accountingType;
    std::optional<QString> billNumber, billDate;
    std::optional<long long> period;
    std::optional<QString> otypeId, btypeId, bfullname, balanceFullname, ktypeId, kfullname, ktypeId2, kfullname2,
        etypeId, efullname, dtypeId, dfullname, summary, memo;
    std::optional<long long> createType, invoiceType;
    std::optional<QString> currencyId;
    std::optional<core::Decimal> exchangeRate, orderFeeAllotTotal, orderOtherincomeTotal, preferentialTotal,
        billTotal, currencyOrderFeeAllotTotal, currencyOrderPreferentialAllotTotal, currencyBillTotal, balanceSettled;
    std::optional<long long> postState;
    std::optional<QString> postTime, postEtypeId, postEfullname, createEtypeId, createEfullname, createTime,
        updateTime;
    std::optional<core::Decimal> countQty;
    std::optional<long long> changeType;
    std::optional<QString> paymentDate, arriveDate;
    std::optional<long long> printCount;
    std::optional<QString> buyerId, customerReceiver, customerReceiverPhone, customerReceiverMobile,
        customerReceiverCountry, customerReceiverProvince, customerReceiverCity, customerReceiverDistrict,
        customerReceiverAddress, customerReceiveFullAddress, customerReceiverZipCode, customerEmail;
    std::optional<core::Decimal> currencyDepositTotal, ptypeunitQty;
    std::optional<QString> todate;
    std::optional<long long> postAndauditState;
    std::optional<QString> postAndauditStateName;

    static const auto& fields();
    static TdBillCoreDTO fromMap(const core::Json& map);
    core::Json toJson() const; // 70 keys
};

// One account line of an order bill. Its amounts come and go in fractional
// form (a whole number is refused).
class FinanceDetailDTO {
public:
    std::optional<QString> id, profileId, saveDetailId, vchcode, detailId, vchtype, btypeId, atypeId;
    std::optional<core::Decimal> creditTotal, debitTotal;
    std::optional<QString> atypeFullName, atypeUserCode;
    std::optional<core::Decimal> total, currencySharedTotal, currencySharedRemain, currencyHasSharedTotal,
        currencyTotal, credit, debit;
    std::optional<QString> memo, sourceAccountId, accountType, btypeFullName, btypeUserCode, assistItem;
    std::optional<QString> typeid_; // "typeid"
    std::optional<QString> partypeid;
    std::optional<long long> accountDetailType;

    static const auto& fields();
    static FinanceDetailDTO fromMap(const core::Json& map);
    core::Json toJson() const; // 28 keys
};

// The receiving address of an order.
class BuyerDto {
public:
    std::optional<QString> buyerId; // "0" when the key is absent or null
    std::optional<QString> receiver, receiverAddress, receiverCity, receiverDistrict, receiverMobile, receiverPhone,
        receiverProvince, receiverZipCode, receiverStreet;

    static const auto& fields();
    static BuyerDto fromMap(const core::Json& map);
    core::Json toJson() const; // 10 keys
};

// The sending address of an order.
class SenderDTO {
public:
    std::optional<QString> senderId, sender, senderPhone, senderMobile, senderZipCode, senderProvince, senderCity,
        senderDistrict, senderStreet, senderAddress;

    static const auto& fields();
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
    static const auto& fields();
    static OrderBillDTO fromMap(const core::Json& map);
    // The head's keys, then the order's own in wire order.
    core::Json toJson() const;
};

} // namespace model
