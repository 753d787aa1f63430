// The exchange goods bill that the sale tools make for the points exchange,
// through the back-end simulator.
#include "SimFixture.h"
#include "TestSupport.h"
#include "kit/images/ZeltoImage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/CreditsExchangePage.h"
#include "member/CreditsExchangeRules.h"
#include "member/CreditsModel.h"
#include "sale/CreditsExchangeBillTools.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using core::Json;
using member::CreditsExchangeOutcome;

// Runs the exchange on a bare page, without the exchange page's own controls. It saves a store
// with ids of its own choosing, so that a test can recognise them in the bill that is sent.
class CreditsExchangeBillToolsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.ktypeName = QStringLiteral("门店仓");
        store.btypeId = QStringLiteral("500001");
        store.ownerId = QStringLiteral("200009");
        // Waits for the save to finish, since the bill takes its warehouse and manager ids from
        // the stored record.
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        sale::installCreditsExchangeBill();
        page.resize(800, 600);
        page.show();
    }
    void TearDown() override
    {
        // The hooks are shared by the whole process; emptying them keeps the bill maker installed
        // here out of later tests.
        member::creditsExchangeHooks() = {};
        SimTest::TearDown();
    }

    // Builds the state of a member with 1000 points and fills it with the simulator's exchange
    // list. The answer is handed in together with the state's current request. A failed load is
    // recorded as a test failure, but the state is still returned.
    member::CreditsExchangeState loaded()
    {
        member::VipWithLevelAssertsRightsCardDTO vip;
        vip.vip = member::Vip{};
        vip.vip->id = QStringLiteral("950001");
        vip.ssVipAsserts = member::VipAsserts{};
        vip.ssVipAsserts->availableScore = 1000;
        member::CreditsExchangeState s(vip);
        auto first = run(member::CreditsModel::getPromotionCreditsList(nullptr, 1, 0, {}, {}));
        EXPECT_TRUE(first.ok() && first.value());
        if (first.ok() && first.value())
            s.receive(s.request(), *first.value());
        return s;
    }
    // Finds an item by its promotionPtypeId, so the tests do not depend on the order of the
    // simulator's list. Returns -1 when the key is absent, which callers check before using it as
    // an index.
    static int indexOf(const member::CreditsExchangeState& s, const char* key)
    {
        for (std::size_t i = 0; i < s.items().size(); ++i)
            if (s.items()[i].promotionPtypeId == QString::fromLatin1(key))
                return static_cast<int>(i);
        return -1;
    }

    QWidget page;
};

TEST_F(CreditsExchangeBillToolsTest, GoodsGoWithTheirBill)
{
    auto s = loaded();
    const int goods = indexOf(s, "PP880001");
    ASSERT_GE(goods, 0);
    const auto out = run(member::runCreditsExchange(&page, s, goods));
    ASSERT_EQ(out.kind, CreditsExchangeOutcome::Kind::Done) << out.message.toStdString();
    // The bill travels inside the exchange request, so the test reads it from the body the
    // simulator received.
    const Json body = testsupport::lastRequestTo(sim(), "/sale/shopsale/promotion/exchangeCreditsGoods").json();
    const Json& bill = body["goodsBill"];
    ASSERT_TRUE(bill.is_object());
    EXPECT_FALSE(bill["vchcode"].get<std::string>().empty());
    EXPECT_EQ(bill["memo"], "积分兑换");
    EXPECT_EQ(bill["vipCardId"], "950001");
    // This is the ownerId saved in SetUp, and the line's ktypeId further down is the warehouse
    // saved there.
    EXPECT_EQ(bill["storeManagerId"], "200009");
    EXPECT_EQ(bill["postState"], "PROCESS_COMPLETED");
    ASSERT_EQ(bill["outDetail"].size(), 1u);
    const Json& line = bill["outDetail"][0];
    EXPECT_EQ(line["ptypeId"], "500002");
    EXPECT_EQ(line["ktypeId"], "600001");
    EXPECT_EQ(line["memo"], "促销：积分兑换");
    // The goods are paid for in points, so the line carries no money. The amount is compared as a
    // number, so the way zero is written does not matter.
    EXPECT_EQ(core::Decimal::parseOr0(core::lenient::textOf(line["currencyTotal"]).value_or(QString())), core::Decimal(0));
}

