#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/enums/BillEnums.h"
#include "model/request/BaseRequestDto.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace model {

class OrderBillDTO;

// The filter of a bill list query ("queryParams" of
// "shopsale/orderbill/getAllBillList"). Fields the lists never fill are kept
// as JSON values, null unless set.
class BillCoreListRequestDto {
public:
    std::optional<QString> cashierId;
    core::Json goodsId;
    std::optional<QString> otypeId;
    core::Json buyWarnStatus, saleWarnStatus, auditState, beginDate;
    std::optional<QString> billNumber;
    std::optional<QString> phone;
    std::optional<QString> payOutNo;
    core::Json btypeId, comment, customerReceiverCity, customerReceiverDistrict, customerReceiverProvince, employeeId,
        endDate;
    std::optional<QString> endTime;
    core::Json etypeId, ktypeId, ktypeId2, maxTotal, minTotal, overState;
    std::optional<long long> postState;
    std::optional<long long> payState;
    core::Json profileId, ptypeId;
    std::optional<QString> startTime;
    core::Json summary;
    std::optional<long long> saleOrbuy;
    std::optional<long long> paymentType;
    std::optional<long long> invoiceType;
    core::Json auditStateList, overStateList;
    std::optional<std::vector<long long>> postStateList;
    std::vector<long long> vchtypes;         // bill kind codes
    std::vector<long long> businessTypeList; // business type codes
    core::Json showBackBill, showCompletedBill, log, number, createType, skuId, conformType;
    std::optional<long long> orderBillModel;

    core::Json toJson() const; // 46 keys
};

// What the bill list screens put into a query besides their fixed values.
struct BillListScreenFilter {
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QString> billNumber;
    std::optional<QString> phone;    // the return picker: the chosen member's phone
    std::optional<QString> payOutNo; // not on the return picker
    core::Json goodsId;              // the return picker's goods filter
};

// One request of "shopsale/orderbill/getAllBillList":
// {"pageIndex", "pageSize", "queryParams": filter}.
class BillListQuery {
public:
    long long pageIndex = 1;
    long long pageSize = 20;
    BillCoreListRequestDto queryParams;

    core::Json toJson() const;

    // The held-bill list: post state 0 of the store's sale bills; only the
    // till's register's bills unless held bills may be taken over by other
    // cashiers (cashierId none).
    static BillListQuery heldBills(long long pageIndex, const BillListScreenFilter& f, const QString& otypeId,
                                   const std::optional<QString>& cashierId);
    // The sale-bill query: sale, return and exchange bills as far as the user
    // may view them. Without either right the kind list is empty, and such a
    // query is never sent (an empty kind list would ask for every kind).
    static BillListQuery saleBills(long long pageIndex, const BillListScreenFilter& f, const QString& otypeId,
                                   bool maySeeSaleBills, bool maySeeReturnBills);
    // The choice of the sale bill a return refers to: paid sale bills.
    static BillListQuery returnPicker(long long pageIndex, const BillListScreenFilter& f, const QString& otypeId);

    // False for a query that asks for no bill kind at all.
    bool asksForBills() const { return !queryParams.vchtypes.empty(); }
};

// One mark (tag) of a listed bill.
class OrderBillMark {
public:
    std::optional<QString> bubble, markCode, bigData, id, vchcode, profileId, createTime, updateTime, markTarget,
        detailId, showType, orderType, markUseType, createType, markDataId, baseMarkBigData, reason;
    // From "markCode": "60000000" normal, "60000001" points exchange,
    // "60000002" recharge gift; no code: normal; an unknown code: none.
    std::optional<BillMarkEnum> baseOrderMarkEnum;
    std::optional<QString> userMark, deliverRelationDTO, markComputedState;
    std::optional<bool> accData;
    std::optional<QString> uniqueness;
    std::optional<bool> forcedDeletion;
    std::optional<QString> ukMark;
    std::optional<bool> deleteMarkOnAdd;

    static OrderBillMark fromJson(const core::Json& map);
    core::Json toJson() const; // 26 keys

    // What the bill lists show for the mark: "积分兑换" or "充值赠品".
    QString displayText() const;
};

