// The sale core without a page: member changes, bus events, the return
// page's statistics and a chain that cannot run.
#include "StoreFixture.h"

#include "pricing/GoodsLineRules.h"
#include "sale/BarcodeScale.h"
#include "sale/SaleBusiness.h"
#include "sale/SaleEventBus.h"
#include "settings/LoginUserModel.h"
#include "settings/SpTool.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <chrono>
#include <gtest/gtest.h>

using core::Decimal;
using model::BillType;
using model::GoodsDetailDto;

namespace {

// The inner vip is optional and has to be created before its id is set. Nothing else is filled in,
// so a name on the member later shows that it was read again.
sale::Member memberWithId(const char* id)
{
    sale::Member m;
    m.vip.emplace();
    m.vip->id = QString::fromLatin1(id);
    return m;
}

model::card::SsCardDto card(const char* id, long long type)
{
    model::card::SsCardDto c;
    c.id = QString::fromLatin1(id);
    c.cardType = type;
    return c;
}

// The price is set before the quantity, so onQtyChange finds it when it puts 1 on the line.
// Without a vipPrice the member price stays unset and a member pays the same as anyone.
GoodsDetailDto saleLine(const char* price, const char* vipPrice = nullptr)
{
    GoodsDetailDto l;
    l.ptypeId = QStringLiteral("p1");
    l.unitId = QStringLiteral("u1");
    l.currencyPrice = Decimal::parseOr0(price);
    if (vipPrice)
        l.saleOtypeVipPrice = QString::fromLatin1(vipPrice);
    pricing::GoodsQtyUtil::onQtyChange(l, Decimal(1));
    return l;
}

// The giftCoupon entry ties the line to a gift coupon, and the gift flag alone does not say that.
// Its own goods id keeps it apart from the p1 lines.
GoodsDetailDto couponGift()
{
    GoodsDetailDto l = saleLine("0");
    l.ptypeId = QStringLiteral("g1");
    l.gift = true;
    model::PreferentialDto entry;
    l.preferentialHelp.set(QStringLiteral("giftCoupon"), entry);
    return l;
}

// The member's cards after a wait per member: "slow" answers late.
sale::MemberSource cardsAfterDelay()
{
    sale::MemberSource s;
    // The lambda captures nothing and takes the id by value. The parameter then lives in the
    // coroutine and survives the wait, while captures could be gone by the time it resumes.
    s.cards = [](QObject*, QString id) -> QCoro::Task<backend::Result<std::optional<sale::Cards>>> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(id == QStringLiteral("slow") ? 60 : 1));
        co_return std::optional<sale::Cards>(sale::Cards{card(("card-" + id).toLatin1().constData(), 1)});
    };
    // Answers without waiting. The name it sets is what tells a member read again from one made by
    // memberWithId.
    s.reload = [](QObject*, QString id) -> QCoro::Task<backend::Result<std::optional<sale::Member>>> {
        sale::Member m = memberWithId("reloaded");
        m.vip->id = id;
        m.vip->name = QStringLiteral("重新载入");
        co_return std::optional<sale::Member>(m);
    };
    return s;
}

class CountingHooks : public sale::SalePageHooks {
public:
    int focus = 0;
    std::vector<size_t> scrolls;
    void requestSearchFocus() override { ++focus; }
    void scrollToIndex(size_t i) override { scrolls.push_back(i); }
};

} // namespace

class SaleBusinessTest : public StoreTest {
protected:
    // The base set-up runs first, then a login is saved. The price chain needs one, as the test
    // class without a login shows.
    void SetUp() override
    {
        StoreTest::SetUp();
        settings::LoginUserModel user;
        user.profileId = QStringLiteral("100001");
        user.employeeId = QStringLiteral("200001");
        testsupport::waitFor(settings::SpTool::saveLoginUser(user));
    }
    // 100 ms is longer than the slowest answer here, 60 ms, so a late result has arrived by the
    // end. The events it queued are then processed as well.
    void settle(int ms = 100)
    {
        testsupport::waitFor([](int wait) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
        }(ms));
        QCoreApplication::processEvents();
    }
};

