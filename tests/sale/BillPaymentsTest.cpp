// The last guard before a bill is posted, against the simulator: for every
// kind of save and money post, a bill whose payments no longer add up to
// what its lines will be booked at is not sent (nor stored offline), the
// cashier is told in Chinese, and the bill stays as it was under the
// checkout or on the screen; the same bill left alone is posted as before.
// The mismatch is planted as the faults that lead to it do: a line landing
// on the bill after its payments were counted, a head not repriced after
// its lines changed, a payment left on a bill that is put on hold.
#include "SubmitTestFixture.h"

#include "backend/OfflineMode.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseHelper.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillPayments.h"
#include "sale/BillSubmitCheckout.h"
#include "sale/BillTool.h"
#include "sale/HeldBill.h"
#include "sale/ScanPay.h"

#include <gtest/gtest.h>

#include <functional>

using checkout::AtypeInfoBean;
using core::Decimal;
using model::BillType;
using model::GoodsBillDto;
using sale::BillPayments;
using submittest::goodsLine;
using submittest::way;

namespace {

// Start of the simulated clock in milliseconds. A fixed value keeps the runs independent of the
// real time.
constexpr qint64 kGuardStartMs = 1765900000000;

Decimal guardDec(const char* text) { return Decimal::parseOr0(QString::fromLatin1(text)); }

// Builds a member whose stored value is split into a charged and a gifted part. With 300 and 100
// the total is 400, a quarter of it gifted, which decides how much of a payment counts as money.
member::VipWithLevelAssertsRightsCardDTO guardMember(const char* charge, const char* gift)
{
    member::VipWithLevelAssertsRightsCardDTO m;
    member::Vip v;
    v.id = QStringLiteral("950001");
    v.phone = QStringLiteral("13800000001");
    v.password = QStringLiteral("x");
    m.vip = v;
    member::VipAsserts a;
    a.chargeTotal = guardDec(charge);
    a.giftTotal = guardDec(gift);
    // Both parts are optionals filled just above, so they can be dereferenced here. Moving this
    // line up would read empty ones.
    a.total = *a.chargeTotal + *a.giftTotal;
    m.ssVipAsserts = a;
    return m;
}

// Taxes off: the taxed totals are the totals.
model::GoodsDetailDto guardLine(const char* ptypeId, const char* qty, const char* price)
{
    // The discounted total comes from goodsLine, so it must run before the two copies below.
    // Quantity 2 at 40 gives 80 in all three totals.
    model::GoodsDetailDto l = goodsLine(ptypeId, qty, price);
    l.currencyDisedTaxedTotal = l.currencyDisedTotal;
    l.posCurrencyDisedTaxedTotal = l.currencyDisedTotal;
    return l;
}

// A cash payment in the bill's own format. It serves both as the payment of an earlier sale and as
// the stray payment on a held bill.
model::PaymentDto guardSourceCash(const char* amount)
{
    model::PaymentDto p;
    p.paywayId = QStringLiteral("P1");
    p.paywayType = 0;
    p.currencyAtypeTotal = QString::fromLatin1(amount);
    return p;
}

} // namespace

// Runs the real checkout rules and the real submit code against the simulator, with devices, sound
// and waiting replaced. A test opens a checkout, pays, may land a line, then confirms and counts
// what was sent or stored.
class BillPaymentsTest : public submittest::SubmitFixture {
protected:
    void SetUp() override
    {
        SubmitFixture::SetUp();
        // The offline switch is global, so a value left by another test would send these saves
        // down the wrong path.
        backend::OfflineMode::setOffline(false);
        sale::CheckoutServices s;
        s.scan.speak = [](const QString&) {};
        s.scan.sound = [](bool) {};
        s.scan.nowMs = [this] { return now; };
        // Waiting only moves the simulated clock forward, so code that polls until a time limit
        // reaches it without real delay.
        s.scan.sleep = [this](QObject*, int ms) -> QCoro::Task<void> {
            now += ms;
            co_return;
        };
        s.scan.log = [](const QString&) {};
        s.print = [](QObject*, BillType, GoodsBillDto, devices::BillPrintJob::Options) -> QCoro::Task<void> { co_return; };
        s.openCashBox = [](QObject*) -> QCoro::Task<void> { co_return; };
        // Reads the real switch at each call, which lets one submit object serve both online and
        // offline cases.
        s.offline = [] { return backend::OfflineMode::isOffline(); };
        // The bill really goes into the local database, since storedOffline() counts the rows
        // there.
        s.storeOffline = [](const GoodsBillDto& bill, const QString& profileId) {
            return sale::OfflineBillSaver::save(bill, profileId);
        };
        s.changeStock = [](const GoodsBillDto&) {};
        submit = std::make_unique<sale::CheckoutSubmit>(screen_, s);
    }
    void TearDown() override
    {
        // The last case of the table runs offline, so the switch has to be put back here.
        backend::OfflineMode::setOffline(false);
        // The submit object was built on the base fixture's screen, so it is released before the
        // base tears that down.
        submit.reset();
        rules.reset();
        SubmitFixture::TearDown();
    }

