#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <optional>

// The records a channel order nests under its keys. All follow one rule:
// every key is optional and a missing key or null leaves the field absent; a
// present value must already be of the field's kind (a text only a JSON
// string, a number only a JSON number, a flag only true or false; core::Json
// fields hold any value as read), else the reader throws core::JsonReadError
// and the whole order fails. The writer emits every key in this order, absent
// ones as null. The till reads only a few of the fields; the rest is carried.
namespace channel {

// Under "extend": extra data of the order.
class Extend {
public:
    std::optional<QString> vchcode;
    std::optional<QString> profileId;
    core::Json warehouseTaskId;
    core::Json wholesaleBill;
    core::Json platformRequired;
    core::Json settlementMethod;
    std::optional<QString> payNo;
    std::optional<core::Decimal> buyerFreightType;
    std::optional<QString> buyerFreightName;
    std::optional<core::Decimal> exportCount;
    core::Json tradeFinishTime;
    std::optional<QString> deliverTemplateId;
    core::Json buyerPayableTotal;
    std::optional<QString> platformStoreCode;
    std::optional<QString> platformStoreId;
    std::optional<bool> insured;
    std::optional<QString> payMethod;
    std::optional<QString> sortField;
    std::optional<QString> collectCustomer;
    core::Json installationServiceProvider;
    core::Json collectTime;
    core::Json salesman;
    std::optional<core::Decimal> physicalGoodsQty;
    std::optional<core::Decimal> physicalGoodsKindCount;

    static Extend fromJson(const core::Json& map);
    core::Json toJson() const; // all 24 keys, absent ones null
};

// Under "state": the states of the order.
class DetailState {
public:
    std::optional<QString> vchcode;
    core::Json profileId;
    core::Json warehouseTaskId;
    core::Json wholesaleBill;
    core::Json plateformMark;
    std::optional<QString> tradeState;
    std::optional<QString> refundState;
    std::optional<QString> processState; // "SENDED" once the goods were sent
    std::optional<QString> lockType;
    core::Json lockMemo;
    std::optional<QString> freightSyncState; // "NONE", "SUCCESS", "NOT_NEED" or "FAIL"
    core::Json presetMark;
    core::Json usersetMark;
    core::Json platformMark;
    std::optional<QString> strategyMark;

    static DetailState fromJson(const core::Json& map);
    core::Json toJson() const; // all 15 keys, absent ones null
};

// Under "wmsBillDeliver": warehouse states of the order.
class WmsBillDeliver {
public:
    std::optional<QString> vchcode;
    core::Json profileId;
    core::Json warehouseTaskId;
    core::Json wholesaleBill;
    std::optional<QString> checkGoodsState;
    core::Json checkGoodsTime;
    std::optional<QString> packingState;
    core::Json packingTime;
    core::Json weighGoodsState;
    std::optional<core::Decimal> packageCount;

    static WmsBillDeliver fromJson(const core::Json& map);
    core::Json toJson() const; // all 10 keys, absent ones null
};

// Under "printBatch": the print batch of the order.
class PrintBatch {
public:
    std::optional<QString> vchcode;
    core::Json profileId;
    core::Json warehouseTaskId;
    core::Json wholesaleBill;
    std::optional<QString> printBatchId;
    core::Json billCount;
    core::Json createEtypeId;
    std::optional<QString> printBatchno;
    core::Json configName;
    core::Json deleted;
    std::optional<QString> assignState;
    std::optional<QString> batchConfigId;
    core::Json assignPrintState;
    std::optional<bool> assignPrint;
    core::Json deliverPrintState;
    std::optional<bool> deliverPrint;
    std::optional<QString> freightPrintState;
    std::optional<bool> freightPrint;
    std::optional<QString> createTime;
    core::Json ktypeId;
    core::Json freightBtypeId;
    core::Json normalBill;
    core::Json assignType;
    core::Json freightPrintStateCheck;
    core::Json deliverPrintStateCheck;
    core::Json assignPrintStateCheck;
    core::Json coordination;
    core::Json batchCoordinationNum;
    core::Json finishCoordinationNum;
    core::Json assignTime;
    core::Json coordinationBatch;
    core::Json warehouseUsed;
    core::Json batchType;
    std::optional<QString> picksecondEtypeId;
    core::Json picksecondTime;
    core::Json batchProcess;
    std::optional<QString> showBatchProcess;
    std::optional<QString> nextBatchProcess;

