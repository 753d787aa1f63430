// Sending transfers and requisitions through the simulator: the template
// and the bill sent, the answers and what each leaves behind.
#include "TransferFixture.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsRows.h"
#include "localdb/PtypeDbManager.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
using namespace transfer;
using transfertest::goodsLine;

// Each test drives a TenderBillSession against the simulator and then looks at three places: what
// the scripted ui was told, which requests arrived, and what the session still holds.
class TenderBillSubmitTest : public transfertest::TransferSimTest {
protected:
    // The database helper is one shared instance that outlives a test, so it is closed here,
    // before the base fixture takes down the rest.
    void TearDown() override
    {
        localdb::DatabaseHelper::instance().close();
        TransferSimTest::TearDown();
    }
    // Waits for the stores to load, because chooseStore can only find a store that is already in
    // the list. The session reports to the fixture's ui, so it must not outlive the test.
    std::unique_ptr<TenderBillSession> open(TenderBillType mode)
    {
        auto s = std::make_unique<TenderBillSession>(mode, ui);
        run(s->loadStores());
        return s;
    }
    // Turns a warehouse id into the list index that the session expects. If no store matches,
    // nothing is chosen and no error shows here; the test would fail later at its submit.
    static void chooseStore(TenderBillSession& s, const char* ktypeId)
    {
        for (std::size_t i = 0; i < s.stores().size(); ++i)
            if (s.stores()[i].ktypeId == QString::fromLatin1(ktypeId))
                s.chooseStore(i);
    }
    // Records toasts and counts alerts and questions. Its answerContinue decides how a question is
    // answered.
    transfertest::ScriptedBillUi ui;
};

TEST_F(TenderBillSubmitTest, RequisitionToHeadOfficeSavedThenSubmitted)
{
    grant({"recordsheetGoodsTransOrderBillcreate", "shopsaletransferOrdercreate", "shopsaletransferOrderconfirm"});
    auto s = open(TenderBillType::TenderBillApply);
    settings::StoreEtype salesman;
    salesman.etypeId = QStringLiteral("200002");
    salesman.etypeName = QStringLiteral("店员");
    s->setSalesman(salesman);
    ASSERT_TRUE(s->addLines({goodsLine("500001", "510001", "4")}));
    // The flag chooses between saving and submitting: false sends postState UNCONFIRMED, true
    // sends PROCESS_COMPLETED.
    run(s->submit(false));
    EXPECT_EQ(ui.toasts, QStringList{"success:已保存要货申请"});
    Json sent = lastBody("shopsale/orderbill/submitBill");
    EXPECT_EQ(sent["postState"], "UNCONFIRMED");
    EXPECT_EQ(sent["etypeId"], "200002");
    EXPECT_EQ(sent["efullname"], "店员");
    EXPECT_EQ(sent["employeeId"], "200002"); // the salesman, not left empty
    // With head office as the supplier there is no warehouse to name, so ktypeId is null. The own
    // warehouse, which wants the goods, goes into ktypeId2.
    EXPECT_TRUE(sent["ktypeId"].is_null());
    EXPECT_TRUE(sent["kfullname"].is_null());
    EXPECT_EQ(sent["ktypeId2"], "600001");
    EXPECT_EQ(sent["kfullname2"], "一店仓库");
    EXPECT_EQ(sent["detail"][0]["vchtype"], "TransferOrder");
    EXPECT_TRUE(s->lines().empty());
    const Json templ = lastBody("shopsale/orderbill/getBill");
    EXPECT_EQ(templ["vchtype"], "TransferOrder");
    EXPECT_EQ(templ["targetVchtype"], "TransferOrder");
    EXPECT_EQ(templ["businessType"], "GoodsTrans");
    EXPECT_EQ(templ["source"], "POS");

    // The same session takes the next bill, since a successful submit emptied its lines.
    s->addLines({goodsLine("500003", "510003", "1")});
    run(s->submit(true));
    EXPECT_EQ(ui.toasts.back(), "success:已提交要货申请");
    EXPECT_EQ(lastBody("shopsale/orderbill/submitBill")["postState"], "PROCESS_COMPLETED");
    EXPECT_EQ(sentTo("shopsale/orderbill/getBill"), 2u); // a new template for the next bill
}