// One row of the bill list.
class OrderBillItem {
public:
    std::optional<QString> vipPhone, vipName;
    core::Decimal giftPreferentialBillTotal; // 0 when not sent
    core::Json costTotal;
    std::optional<QString> billBusinessTypeEnum, billBusinessTypeName;
    std::optional<long long> accountingType;
    std::optional<QString> arriveDate;
    std::optional<long long> auditState;
    std::optional<QString> balanceFullname;
    core::Json balanceSettled;
    std::optional<QString> bfullname, billDate, billNumber;
    std::optional<core::Decimal> billTotal;
    std::optional<QString> btypeId, buyerId;
    core::Json changeType;
    std::optional<QString> countQty, createEfullname, createEtypeId, createTime;
    core::Json createType;
    std::optional<core::Decimal> currencyBillTotal, currencyDepositTotal, currencyFeeTotal;
    std::optional<QString> currencyId;
    std::optional<core::Decimal> currencyOrderOtherincomeTotal, currencyOrderPreferentialAllotTotal;
    std::optional<QString> customerEmail, customerReceiveFullAddress, customerReceiver, customerReceiverAddress,
        customerReceiverCity, customerReceiverCountry, customerReceiverDistrict, customerReceiverMobile,
        customerReceiverPhone, customerReceiverProvince, customerReceiverZipCode;
    core::Json deliveryType;
    std::optional<QString> dfullname, dtypeId, efullname, etypeId;
    std::optional<core::Decimal> exchangeRate, feeTotal;
    std::optional<long long> invoiceType;
    std::optional<QString> kfullname, kfullname2, ktypeId, ktypeId2, memo;
    std::optional<core::Decimal> otherIncomeTotal;
    std::optional<QString> otypeId, paymentDate;
    std::optional<long long> period;
    std::optional<QString> postEfullname, postEtypeId;
    core::Json postState; // kept in its JSON kind: 500 and "500" differ
    std::optional<QString> postTime;
    std::optional<core::Decimal> preferentialTotal;
    std::optional<long long> printCount;
    core::Json processType;
    std::optional<QString> profileId, summary, updateTime;
    QString vchcode; // required in a row object
    core::Json vchtype; // a bill kind code as it came
    std::optional<QString> vchtypeEnum, vchtypeName, businessTypeEnum, businessTypeName, businessType,
        postAndauditStateName;
    std::optional<long long> postAndauditState;
    std::optional<QString> ofullname;
    std::vector<OrderBillMark> marks; // read from "mark"

    // Null gives a row with vchcode "" and no marks.
    static OrderBillItem fromMap(const core::Json& map);
    // The keys in wire order; the marks go under "mark", the key they are
    // read from, so a kept row reads back whole.
    core::Json toJson() const;
};

// The reply data of the bill list query.
class OrderBillQueryListDto {
public:
    std::optional<QString> total; // a text on the wire
    std::vector<OrderBillItem> list;

    // Null data gives no rows; an object must hold "list" (null elements
    // read as empty rows).
    static OrderBillQueryListDto fromModel(const core::Json& data);
    core::Json toJson() const;
};

// A row of the requisition management list. Only read.
class TransferOrderDTO {
public:
    QString vchcode, billNumber, billDate;
    long long postState = 0;
    std::optional<QString> ktypeId, ktypeId2;
    long long orderoverState = 0;
    std::optional<QString> relationVchcode;
    std::optional<long long> relationState;

    static TransferOrderDTO fromMap(const core::Json& map);
};

// A store with its warehouse.
class OtypeWithKtypeDTO {
public:
    std::optional<QString> otypeId, ofullname, ktypeId, kfullname;

    static OtypeWithKtypeDTO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// One chosen order line with its quantities. Only written.
class SelectOrderBillDTO {
public:
    std::optional<QString> detailId;
    std::optional<core::Decimal> selectQty;    // in the line's unit
    std::optional<core::Decimal> selectSubQty; // in the sub unit

    core::Json toJson() const;
};

// The check before a requisition is shipped. Only written.
class CheckDetailBillRequest : public BaseRequestDto {
public:
    std::optional<QStringList> detailIdList;
    std::optional<std::vector<SelectOrderBillDTO>> newDetailList;
    std::optional<QString> createVchtype;
    core::Json createType;
    std::optional<bool> batch;
    core::Json vchcodeList, fromVchtype;
    long long customType = 0;

    core::Json toJson() const;

    // Shipping a whole order: every goods line in order, batch false,
    // createVchtype "GoodsTrans", customType 1, source "POS".
    static CheckDetailBillRequest forShipping(const OrderBillDTO& order);
};

// Makes the transfer bill from chosen order lines. Only written.
class SelectDetailCreateBillRequest : public BaseRequestDto {
public:
    core::Json spilt;
    std::optional<QString> createVchtype;
    core::Json createBusinessType;
    std::optional<QStringList> detailIdList;
    std::optional<std::vector<SelectOrderBillDTO>> newDetailList;
    core::Json vchcodeList, fromVchtype, ktypeId, kfullname;
    long long customType = 0;

    // "items" is always null.
    core::Json toJson() const;

    // The kind, lines and custom type of a passed check, source "POS".
    static SelectDetailCreateBillRequest fromCheck(const CheckDetailBillRequest& check);
};

// One bill made or refused.
class OrderToSendResponse {
public:
    std::optional<QString> vchcode, billNumber, efullname, kfullname, message;

    static OrderToSendResponse fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The reply data of "shopsale/orderbill/selectDetailCreateBill".
class CreteBillResponse {
public:
    std::optional<bool> success;
    std::optional<QString> message;
    std::optional<std::vector<OrderToSendResponse>> responses;
    std::optional<long long> createCount, failCount;
    core::Json vchcodeList; // an array (or null); elements are checked when used

    static CreteBillResponse fromMap(const core::Json& map);
    core::Json toJson() const;

    // The key of the first bill made: none when the list is empty or absent.
    // Throws core::JsonReadError when that element is not a text.
    std::optional<QString> firstVchcode() const;
    // "生成调拨单失败。" followed by the message, for a reply that made nothing.
    QString failureText() const;
};

} // namespace model