    // The checkout opened on a bill of this kind, as the sale screens hand it.
    void open(BillType kind, std::vector<model::GoodsDetailDto> out, std::vector<model::GoodsDetailDto> in,
              std::vector<settings::StorePayway> ways,
              std::optional<member::VipWithLevelAssertsRightsCardDTO> vip = std::nullopt)
    {
        // A fresh bill for each opening, so no code, number or payment from the previous case is
        // carried over.
        bill = GoodsBillDto();
        bill.outDetail = std::move(out);
        bill.inDetail = std::move(in);
        // Returns and exchanges refer back to an earlier sale. Its 1000 in cash is well above the
        // largest refund in the table, so the source payment does not limit any of them.
        if (kind != BillType::SaleBill)
            bill.sourcePayment = {guardSourceCash("1000")};
        // A failed assertion only leaves this helper, so the caller wraps the call to stop the
        // test as well.
        ASSERT_TRUE(sale::BillTool::setGoodsBill(bill, kind));
        // The head must be priced before the checkout starts, because the amount due is worked out
        // from the bill.
        pricing::BillTool::reCalcStatistic(bill, kind);
        checkout::CheckoutRequest r;
        r.billType = kind;
        // The request points at the fixture's bill. That is how a line added later ends up under
        // the checkout that is already open.
        r.goodsBill = &bill;
        r.paywayList = std::move(ways);
        r.vipInfo = std::move(vip);
        rules.emplace(std::move(r));
        rules->start(settings::StoreEtype(), false);
    }
    // The cashier puts the whole amount due on one way.
    void payAllOn(long long type)
    {
        // Starts from the current list and changes only the selection and amounts. Print flag and
        // salesman are passed back as they are, so the change has no other effect.
        checkout::PaymentEditChange change;
        change.paymentList = rules->paymentList;
        for (AtypeInfoBean& l : change.paymentList) {
            l.isSelected = l.paywayType() == type;
            if (l.isSelected) {
                // Both amounts are set to the full sum due. The amounts on unselected ways are
                // left untouched.
                l.total = rules->payTotal;
                l.realTotal = l.total;
            }
        }
        change.isPrint = rules->isPrint;
        change.etype = rules->etype;
        rules->takeChange(change);
    }
    // A line lands on the bill under the open checkout (a late answer, a
    // quantity applied late) and the page reprices the bill's head.
    void landLine(BillType kind)
    {
        // A return keeps its goods on the incoming side. For an exchange the line goes to the
        // outgoing side, so the customer owes 20 more, or gets 20 less back.
        auto& lines = kind == BillType::SaleBackBill ? bill.inDetail : bill.outDetail;
        lines.push_back(guardLine("500003", "1", "20"));
        // Only the head is repriced. The payments keep their old sum, and that gap of 20 is the
        // fault the guard has to find.
        pricing::BillTool::reCalcStatistic(bill, kind);
    }
    bool confirm() { return run(submit->submit(&screenObject, *rules)); }
    // The kind of bill and payment decides which of the three requests is used, so all are added
    // up and a test need not know which one applies.
    size_t posts() { return sent("submitGoodsBill") + sent("payOrderAndSaveBill") + sent("payRefundAndSaveBill"); }
    size_t storedOffline()
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database(QStringLiteral("100001"));
        const auto kept = localdb::BillDBManager::selectSaleBill(db, QStringLiteral("100001"));
        return kept.ok() ? kept.value().size() : 0;
    }

    QObject screenObject;
    // Declared before the rules, which hold a pointer to it, so it is destroyed after them.
    GoodsBillDto bill;
    // Optional because the rules are built anew for each case by open().
    std::optional<checkout::CheckoutRules> rules;
    std::unique_ptr<sale::CheckoutSubmit> submit;
    // Simulated time, read by nowMs and advanced by sleep.
    qint64 now = kGuardStartMs;
};