TEST_F(SaleBusinessTest, AMemberChangeResetsTheMemberStateAndRepricesAfterTheCards)
{
    CountingHooks hooks;
    sale::SaleBusiness page(BillType::SaleBill, &hooks, cardsAfterDelay());
    page.addGoodsDetails({saleLine("2.5", "2.2")});
    EXPECT_EQ(hooks.scrolls, std::vector<size_t>{0});
    EXPECT_TRUE(page.lastError.isEmpty()) << page.lastError.toStdString();

    // Each value is set away from its start, so the checks after the member change show a real
    // reset and not fields that were never touched.
    page.selectedCards = {card("c3", 3)};
    page.scoreNum = 10;
    page.scoreEnabled = false;
    page.cardCount = 4;
    // With false as the second argument the cards are loaded and the member state is reset, but
    // the lines are not priced again.
    testsupport::waitFor(page.changeVip(memberWithId("fast"), false));
    EXPECT_TRUE(page.selectedCards.empty());
    EXPECT_EQ(page.scoreNum, 0);
    EXPECT_TRUE(page.scoreEnabled);
    EXPECT_EQ(page.cardCount, 0);
    ASSERT_TRUE(page.vipCards);
    EXPECT_EQ(page.vipCards->front().id, QStringLiteral("card-fast"));
    // Without updateGoods the price waits for the next change.
    EXPECT_EQ(page.goodsList()[0].posCurrencyDisedTaxedTotal, Decimal::parseOr0("2.5"));

    // The default does reprice, so the line goes from 2.5 to its member price of 2.2. Without a
    // member it has to return to 2.5 below.
    testsupport::waitFor(page.changeVip(memberWithId("fast")));
    EXPECT_EQ(page.goodsList()[0].posCurrencyDisedTaxedTotal, Decimal::parseOr0("2.2"));

    page.cleanVip();
    EXPECT_FALSE(page.vip);
    EXPECT_FALSE(page.vipCards);
    EXPECT_EQ(page.goodsList()[0].posCurrencyDisedTaxedTotal, Decimal::parseOr0("2.5"));
}

TEST_F(SaleBusinessTest, ALateCardAnswerOfAnEarlierMemberIsDropped)
{
    sale::SaleBusiness page(BillType::SaleBill, nullptr, cardsAfterDelay());
    // A QCoro task starts running at once, so the 60 ms wait for the slow member is already under
    // way when the fast one is chosen and answers after 1 ms.
    auto first = page.changeVip(memberWithId("slow"));
    testsupport::waitFor(page.changeVip(memberWithId("fast")));
    // The slow answer has to come in before the checks, or they would pass simply because it was
    // still on its way. The task can only be moved, hence std::move.
    testsupport::waitFor(std::move(first));
    ASSERT_TRUE(page.vip);
    EXPECT_EQ(page.vip->vip->id, QStringLiteral("fast"));
    ASSERT_TRUE(page.vipCards);
    EXPECT_EQ(page.vipCards->front().id, QStringLiteral("card-fast"));
}

TEST_F(SaleBusinessTest, AMemberReadAgainLateKeepsOffABillThatMovedOn)
{
    // The member read again answers after the bill moved on: it comes onto
    // no other bill and undoes no later choice.
    struct Case {
        const char* name;
        std::function<void(sale::SaleBusiness&)> meanwhile;
        const char* member; // none: no member after
    };
    const Case cases[] = {
        {"a new bill after the save", [](sale::SaleBusiness& p) { p.loadData(); }, nullptr},
        {"the bill cleared", [](sale::SaleBusiness& p) { p.doClear(); }, nullptr},
        {"another member chosen",
         [](sale::SaleBusiness& p) { testsupport::waitFor(p.changeVip(memberWithId("other"), false)); }, "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale::MemberSource slow = cardsAfterDelay();
        // The reload answers after 60 ms here, which leaves time to change the bill in between.
        slow.reload = [](QObject*, QString id) -> QCoro::Task<backend::Result<std::optional<sale::Member>>> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(60));
            co_return std::optional<sale::Member>(memberWithId(id.toLatin1().constData()));
        };
        sale::SaleBusiness page(BillType::SaleBill, nullptr, slow);
        testsupport::waitFor(page.changeVip(memberWithId("m1"), false));
        ASSERT_TRUE(page.vip);
        // Started but not waited for: it stands in its delay while `meanwhile` runs. Choosing
        // another member takes only about 1 ms, so that is finished well before this answer comes.
        auto reading = page.refreshVipInfo();
        c.meanwhile(page);
        testsupport::waitFor(std::move(reading));
        settle();
        // After a new or cleared bill there must be no member at all; after another choice that
        // member must stay, so "m1" must not come back in either case.
        if (c.member) {
            ASSERT_TRUE(page.vip);
            EXPECT_EQ(page.vip->vip->id, QString::fromLatin1(c.member));
        } else {
            EXPECT_FALSE(page.vip) << "the member read again came onto the next bill";
        }
    }
}

