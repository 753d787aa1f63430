// The registration form, the points dialog and the paid-level page on
// screen, offscreen, against the simulator: what the cashier types and taps
// and what reaches the back end, with the payment page replaced by a double
// of the member payment opener.
#include "SimFixture.h"
#include "core/Json.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/MemberPaymentOpener.h"
#include "member/SVipLevelSelectPage.h"
#include "member/VipAddPage.h"
#include "member/VipScoreDialog.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using core::Json;

namespace {

// The payment opener is process-wide: a test fills it and leaves it empty.
struct PaymentOpenerGuard {
    // A destructor also runs when a failed ASSERT leaves the test early. The openers below capture
    // local variables by reference, so none of them may stay installed after its test ends.
    ~PaymentOpenerGuard() { member::memberPaymentOpener() = {}; }
};

// The type is given as text and parsed into the number the record needs. The amount stays text,
// which is how the payment line carries it.
model::PaymentDto paidLine(const char* type, const char* amount)
{
    model::PaymentDto p;
    p.atypeId = "AT";
    p.paywayId = "PW";
    p.paywayType = QByteArray(type).toLongLong();
    p.currencyAtypeTotal = QString::fromLatin1(amount);
    p.paywayFullname = "现金";
    return p;
}

} // namespace

// Each test gets its own window with a home page at the bottom. Pages and dialogs open above it,
// so depth 2 means the screen under test has appeared and depth 1 means that it has closed.
class MemberFormScreensTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.btypeId = QStringLiteral("B300001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        // membervipgiveScore is the one permission granted. It is saved before any page opens, so
        // a page finds it however early it looks.
        testsupport::waitFor(settings::SpTool::savePermission(Json{{"membervipgiveScore", true}}));
        home = new QLabel("home");
        window.navigator()->push(home);
        window.resize(1200, 900);
        window.show();
        // Nobody clicks an offscreen window to activate it, and Qt gives keyboard focus only
        // within the active window.
        QApplication::setActiveWindow(&window);
    }

    void TearDown() override
    {
        // Pops down to the home page. The second condition ends the loop when a page refuses to
        // close, which would otherwise repeat forever.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        // Lets events queued by the closing pages run while the simulator and the base fixture
        // still exist.
        QApplication::processEvents();
        SimTest::TearDown();
    }

    QWidget* top() const { return window.navigator()->top(); }
    int depth() const { return window.navigator()->depth(); }
    // Collects the messages of the toasts that currently exist under the window. Older ones may
    // still be among them, so tests ask whether a message is contained rather than comparing the
    // list.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // Returns the parsed bodies in the order in which they were recorded, so a test can check how
    // many there are and what is in them.
    std::vector<Json> sentTo(const std::string& path)
    {
        std::vector<Json> out;
        for (const auto& r : sim().requestsTo("/sale/" + path))
            out.push_back(r.json());
        return out;
    }

    kit::MainWindow window;
    QWidget* home = nullptr;
};

TEST_F(MemberFormScreensTest, PointsDialogRefusesWrongEntriesAndSendsOnce)
{
    bool reloaded = false;
    // The callback and the returned task report different things: reloaded tells that the caller
    // was asked to refresh, closed that the dialog has ended.
    auto closed = member::VipScoreDialog::open(home, "950001", [&] { reloaded = true; });
    ASSERT_TRUE(waitUntil([&] { return depth() == 2; }));
    auto* dialog = qobject_cast<member::VipScoreDialog*>(top());
    ASSERT_NE(dialog, nullptr);
    // The dialog's fields are used directly below, so its content has to be built first.
    dialog->ensureBuilt();

    // A minus typed first leaves room for five digits; a sixth is refused.
    QTest::keyClicks(dialog->pointsField(), "-1a23456");
    EXPECT_EQ(dialog->pointsField()->text(), "-12345");
    dialog->pointsField()->clear();
    QTest::keyClicks(dialog->pointsField(), "5-");
    dialog->confirmButton()->click();
    EXPECT_TRUE(toasts().contains("请填写正确的积分"));
    // The toast alone would not show that the entry was stopped; no recorded request does.
    EXPECT_TRUE(sentTo("member/vip/vipAssertsChange").empty());

    dialog->pointsField()->clear();
    QTest::keyClicks(dialog->pointsField(), "120");
    dialog->memoField()->insertPlainText(QStringLiteral("生日"));
    // Two confirms in a row send one change.
    auto first = dialog->submit();
    auto second = dialog->submit();
    EXPECT_FALSE(testsupport::waitFor(std::move(second)));
    EXPECT_TRUE(testsupport::waitFor(std::move(first)));
    const auto sent = sentTo("member/vip/vipAssertsChange");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["value"].dump(), R"({"score":120})");
    EXPECT_EQ(sent[0]["memo"], "生日");
    EXPECT_TRUE(reloaded);
    EXPECT_TRUE(waitUntil([&] { return closed.isReady(); }));
}