// Each kind of bill is run twice, with and without the stray line. The untouched run proves that
// the guard, and not a badly built case, is what stops the other one.
TEST_F(BillPaymentsTest, TheCheckoutPostsNoBillWhosePaymentsMissItsTotal)
{
    const auto cash = way("W1", "P1", 0);
    const auto scan = way("W2", "P2", 2);
    const auto stored = way("W3", "P3", 3);
    struct Case {
        const char* what;
        BillType kind;
        std::vector<model::GoodsDetailDto> out, in;
        std::vector<settings::StorePayway> ways;
        long long paidOn;
        std::optional<member::VipWithLevelAssertsRightsCardDTO> vip;
        bool offline;
        const char* paid;   // what the payments add up to
        const char* booked; // what the lines are booked at once the line landed
    };
    // Booked is always paid plus the landed 20. The cash sale pays 2 x 40 + 6 = 86 and is booked
    // at 106. The exchanges net out: 59 - 40 = 19 becomes 39, and 30 - 70 = -40 becomes -20. On
    // stored value, 100 is taken from 300 charged and 100 gifted, so 75 counts as paid and 95 as
    // booked.
    const Case cases[] = {
        {"a sale in cash", BillType::SaleBill, {guardLine("500001", "2", "40"), guardLine("500002", "1", "6")}, {}, {cash}, 0,
         std::nullopt, false, "86", "106"},
        {"a sale on stored value", BillType::SaleBill, {guardLine("500001", "1", "100")}, {}, {cash, stored}, 3,
         guardMember("300", "100"), false, "75", "95"},
        {"a sale paid by scan in the checkout", BillType::SaleBill, {guardLine("500001", "1", "30")}, {}, {cash, scan}, 2,
         std::nullopt, false, "30", "50"},
        {"a return refunded in cash", BillType::SaleBackBill, {}, {guardLine("500001", "1", "40")}, {cash}, 0,
         std::nullopt, false, "40", "60"},
        {"an exchange the customer pays for", BillType::SaleChangeBill, {guardLine("500002", "1", "59")},
         {guardLine("500001", "1", "40")}, {cash}, 0, std::nullopt, false, "19", "39"},
        {"an exchange that pays money back", BillType::SaleChangeBill, {guardLine("500002", "1", "30")},
         {guardLine("500001", "1", "70")}, {cash}, 0, std::nullopt, false, "-40", "-20"},
        {"a sale saved offline", BillType::SaleBill, {guardLine("500001", "1", "10")}, {}, {cash}, 0, std::nullopt, true,
         "10", "30"},
    };
    for (const Case& c : cases) {
        for (const bool planted : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (planted ? ", a guardLine landed under the checkout" : ", left alone"));
            backend::OfflineMode::setOffline(c.offline);
            // Supplied again for each run, so a run that pays by scan has a code whatever the run
            // before it used.
            screen_.codes = {QStringLiteral("13456789011")};
            screen_.errorToasts.clear();
            // The simulator's requests add up over the whole test, so each run is judged by the
            // difference from here.
            const size_t postsBefore = posts();
            const size_t storedBefore = c.offline ? storedOffline() : 0;
            ASSERT_NO_FATAL_FAILURE(open(c.kind, c.out, c.in, c.ways, c.vip));
            payAllOn(c.paidOn);
            if (planted)
                landLine(c.kind);
            // Taken after the line has landed: the guard must leave the bill as it found it, stray
            // line included, and not repair it.
            const GoodsBillDto under = bill;

            const bool settled = confirm();

            // The untouched bill must go out exactly once, as a post or as a stored row. The
            // toasts are printed on failure to show what refused it.
            if (!planted) {
                EXPECT_TRUE(settled) << screen_.errorToasts.join(u'|').toStdString();
                EXPECT_EQ(c.offline ? storedOffline() - storedBefore : posts() - postsBefore, 1u);
                continue;
            }
            EXPECT_FALSE(settled) << "the checkout stays open";
            EXPECT_EQ(posts(), postsBefore) << "nothing reached the back end";
            if (c.offline) {
                EXPECT_EQ(storedOffline(), storedBefore) << "nothing was kept offline";
            }
            // The whole list is compared, so the cashier must see one message only, with both sums
            // in it.
            EXPECT_EQ(screen_.errorToasts, QStringList{BillPayments::mismatchText(guardDec(c.paid), guardDec(c.booked))});
            // The bill stays as it was: its lines, unsaved.
            EXPECT_EQ(bill.outDetail.size(), under.outDetail.size());
            EXPECT_EQ(bill.inDetail.size(), under.inDetail.size());
            EXPECT_EQ(bill.currencyBillTotal, under.currencyBillTotal);
            // A number set here would mean that the bill had been treated as saved.
            EXPECT_FALSE(bill.number.has_value());
        }
    }
}