    static PrintBatch fromJson(const core::Json& map);
    core::Json toJson() const; // all 38 keys, absent ones null
};

// Under "billDeliverPrint": print states of the order.
class BillDeliverPrint {
public:
    std::optional<QString> vchcode;
    core::Json profileId;
    core::Json warehouseTaskId;
    core::Json wholesaleBill;
    core::Json printBatchId;
    std::optional<core::Decimal> assignPrintState;
    core::Json assignPrintEtypeId;
    core::Json assignPrintTime;
    core::Json assignPrintCount;
    std::optional<core::Decimal> deliverPrintState;
    core::Json deliverPrintEtypeId;
    core::Json deliverPrintTime;
    core::Json deliverPrintCount;
    core::Json freightPrintState;
    core::Json freightPrintEtypeId;
    core::Json freightPrintTime;
    core::Json freightPrintCount;

    static BillDeliverPrint fromJson(const core::Json& map);
    core::Json toJson() const; // all 17 keys, absent ones null
};

// Under "freightInfo": freight data of the order.
class FreightInfo {
public:
    std::optional<QString> vchcode;
    core::Json profileId;
    core::Json warehouseTaskId;
    core::Json wholesaleBill;
    core::Json grossFreightFee;
    core::Json buyerFreightFee; // the buyer's freight fee
    std::optional<QString> freightInfoId;
    std::optional<QString> freightBtypeId;
    std::optional<QString> freightBillno;
    core::Json freightBillNoShow;
    core::Json weighGoodsStateEnum;
    core::Json weighGoodsStateEnumDesc;
    std::optional<QString> freightTemplateId;
    core::Json freightPrintTime;
    core::Json freightPrintEtypeId;
    core::Json freightPrintState;
    std::optional<core::Decimal> insureTotal;
    std::optional<core::Decimal> inputWeight;
    std::optional<QString> inputWeightShow;
    core::Json inputFreightFee;
    std::optional<QString> weightEtypeId;
    core::Json weightTime;
    core::Json weightState;
    std::optional<QString> deliverEtypeId;
    std::optional<QString> deliverEtypeName; // who sent the goods
    core::Json deliverTime; // the pick-up time
    core::Json importWeight;
    core::Json importFreightFee;
    std::optional<QString> packageType;
    core::Json virtualPackage;
    core::Json parentId;
    core::Json needBalance;
    core::Json freightBalanceTime;
    core::Json freightBalanceState;
    core::Json fullName;
    core::Json templateName;
    core::Json templateFeatures;
    core::Json userCode;
    std::optional<QString> packEtypeId;
    std::optional<core::Decimal> ptypeWeight;
    core::Json ptypeFreightFee;
    std::optional<core::Decimal> ptypeVolume;
    core::Json freightFeeVchcode;
    core::Json freightRelationShow;
    std::optional<bool> original;
    core::Json freightBTypeName;
    core::Json editSyncedFreightNo;
    core::Json packageCount;
    std::optional<QString> uniqueId;

    static FreightInfo fromJson(const core::Json& map);
    core::Json toJson() const; // all 49 keys, absent ones null
};

// Under "deliverPrintBatchDetail": place of the order in a print batch.
class DeliverPrintBatchDetail {
public:
    std::optional<QString> vchcode;
    core::Json profileId;
    core::Json warehouseTaskId;
    core::Json wholesaleBill;
    core::Json printBatchId;
    std::optional<core::Decimal> printSequenceIndex;
    std::optional<QString> printSequenceCode;
    core::Json deleted;
    core::Json id;

