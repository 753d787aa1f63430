// The checkout's submit against the simulator: the amount checks, the cash
// record and the drawer after a plain save, the scan payment with its pending
// state polled on a test clock, a scan save whose answer never came, the
// stored-value split and checks, and the offline save with its refusals.
#include "SubmitTestFixture.h"

#include "DemoStore.h"
#include "JsonKeys.h"

#include "backend/EncryptionTool.h"
#include "backend/OfflineMode.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseHelper.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillSubmitCheckout.h"
#include "sale/BillTool.h"

#include <gtest/gtest.h>

using checkout::AtypeInfoBean;
using core::Decimal;
using model::BillType;
using model::GoodsBillDto;
using sale::CheckoutSubmit;
using sale::SubmitUi;
using submittest::goodsLine;
using submittest::way;

namespace {

// The test clock starts at this fixed instant, so a trade number can be predicted exactly: the
// scan test expects the bill's vchcode followed by these digits.
constexpr qint64 kCheckoutStartMs = 1765800000000;

// A member with this principal and gift; `withTotal` false leaves the
// record's total out, as some member records come.
member::VipWithLevelAssertsRightsCardDTO memberWith(const char* charge, const char* gift, const char* password = "x",
                                                    bool withTotal = true)
{
    member::VipWithLevelAssertsRightsCardDTO m;
    member::Vip v;
    v.id = QStringLiteral("950001");
    v.phone = QStringLiteral("13800000001");
    // A null password leaves the field unset, while "" stores an empty one. The stored-value check
    // treats the two differently, so the null test must stay instead of mapping null to "".
    if (password)
        v.password = QString::fromUtf8(password);
    m.vip = v;
    member::VipAsserts a;
    // Both parts are set even when withTotal is false, because the sum below dereferences them and
    // the split must be able to rebuild the balance from them.
    a.chargeTotal = Decimal::parseOr0(charge);
    a.giftTotal = Decimal::parseOr0(gift);
    if (withTotal)
        a.total = *a.chargeTotal + *a.giftTotal;
    m.ssVipAsserts = a;
    return m;
}

// A screen that also answers the stored-value checks from a script.
class CheckoutScreen : public submittest::ScriptedSubmitUi {
public:
    // Entries are kept in call order with their arguments, so comparing the whole list also proves
    // that no further check was opened and that the right member id and phone were passed on.
    QStringList asked; // which check was opened, with what
    // No value stands for a closed dialog. A value is the password that was set, and the checkout
    // takes it as a passed check without asking for it again.
    std::optional<QString> setAnswer;
    // An empty optional stands for a check that did not pass, wrong or closed; the save must then
    // stop.
    std::optional<bool> validAnswer;
    bool smsAnswer = false;

    QCoro::Task<std::optional<QString>> setStorePassword(QString vipId) override
    {
        asked << "set " + vipId;
        co_return setAnswer;
    }
    QCoro::Task<std::optional<bool>> validStorePassword(QString vipId, QString phone) override
    {
        asked << "valid " + vipId + " " + phone;
        co_return validAnswer;
    }
    QCoro::Task<bool> smsCheck(QString phone, QString title) override
    {
        asked << "sms " + phone + " " + title;
        co_return smsAnswer;
    }
    // True chooses to update the promotions, which ends this submit without a save; false goes on
    // and saves the bill as it is.
    bool updateAnswer = false;
    QCoro::Task<bool> confirmUpdatePromotion(QString title) override
    {
        asked << "promotion " + title;
        co_return updateAnswer;
    }
    QCoro::Task<bool> updatePromotions() override
    {
        asked << "update";
        co_return true;
    }
};

} // namespace