TEST_F(TenderBillSubmitTest, RequisitionToAStoreNeedsTheStore)
{
    grant({"recordsheetGoodsTransOrderBillcreate"});
    auto s = open(TenderBillType::TenderBillApply);
    // Without head office a store must be chosen, and none is yet.
    s->setHeadOffice(false);
    s->addLines({goodsLine("500001", "510001", "4")});
    run(s->submit(true));
    EXPECT_EQ(ui.toasts, QStringList{"error:请先选择门店"});
    // The checks run before the first request, so a refused bill does not even fetch a template.
    EXPECT_EQ(sentTo("shopsale/orderbill/getBill"), 0u);

    chooseStore(*s, "600002");
    // The lines outlived the refusal; only the store had to be added before the second try.
    run(s->submit(true));
    EXPECT_EQ(lastBody("shopsale/orderbill/submitBill")["ktypeId"], "600002");
}

TEST_F(TenderBillSubmitTest, UnansweredRequisitionIsReportedAndItsRetryMakesNoSecond)
{
    grant({"recordsheetGoodsTransOrderBillcreate"});
    auto s = open(TenderBillType::TenderBillApply);
    s->addLines({goodsLine("500001", "510001", "4")});
    // Counts the rows in the simulator's own table, since a toast alone could not show whether a
    // second requisition was stored.
    const auto requisitions = [&] {
        long long n = 0;
        sim().withStore([&](backendsim::Store& st) {
            n = st.queryOne("SELECT COUNT(*) AS n FROM sim_order_bill")->at("n").get<long long>();
        });
        return n;
    };
    run(s->submit(true)); // makes the tables
    const long long before = requisitions();
    // The first submit succeeded and emptied the lines, so the bill whose answer gets lost needs
    // new ones.
    s->addLines({goodsLine("500001", "510001", "4")});
    // The back end stores the requisition, but the answer carries no data.
    answerWithoutData("shopsale/orderbill/submitBill");
    run(s->submit(true));
    EXPECT_EQ(ui.toasts.back(), "error:" + kRequisitionUnanswered);
    // After an unclear answer the session keeps the bill it sent. Its vchcode is what lets the
    // retry be recognised as the same requisition; a newly fetched bill would be a second one.
    ASSERT_TRUE(s->orderBill().has_value());
    const Json kept = s->orderBill()->toJson();
    EXPECT_FALSE(kept["vchcode"].get<std::string>().empty());
    // As if the back end had stored it before its answer got lost.
    sim().withStore([&](backendsim::Store& st) {
        st.run("INSERT INTO sim_order_bill(vchcode, profile_id, vchtype, bill_number, bill_date, post_state, info) "
               "VALUES(?, '100001', 9005, 'N', '2026-12-01 00:00:00', 500, '{}')",
               {kept["vchcode"]});
    });

    // No lines are added before this retry: the session still has them from the unanswered try.
    run(s->submit(true));
    EXPECT_EQ(ui.toasts.back(), "success:已提交要货申请");
    EXPECT_EQ(lastBody("shopsale/orderbill/submitBill")["vchcode"], kept["vchcode"]); // the same bill again
    // The one row above "before" is the one put in by hand. Had the retry stored another, the
    // count would be before + 2.
    EXPECT_EQ(requisitions(), before + 1);
}

