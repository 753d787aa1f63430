#pragma once

#include "core/Json.h"
#include "model/base/RelationBillListBean.h"
#include "model/bill/operation/DetailListBean.h"
#include "model/enums/BillEnums.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace model {

// The text shown for a failed save that carries no message of its own.
inline const QString kSaveFailedMessage = QStringLiteral("保存失败，请联系管理员！");

// One goods row of a save exception. costPrice, minPrice, qty and recPrice
// hold whatever value came, as text ("null" when the key was missing).
class BillSaveExceptionDetailDTO {
public:
    std::optional<QString> batchNo;
    std::optional<QString> costPrice;
    std::optional<QString> expirationDate;
    std::optional<QString> kfullName; // a key of its own, distinct from "kfullname"
    std::optional<QString> kfullname;
    std::optional<QString> kfullname2;
    std::optional<QString> ktypeId;
    std::optional<QString> ktypeId2;
    std::optional<QString> message;
    std::optional<QString> minPrice;
    std::optional<QString> pfullname;
    std::optional<QString> produceDate;
    std::optional<QString> prop1Name;
    std::optional<QString> prop2Name;
    std::optional<QString> propValues;
    std::optional<QString> protectDays;
    std::optional<QString> ptypeId;
    std::optional<QString> ptypeUnit;
    std::optional<QString> ptypeUserCode;
    std::optional<QString> qty;
    std::optional<QString> recPrice;
    std::optional<QString> snNo;
    std::optional<QString> snNoMemo;
    std::optional<QString> stockQty;

    static BillSaveExceptionDetailDTO fromMap(const core::Json& map);
    core::Json toJson() const; // 24 keys
    const std::optional<QString>& getStockQty() const { return stockQty; }
    // The line shown under its exception: goods name, property text and
    // message separated by blanks, missing values as empty texts.
    QString displayLine() const;
};

// One exception of a save.
class BillSaveExceptionDto {
public:
    std::optional<std::vector<BillSaveExceptionDetailDTO>> detailList;
    std::optional<QString> message;

    static BillSaveExceptionDto fromMap(const core::Json& map);
    core::Json toJson() const;
    // The exception's message, or kSaveFailedMessage when it has none.
    QString displayTitle() const;
    // Title and one line per detail.
    QStringList displayLines() const;
};

// Audit switches of a bill.
class AuditEnableResponse {
public:
    std::optional<bool> auditEnable;
    std::optional<bool> submitAuditEnabled;
    std::optional<long long> auditPass;
    std::optional<core::Json> exsitChildBills; // an object of text to any value
    std::optional<QString> overState;
    std::optional<bool> order;

    static AuditEnableResponse fromMap(const core::Json& map);
    core::Json toJson() const;
};

// Audit state of a bill.
class BillAuditInfoDTO {
public:
    std::optional<bool> auditWaitForMe;
    std::optional<bool> auditCompletedForMe;
    std::optional<QString> flowId;
    std::optional<AuditEnableResponse> bill;

    // Null gives a record with every field empty; an object always gives a
    // "bill" (read from an empty object when the key is missing).
    static BillAuditInfoDTO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The back end's answer to a bill validation or save.
class BillSaveResultDto {
public:
    std::optional<QString> vchcode;
    std::optional<QString> billNumber;
    std::optional<QString> vchtype;
    std::optional<BillSaveResultType> resultType;
    std::optional<std::vector<BillSaveExceptionDto>> exceptionInfo;
    core::Json checkIndex;
    std::optional<QString> message;
    std::optional<BillAuditInfoDTO> billAuditInfo;
    std::optional<long long> intPostState;
    core::Json postState;
    std::optional<QString> invoiceSign;
    std::optional<long long> saleScore;
    QString billDate;

    // Null gives the empty save result (every field empty but billDate "").
    static BillSaveResultDto fromMap(const core::Json& map);
    core::Json toJson() const; // 13 keys

    // The message of a failed save for a toast: the first exception's
    // message, else the result's own message, else kSaveFailedMessage. Safe
    // on a result without exceptions.
    QString failureMessage() const;
};

// One reason why an operation on a bill failed.
class ErrorDetailBean {
public:
    std::optional<QString> bizErrorCode;
    std::optional<std::vector<operation::DetailListBean>> detailList;
    std::optional<QString> message;
    std::optional<std::vector<RelationBillListBean>> relationBillList;

    static ErrorDetailBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The answer of a delete.
class OperationBillResponse {
public:
    std::optional<std::vector<ErrorDetailBean>> errorDetail;
    std::optional<QString> partialDataFields;
    std::optional<QString> result;
    std::optional<bool> success;

    static OperationBillResponse fromMap(const core::Json& map);
    core::Json toJson() const;
    // The error details' messages that are not empty, in order.
    QStringList errorMessages() const;
};

} // namespace model
