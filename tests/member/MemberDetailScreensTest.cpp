// The member detail page, the points exchange page and the give dialogs in
// a window, through the back-end simulator.
#include "SimFixture.h"
#include "core/Json.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/CreditsExchangePage.h"
#include "member/GiveCardsDialog.h"
#include "member/MemberPageOpeners.h"
#include "member/VipSearchDialogs.h"
#include "member/VipDetailPage.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using core::Json;
using member::VipDetailAction;
using member::VipDetailPage;

// Drives the member pages in a real window with mouse clicks and judges them by what can be seen
// from outside: the navigator's depth and top page, toasts, signals and the requests recorded by
// the simulator. Depth 1 is the home page, 2 the detail page and 3 a dialog or the exchange page
// above it. SetUp has to save login, store and permissions before a page opens, as the tests rely
// on them throughout. Pages load and act asynchronously, so a test waits for a condition after a
// click before it checks the outcome.
class MemberDetailScreensTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("400001");
        store.btypeId = QStringLiteral("500001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        // The rights are the same in each test, so where a button is grey for one member and works
        // for another, the member makes the difference.
        testsupport::waitFor(settings::SpTool::savePermission(Json{{"membervipgiveScore", true},
                                                             {"membervipbindRightsCard", true},
                                                             {"membervipcard", true},
                                                             {"membervipedit", true}}));
        // Replaces the recharge page with a coroutine that counts the call and ends at once, so a
        // test can follow what the detail page does afterwards. It captures the fixture, and
        // TearDown has to clear it.
        member::vipDetailOpeners().recharge = [this](QWidget*, member::VipWithLevelAssertsRightsCardDTO)
            -> QCoro::Task<void> {
            ++recharges;
            co_return;
        };
        home = new QLabel("home");
        window.navigator()->push(home);
        window.resize(1600, 1000);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    void TearDown() override
    {
        // Stops at the home page, and also when a pop is refused; without the second condition a
        // page that will not close would keep the loop running for ever.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        // Lets queued events run while the openers and the simulator are still in place.
        QApplication::processEvents();
        // The openers outlive the fixture, so a recharge entry left behind would keep a pointer to
        // a destroyed object.
        member::vipDetailOpeners() = {};
        SimTest::TearDown();
    }

    QWidget* top() const { return window.navigator()->top(); }
    int depth() const { return window.navigator()->depth(); }
    // Collects whatever toasts the window still holds, including those of earlier steps. A check
    // that a message is absent therefore needs the old toasts removed first.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    std::size_t sentTo(const std::string& path) { return sim().requestsTo("/sale/" + path).size(); }
    void tap(QWidget* w)
    {
        // The assertion leaves this helper, not the calling test, so after a null widget the test
        // records the failure and carries on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // The dialog's rows loaded and laid out: a tick box takes a click only
    // once the layout has given it its place, which lags the rows' arrival.
    bool rowsShown(member::GiveCardsDialog* dialog, size_t count)
    {
        return waitUntil([&] {
            // Compares the number of rows first, so the loop below asks for boxes of rows that
            // exist. The box itself may still be missing at that point.
            if (dialog->state().rows().size() != count)
                return false;
            for (int i = 0; i < int(count); ++i) {
                QCheckBox* box = dialog->rowBox(i);
                if (!box || !box->isVisible() || box->rect().isEmpty())
                    return false;
            }
            return true;
        });
    }

    // Does not wait for the returned task but for two visible steps: the page on top of home, then
    // its member record, which arrives later. If another page is on top the result is null, so
    // callers assert on it before use.
    VipDetailPage* openDetail(const char* vipId)
    {
        QCoro::Task<void> opened = VipDetailPage::open(home, QString::fromLatin1(vipId));
        EXPECT_TRUE(waitUntil([&] { return depth() == 2; }));
        auto* page = qobject_cast<VipDetailPage*>(top());
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(waitUntil([&] { return page->record().has_value(); }));
        }
        return page;
    }

    kit::MainWindow window;
    QWidget* home = nullptr;
    int recharges = 0;
};

TEST_F(MemberDetailScreensTest, ExpiredPaidMemberGreysTheMembersOwnActions)
{
    VipDetailPage* page = openDetail("950003");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->view().expired);
    // Renewing and editing stay open to an expired member; the other five actions are grey.
    struct Case {
        VipDetailAction action;
        bool enabled;
    } cases[] = {{VipDetailAction::RenewOrUpgrade, true}, {VipDetailAction::Recharge, false},
                 {VipDetailAction::Exchange, false},      {VipDetailAction::Score, false},
                 {VipDetailAction::GiveRightsCards, false}, {VipDetailAction::GiveCoupons, false},
                 {VipDetailAction::Edit, true}};
    for (const auto& c : cases) {
        QPushButton* b = page->button(c.action);
        ASSERT_NE(b, nullptr) << static_cast<int>(c.action);
        EXPECT_EQ(b->isEnabled(), c.enabled) << b->text().toStdString();
    }
    // For an expired paid member the shared renew or upgrade button carries the renewal wording.
    EXPECT_EQ(page->button(VipDetailAction::RenewOrUpgrade)->text(), QStringLiteral("会员续费"));
    // A tap on a grey button does nothing.
    testsupport::waitFor(page->runAction(VipDetailAction::Recharge));
    EXPECT_EQ(recharges, 0);
    EXPECT_EQ(depth(), 2);
}