// Fixture that runs CheckoutSubmit with its outside effects replaced by recorders. A test calls
// open() to build the bill and the rules, payOn() where the payment needs changing, then
// confirm(). Requests still go to the simulator, so what was sent is checked there, while speech,
// printing, drawer and clock are checked in the fields below.
class CheckoutSubmitTest : public submittest::SubmitFixture {
protected:
    void SetUp() override
    {
        SubmitFixture::SetUp();
        // The offline switch is static and outlives a test, so it is cleared here and again in
        // TearDown; otherwise the offline test could turn later ones offline.
        backend::OfflineMode::setOffline(false);
        sale::CheckoutServices s;
        s.scan.speak = [this](const QString& text) { spoken << text; };
        s.scan.sound = [this](bool success) { sounds.push_back(success); };
        s.scan.nowMs = [this] { return now; };
        // Sleeping moves the clock on instead of waiting. Polling that compares nowMs with its
        // start therefore reaches its limit at once in real time, and the recorded steps show the
        // interval.
        s.scan.sleep = [this](QObject*, int ms) -> QCoro::Task<void> {
            sleeps.push_back(ms);
            now += ms;
            co_return;
        };
        s.scan.log = [this](const QString& text) { logged << text; };
        s.print = [this](QObject*, BillType, GoodsBillDto bill, devices::BillPrintJob::Options) -> QCoro::Task<void> {
            printed.push_back(bill);
            co_return;
        };
        // Stores how many saves the simulator had received when the drawer opened. An entry of 1
        // means the save came first; 0 would mean that the drawer opened too early. An empty list
        // means it stayed shut.
        s.openCashBox = [this](QObject*) -> QCoro::Task<void> {
            drawerAfterSaves.push_back(sent("submitGoodsBill"));
            co_return;
        };
        // Read at the time of the call, not captured in SetUp, so a test can switch to offline
        // after the fixture is built.
        s.offline = [] { return backend::OfflineMode::isOffline(); };
        // Goes through the real saver, so the offline test can read the bill back from the local
        // database. With failOfflineStore set it returns an error instead, whose text has to reach
        // the cashier.
        s.storeOffline = [this](const GoodsBillDto& bill, const QString& profileId) -> backend::Result<qint64> {
            if (failOfflineStore) {
                backend::RequestError e;
                e.message = QStringLiteral("磁盘已满");
                return e;
            }
            return sale::OfflineBillSaver::save(bill, profileId);
        };
        s.changeStock = [](const GoodsBillDto&) {};
        submit = std::make_unique<CheckoutSubmit>(ui, s);
    }
    void TearDown() override
    {
        backend::OfflineMode::setOffline(false);
        // The services inside submit capture this fixture, and rules points at its bill, so both
        // go before the base fixture is taken down.
        submit.reset();
        rules.reset();
        SubmitFixture::TearDown();
    }

    // Opens the checkout on a sale of these lines, as the sale page hands it.
    void open(std::vector<model::GoodsDetailDto> lines, std::vector<settings::StorePayway> ways,
              std::optional<member::VipWithLevelAssertsRightsCardDTO> vip = std::nullopt)
    {
        // Tests that loop over cases call open() repeatedly. Starting from an empty bill keeps the
        // number, payments and gift of one case out of the next.
        bill = GoodsBillDto();
        for (auto& l : lines) { // taxes off: the taxed totals are the totals
            l.currencyDisedTaxedTotal = l.currencyDisedTotal;
            l.posCurrencyDisedTaxedTotal = l.currencyDisedTotal;
        }
        bill.outDetail = std::move(lines);
        // Line totals must be in place before this and the statistics below, since the bill's own
        // totals are derived from its lines. ASSERT needs a function returning void, so open()
        // cannot hand back a result.
        ASSERT_TRUE(sale::BillTool::setGoodsBill(bill, BillType::SaleBill));
        pricing::BillTool::reCalcStatistic(bill, BillType::SaleBill);
        checkout::CheckoutRequest r;
        r.billType = BillType::SaleBill;
        // The rules get a pointer, not a copy: what the checkout writes back, such as the number,
        // shows up in this fixture's bill. The bill must therefore live at least as long as the
        // rules.
        r.goodsBill = &bill;
        r.paywayList = std::move(ways);
        r.vipInfo = std::move(vip);
        // Emplacing destroys the rules of an earlier open(), so flags such as isPwdChecked and
        // isPaying do not carry over between cases.
        rules.emplace(std::move(r));
        rules->start(settings::StoreEtype(), false);
    }
    // The cashier pays on one way only.
    void payOn(long long type, const char* amount)
    {
        // Feeds the rules the same kind of change the payment editor would hand over, instead of
        // writing their fields directly. Lines of another type are only deselected and keep their
        // amounts; if no line has the given type, nothing is left selected.
        checkout::PaymentEditChange change;
        change.paymentList = rules->paymentList;
        for (AtypeInfoBean& l : change.paymentList) {
            l.isSelected = l.paywayType() == type;
            if (l.isSelected) {
                l.total = Decimal::parseOr0(amount);
                l.realTotal = l.total;
            }
        }
        // Print choice and employee are copied from the current rules, so the change alters the
        // payment and nothing else.
        change.isPrint = rules->isPrint;
        change.etype = rules->etype;
        rules->takeChange(change);
    }
    // Runs the submit coroutine to its end and returns its answer: true when the checkout may
    // close as settled, false when it stays open or was dismissed without a save.
    bool confirm() { return run(submit->submit(&screen, *rules)); }

