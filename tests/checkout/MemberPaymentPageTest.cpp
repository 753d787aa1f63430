// The paid-membership payment page on screen, offscreen: it is what the
// member payment opener shows, its left side names the membership bought,
// and cash typed into the panel pays, books the cash kept and closes the page.
#include "SimFixture.h"

#include "DemoStore.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/SelectDialogs.h"
#include "localdb/DatabaseHelper.h"
#include "member/MemberPageOpeners.h"
#include "member/MemberPaymentOpener.h"
#include "member/VipModel.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QInputMethodEvent>
#include <QTest>

namespace {

// Shorthand for building the rows of the store's payway list in SetUp.
constexpr auto pageWay = &testsupport::numberedPayway;

} // namespace

// Logs a cashier in, saves a store with two payways and shows a main window holding one plain home
// label. Each test puts a payment page on top of that label, so navigator depth 1 means no page is
// open and depth 2 means the payment page is up.
class MemberPaymentPageTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreCashier cashier;
        cashier.id = "400001";
        run(settings::SpTool::saveCashierInfo(cashier));
        settings::StoreInfo store;
        store.otypeId = "300001";
        // Cash is type 0 and stored value type 3. The second row is there to be filtered out: the
        // opener test expects a single payment line from these two.
        store.paywayList = std::vector<settings::StorePayway>{pageWay("1", 0, "现金"), pageWay("3", 3, "储值")};
        run(settings::SpTool::saveStoreInfo(store));
        home = new QLabel("home");
        window.navigator()->push(home);
        window.resize(1400, 900);
        window.show();
        // Qt gives keyboard focus only inside the active window, and the tests call setFocus
        // before they type.
        QApplication::setActiveWindow(&window);
    }

    void TearDown() override
    {
        // Both accessors return references to shared state that installMemberOpeners fills, so it
        // is emptied here to keep one test's openers from reaching the next.
        member::memberPaymentOpener() = {};
        member::memberPageOpeners() = {};
        // Stops at the home label, and also when pop refuses, so a page that will not close cannot
        // loop forever.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        // Closed only after the pages are popped and their queued events have run. The window
        // itself outlives this, as the fixture's members are destroyed after TearDown.
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    kit::MainWindow window;
    QWidget* home = nullptr;
};