TEST_F(TenderBillSubmitTest, TransferTemplateBillAndConfirmation)
{
    grant({"recordsheetTransGoodsBillcreate", "recordsheetTransGoodsBillsaveBill"});
    auto s = open(TenderBillType::StockBillApply);
    ASSERT_FALSE(s->stores().empty());
    // The own warehouse, 600001, must not be offered as a target.
    for (const auto& st : s->stores())
        EXPECT_NE(st.ktypeId, "600001");
    chooseStore(*s, "600002");
    // More than the 300 in stock: the back end asks first.
    s->addLines({goodsLine("500003", "510003", "301")});
    ui.answerContinue = false;
    run(s->submit());
    EXPECT_EQ(ui.questions, 1);
    // Cancelling the question is not a success, so the line stays for another try.
    EXPECT_EQ(s->lines().size(), 1u);
    const Json templ = lastBody("shopsale/bill/getGoodsBill");
    // The whole body is compared, so an added or missing field fails the test too.
    EXPECT_EQ(templ, Json::parse(R"({"vchcode":"","businessType":"GoodsTrans","vchtype":"GoodsTrans","orderSaleMode":6,"customType":1})"));
    const Json first = lastBody("shopsale/bill/jxcSubmitGoodsBill");
    EXPECT_EQ(first["ktypeId"], "600001");
    EXPECT_EQ(first["ktypeId2"], "600002");
    EXPECT_EQ(first["outDetail"][0]["ktypeId"], "600001");
    EXPECT_EQ(first["inDetail"][0]["ktypeId"], "600002");
    // The unconfirmed save asked its question without moving stock: all 300 are still there.
    EXPECT_EQ(simStock("600001", "500003", "510003"), 300.0);

    // "取消" left the lines; the next "提交" takes a new template, "继续"
    // sends that very bill again, confirmed.
    ui.answerContinue = true;
    run(s->submit());
    // Two templates serve three saves: the cancelled try used the first, and the second try's
    // question and confirmation share the other.
    EXPECT_EQ(sentTo("shopsale/bill/getGoodsBill"), 2u);
    // requestsTo takes the full path with "/sale", unlike sentTo and lastBody, which are given the
    // path without it.
    const auto saves = sim().requestsTo("/sale/shopsale/bill/jxcSubmitGoodsBill");
    ASSERT_EQ(saves.size(), 3u);
    const Json asked = Json::parse(saves[1].body), confirmed = Json::parse(saves[2].body);
    // Confirming repeats the bill that raised the question. Under a new vchcode it would be a
    // different bill from the one the cashier agreed to.
    EXPECT_EQ(confirmed["vchcode"], asked["vchcode"]);
    EXPECT_EQ(confirmed["confirm"], true);
    EXPECT_EQ(ui.toasts.back(), "success:调拨成功");
    EXPECT_TRUE(s->lines().empty());
    EXPECT_EQ(s->total(), Decimal(0));
    // 300 in stock less 301 sent gives -1.
    EXPECT_EQ(simStock("600001", "500003", "510003"), -1.0); // the confirmed shortfall
}

TEST_F(TenderBillSubmitTest, RefusedTransferShowsTheReasonsAndKeepsTheLines)
{
    grant({"recordsheetTransGoodsBillcreate", "recordsheetTransGoodsBillsaveBill"});
    auto s = open(TenderBillType::StockBillApply);
    chooseStore(*s, "600002");
    s->addLines({goodsLine("500003", "510003", "1")});
    backendsim::Fault f;
    f.status = 200;
    // Both the HTTP status and the outer code say 200; only resultType inside the data tells of
    // the refusal. A reader that stopped at the outer code would report success and clear the
    // lines. The null message in exceptionInfo must be bearable too.
    f.body = R"({"code":200,"message":"成功","data":{"resultType":"ERROR","message":"不可调拨","exceptionInfo":[{"message":null,"detailList":[]}]}})";
    f.times = 1;
    sim().setFault("/sale/shopsale/bill/jxcSubmitGoodsBill", f);
    run(s->submit());
    // The reasons come as an alert and not as a toast, so the toast list has to stay empty.
    EXPECT_EQ(ui.alerts, 1);
    EXPECT_EQ(s->lines().size(), 1u);
    EXPECT_TRUE(ui.toasts.isEmpty());
}

