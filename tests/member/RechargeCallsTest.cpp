// The recharge calls through the back-end simulator: the member's strategies,
// a recharge with its request and what follows it, refusals and offline, the
// records' pages, a detail and the void.
#include "JsonKeys.h"
#include "SimFixture.h"
#include "backend/OfflineMode.h"
#include "member/RechargePageState.h"
#include "member/RechargeSettlement.h"
#include "member/VipModel.h"
#include "member/VipRechargeModel.h"
#include "settings/SpTool.h"

using core::Json;
using namespace member::recharge;
using testsupport::keysOf;

namespace {

// The demo strategies are set up for this store; store 300002 has none.
const QString kRechargeStore = QStringLiteral("300001");

// Both ids are built from the name, so two lines with different names never share an account or a
// payway. The amount stays text, as it is posted, and without outNo the line has no outside
// number.
model::PaymentDto payment(const char* way, long long type, const char* amount, std::optional<QString> outNo = {})
{
    model::PaymentDto p;
    p.atypeId = QStringLiteral("A-") + QString::fromLatin1(way);
    p.paywayId = QStringLiteral("P-") + QString::fromLatin1(way);
    p.paywayFullname = QString::fromUtf8(way);
    p.paywayType = type;
    p.currencyAtypeTotal = QString::fromLatin1(amount);
    p.outNo = std::move(outNo);
    return p;
}

} // namespace

// Fixture that logs in, saves a store and a cashier, and replaces the effects of a recharge
// (events, stock, toasts, slips, gift bills) with counters and lists. A test can then check both
// what was sent to the simulator and what followed in the client.
class RechargeCallsTest : public SimTest {
protected:
    // The base set-up comes first because the login needs its simulator. Store and cashier are
    // saved before a test runs, since the bodies checked below carry their values: O1 as
    // storeManagerId, C1 as cashierId and the store name in the summary.
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = kRechargeStore;
        store.fullname = QStringLiteral("演示超市一店");
        store.ktypeId = QStringLiteral("K1");
        store.ktypeName = QStringLiteral("一店仓");
        store.btypeId = QStringLiteral("B1");
        store.ownerId = QStringLiteral("O1");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        settings::StoreCashier cashier;
        cashier.id = QStringLiteral("C1");
        testsupport::waitFor(settings::SpTool::saveCashierInfo(cashier));
        // Start from empty hooks, so that one not set below, such as setPassword, is really absent
        // until a test sets it.
        rechargeHooks() = RechargeHooks{};
        rechargeHooks().fireEvent = [this](const QString& e) { events << e; };
        rechargeHooks().takeStock = [this](const std::vector<model::GoodsDetailDto>& lines) {
            stockLines += static_cast<int>(lines.size());
        };
    }
    void TearDown() override
    {
        // The hooks are shared beyond this object and their lambdas hold this, so they are cleared
        // before the fixture is destroyed.
        rechargeHooks() = RechargeHooks{};
        SimTest::TearDown();
    }

    // ASSERT macros cannot be used in a function that returns a value, so an empty list is
    // reported with EXPECT and a null Json is returned instead of calling back() on nothing.
    Json lastBody(const std::string& path)
    {
        const auto s = sim().requestsTo("/sale/" + path);
        EXPECT_FALSE(s.empty()) << path;
        return s.empty() ? Json() : s.back().json();
    }
    // Tests take this count before and after an offline call to show that nothing went out.
    std::size_t sentTo(const std::string& path) { return sim().requestsTo("/sale/" + path).size(); }

    // On failure the test is marked failed and an empty member is returned, so callers can go on
    // without a check of their own.
    member::VipWithLevelAssertsRightsCardDTO demoMember()
    {
        auto r = run(member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, QStringLiteral("950001"),
                                                                          kRechargeStore));
        EXPECT_TRUE(r.ok() && r.value());
        return r.ok() && r.value() ? *r.value() : member::VipWithLevelAssertsRightsCardDTO{};
    }

    std::vector<RechargeStrategy> demoStrategies()
    {
        auto r = run(VipRechargeModel::getRechargeListByVip(nullptr, kRechargeStore, QStringLiteral("950001"),
                                                            QStringLiteral("960002")));
        EXPECT_TRUE(r.ok());
        return r.ok() ? r.value() : std::vector<RechargeStrategy>{};
    }

    // Each effect is recorded in the fixture, so the result must not outlive it. Time is fixed,
    // which lets the bill's date be compared exactly.
    RechargeServices services()
    {
        RechargeServices s;
        // The captured this lives in the lambda object, not in the coroutine frame, so the stored
        // function has to stay alive until the task has finished.
        s.newGoodsBill = [this](QObject*) -> QCoro::Task<std::optional<model::GoodsBillDto>> {
            ++billsAsked;
            model::GoodsBillDto bill;
            bill.vchcode = QStringLiteral("9001");
            co_return bill;
        };
        s.toast = [this](const QString& t) { toasts << t; };
        s.printSlip = [this](const devices::RechargeSlipTexts& t) { slips.push_back(t); };
        // Read at the time of the call, so a test may change printOn even after the services are
        // built.
        s.printOn = [this] { return printOn; };
        s.now = [] { return QStringLiteral("2026-12-14 10:00:00"); };
        return s;
    }

    QStringList events, toasts;
    std::vector<devices::RechargeSlipTexts> slips;
    // Counts goods lines, not calls and not quantities.
    int stockLines = 0;
    int billsAsked = 0;
    bool printOn = true;
};