    QObject screen;
    CheckoutScreen ui;
    GoodsBillDto bill;
    std::optional<checkout::CheckoutRules> rules;
    std::unique_ptr<CheckoutSubmit> submit;
    QStringList spoken, logged;
    std::vector<bool> sounds;
    std::vector<GoodsBillDto> printed;
    std::vector<int> sleeps;
    // One entry per opening of the drawer, so the size counts the openings and the value gives the
    // saves seen by then.
    std::vector<size_t> drawerAfterSaves;
    bool failOfflineStore = false;
    qint64 now = kCheckoutStartMs;
};

// The bill is 2 x 40 + 1 x 6 = 86 and the customer hands over 100, so the change, the payment line
// and the drawer record each have a different figure to get right.
TEST_F(CheckoutSubmitTest, CashAboveTheBillIsSavedWithItsDrawerRecordAndOpensTheDrawerAfterwards)
{
    open({goodsLine("500001", "2", "40"), goodsLine("500002", "1", "6")}, {way("W1", "P1", 0), way("W2", "P2", 2)});
    payOn(0, "100");

    EXPECT_TRUE(confirm());

    ASSERT_EQ(sent("submitGoodsBill"), 1u);
    const core::Json body = lastSent("submitGoodsBill");
    const core::Json& saved = body["goodsBill"];
    // Change given back: 100 - 86 = 14.
    EXPECT_EQ(saved["pettyCash"], "14");
    EXPECT_EQ(saved["payState"], "Paied");
    EXPECT_EQ(saved["postState"], "PROCESS_COMPLETED");
    const core::Json& box = saved["cashBoxPayment"];
    // Compares the complete key list, so a field added to or missing from the record fails here
    // even if the values below still match.
    EXPECT_EQ(testsupport::keysOf(box),
              (std::vector<std::string>{"amount", "paymentType", "cashierId", "etypeId", "otypeId"}));
    // What stays in the drawer is the cash received less the change, 100 - 14 = 86. It is sent as
    // a number, unlike the payment amounts, which are strings.
    EXPECT_EQ(box["amount"].get<double>(), 86.0);
    EXPECT_EQ(box["paymentType"], 2);
    EXPECT_EQ(box["cashierId"], "400001");
    EXPECT_EQ(box["otypeId"], "300001");
    // The unselected second way must not be sent, and the line carries the 86 owed, not the 100
    // handed over.
    ASSERT_EQ(saved["payment"].size(), 1u);
    EXPECT_EQ(saved["payment"][0]["currencyAtypeTotal"], "86");
    EXPECT_EQ(body["storedValue"], "0");

    EXPECT_EQ(drawerAfterSaves, std::vector<size_t>{1}); // once, after the save
    EXPECT_TRUE(bill.number.has_value());                // back-filled into the page's bill
    // The code remembered as the last bill's has to be that of the bill just saved.
    EXPECT_EQ(settings::SpTool::getLastVchCode(), bill.vchcode.value_or(QString()));
}

TEST_F(CheckoutSubmitTest, AmountChecksRefuseBeforeAnythingIsSent)
{
    open({goodsLine("500001", "1", "100")}, {way("W1", "P1", 0), way("W3", "P3", 3)}, memberWith("20", "10"));
    // The stored value alone covers 30 of 100.
    EXPECT_FALSE(confirm());
    EXPECT_EQ(ui.toasts, QStringList{CheckoutSubmit::kShort});

    // From here checkNext is called directly on hand-set totals, so each rule can be reached
    // without building a bill for it. A refund must match exactly: 25 entered against 20 due is
    // refused, although more than the total is fine for a cash sale.
    rules->isBack = true;
    rules->payTotal = Decimal(20);
    rules->inputTotal = Decimal(25);
    EXPECT_EQ(sale::checkNext(*rules), CheckoutSubmit::kRefundMismatch);
    rules->isBack = false;
    // The limit itself is already refused, as the amount must be below it. The input is set equal
    // to the total so that the check for a short payment passes and this one is reached.
    rules->payTotal = Decimal::parseOr0("1000000000");
    rules->inputTotal = rules->payTotal;
    EXPECT_EQ(sale::checkNext(*rules), QStringLiteral("单据金额必须小于1000000000"));
    EXPECT_EQ(sent("validationGoodsBill") + sent("submitGoodsBill"), 0u);
}

