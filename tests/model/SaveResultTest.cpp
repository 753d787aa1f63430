/*
 * Checks how replies to bill saves and bill operations are read, down to their exception lines,
 * audit record and related bills, and then some base records and the selection wrapper. A
 * recurring rule is the difference between an object that lacks a key, which yields an empty text,
 * list or record, and a null reply, which leaves these members unset. The message helpers
 * failureMessage, displayLines and errorMessages work on members filled that way, so they must
 * cope with both forms. Type rules differ between the save lines and the operation lines, though
 * some of their keys are the same.
 */
#include "ModelTestUtil.h"

#include "model/base/Otype.h"
#include "model/base/RelationBillListBean.h"
#include "model/base/SelectWrapperBean.h"
#include "model/bill/BillSaveResultDto.h"
#include "model/goods/PtypePropDto.h"
#include "model/json/ReadRecord.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace model;
using modeltest::J;
using modeltest::keysOf;

TEST(BillSaveResultDto, ReadsTheReply)
{
    // The vchcode is the largest signed 64-bit number, sent as text so that no digit is lost.
    // checkIndex may hold any structure here and is written back as it came.
    const auto r = BillSaveResultDto::fromMap(J(R"({
        "vchcode":"9223372036854775807","billNumber":"XS-1","resultType":"SUCCESS","saleScore":12,
        "checkIndex":{"a":1},"postState":3,"billDate":"2026-12-14"})"));
    EXPECT_EQ(r.resultType, BillSaveResultType::SUCCESS);
    EXPECT_EQ(r.vchcode, "9223372036854775807");
    EXPECT_EQ(r.saleScore, 12);
    EXPECT_EQ(r.message, ""); // a missing message reads as the empty text
    ASSERT_TRUE(r.exceptionInfo);
    EXPECT_TRUE(r.exceptionInfo->empty());
    ASSERT_TRUE(r.billAuditInfo);
    EXPECT_FALSE(r.billAuditInfo->bill); // no "billAuditInfo" key: an empty record without bill
    const auto j = r.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"vchcode", "billNumber", "vchtype", "resultType", "exceptionInfo",
                                                   "checkIndex", "message", "billAuditInfo", "intPostState",
                                                   "postState", "invoiceSign", "saleScore", "billDate"}));
    EXPECT_EQ(j["checkIndex"], J(R"({"a":1})"));
    EXPECT_EQ(j["postState"], 3);
    EXPECT_EQ(j["resultType"], "SUCCESS");
}

TEST(BillSaveResultDto, ResultTypeMatchesNamesExactly)
{
    // An unknown spelling leaves the type unset and does not fail the read, so callers must handle
    // a reply without a type.
    EXPECT_FALSE(BillSaveResultDto::fromMap(J(R"({"resultType":"success"})")).resultType);
    EXPECT_FALSE(BillSaveResultDto::fromMap(J(R"({})")).resultType);
    EXPECT_EQ(BillSaveResultDto::fromMap(J(R"({"resultType":"CONFIRM"})")).resultType, BillSaveResultType::CONFIRM);
}

TEST(BillSaveResultDto, NoReplyGivesTheEmptyResult)
{
    // With no reply at all the message is unset, whereas an object without that key gives "".
    // billDate is the empty text even here.
    const auto r = BillSaveResultDto::fromMap(core::Json(nullptr));
    EXPECT_FALSE(r.message);
    EXPECT_FALSE(r.exceptionInfo);
    EXPECT_FALSE(r.billAuditInfo);
    EXPECT_EQ(r.billDate, "");
}

TEST(BillSaveResultDto, FailureMessageNeverNeedsAFirstException)
{
    struct Case {
        const char* json;
        const char* shown;
    } cases[] = {
        {"null", "保存失败，请联系管理员！"},
        {R"({"message":"库存不足"})", "库存不足"},
        {R"({"message":"总消息","exceptionInfo":[{"message":"第一条"}]})", "第一条"},
        {R"({"message":"总消息","exceptionInfo":[{"detailList":[]}]})", "总消息"},
        {R"({"exceptionInfo":[]})", "保存失败，请联系管理员！"},
    };
    // The first exception's message comes first, then the reply's own message, then the fixed
    // text. In the fourth case the exception has no message, so "总消息" is shown; in the last the
    // list is empty and the missing message reads as "", which must count as none.
    for (const auto& c : cases)
        EXPECT_EQ(BillSaveResultDto::fromMap(J(c.json)).failureMessage(), QString::fromUtf8(c.shown)) << c.json;
}

