// A back end, or a relay in front of it, closes a kept connection after some
// idle seconds; a call the till sends at that moment meets a closed
// connection without a byte of answer. A read is sent once more on a new
// connection and its caller gets the answer; a read that meets a close
// again is told as a look-up to be tried again. A call that changes the
// back end still goes out once and its outcome is told as not known.
#include "SimFixture.h"

#include "backend/HttpUtil.h"
#include "backend/ReplyReader.h"

using namespace backend;

using testsupport::answerDropped;
using testsupport::closedAsSent;

namespace {

struct Read {
    const char* name;
    const char* path;
    core::Json body;
};

// Look-ups the cashier starts at the counter: a scan, a member search, the
// check of a bill before its save, the recharge records.
std::vector<Read> reads()
{
    core::Json bill = core::Json::object();
    bill["vchtype"] = "SaleBill";
    bill["outDetail"] = core::Json::array();
    return {
        {"scan", "shopsale/bill/selectPtypeAndCombo",
         {{"pageIndex", 1}, {"pageSize", 20}, {"queryParams", {{"filterValue", "6900000000028"}, {"fullBarCode", true}}}}},
        {"member search", "member/vip/getVipByCode", {{"code", "13800000002"}, {"type", 4}, {"fuzzyQuery", false}}},
        {"bill check", "shopsale/bill/validationGoodsBill", {{"goodsBill", bill}, {"payMoney", "0"}}},
        {"recharge records", "member/vipRecharge/getRechargeRecordList", {{"page", 1}, {"pageSize", 10}}},
    };
}

std::string route(const char* path) { return std::string("/sale/") + path; }

} // namespace

class KeptConnectionClosedTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
    Result<ResponseModel> post(const char* path, const core::Json& body)
    {
        return run(HttpUtil::request(nullptr, QString::fromUtf8(path), NetMethod::POST, body));
    }
    // What the caller holds after a call: its data, or what it was told.
    static std::string outcome(const Result<ResponseModel>& r)
    {
        if (r.ok())
            return "data " + core::dumpJson(r.value().data.value_or(core::Json())).toStdString();
        return "failed " + r.error().message.toStdString();
    }
};

TEST_F(KeptConnectionClosedTest, AReadSentAsItsKeptConnectionClosesIsSentOnceMoreAndAnswered)
{
    for (const Read& c : reads()) {
        SCOPED_TRACE(c.name);
        sim().clearFaults();
        ui_.ui.toasts.clear();
        // The same call answered on a connection that stays open: what the
        // caller should get; the connection is kept for the next call.
        const std::string answered = outcome(post(c.path, c.body));
        const QStringList toldThen = ui_.ui.toasts;
        const size_t before = sim().requestsTo(route(c.path)).size();

        sim().setFault(route(c.path), closedAsSent());
        ui_.ui.toasts.clear();
        auto r = post(c.path, c.body);
        EXPECT_EQ(sim().requestsTo(route(c.path)).size(), before + 2)
            << "not sent once more (or not on the kept connection the back end closed)";
        EXPECT_EQ(outcome(r), answered);
        EXPECT_EQ(ui_.ui.toasts, toldThen);
    }
    sim().clearFaults();
}

TEST_F(KeptConnectionClosedTest, AReadThatMeetsACloseTwiceIsToldAsALookUpToTryAgain)
{
    for (const Read& c : reads()) {
        SCOPED_TRACE(c.name);
        sim().clearFaults();
        ui_.ui.toasts.clear();
        backendsim::Fault twice = answerDropped();
        twice.times = 2;
        sim().setFault(route(c.path), twice);
        auto r = post(c.path, c.body);
        EXPECT_EQ(sim().requestsTo(route(c.path)).size(), 2u) << "sent other than once more";
        if (r.ok()) {
            ADD_FAILURE() << "a look-up without an answer read as answered";
            continue;
        }
        EXPECT_FALSE(r.error().isAnswerLost()) << "a look-up told as a submission whose outcome is unknown";
        EXPECT_EQ(r.error().message, QString::fromUtf8(kLookupBrokenMessage));
        EXPECT_TRUE(r.error().reported);
        EXPECT_EQ(ui_.ui.toasts, QStringList{QString::fromUtf8(kLookupBrokenMessage)});
    }
    sim().clearFaults();
}

// A save and a payment met by the same close: the back end never saw them
// through, but the till cannot know that; they are not sent again and the
// cashier is told the outcome is not known, as for any lost answer.
TEST_F(KeptConnectionClosedTest, ASaveOrAPaymentSentAsItsKeptConnectionClosesGoesOutOnce)
{
    const core::Json some = core::Json{{"vchcode", "900001"}, {"total", "100"}};
    const char* const posts[] = {"shopsale/bill/submitGoodsBill", "shopsale/bill/payOrderAndSaveBill",
                                 "member/vipRecharge/recharge"};
    const Read keep = reads()[1];
    for (const char* path : posts) {
        SCOPED_TRACE(path);
        sim().clearFaults();
        post(keep.path, keep.body); // the connection carries a request and is kept
        ui_.ui.toasts.clear();
        sim().setFault(route(path), closedAsSent());
        auto r = post(path, some);
        EXPECT_EQ(sim().requestsTo(route(path)).size(), 1u) << "sent again after the connection closed";
        if (r.ok()) {
            ADD_FAILURE() << "a closed connection read as success";
            continue;
        }
        EXPECT_TRUE(r.error().isAnswerLost()) << r.error().toString().toStdString();
        EXPECT_EQ(ui_.ui.toasts, QStringList{QString::fromUtf8(kAnswerLostMessage)});
    }
    sim().clearFaults();
}