TEST_F(SaleBusinessTest, GiftCouponLinesFollowTheChosenGiftCoupon)
{
    sale::SaleBusiness page(BillType::SaleBill, nullptr, cardsAfterDelay());
    // The lines are put straight into the bill. Going through addGoodsDetails would run the line
    // update, which already removes a gift line that has no chosen coupon.
    page.goodsBillDto.outDetail = {saleLine("2.5"), couponGift()};

    // Clearing the member keeps them while no gift coupon was chosen ...
    page.cleanVip(false);
    EXPECT_EQ(page.goodsList().size(), 2u);
    // ... and the next line change removes them.
    page.updateGoodsDetail();
    EXPECT_EQ(page.goodsList().size(), 1u);

    // With a gift coupon chosen, losing its last gift line drops the coupon.
    page.selectedCards = {card("gc", 4)};
    // The coupon now stands both among the chosen cards and in the bill's own entries, while no
    // gift line is left. The line update has to clear both places.
    page.goodsBillDto.preferentialHelp.set(QStringLiteral("giftCoupon"), model::PreferentialDto());
    page.updateGoodsDetail();
    EXPECT_TRUE(page.selectedCards.empty());
    EXPECT_FALSE(page.goodsBillDto.preferentialHelp.contains(QStringLiteral("giftCoupon")));

    // A member change with a gift coupon chosen removes its gift lines.
    page.goodsBillDto.outDetail.push_back(couponGift());
    page.selectedCards = {card("gc", 4)};
    // The same call kept the gift line at the start of this test. The chosen coupon makes the
    // difference, and the ordinary line stays.
    page.cleanVip(false);
    EXPECT_EQ(page.goodsList().size(), 1u);
}

TEST_F(SaleBusinessTest, TheReturnPageRecountsWithoutRepricing)
{
    sale::SaleBusiness page(BillType::SaleBackBill, nullptr, cardsAfterDelay());
    model::GoodsBillDto bill;
    GoodsDetailDto l = saleLine("3");
    // Two at 3 would come to 6, but the sold bill charged 5. A repricing would bring back the 6,
    // so the 5 that remains shows that only the sums were counted.
    pricing::GoodsQtyUtil::onQtyChange(l, Decimal(2));
    l.posCurrencyDisedTaxedTotal = Decimal(5); // what the sold bill charged
    bill.inDetail = {l};
    page.onGoodsListDataChange(bill, true);
    EXPECT_EQ(page.goodsList()[0].posCurrencyDisedTaxedTotal, Decimal(5));
    EXPECT_EQ(page.sumQty, QStringLiteral("2"));
    EXPECT_EQ(Decimal::parseOr0(page.sumPosTotal), Decimal(5));
}