    static DeliverPrintBatchDetail fromJson(const core::Json& map);
    core::Json toJson() const; // all 9 keys, absent ones null
};

// Under "buyer": the receiver of the goods.
class Buyer {
public:
    std::optional<QString> buyerId;
    core::Json profileId;
    std::optional<QString> customerIdCard;
    std::optional<QString> customerIdCardName;
    std::optional<QString> customerReceiver; // receiver's name
    std::optional<QString> customerReceiverPhone;
    std::optional<QString> customerReceiverMobile; // receiver's mobile
    std::optional<QString> customerReceiverProvince;
    std::optional<QString> customerReceiverCity;
    std::optional<QString> customerReceiverDistrict;
    std::optional<QString> customerReceiverTown;
    std::optional<QString> customerReceiverAddress;
    std::optional<QString> customerReceiverCountry;
    std::optional<QString> customerEmail;
    std::optional<QString> customerReceiverFullAddress; // receiver's full address
    std::optional<QString> customerReceiverZipCode;
    core::Json customerPayAccount;
    std::optional<QString> customerShopAccount;
    core::Json hashKey;
    std::optional<QString> eshopType;
    core::Json otypeId;
    std::optional<QString> di;
    std::optional<QString> ai;
    std::optional<QString> mi;
    std::optional<QString> pi;
    std::optional<QString> ri;
    std::optional<QString> pai;
    std::optional<QString> ici;
    core::Json ini;
    std::optional<QString> addri;
    core::Json orgId;
    core::Json tradeId;
    std::optional<QString> encryptInfoId;

    static Buyer fromJson(const core::Json& map);
    core::Json toJson() const; // all 33 keys, absent ones null
};

// Under "sender": the sender of the goods.
class Sender {
public:
    core::Json id;
    core::Json profileId;
    std::optional<QString> senderName;
    std::optional<QString> senderMobile;
    std::optional<QString> senderPhone;
    std::optional<QString> senderCountry;
    std::optional<QString> senderProvince;
    std::optional<QString> senderCity;
    std::optional<QString> senderDistrict;
    std::optional<QString> senderTown;
    std::optional<QString> senderAddress;
    std::optional<QString> senderFullAddress;
    std::optional<QString> senderZipCode;
    std::optional<QString> hashKey;
    core::Json updateTime;
    core::Json pi;
    core::Json mi;
    core::Json createTime;

    static Sender fromJson(const core::Json& map);
    core::Json toJson() const; // all 18 keys, absent ones null
};

// Under "invoice": invoice data of the order.
class Invoice {
public:
    std::optional<QString> id;
    std::optional<QString> vchcode;
    std::optional<QString> invoiceType;
    std::optional<QString> profileId;
    std::optional<QString> invoiceTitle;
    std::optional<QString> invoiceTax;
    std::optional<QString> invoiceUserType;
    std::optional<bool> needInvoice;
    std::optional<core::Decimal> isShow;
    std::optional<QString> invoiceState;
    std::optional<QString> address;
    std::optional<QString> bank;
    std::optional<QString> bankAccount;
    std::optional<QString> memo;
    std::optional<QString> phone;
    std::optional<QString> invoiceMemo;

    static Invoice fromJson(const core::Json& map);
    core::Json toJson() const; // all 16 keys, absent ones null
};

// Under "deliverTiming": delivery timing of the order.
class DeliverTiming {
public:
    std::optional<QString> vchcode;
    core::Json profileId;
    core::Json warehouseTaskId;
    core::Json wholesaleBill;
    core::Json id;
    std::optional<core::Decimal> cnService;
    core::Json planSendTime;
    std::optional<QString> planSendTimeShow;
    core::Json sendTime;
    std::optional<core::Decimal> systemTiming;
    std::optional<QString> timingType;
    core::Json createTime;
    core::Json updateTime;

    static DeliverTiming fromJson(const core::Json& map);
    core::Json toJson() const; // all 13 keys, absent ones null
};

// Under "stock": a warehouse.
class Stock {
public:
    std::optional<QString> id;
    core::Json profileid;
    core::Json typeid_; // key "typeid" (a C++ keyword)
    core::Json partypeid;
    core::Json usercode;
    core::Json fullname;
    core::Json shortname;
    core::Json namepy;
    std::optional<QString> stockType;
    core::Json classed;
    std::optional<core::Decimal> scategory;
    core::Json stoped;
    core::Json deleted;
    core::Json rowindex;
    core::Json memo;
    core::Json province;
    core::Json city;
    core::Json section;
    core::Json address;
    core::Json provinceid;
    core::Json cityid;
    core::Json sectionid;
    core::Json zip;
    core::Json contactor;
    core::Json phone;
    core::Json sysrow;
    core::Json customsType;
    core::Json bondedType;
    core::Json createTime;
    core::Json updateTime;

    static Stock fromJson(const core::Json& map);
    core::Json toJson() const; // all 30 keys, absent ones null
};

} // namespace channel