TEST_F(MemberFormScreensTest, FreeMemberIsRegisteredFromThePhoneThatFoundNobody)
{
    auto result = member::VipAddPage::open(home, std::nullopt, "13600000001");
    // Opening is asynchronous, so the page is looked up only once the navigator holds it.
    ASSERT_TRUE(waitUntil([&] { return depth() == 2; }));
    auto* page = qobject_cast<member::VipAddPage*>(top());
    ASSERT_NE(page, nullptr);
    page->ensureBuilt();
    // The default free level arrives after the form shows.
    ASSERT_TRUE(waitUntil([&] { return page->levelText()->text().startsWith("普通会员"); }));
    EXPECT_EQ(page->phoneField()->text(), "13600000001");
    // isVisibleTo asks whether the row would show if the page did, so the answer does not depend
    // on the window's own state.
    EXPECT_TRUE(page->scoreRow()->isVisibleTo(page));
    EXPECT_TRUE(page->growthRow()->isVisibleTo(page));
    // A free level has no pricing rule to choose, so its row stays hidden.
    EXPECT_FALSE(page->ruleRow()->isVisibleTo(page));

    page->nameField()->setText(QStringLiteral(" 周二 "));
    // setText does not emit textEdited, which Qt reserves for input by the user. It is emitted by
    // hand so that the form sees the name, whose outer spaces are gone in the body.
    emit page->nameField()->textEdited(page->nameField()->text());
    page->scoreField()->selectAll();
    // The field accepts the six digits; the range is checked on save. The toast appears and
    // nothing is posted.
    QTest::keyClicks(page->scoreField(), "100000");
    page->saveButton()->click();
    EXPECT_TRUE(toasts().contains("初始积分为0-99999"));
    EXPECT_TRUE(sentTo("member/vip/addOrEditVip").empty());

    page->scoreField()->selectAll();
    QTest::keyClicks(page->scoreField(), "00500");
    // Leading zeros disappear while typing, so the field already shows the number that will be
    // sent.
    EXPECT_EQ(page->scoreField()->text(), "500");
    page->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return result.isReady(); }));
    const auto id = testsupport::waitFor(std::move(result));
    ASSERT_TRUE(id);
    const auto sent = sentTo("member/vip/addOrEditVip");
    // One request after two clicks on save: the refused click sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["name"], "周二");
    EXPECT_EQ(sent[0]["score"], 500);
    EXPECT_EQ(sent[0]["otypeIds"], Json::array({"300001"}));
    EXPECT_EQ(depth(), 1);
}

TEST_F(MemberFormScreensTest, PaidMemberPaysBeforeTheSave)
{
    PaymentOpenerGuard guard;
    std::optional<member::MemberPaymentRequest> asked;
    bool saved = false;
    // The closure holds the captures that the coroutine uses after it resumes. It stays in the
    // process-wide opener until the guard clears it, so it outlives the awaited save.
    member::memberPaymentOpener() = [&](QWidget*, member::MemberPaymentRequest request) -> QCoro::Task<bool> {
        asked = request;
        // Cash 100 handed over for 99: the page passes the cash line at 99,
        // and a chosen line of 0 that the save leaves out.
        std::vector<model::PaymentDto> lines{paidLine("0", "99"), paidLine("1", "0")};
        member::PostOnce once;
        // The double only replaces the payment screen. The save itself runs through
        // commitMemberPayment, and its answer tells the page whether to close.
        const auto answer = co_await member::commitMemberPayment(nullptr, request, once, std::move(lines), std::nullopt,
                                                                 QStringLiteral("备注"));
        saved = answer.recorded();
        co_return saved;
    };
    auto result = member::VipAddPage::open(home, std::nullopt, "13600000002");
    ASSERT_TRUE(waitUntil([&] { return depth() == 2; }));
    auto* page = qobject_cast<member::VipAddPage*>(top());
    ASSERT_NE(page, nullptr);
    page->ensureBuilt();
    // chooseType picks from the loaded levels, so they must have arrived before the switch to the
    // paid type.
    ASSERT_TRUE(waitUntil([&] { return page->form().level().has_value(); }));
    page->form().chooseType(member::VipAddForm::paidType);
    // The save is left running here, as it continues through the opener and the post. The test
    // waits for the page's result instead.
    auto saving = page->save();
    ASSERT_TRUE(waitUntil([&] { return result.isReady(); }));
    ASSERT_TRUE(saved);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->due, core::Decimal(99));
    EXPECT_EQ(asked->priceText, "￥99/1年");
    EXPECT_EQ(asked->levelName, "金卡");
    const auto sent = sentTo("member/vip/addOrEditVip");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["levelRuleId"], "961001");
    EXPECT_TRUE(sent[0]["etypeId"].is_null());
    EXPECT_TRUE(sent[0]["efullname"].is_null());
    // This and otypeId are the ids of the store saved in SetUp; the page was not given them by the
    // test.
    EXPECT_EQ(sent[0]["btypeId"], "B300001");
    EXPECT_EQ(sent[0]["otypeId"], "300001");
    // Two lines were handed over and one is sent: 99 stays and the line of 0 is dropped.
    ASSERT_EQ(sent[0]["payment"].size(), 1u);
    EXPECT_EQ(sent[0]["payment"][0]["currencyAtypeTotal"], "99");
    EXPECT_TRUE(testsupport::waitFor(std::move(result)).has_value());
}

