/*
 * Reads the replies to saving a bill or operating on it from JSON, writes them back, and picks the
 * texts to show the user. Each record type has a static table that its fromMap and toJson share.
 * The records nest: a save result holds exceptions, which hold their details, and audit
 * information, which holds the switches for the bill; an operation response holds error items. The
 * methods that choose a message work on the members as read and treat an empty message like an
 * absent one.
 */
#include "model/bill/BillSaveResultDto.h"

#include "model/json/FieldForms.h"

namespace model {

using core::Json;
using namespace fieldforms;

namespace {

const auto& exceptionDetailFields()
{
    using D = BillSaveExceptionDetailDTO;
    // costPrice, minPrice, qty and recPrice take any value as its text.
    static const QString absent = QStringLiteral("null");
    // Missing prices and quantities come out as the four-letter text "null", so a test for an
    // empty text does not detect them. kfullName and kfullname differ in one capital and are
    // separate keys with separate members.
    static const auto table = f::table(
        f::field("batchNo", &D::batchNo), f::field("costPrice", &D::costPrice).orElse(absent).with(anyText, textJson),
        f::field("expirationDate", &D::expirationDate), f::field("kfullName", &D::kfullName),
        f::field("kfullname", &D::kfullname), f::field("kfullname2", &D::kfullname2), f::field("ktypeId", &D::ktypeId),
        f::field("ktypeId2", &D::ktypeId2), f::field("message", &D::message),
        f::field("minPrice", &D::minPrice).orElse(absent).with(anyText, textJson), f::field("pfullname", &D::pfullname),
        f::field("produceDate", &D::produceDate), f::field("prop1Name", &D::prop1Name),
        f::field("prop2Name", &D::prop2Name), f::field("propValues", &D::propValues),
        f::field("protectDays", &D::protectDays), f::field("ptypeId", &D::ptypeId),
        f::field("ptypeUnit", &D::ptypeUnit),
        f::field("ptypeUserCode", &D::ptypeUserCode), f::field("qty", &D::qty).orElse(absent).with(anyText, textJson),
        f::field("recPrice", &D::recPrice).orElse(absent).with(anyText, textJson), f::field("snNo", &D::snNo),
        f::field("snNoMemo", &D::snNoMemo), f::field("stockQty", &D::stockQty));
    return table;
}

const auto& exceptionFields()
{
    using E = BillSaveExceptionDto;
    // Without the key the list is present but empty; displayLines still tests it, since the member
    // can also hold no list.
    static const auto table = f::table(
        f::field("detailList", &E::detailList).orElse(std::vector<BillSaveExceptionDetailDTO>()),
        f::field("message", &E::message));
    return table;
}

const auto& auditEnableFields()
{
    using A = AuditEnableResponse;
    // exsitChildBills is matched in this spelling; a changed spelling would no longer find the
    // value on reading and would write another key.
    static const auto table = f::table(
        f::field("auditEnable", &A::auditEnable), f::field("submitAuditEnabled", &A::submitAuditEnabled),
        f::field("auditPass", &A::auditPass), f::field("exsitChildBills", &A::exsitChildBills).with(object, asIs),
        f::field("overState", &A::overState), f::field("order", &A::order));
    return table;
}

const auto& auditInfoFields()
{
    using A = BillAuditInfoDTO;
    // An object without "bill" still gives one, with every switch empty.
    static const auto table = f::table(
        f::field("auditWaitForMe", &A::auditWaitForMe), f::field("auditCompletedForMe", &A::auditCompletedForMe),
        f::field("flowId", &A::flowId), f::field("bill", &A::bill).orElse(AuditEnableResponse()));
    return table;
}

// "resultType": any value as its text; a text that names no result type gives
// none.
void readResultType(const Json* v, BillSaveResultDto& r)
{
    // The value is first turned into text and then looked up, so a number and its quoted form take
    // the same path. A text with no match does not fail the read, but it is not kept either:
    // writing the result gives null for it.
    r.resultType = v && !v->is_null() ? fromWire<BillSaveResultType>(anyText(*v, {})) : std::nullopt;
}
Json writeResultType(const BillSaveResultDto& r)
{
    return r.resultType ? textJson(wireText(*r.resultType)) : Json(nullptr);
}

const auto& saveResultFields()
{
    using R = BillSaveResultDto;
    // message falls back to an empty text, which is why failureMessage tests for empty as well as
    // absent. vchtype is read without the code conversion the bill head applies to its own
    // vchtype.
    static const auto table = f::table(
        f::field("vchcode", &R::vchcode), f::field("billNumber", &R::billNumber), f::field("vchtype", &R::vchtype),
        f::custom<R>("resultType", readResultType, writeResultType),
        f::field("exceptionInfo", &R::exceptionInfo).orElse(std::vector<BillSaveExceptionDto>()),
        f::field("checkIndex", &R::checkIndex).orElse(nullptr), f::field("message", &R::message).orElse(QString()),
        f::field("billAuditInfo", &R::billAuditInfo).orElse(BillAuditInfoDTO()),
        f::field("intPostState", &R::intPostState), f::field("postState", &R::postState).orElse(nullptr),
        f::field("invoiceSign", &R::invoiceSign), f::field("saleScore", &R::saleScore),
        f::field("billDate", &R::billDate).orElse(QString()));
    return table;
}

const auto& errorDetailFields()
{
    using E = ErrorDetailBean;
    static const auto table = f::table(
        f::field("bizErrorCode", &E::bizErrorCode),
        f::field("detailList", &E::detailList).orElse(std::vector<operation::DetailListBean>()),
        f::field("message", &E::message),
        f::field("relationBillList", &E::relationBillList).orElse(std::vector<RelationBillListBean>()));
    return table;
}

const auto& operationFields()
{
    using O = OperationBillResponse;
    // The key here is partialDataFields, while the bill head has partialDateFields; the two are
    // not interchangeable.
    static const auto table = f::table(f::field("errorDetail", &O::errorDetail).orElse(std::vector<ErrorDetailBean>()),
                                       f::field("partialDataFields", &O::partialDataFields),
                                       f::field("result", &O::result), f::field("success", &O::success));
    return table;
}

} // namespace

BillSaveExceptionDetailDTO BillSaveExceptionDetailDTO::fromMap(const core::Json& map)
{
    return f::readNew<BillSaveExceptionDetailDTO>(exceptionDetailFields(), map, "exception detail", true);
}

core::Json BillSaveExceptionDetailDTO::toJson() const { return f::write(exceptionDetailFields(), *this); }

QString BillSaveExceptionDetailDTO::displayLine() const
{
    // Both spaces are added whatever the parts hold. With pfullname "Tea", no propValues and
    // message "short", the line has two spaces between the words.
    return pfullname.value_or(QString()) + QLatin1Char(' ') + propValues.value_or(QString()) + QLatin1Char(' ')
        + message.value_or(QString());
}

BillSaveExceptionDto BillSaveExceptionDto::fromMap(const core::Json& map)
{
    return f::readNew<BillSaveExceptionDto>(exceptionFields(), map, "exception", true);
}

core::Json BillSaveExceptionDto::toJson() const { return f::write(exceptionFields(), *this); }

QString BillSaveExceptionDto::displayTitle() const
{
    return (message && !message->isEmpty()) ? *message : kSaveFailedMessage;
}

// The title goes in first, so the list has at least one line even without details; two details
// give three lines, in the order of detailList.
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
    return f::readNew<AuditEnableResponse>(auditEnableFields(), map, "bill", true);
}

