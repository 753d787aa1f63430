// The cashier's actions on the whole bill: the amount off, the whole-bill
// discount, points and coupons, and which part of the pricing each reruns.
#include "StoreFixture.h"
#include "NoMemberCalls.h"

#include "pricing/GoodsLineRules.h"
#include "sale/BillActions.h"
#include "settings/LoginUserModel.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsDetailDto;
using Rerun = sale::BillActions::Rerun;

namespace {

constexpr auto actionsNoCards = &testsupport::noMemberCalls;

// The price is set before onQtyChange, which works out the line from it; with the price set later
// the totals would not match it.
GoodsDetailDto actionGoods(const char* ptypeId, const char* price)
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(ptypeId);
    l.unitId = QStringLiteral("u1");
    l.currencyPrice = Decimal::parseOr0(price);
    pricing::GoodsQtyUtil::onQtyChange(l, Decimal(1));
    return l;
}

// The tests below use type 2 for a money coupon, 3 for a discount coupon and 4 for a gift coupon.
model::card::SsCardDto actionCard(const char* id, long long type)
{
    model::card::SsCardDto c;
    c.id = QString::fromLatin1(id);
    c.cardType = type;
    return c;
}

} // namespace

class BillActionsTest : public StoreTest {
protected:
    // `page` and `actions` are built with the fixture, before this runs, so the lines are put into
    // a page that already exists. The login user is saved and waited for first, and the last call
    // prices the two lines once, which gives each test a bill of 20 + 10 = 30.
    void SetUp() override
    {
        StoreTest::SetUp();
        settings::LoginUserModel user;
        user.profileId = QStringLiteral("100001");
        user.employeeId = QStringLiteral("200001");
        testsupport::waitFor(settings::SpTool::saveLoginUser(user));
        page.goodsBillDto.outDetail = {actionGoods("p1", "20"), actionGoods("p2", "10")};
        page.startGoodsPreferential(false);
    }
    sale::SaleBusiness page{model::BillType::SaleBill, nullptr, actionsNoCards()};
    // Built from `page`, so it has to be declared after it.
    sale::BillActions actions{page};
};

TEST_F(BillActionsTest, WholeBillDiscountIsKeptInTenthsAndGivenToTheLinesAsARate)
{
    struct Case {
        const char* typed;
        const char* kept;
        const char* rate;
    };
    // A typed 8.5 means 8.5 tenths of the price, a rate of 0.85. Empty or unreadable text falls
    // back to 10 tenths, the full price; both follow a 9, so a kept old value would show.
    for (const Case& c : {Case{"8.5", "8.5", "0.85"}, Case{"9", "9", "0.9"}, Case{"", "10", "1"},
                          Case{"abc", "10", "1"}}) {
        SCOPED_TRACE(c.typed);
        actions.onBillDiscountChange(QString::fromUtf8(c.typed));
        EXPECT_EQ(actions.billDiscountText(), QString::fromUtf8(c.kept));
        for (const auto& line : page.goodsBillDto.outDetail)
            EXPECT_EQ(line.discount, Decimal::parseOr0(c.rate));
    }
    actions.onBillDiscountChange(QStringLiteral("8.5"));
    EXPECT_TRUE(page.goodsBillDto.outDetail[0].manualPrice);
    // 20 x 0.85 = 17.
    EXPECT_EQ(page.goodsBillDto.outDetail[0].currencyDisedTotal, Decimal(17));
}

TEST_F(BillActionsTest, ManualAmountReadsBackWithoutNeedlessZerosAndComesOffTheBill)
{
    EXPECT_EQ(actions.manualPreferentialMaximum(), Decimal(30));
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Zeros go only after the decimal point: "10.0" becomes "10", not "1".
    for (const Case& c : {Case{"12.50", "12.5"}, Case{"10.0", "10"}, Case{"", "0"}, Case{"x", "0"}}) {
        SCOPED_TRACE(c.typed);
        actions.onBillPreferentialChange(QString::fromUtf8(c.typed));
        EXPECT_EQ(actions.manualPreferentialText(), QString::fromUtf8(c.shown));
    }
    actions.onBillPreferentialChange(QStringLiteral("5"));
    // 30 - 5 = 25; each typed amount replaces the one before, so the earlier 12.5 and 10 leave no
    // trace.
    EXPECT_EQ(page.sumPosTotal, QStringLiteral("25"));
}

TEST_F(BillActionsTest, ACardChangeRerunsOnlyWhatItTouches)
{
    struct Case {
        const char* what;
        sale::Cards before;
        sale::Cards after;
        Rerun rerun;
    };
    const std::vector<Case> cases = {
        {"another money coupon", {actionCard("m1", 2)}, {actionCard("m2", 2)}, Rerun::billLevel},
        {"another discount coupon", {actionCard("m1", 2), actionCard("d1", 3)}, {actionCard("m2", 2), actionCard("d2", 3)}, Rerun::wholeChain},
        {"the same coupons", {actionCard("m1", 2), actionCard("d1", 3)}, {actionCard("m1", 2), actionCard("d1", 3)}, Rerun::collectOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set directly, without a call, so that onCardChanged has exactly this list to compare the
        // new cards with. In the second case both kinds of coupon change and the wider rerun wins.
        page.selectedCards = c.before;
        testsupport::waitFor(actions.onCardChanged(c.after));
        EXPECT_EQ(actions.lastRerun, c.rerun);
    }
}

TEST_F(BillActionsTest, ANewGiftCouponWithoutGiftsChosenIsDropped)
{
    const sale::Cards chosen = {actionCard("g1", 4)};
    testsupport::waitFor(actions.onCardChanged(chosen));
    EXPECT_TRUE(page.selectedCards.empty());
}

TEST_F(BillActionsTest, PointsSwitchedOffStoreNoPoints)
{
    // Starts above 0 to show that the old points are cleared too, besides the 30 passed in being
    // ignored.
    page.scoreNum = 50;
    actions.onScoreConfirmed(30, false, false);
    EXPECT_EQ(page.scoreNum, 0);
    EXPECT_FALSE(page.scoreEnabled);
    EXPECT_FALSE(page.scoreUseAll);
}

TEST_F(BillActionsTest, TheCouponBadgeCountsTheMembersCardsOnce)
{
    struct Case {
        size_t cards;
        const char* badge;
    };
    for (const Case& c : {Case{0, ""}, Case{3, "3"}, Case{12, "9+"}}) {
        SCOPED_TRACE(c.cards);
        sale::Member m;
        m.cardList = std::vector<member::CardDto>(c.cards);
        page.vip = m;
        page.cardCount = 0;
        EXPECT_EQ(actions.couponCardCount(), QString::fromLatin1(c.badge));
    }
    // The dialog's count replaces the member's.
    testsupport::waitFor(actions.onCardDialogAnswer(std::nullopt, 4));
    EXPECT_EQ(actions.couponCardCount(), QStringLiteral("4"));
}