TEST_F(MemberFormScreensTest, LevelPageChecksAndRenewsTheOwnLevel)
{
    PaymentOpenerGuard guard;
    std::optional<member::MemberPaymentRequest> asked;
    std::size_t feesAskedForThePrice = 0;
    member::memberPaymentOpener() = [&](QWidget*, member::MemberPaymentRequest request) -> QCoro::Task<bool> {
        // The request is copied out so that the amounts and dates the page worked out can be
        // compared after the page has closed.
        asked = request;
        // The save looks at the fees before it posts; the price did not.
        feesAskedForThePrice = sim().requestsTo("/sale/member/vip/selectFeeRecordByVipId").size();
        std::vector<model::PaymentDto> lines{paidLine("0", "99")};
        member::PostOnce once;
        const auto answer = co_await member::commitMemberPayment(nullptr, request, once, std::move(lines), std::nullopt,
                                                                 QStringLiteral("续一年"));
        co_return answer.recorded();
    };
    auto closed = member::SVipLevelSelectPage::open(home, "950001");
    ASSERT_TRUE(waitUntil([&] { return depth() == 2; }));
    auto* page = qobject_cast<member::SVipLevelSelectPage*>(top());
    ASSERT_NE(page, nullptr);
    page->ensureBuilt();
    // The level and its rights come from separate answers, so both must be there before the page
    // is examined.
    ASSERT_TRUE(waitUntil([&] { return page->selectedLevel().has_value() && !page->rightsShown().isEmpty(); }));
    EXPECT_EQ(page->levels().size(), 2u);
    EXPECT_EQ(page->selectedLevel()->id, "960002");
    EXPECT_EQ(page->rightsShown(), QStringList{"全部商品消费9折"});

    // A level alone is not enough to pay: without a rule, cashier answers false and shows the
    // message.
    EXPECT_FALSE(testsupport::waitFor(page->cashier()));
    EXPECT_TRUE(toasts().contains("未选择付费规则"));
    page->selectRule(0);
    EXPECT_EQ(page->listPrice(), core::Decimal(99));
    EXPECT_EQ(page->priceLabel()->text(), "应收  ￥99");

    // Another level clears the rule; the rights already fetched are reused.
    auto other = page->selectLevel(1);
    testsupport::waitFor(std::move(other));
    // Rules belong to one level, so keeping the old choice would charge the price of a level that
    // is no longer selected.
    EXPECT_FALSE(page->selectedRule());
    EXPECT_EQ(page->listPrice(), core::Decimal(0));
    auto back = page->selectLevel(0);
    testsupport::waitFor(std::move(back));
    // Three selections led to two requests: one for the level shown at the start, one for the
    // other level, and none for the return.
    EXPECT_EQ(sim().requestsTo("/sale/member/vipLevel/getCardByLevelId").size(), 2u);

    // Coming back to the level does not bring its rule back, so it has to be chosen again before
    // paying.
    page->selectRule(0);
    EXPECT_TRUE(testsupport::waitFor(page->cashier()));
    ASSERT_TRUE(asked);
    // A renewal of the own level for a year follows on from 2099-12-31.
    EXPECT_EQ(asked->due, core::Decimal(99));
    // 2099-12-31 plus a year and a day is 2101-01-01. Counting from today would give a far earlier
    // date and cost the member the time already paid for.
    EXPECT_EQ(asked->validityEnd, "2101年01月01日");
    const auto sent = sentTo("member/vip/renewOrUpgradeSVIP");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["memo"], "续一年");
    EXPECT_EQ(sent[0]["levelRuleId"], "961001");
    // The count was taken on entry to the opener, before the save, so zero shows that working out
    // the price did not ask for the fees.
    EXPECT_EQ(feesAskedForThePrice, 0u);
    EXPECT_TRUE(waitUntil([&] { return closed.isReady(); }));
}