// Here no checkout counts the payments. The amount to charge comes from the bill's head, so a head
// that lags behind its lines would charge too little.
TEST_F(BillPaymentsTest, QuickScanPayChargesNothingForABillWhoseHeadMissesItsLines)
{
    setWays(std::vector<settings::StorePayway>{way("W2", "P2", 2)});
    sale_->loadData();
    sale::ScanPayServices services;
    services.speak = [](const QString&) {};
    services.sound = [](bool) {};
    services.print = [](QObject*, GoodsBillDto, core::Decimal) -> QCoro::Task<void> { co_return; };
    services.nowMs = [this] { return now; };
    // As in the fixture, waiting only advances the clock, so a payment that is polled for finishes
    // at once.
    services.sleep = [this](QObject*, int ms) -> QCoro::Task<void> {
        now += ms;
        co_return;
    };
    services.log = [](const QString&) {};
    sale::ScanPay scanPay(*submit_, services);
    scanPay.setScanPaySuccess();

    // The refused run comes first. The counts below are absolute, 0 and then 1, and would not hold
    // the other way round.
    for (const bool planted : {true, false}) {
        SCOPED_TRACE(planted ? "a guardLine landed, the head not repriced" : "left alone");
        // 2 x 2.5 + 5 gives a head of 10, the amount an untouched bill is charged.
        sale_->goodsBillDto.outDetail = {guardLine("500001", "2", "2.5"), guardLine("500002", "1", "5")};
        pricing::BillTool::reCalcStatistic(sale_->goodsBillDto, BillType::SaleBill);
        // Added after the repricing on purpose: the lines now come to 30 while the head still says
        // 10.
        if (planted)
            sale_->goodsBillDto.outDetail.push_back(guardLine("500003", "1", "20"));
        screen_.codes = {QStringLiteral("13456789011")};
        screen_.errorToasts.clear();
        run(scanPay.quickScanPayBill());
        EXPECT_FALSE(scanPay.running());
        if (!planted) {
            EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
            // After a successful payment the page is cleared for the next customer, whereas a
            // refused one keeps all three lines.
            EXPECT_TRUE(sale_->goodsBillDto.outDetail.empty()) << "a new bill after the payment";
            continue;
        }
        EXPECT_EQ(sent("payOrderAndSaveBill"), 0u) << "the customer was charged";
        EXPECT_EQ(screen_.errorToasts, QStringList{BillPayments::mismatchText(guardDec("10"), guardDec("30"))});
        EXPECT_EQ(sale_->goodsBillDto.outDetail.size(), 3u) << "the bill stays on the screen";
        // The flag must be down after a refusal too, not only after a payment that went through.
        EXPECT_FALSE(scanPay.scanPaying);
    }
}

// A held bill may carry no payment at all, even one that matches its total.
TEST_F(BillPaymentsTest, ABillPutOnHoldCarriesNoMoney)
{
    QStringList toasts;
    // The hooks talk to the simulator as in the program, and only the toast is replaced so that
    // its text can be read.
    sale::HeldBillHooks hooks = sale::HeldBillHooks::backend(*submit_);
    hooks.toast = [&toasts](const QString& t) { toasts << t; };
    sale::HeldBill held(*sale_, hooks);
    // The planted run goes first, so the count of posts can be 0 there and exactly 1 after the
    // clean run.
    for (const bool planted : {true, false}) {
        SCOPED_TRACE(planted ? "a payment left on the bill" : "no payment");
        toasts.clear();
        sale_->goodsBillDto.outDetail = {guardLine("500001", "1", "10")};
        pricing::BillTool::reCalcStatistic(sale_->goodsBillDto, BillType::SaleBill);
        // Cleared by hand because the bill object is reused and the first run leaves its payment
        // on it.
        sale_->goodsBillDto.payment.clear();
        // The payment of 10 equals the bill's total of 10, so a check of the sums alone would let
        // it pass. It is refused because it is there.
        if (planted)
            sale_->goodsBillDto.payment = {guardSourceCash("10")};
        const bool done = run(held.doSaveDraft());
        if (!planted) {
            EXPECT_TRUE(done) << toasts.join(u'|').toStdString();
            EXPECT_EQ(sent("submitGoodsBill"), 1u);
            continue;
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(sent("submitGoodsBill"), 0u);
        EXPECT_EQ(toasts, QStringList{BillPayments::kHeldWithPayments});
        EXPECT_EQ(sale_->goodsBillDto.outDetail.size(), 1u) << "the bill stays on the screen";
    }
}