TEST_F(RechargeCallsTest, StrategiesOfTheMemberInTheStore)
{
    const auto strategies = demoStrategies();
    EXPECT_EQ(keysOf(lastBody("member/vipRecharge/getRechargeListByVip")),
              (std::vector<std::string>{"vipId", "vipLevelId", "otypeId"}));
    ASSERT_EQ(strategies.size(), 1u);
    // 250 reaches the 200 and 100 gears; 300 is shown as the next one up and 500 is left out. The
    // list runs from high to low, so jumpIndex 1 points at 200, the highest gear reached.
    const auto v = visibleGears(strategies, 250, std::nullopt);
    ASSERT_EQ(v.list.size(), 3u);
    EXPECT_EQ(v.list[0].title(), QStringLiteral("满￥300"));
    EXPECT_EQ(v.list[1].title(), QStringLiteral("满￥200"));
    EXPECT_EQ(v.list[2].title(), QStringLiteral("满￥100"));
    EXPECT_EQ(v.jumpIndex, 1);

    // Another store has none; offline nothing is sent and there are none.
    auto other = run(VipRechargeModel::getRechargeListByVip(nullptr, QStringLiteral("300002"),
                                                           QStringLiteral("950001"), QString()));
    ASSERT_TRUE(other.ok());
    EXPECT_TRUE(other.value().empty());
    backend::OfflineMode::setOffline(true);
    auto offline = run(VipRechargeModel::getRechargeListByVip(nullptr, kRechargeStore, QStringLiteral("950001"),
                                                             QString()));
    // Offline is an empty list with an ok result, not an error, so the page needs no special case
    // for it.
    ASSERT_TRUE(offline.ok());
    EXPECT_TRUE(offline.value().empty());
}

TEST_F(RechargeCallsTest, PageLoadsTheStrategiesAndResetsTheAmounts)
{
    RechargePageState page(demoMember(), RechargeDisplay{});
    // An amount is typed first so that the reset can be seen: after loading, 700 has become 0.
    page.setAmountText(QStringLiteral("700"));
    run(page.loadStrategies());
    EXPECT_EQ(page.amountText(), QStringLiteral("0"));
    ASSERT_EQ(page.visible().size(), 4u); // every gear at 0, highest first
    EXPECT_EQ(page.visible().front().total(), 500);
}