TEST_F(CheckoutSubmitTest, AMissingCashRegisterStopsTheSave)
{
    // Empty cashier details leave the cash record without its register. The amount paid is exact,
    // so the refusal can only come from the missing details and not from an amount check.
    ASSERT_TRUE(run(settings::SpTool::saveCashierInfo(settings::StoreCashier())));
    open({goodsLine("500001", "1", "10")}, {way("W1", "P1", 0)});
    payOn(0, "10");
    EXPECT_FALSE(confirm());
    EXPECT_EQ(ui.errorToasts, QStringList{"钱箱参数不全"});
    EXPECT_EQ(sent("submitGoodsBill"), 0u);
    EXPECT_TRUE(drawerAfterSaves.empty());
}

// Spending is shared in the ratio of principal to balance, and the gift takes the rest. With 300 +
// 100 and 100 to pay, principal bears 100 x 300 / 400 = 75 and the gift 25. With 30 + 10 and 20 to
// pay it is 15 and 5.
TEST_F(CheckoutSubmitTest, StoredValueIsSplitIntoPaidInAndGivenMoney)
{
    struct Case {
        const char* charge;
        const char* gift;
        const char* pay;
        const char* paidIn;
        const char* pos;
        const char* given; // the "giftStore" entry; empty: none
        bool withTotal = true;
    };
    const Case cases[] = {
        {"300", "100", "100", "75.0", "100", "25"},
        {"0", "40", "40", "0.0", "40", "40"},
        {"50", "10", "60", "50.0", "60", "10"},
        {"100", "0", "60", "60.0", "60", ""},
        // No total on the record: the balance is principal plus gift.
        {"100", "0", "6", "6.0", "6", "", false},
        {"30", "10", "20", "15.0", "20", "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pay) + (c.withTotal ? "" : " without total"));
        open({goodsLine("500001", "1", c.pay)}, {way("W3", "P3", 3)}, memberWith(c.charge, c.gift, "x", c.withTotal));
        // The split is written to a copy, as payments are prepared for sending; the check on bill
        // further down covers the one figure that must reach the page's bill as well.
        GoodsBillDto copy = bill;
        // This has to run before setPayment, which needs the paid-in share it returns. The share
        // is text with one decimal, such as "75.0", and is compared as text below.
        const QString paidIn = sale::calculateStoreMoney(*rules, copy, sale::selectedStoredValueLine(*rules));
        sale::setPayment(*rules, copy, paidIn);
        ASSERT_EQ(copy.payment.size(), 1u);
        EXPECT_EQ(copy.payment[0].currencyAtypeTotal, QString::fromUtf8(c.paidIn));
        // The pos amount keeps the whole sum spent, while currencyAtypeTotal holds the principal
        // share alone; the difference is the gift.
        EXPECT_EQ(copy.payment[0].posCurrencyAtypeTotal, QString::fromUtf8(c.pos));
        EXPECT_EQ(copy.payment[0].accountDetailType, QStringLiteral("ADVANCE_ACCOUNTS"));
        const model::PreferentialDto* gift = copy.preferentialHelp.find(model::Preferential::giftStore);
        // Tests the first character, so an empty string means that no gift entry may exist. A
        // balance without gift money must leave the entry out, not add one of zero.
        if (*c.given) {
            ASSERT_NE(gift, nullptr);
            EXPECT_EQ(gift->total, Decimal::parseOr0(c.given));
            EXPECT_EQ(gift->type, 6);
            EXPECT_EQ(bill.currencyGivePreferentialTotal, Decimal::parseOr0(c.given)); // the page's bill too
        } else {
            EXPECT_EQ(gift, nullptr);
        }
    }
}

// Principal 300 and gift 100 make a balance of 400, so paying 100 splits into 75 and 25. Both
// requests must carry the two shares.
TEST_F(CheckoutSubmitTest, StoredValueSentWithTheSaveAndItsGift)
{
    open({goodsLine("500001", "1", "100")}, {way("W3", "P3", 3)}, memberWith("300", "100"));
    EXPECT_TRUE(confirm());
    const core::Json validation = lastSent("validationGoodsBill");
    // The comparison is on text: the validation request carries "75.0" while the save below
    // carries "75". The amounts are equal, but the forms are not interchangeable here.
    EXPECT_EQ(validation["storedValue"], "75.0");
    EXPECT_EQ(validation["giveStoredValue"], "25");
    const core::Json body = lastSent("submitGoodsBill");
    EXPECT_EQ(body["storedValue"], "75");
    EXPECT_EQ(body["giveStoredValue"], "25");
    EXPECT_TRUE(drawerAfterSaves.empty()); // no cash, no drawer
}

// In these cases passwordType 0 asks for a password and 1 for an SMS code. The type is decided
// first: the SMS case has an empty password, yet no request to set one is opened.
TEST_F(CheckoutSubmitTest, TheStoredValueCheckRunsAsTheStoreWants)
{
    struct Case {
        const char* what;
        long long passwordType;
        const char* password; // null: the member record has none
        std::optional<QString> setAnswer;
        std::optional<bool> validAnswer;
        bool smsAnswer;
        QStringList asked;
        bool saved;
    };
    const Case cases[] = {
        {"password checked", 0, "d", std::nullopt, true, false, {"valid 950001 13800000001"}, true},
        {"password wrong or closed", 0, "d", std::nullopt, std::nullopt, false, {"valid 950001 13800000001"}, false},
        {"no password yet: set, which counts as the check", 0, "", QStringLiteral("abc"), std::nullopt, false,
         {"set 950001"}, true},
        {"set closed", 0, "", std::nullopt, std::nullopt, false, {"set 950001"}, false},
        {"a missing password is not an empty one", 0, nullptr, std::nullopt, true, false,
         {"valid 950001 13800000001"}, true},
        {"SMS", 1, "", std::nullopt, std::nullopt, true, {"sms 13800000001 短信验证"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Changes a copy of the current store details and saves it back, so the store's other
        // settings stay as the fixture made them.
        settings::StoreInfo store = *settings::SpTool::getStoreInfo();
        store.openStoreValuePassword = true;
        store.passwordType = c.passwordType;
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        ui.asked.clear();
        ui.setAnswer = c.setAnswer;
        ui.validAnswer = c.validAnswer;
        ui.smsAnswer = c.smsAnswer;
        // The simulator's count adds up over the cases, so each case compares the growth since
        // this point.
        const size_t before = sent("submitGoodsBill");
        open({goodsLine("500001", "1", "10")}, {way("W3", "P3", 3)}, memberWith("100", "0", c.password));
        EXPECT_EQ(confirm(), c.saved);
        EXPECT_EQ(ui.asked, c.asked);
        EXPECT_EQ(sent("submitGoodsBill") - before, c.saved ? 1u : 0u);
        // The flag may be set only by a check that passed, so after a closed or wrong one the next
        // attempt has to ask again.
        EXPECT_EQ(rules->isPwdChecked, c.saved);
    }
}

// ERROR blocks the save and CONFIRM leaves it to the cashier, with a dialog of its own when the
// message is about promotions. A different type blocks it with a toast.
TEST_F(CheckoutSubmitTest, TheValidationAnswerDecidesWhatFollows)
{
    struct Case {
        const char* what;
        const char* resultType;
        const char* message;
        // The flag turns round for promotions: true there means updating, which closes the
        // checkout without a save, while false saves with the old promotions.
        bool cashierGoesOn; // "继续" (or "更新促销" for a failed promotion check)
        QStringList asked;
        bool saved;
        bool dismissed;
    };
    const Case cases[] = {
        {"refused", "ERROR", "库存不足", false, {}, false, false},
        {"asked, continued", "CONFIRM", "低于成本价", true, {}, true, false},
        {"asked, cancelled", "CONFIRM", "低于成本价", false, {}, false, false},
        {"promotions out of date, continued", "CONFIRM", "促销核验不通过", false, {"promotion 促销核验不通过"}, true, false},
        {"promotions out of date, updated", "CONFIRM", "促销核验不通过", true, {"promotion 促销核验不通过", "update"}, false,
         true},
        {"another answer", "INIOVER", "期初未结束", false, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A normal 200 answer with chosen content, put in place of the simulator's own. It is used
        // once, so each case has to set its own before confirming.
        backendsim::Fault answer;
        answer.status = 200;
        answer.times = 1;
        answer.body = core::Json{{"code", 200},
                                 {"message", "ok"},
                                 {"data",
                                  {{"resultType", c.resultType},
                                   {"message", c.message},
                                   {"exceptionInfo", core::Json::array({{{"message", "第一条"}}})}}}}
                          .dump();
        sim().setFault("/sale/shopsale/bill/validationGoodsBill", answer);
        ui.asked.clear();
        ui.alerts.clear();
        ui.confirms.clear();
        ui.errorToasts.clear();
        ui.continueAnswer = c.cashierGoesOn;
        ui.updateAnswer = c.cashierGoesOn;
        bool dismissed = false;
        // Set anew in every round because it refers to that round's local flag. Only the promotion
        // update is expected to call it.
        submit->dismiss = [&dismissed] { dismissed = true; };
        const size_t before = sent("submitGoodsBill");
        open({goodsLine("500001", "1", "10")}, {way("W1", "P1", 0)});
        payOn(0, "10");
        EXPECT_EQ(confirm(), c.saved);
        EXPECT_EQ(ui.asked, c.asked);
        EXPECT_EQ(sent("submitGoodsBill") - before, c.saved ? 1u : 0u);
        EXPECT_EQ(dismissed, c.dismissed);
        if (c.saved) {
            // The bill saved after a question carries the cashier's consent, so the server can
            // tell it from a first attempt.
            EXPECT_EQ(lastSent("submitGoodsBill")["goodsBill"]["confirm"], true);
        }
        const std::string kind = c.resultType;
        EXPECT_EQ(ui.alerts.size(), kind == "ERROR" ? 1u : 0u);
        if (kind == "ERROR") {
            EXPECT_EQ(ui.alerts[0].title, "库存不足");
            ASSERT_EQ(ui.alerts[0].entries.size(), 1u);
            EXPECT_EQ(ui.alerts[0].entries[0].title, "第一条");
        }
        // The toast shows the first entry of exceptionInfo, not the answer's own message, which is
        // 期初未结束 in this case.
        EXPECT_EQ(ui.errorToasts, kind == "INIOVER" ? QStringList{"第一条"} : QStringList{});
    }
}

TEST_F(CheckoutSubmitTest, ScanPaymentSendsItsRequestAndClosesWhenPaid)
{
    open({goodsLine("500001", "2", "2.5"), goodsLine("500002", "1", "5")}, {way("W1", "P1", 0), way("W2", "P2", 2)});
    payOn(2, "10");
    // The scanner text holds a line break with more digits after it. Only the part before the
    // break may be sent as the payment code.
    ui.codes.push_back(QStringLiteral("13456789011\n456"));

    EXPECT_TRUE(confirm());

    const core::Json body = lastSent("payOrderAndSaveBill");
    const core::Json& info = body["payInfo"];
    EXPECT_EQ(testsupport::keysOf(info), (std::vector<std::string>{"paywayId", "tradeAmount", "authCode", "outNo"}));
    EXPECT_EQ(info["authCode"], "13456789011");
    EXPECT_EQ(info["tradeAmount"], "10");
    const std::string code = body["goodsBill"]["vchcode"].get<std::string>();
    // The trade number is the bill's vchcode followed by the clock in milliseconds. No sleep has
    // moved the clock yet, so the start value is the one expected.
    std::string outNo = code;
    outNo += std::to_string(kCheckoutStartMs);
    EXPECT_EQ(info["outNo"], outNo);
    // The payment line keeps the same trade number as the payment request, which ties the saved
    // bill to that payment.
    EXPECT_EQ(body["goodsBill"]["payment"][0]["payOutNo"], info["outNo"]);
    EXPECT_EQ(ui.toasts, QStringList{"支付成功"});
    EXPECT_FALSE(rules->isPaying);
    // payOrderAndSaveBill pays and saves in one request; a plain save on top would send the bill
    // twice.
    EXPECT_EQ(sent("submitGoodsBill"), 0u);
    EXPECT_TRUE(drawerAfterSaves.empty()); // scan paths open no drawer
}

// With nothing to charge there is no payment to scan, so the bill takes the ordinary save although
// a scan way is selected. No code is scripted for the screen here.
TEST_F(CheckoutSubmitTest, AnAggregatedLineOfZeroIsSavedPlainly)
{
    open({goodsLine("500001", "1", "0")}, {way("W2", "P2", 2)});
    payOn(2, "0");
    EXPECT_TRUE(confirm());
    EXPECT_EQ(sent("submitGoodsBill"), 1u);
    EXPECT_EQ(sent("payOrderAndSaveBill"), 0u);
}

TEST_F(CheckoutSubmitTest, APendingPaymentIsAskedAboutEveryThreeSecondsAndKeptWhenStillUnknown)
{
    open({goodsLine("500001", "1", "10")}, {way("W2", "P2", 2)});
    payOn(2, "10");
    ui.codes.push_back(QStringLiteral("1345678999")); // stays waiting

    EXPECT_FALSE(confirm());

    // Twenty waits of 3 s make 60 s. There is a query before the first wait and one after each,
    // which gives 21.
    EXPECT_EQ(sleeps, std::vector<int>(20, 3000)); // a query at 0 s, 3 s, ... and the last at 60 s
    EXPECT_EQ(sent("queryPayStatus"), 21u);
    // The waiting notice is shown once and taken away again, even though the outcome stayed
    // unknown.
    EXPECT_EQ(ui.waiting, (std::vector<bool>{true, false}));
    ASSERT_EQ(ui.failures.size(), 1u);
    EXPECT_EQ(ui.failures[0].title, sale::ScanPay::kUnknownTitle);
    EXPECT_TRUE(ui.failures[0].content.startsWith(sale::ScanPay::kUnknownContent));
    EXPECT_TRUE(spoken.isEmpty()) << "an outcome not known is not announced as a failure";
    EXPECT_EQ(sent("logicalDeleteBill"), 0u); // "取消" keeps a bill whose payment may still come
    EXPECT_FALSE(rules->isPaying);
}

TEST_F(CheckoutSubmitTest, AFailedPaymentEndsAsTheCashierChooses)
{
    struct Case {
        const char* what;
        std::deque<SubmitUi::FailedPayment> choices;
        // Answers to the second question, asked when the cashier claims the money was received. A
        // "no" leads back to the failure choices, which is why the last case scripts two of them.
        std::deque<bool> sure;
        bool settled;
        size_t deletes;
        size_t payStates;
    };
    using F = SubmitUi::FailedPayment;
    const Case cases[] = {
        {"cancelled: the bill is dropped, the checkout stays", {F::Cancel}, {}, false, 1, 0},
        {"received, confirmed twice", {F::Received}, {true}, true, 0, 1},
        {"received, then not sure, then cancelled", {F::Received, F::Cancel}, {false}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counts are taken before the case, as the simulator's totals run on through the
        // loop.
        const size_t deletes = sent("logicalDeleteBill");
        const size_t payStates = sent("updateBillPayState");
        open({goodsLine("500001", "1", "10")}, {way("W2", "P2", 2)});
        payOn(2, "10");
        ui.codes.push_back(QStringLiteral("13456789014")); // cancelled by the customer
        ui.failureAnswers = c.choices;
        ui.receivedAnswers = c.sure;
        spoken.clear();
        EXPECT_EQ(confirm(), c.settled);
        // The failure is spoken once, also in the case where the choices are offered a second
        // time.
        EXPECT_EQ(spoken, QStringList{sale::ScanPay::kCancelledSpeech});
        EXPECT_EQ(sent("logicalDeleteBill") - deletes, c.deletes);
        EXPECT_EQ(sent("updateBillPayState") - payStates, c.payStates);
        if (c.payStates) {
            // Marking the bill as paid by hand must also ask for it to be posted.
            EXPECT_EQ(lastSent("updateBillPayState")["whetherPost"], true);
        }
    }
}

TEST_F(CheckoutSubmitTest, AScanSaveWithoutAnswerAsksAboutItsTradeNumberFirst)
{
    open({goodsLine("500001", "1", "10")}, {way("W2", "P2", 2)});
    payOn(2, "10");
    ui.codes.push_back(QStringLiteral("13456789011"));
    // Shortens the receive timeout for as long as this object lives, so it needs a name and must
    // stay in scope until confirm() has returned.
    const testsupport::ShortReceiveTimeout giveUpSoon;
    // The answer arrives after the client has given up. The request itself was received, so the
    // payment may have gone through and must be asked about before any retry.
    sim().setFault("/sale/shopsale/bill/payOrderAndSaveBill",
                   testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
    const bool settled = confirm();

    // Paid after all: the checkout closes as settled, and nothing asks the
    // cashier to try again with a new trade number.
    EXPECT_TRUE(settled);
    ASSERT_EQ(sent("queryPayStatus"), 1u);
    // The query must reuse the trade number of the request that went unanswered; a new number
    // would ask about a payment that does not exist.
    EXPECT_EQ(lastSent("queryPayStatus")["outNo"], lastSent("payOrderAndSaveBill")["payInfo"]["outNo"]);
    EXPECT_TRUE(ui.failures.empty());
    EXPECT_EQ(ui.toasts, QStringList{"支付成功"});
}

TEST_F(CheckoutSubmitTest, AValidationAnswerThatCannotBeReadIsShown)
{
    open({goodsLine("500001", "1", "10")}, {way("W1", "P1", 0)});
    payOn(0, "10");
    // resultType is a number where text is expected, so the answer arrives with status 200 but
    // cannot be read. That must count as a refusal, not as leave to save.
    sim().setFault("/sale/shopsale/bill/validationGoodsBill", {200, R"({"code":200,"data":{"resultType":7}})", 0, 1});
    EXPECT_FALSE(confirm());
    EXPECT_EQ(ui.errorToasts.size(), 1);
    EXPECT_EQ(sent("submitGoodsBill"), 0u);
}

TEST_F(CheckoutSubmitTest, OfflineTheBillIsStoredBeforeTheCheckoutCloses)
{
    // Switched before the checkout is opened, so the whole sale runs offline.
    backend::OfflineMode::setOffline(true);
    open({goodsLine("500001", "1", "10")}, {way("W1", "P1", 0)});
    payOn(0, "20");
    EXPECT_TRUE(confirm());
    QSqlDatabase db = localdb::DatabaseHelper::instance().database(QStringLiteral("100001"));
    const auto kept = localdb::BillDBManager::selectSaleBill(db, QStringLiteral("100001"));
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept.value().size(), 1u);
    const GoodsBillDto& stored = kept.value()[0];
    // The stored bill keeps the code the page's bill has, so the two can be matched.
    EXPECT_EQ(stored.vchcode, bill.vchcode);
    EXPECT_EQ(stored.payState, QStringLiteral("Paied"));
    EXPECT_EQ(stored.postState, QStringLiteral("PROCESS_COMPLETED"));
    ASSERT_TRUE(stored.cashBoxPayment.has_value());
    // 20 received less 10 change leaves 10 in the drawer, the same rule as online.
    EXPECT_EQ(stored.cashBoxPayment->amount, 10.0);
    EXPECT_EQ(sent("validationGoodsBill") + sent("submitGoodsBill"), 0u); // nothing online

    // Second round, with the local store failing. The single toast expected at the end also proves
    // that the first, successful save showed no error.
    failOfflineStore = true;
    open({goodsLine("500001", "1", "10")}, {way("W1", "P1", 0)});
    payOn(0, "10");
    EXPECT_FALSE(confirm()); // the checkout stays open with the reason
    EXPECT_EQ(ui.errorToasts, QStringList{sale::BillSubmit::kOfflineSaveFailed + "磁盘已满"});
}

TEST_F(CheckoutSubmitTest, OfflineRefusesPromotionsAndMembers)
{
    model::GoodsDetailDto promoted = goodsLine("500001", "1", "10");
    promoted.promotionId = QStringLiteral("880001");
    // A promotion id of "0" counts as none. This line is used in the accepted bill too, so the
    // refusal of withBillPromotion can only come from its bill-level discount.
    model::GoodsDetailDto zeroPromotion = goodsLine("500001", "1", "10");
    zeroPromotion.promotionId = QStringLiteral("0");
    GoodsBillDto withBillPromotion;
    withBillPromotion.outDetail = {zeroPromotion};
    model::PreferentialHelper::setBillPreferential(withBillPromotion, model::Preferential::billPromotion, Decimal(2));
    GoodsBillDto plain;
    plain.outDetail = {zeroPromotion};
    GoodsBillDto promotedBill;
    promotedBill.outDetail = {promoted};

    EXPECT_EQ(sale::offlineRefusal(promotedBill, false), CheckoutSubmit::kOfflinePromotion);
    EXPECT_EQ(sale::offlineRefusal(withBillPromotion, false), CheckoutSubmit::kOfflinePromotion);
    // The second argument says whether a member is on the sale; the same bill is accepted without
    // one, as the next check shows.
    EXPECT_EQ(sale::offlineRefusal(plain, true), CheckoutSubmit::kOfflineMember);
    EXPECT_EQ(sale::offlineRefusal(plain, false), std::nullopt);
}

TEST(CheckoutPoints, TheReceiptShowsThePointsAfterTheBill)
{
    GoodsBillDto copy;
    copy.vipBillInfo = model::VipBillInfoBean();
    // The entry's total is the money taken off, 1, and its value is the number of points spent for
    // it, 100. The receipt has to subtract the value.
    model::PreferentialHelper::setBillPreferential(copy, model::Preferential::scoreDiscount, Decimal(1)).value = Decimal(100);
    member::VipWithLevelAssertsRightsCardDTO vip;
    vip.ssVipAsserts = member::VipAsserts();
    vip.ssVipAsserts->score = 500;
    model::BillSaveResultDto result;
    result.saleScore = 20;
    sale::updateInvoiceAndScoreInfo(result, copy, vip);
    // Points held before, less those spent, plus those earned: 500 - 100 + 20 = 420.
    EXPECT_EQ(copy.vipBillInfo->scoreTotal, 420);
    EXPECT_EQ(copy.vipBillInfo->saleScore, 20);
}