TEST_F(TenderBillSubmitTest, SuccessfulTransferLowersTheLocalStockInBaseUnits)
{
    // The stamp names one generation of the local goods tables. The rows, the config and the query
    // at the end must all use the same one, or the session would lower a different table from the
    // one read here.
    constexpr qint64 stamp = 1700000000000;
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    localdb::PtypeDbManager::createGeneration(db, stamp);
    // The local stock starts at 100 while the simulator has 300, so a result of 88 can only come
    // from lowering the local row, not from copying the back end's figure.
    std::vector<localdb::StockDO> stock{localdb::StockDO::fromMap(
        Json::parse(R"({"id":"t1","ptypeId":"500003","skuId":"510003","ktypeId":"600001","qty":100})"))};
    localdb::PtypeDbManager::insert(db, localdb::GoodsTable::Stock, localdb::toRows(stock, &localdb::StockDO::toJson),
                                    stamp);
    // The session finds the local stock through this saved config, so it has to be stored before
    // the transfer is sent.
    localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
    config.setPtypeTimestamp(stamp);
    config.enableLocalPtype = true;
    config.hasPtypeData = true;
    ASSERT_TRUE(run(config.save()));

    grant({"recordsheetTransGoodsBillcreate", "recordsheetTransGoodsBillsaveBill"});
    auto s = open(TenderBillType::StockBillApply);
    chooseStore(*s, "600002");
    // Two units at a rate of 6 are 12 base units: the local 100 becomes 88 and the simulator's 300
    // becomes 288. Subtracting the plain 2 would leave 98.
    s->addLines({goodsLine("500003", "510003", "2", "6")});
    run(s->submit());
    ASSERT_EQ(ui.toasts, QStringList{"success:调拨成功"});
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT qty FROM " + localdb::PtypeDbManager::getTimeSpanTableName(localdb::GoodsTable::Stock, stamp)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 88.0);
    EXPECT_EQ(simStock("600001", "500003", "510003"), 288.0);
}

// No right is granted and no store chosen, yet the message is about the quantity: twelve digits
// are over the limit, and that is checked first.
TEST_F(TenderBillSubmitTest, QuantityLimitComesBeforeTheRights)
{
    auto s = open(TenderBillType::StockBillApply);
    s->addLines({goodsLine("500003", "510003", "123456789012")});
    run(s->submit());
    EXPECT_EQ(ui.toasts, QStringList{"error:数量超出系统最大"});
    EXPECT_EQ(sentTo("shopsale/bill/getGoodsBill"), 0u);
}

TEST_F(TenderBillSubmitTest, ComboLinesAreRefused)
{
    auto s = open(TenderBillType::TenderBillApply);
    auto head = goodsLine("800001", "810001", "1");
    head.comboRow = true;
    // addLines answers false and takes nothing when it meets a combo row.
    EXPECT_FALSE(s->addLines({head}));
    EXPECT_EQ(ui.toasts, QStringList{"error:不支持套餐类型"});
    EXPECT_TRUE(s->lines().empty());
}

TEST_F(TenderBillSubmitTest, ComboChosenInTheGoodsChoiceIsRefused)
{
    auto s = open(TenderBillType::TenderBillApply);
    const auto found = run(s->search(QStringLiteral("畅饮")));
    // The search gives an optional, and it must hold a list before the list is looked through.
    ASSERT_TRUE(found);
    const auto combo = std::find_if(found->begin(), found->end(), [](const auto& r) { return r.fullname == "畅饮套餐"; });
    ASSERT_NE(combo, found->end());
    transfertest::ScriptedScanUi scan;
    // Choosing a combo from the found goods is a second way in beside addLines, and it has to end
    // in the same refusal.
    run(s->choose(*combo, scan));
    EXPECT_EQ(ui.toasts, QStringList{"error:不支持套餐类型"});
    EXPECT_TRUE(s->lines().empty());

}

// Two searches of the goods choice before either answered: the older one's
// goods are never handed to the list.
TEST_F(TenderBillSubmitTest, OnlyTheNewestGoodsSearchIsAnswered)
{
    auto s = open(TenderBillType::TenderBillApply);
    auto older = s->search(QStringLiteral("畅饮"));
    auto newer = s->search(QStringLiteral("zzz-no-such-goods"));
    // An empty optional means that a newer search has taken over. An empty list, as below, means
    // that the search was answered and found nothing; the caller must keep the two apart.
    EXPECT_FALSE(run(std::move(older)).has_value());
    const auto found = run(std::move(newer));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
    // Both requests did go out, so it is the older answer that gets dropped, not its request.
    EXPECT_EQ(sentTo("shopsale/bill/selectPtypeAndCombo"), 2u);
}