TEST_F(MemberDetailScreensTest, ShowsTheMemberAndRechargeReloads)
{
    VipDetailPage* page = openDetail("950001");
    ASSERT_NE(page, nullptr);
    QStringList texts;
    for (auto* l : page->findChildren<QLabel*>())
        texts << l->text();
    // Row values sit in ZeltoLabel widgets, which are searched for separately from the plain
    // labels and by object name.
    for (auto* l : page->findChildren<kit::ZeltoLabel*>("rowContent"))
        texts << l->text();
    const QString all = texts.join('\n');
    // This amount uses the half-width yen sign U+00A5, while the next one has the full-width sign,
    // so the two literals are not interchangeable. The 550.0 is the balance total of member
    // 950001.
    EXPECT_TRUE(all.contains(QString::fromUtf8("\u00a5550.0"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("￥107.38")));
    EXPECT_TRUE(all.contains(QStringLiteral("金卡九折")));

    // Taken after the page has loaded, so the one extra request counted below can be put down to
    // the reload.
    const auto loads = sentTo("member/vip/getVipWithRightsAndOtypeById");
    bool reloaded = false;
    // Connected before the tap, as a signal sent before the connection would be lost and the wait
    // would run out.
    QObject::connect(page, &VipDetailPage::reloaded, [&] { reloaded = true; });
    tap(page->button(VipDetailAction::Recharge));
    ASSERT_TRUE(waitUntil([&] { return reloaded; }));
    EXPECT_EQ(recharges, 1);
    EXPECT_EQ(sentTo("member/vip/getVipWithRightsAndOtypeById"), loads + 1);
}

TEST_F(MemberDetailScreensTest, GivingCouponsFromTheDetailPage)
{
    VipDetailPage* page = openDetail("950001");
    ASSERT_NE(page, nullptr);
    bool reloaded = false;
    QObject::connect(page, &VipDetailPage::reloaded, [&] { reloaded = true; });
    tap(page->button(VipDetailAction::GiveCoupons));
    ASSERT_TRUE(waitUntil([&] { return depth() == 3; }));
    auto* dialog = qobject_cast<member::GiveCardsDialog*>(top());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(rowsShown(dialog, 4));

    // Confirming with nothing ticked shows the hint at once, sends no request and leaves the
    // dialog open.
    tap(dialog->confirmButton());
    EXPECT_TRUE(toasts().contains(QStringLiteral("请至少选择一张优惠券")));
    EXPECT_EQ(sentTo("member/cardTemplate/giveCardToVip"), 0u);
    EXPECT_EQ(depth(), 3);

    tap(dialog->rowBox(0));
    tap(dialog->rowBox(1));
    tap(dialog->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return depth() == 2; }));
    EXPECT_TRUE(toasts().contains(QStringLiteral("优惠券发放成功")));
    const Json body = testsupport::lastRequestTo(sim(), "/sale/member/cardTemplate/giveCardToVip").json();
    // The ids follow the row order: rows 0 and 1 were ticked, giving 940002T and 940003T.
    EXPECT_EQ(body["cardIds"], Json::parse(R"(["940002T","940003T"])"));
    // The dialog closes before the page has finished reloading, so the signal is waited for and
    // not read straight away.
    EXPECT_TRUE(waitUntil([&] { return reloaded; }));
}