// An exchange whose bill cannot be made has to stop before the back end hears of it: the outcome
// is Abandoned, no exchange request goes out and the member keeps all 1000 points.
TEST_F(CreditsExchangeBillToolsTest, AComboTheBackEndDoesNotKnowIsNotExchanged)
{
    auto s = loaded();
    member::PromotionCreditsEntity unknown;
    unknown.list = std::vector<member::PromotionCreditsDTO>{member::PromotionCreditsDTO::fromMap(Json::parse(
        R"({"creditsName":"套餐","ptypeGroup":2,"ptypeId":"899999","price":9,"preferential":"90",
            "promotionPtypeId":"PP880007"})"))};
    // The exchange below addresses index 0, so the list loaded before must not stay in front.
    // Refreshing starts it over, and the hand-made entity is then received as the answer to the
    // current request.
    s.refresh();
    s.receive(s.request(), unknown);
    const auto out = run(member::runCreditsExchange(&page, s, 0));
    EXPECT_EQ(out.kind, CreditsExchangeOutcome::Kind::Abandoned);
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/promotion/exchangeCreditsGoods").empty());
    EXPECT_EQ(s.availableScore(), 1000);
}

// The points exchange page in a window, with the goods bill of the sale
// tools: what the cashier sees around a real exchange.
class CreditsExchangePageWithBillTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        sale::installCreditsExchangeBill();
        // The global navigator is set before any page is opened. The home page pushed next makes
        // the depth 1, the base that openPage and TearDown count from.
        kit::Navigator::setGlobal(window.navigator());
        home = new QLabel(QStringLiteral("home"));
        window.navigator()->push(home);
        window.resize(1600, 1000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // Closes whatever lies above the home page while the window still exists; a refused pop
        // ends the loop instead of spinning. The global pointer is cleared afterwards, because the
        // window is a member and is destroyed only after TearDown.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        kit::Navigator::setGlobal(nullptr);
        member::creditsExchangeHooks() = {};
        SimTest::TearDown();
    }

    member::CreditsExchangePage* openPage()
    {
        const auto vip = member::VipWithLevelAssertsRightsCardDTO::fromJson(
            Json{{"vip", {{"id", "950001"}, {"name", "王芳"}, {"validDate", "2099-12-31 23:59:59"}}},
                 {"ssVipAsserts", {{"availableScore", 1200}}}});
        // The task is kept in the fixture and not awaited here; the page is recognised by the
        // navigator's depth of 2 and is ready once its seven items are loaded. A wrong top page
        // gives null, which the caller checks.
        opening = member::CreditsExchangePage::open(home, vip);
        EXPECT_TRUE(waitUntil([&] { return window.navigator()->depth() == 2; }));
        auto* page = qobject_cast<member::CreditsExchangePage*>(window.navigator()->top());
        EXPECT_TRUE(page && waitUntil([&] { return page->state().items().size() == 7; }));
        return page;
    }

    // The index found here is used both for the item in the state and for the card on the page.
    static int indexOfItem(member::CreditsExchangePage* page, const char* key)
    {
        const auto& items = page->state().items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].promotionPtypeId == QString::fromLatin1(key))
                return static_cast<int>(i);
        return -1;
    }

    // The pictures of the page's cards as they are now.
    static QList<kit::ZeltoImage*> cardPictures(member::CreditsExchangePage* page)
    {
        QList<kit::ZeltoImage*> out;
        // card() returns null past the last card, which ends the loop.
        for (int i = 0; page->card(i); ++i)
            out << page->card(i)->findChildren<kit::ZeltoImage*>(QStringLiteral("creditsPicture"));
        return out;
    }

    // Waits until none of the pictures is loading; then each must show a
    // picture of its own (loaded, not empty, not the error picture).
    template <class Pictures>
    static void expectPicturesShown(Pictures pictures, std::size_t expected, const std::string& when)
    {
        QList<kit::ZeltoImage*> shown;
        ASSERT_TRUE(waitUntil([&] {
            shown = pictures();
            // The count is part of the condition because none_of is true for an empty list;
            // without it, a page with no pictures would pass.
            return static_cast<std::size_t>(shown.size()) == expected
                && std::none_of(shown.begin(), shown.end(), [](kit::ZeltoImage* p) {
                       return p->state() == kit::ZeltoImage::State::loading;
                   });
        }, 10000)) << when << ": " << shown.size() << " pictures, or one still loading";
        for (kit::ZeltoImage* p : shown) {
            SCOPED_TRACE(when + ": " + p->address().toStdString());
            EXPECT_EQ(p->state(), kit::ZeltoImage::State::loaded);
            EXPECT_FALSE(p->shownPicture().isNull());
            EXPECT_FALSE(p->showsErrorPicture());
        }
    }

    // Presses the card as the cashier does, then "确认兑换" on its panel;
    // returns once the exchange has its answer.
    void exchangeByPress(member::CreditsExchangePage* page, int index)
    {
        QWidget* card = page->card(index);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        ASSERT_TRUE(waitUntil([&] { return page->commitDialog() != nullptr && page->commitDialog()->isVisible(); }));
        member::CreditsCommitDialog* panel = page->commitDialog();
        expectPicturesShown([panel] { return panel->findChildren<kit::ZeltoImage*>(QStringLiteral("creditsPicture")); },
                            1, "on the confirm panel");
        bool ended = false;
        // Connected before the click, so the signal cannot be missed however quickly the exchange
        // ends.
        QObject::connect(page, &member::CreditsExchangePage::exchangeEnded, panel, [&ended] { ended = true; });
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return ended; }));
    }

    kit::MainWindow window;
    QWidget* home = nullptr;
    QCoro::Task<void> opening;
};

