// The stocktaking bill screen's work through the simulator: the create body
// and the id it answers reused, scans by barcode and by serial number, the
// save, and what a finished stocktaking may still do.
#include "StockCheckFixture.h"
#include "settings/SpTool.h"
#include "stock/StockCheckModel.h"
#include "stock/StockCheckSession.h"

#include <QSignalSpy>

using core::Json;
using stock::CheckTableType;
using stock::StockCheckInfoEntity;
using stock::StockCheckSession;

namespace {

// The counting store with a second employee to pick as the checker.
settings::StoreInfo demoStore()
{
    settings::StoreInfo store = stocktest::countingStore();
    // Only the id is set, which is all pickChecker() is given.
    settings::StoreEtype second;
    second.etypeId = QStringLiteral("200002");
    store.etypeList.push_back(second);
    return store;
}

} // namespace

// Drives StockCheckSession directly, with no screen: what it does is read from the requests the
// simulator recorded and from the signals it emits. The sessions are handed the same demoStore()
// that store() gives the login.
class StockCheckSessionTest : public StockCheckSimTest {
protected:
    // StockCheckSimTest::SetUp() calls this through the virtual, so the saved store has both
    // employees as well.
    settings::StoreInfo store() const override { return demoStore(); }

    // The body of the latest request to the call. With none sent it marks the test failed and
    // returns a null value, so the test runs on. Text that is not JSON gives a discarded value
    // instead of an exception.
    Json lastBody(const std::string& call)
    {
        const auto s = sent(call);
        EXPECT_FALSE(s.empty()) << call;
        return s.empty() ? Json() : Json::parse(s.back().body, nullptr, false);
    }
    static StockCheckInfoEntity row(const char* json) { return StockCheckInfoEntity::fromJson(Json::parse(json)); }

    const QDateTime startTime{QDate(2024, 3, 5), QTime(9, 30, 0)};
};

TEST_F(StockCheckSessionTest, ANewStocktakingIsCreatedByItsFirstGoodsAndKeepsItsId)
{
    StockCheckSession session(std::nullopt, stocktest::allRights(), demoStore(), startTime);
    // Attached before start(), so the single reload counted further down also shows that starting
    // a new stocktaking emits none.
    QSignalSpy reloads(&session, &StockCheckSession::reloadTable);
    run(session.start());
    EXPECT_TRUE(session.number().startsWith("PD-"));
    EXPECT_EQ(session.dateText(), "2024-03-05 09:30:00");
    EXPECT_EQ(session.checker(), "200001");
    EXPECT_EQ(session.mode(), CheckTableType::select);

    // The first count creates, even though the table asked for an add.
    run(session.send({row(R"({"ptypeId":"500001","id":"500001","skuId":"510001"})")}, true, false));
    const Json create = lastBody("createCheck");
    // There is no stocktaking yet, so the create goes out with 0 and the id is taken from the
    // answer.
    EXPECT_EQ(create["checkId"], 0);
    EXPECT_EQ(create["summary"], "盘点开单");
    EXPECT_EQ(create["checkType"], 1);
    EXPECT_EQ(create["checkBatchStock"], true);
    EXPECT_EQ(create["checkMode"], 0);
    EXPECT_EQ(create["checkKtypeId"], "600001");
    EXPECT_EQ(create["checkTime"], "2024-03-05 09:30:00");
    EXPECT_EQ(create["number"], session.number().toStdString());
    EXPECT_EQ(create["checkEtypeId"], "200001"); // the checker shown
    ASSERT_FALSE(session.checkId().isEmpty());
    ASSERT_EQ(reloads.size(), 1);
    EXPECT_EQ(reloads.at(0).at(0).toString(), session.checkId());

    // Later goods are added to it, and a single row learns its detail id.
    QString detailId;
    // The last argument is called with the new row's detail id. run() waits for the send to end,
    // so detailId can be read right after it.
    run(session.send({row(R"({"ptypeId":"500002","id":"500002"})")}, true, false, false, false, {},
                     [&](QString id) { detailId = id; }));
    // The id is a number in this body but text under stockCheckId in the update and the save,
    // hence the different conversions.
    EXPECT_EQ(lastBody("insertCheckDetail")["checkId"], session.checkId().toLongLong());
    EXPECT_FALSE(detailId.isEmpty());
    auto counted = row(R"({"ptypeId":"500002","id":"500002","snEnabled":1})");
    counted.detailId = detailId;
    // With the first flag false and a detail id on the row, the same send() becomes
    // updateCheckDetail instead of an insert.
    run(session.send({counted}, false, false));
    EXPECT_EQ(lastBody("updateCheckDetail")["stockCheckId"], session.checkId().toStdString());
    // Three sends and still one create: once the id is held, no send starts a second stocktaking.
    EXPECT_EQ(sent("createCheck").size(), 1u);

    // Picking a checker changes it on the back end and in what is sent next.
    run(session.pickChecker("200002"));
    // Searches the whole body as text, so it does not fix which field carries the checker.
    EXPECT_EQ(lastBody("updateCheckModel").dump().find("200002") != std::string::npos, true);
    // save(false) goes to saveCheck and leaves the stocktaking unfinished; save(true), used in
    // later tests, goes to saveInout.
    EXPECT_TRUE(run(session.save(false)));
    const Json save = lastBody("saveCheck");
    EXPECT_EQ(save["stockCheckId"], session.checkId().toStdString());
    EXPECT_EQ(save["memo"], "新增盘点，保存盘点");
    EXPECT_EQ(save["etypeId"], "200002");
}