TEST_F(SaleBusinessTest, BusEventsReachThePage)
{
    sale::SaleBusiness page(BillType::SaleBill, nullptr, cardsAfterDelay());
    // The page hears the bus only after this call, so it comes before the first event is fired.
    page.addVipListener();
    page.goodsBillDto.vchcode = QStringLiteral("1765700000123456789");
    page.addGoodsDetails({saleLine("2.5")});
    page.goodsBillDto.tips = QStringLiteral("少找零");
    page.manualPreferentialTotal = Decimal(1);
    // Set directly, so the member has no name yet and the one found after updateVip can only come
    // from the reload.
    page.vip = memberWithId("m1");

    sale::SaleEventBus::fire(sale::SaleEvents::updateVip);
    // Reading the member is asynchronous, so firing the event only starts it and the result needs
    // a moment.
    settle();
    ASSERT_TRUE(page.vip);
    EXPECT_EQ(page.vip->vip->name, QStringLiteral("重新载入"));

    sale::SaleEventBus::fire(sale::SaleEvents::doClear);
    settle();
    EXPECT_TRUE(page.goodsList().empty());
    EXPECT_TRUE(page.goodsBillDto.tips.isEmpty());
    EXPECT_TRUE(page.manualPreferentialTotal.isZero());
    EXPECT_FALSE(page.vip);

    // A new bill carries nothing of the cleared one.
    page.loadData();
    EXPECT_FALSE(page.goodsBillDto.vchcode);
}

// Built on the plain store fixture, so no login is saved and the price chain cannot run.
class SaleBusinessNoLoginTest : public StoreTest {};

TEST_F(SaleBusinessNoLoginTest, AChainThatCannotRunIsReportedAndTheLinesStay)
{
    CountingHooks hooks;
    sale::SaleBusiness page(BillType::SaleBill, &hooks, cardsAfterDelay());
    page.addGoodsDetails({saleLine("2.5")});
    // The failure is reported in lastError and does not cost the cashier the line: it stays with
    // its price of 2.5, the sum is still counted and the search field is asked for once.
    EXPECT_FALSE(page.lastError.isEmpty());
    ASSERT_EQ(page.goodsList().size(), 1u);
    EXPECT_EQ(Decimal::parseOr0(page.sumPosTotal), Decimal::parseOr0("2.5"));
    EXPECT_EQ(hooks.focus, 1);
}

TEST_F(SaleBusinessTest, AWeighedLineThatCannotTakeItsLabelIsAddedOnlyWhenConfirmed)
{
    class Confirming : public sale::SalePageHooks {
    public:
        bool answer = false;
        std::vector<QString> asked;
        // The message is taken by value, so it stays valid in the coroutine. Each question is
        // recorded, which lets the test count them and read the text.
        QCoro::Task<bool> confirm(QString message) override
        {
            asked.push_back(message);
            co_return answer;
        }
    } hooks;
    sale::SaleBusiness page(BillType::SaleBill, &hooks, cardsAfterDelay());
    settings::BarcodeScaleConfig config;
    config.outputFormatType = 2;
    model::BarcodeScaleScan label;
    label.pTypePosition = QStringLiteral("12345");
    label.weightPosition = QStringLiteral("1.5");
    GoodsDetailDto weighed = saleLine("10"); // no unit weight recorded
    weighed.xcode = QStringLiteral("12345");
    // The quantity starts at 3 so that the 1 found after the confirmation is seen to be set by the
    // page. The total follows it: 1 × 10 = 10, not 30.
    pricing::GoodsQtyUtil::onQtyChange(weighed, Decimal(3));

    // The answer is still false, so the line is refused and the bill stays empty; the same call
    // with true adds it.
    testsupport::waitFor(page.setGoodsDetail({weighed}, config, label));
    EXPECT_TRUE(page.goodsList().empty());
    hooks.answer = true;
    testsupport::waitFor(page.setGoodsDetail({weighed}, config, label));
    ASSERT_EQ(page.goodsList().size(), 1u);
    EXPECT_EQ(page.goodsList()[0].unitQty, Decimal(1));
    EXPECT_EQ(page.goodsList()[0].currencyTotal, Decimal(10));
    // One question for each call: the first refusal is not remembered, and agreeing does not skip
    // the question.
    ASSERT_EQ(hooks.asked.size(), 2u);
    EXPECT_EQ(hooks.asked[0], sale::scaleExceptionMessage(sale::ScaleExceptionType::weightError));
}
