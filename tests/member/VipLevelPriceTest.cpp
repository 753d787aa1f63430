// The price of a renewal or an upgrade with the unexpired fees credited, the
// end of the new validity, and the level page's texts and checks.
#include "core/Json.h"
#include "member/VipLevelPrice.h"

#include <gtest/gtest.h>

using core::Decimal;
using member::UpgradePrice;
using member::VipFeeRecord;
using member::VipLevelChoice;
using member::VipLevelDto;
using member::VipLevelPrice;
using member::VipLevelRule;
using member::VipWithLevelAssertsRightsCardDTO;

namespace {

// The text must follow the pattern exactly, or the result is an invalid date and comparisons with
// it mean nothing.
QDateTime priceAt(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss"); }

// A member on a level until a date.
VipWithLevelAssertsRightsCardDTO priceMember(const char* levelId, bool paid, std::optional<QString> validDate)
{
    VipWithLevelAssertsRightsCardDTO m;
    m.vip.emplace();
    m.vip->id = "950001";
    m.vip->validDate = std::move(validDate);
    m.level.emplace();
    m.level->levelId = QString::fromLatin1(levelId);
    m.level->vipType = paid;
    return m;
}

// The level's type is a number here, with 1 for paid, while the level inside a member record
// carries a bool.
VipLevelDto paidLevel(const char* id)
{
    VipLevelDto l;
    l.id = QString::fromLatin1(id);
    l.vipType = 1;
    return l;
}

// The validity counts months, so 12 is a year.
VipLevelRule priceRule(const char* price, long long months)
{
    VipLevelRule r;
    r.id = "R";
    r.levelPrice = Decimal::parse(price);
    r.validity = months;
    return r;
}

// No end date means that the fee never runs out.
VipFeeRecord feeOf(const char* total, std::optional<QString> start, std::optional<QString> end)
{
    VipFeeRecord f;
    f.total = Decimal::parse(total);
    f.startDate = std::move(start);
    f.endDate = std::move(end);
    return f;
}

} // namespace

TEST(VipLevelPriceTest, CreditOfUnexpiredFees)
{
    // Noon, so the time left is not a whole number of days: until 2026-01-01 it is 182.5 days, and
    // only the 182 full ones count.
    const QDateTime now = priceAt("2025-07-02 12:00:00");
    const auto gold = priceMember("G", true, QStringLiteral("2026-01-01 00:00:00"));
    // Due and credit add up to the level's price in each row.
    struct Case {
        const char* what;
        const char* price;
        std::vector<VipFeeRecord> records;
        const char* due;
        const char* credit;
    };
    // The credit never exceeds the price: a fee of 500 against 300 credits 300 and leaves 0 due. A
    // fee that starts only tomorrow counts in full, so 300 - 120 = 180. The fee covering one more
    // hour has no full day left and gives nothing.
    const std::vector<Case> cases = {
        // 182 of 365 days left of 100: 49.863013698… cut to 8 places, 49.86.
        {"pro rata", "300", {feeOf("100", "2025-01-01 00:00:00", "2026-01-01 00:00:00")}, "250.14", "49.86"},
        {"never-ending fee covers the price", "300", {feeOf("500", "2025-01-01 00:00:00", std::nullopt)}, "0", "300"},
        {"paid in advance: all of it", "300", {feeOf("120", "2025-07-03 00:00:00", "2026-07-03 00:00:00")}, "180", "120"},
        {"ended and zero fees ignored",
         "300",
         {feeOf("100", "2024-01-01 00:00:00", "2025-01-01 00:00:00"), feeOf("0", "2025-07-03 00:00:00", "2026-07-03 00:00:00")},
         "300",
         "0"},
        {"less than a day covered gives nothing", "300", {feeOf("100", "2025-07-02 11:00:00", "2025-07-02 13:00:00")}, "300", "0"},
    };
    for (const Case& c : cases) {
        const VipLevelRule r = priceRule(c.price, 12);
        // The member holds an unexpired paid level G and moves to D, the case in which the earlier
        // fees matter. The caller asks this first and then passes the records to the price.
        ASSERT_TRUE(VipLevelPrice::needsFeeRecords(gold, paidLevel("D"), r, now)) << c.what;
        const UpgradePrice p = VipLevelPrice::price(gold, paidLevel("D"), r, now, c.records);
        EXPECT_EQ(p.due.toString(), c.due) << c.what;
        EXPECT_EQ(p.credit.toString(), c.credit) << c.what;
        // An upgrade starts at once, unlike the renewal in the next test, because the rest of the
        // old period is credited in money.
        EXPECT_EQ(p.validityStart, now) << c.what;
    }
}

TEST(VipLevelPriceTest, RenewalFollowsOnAndOthersPayFullFromNow)
{
    const QDateTime now = priceAt("2025-06-01 10:00:00");
    const auto gold = priceMember("G", true, QStringLiteral("2025-06-30 23:59:59"));
    const VipLevelRule year = priceRule("99", 12);
    // Same level as the member's own, so this is a renewal: the remaining time is kept, and
    // crediting its fees too would count it twice.
    ASSERT_FALSE(VipLevelPrice::needsFeeRecords(gold, paidLevel("G"), year, now));
    const UpgradePrice renewal = VipLevelPrice::price(gold, paidLevel("G"), year, now);
    EXPECT_EQ(renewal.due, Decimal(99));
    // The start is the old end, 2025-06-30, not today. Twelve months on is 2026-06-30, and the
    // text shows the day after it. Counting from now would have given 2026年06月02日.
    EXPECT_EQ(VipLevelPrice::validityEnd(12, renewal.validityStart), "2026年07月01日");

    // Expired, or a free member: full price from now, no fees asked for.
    const std::vector<VipWithLevelAssertsRightsCardDTO> plain = {
        priceMember("G", true, QStringLiteral("2025-05-01 00:00:00")), priceMember("F", false, std::nullopt)};
    for (const auto& m : plain) {
        EXPECT_FALSE(VipLevelPrice::needsFeeRecords(m, paidLevel("D"), year, now));
        // A never-ending fee of 500 is passed on purpose. It would cover the whole price if it
        // counted, so a due of 99 proves that it is ignored for these members.
        const UpgradePrice p = VipLevelPrice::price(m, paidLevel("D"), year, now, {feeOf("500", "2025-01-01 00:00:00", std::nullopt)});
        EXPECT_EQ(p.due, Decimal(99));
        EXPECT_EQ(p.credit, Decimal(0));
        EXPECT_EQ(p.validityStart, now);
    }
    EXPECT_EQ(VipLevelPrice::validityEnd(0, now), "一直有效");
}

// The end shown on the payment page agrees with the rule's label: a rule the
// label calls "一直有效" never shows an end, least of all one in the past.
TEST(VipLevelPriceTest, TheNewEndAgreesWithTheRuleLabel)
{
    const QDateTime now = priceAt("2025-06-01 10:00:00");
    // Zero and negative months all mean no end. One month from 2025-06-01 is 2025-07-01, shown as
    // the day after, 2025年07月02日.
    const struct {
        long long months;
        const char* label;
        const char* end;
    } cases[] = {
        {-12, "一直有效", "一直有效"},
        {-1, "一直有效", "一直有效"},
        {0, "一直有效", "一直有效"},
        {1, "1个月", "2025年07月02日"},
        {12, "1年", "2026年06月02日"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.months);
        EXPECT_EQ(VipLevelChoice::validityLabel(priceRule("99", c.months)), QString::fromUtf8(c.label));
        EXPECT_EQ(VipLevelPrice::validityEnd(c.months, now), QString::fromUtf8(c.end));
    }
}

TEST(VipLevelPriceTest, LevelPageTextsAndChecks)
{
    VipLevelDto l = paidLevel("G");
    // A level without a rule list still gives a price text, with 0 in it.
    EXPECT_EQ(VipLevelChoice::lowestPriceText(l), "￥0 起");
    l.levelRule = std::vector<VipLevelRule>{priceRule("99", 12), priceRule("199", 36)};
    EXPECT_EQ(VipLevelChoice::lowestPriceText(l), "￥99 起");
    VipLevelRule noPrice;
    // A rule without a price counts as 0 and so becomes the lowest, below 99 and 199.
    l.levelRule->push_back(noPrice);
    EXPECT_EQ(VipLevelChoice::lowestPriceText(l), "￥0 起");

    // A member whose paid membership never ends is not offered the own level.
    const std::vector<VipLevelDto> levels = {paidLevel("G"), paidLevel("D")};
    EXPECT_EQ(VipLevelChoice::offeredLevels(levels, priceMember("G", true, QString())).size(), 1u);
    // With an end date the own level stays in the list, since it can be renewed; in the case above
    // only D is left.
    EXPECT_EQ(VipLevelChoice::offeredLevels(levels, priceMember("G", true, QStringLiteral("2099-01-01"))).size(), 2u);

    const auto m = priceMember("G", true, std::nullopt);
    // The checks run in the order member, level, rule, and the first one missing gives the
    // message: with both level and rule absent, the level is named. No message means that payment
    // may go ahead.
    EXPECT_EQ(VipLevelChoice::checkCashier(std::nullopt, l, priceRule("1", 1)), "会员信息异常");
    EXPECT_EQ(VipLevelChoice::checkCashier(m, std::nullopt, std::nullopt), "未选择会员等级");
    EXPECT_EQ(VipLevelChoice::checkCashier(m, l, std::nullopt), "未选择付费规则");
    EXPECT_EQ(VipLevelChoice::checkCashier(m, l, priceRule("1", 1)), std::nullopt);

    struct Label {
        long long months;
        const char* text;
    };
    // Not every multiple of 12 turns into years: 12 and 36 do, but 24 stays "24个月".
    for (const Label& x : {Label{0, "一直有效"}, Label{12, "1年"}, Label{36, "3年"}, Label{24, "24个月"}})
        EXPECT_EQ(VipLevelChoice::validityLabel(priceRule("1", x.months)), x.text);
}

TEST(VipLevelPriceTest, RightsTexts)
{
    // The discount text depends on ptypeRang: 1 limits it to some goods, 3 excludes some, and 9
    // adds no limit. The figure is cut, not rounded, so 0.855 gives 85, and a factor of 1 reads as
    // 10折. Another value type, or an empty detail list, falls back to the right's full name.
    const auto tmpl = member::CardCouponCardTemplate::fromMap(core::Json::parse(R"({"memberEquityValues":[
        {"fullName":"积分","valueType":"scoreMultiple","detailList":[{"valueCondition":10,"valueDetail":1}]},
        {"fullName":"折扣","valueType":"discount","detailList":[{"valueDetail":0.85,"ptypeRang":1}]},
        {"fullName":"折扣","valueType":"discount","detailList":[{"valueDetail":0.855,"ptypeRang":3}]},
        {"fullName":"折扣","valueType":"discount","detailList":[{"valueDetail":1,"ptypeRang":9}]},
        {"fullName":"包邮","valueType":"other","detailList":[{"valueDetail":1}]},
        {"fullName":"生日礼","valueType":"discount","detailList":[]}]})"));
    // One text for each right in the template's order; the three discounts share a full name and
    // are still listed separately.
    EXPECT_EQ(VipLevelChoice::rightsTexts(tmpl),
              (QStringList{"每消费10元，累计1积分", "部分商品消费85折", "除部分商品外消费85折", "消费10折", "包邮", "生日礼"}));
}