// A goods item, then a stored-value one, each pressed and confirmed: every
// card keeps its picture, the goods and combo pictures from the image store
// included.
TEST_F(CreditsExchangePageWithBillTest, EveryCardKeepsItsPictureAfterAnExchange)
{
    member::CreditsExchangePage* page = openPage();
    ASSERT_NE(page, nullptr);
    expectPicturesShown([page] { return cardPictures(page); }, 7, "before an exchange");
    // The balances run on from the 1200 points of openPage: the first item costs 30 and leaves
    // 1170, the second costs 100 and leaves 1070. Changing the order or adding an entry changes
    // the later values.
    const struct {
        const char* key;
        long long pointsLeft;
    } exchanges[] = {
        {"PP880001", 1170}, // 雪碧, goods with its bill
        {"PP880002", 1070}, // 储值100元
    };
    for (const auto& e : exchanges) {
        SCOPED_TRACE(e.key);
        const int index = indexOfItem(page, e.key);
        ASSERT_GE(index, 0);
        // Copied before the press, since the exchange raises the count in the state by one.
        const long long countBefore = page->state().items()[static_cast<std::size_t>(index)].changeCount;
        exchangeByPress(page, index);
        ASSERT_EQ(page->state().availableScore(), e.pointsLeft);
        EXPECT_EQ(page->state().items()[static_cast<std::size_t>(index)].changeCount, countBefore + 1);
        // The cards are collected afresh, so this checks the pictures on the page after the
        // exchange, on all seven cards and not just the pressed one.
        expectPicturesShown([page] { return cardPictures(page); }, 7, std::string("after exchanging ") + e.key);
    }
    window.grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("points-exchange-after.png")));
}
