// The coupon choice (one coupon of each kind, the search, the limit lines)
// and the preferential detail's columns, without windows.
#include "checkout/CardSelectDialog.h"
#include "checkout/PreferentialDetailDialog.h"

#include <gtest/gtest.h>

using checkout::CardSelect;
using core::Decimal;
using model::SsCardDto;

namespace {

// Checks the coupon rules and the preferential columns as plain values: a coupon goes in, and its
// limit line or the list of chosen ids comes out. The choice object starts with the coupons its
// opener already had, takes the full list through loaded, and then changes by toggle and
// setSearch. Toggling works by position, so the tests read their indexes from the order in which
// the coupons were loaded. The last test files amounts under kinds given as text and reads back
// the columns they land in.
SsCardDto choiceCoupon(const char* id, long long type, const char* no, std::optional<const char*> condition = "100",
                 std::optional<const char*> detail = "10")
{
    SsCardDto c;
    c.id = QString::fromLatin1(id);
    c.cardType = type;
    c.cardNo = QString::fromLatin1(no);
    // Two ways of lacking data are kept apart: without a condition the coupon has no equity values
    // at all and its limit line is empty; with a condition but no detail, valueDetail stays unset
    // and the line reads as a reduction of 0.
    if (condition) {
        model::card::MemberEquityValuesBean equity;
        model::card::DetailListBean d;
        d.valueCondition = Decimal::parseOr0(*condition);
        if (detail)
            d.valueDetail = Decimal::parseOr0(*detail);
        equity.detailList.push_back(d);
        c.memberEquityValues.push_back(equity);
    }
    return c;
}

QStringList choiceIds(const std::vector<SsCardDto>& cards)
{
    QStringList out;
    // A coupon without an id still adds an empty string, so the list keeps one entry for each
    // coupon.
    for (const auto& c : cards)
        out << c.id.value_or(QString());
    return out;
}

} // namespace

TEST(CouponChoice, LimitLinesByKind)
{
    struct Case {
        SsCardDto card;
        const char* line;
    };
    // A discount is stored as a fraction and printed times ten: 0.9 gives 9 and 0.85 gives 8.5.
    // The goods coupon prints its piece count and no condition, and the unknown type 9 gives an
    // empty line even though it has values.
    const Case cases[] = {
        {choiceCoupon("1", 2, "A", "100", "10"), "满100元减10元"},
        {choiceCoupon("2", 3, "B", "100", "0.9"), "满100元打9折"},
        {choiceCoupon("3", 3, "C", "99.5", "0.85"), "满99.5元打8.5折"},
        {choiceCoupon("4", 4, "D", "0", "2"), "可提货2件"},
        {choiceCoupon("5", 2, "E", "50", std::nullopt), "满50元减0元"},
        {choiceCoupon("6", 2, "F", std::nullopt), ""},
        {choiceCoupon("7", 9, "G"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.card.cardLimit(), QString::fromUtf8(c.line)) << c.card.id->toStdString();
    EXPECT_EQ(checkout::cardKindLabel(9), "");
}

TEST(CouponChoice, OneCouponOfEachKind)
{
    CardSelect rules({choiceCoupon("V0", 2, "8800")});
    EXPECT_EQ(choiceIds(rules.chosen()), QStringList{"V0"}); // still loading: the opener's choice
    // V0 comes again in the loaded list: it stays selected and is not doubled, so three coupons
    // are shown.
    rules.loaded({choiceCoupon("V0", 2, "8800"), choiceCoupon("V1", 2, "8801"), choiceCoupon("D1", 3, "7701")});
    ASSERT_EQ(rules.shown().size(), 3u);
    EXPECT_TRUE(rules.shown()[0].selected);
    rules.toggle(1); // a second voucher: nothing
    EXPECT_EQ(choiceIds(rules.chosen()), QStringList{"V0"});
    rules.toggle(2); // a discount coupon joins
    rules.toggle(0); // the voucher leaves ...
    rules.toggle(1); // ... so another voucher may come
    // V1 stands before D1 in the loaded list, so this order is that of the choosing, not that of
    // the list.
    EXPECT_EQ(choiceIds(rules.chosen()), (QStringList{"D1", "V1"}));
    EXPECT_EQ(rules.allCards().size(), 3u);
}

TEST(CouponChoice, TheSearchHidesButKeepsTheChoice)
{
    CardSelect rules({});
    rules.loaded({choiceCoupon("V1", 2, "8801"), choiceCoupon("D1", 3, "7701")});
    rules.toggle(0);
    rules.setSearch("77");
    ASSERT_EQ(rules.shown().size(), 1u);
    // A shown entry holds an index into allCards, not the coupon itself. Here D1 is at position 0
    // among the shown entries but at index 1 of all cards, so the two must not be mixed.
    EXPECT_EQ(rules.allCards()[rules.shown()[0].card].id, "D1");
    rules.setSearch("999");
    EXPECT_TRUE(rules.shown().empty());
    rules.setSearch("");
    ASSERT_EQ(rules.shown().size(), 2u);
    EXPECT_TRUE(rules.shown()[0].selected);
    EXPECT_EQ(choiceIds(rules.chosen()), QStringList{"V1"});
}

TEST(PreferentialDetail, EntriesGoToTheirColumns)
{
    model::PreferentialMap entries;
    const auto file = [&entries](const char* kind, const char* total) {
        model::PreferentialDto e;
        e.total = Decimal::parseOr0(total);
        entries.set(QString::fromLatin1(kind), e);
    };
    // Amounts are savings, so the sign turns round for display: -3 saved is a price raised by 3
    // and reads +¥3, while 2 saved reads -¥2.
    file("manualPrice", "-3");
    // The zero vipPrice gives no entry; giftStore and somethingElse do not turn up in the three
    // columns checked below either.
    file("vipPrice", "0");
    file("goodsPromotion", "2");
    file("giftStore", "5");
    file("eraseZero", "0.4");
    file("somethingElse", "1");
    const checkout::PreferentialColumns c = checkout::preferentialColumns(entries);
    using E = checkout::PreferentialEntryView;
    EXPECT_EQ(c[0], (std::vector<E>{{"手工改价:", "+¥3"}}));
    EXPECT_EQ(c[1], (std::vector<E>{{"促销:", "-¥2"}}));
    EXPECT_EQ(c[2], (std::vector<E>{{"抹零优惠:", "-¥0.4"}}));
}
