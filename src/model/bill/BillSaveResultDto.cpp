#include "model/bill/BillSaveResultDto.h"

#include "model/json/Wire.h"

namespace model {

using namespace wire;

namespace {

// A value of any kind as its text; "null" when missing.
QString anyTextOrNull(const core::Json& map, std::string_view key)
{
    return anyText(map, key).value_or(QStringLiteral("null"));
}

template <typename T>
std::vector<T> listOrEmpty(const core::Json& map, std::string_view key)
{
    return optList<T>(map, key, [](const core::Json& i) { return T::fromMap(i); }).value_or(std::vector<T>());
}

} // namespace

#define EXCEPTION_DETAIL_TEXT_FIELDS(F)                                                                               \
    F(batchNo) F(expirationDate) F(kfullName) F(kfullname) F(kfullname2) F(ktypeId) F(ktypeId2) F(message)             \
    F(pfullname) F(produceDate) F(prop1Name) F(prop2Name) F(propValues) F(protectDays) F(ptypeId) F(ptypeUnit)         \
    F(ptypeUserCode) F(snNo) F(snNoMemo) F(stockQty)
#define EXCEPTION_DETAIL_ALL_FIELDS(F)                                                                                \
    F(batchNo) F(costPrice) F(expirationDate) F(kfullName) F(kfullname) F(kfullname2) F(ktypeId) F(ktypeId2)           \
    F(message) F(minPrice) F(pfullname) F(produceDate) F(prop1Name) F(prop2Name) F(propValues) F(protectDays)          \
    F(ptypeId) F(ptypeUnit) F(ptypeUserCode) F(qty) F(recPrice) F(snNo) F(snNoMemo) F(stockQty)

BillSaveExceptionDetailDTO BillSaveExceptionDetailDTO::fromMap(const core::Json& map)
{
    BillSaveExceptionDetailDTO rec_;
    if (map.is_null())
        return rec_;
    requireObject(map, "exception detail");
    const core::Json& map_ = map;
    EXCEPTION_DETAIL_TEXT_FIELDS(MODEL_WIRE_GET)
    rec_.costPrice = anyTextOrNull(map, "costPrice");
    rec_.minPrice = anyTextOrNull(map, "minPrice");
    rec_.qty = anyTextOrNull(map, "qty");
    rec_.recPrice = anyTextOrNull(map, "recPrice");
    return rec_;
}

core::Json BillSaveExceptionDetailDTO::toJson() const
{
    core::Json json_ = core::Json::object();
    EXCEPTION_DETAIL_ALL_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

QString BillSaveExceptionDetailDTO::displayLine() const
{
    return pfullname.value_or(QString()) + QLatin1Char(' ') + propValues.value_or(QString()) + QLatin1Char(' ')
        + message.value_or(QString());
}

BillSaveExceptionDto BillSaveExceptionDto::fromMap(const core::Json& map)
{
    BillSaveExceptionDto e;
    if (map.is_null())
        return e;
    requireObject(map, "exception");
    e.detailList = listOrEmpty<BillSaveExceptionDetailDTO>(map, "detailList");
    e.message = optText(map, "message");
    return e;
}

core::Json BillSaveExceptionDto::toJson() const
{
    core::Json j = core::Json::object();
    j["detailList"] = list(detailList);
    j["message"] = text(message);
    return j;
}

QString BillSaveExceptionDto::displayTitle() const
{
    return (message && !message->isEmpty()) ? *message : kSaveFailedMessage;
}

QStringList BillSaveExceptionDto::displayLines() const
{
    QStringList lines{displayTitle()};
    if (detailList)
        for (const auto& d : *detailList)
            lines.push_back(d.displayLine());
    return lines;
}

AuditEnableResponse AuditEnableResponse::fromMap(const core::Json& map)
{
    AuditEnableResponse a;
    if (map.is_null())
        return a;
    requireObject(map, "bill");
    a.auditEnable = optBool(map, "auditEnable");
    a.submitAuditEnabled = optBool(map, "submitAuditEnabled");
    a.auditPass = optInt(map, "auditPass");
    if (const core::Json* m = optObject(map, "exsitChildBills"))
        a.exsitChildBills = *m;
    a.overState = optText(map, "overState");
    a.order = optBool(map, "order");
    return a;
}

core::Json AuditEnableResponse::toJson() const
{
    core::Json j = core::Json::object();
    j["auditEnable"] = boolean(auditEnable);
    j["submitAuditEnabled"] = boolean(submitAuditEnabled);
    j["auditPass"] = integer(auditPass);
    j["exsitChildBills"] = exsitChildBills ? *exsitChildBills : core::Json(nullptr);
    j["overState"] = text(overState);
    j["order"] = boolean(order);
    return j;
}

BillAuditInfoDTO BillAuditInfoDTO::fromMap(const core::Json& map)
{
    BillAuditInfoDTO a;
    if (map.is_null())
        return a;
    requireObject(map, "billAuditInfo");
    a.auditWaitForMe = optBool(map, "auditWaitForMe");
    a.auditCompletedForMe = optBool(map, "auditCompletedForMe");
    a.flowId = optText(map, "flowId");
    const core::Json* bill = optObject(map, "bill");
    a.bill = AuditEnableResponse::fromMap(bill ? *bill : core::Json::object());
    return a;
}

core::Json BillAuditInfoDTO::toJson() const
{
    core::Json j = core::Json::object();
    j["auditWaitForMe"] = boolean(auditWaitForMe);
    j["auditCompletedForMe"] = boolean(auditCompletedForMe);
    j["flowId"] = text(flowId);
    j["bill"] = bill ? bill->toJson() : core::Json(nullptr);
    return j;
}

BillSaveResultDto BillSaveResultDto::fromMap(const core::Json& map)
{
    BillSaveResultDto r;
    if (map.is_null())
        return r;
    requireObject(map, "save result");
    r.vchcode = optText(map, "vchcode");
    r.billNumber = optText(map, "billNumber");
    r.vchtype = optText(map, "vchtype");
    r.resultType = fromWire<BillSaveResultType>(anyText(map, "resultType"));
    r.exceptionInfo = listOrEmpty<BillSaveExceptionDto>(map, "exceptionInfo");
    r.checkIndex = any(map, "checkIndex");
    r.message = textOr(map, "message", QString());
    const core::Json* audit = optObject(map, "billAuditInfo");
    r.billAuditInfo = BillAuditInfoDTO::fromMap(audit ? *audit : core::Json(nullptr));
    r.intPostState = optInt(map, "intPostState");
    r.postState = any(map, "postState");
    r.invoiceSign = optText(map, "invoiceSign");
    r.saleScore = optInt(map, "saleScore");
    r.billDate = textOr(map, "billDate", QString());
    return r;
}

core::Json BillSaveResultDto::toJson() const
{
    core::Json j = core::Json::object();
    j["vchcode"] = text(vchcode);
    j["billNumber"] = text(billNumber);
    j["vchtype"] = text(vchtype);
    j["resultType"] = resultType ? text(wireText(*resultType)) : core::Json(nullptr);
    j["exceptionInfo"] = list(exceptionInfo);
    j["checkIndex"] = checkIndex;
    j["message"] = text(message);
    j["billAuditInfo"] = billAuditInfo ? billAuditInfo->toJson() : core::Json(nullptr);
    j["intPostState"] = integer(intPostState);
    j["postState"] = postState;
    j["invoiceSign"] = text(invoiceSign);
    j["saleScore"] = integer(saleScore);
    j["billDate"] = text(billDate);
    return j;
}

QString BillSaveResultDto::failureMessage() const
{
    if (exceptionInfo && !exceptionInfo->empty()) {
        const auto& first = exceptionInfo->front().message;
        if (first && !first->isEmpty())
            return *first;
    }
    if (message && !message->isEmpty())
        return *message;
    return kSaveFailedMessage;
}

ErrorDetailBean ErrorDetailBean::fromMap(const core::Json& map)
{
    ErrorDetailBean e;
    if (map.is_null())
        return e;
    requireObject(map, "errorDetail item");
    e.bizErrorCode = optText(map, "bizErrorCode");
    e.detailList = listOrEmpty<operation::DetailListBean>(map, "detailList");
    e.message = optText(map, "message");
    e.relationBillList = listOrEmpty<RelationBillListBean>(map, "relationBillList");
    return e;
}

core::Json ErrorDetailBean::toJson() const
{
    core::Json j = core::Json::object();
    j["bizErrorCode"] = text(bizErrorCode);
    j["detailList"] = list(detailList);
    j["message"] = text(message);
    j["relationBillList"] = list(relationBillList);
    return j;
}

OperationBillResponse OperationBillResponse::fromMap(const core::Json& map)
{
    OperationBillResponse r;
    if (map.is_null())
        return r;
    requireObject(map, "operation response");
    r.errorDetail = listOrEmpty<ErrorDetailBean>(map, "errorDetail");
    r.partialDataFields = optText(map, "partialDataFields");
    r.result = optText(map, "result");
    r.success = optBool(map, "success");
    return r;
}

core::Json OperationBillResponse::toJson() const
{
    core::Json j = core::Json::object();
    j["errorDetail"] = list(errorDetail);
    j["partialDataFields"] = text(partialDataFields);
    j["result"] = text(result);
    j["success"] = boolean(success);
    return j;
}

QStringList OperationBillResponse::errorMessages() const
{
    QStringList out;
    if (errorDetail)
        for (const auto& e : *errorDetail)
            if (e.message && !e.message->isEmpty())
                out.push_back(*e.message);
    return out;
}

} // namespace model
