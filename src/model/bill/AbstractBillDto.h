#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/bill/BillSaveResultDto.h"
#include "model/bill/FeeDto.h"
#include "model/bill/PaymentDto.h"
#include "model/enums/BillEnums.h"
#include "model/request/BaseRequestDto.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace model {

// The member data of a bill: name, phone and the points figures the receipt
// prints.
class VipBillInfoBean {
public:
    std::optional<long long> vipGrowthValue;
    std::optional<QString> phone;
    std::optional<QString> name;
    std::optional<long long> vipScore;
    std::optional<long long> scoreTotal;
    std::optional<long long> saleScore;

    // Null gives no record at all.
    static std::optional<VipBillInfoBean> fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The head every bill shares. Numbers are held as they came (whole or
// fractional, see core/Fields.h); the money amounts "pettyCash",
// "currencyBillTotal", "posCurrencyBillTotal", "currencyOrderOtherincomeTotal"
// and the payments' amounts are texts on the wire and here.
class AbstractBillDto : public BaseRequestDto {
public:
    QString pettyCash = QStringLiteral("0");
    std::optional<QString> number;
    std::optional<QString> date;
    QString vchtype; // a bill kind's wire text; a code read from the wire becomes its text
    std::optional<QString> vchcode;
    std::optional<QString> btypeId;
    std::optional<QString> storeManagerId;
    std::optional<QString> bfullname;
    std::optional<long long> balanceType;
    std::optional<QString> etypeId;
    std::optional<QString> efullname;
    std::optional<QString> dtypeId;
    QString dfullname;
    std::optional<QString> shopId;
    std::optional<QString> buyerId;
    std::optional<QString> senderId;
    std::optional<QString> sfullname;
    std::optional<QString> atypeId;
    std::optional<QString> afullname;
    std::optional<QString> otypeId;
    std::optional<core::Decimal> currencyAtypeTotal;
    std::optional<QString> summary;
    QString memo;
    QString currencyBillTotal;    // money as text
    QString posCurrencyBillTotal; // money as text
    core::Decimal sumInDetailGiveTotal;
    core::Decimal sumInDetailTotal;
    core::Decimal sumPosInDetailTotal;
    std::optional<QString> createEtypeId;
    std::optional<QString> createEfullname;
    std::optional<QString> createUserCode;
    std::optional<long long> checkIndex;
    std::optional<QString> postState;    // a BillPostState wire text
    std::optional<QString> oldPostState; // a BillPostState wire text
    std::optional<QString> currencyId;
    std::optional<core::Decimal> exchangeRate;
    // Written rounded to the company's total decimal places.
    core::Decimal currencyOrderPreferentialAllotTotal = core::Decimal(core::Decimal::BigInt(0), 1);
    std::optional<QString> currencyOrderOtherincomeTotal; // money as text
    std::optional<core::Decimal> currencyOrderFeeAllotTotal;
    std::optional<QString> postEtypeId;
    std::optional<bool> confirm;
    std::optional<bool> orderCreate;
    std::optional<QString> accountBillVchcode;
    std::optional<long long> validaterOrder;
    std::optional<QString> billType;
    bool needCreateSku = true;
    bool checkNumber = false;
    QString checkGroupId = QStringLiteral("0");
    std::optional<std::vector<BillSaveExceptionDto>> saveExceptions;
    BillAuditInfoDTO billAuditInfo;
    std::optional<bool> balanceReverse;
    long long customType = 1;
    std::optional<QString> businessType; // a BillBusinessType wire text
    std::optional<QString> freightBtypeId;
    std::optional<QString> freightBtypeName;
    std::optional<QString> ofullname;
    std::optional<QString> createType;
    std::optional<QString> displayNumber;
    std::optional<long long> shareType;
    std::optional<long long> freightShareType;
    std::optional<core::Decimal> billDiscount;
    std::optional<std::vector<UploadBillEnclosureDto>> uploadDetail;
    core::Decimal currencyAdvanceTotal;
    core::Decimal originCurrencyAdvanceTotal;
    std::optional<QString> vipCardId;
    QString orderSaleMode = QStringLiteral("STORE_SALE");
    SaveModel saveModel = SaveModel::SAVE_NEW;
    std::optional<long long> printCount;
    std::optional<QStringList> accountBillVchcodeList;
    std::optional<bool> auditOperation;
    std::optional<bool> autoBillDate;
    std::optional<QString> bfullname2;
    std::optional<QString> btypeId2;
    std::optional<QString> billDeliverType;
    core::Json billEntity; // any value, null when absent
    std::optional<long long> billMode;
    std::optional<QString> btypeInvoiceTax;
    std::optional<QString> busercode;
    std::optional<bool> cancelSignIn;
    std::optional<long long> checkStatus;
    std::optional<QString> commissionBtypeId;
    std::optional<QString> createTime;
    std::optional<QString> createTypeEnumName;
    std::optional<core::Decimal> currencyFeeTotal;
    std::optional<core::Decimal> currencyFreightCollectTotal;
    std::optional<core::Decimal> currencyOrderWipeZeroTotal;
    std::optional<core::Decimal> currencyOtherincomeTotal;
    std::optional<core::Decimal> currencyPreferentialTotal;
    std::optional<QString> customHead01;
    std::optional<QString> customHead02;
    std::optional<QString> customHead03;
    std::optional<QString> customHead04;
    std::optional<QString> customHead05;
    std::optional<core::Decimal> customHead06;
    std::optional<core::Decimal> customHead07;
    std::optional<core::Decimal> customHead08;
    std::optional<QString> customHead09;
    std::optional<QString> customHead10;
    std::optional<QString> customHead11;
    core::Json exceptionDetailList; // a JSON list kept unchanged, null when absent
    std::optional<QString> freightaTypeId;
    std::optional<QString> freightAtypeName;
    std::optional<QString> freightaTypeTotal;
    std::optional<QString> freightBillNo;
    std::optional<long long> freightCollectType;
    std::optional<QString> freightFee;
    std::optional<QString> freightInfoId;
    std::optional<long long> freightPrintState;
    std::optional<QString> freightShareAccountBillVchcode;
    std::optional<QString> freightTemplateId;
    std::optional<QString> freightVchcode;
    std::optional<long long> intVchtype;
    std::optional<QString> kfullname;
    std::optional<QString> ktypeId;
    std::optional<QString> kusercode;
    std::optional<long long> LogCreateType;
    std::optional<QString> logMsg;
    std::optional<bool> needAmountFlag;
    std::optional<bool> newNumber;
    std::optional<QString> numberDate;
    std::optional<long long> oldCustomType;
    std::optional<bool> onlyPost;
    std::optional<QString> opCheckResultEnum;
    std::optional<core::Decimal> orderOtherincomeTotal;
    std::optional<core::Decimal> orderPreferenceFee;
    std::optional<core::Decimal> orderPreferentialFee;
    std::optional<QString> otherInfo;
    std::optional<QString> ousercode;
    std::optional<QString> partialDateFields;
    std::optional<QString> paymentDate;
    std::optional<bool> postBillFlag;
    std::optional<QString> postTime;
    std::optional<QString> printData;
    std::optional<long long> processType;
    std::optional<QString> receiveAddressId;
    std::optional<long long> receiveAddressType;
    core::Json relationsEntity; // any value, null when absent
    std::optional<long long> scategory;
    std::optional<QString> shareAccountBillVchcode;
    std::optional<QString> sourceId;
    std::optional<QString> sourceNumber;
    std::optional<long long> stockState;
    std::optional<long long> stockType;
    std::optional<QString> streamNumber;
    std::optional<bool> submitDelivery;
    std::optional<bool> submitWarehousing;
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    std::optional<QString> taskId;
    std::optional<QString> updateTime;
    std::optional<bool> useBillSetting;
    std::optional<QString> vtaskCustomerDetailId;
    std::optional<core::Decimal> wmsRealityQty;
    std::optional<bool> whetherPost;
    QString tips;
    std::vector<PaymentDto> payment;
    std::optional<QString> invoiceSign;
    std::optional<VipBillInfoBean> vipBillInfo;

    // Not on the wire: the member's stored value as the receipt shows it
    // after the bill; reset to 0 when the head is read.
    core::Decimal vipStoreBalance;

    // A head from a bill reply. Throws core::JsonReadError on a value of the
    // wrong type (or an unknown whole-number "vchtype"); nothing half-read
    // escapes.
    [[nodiscard]] static AbstractBillDto fromMap(const core::Json& map);
    // The base request's 14 keys, then the head's 158 in wire order.
    core::Json toJson() const;

    // The money texts as exact decimals (0 when empty or not a number).
    core::Decimal currencyBillTotalValue() const;
    core::Decimal posCurrencyBillTotalValue() const;
    core::Decimal pettyCashValue() const;

protected:
    // Reads the head (and the base) into this instance; subclass readers call
    // it on a fresh instance before reading their own keys.
    void readHead(const core::Json& map);
};

} // namespace model