// A give that fails keeps either dialog open with its ticks and reloads
// nothing; pressing "确定" again gives.
TEST_F(MemberDetailScreensTest, AFailedGiveKeepsTheDialogAndItsTicks)
{
    const struct {
        VipDetailAction action;
        const char* success;
    } kinds[] = {
        {VipDetailAction::GiveCoupons, "优惠券发放成功"},
        {VipDetailAction::GiveRightsCards, "权益卡发送成功"},
    };
    // The two ways a give can fail: HTTP 200 with a failing code in the body, and HTTP status 500.
    // With two kinds of card this makes four rounds on the same page.
    const struct {
        const char* what;
        int status;
        const char* body;
    } failures[] = {
        {"a refusal", 200, R"({"code":500,"message":"卡券已停用","data":null})"},
        {"a server error", 500, R"({"message":"服务异常"})"},
    };
    VipDetailPage* page = openDetail("950001");
    ASSERT_NE(page, nullptr);
    bool reloaded = false;
    QObject::connect(page, &VipDetailPage::reloaded, [&] { reloaded = true; });
    for (const auto& kind : kinds) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(kind.success) + ", " + failure.what);
            // The page and window are shared by all rounds. A flag still set would let the last
            // wait pass too early, and a success toast from the round before would break the check
            // that none is shown after the failure.
            reloaded = false;
            for (auto* t : window.findChildren<kit::ZeltoToastView*>())
                delete t;
            tap(page->button(kind.action));
            ASSERT_TRUE(waitUntil([&] { return depth() == 3; }));
            auto* dialog = qobject_cast<member::GiveCardsDialog*>(top());
            ASSERT_NE(dialog, nullptr);
            // The number of rows depends on the kind of card, so the test first waits for some
            // rows, then takes their number as the one to see laid out.
            ASSERT_TRUE(waitUntil([&] { return !dialog->state().rows().empty(); }));
            ASSERT_TRUE(rowsShown(dialog, dialog->state().rows().size()));
            tap(dialog->rowBox(0));
            const QStringList ticked = dialog->state().chosenIds();
            ASSERT_EQ(ticked.size(), 1);

            const auto before = sentTo("member/cardTemplate/giveCardToVip");
            // The final 1 limits the fault to one request, so the second press on confirm meets
            // the simulator's normal reply.
            sim().setFault("/sale/member/cardTemplate/giveCardToVip", {failure.status, failure.body, 0, 1});
            tap(dialog->confirmButton());
            // Both halves are needed. Before the request starts giving() is false as well, and the
            // request count alone does not show that the reply has been handled.
            ASSERT_TRUE(waitUntil([&] { return sentTo("member/cardTemplate/giveCardToVip") == before + 1 && !dialog->giving(); }));
            QApplication::processEvents();
            EXPECT_EQ(depth(), 3);
            EXPECT_EQ(top(), dialog);
            EXPECT_EQ(dialog->state().chosenIds(), ticked);
            EXPECT_TRUE(dialog->rowBox(0)->isChecked());
            EXPECT_FALSE(toasts().contains(QString::fromUtf8(kind.success)));

            tap(dialog->confirmButton());
            ASSERT_TRUE(waitUntil([&] { return depth() == 2; }));
            EXPECT_TRUE(toasts().contains(QString::fromUtf8(kind.success)));
            const Json body = testsupport::lastRequestTo(sim(), "/sale/member/cardTemplate/giveCardToVip").json();
            // The retry sends the id ticked before the failure, although no row was tapped again.
            EXPECT_EQ(body["cardIds"], Json::array({ticked.first().toStdString()}));
            // Allows three seconds because after a rights card the page reloads about a second
            // late.
            ASSERT_TRUE(waitUntil([&] { return reloaded; }, 3000));
        }
    }
}

TEST_F(MemberDetailScreensTest, ExchangeFromTheDetailPage)
{
    VipDetailPage* page = openDetail("950001");
    ASSERT_NE(page, nullptr);
    tap(page->button(VipDetailAction::Exchange));
    ASSERT_TRUE(waitUntil([&] { return depth() == 3; }));
    auto* exchange = qobject_cast<member::CreditsExchangePage*>(top());
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !exchange->state().items().empty(); }));
    EXPECT_TRUE(exchange->memberLabel()->text().contains(QStringLiteral("1200")));

    // Finds the item by its promotion id, so the order of the list does not matter. The index
    // stays at -1 if it is not there, and the assertion after the loop stops the test.
    int storedValue = -1;
    for (int i = 0; i < static_cast<int>(exchange->state().items().size()); ++i)
        if (exchange->state().items()[static_cast<std::size_t>(i)].promotionPtypeId == QStringLiteral("PP880002"))
            storedValue = i;
    ASSERT_GE(storedValue, 0);
    EXPECT_EQ(exchange->cardTitle(storedValue)->text(), QStringLiteral("储值金额：100.0元"));

    // The back end refuses: the failure dialog, nothing taken off.
    sim().setFault("/sale/shopsale/promotion/exchangeCreditsGoods",
                   {200, R"({"code":200,"data":{"code":"500","message":"活动已结束"}})", 0, 1});
    exchange->tapCard(storedValue);
    ASSERT_TRUE(waitUntil([&] { return exchange->commitDialog() != nullptr; }));
    bool ended = false;
    QObject::connect(exchange, &member::CreditsExchangePage::exchangeEnded, [&] { ended = true; });
    tap(exchange->commitDialog()->confirmButton());
    // exchangeEnded also comes after a refusal, with the failure dialog already on top, so the
    // signal by itself does not mean success.
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    auto* fail = qobject_cast<member::CreditsFailDialog*>(top());
    ASSERT_NE(fail, nullptr);
    QStringList failTexts;
    for (auto* l : fail->findChildren<QLabel*>())
        failTexts << l->text();
    EXPECT_TRUE(failTexts.contains(QStringLiteral("兑换失败")));
    EXPECT_TRUE(failTexts.contains(QStringLiteral("活动已结束")));
    // Closes the failure dialog so that the exchange page is on top again for the second try.
    tap(fail->closeButtonWidget());
    EXPECT_EQ(exchange->state().availableScore(), 1200);

    // Now it goes through: the bar shows what is left.
    ended = false;
    exchange->tapCard(storedValue);
    ASSERT_TRUE(waitUntil([&] { return exchange->commitDialog() != nullptr; }));
    tap(exchange->commitDialog()->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(toasts().contains(QStringLiteral("兑换成功")));
    // The score falls from 1200 to 1100, so this item costs 100 points. The angle brackets belong
    // to the label's markup and make the match cover the whole number.
    EXPECT_TRUE(exchange->memberLabel()->text().contains(QStringLiteral(">1100<")));
    EXPECT_EQ(top(), exchange);
}