TEST_F(RechargeCallsTest, RechargeIsPostedWithItsGiftsAndAnnounced)
{
    const auto strategies = demoStrategies();
    ASSERT_FALSE(strategies.empty());
    RechargePageState page(demoMember(), RechargeDisplay{});
    page.takeStrategies(strategies);
    page.setAmountText(QStringLiteral("500"));
    for (const Gear& g : page.visible())
        if (g.total() == 500)
            page.tapGear(g);
    // Longer than the posted memo may be: of these 250 characters the body below carries 200.
    page.memo = QString(250, QLatin1Char('m'));

    // The arguments are taken after the tap, so they include the gear of 500 with its gifts.
    RechargeSettlement settlement(page.settlementArgs(), services());
    // Fetches the gift bill ahead of the commit, which then posts this one with number 9001.
    run(settlement.prepareGiftBill(std::nullopt));
    ASSERT_TRUE(settlement.giftBill());
    settings::StoreEtype salesman;
    salesman.etypeId = QStringLiteral("E7");
    salesman.etypeName = QStringLiteral("小李");
    // Cash 600 for 500: the page hands the cash line less the change; a line
    // at 0 is left out.
    std::vector<model::PaymentDto> lines{payment("现金", 0, "500"), payment("聚合支付", 6, "0")};
    EXPECT_TRUE(run(settlement.commit(lines, salesman, page.memo)));

    const Json body = lastBody("member/vipRecharge/recharge");
    // The comparison covers the order of the keys as well as their names, so an added, missing or
    // moved field fails here.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"vipId", "vipLevelId", "rechargeId", "rechargeMoney", "payment",
                                                      "otypeId", "ktypeId", "btypeId", "memo", "summary", "giveMoney",
                                                      "score", "cardId", "cardQty", "goodsBill", "etypeId",
                                                      "createEtypeId", "cashierId"}));
    EXPECT_EQ(body["vipId"], "950001");
    EXPECT_EQ(body["rechargeId"], "970001");
    EXPECT_EQ(body["rechargeMoney"], 500);
    // The gifts come from the tapped gear of 500: 50 in money, 100 points and one coupon. The gift
    // money is sent apart from rechargeMoney, which stays at 500.
    EXPECT_EQ(body["giveMoney"], 50);
    EXPECT_EQ(body["score"], 100);
    EXPECT_EQ(body["cardId"], "940001T");
    EXPECT_EQ(body["cardQty"], 1);
    EXPECT_EQ(body["memo"].get<std::string>().size(), 200u);
    // Built from the member's phone, the saved store name and the amount without the gift money.
    EXPECT_EQ(body["summary"], "顾客[13800000001]的会员卡在[演示超市一店]充值500元");
    EXPECT_EQ(body["etypeId"], "E7");
    EXPECT_EQ(body["cashierId"], "C1");
    // Two lines were handed in; only the cash line is posted. Its size is asserted first because
    // the next checks index into it.
    ASSERT_EQ(body["payment"].size(), 1u);
    EXPECT_EQ(keysOf(body["payment"][0]), (std::vector<std::string>{"atypeId", "paywayId", "currencyAtypeTotal",
                                                                     "paywayType", "paywayFullname", "outNo"}));
    EXPECT_EQ(body["payment"][0]["currencyAtypeTotal"], "500");

    // The gift goods bill: the salesman, the memo, one gift line whose "0"
    // property is left out.
    const Json& bill = body["goodsBill"];
    // The number shows that the bill from newGoodsBill is the one posted, completed with the
    // salesman, the saved store's owner and the fixed time.
    EXPECT_EQ(bill["vchcode"], "9001");
    EXPECT_EQ(bill["etypeId"], "E7");
    EXPECT_EQ(bill["billType"], "goodsBill");
    EXPECT_EQ(bill["storeManagerId"], "O1");
    EXPECT_EQ(bill["date"], "2026-12-14 10:00:00");
    ASSERT_EQ(bill["outDetail"].size(), 1u);
    EXPECT_EQ(bill["outDetail"][0]["gift"], true);
    EXPECT_EQ(bill["outDetail"][0]["ptypeId"], "500001");
    EXPECT_TRUE(bill["outDetail"][0]["prop"].empty());

    EXPECT_TRUE(toasts.contains(QStringLiteral("充值成功")));
    // Compared as a whole list, so a second updateVip would fail too.
    EXPECT_EQ(events, QStringList{QStringLiteral("updateVip")});
    EXPECT_EQ(stockLines, 1);
    ASSERT_EQ(slips.size(), 1u);
    // The balance after includes the gift money: 550 + 500 + 50 = 1100.
    EXPECT_EQ(slips[0].balanceBefore, QStringLiteral("550.0"));
    EXPECT_EQ(slips[0].balanceAfter, QStringLiteral("1100"));
    // The scan pay line at 0 is missing from the slip as it is from the body.
    EXPECT_EQ(slips[0].paymentWays, QStringLiteral("现金"));
}