core::Json AuditEnableResponse::toJson() const { return f::write(auditEnableFields(), *this); }

BillAuditInfoDTO BillAuditInfoDTO::fromMap(const core::Json& map)
{
    return f::readNew<BillAuditInfoDTO>(auditInfoFields(), map, "billAuditInfo", true);
}

core::Json BillAuditInfoDTO::toJson() const { return f::write(auditInfoFields(), *this); }

BillSaveResultDto BillSaveResultDto::fromMap(const core::Json& map)
{
    return f::readNew<BillSaveResultDto>(saveResultFields(), map, "save result", true);
}

core::Json BillSaveResultDto::toJson() const { return f::write(saveResultFields(), *this); }

// Goes from the most specific text to the most general: the first exception's message, then the
// result's own, then the fixed text. With exception messages "" and "No stock" and a result
// message "Failed", it returns "Failed", because only the front exception is consulted. It does
// not look at resultType, so the caller has to know that the save failed.
QString BillSaveResultDto::failureMessage() const
{
    // front() on an empty list is undefined behaviour, hence the second test.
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
    return f::readNew<ErrorDetailBean>(errorDetailFields(), map, "errorDetail item", true);
}

core::Json ErrorDetailBean::toJson() const { return f::write(errorDetailFields(), *this); }

OperationBillResponse OperationBillResponse::fromMap(const core::Json& map)
{
    return f::readNew<OperationBillResponse>(operationFields(), map, "operation response", true);
}

core::Json OperationBillResponse::toJson() const { return f::write(operationFields(), *this); }

// Messages "A", "" and "B" give a list of two, so positions here need not match those in
// errorDetail. An empty list does not prove success, since errors without a message are skipped;
// success is a separate member.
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