TEST_F(MemberPaymentPageTest, OpenerShowsThePageAndCashClosesIt)
{
    checkout::installMemberOpeners();
    ASSERT_TRUE(member::memberPaymentOpener());
    EXPECT_TRUE(member::memberPageOpeners().addVip && member::memberPageOpeners().renewVip);

    member::MemberPaymentRequest request;
    request.name = "王芳";
    request.phone = "13800000001";
    request.levelName = "钻石卡";
    request.priceText = "￥300/1年";
    request.validityEnd = "2026年07月03日";
    // The figures belong together: the price of 300 less the credit of 49.86 leaves 250.14 due.
    request.credit = core::Decimal::parseOr0("49.86");
    request.due = core::Decimal::parseOr0("250.14");
    // Only builds the renewal body from the lines it is handed. It is a coroutine, so it captures
    // nothing and takes its arguments by value, which leaves no reference to dangle if it is
    // suspended.
    request.post = [](std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype>,
                      QString memo) -> QCoro::Task<member::MemberPost> {
        member::MemberPost p;
        p.kind = member::MemberPostKind::Renewal;
        p.vipId = "950001";
        p.body = member::VipModel::renewBody("950001", "960003", "961003", lines, "700001", std::nullopt,
                                             QStringLiteral("300001"), memo);
        co_return p;
    };
    auto opener = member::memberPaymentOpener();
    // This task becomes ready only once the page has closed, so it is kept here and waited for
    // after the submit; waiting now would block the test.
    auto done = opener(home, request);
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->depth() == 2; }));
    auto* page = qobject_cast<checkout::MemberPaymentPage*>(window.navigator()->top());
    ASSERT_NE(page, nullptr);
    page->ensureBuilt();
    EXPECT_EQ(page->infoTexts(), (QStringList{"王芳", "13800000001", "钻石卡", "￥300/1年", "2026年07月03日", "49.86",
                                              "￥250.14"}));
    EXPECT_EQ(page->salesmanLabel()->text(), "无");
    // Stored value is not offered; cash carries the amount due.
    ASSERT_EQ(page->payment().lines().size(), 1u);
    ASSERT_NE(page->panel()->amountField(0), nullptr);

    auto* cash = page->panel()->amountField(0);
    cash->setFocus();
    // Selects the amount already in the field so that the typed 300 replaces it instead of being
    // added to its digits.
    cash->selectAll();
    QTest::keyClicks(cash, "300");
    // 300 tendered less 250.14 due gives 49.86 change, the same figure as the credit because both
    // complete 250.14 to 300. Waiting for it makes sure the typed amount has been taken in before
    // the submit.
    ASSERT_TRUE(waitUntil([&] { return page->payment().change() == core::Decimal::parseOr0("49.86"); }));
    auto submitted = page->submit();
    ASSERT_TRUE(waitUntil([&] { return done.isReady(); }));
    EXPECT_TRUE(testsupport::waitFor(std::move(done)));
    const auto renewals = sim().requestsTo("/sale/member/vip/renewOrUpgradeSVIP");
    ASSERT_EQ(renewals.size(), 1u);
    ASSERT_EQ(renewals[0].json()["payment"].size(), 1u);
    // The back end gets the amount due, not the 300 tendered, and gets it as a string; the cash
    // box record below carries the same net amount as a number.
    EXPECT_EQ(renewals[0].json()["payment"][0]["currencyAtypeTotal"], "250.14");
    const auto records = sim().requestsTo("/sale/shopsale/cashbox/insertPayment");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].json()["amount"], 250.14);
    EXPECT_EQ(window.navigator()->depth(), 1);
}

// The remark of a member payment ("备注" on the keypad) is typed into a box
// with its hint and handed over with "确定", as the sale checkout's is.
TEST_F(MemberPaymentPageTest, TheRemarkHasAHintAndIsHandedOverWithConfirm)
{
    member::MemberPaymentRequest request;
    request.name = "王芳";
    request.due = core::Decimal(100);
    // Default services and a request without a post callback are enough here, because this test
    // never submits the payment.
    QPointer<checkout::MemberPaymentPage> page =
        new checkout::MemberPaymentPage(std::move(request), checkout::MemberPaymentServices{});
    window.navigator()->push(page.data()).then([](const QVariant&) {});
    page->ensureBuilt();
    QWidget* remarkKey = page->panel()->keypad()->key(QStringLiteral("备注"));
    ASSERT_NE(remarkKey, nullptr);
    QTest::mouseClick(remarkKey, Qt::LeftButton, {}, remarkKey->rect().center());
    QPointer<kit::MemoInputDialog> dialog;
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = window.findChildren<kit::MemoInputDialog*>();
        // Takes the latest box found and clears the pointer when there is none, so the visibility
        // check below never reads a stale one.
        dialog = shown.isEmpty() ? nullptr : shown.last();
        return dialog && dialog->isVisible();
    }, 5000));
    EXPECT_EQ(dialog->editor()->placeholderText(), QStringLiteral("请输入备注内容"));
    QPushButton* confirm = nullptr;
    // Searches inside the box only, since the payment page's keypad has a key with the same text.
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("确定") && b->isVisible())
            confirm = b;
    ASSERT_NE(confirm, nullptr) << "the remark box has no 确定";
    dialog->editor()->setFocus();
    {
        // Chinese comes through the input method, committed as a word.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("生日充值"));
        QApplication::sendEvent(dialog->editor(), &typed);
    }
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    // A box that was destroyed counts as closed too, as the QPointer is then null.
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }, 5000)) << "确定 left the box open";
    // Waited for separately, since the box may disappear before the page has stored the remark.
    EXPECT_TRUE(waitUntil([&] { return page->payment().memo == QStringLiteral("生日充值"); }, 5000))
        << page->payment().memo.toStdString();
}
