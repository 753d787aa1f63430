/*
 * Lets a test drive BillSubmit from a sale page to the simulator without windows. The fixture logs
 * in, saves a cashier and a store, then builds the page and a BillSubmit that works on that page,
 * the scripted screen and the checkout double. A test puts lines on the page's bill, scripts the
 * answers, runs a submit step, and then reads what the screen and the checkout recorded or what
 * the simulator received. The records pile up over a test, so one that loops over cases clears
 * them itself.
 */
#pragma once

// A sale page closing its bill against the simulator: a logged-in cashier of
// the demo company, a store with payment ways, a recording screen and a
// checkout double.

#include "SimFixture.h"
#include "NoMemberCalls.h"
#include "localdb/DatabaseHelper.h"
#include "sale/BillSubmit.h"
#include "sale/SaleBusiness.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <deque>
#include <functional>
#include <memory>

namespace submittest {

using sale::SaveExceptionEntry;
using sale::SubmitUi;

// The account is derived from the payway id, so "P2" gives the account AP2 with the name 账户P2, and
// ways with different payway ids never share an account.
inline settings::StorePayway way(const char* id, const char* paywayId, long long type)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(id);
    w.paywayId = QString::fromLatin1(paywayId);
    w.paywayType = type;
    w.atypeId = QStringLiteral("A") + QString::fromLatin1(paywayId);
    w.atypeFullname = QStringLiteral("账户") + QString::fromLatin1(paywayId);
    return w;
}

// A line without any discount: quantity "2" at "2.5" gives 5 in each of the totals. The cost stays
// 0 unless given, so a positive price is not below cost by accident.
inline model::GoodsDetailDto goodsLine(const char* ptypeId, const char* qty, const char* price, const char* cost = "0")
{
    model::GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(ptypeId);
    l.pFullName = QStringLiteral("商品") + l.ptypeId;
    l.skuId = QStringLiteral("0");
    l.unitId = QStringLiteral("1");
    l.unitRate = core::Decimal(1);
    l.unitQty = core::Decimal::parseOr0(QString::fromLatin1(qty));
    l.currencyPrice = core::Decimal::parseOr0(QString::fromLatin1(price));
    l.currencyDisedPrice = l.currencyPrice;
    l.currencyTotal = l.unitQty * l.currencyPrice;
    l.currencyDisedTotal = l.currencyTotal;
    // Taxes off: the taxed totals, which the bill's totals are summed from,
    // are the totals.
    l.currencyDisedTaxedTotal = l.currencyDisedTotal;
    l.posCurrencyDisedTaxedTotal = l.currencyDisedTotal;
    l.costPrice = core::Decimal::parseOr0(QString::fromLatin1(cost));
    return l;
}

// Answers every dialog from a script and notes what it was shown.
class ScriptedSubmitUi : public SubmitUi {
public:
    // Shared by three kinds of dialog: confirms leave the content empty, and failures leave the
    // entries empty.
    struct Shown {
        QString title, content;
        std::vector<SaveExceptionEntry> entries;
    };
    QStringList toasts, errorToasts;
    std::vector<Shown> alerts, confirms, failures;
    // A standing answer, not a queue: it holds for each confirmation until the test changes it.
    bool continueAnswer = false;
    int syncDialogs = 0;
    std::function<void()> onSyncDialog;
    // Answers are taken from the front, one per scan. An empty queue and a queued nullopt both end
    // the scan without a code.
    std::deque<std::optional<QString>> codes;
    std::function<void()> onScan;
    std::deque<FailedPayment> failureAnswers;
    std::deque<bool> receivedAnswers;
    // One entry per change, true for shown and false for hidden, so a dialog that opened and
    // closed reads {true, false}.
    std::vector<bool> waiting;
    std::function<void(bool)> onWaiting;
    // The waiting dialog's "停止等待" while it shows.
    std::function<void()> leaveWaiting;

    void toast(const QString& text) override { toasts << text; }
    void errorToast(const QString& text) override { errorToasts << text; }
    QCoro::Task<void> alert(QString title, QString content, std::vector<SaveExceptionEntry> entries) override
    {
        alerts.push_back({title, content, entries});
        co_return;
    }
    QCoro::Task<bool> confirmContinue(QString title, std::vector<SaveExceptionEntry> entries) override
    {
        confirms.push_back({title, QString(), entries});
        co_return continueAnswer;
    }
    QCoro::Task<void> showSyncBillDialog() override
    {
        ++syncDialogs;
        if (onSyncDialog)
            onSyncDialog();
        co_return;
    }
    QCoro::Task<std::optional<QString>> scanPaymentCode() override
    {
        // The hook runs before the queue is looked at, so it can still add the code that this very
        // scan returns.
        if (onScan)
            onScan();
        if (codes.empty())
            co_return std::nullopt;
        auto code = codes.front();
        codes.pop_front();
        co_return code;
    }
    void showPaymentWaiting(std::function<void()> leave, checkout::PayDirection) override
    {
        // Stored before the hook runs, so the hook can call leaveWaiting at once. Hiding the
        // dialog does not clear it, so it may outlast the wait it belongs to.
        leaveWaiting = std::move(leave);
        waiting.push_back(true);
        if (onWaiting)
            onWaiting(true);
    }
    void hidePaymentWaiting() override
    {
        waiting.push_back(false);
        if (onWaiting)
            onWaiting(false);
    }
    QCoro::Task<FailedPayment> paymentFailed(QString title, QString content, QString) override
    {
        failures.push_back({title, content, {}});
        // Unscripted failures are cancelled, so a test that forgets an answer ends the payment
        // instead of retrying it without end.
        FailedPayment answer = FailedPayment::Cancel;
        if (!failureAnswers.empty()) {
            answer = failureAnswers.front();
            failureAnswers.pop_front();
        }
        co_return answer;
    }
    QCoro::Task<bool> confirmPaymentReceived(QString) override
    {
        bool answer = false;
        if (!receivedAnswers.empty()) {
            answer = receivedAnswers.front();
            receivedAnswers.pop_front();
        }
        co_return answer;
    }