TEST_F(StockCheckSessionTest, ScansByBarcodeAndBySerialNumber)
{
    // start() is not called here: the first scan that finds goods creates the stocktaking by
    // itself.
    StockCheckSession session(std::nullopt, stocktest::allRights(), demoStore(), startTime);
    QSignalSpy messages(&session, &StockCheckSession::message);
    run(session.scan("   "));
    EXPECT_TRUE(sent("searchPtypeByScan").empty());

    // No id is held yet, so the scanned goods travel in createCheck. The serial number scan below
    // finds the id set and goes to insertCheckDetail.
    run(session.scan("6900000000011"));
    const Json byBarcode = lastBody("createCheck");
    EXPECT_EQ(byBarcode["scanMode"], "barcode");
    EXPECT_EQ(byBarcode["scanPtypeFilter"], "6900000000011");
    EXPECT_FALSE(byBarcode["checkPtypes"].empty());
    EXPECT_EQ(lastBody("getPtypes")["scanSnAndBarcode"], true);

    run(session.scan("SN0001"));
    const Json bySn = lastBody("insertCheckDetail");
    EXPECT_EQ(bySn["scanMode"], "snno");
    EXPECT_EQ(bySn["scanPtypeFilter"], "SN0001");
    EXPECT_EQ(lastBody("getPtypes")["snNo"], "SN0001");

    // The serial number scan has already added a row, so the count is compared with the one before
    // the scan and not with zero.
    const auto adds = sent("insertCheckDetail").size();
    run(session.scan("NO-SUCH-GOODS"));
    EXPECT_EQ(sent("insertCheckDetail").size(), adds);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().at(0).toString(), "找不到对应商品");
}

