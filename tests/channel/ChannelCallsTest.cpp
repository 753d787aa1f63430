// The channel order calls through the back-end simulator: their bodies, the
// demo orders of each state and delivery mode read into records, refusals
// inside good replies, calls that name no task, offline and unreadable replies.
#include "SimFixture.h"
#include "backend/OfflineMode.h"
#include "channel/BillChannelModel.h"

#include <QTimer>

using channel::BillChannelDetailDto;
using channel::BillChannelModel;
using core::Json;

namespace {

// Keeps the order of the reply, so comparing the result with Ids checks the sequence as well as
// the members. An order without a task id becomes an empty string instead of being dropped.
std::vector<std::string> taskIdsOf(const std::vector<BillChannelDetailDto>& orders)
{
    std::vector<std::string> out;
    for (const auto& o : orders)
        out.push_back(o.warehouseTaskId.value_or("").toStdString());
    return out;
}

// Reads only the rows handed in and does not go down into comboChildList, so a regrouped list
// gives fewer ids than the flat one.
std::vector<std::string> rowIdsOf(const std::vector<channel::BillChannelTaskDetail>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.warehouseTaskDetailId.toStdString());
    return out;
}

using Ids = std::vector<std::string>;

} // namespace

// Tests call BillChannelModel against the simulator and judge the outcome by the returned result,
// the request bodies the simulator recorded and the toasts shown. A refusal by the back end comes
// as an ok result holding false or an empty order, so ok() alone does not mean that the action was
// done.
class ChannelCallsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }

    std::vector<backendsim::RecordedRequest> sent(const std::string& call)
    {
        return sim().requestsTo("/sale/shopsale/verificate/" + call);
    }
    // An ASSERT can't be used in a function that returns a value, so a missing request is recorded
    // as a failure and a null Json is returned, which keeps back() off an empty vector.
    Json lastBody(const std::string& call)
    {
        const auto s = sent(call);
        EXPECT_FALSE(s.empty()) << call;
        return s.empty() ? Json() : s.back().json();
    }
    // Replaces one reply only: times is 1, so a test that needs several canned replies has to call
    // this again before each request. The HTTP status stays 200, which leaves the body as the only
    // thing that can signal a refusal or a bad format.
    void answer(const std::string& call, const std::string& body)
    {
        backendsim::Fault f;
        f.status = 200;
        f.body = body;
        f.times = 1;
        sim().setFault("/sale/shopsale/verificate/" + call, f);
    }

    // A list query of store 一店's warehouse over the last seven days.
    static channel::BillChannelRequestPage listQuery(const char* state)
    {
        channel::BillChannelRequestPage page;
        // Read once so that both ends of the window are counted from the same instant.
        const QDateTime now = QDateTime::currentDateTime();
        page.queryParams.beginTime = now.addDays(-7).toString("yyyy-MM-dd HH:mm:ss");
        // The end lies a minute ahead, so an order stamped while the test runs still falls inside
        // the window.
        page.queryParams.endTime = now.addSecs(60).toString("yyyy-MM-dd HH:mm:ss");
        page.queryParams.ktypeId = "600001";
        page.queryParams.stateEnum = state;
        return page;
    }

    // A failed call gives an empty list besides the recorded failure, so a caller that expects no
    // orders still fails through the EXPECT here.
    Ids listed(const channel::BillChannelRequestPage& page)
    {
        auto r = run(BillChannelModel::getChannelInfoList(nullptr, page));
        EXPECT_TRUE(r.ok());
        return r.ok() ? taskIdsOf(r.value()) : Ids{};
    }

    // A reference to the live list: messages pile up over a test, and a test may clear it between
    // cases.
    QStringList& toasts() { return ui_.ui.toasts; }
};

TEST_F(ChannelCallsTest, FilterChoices)
{
    auto r = run(BillChannelModel::getStatus(nullptr));
    ASSERT_TRUE(r.ok());
    // Comparing the dumped text pins the whole body, so an added, missing or reordered field fails
    // as well.
    EXPECT_EQ(lastBody("getStatus").dump(), R"({"pageName":"VazediDev"})");
    EXPECT_EQ(r->eshopType.size(), 3u);
    EXPECT_EQ(r->eshops.size(), 3u);
    EXPECT_EQ(r->selfDeliveryMode.size(), 4u);
    EXPECT_EQ(channel::FilterData::eshopChoices(r.value()).size(), 2u); // the stopped shop is not offered
    EXPECT_EQ(channel::FilterData::platformChoices(r.value()).at(2).value, 3);

    // A reply without data: the refusal text when there is one, no choices.
    answer("getStatus", R"({"code":200,"message":"成功","data":null})");
    auto none = run(BillChannelModel::getStatus(nullptr));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->eshops.empty());
}