TEST_F(RechargeCallsTest, WithoutGiftGoodsNoBillIsAskedAndNothingPrintedWhenOff)
{
    // No gear is chosen here, only an amount. That leaves rechargeId empty and the score and goods
    // bill null, while a missing salesman is sent as "0".
    RechargeArgs args;
    args.vip = demoMember();
    args.amount = 200;
    printOn = false;
    RechargeSettlement settlement(args, services());
    EXPECT_TRUE(run(settlement.commit({payment("现金", 0, "200")}, std::nullopt, QString())));
    const Json body = lastBody("member/vipRecharge/recharge");
    EXPECT_TRUE(body["goodsBill"].is_null());
    EXPECT_TRUE(body["score"].is_null());
    EXPECT_EQ(body["rechargeId"], "");
    EXPECT_EQ(body["etypeId"], "0");
    // The services could have supplied a bill; without gift goods the commit does not ask for one.
    EXPECT_EQ(billsAsked, 0);
    EXPECT_TRUE(slips.empty());
}

TEST_F(RechargeCallsTest, RefusedOrOfflineRechargeIsNeverASuccess)
{
    RechargeArgs args;
    args.vip = demoMember();
    args.amount = 200;
    RechargeSettlement settlement(args, services());
    // Payments that do not add up to the recharge are refused by the back end.
    EXPECT_FALSE(run(settlement.commit({payment("现金", 0, "150")}, std::nullopt, QString())));
    backend::OfflineMode::setOffline(true);
    // Counted after the refused attempt, which did reach the back end, so the comparison below
    // concerns the offline attempt alone.
    const auto before = sentTo("member/vipRecharge/recharge");
    EXPECT_FALSE(run(settlement.commit({payment("现金", 0, "200")}, std::nullopt, QString())));
    EXPECT_EQ(sentTo("member/vipRecharge/recharge"), before);
    // The recorded effects have gathered since the start of the test, so these checks cover both
    // the refused and the offline attempt.
    EXPECT_FALSE(toasts.contains(QStringLiteral("充值成功")));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(stockLines, 0);
    EXPECT_TRUE(slips.empty());

}

// The money was taken by scan pay (outside number OUT-1), then the save
// failed: the payment page asks the same settlement again with the same
// lines. The retry carries the same outside number and the same gift bill,
// and only then is the recharge told and its gifts handed out.
TEST_F(RechargeCallsTest, ARetryAfterAFailedSaveCarriesTheSameOutsideNumber)
{
    RechargePageState page(demoMember(), RechargeDisplay{});
    page.takeStrategies(demoStrategies());
    page.setAmountText(QStringLiteral("500"));
    for (const Gear& g : page.visible())
        if (g.total() == 500)
            page.tapGear(g);
    // prepareGiftBill is not called here, so the first commit has to ask for the gift bill itself
    // and keep it in the settlement.
    RechargeSettlement settlement(page.settlementArgs(), services());
    // Const and shared by all three commits, so any difference between the posted payments would
    // come from the settlement.
    const std::vector<model::PaymentDto> paid{payment("聚合支付", 6, "500", QStringLiteral("OUT-1"))};
    const std::string path = "/sale/member/vipRecharge/recharge";
    const auto before = sim().requestsTo(path).size();

    // The two ways a save can fail: an HTTP error status, and an HTTP 200 whose body carries an
    // error code. Both must count as not saved. Each fault is used up by one commit, so the last
    // commit succeeds without clearing anything.
    for (const backendsim::Fault& down : {backendsim::Fault{500, R"({"message":"服务异常"})", 0, 1},
                                          backendsim::Fault{200, R"({"code":500,"message":"系统繁忙"})", 0, 1}}) {
        // Adds the HTTP status to a failure message, which tells the two rounds apart.
        SCOPED_TRACE(down.status);
        sim().setFault(path, down);
        EXPECT_FALSE(run(settlement.commit(paid, std::nullopt, QString())));
        EXPECT_FALSE(toasts.contains(QStringLiteral("充值成功")));
        EXPECT_TRUE(events.isEmpty());
        EXPECT_EQ(stockLines, 0);
    }
    EXPECT_TRUE(run(settlement.commit(paid, std::nullopt, QString())));

    const auto posts = sim().requestsTo(path);
    // Two failed posts and the good one; failed requests are recorded as well. This must hold
    // before posts[before] is read.
    ASSERT_EQ(posts.size(), before + 3);
    const Json first = posts[before].json();
    // Each retry is compared with the first post. A new outside number or a new bill number would
    // make the retry look like a different recharge.
    for (std::size_t i = before + 1; i < posts.size(); ++i) {
        const Json again = posts[i].json();
        EXPECT_EQ(again["payment"], first["payment"]);
        EXPECT_EQ(again["goodsBill"]["vchcode"], first["goodsBill"]["vchcode"]);
    }
    ASSERT_EQ(first["payment"].size(), 1u);
    EXPECT_EQ(first["payment"][0]["outNo"], "OUT-1");
    EXPECT_EQ(billsAsked, 1) << "the gift bill is asked once and kept for the retry";
    // Counted over all three commits: the success is told once, and likewise one event and one
    // stock line below.
    EXPECT_EQ(toasts.count(QStringLiteral("充值成功")), 1);
    EXPECT_EQ(events, QStringList{QStringLiteral("updateVip")});
    EXPECT_EQ(stockLines, 1);
}

