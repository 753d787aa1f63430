#pragma once

#include "channel/BillChannelTaskDetail.h"
#include "channel/ChannelNested.h"
#include "core/Decimal.h"
#include "core/Json.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QString>
#include <optional>
#include <vector>

namespace channel {

// One order of an online channel as the verification service hands it to the
// till: a warehouse task of this store with the order's numbers, times,
// delivery mode, pick-up code, amounts, states, receiver and goods rows.
//
// Read strictly: every key is optional (missing or null leaves the field
// absent, the two integers on top included), and a present value must already
// have the field's kind; anything else fails the whole order with
// core::JsonReadError. The writer emits every plain key in this order (absent
// ones null), a nested record or mark list only when present, and
// deliverDetail always.
class BillChannelDetailDto {
public:
    std::optional<long long> tripartiteDeliveryState = 0; // state of delivery by a third party
    std::optional<long long> corviStatus = 0; // status of the local delivery
    std::optional<QString> platformDispatcherMobile; // mobile number of the platform's dispatcher
    std::optional<QString> platformDispatcherName; // name of the platform's dispatcher
    std::optional<QString> pickupCode; // pick-up code
    std::optional<QString> vchcode; // key of the order bill
    std::optional<QString> profileId; // company (profile) id
    std::optional<QString> warehouseTaskId; // id of the warehouse task
    std::optional<core::Decimal> wholesaleBill;
    std::optional<bool> ddBic;
    std::optional<QString> vchtype; // bill kind
    std::optional<QString> businessType;
    std::optional<QString> confirmType;
    std::optional<QString> processType;
    std::optional<QString> deliverType;
    std::optional<QString> deliverProcessType;
    std::optional<QString> billNumber; // order number
    std::optional<QString> taskNumber; // warehouse task number
    std::optional<QString> taskCreateTime; // time the task was made
    std::optional<QString> taskUpdateTime; // time the task was last changed
    std::optional<QString> billDate; // bill date
    std::optional<core::Decimal> period;
    std::optional<QString> otypeId; // store id
    std::optional<QString> onlineEshopId; // id of the online shop
    std::optional<QString> btypeId; // partner id
    core::Json balanceBtypeId;
    std::optional<QString> ktypeId; // warehouse id
    std::optional<QString> ktypeId2; // second warehouse id
    std::optional<QString> buyerId; // buyer's id
    std::optional<QString> etypeId; // employee id
    std::optional<QString> dtypeId;
    std::optional<QString> summary;
    std::optional<QString> memo; // memo
    std::optional<QString> createType;
    core::Json invoiceType;
    std::optional<QString> currencyId;
    std::optional<core::Decimal> exchangeRate;
    std::optional<QString> postState; // posting state
    core::Json postStateShow;
    std::optional<QString> postTime; // posting time
    std::optional<QString> postEtypeId;
    std::optional<QString> createEtypeId;
    std::optional<QString> accountingType;
    std::optional<QString> deleted;
    std::optional<QString> supplierId;
    std::optional<QString> driverId;
    std::optional<QString> carId;
    std::optional<QString> billInoutState;
    std::optional<QString> failureInfo;
    std::optional<QString> submitTime;
    std::optional<QString> tradeId;
    std::optional<QString> tradeOrderId;
    std::optional<QString> mergeHash;
    std::optional<QString> orderId;
    std::optional<bool> hasSplit;
    std::optional<bool> hasMerge;
    std::optional<QString> originVchcode;
    std::optional<QString> sortField;
    std::optional<core::Decimal> ptypeKindCount;
    std::optional<core::Decimal> ptypeQty;
    std::optional<core::Decimal> unitQty;
    core::Json subQty;
    std::optional<core::Decimal> ptypeNogiftKindCount;
    std::optional<core::Decimal> ptypeNogiftQty;
    std::optional<QString> buyerMessage; // buyer's message
    std::optional<QString> sellerMemo; // seller's memo
    std::optional<core::Decimal> sellerFlag;
    std::optional<QString> tradeCreateTime; // time the trade was made on the platform
    std::optional<QString> createTime; // creation time
    core::Json downloadTime;
    std::optional<QString> payTime; // payment time
    std::optional<QString> deliverTime; // sending time
    std::optional<QString> taskTime;
    core::Json freightSyncTime;
    std::optional<QString> assignEtypeId;
    core::Json assignEtypeName;
    std::optional<QString> checkEtypeId;
    std::optional<QString> eshopType; // platform type of the online shop
    std::optional<QString> modifyTime;
    std::optional<QString> orderType;
    std::optional<QString> selfDeliveryMode; // delivery mode code
    std::optional<QString> tradeType;
    std::optional<core::Decimal> sellerPreferentialTotal;
    std::optional<core::Decimal> platformPreferentialTotal;
    std::optional<core::Decimal> serviceFee;
    std::optional<core::Decimal> buyerFreightFee;
    std::optional<core::Decimal> sellerFreightFee;
    std::optional<core::Decimal> distributionFreightFee;
    std::optional<core::Decimal> disedTaxedTotal; // discounted total with tax
    std::optional<core::Decimal> taxTotal;
    std::optional<core::Decimal> distributionCommissionTotal;
    std::optional<core::Decimal> distributionBalanceTaxedTotal;
    std::optional<core::Decimal> buyerTradeTotal; // amount the buyer paid
    std::optional<core::Decimal> mallFee;
    std::optional<core::Decimal> paymentFee;
    std::optional<core::Decimal> otherFee;
    std::optional<QString> refundAddressId;
    std::optional<QString> platformParentOrderId;
    std::optional<Extend> extend; // extra order data
    core::Json billEx;
    std::optional<DetailState> state; // states of the order
    std::optional<WmsBillDeliver> wmsBillDeliver; // warehouse states of the order
    std::optional<PrintBatch> printBatch; // print batch of the order
    std::optional<BillDeliverPrint> billDeliverPrint; // print states of the order
    std::vector<BillChannelTaskDetail> deliverDetail; // goods rows (regrouped by the detail request)
    core::Json detailDeliverCombo;
    std::optional<FreightInfo> freightInfo; // freight data
    core::Json detailsMd5;
    core::Json freightInfoList;
    core::Json freightInfoText;
    std::optional<DeliverPrintBatchDetail> deliverPrintBatchDetail; // place of the order in a print batch
    std::optional<Buyer> buyer; // receiver of the goods
    std::optional<Sender> sender; // sender of the goods
    core::Json billDeliverMark;
    core::Json billDeliverMarkId;
    std::optional<bool> enabled;
    core::Json presetMarkShow;
    core::Json deliverMarkTextShow;
    std::optional<std::vector<core::Json>> deliverMarks;
    core::Json platformMarkShow;
    core::Json platformMarkTextShow;
    std::optional<Invoice> invoice; // invoice data
    std::optional<DeliverTiming> deliverTiming; // delivery timing
    core::Json detailInfo;
    core::Json allDetailInfo;
    std::optional<QString> eshopFullname; // name of the online shop
    std::optional<QString> btypeFullName;
    std::optional<bool> packingDone;
    std::optional<bool> hasPacking;
    std::optional<QString> assignTime;
    std::optional<QString> ocategory;
    std::optional<Stock> stock; // a warehouse
    std::optional<bool> accData;
    core::Json bigData;
    core::Json hasOtherBatchRelatedBill;
    core::Json relatedBillVchcodes;
    std::optional<std::vector<core::Json>> businessMarks;
    core::Json strategyMark;
    core::Json eshopTypeName; // name of the platform store type
    std::optional<core::Decimal> lockType; // lock type
    std::optional<QString> lockMemo; // lock memo
    core::Json remainingDeliveryTime;
    core::Json lockReasonShow;
    core::Json returnReasonShow;
    core::Json ktypeName; // warehouse name
    core::Json eshopName; // name of the online shop
    std::optional<bool> supplement;
    core::Json consumables;
    core::Json consumablesFullname;
    core::Json consumablesWeight;
    core::Json templateType;
    std::optional<QString> selfDeliveryModeEnumName; // display name of the delivery mode
    std::optional<QString> customerInfo;
    std::optional<QString> senderId;
    std::optional<model::GoodsBillDto> goodsBillDTO; // the order as a goods bill

    // Not on the wire: the goods rows exactly as the reply listed them, kept
    // by the detail request when it regroups deliverDetail for display.
    std::vector<BillChannelTaskDetail> flatDeliverDetail;

    // The plain order: both integers 0, no rows, everything else absent.
    BillChannelDetailDto() = default;

    static BillChannelDetailDto fromJson(const core::Json& map);
    core::Json toJson() const;
};

} // namespace channel