TEST_F(ChannelCallsTest, ListsOrdersByStateAndFilter)
{
    auto page = listQuery("WAITE");
    EXPECT_EQ(listed(page), (Ids{"7001", "7003", "7005"}));
    const Json q = lastBody("queryVerificateHeaderInfo")["queryParams"];
    EXPECT_EQ(lastBody("queryVerificateHeaderInfo")["pageSize"], 15);
    // Filters that are not set must be sent as explicit nulls, not left out. contains() comes
    // first because a const Json must not be indexed with a key it lacks.
    for (const char* key : {"vchcode", "warehouseTaskId", "eshopId", "verificateNumber", "stateEnums"})
        EXPECT_TRUE(q.contains(key) && q[key].is_null()) << key;
    EXPECT_EQ(q["sendFlag"], true);

    EXPECT_EQ(listed(listQuery("DONE")), (Ids{"7002", "7004"}));

    page.queryParams.selfDeliveryModeEnum = "CUSTOMER_COLLECT";
    EXPECT_EQ(listed(page), (Ids{"7001"}));
    // Each filter is cleared before the next is tried, since they would otherwise combine: 7003 is
    // a same-city delivery and could not match while CUSTOMER_COLLECT is still set.
    page.queryParams.selfDeliveryModeEnum.clear();
    page.queryParams.billNumber = "1201003";
    EXPECT_EQ(listed(page), (Ids{"7003"}));
    page.queryParams.billNumber.clear();
    // Three orders wait, so with two to a page the first holds 7001 and 7003 and the second only
    // 7005.
    page.pageSize = 2;
    page.pageIndex = 2;
    EXPECT_EQ(listed(page), (Ids{"7005"}));

    // The orders carry what the screens read.
    auto r = run(BillChannelModel::getChannelInfoList(nullptr, listQuery("WAITE")));
    ASSERT_TRUE(r.ok());
    // This is 7001. The list was read with a new query because page still asks for its second
    // page, whose front would be 7005.
    const BillChannelDetailDto& first = r->front();
    EXPECT_EQ(first.selfDeliveryMode, "CUSTOMER_COLLECT");
    EXPECT_EQ(first.buyer->customerReceiver, "王芳");
    EXPECT_EQ(first.disedTaxedTotal->toString(), "12.5");
    EXPECT_EQ(first.state->freightSyncState, "NONE");
    EXPECT_EQ(first.deliverDetail.size(), 4u); // the list does not regroup

    // A reply without a list gives no orders and no message.
    answer("queryVerificateHeaderInfo", R"({"code":200,"message":"成功","data":{"total":0}})");
    EXPECT_TRUE(listed(page).empty());
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(ChannelCallsTest, OneOrderComesRegrouped)
{
    auto r = run(BillChannelModel::getChannelInfoDetail(nullptr, "7001"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(lastBody("queryVerificateBillInfo").dump(),
              R"({"pageIndex":1,"pageSize":15,"queryParams":{"warehouseTaskId":["7001"]}})");
    // Four flat rows become two top rows: 70011 is a combo that takes 70012 and 70013 as its
    // parts, and 70014 stands alone.
    EXPECT_EQ(rowIdsOf(r->deliverDetail), (Ids{"70011", "70014"}));
    EXPECT_EQ(rowIdsOf(r->flatDeliverDetail), (Ids{"70011", "70012", "70013", "70014"}));
    ASSERT_EQ(r->deliverDetail[0].comboChildList.size(), 2u);
    // The children are held through a base type. The cast to a reference throws if a part is not a
    // BillChannelTaskDetail, so a wrong type can't pass unnoticed.
    const auto& part = dynamic_cast<const channel::BillChannelTaskDetail&>(*r->deliverDetail[0].comboChildList[0]);
    EXPECT_EQ(part.batchno, "20261201");
    EXPECT_EQ(part.serialNo.size(), 2u);

    auto unknown = run(BillChannelModel::getChannelInfoDetail(nullptr, "9999"));
    ASSERT_TRUE(unknown.ok());
    // An unknown task is no error: the result is ok and the unset vchcode is what tells the caller
    // that nothing was found.
    EXPECT_FALSE(unknown->vchcode);
}

TEST_F(ChannelCallsTest, OrderOfAPickUpCode)
{
    auto r = run(BillChannelModel::getChannelInfoForCode(nullptr, "80001234"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(lastBody("queryBillInfoByNumber").dump(), R"({"verificateNumber":"80001234"})");
    EXPECT_EQ(r->vchcode, "900001");
    EXPECT_EQ(r->deliverDetail.size(), 4u); // rows as sent
    EXPECT_TRUE(toasts().isEmpty());

    auto miss = run(BillChannelModel::getChannelInfoForCode(nullptr, "00000000"));
    ASSERT_TRUE(miss.ok());
    EXPECT_FALSE(miss->vchcode);
    // Comparing the full list also shows that the successful lookup before it added no message.
    EXPECT_EQ(toasts(), QStringList{"核销码不存在或核销码已核销"});

    // A code that matches two orders gives the first.
    answer("queryBillInfoByNumber",
           R"({"code":200,"message":"成功","data":[{"vchcode":"A","warehouseTaskId":"1"},{"vchcode":"B"}]})");
    auto two = run(BillChannelModel::getChannelInfoForCode(nullptr, "80001234"));
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two->vchcode, "A");
}

TEST_F(ChannelCallsTest, VerifyingAPickUp)
{
    // The steps build on each other: the wrong code must leave 7001 waiting, the right one then
    // moves it to DONE, and the later calls meet an order that is already verified.
    auto wrong = run(BillChannelModel::doVerificate(nullptr, "11112222", "7001"));
    ASSERT_TRUE(wrong.ok());
    EXPECT_FALSE(wrong.value());
    EXPECT_EQ(lastBody("doVerificate").dump(),
              R"({"verificateNumber":"11112222","sendFlag":true,"warehouseTaskId":["7001"]})");
    EXPECT_EQ(toasts(), QStringList{"核销码错误"});

    auto ok = run(BillChannelModel::doVerificate(nullptr, "80001234", "7001"));
    ASSERT_TRUE(ok.ok());
    EXPECT_TRUE(ok.value());
    EXPECT_EQ(listed(listQuery("DONE")), (Ids{"7001", "7002", "7004"}));

    // Goes through the other verifying call, which must see the state that doVerificate left
    // behind.
    auto again = run(BillChannelModel::verifyWithOrder(nullptr, "80001234", "7001"));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value());
    EXPECT_EQ(lastBody("verifyWithOrder")["warehouseTaskId"].dump(), R"(["7001"])");
    EXPECT_EQ(toasts().last(), "订单已核销");
    run(BillChannelModel::getChannelInfoForCode(nullptr, "80001234"));
    EXPECT_EQ(toasts().last(), "核销码不存在或核销码已核销");
}

// A success flag other than exactly true is a refusal.
TEST_F(ChannelCallsTest, OnlyATrueSuccessFlagSucceeds)
{
    // The flag as a string, no flag at all, and no data at all. Order 7003 could really be sent,
    // so only the canned reply can cause the refusal.
    for (const char* data : {R"({"success":"true","errMsg":"格式"})", R"({"errMsg":"缺少"})", R"(null)"}) {
        SCOPED_TRACE(data);
        answer("doCorviLocalSend", std::string(R"({"code":200,"message":"成功","data":)") + data + "}");
        auto r = run(BillChannelModel::doCorviLocalSend(nullptr, "7003"));
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(r.value());
    }
    // Three refusals but two messages, because null data carries no errMsg to show.
    EXPECT_EQ(toasts(), (QStringList{"格式", "缺少"}));
}

TEST_F(ChannelCallsTest, DeliveryByTheStore)
{
    // The cases share one simulator and run in order: the third is refused only because the first
    // has already sent 7003. A null refusal means that no toast may appear.
    struct Case {
        const char* task;
        bool sent;
        const char* refusal;
    } cases[] = {
        {"7003", true, nullptr},                   // same-city delivery, waiting
        {"7005", true, nullptr},                   // own delivery whose freight sync failed
        {"7003", false, "订单已发货"},              // already sent
        {"7001", false, "该订单不支持系统发货"},     // pick-up in the store
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        toasts().clear();
        auto r = run(BillChannelModel::doCorviLocalSend(nullptr, c.task));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value(), c.sent);
        EXPECT_EQ(toasts(), c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{});
    }
    // The refused pick-up order was still sent to the back end, so the delivery mode is judged
    // there and not before the call.
    EXPECT_EQ(lastBody("doCorviLocalSend").dump(), R"({"warehouseTaskId":["7001"]})");
}

TEST_F(ChannelCallsTest, StoringEditedBatchAndSerialNumbers)
{
    auto order = run(BillChannelModel::getChannelInfoDetail(nullptr, "7001"));
    ASSERT_TRUE(order.ok());
    auto& row = order.value().flatDeliverDetail[1];
    ASSERT_EQ(row.warehouseTaskDetailId, "70012");
    // batchNo and batchno are separate fields. The edit writes only batchNo and then confirms the
    // row, which has to happen before rowsToSend; after rereading, both must hold the new number.
    row.batchNo = "20261202";
    // Shrinking the list keeps its first entry, which is the SN0001 expected after rereading.
    row.serialNoList.resize(1);
    row.confirmBatchAndSerials();

    channel::BillChannelDetailRequest request;
    request.taskId = *order->warehouseTaskId;
    request.taskDetails = channel::rowsToSend(order.value());
    auto saved = run(BillChannelModel::updateTaskDetails(nullptr, request));
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(saved.value());
    const Json body = lastBody("updateTaskDetails");
    EXPECT_EQ(body["taskId"], "7001");
    // All four rows go out, not just the edited one.
    EXPECT_EQ(body["taskDetails"].size(), 4u);

    auto reread = run(BillChannelModel::getChannelInfoDetail(nullptr, "7001"));
    ASSERT_TRUE(reread.ok());
    const auto& kept = reread->flatDeliverDetail[1];
    EXPECT_EQ(kept.batchno, "20261202");
    EXPECT_EQ(kept.batchNo, "20261202");
    ASSERT_EQ(kept.serialNoList.size(), 1u);
    EXPECT_EQ(kept.serialNoList[0].snno, "SN0001");

    // The back end refuses rows of another order.
    request.taskId = "7003";
    // The request still carries the rows of 7001, so only the changed taskId makes it invalid.
    auto refused = run(BillChannelModel::updateTaskDetails(nullptr, request));
    ASSERT_TRUE(refused.ok());
    EXPECT_FALSE(refused.value());
    EXPECT_EQ(toasts().last(), "明细不存在");
}

// A call that would name no task is not sent; the cashier is told.
TEST_F(ChannelCallsTest, ACallWithoutTaskIdIsNotSent)
{
    const QString none;
    channel::BillChannelDetailRequest request; // taskId empty
    // A braced list is evaluated from left to right, so the calls run one after another in the
    // order written.
    const std::vector<backend::Result<bool>> results = {
        run(BillChannelModel::doVerificate(nullptr, "80001234", none)),
        run(BillChannelModel::verifyWithOrder(nullptr, "80001234", none)),
        run(BillChannelModel::doCorviLocalSend(nullptr, none)),
        run(BillChannelModel::updateTaskDetails(nullptr, request)),
    };
    for (const auto& r : results) {
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(r.value());
    }
    auto detail = run(BillChannelModel::getChannelInfoDetail(nullptr, none));
    ASSERT_TRUE(detail.ok());
    EXPECT_FALSE(detail->vchcode);
    for (const char* call : {"doVerificate", "verifyWithOrder", "doCorviLocalSend", "updateTaskDetails",
                             "queryVerificateBillInfo"})
        EXPECT_TRUE(sent(call).empty()) << call;
    // One message for each call: the four above and the detail query.
    EXPECT_EQ(toasts().size(), 5);
    EXPECT_EQ(toasts().first(), "订单缺少任务编号,请刷新后重试");
}

TEST_F(ChannelCallsTest, OfflineAndUnreadableReplies)
{
    // The switch is static and outlives this test, so it must be turned off again. Only EXPECTs
    // stand in between, so a failed check does not skip the reset.
    backend::OfflineMode::setOffline(true);
    auto offline = run(BillChannelModel::getChannelInfoList(nullptr, listQuery("WAITE")));
    EXPECT_TRUE(offline.isOfflineRefusal());
    auto offlineVerify = run(BillChannelModel::doVerificate(nullptr, "80001234", "7001"));
    EXPECT_TRUE(offlineVerify.isOfflineRefusal());
    // Offline calls are refused before anything is sent, so the simulator has recorded no request.
    EXPECT_TRUE(sent("queryVerificateHeaderInfo").empty());
    backend::OfflineMode::setOffline(false);

    answer("queryVerificateHeaderInfo", R"({"code":200,"message":"成功","data":{"list":[{"billNumber":12}]}})");
    auto unreadable = run(BillChannelModel::getChannelInfoList(nullptr, listQuery("WAITE")));
    ASSERT_FALSE(unreadable.ok());
    // The reply is a success by status and code, but billNumber holds the number 12 where text is
    // expected. That must surface as a format error naming the field, not as an empty list.
    EXPECT_EQ(unreadable.error().kind, backend::RequestError::Kind::Format);
    EXPECT_TRUE(unreadable.error().message.contains("billNumber")) << unreadable.error().message.toStdString();
}

// The detail panel's refusal is not shown once the panel is gone.
TEST_F(ChannelCallsTest, APanelsRefusalIsShownOnlyWhileItExists)
{
    auto* panel = new QObject;
    // The zero timer fires once the event loop turns, which happens while run waits, so the panel
    // goes away with the call already under way. The panel has no parent and is freed only by this
    // deleteLater.
    QTimer::singleShot(0, panel, [panel] { panel->deleteLater(); });
    auto r = run(BillChannelModel::verifyWithOrder(panel, "11112222", "7001"));
    EXPECT_TRUE(toasts().isEmpty());
    // Shows that the silence is not due to a call that was never sent.
    EXPECT_EQ(sent("verifyWithOrder").size(), 1u);
    // The call may end as a failure or as a plain false once its panel is gone; only a reported
    // success would be wrong.
    EXPECT_TRUE(!r.ok() || !r.value());
}