TEST_F(StockCheckSessionTest, SaveNeedsAStocktakingAndAFailedSaveKeepsTheScreen)
{
    StockCheckSession session(std::nullopt, stocktest::allRights(), demoStore(), startTime);
    QSignalSpy messages(&session, &StockCheckSession::message);
    // With no stocktaking created there is nothing to finish: the save returns false with one
    // message and sends no saveInout.
    EXPECT_FALSE(run(session.save(true)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "请输入盘点数量");
    EXPECT_TRUE(sent("saveInout").empty());

    run(session.send({row(R"({"ptypeId":"500001","id":"500001"})")}, true, false));
    // A static switch, not part of the session, so it must be turned back before the next save.
    // EXPECT does not leave the test on a failure, so the line that resets it still runs.
    backend::OfflineMode::setOffline(true);
    EXPECT_FALSE(run(session.save(true)));
    backend::OfflineMode::setOffline(false);
    // The same session finishes once the connection is back: the failed try cost it neither its id
    // nor its goods.
    EXPECT_TRUE(run(session.save(true)));
    EXPECT_EQ(lastBody("saveInout")["memo"], "");
}

TEST_F(StockCheckSessionTest, AnOpenedStocktakingKeepsItsModeAndAFinishedOneSendsNothing)
{
    StockCheckSession creator(std::nullopt, stocktest::allRights(), demoStore(), startTime);
    run(creator.start());
    run(creator.send({row(R"({"ptypeId":"500001","id":"500001"})")}, true, false));
    ASSERT_FALSE(creator.checkId().isEmpty());

    // Carries only the id and the state, so the checker expected below is not taken from it.
    stock::StockCheckRecordEntity record;
    record.id = creator.checkId();
    record.checkState = 0;
    StockCheckSession reopened(record, stocktest::allRights(), demoStore(), startTime);
    QSignalSpy reloads(&reopened, &StockCheckSession::reloadTable);
    run(reopened.start());
    ASSERT_FALSE(sent("getCheckBillInfo").empty());
    // The body is the bare id, not an object with fields.
    EXPECT_EQ(sent("getCheckBillInfo").back().body, creator.checkId().toStdString());
    EXPECT_EQ(reopened.checkId(), creator.checkId());
    EXPECT_EQ(reopened.mode(), CheckTableType::select);
    EXPECT_EQ(reopened.checker(), "200001");
    EXPECT_TRUE(reopened.editable());
    // Opening an existing stocktaking asks the table to load its rows, while a new one has none to
    // load.
    EXPECT_EQ(reloads.size(), 1);

    // Only the record handed to the session says finished; nothing was finished on the back end.
    record.checkState = 1;
    stock::RecordRights noModify = stocktest::allRights();
    noModify.modify = false;
    StockCheckSession finished(record, noModify, demoStore(), startTime);
    run(finished.start());
    EXPECT_FALSE(finished.editable());
    EXPECT_FALSE(finished.serialsWritable());
    // Taken after start(), whose own requests must not count. It covers requests of all kinds, so
    // a call to any path by the four actions below would show.
    const auto before = sim().requests().size();
    run(finished.scan("6900000000011"));
    run(finished.pickChecker("200002"));
    run(finished.deleteDetail("x", true));
    EXPECT_FALSE(run(finished.save(false)));
    EXPECT_EQ(sim().requests().size(), before);

    // Never started, so the answer comes from the record and the rights alone: on a finished
    // stocktaking the modify right decides whether serial numbers may be written.
    StockCheckSession finishedWithRight(record, stocktest::allRights(), demoStore(), startTime);
    EXPECT_TRUE(finishedWithRight.serialsWritable());
}

// A row change the back end did not take is sent again before a save or a
// finish, and while it still fails nothing is saved: the cashier hears of it
// once, from the request entry or else from the screen.
TEST_F(StockCheckSessionTest, AFinishSendsTheUnsentCountsFirstAndRefusesWithoutThem)
{
    StockCheckSession session(std::nullopt, stocktest::allRights(), demoStore(), startTime);
    QSignalSpy messages(&session, &StockCheckSession::message);
    run(session.send({row(R"({"ptypeId":"500001","id":"500001"})")}, true, false));
    ASSERT_FALSE(session.checkId().isEmpty());

    // Status and code both say success but data is null, and the session must still treat the row
    // as not sent. Two such replies are used up by sendRow() and the first save, so the second
    // save gets a real answer.
    backendsim::Fault noData;
    noData.status = 200;
    noData.body = R"({"code":200,"message":"成功","data":null})";
    noData.times = 2;
    sim().setFault("/sale/shopsale/analysiscloud/insertCheckDetail", noData);
    auto counted = row(R"({"ptypeId":"500003","id":"500003","checked":true,"checkQty":4.0})");
    ui_.ui.toasts.clear();
    const auto failed = run(session.sendRow(counted, true, false));
    EXPECT_FALSE(failed.sent);
    EXPECT_TRUE(failed.reported);
    // The message can come as the session's signal or as a toast, so the two are added up: silence
    // would give 0 and telling it twice would give 2.
    EXPECT_EQ(messages.size() + ui_.ui.toasts.size(), 1); // said once, by whoever could
    ASSERT_EQ(session.unsent()->failed().size(), 1u);

    // Both are emptied so that the sum below counts this save alone.
    ui_.ui.toasts.clear();
    messages.clear();
    EXPECT_FALSE(run(session.save(true)));
    // The first try and the one the save made before finishing. The second failed too, so
    // saveInout was not sent.
    EXPECT_EQ(sent("insertCheckDetail").size(), 2u);
    EXPECT_TRUE(sent("saveInout").empty());
    EXPECT_EQ(messages.size() + ui_.ui.toasts.size(), 1) << ui_.ui.toasts.join('|').toStdString();

    // The faults are used up: the held row goes through, leaves the unsent list, and the finish
    // follows.
    EXPECT_TRUE(run(session.save(true)));
    EXPECT_TRUE(session.unsent()->empty());
    const auto requests = sim().requests();
    // The size is unsigned, so with fewer than two requests size() - 2 would wrap round to a huge
    // index.
    ASSERT_GE(requests.size(), 2u);
    // The last two requests are the row and then the finish, with nothing between them. The row
    // still carries its count of 4.
    EXPECT_NE(requests[requests.size() - 2].path.find("insertCheckDetail"), std::string::npos);
    EXPECT_EQ(Json::parse(requests[requests.size() - 2].body)["checkPtypes"][0]["checkQty"], 4.0);
    EXPECT_NE(requests.back().path.find("saveInout"), std::string::npos);

    // "全仓盘点" lets the stocktaking go, with what was held for it.
    sim().setFault("/sale/shopsale/analysiscloud/insertCheckDetail", noData);
    // The fault was set anew, so this row fails and is held again, which gives wholeWarehouse()
    // something to drop.
    run(session.sendRow(counted, true, false));
    ASSERT_FALSE(session.unsent()->empty());
    session.wholeWarehouse();
    EXPECT_TRUE(session.unsent()->empty());
}