TEST(BillSaveResultDto, ExceptionDetailsAndTheirDisplay)
{
    // kfullName and kfullname differ only in case and are separate keys, so each must keep its own
    // value.
    const auto e = BillSaveExceptionDto::fromMap(J(R"({"detailList":[
        {"pfullname":"可乐","propValues":"红","message":"库存不足","qty":2.5,"costPrice":3,"kfullName":"A","kfullname":"B"},
        {"pfullname":"雪碧"}]})"));
    ASSERT_EQ(e.detailList->size(), 2u);
    const auto& d = e.detailList->front();
    EXPECT_EQ(d.qty, "2.5");
    EXPECT_EQ(d.costPrice, "3");
    // A missing price reads as the four-letter text "null", not as an empty text, so a check for
    // emptiness does not detect it.
    EXPECT_EQ(d.minPrice, "null");
    EXPECT_EQ(d.kfullName, "A");
    EXPECT_EQ(d.kfullname, "B");
    EXPECT_EQ(keysOf(d.toJson()).size(), 24u);
    // The exception has no message of its own, so the fixed text leads. Each line joins name,
    // property values and message with spaces, and empty parts keep their separators: "雪碧" ends in
    // two spaces.
    EXPECT_EQ(e.displayLines(), (QStringList{QStringLiteral("保存失败，请联系管理员！"), QStringLiteral("可乐 红 库存不足"),
                                             QStringLiteral("雪碧  ")}));
    EXPECT_THROW(BillSaveExceptionDetailDTO::fromMap(J(R"({"pfullname":1})")), core::JsonReadError);
}

TEST(BillSaveResultDto, AuditInfo)
{
    const auto r = BillSaveResultDto::fromMap(J(R"({"billAuditInfo":{"flowId":"F"}})"));
    // Once the billAuditInfo key is present, a missing bill gives a record with only null values.
    // Without that key, bill itself is unset.
    ASSERT_TRUE(r.billAuditInfo->bill);
    EXPECT_TRUE(modeltest::allNull(r.billAuditInfo->bill->toJson()));
    const auto a = BillAuditInfoDTO::fromMap(J(R"({"bill":{"auditPass":1,"exsitChildBills":{"x":[1]}}})"));
    EXPECT_EQ(keysOf(a.bill->toJson()), (std::vector<std::string>{"auditEnable", "submitAuditEnabled", "auditPass",
                                                                  "exsitChildBills", "overState", "order"}));
    EXPECT_EQ(a.bill->toJson()["exsitChildBills"], J(R"({"x":[1]})"));
    EXPECT_THROW(BillAuditInfoDTO::fromMap(J(R"({"bill":[1]})")), core::JsonReadError);
    EXPECT_FALSE(readRecord<BillSaveResultDto>(J(R"({"saleScore":1.5})")).ok());
}

TEST(OperationBillResponse, ErrorDetailsWithTheirLinesAndRelatedBills)
{
    // The sourceId is a bare number, 2^53 + 1. Read through a double it would become
    // 9007199254740992, so it has to stay a 64-bit integer both ways.
    const auto r = OperationBillResponse::fromMap(J(R"({"success":false,"errorDetail":[
        {"message":"已被引用","detailList":[{"qty":"2","minPrice":3,"pfullname":"P"}],
         "relationBillList":[{"number":"N1","vchtype":2000,"sourceId":9007199254740993}]},
        {"message":""}]})"));
    ASSERT_EQ(r.errorDetail->size(), 2u);
    const auto& first = r.errorDetail->front();
    EXPECT_EQ(first.detailList->front().qty, "2");
    EXPECT_EQ(first.relationBillList->front().sourceId, 9007199254740993LL);
    EXPECT_EQ(first.relationBillList->front().toJson()["sourceId"].dump(), "9007199254740993");
    EXPECT_TRUE(r.errorDetail->at(1).detailList->empty());
    // The second error has an empty message and is left out, so two errors give one text.
    EXPECT_EQ(r.errorMessages(), QStringList{QStringLiteral("已被引用")});
    EXPECT_TRUE(OperationBillResponse::fromMap(J("{}")).errorDetail->empty());
    EXPECT_FALSE(OperationBillResponse::fromMap(core::Json(nullptr)).errorDetail);
}