TEST_F(MemberDetailScreensTest, MenuEntriesSearchThenOpen)
{
    struct Case {
        const char* phone;
        bool exchange; // the "积分兑换" entry, else "会员"
        bool opens;
    } cases[] = {
        {"13800000002", true, true},
        {"13800000002", false, true},
        {"13800000003", true, false}, // marked expired by the back end: no exchange
        {"13800000003", false, true}, // its detail page still opens
    };
    for (const auto& c : cases) {
        // The flow starts at once and is kept, because its end is what the waits below look for.
        QCoro::Task<void> flow = c.exchange ? member::CreditsExchangePage::openFromMenu(home)
                                            : VipDetailPage::openFromMenu(home);
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::SearchVipDialog*>(top()) != nullptr; }));
        auto* dialog = qobject_cast<member::SearchVipDialog*>(top());
        dialog->phoneField()->setText(QString::fromLatin1(c.phone));
        dialog->submit();
        if (!c.opens) {
            // With no page to open the flow ends by itself, and the search dialog is gone too,
            // leaving just home.
            ASSERT_TRUE(waitUntil([&] { return flow.isReady(); }));
            EXPECT_EQ(depth(), 1);
            continue;
        }
        // The search dialog is itself at depth 2, so depth alone would be true too early; the top
        // page must also be something other than the dialog.
        ASSERT_TRUE(waitUntil([&] { return depth() == 2 && !qobject_cast<member::SearchVipDialog*>(top()); }));
        if (c.exchange) {
            EXPECT_NE(qobject_cast<member::CreditsExchangePage*>(top()), nullptr);
        } else {
            EXPECT_NE(qobject_cast<VipDetailPage*>(top()), nullptr);
        }
        window.navigator()->pop();
        // The flow ends once its page has been popped. Waiting for that keeps one case from
        // running into the next.
        ASSERT_TRUE(waitUntil([&] { return flow.isReady(); }));
    }
}

TEST_F(MemberDetailScreensTest, GivingARightsCardTheMemberHoldsReloadsASecondLater)
{
    VipDetailPage* page = openDetail("950001");
    ASSERT_NE(page, nullptr);
    bool reloaded = false;
    QObject::connect(page, &VipDetailPage::reloaded, [&] { reloaded = true; });
    tap(page->button(VipDetailAction::GiveRightsCards));
    ASSERT_TRUE(waitUntil([&] { return depth() == 3; }));
    auto* dialog = qobject_cast<member::GiveCardsDialog*>(top());
    ASSERT_NE(dialog, nullptr);
    // There is one rights card to give, so the select all box below ticks exactly row 0.
    ASSERT_TRUE(rowsShown(dialog, 1));
    EXPECT_TRUE(dialog->state().isHeld(0)); // the member's own card: marked, still given
    tap(dialog->confirmButton());
    EXPECT_TRUE(toasts().contains(QStringLiteral("请至少选择一条权益配置")));

    tap(dialog->selectAllBox());
    EXPECT_TRUE(dialog->rowBox(0)->isChecked());
    QElapsedTimer clock;
    // Started before the tap, so the measured time includes the give request as well as the delay
    // before the reload.
    clock.start();
    tap(dialog->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return depth() == 2; }));
    EXPECT_TRUE(toasts().contains(QStringLiteral("权益卡发送成功")));
    // The dialog has closed and the success toast is up, yet the page must not have reloaded at
    // this point.
    EXPECT_FALSE(reloaded);
    ASSERT_TRUE(waitUntil([&] { return reloaded; }, 3000));
    // The lower bound is 900 ms, a little under the second named in the test, to leave room for
    // timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 900);
}
