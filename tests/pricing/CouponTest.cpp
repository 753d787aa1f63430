// The coupons a bill reports as used, and the gift lines of a gift coupon
// kept in step with the chosen coupon (the gift choice answered here).
#include "TestSupport.h"
#include "pricing/CouponUtil.h"
#include "pricing/DiscountStage.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsDetailDto;
using model::Preferential;
using pricing::CouponUtil;
namespace card = model::card;

namespace {

// Builds a card with one equity, present even when no gift count is given; its detailList is then
// empty. The count, if any, is the valueDetail of the single detail.
card::SsCardDto cpCard(long long type, const char* id, std::initializer_list<const char*> details,
                       std::optional<int> gifts = std::nullopt)
{
    card::SsCardDto c;
    c.id = QString::fromLatin1(id);
    c.cardType = type;
    for (const char* d : details) {
        card::CardDetailsBean b;
        b.id = QString::fromLatin1(d);
        c.cardDetails.push_back(b);
    }
    card::MemberEquityValuesBean equity;
    if (gifts) {
        card::DetailListBean d;
        d.valueDetail = Decimal(*gifts);
        equity.detailList.push_back(d);
    }
    c.memberEquityValues.push_back(equity);
    return c;
}

// A line counts as a coupon's gift through the gift flag together with a giftCoupon entry. The
// entry's total is 0 here, so the tests tell such lines by the entry being there, not by its
// amount.
GoodsDetailDto cpCouponGift(const char* qty)
{
    GoodsDetailDto g;
    g.gift = true;
    g.unitQty = *Decimal::parse(qty);
    model::PreferentialHelper::setGoodsPreferential(g, Preferential::giftCoupon, Decimal(0), QStringLiteral("g1"));
    return g;
}

// Answers the gift choice with `count` lines of one piece and records what it
// was asked.
class ScriptedChooser : public pricing::CouponGiftChooser {
public:
    // Both arguments come by value, so the coroutine keeps its own copies should it outlive the
    // caller's.
    QCoro::Task<std::optional<std::vector<GoodsDetailDto>>> chooseCouponGifts(card::SsCardDto coupon,
                                                                             Decimal count) override
    {
        asked.emplace_back(coupon.id.value_or(QString()), count);
        std::vector<GoodsDetailDto> lines;
        for (long long i = 0; i < count.toLongLong(); ++i)
            lines.push_back(cpCouponGift("1"));
        // The answer is always a list, so an empty result in the tests below means that the choice
        // was not opened, not that it was declined.
        co_return lines;
    }
    std::vector<std::pair<QString, Decimal>> asked;
};

} // namespace

// A discount or money coupon is reported once its entry on the bill has a total above 0, a gift
// coupon whatever its total. The entry may name any of the card's details, but the id reported is
// that of the first one: the entry says m2 and the result says m1.
TEST(CouponBookkeeping, UsedCouponIds)
{
    model::GoodsBillDto bill;
    model::PreferentialHelper::setBillPreferential(bill, Preferential::discountCoupon, Decimal(0), QStringLiteral("d1"));
    model::PreferentialHelper::setBillPreferential(bill, Preferential::moneyCoupon, Decimal(5), QStringLiteral("m2"));
    model::PreferentialHelper::setBillPreferential(bill, Preferential::giftCoupon, Decimal(0), QStringLiteral("g1"));

    const std::vector<card::SsCardDto> cards{
        cpCard(3, "A", {"d1"}),        // applied to nothing: total 0
        cpCard(2, "B", {"m1", "m2"}),  // the entry names its second detail
        cpCard(4, "C", {"g1"}),        // a gift coupon counts whatever its total
        cpCard(4, "D", {}),            // no details: never
        cpCard(2, "E", {"x"}),         // the entry names another card
        cpCard(1, "F", {"g1"}),        // not a coupon
    };
    EXPECT_EQ(CouponUtil::getUsedCouponIds(bill, cards), (std::vector<QString>{"m1", "g1"}));

    // With a total of 1 card A counts as well. Its id comes first because the result follows the
    // order of the cards.
    bill.preferentialHelp.find(Preferential::discountCoupon)->total = Decimal(1);
    EXPECT_EQ(CouponUtil::getUsedCouponIds(bill, cards), (std::vector<QString>{"d1", "m1", "g1"}));
}