TEST(StockErrorLine, TypesAreStrictAndEmptyLineWritesAllKeys)
{
    const auto empty = operation::DetailListBean::fromMap(core::Json(nullptr)).toJson();
    EXPECT_EQ(keysOf(empty).size(), 33u);
    EXPECT_TRUE(modeltest::allNull(empty));
    EXPECT_EQ(keysOf(empty).front(), "availableSendStockQty");
    EXPECT_EQ(keysOf(empty).back(), "unCompletedQty");
    // In these lines qty must be text and minPrice a number, and neither is converted. The save
    // exception lines instead accept a numeric qty and turn it into text.
    EXPECT_THROW(operation::DetailListBean::fromMap(J(R"({"qty":2})")), core::JsonReadError);
    EXPECT_THROW(operation::DetailListBean::fromMap(J(R"({"minPrice":"2"})")), core::JsonReadError);
    const auto ok = operation::DetailListBean::fromMap(J(R"({"qty":"2","minPrice":2,"stockQty":"5"})"));
    EXPECT_EQ(ok.stockQty, "5");
}

TEST(BaseRecords, StoreAndRelatedBillRows)
{
    EXPECT_THROW(Otype::fromJson(J(R"({"id":"1","ocategory":"1"})")), core::JsonReadError);
    const auto o = Otype::fromJson(J(R"({"id":"1","fullname":"总店","enable":true,"ocategory":1})"));
    // The profileId was not sent and is still written, as null, in its fixed place after id.
    EXPECT_EQ(o.toJson().dump(), R"({"id":"1","profileId":null,"fullname":"总店","enable":true,"ocategory":1})");
    const auto rel = RelationBillListBean::fromMap(core::Json(nullptr)).toJson();
    EXPECT_EQ(keysOf(rel).size(), 16u);
    EXPECT_TRUE(modeltest::allNull(rel));
    EXPECT_THROW(RelationBillListBean::fromMap(J(R"({"postState":"1"})")), core::JsonReadError);
}

TEST(SelectWrapperBean, EqualityFollowsTheItem)
{
    Otype a;
    a.id = QStringLiteral("1");
    Otype b = a; // same id, different object
    // wa1 and wa2 wrap the same store with different flags, and must be equal with equal hashes:
    // the flags take no part in either.
    SelectWrapperBean<Otype> wa1(&a, true, true), wa2(&a, false, false), wb(&b, true, true);
    EXPECT_EQ(wa1, wa2);
    EXPECT_EQ(wa1.hashCode(), wa2.hashCode());
    EXPECT_NE(wa1, wb); // stores have no equality of their own

    PtypePropDto p1, p2;
    // Properties are equal by propvalueId, even when their names differ.
    p1.propvalueId = p2.propvalueId = QStringLiteral("V");
    p1.propvalueName = QStringLiteral("红");
    p2.propvalueName = QStringLiteral("red");
    SelectWrapperBean<PtypePropDto> w1(&p1, true, false), w2(&p2, false, true);
    EXPECT_EQ(w1, w2);
    std::unordered_set<SelectWrapperBean<PtypePropDto>> set{w1, w2};
    // The set drops w2 only if equality and hash agree. Equal wrappers with different hashes could
    // both be kept.
    EXPECT_EQ(set.size(), 1u);
}

TEST(SelectWrapperBean, TapAndSelectAll)
{
    Otype own, other;
    // The rows differ in their first flag, and after a tap only the second is selected. selectAll
    // then also selects the row that the tap left unselected.
    std::vector<SelectWrapperBean<Otype>> list{{&own, false, false}, {&other, true, false}};
    list[0].tap();
    list[1].tap();
    EXPECT_FALSE(list[0].isSelect);
    EXPECT_TRUE(list[1].isSelect);
    selectAll(list);
    EXPECT_TRUE(list[0].isSelect);
}