    // "未完成的支付": the lists shown, answered in turn with a choice for
    // the first record listed (Later when none is scripted).
    std::vector<std::vector<localdb::PaymentInFlight>> openLists;
    std::deque<FlightChoice> flightChoices;
    std::deque<bool> flightConfirms;
    QStringList told, offered;
    bool printSaved = false;
    QCoro::Task<ChosenFlight> chooseOpenPayment(std::vector<localdb::PaymentInFlight> open) override
    {
        openLists.push_back(open);
        ChosenFlight chosen;
        // A scripted choice is used up only when a record is listed. With an empty list it stays
        // queued for the next call, and the default ChosenFlight is returned.
        if (!flightChoices.empty() && !open.empty()) {
            chosen.id = open.front().id;
            chosen.choice = flightChoices.front();
            flightChoices.pop_front();
        }
        co_return chosen;
    }
    QCoro::Task<bool> confirmFlightChoice(QString) override
    {
        bool answer = false;
        if (!flightConfirms.empty()) {
            answer = flightConfirms.front();
            flightConfirms.pop_front();
        }
        co_return answer;
    }
    QCoro::Task<bool> tellBillSaved(QString text) override
    {
        told << text;
        co_return printSaved;
    }
    QCoro::Task<bool> offerBillBack(QString text) override
    {
        offered << text;
        co_return false;
    }
};

// Records what it is handed; answers saved or closed.
class CheckoutDouble : public sale::CheckoutOpener {
public:
    std::vector<sale::CheckoutRequest> requests;
    std::function<bool(sale::CheckoutRequest&)> answer = [](sale::CheckoutRequest&) { return true; };
    QCoro::Task<bool> openCheckout(sale::CheckoutRequest request) override
    {
        // The answer works on the stored request, not on the parameter, so what it changes there
        // can be seen in requests later. It must not open another checkout, since the append could
        // move the element it holds.
        requests.push_back(request);
        co_return answer(requests.back());
    }
};

inline constexpr auto submitNoMemberCalls = &testsupport::noMemberCalls;

class SubmitFixture : public SimTest {
protected:
    // The login, the cashier and the store are saved first, so that the page and its BillSubmit
    // are built with them already in place.
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreCashier cashier;
        cashier.id = QStringLiteral("400001");
        ASSERT_TRUE(run(settings::SpTool::saveCashierInfo(cashier)));
        setWays(std::vector<settings::StorePayway>{way("W1", "P1", 0), way("W2", "P2", 2), way("W3", "P3", 3)});
        sale_ = std::make_unique<sale::SaleBusiness>(model::BillType::SaleBill, nullptr, submitNoMemberCalls());
        submit_ = std::make_unique<sale::BillSubmit>(*sale_, screen_, &checkout_);
    }
    void TearDown() override
    {
        // BillSubmit was built on the page, so it goes first. The local database is closed before
        // the base class takes the simulator down.
        submit_.reset();
        sale_.reset();
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // The store's payment ways; none: a store without a list.
    void setWays(std::optional<std::vector<settings::StorePayway>> ways)
    {
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.otypeFullname = QStringLiteral("演示超市一店");
        store.ktypeId = QStringLiteral("600001");
        store.ktypeName = QStringLiteral("一店仓库");
        store.btypeId = QStringLiteral("700001");
        store.btypeName = QStringLiteral("零售客户");
        // A nullopt is passed on as it is, so a store without a list stays different from one with
        // an empty list.
        store.paywayList = std::move(ways);
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }

    // The page's bill: the lines with their total.
    void setLines(std::vector<model::GoodsDetailDto> lines)
    {
        // Added up before the lines are moved into the bill. 2 × 2.5 and 1 × 4 give "9".
        core::Decimal total;
        for (const auto& l : lines)
            total = total + l.currencyDisedTotal;
        sale_->goodsBillDto.outDetail = std::move(lines);
        sale_->goodsBillDto.currencyBillTotal = total.toQString();
    }

    size_t sent(const std::string& path) { return sim().requestsTo("/sale/shopsale/bill/" + path).size(); }
    core::Json lastSent(const std::string& path)
    {
        const auto all = sim().requestsTo("/sale/shopsale/bill/" + path);
        // Without a request there is no last element to read, so an empty Json comes back and the
        // comparison in the test fails instead.
        return all.empty() ? core::Json() : all.back().json();
    }

    // The screen and the checkout are declared before the objects that use them, so they are
    // destroyed after them.
    ScriptedSubmitUi screen_;
    CheckoutDouble checkout_;
    std::unique_ptr<sale::SaleBusiness> sale_;
    std::unique_ptr<sale::BillSubmit> submit_;
};

} // namespace submittest