// Cleaning removes the coupon's gift and the manually priced one, and takes the bill's own
// giftCoupon entry with them. The promotion's gift stays although it carries a coupon entry too,
// and so does the plain line, which leaves two.
TEST(CouponBookkeeping, CleaningLeavesOtherGifts)
{
    model::GoodsBillDto bill;
    bill.outDetail.push_back(cpCouponGift("2"));
    GoodsDetailDto promoGift = cpCouponGift("1");
    promoGift.promotionGift = true;
    bill.outDetail.push_back(promoGift);
    GoodsDetailDto manualGift = cpCouponGift("1");
    manualGift.manualPrice = true; // still a coupon's line, though no longer counted as its gift
    bill.outDetail.push_back(manualGift);
    bill.outDetail.push_back(GoodsDetailDto{});
    model::PreferentialHelper::setBillPreferential(bill, Preferential::giftCoupon, Decimal(0), QStringLiteral("g1"));

    // Counts pieces, not lines: the one line that qualifies has a quantity of 2.
    EXPECT_EQ(CouponUtil::getExistGiftCount(bill), Decimal(2));
    CouponUtil::cleanAllGiftCouponGift(bill);
    ASSERT_EQ(bill.outDetail.size(), 2u);
    EXPECT_TRUE(bill.outDetail[0].promotionGift);
    EXPECT_FALSE(bill.preferentialHelp.find(Preferential::giftCoupon));
}

TEST(CouponBookkeeping, GiftChoiceAsksForWhatIsStillDue)
{
    const auto coupon = cpCard(4, "C", {"g1"}, 3);
    const auto other = cpCard(4, "D", {"g2"}, 2);
    struct Case {
        const char* name;
        std::optional<card::SsCardDto> newCoupon;
        bool choose;
        std::optional<card::SsCardDto> oldCoupon;
        // One gift line for each text, which is its quantity.
        std::vector<const char*> giftsOnBill;
        std::optional<int> asked;  // the count the choice opens with; none: it does not open
        size_t giftsLeft;          // coupon gift lines left on the bill before the answer
    };
    // With the coupon unchanged, the choice asks for the difference: 3 - 2 = 1. At exactly 3
    // pieces, here in two lines, nothing is asked and the lines stay. At 4 the gifts are thrown
    // out and all 3 asked for anew. A different coupon, a dropped one or choose being false clears
    // the old gifts first.
    const Case cases[] = {
        {"first choice", coupon, true, std::nullopt, {}, 3, 0},
        {"same coupon, 2 of 3 chosen", coupon, true, coupon, {"1", "1"}, 1, 2},
        {"same coupon, all chosen", coupon, true, coupon, {"2", "1"}, std::nullopt, 2},
        {"same coupon, too many", coupon, true, coupon, {"2", "2"}, 3, 0},
        {"switch to another coupon", other, true, coupon, {"1", "1"}, 2, 0},
        {"coupon dropped", std::nullopt, true, coupon, {"1"}, std::nullopt, 0},
        {"no choice asked", coupon, false, other, {"1"}, std::nullopt, 0},
        {"no details: no gifts", cpCard(4, "E", {"g3"}), true, std::nullopt, {}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::GoodsBillDto bill;
        for (const char* q : c.giftsOnBill)
            bill.outDetail.push_back(cpCouponGift(q));
        ScriptedChooser chooser;
        const auto chosen =
            testsupport::waitFor(CouponUtil::chooseGiftByGiftCoupon(chooser, bill, c.newCoupon, c.choose, c.oldCoupon));
        // The chosen lines are returned and not put on the bill, so its size shows only which old
        // gifts were kept: on a first choice it is 0 although three lines come back.
        EXPECT_EQ(bill.outDetail.size(), c.giftsLeft);
        if (c.asked) {
            ASSERT_EQ(chooser.asked.size(), 1u);
            EXPECT_EQ(chooser.asked[0].first, c.newCoupon->id.value());
            EXPECT_EQ(chooser.asked[0].second, Decimal(*c.asked));
            ASSERT_TRUE(chosen);
            EXPECT_EQ(chosen->size(), size_t(*c.asked));
        } else {
            EXPECT_TRUE(chooser.asked.empty());
            EXPECT_FALSE(chosen);
        }
    }
}