TEST_F(RechargeCallsTest, RecordPagesDetailAndVoid)
{
    // Forty recharges of one member fill exactly one page.
    Json body{{"vipId", "950003"}, {"rechargeMoney", 10}, {"payment", Json::array({Json{
                                                            {"currencyAtypeTotal", "10"}, {"paywayFullname", "现金"}}})}};
    // The page holds 40 rows, so a full first page cannot tell whether more follow. That is the
    // case tested: hasMore stays true until an empty second page arrives.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(run(VipRechargeModel::recharge(nullptr, body)).value().done);
    RechargeRecordList list;
    // The wide range surely contains the records just posted, whatever the clock says; the phone
    // number narrows the search to this member.
    list.startSearch(QStringLiteral("13800000003"), QStringLiteral("2000-01-01 00:00:00"),
                     QStringLiteral("2099-01-01 00:00:00"));
    auto first = run(VipRechargeModel::getRechargeRecordList(nullptr, list.request));
    ASSERT_TRUE(first.ok() && first.value());
    // Besides adding the rows, takePage moves list.request on to the next page, which is why the
    // same request object can be sent again below and goes out with page 2.
    list.takePage(std::move(*first.value()));
    EXPECT_EQ(list.rows.size(), 40u);
    EXPECT_TRUE(list.hasMore);
    EXPECT_EQ(keysOf(lastBody("member/vipRecharge/getRechargeRecordList")),
              (std::vector<std::string>{"startTime", "endTime", "phone", "page", "pageSize"}));
    auto second = run(VipRechargeModel::getRechargeRecordList(nullptr, list.request));
    ASSERT_TRUE(second.ok() && second.value());
    EXPECT_EQ(lastBody("member/vipRecharge/getRechargeRecordList")["page"], 2);
    list.takePage(std::move(*second.value()));
    // The empty page adds no rows and ends the paging.
    EXPECT_EQ(list.rows.size(), 40u);
    EXPECT_FALSE(list.hasMore);

    // The demo recharge in detail; the id is the whole body.
    auto detail = run(VipRechargeModel::getRechargeRecordDetail(nullptr, QStringLiteral("974001")));
    ASSERT_TRUE(detail.ok() && detail.value());
    // Compared as raw text, since the id is sent bare and not inside a JSON object.
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/member/vipRecharge/getRechargeRecordDetail").body, "974001");
    EXPECT_EQ(detail.value()->giftLines(),
              (QStringList{QStringLiteral("赠金 ￥50"), QStringLiteral("积分 100"), QStringLiteral("优惠券 [满减券]x1"),
                           QStringLiteral("商品 [可乐]x2瓶")}));
    EXPECT_EQ(parseRecordDate(detail.value()->createTime), QStringLiteral("2026-12-13 10:15:00"));
    auto none = run(VipRechargeModel::getRechargeRecordDetail(nullptr, QStringLiteral("nope")));
    // An unknown id is an ok answer without a record, so callers have to check both the result and
    // its value.
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value());

    // The void: its body, then the record reads voided; a second is refused.
    auto voided = run(VipRechargeModel::invalidateRechargeRecord(
        nullptr, InvalidateRechargeRequest::forRecord(QStringLiteral("974001"))));
    ASSERT_TRUE(voided.ok());
    // ok() only says that the call came back; done says whether the record was voided.
    EXPECT_TRUE(voided.value().done);
    const Json sent = lastBody("member/vipRecharge/invalidateRechargeRecord");
    EXPECT_EQ(keysOf(sent),
              (std::vector<std::string>{"recordId", "otypeId", "btypeId", "createEtypeId", "etypeId", "cashierId"}));
    EXPECT_EQ(sent["recordId"], "974001");
    EXPECT_EQ(sent["otypeId"], "300001");
    EXPECT_EQ(sent["cashierId"], "C1");
    // The same employee is sent in both fields, as no salesman is chosen for a void.
    EXPECT_EQ(sent["createEtypeId"], sent["etypeId"]);
    // The record is read again, so the void is checked in the back end's data and not only in its
    // answer.
    auto after = run(VipRechargeModel::getRechargeRecordDetail(nullptr, QStringLiteral("974001")));
    EXPECT_TRUE(after.value()->isVoided());
    auto twice = run(VipRechargeModel::invalidateRechargeRecord(
        nullptr, InvalidateRechargeRequest::forRecord(QStringLiteral("974001"))));
    // A refusal may come as an error or as an answer that is not done; both pass. The order
    // matters, as value() is read only when ok() holds.
    EXPECT_FALSE(twice.ok() && twice.value().done);

    // Offline a void is not sent and not done.
    backend::OfflineMode::setOffline(true);
    // The two voids above were sent, so the offline one is measured against the count from here.
    const auto before = sentTo("member/vipRecharge/invalidateRechargeRecord");
    auto offline = run(VipRechargeModel::invalidateRechargeRecord(
        nullptr, InvalidateRechargeRequest::forRecord(QStringLiteral("974002"))));
    EXPECT_FALSE(offline.ok() && offline.value().done);
    EXPECT_EQ(sentTo("member/vipRecharge/invalidateRechargeRecord"), before);
}

TEST_F(RechargeCallsTest, MissingPasswordIsSetBeforeTheMoney)
{
    // Changes a copy of the store saved in SetUp and saves it back, keeping its other fields, so
    // the password is demanded when the settlement checks.
    auto store = *settings::SpTool::getStoreInfo();
    store.openStoreValuePassword = true;
    store.passwordType = 0;
    testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    RechargeArgs args;
    // An empty password stands for a member who has not set one yet.
    args.vip = member::VipWithLevelAssertsRightsCardDTO::fromJson(Json{{"vip", Json{{"id", "950002"}, {"password", ""}}}});
    args.amount = 100;

    // Without a way to set one the recharge cannot go on.
    RechargeSettlement noDialog(args, services());
    EXPECT_FALSE(run(noDialog.checkPassword(nullptr)));

    // Closed without a password: stop; with one: on, and it is kept.
    std::vector<std::optional<QString>> answers{std::nullopt, QStringLiteral("0123456789abcdef0123456789abcdef")};
    QStringList askedFor;
    // Captures the local answers and askedFor by reference, so the hook is only usable while this
    // test body runs; TearDown removes it.
    rechargeHooks().setPassword = [&](QWidget*, QString vipId) -> QCoro::Task<std::optional<QString>> {
        askedFor << vipId;
        auto next = answers.front();
        answers.erase(answers.begin());
        co_return next;
    };
    RechargeSettlement s(args, services());
    EXPECT_FALSE(run(s.checkPassword(nullptr)));
    EXPECT_TRUE(run(s.checkPassword(nullptr)));
    EXPECT_EQ(askedFor, (QStringList{QStringLiteral("950002"), QStringLiteral("950002")}));
    // The same settlement is used for all three checks, and askedFor stays at two entries because
    // the password from the second check is remembered.
    EXPECT_TRUE(run(s.checkPassword(nullptr))); // set now: not asked again
    EXPECT_EQ(askedFor.size(), 2);
}
