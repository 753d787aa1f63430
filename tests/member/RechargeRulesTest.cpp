// The recharge rules without the back end: strategy records, the gears shown
// for an amount, the gear texts, the settlement's amounts, the recharge
// page's state and the records' gift panel and paging.
#include "JsonKeys.h"
#include "member/RechargePageState.h"
#include "member/RechargeRecords.h"
#include "member/RechargeSettlement.h"
#include "member/RechargeStrategy.h"

#include <gtest/gtest.h>

using core::Json;
using namespace member::recharge;
using testsupport::keysOf;

namespace {

// The kinds the tests below rely on are 1 for stored value, 2 for points, 4 for a card and 5 for
// goods. The rule comes by value and is moved on, so a caller can pass a temporary or keep its own
// copy.
Json detailJson(const char* id, int kind, Json rule)
{
    // A brace list whose entries are all pairs starting with a text becomes a JSON object. Real
    // lists therefore go through Json::array.
    return Json{{"id", id}, {"detailType", kind}, {"rule", std::move(rule)}};
}

Json gearJson(const char* id, Json total, Json details = Json::array(), const char* strategy = "S1")
{
    return Json{{"id", id}, {"rechargeId", strategy}, {"chargeTotal", std::move(total)}, {"details", std::move(details)}};
}

Json goodsRule(const char* name, int qty)
{
    return Json{{"ptypeId", "P1"}, {"skuId", "K1"}, {"unitId", "U1"}, {"valueQty", qty}, {"ptypeName", name}};
}

// Gears of 100, 200, 300 and 500; the 500 gear gives ￥50, 100 points, a card
// and two colas, the 200 gear a water.
RechargeStrategy demoStrategy()
{
    // The gears go in as 300, 100, 500, 200, deliberately unsorted: the descending lists expected
    // below then prove that visibleGears orders them itself.
    Json gears = Json::array();
    gears.push_back(gearJson("G300", 300));
    gears.push_back(gearJson("G100", 100));
    gears.push_back(gearJson("G500", 500,
                             Json::array({detailJson("D1", 1, Json{{"valueQty", 50}}),
                                          detailJson("D2", 2, Json{{"valueQty", 100}}),
                                          detailJson("D3", 4, Json{{"cardTemplateId", "T1"}, {"valueQty", 1},
                                                                   {"cardName", "金卡九折"}}),
                                          detailJson("D4", 5, goodsRule("可乐", 2))})));
    gears.push_back(gearJson("G200", 200,
                             Json::array({detailJson("D5", 1, Json{{"valueQty", 20}}),
                                          detailJson("D6", 5, goodsRule("矿泉水", 1))})));
    return RechargeStrategy::fromJson(Json{{"id", "S1"}, {"gears", gears}});
}

// Reduces gears to their totals in list order, so one comparison checks both which gears are shown
// and their order.
std::vector<long long> totalsOf(const std::vector<Gear>& gears)
{
    std::vector<long long> out;
    for (const Gear& g : gears)
        out.push_back(g.total());
    return out;
}

// Needs a strategy whose gears are set, since the optional is dereferenced unchecked. An unknown
// id records a failure and gives an empty gear; FAIL() would not compile here, because it returns
// from the function without a value.
Gear gearOf(const RechargeStrategy& s, const char* id)
{
    for (const Gear& g : *s.gears)
        if (g.id == QString::fromLatin1(id))
            return g;
    ADD_FAILURE() << id;
    return {};
}

} // namespace

// ---- records ----

TEST(RechargeStrategyRecords, ReadAndWriteBack)
{
    const auto s = RechargeStrategy::fromJson(Json{{"id", "S9"}, {"gears", Json::array({gearJson("G", 499.9)})}});
    EXPECT_EQ(s.gears->front().chargeTotal, 499); // whole part kept, as the back end defines it
    // A list missing from the input reads as empty and is written back as [], while an unset flag
    // such as canStop is written as null.
    EXPECT_TRUE(s.vipLevelIds.isEmpty());
    const Json back = s.toJson();
    EXPECT_EQ(back["vipLevelIds"], Json::array());
    EXPECT_EQ(back["otypeIds"], Json::array());
    EXPECT_TRUE(back["canStop"].is_null());

    const auto noGears = RechargeStrategy::fromJson(Json{{"id", "S0"}});
    // Gears that are absent stay distinct from an empty list: the optional is unset and goes back
    // out as null.
    EXPECT_FALSE(noGears.gears.has_value());
    EXPECT_TRUE(noGears.toJson()["gears"].is_null());

    // Reading does not convert between types: a number as id throws, and so does a total given as
    // text, even when the text is numeric.
    EXPECT_THROW(RechargeStrategy::fromJson(Json{{"id", 5}}), core::JsonReadError);
    EXPECT_THROW(Gear::fromJson(Json{{"chargeTotal", "100"}}), core::JsonReadError);

    // The rule's property keys stand pairwise before the unit.
    const auto keys = keysOf(Rule{}.toJson());
    // Gives a key's position, or the number of keys if it is missing. A missing key also fails the
    // neighbour checks: with both of a pair gone, 27 + 1 is compared with 27.
    const auto at = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    EXPECT_EQ(at("propValueId1") + 1, at("propValueName1"));
    EXPECT_EQ(at("propValueName1") + 1, at("propValueId2"));
    EXPECT_EQ(at("ptypeName") + 1, at("propValueId1"));
    EXPECT_EQ(at("propValueName6") + 1, at("unitName"));
    EXPECT_EQ(keys.back(), "unitRate");
    // The neighbour checks skip the middle pairs; the total count still catches a key added or
    // lost there.
    EXPECT_EQ(keys.size(), 27u);
}

// ---- the gears shown ----

TEST(RechargeVisibleGears, OrderAndJumpByAmount)
{
    const std::vector<RechargeStrategy> strategies{demoStrategy()};
    struct Case {
        long long amount;
        std::vector<long long> totals;
        long long jump;
    };
    // The list holds the gears the amount reaches plus the next one above, highest first; jump
    // counts the gears in front of the first one reached. For 250 that is 300, then 200 and 100,
    // so 1. An equal amount counts as reached, as 200 shows. At 0 all gears are shown from the
    // top. At 50 only the next gear is there and jump is 1, one past the last entry, so check the
    // range before using it as an index.
    const Case cases[] = {
        {250, {300, 200, 100}, 1},
        {0, {500, 300, 200, 100}, 0},
        {50, {100}, 1},
        {200, {300, 200, 100}, 1},
        {600, {500, 300, 200, 100}, 0},
    };
    for (const Case& c : cases) {
        const auto v = visibleGears(strategies, c.amount, std::nullopt);
        EXPECT_EQ(totalsOf(v.list), c.totals) << c.amount;
        EXPECT_EQ(v.jumpIndex, c.jump) << c.amount;
    }
    EXPECT_TRUE(visibleGears({}, 100, std::nullopt).list.empty());
}

// Two strategies share a total of 300 here, which shows that "the next gear" means all gears at
// the next total and that they come from every strategy passed in.
TEST(RechargeVisibleGears, EqualNextGearsAndCurrentGear)
{
    RechargeStrategy a = demoStrategy();
    RechargeStrategy b = RechargeStrategy::fromJson(Json{{"id", "S2"}, {"gears", Json::array({gearJson("H300", 300)})}});
    const std::vector<RechargeStrategy> both{a, b};
    const auto v = visibleGears(both, 250, std::nullopt);
    // Both 300 gears lie above 250, so the first reached gear, 200, is at index 2. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(totalsOf(v.list), (std::vector<long long>{300, 300, 200, 100}));
    EXPECT_EQ(v.jumpIndex, 2);

    // A chosen gear in the list is where the list starts, also a next gear.
    EXPECT_EQ(visibleGears(both, 250, gearOf(a, "G100")).jumpIndex, 3);
    // The entry is looked up through the jump index and compared by id, because the two 300 gears
    // have the same total and the test does not fix which comes first.
    EXPECT_EQ(visibleGears(both, 250, b.gears->front()).list.at(visibleGears(both, 250, b.gears->front()).jumpIndex).id,
              QStringLiteral("H300"));
    // An amount of 0 ignores the chosen gear.
    EXPECT_EQ(visibleGears(both, 0, gearOf(a, "G100")).jumpIndex, 0);
}

// ---- gear texts and gifts ----

TEST(RechargeGearTexts, DescriptionTitleAndGoods)
{
    const RechargeStrategy s = demoStrategy();
    const Gear g500 = gearOf(s, "G500");
    EXPECT_EQ(g500.title(), QStringLiteral("满￥500"));
    EXPECT_EQ(g500.description(),
              QStringLiteral("充值到【储值金额】满￥500，获赠￥50，获赠100积分，获赠1张【金卡九折】，获赠2个【可乐】"));

    // What adds nothing: a card without template, goods without unit, a zero
    // quantity, a kind the till does not know, a detail without rule.
    Json goodsNoUnit = goodsRule("薯片", 1);
    goodsNoUnit.erase("unitId");
    const Gear bare = Gear::fromJson(gearJson(
        "G", 100,
        Json::array({detailJson("a", 4, Json{{"valueQty", 1}, {"cardName", "x"}}), detailJson("b", 5, goodsNoUnit),
                     detailJson("c", 1, Json{{"valueQty", 0}}), detailJson("d", 3, Json{{"valueQty", 9}}),
                     Json{{"id", "e"}, {"detailType", 2}}})));
    // With nothing to give, the text ends after the condition, without a trailing comma or an
    // empty clause.
    EXPECT_EQ(bare.description(), QStringLiteral("充值到【储值金额】满￥100"));
    EXPECT_TRUE(bare.giftGoods().empty());
    EXPECT_EQ(bare.storedValueGift(), 0); // the first stored-value detail gives 0

    EXPECT_EQ(formatGoodsName(g500.giftGoods()), QStringLiteral("可乐x2"));
    // An empty and a null QString compare equal, so this accepts either.
    EXPECT_EQ(formatGoodsName({}), QString());
    // Unlike description(), formatGoodsName does not skip a detail without a rule: it prints an
    // empty name and quantity 0, hence "x0".
    EXPECT_EQ(formatGoodsName({Detail{}, Detail::fromJson(detailJson("x", 5, goodsRule("水", 3)))}),
              QStringLiteral("x0、水x3"));

    EXPECT_EQ(g500.storedValueGift(), 50);
    EXPECT_EQ(g500.pointsDetail()->id, QStringLiteral("D2"));
    EXPECT_EQ(g500.cardDetail()->id, QStringLiteral("D3"));
    EXPECT_FALSE(gearOf(s, "G200").pointsDetail());
}

// ---- the settlement's amounts ----

namespace {
// Without a balance the assets key is left out altogether, which is a different input from a
// balance of 0.
member::VipWithLevelAssertsRightsCardDTO rechargeMemberWith(Json vip, std::optional<double> balance)
{
    Json m{{"vip", std::move(vip)}};
    if (balance)
        m["ssVipAsserts"] = Json{{"total", *balance}};
    return member::VipWithLevelAssertsRightsCardDTO::fromJson(m);
}
} // namespace

// The amounts build on each other: 200 charged plus 20 given makes 220 stored, and on a balance of
// 100 that leaves 320.
TEST(RechargeSettlementRules, AmountsSummaryMemoAndPassword)
{
    RechargeArgs args;
    args.vip = rechargeMemberWith(Json{{"id", "950001"}, {"phone", "138"}}, 100.0);
    args.amount = 200;
    args.gift = 20;
    // The services stay unset, since the rows and the balance are worked out from the arguments
    // alone.
    RechargeSettlement s(args, RechargeServices{});
    const auto rows = s.rows();
    // An assertion that stops the test, because the lines below index the rows directly.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, QStringLiteral("充值金额"));
    EXPECT_EQ(rows[0].value, QStringLiteral("￥200"));
    EXPECT_EQ(rows[1].value, QStringLiteral("￥20"));
    EXPECT_EQ(rows[2].label, QStringLiteral("共计储值"));
    EXPECT_EQ(rows[2].value, QStringLiteral("￥220"));
    EXPECT_EQ(rows[3].label, QStringLiteral("充值后余额"));
    EXPECT_EQ(rows[3].value, QStringLiteral("￥320"));

    // A member without a balance counts as having 0, so the result is 0 + 220.
    args.vip = rechargeMemberWith(Json{{"id", "950001"}}, std::nullopt);
    EXPECT_EQ(RechargeSettlement(args, RechargeServices{}).balanceAfter(), core::Decimal(220));

    EXPECT_EQ(RechargeSettlement::summary(QStringLiteral("13800000001"), QStringLiteral("一店"), 200),
              QStringLiteral("顾客[13800000001]的会员卡在[一店]充值200元"));
    // A memo longer than 200 characters is cut to 200, not refused.
    EXPECT_EQ(RechargeSettlement::cutMemo(QString(250, QLatin1Char('m'))).size(), 200);

    settings::StoreInfo asks;
    asks.openStoreValuePassword = true;
    asks.passwordType = 0;
    settings::StoreInfo sms = asks;
    sms.passwordType = 1;
    struct Case {
        std::optional<settings::StoreInfo> store;
        Json vip;
        bool asked;
    };
    // The last two rows repeat the first row's member and change just the store: passwordType 1,
    // or no store settings at all, is enough to turn the question off.
    const Case cases[] = {
        {asks, Json{{"id", "1"}, {"password", ""}}, true},
        {asks, Json{{"id", "1"}}, false}, // no password key: not asked
        {asks, Json{{"id", "1"}, {"password", "d47674ac2c7e54972b55dccb0338e717"}}, false},
        {sms, Json{{"id", "1"}, {"password", ""}}, false},
        {std::nullopt, Json{{"id", "1"}, {"password", ""}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RechargeSettlement::needsPassword(c.store, rechargeMemberWith(c.vip, 0.0)), c.asked) << c.vip.dump();
}

// ---- the recharge page ----

namespace {
// Stands in for the customer display and keeps what the page state sends, in order, so that back()
// is the latest value.
struct DisplayLog {
    std::vector<std::pair<std::optional<long long>, std::vector<devices::display::RechargeStrategyForWindows>>> lists;
    std::vector<QString> amounts, gifts, goods;
    int shown = 0, hidden = 0;

    // The callbacks capture this, so the log must stay in place and outlive whatever holds the
    // returned display.
    RechargeDisplay display()
    {
        RechargeDisplay d;
        d.show = [this] { ++shown; };
        d.hide = [this] { ++hidden; };
        // Each field is optional and is logged only when set. The three lists can therefore differ
        // in length, and entries with the same index need not come from one call.
        d.info = [this](std::optional<QString> a, std::optional<QString> g, std::optional<QString> goodsText) {
            if (a)
                amounts.push_back(*a);
            if (g)
                gifts.push_back(*g);
            if (goodsText)
                goods.push_back(*goodsText);
        };
        d.list = [this](std::optional<long long> jump, std::vector<devices::display::RechargeStrategyForWindows> rows) {
            lists.emplace_back(jump, std::move(rows));
        };
        return d;
    }
};

class RechargePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = std::make_unique<RechargePageState>(
            rechargeMemberWith(Json{{"id", "950001"}, {"vipLevelId", "L1"}}, 100.0), log.display());
        state->takeStrategies({strategy});
    }
    RechargeStrategy strategy = demoStrategy();
    // Must be declared before state: members are destroyed in reverse order, and the page state
    // still calls hide on the log while it is being destroyed.
    DisplayLog log;
    std::unique_ptr<RechargePageState> state;
};
} // namespace

TEST(RechargeAmountField, TypingKeepsWholeNumbersOfSevenCharacters)
{
    QString text = QStringLiteral("0");
    // Each step passes the old text and the text after the key: "0" to "00" gives "0", twice, then
    // "01" gives "1" and "12" stays "12".
    for (const char* key : {"0", "0", "1", "2"})
        text = RechargePageState::editAmount(text, text + QString::fromLatin1(key));
    EXPECT_EQ(text, QStringLiteral("12"));
    // Clearing the field gives "0", so the amount text is not left empty.
    EXPECT_EQ(RechargePageState::editAmount(QStringLiteral("1"), QString()), QStringLiteral("0"));
    // Input that breaks a rule, here an eighth character or below a decimal point, returns the old
    // text unchanged instead of a shortened new one.
    EXPECT_EQ(RechargePageState::editAmount(QStringLiteral("1234567"), QStringLiteral("12345678")),
              QStringLiteral("1234567"));
    EXPECT_EQ(RechargePageState::editAmount(QStringLiteral("12"), QStringLiteral("12.")), QStringLiteral("12"));
    EXPECT_EQ(RechargePageState::wholeOf(QStringLiteral("abc")), 0);
}

TEST_F(RechargePageTest, ChoosingAGearFillsItsGifts)
{
    EXPECT_EQ(log.shown, 1);
    // Starts below the gear on purpose: tapping the 500 gear must raise the amount from 200 to the
    // gear's total.
    state->setAmountText(QStringLiteral("200"));
    state->tapGear(gearOf(strategy, "G500"));
    EXPECT_EQ(state->amountText(), QStringLiteral("500"));
    EXPECT_EQ(state->giftText(), QStringLiteral("50"));
    EXPECT_FALSE(state->giftEditable());
    EXPECT_EQ(state->giftGoodsText(), QStringLiteral("可乐x2"));
    EXPECT_EQ(log.goods.back(), QStringLiteral("可乐x2"));
    EXPECT_EQ(log.amounts.back(), QStringLiteral("500"));
    ASSERT_FALSE(log.lists.empty());
    // This refers into log.lists. The next tap can append a list and move the storage, so rows and
    // chosen must not be used after it.
    const auto& rows = log.lists.back().second;
    const auto chosen = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.selected; });
    ASSERT_NE(chosen, rows.end());
    EXPECT_EQ(chosen->chargeTotal, QStringLiteral("满￥500"));

    // A tap on the chosen gear clears it; the gift stays as typed.
    state->tapGear(gearOf(strategy, "G500"));
    EXPECT_FALSE(state->currentGear());
    EXPECT_EQ(state->giftText(), QStringLiteral("50"));
    EXPECT_TRUE(state->giftEditable());
    // The goods belong to the gear and go with it, although the gift money stays.
    EXPECT_FALSE(state->giftGoods());
}

// Choosing a gear raises an amount that is too low but does not lower a higher one.
TEST_F(RechargePageTest, AnAmountAboveTheGearKeepsItAndJumpsToIt)
{
    state->setAmountText(QStringLiteral("800"));
    state->tapGear(gearOf(strategy, "G300"));
    EXPECT_EQ(state->amountText(), QStringLiteral("800"));
    // 800 reaches all four gears, so the list alone would start at 0; the chosen 300 gear moves
    // the start to index 1.
    EXPECT_EQ(log.lists.back().first, 1); // 500, 300, …
}

// Differs from tapping the chosen gear again: there the gift of 50 stays and becomes editable,
// here it falls back to 0 because 100 no longer reaches 500.
TEST_F(RechargePageTest, LoweringTheAmountBelowTheGearDropsAllItsGifts)
{
    state->tapGear(gearOf(strategy, "G500"));
    ASSERT_EQ(state->giftText(), QStringLiteral("50"));
    state->setAmountText(QStringLiteral("100"));
    EXPECT_FALSE(state->currentGear());
    EXPECT_EQ(state->giftText(), QStringLiteral("0"));
    EXPECT_FALSE(state->giftGoods());
    EXPECT_EQ(state->settlementArgs().gift, 0);
}

TEST_F(RechargePageTest, GiftOptionsAndConfirmChecks)
{
    EXPECT_TRUE(state->giftOptions().empty()); // no gear chosen
    state->tapGear(gearOf(strategy, "G500"));
    auto options = state->giftOptions();
    ASSERT_EQ(options.size(), 2u); // the 500 gear and the 200 gear give goods
    EXPECT_EQ(options[0].gearId, QStringLiteral("G500"));
    EXPECT_TRUE(options[0].isCurrent);
    EXPECT_FALSE(options[1].isCurrent);
    // Takes only the goods of the 200 gear; the 500 gear remains the chosen one.
    state->chooseGiftOption(options[1]);
    EXPECT_EQ(state->giftGoodsText(), QStringLiteral("矿泉水x1"));
    EXPECT_EQ(state->giftText(), QStringLiteral("50")); // the gear's other gifts stay
    // Asked for anew, because options is a copy made before the choice and still marks the first
    // entry.
    EXPECT_TRUE(state->giftOptions()[1].isCurrent);

    // The arguments now mix two gears: amount, points and card come from the 500 gear, the goods
    // from the 200 gear.
    const RechargeArgs args = state->settlementArgs();
    EXPECT_EQ(args.amount, 500);
    EXPECT_EQ(args.pointsDetail->id, QStringLiteral("D2"));
    EXPECT_EQ(args.cardDetail->id, QStringLiteral("D3"));
    EXPECT_EQ(formatGoodsName(*args.giftGoods), QStringLiteral("矿泉水x1"));

    // The amount is checked before the member's expiry.
    RechargePageState expired(rechargeMemberWith(Json{{"id", "1"}, {"validDate", "2020-01-01 00:00:00"}}, 0.0), {});
    const auto paid = member::VipWithLevelAssertsRightsCardDTO::fromJson(
        Json{{"vip", Json{{"id", "1"}, {"validDate", "2020-01-01 00:00:00"}}}, {"level", Json{{"vipType", true}}}});
    RechargePageState paidExpired(paid, {});
    // Both refusals apply here, amount 0 and an expired date, and the amount is the one reported.
    // Only once an amount is set does the expiry show.
    EXPECT_EQ(paidExpired.confirmRefusal(), QStringLiteral("充值金额必须大于0"));
    paidExpired.setAmountText(QStringLiteral("100"));
    EXPECT_EQ(paidExpired.confirmRefusal(), QStringLiteral("该会员已经过期，无法充值"));
    expired.setAmountText(QStringLiteral("100"));
    EXPECT_EQ(expired.confirmRefusal(), std::nullopt); // a free level never runs out
    // The amount is 0 here too, so the check for a member comes before the one for the amount.
    RechargePageState nobody(member::VipWithLevelAssertsRightsCardDTO{}, {});
    EXPECT_EQ(nobody.confirmRefusal(), QStringLiteral("未选择会员"));
}

// Destroying the page state is what hides the display view, once; no separate call is needed.
TEST_F(RechargePageTest, TheDisplayViewEndsWithThePage)
{
    state.reset();
    EXPECT_EQ(log.hidden, 1);
}

// ---- the records ----

TEST(RechargeRecordRules, GiftPanelLines)
{
    const auto detail = RechargeRecordDetailDTO::fromJson(Json{
        {"id", "1"},
        {"assertChanges", Json::array({Json{{"typed", 0}, {"qty", 100.0}}, Json{{"typed", 2}, {"qty", 20}},
                                       Json{{"typed", 4}, {"cardType", 2}, {"cardName", "满减券"}, {"qty", 1}},
                                       Json{{"typed", 4}, {"cardType", 1}, {"cardName", "金卡"}, {"qty", 1}},
                                       Json{{"typed", 4}, {"qty", 2}}, Json{{"typed", 1}, {"qty", 5}},
                                       Json{{"typed", 3}, {"qty", 5}}, Json{{"typed", 0}}})},
        {"goodsList", Json::array({Json{{"fullname", "可乐"}, {"unitQty", 2.0}, {"unitName", "瓶"}},
                                   Json{{"fullname", "薯片"}, {"unitQty", 1.5}}})}});
    // Eight changes and two goods give seven lines: types 1 and 3 add none, and the goods share
    // one line at the end. A card change without cardType reads as a coupon with an empty name,
    // and a missing quantity as 0. Whole quantities lose their decimals, 1.5 keeps its own, and a
    // missing unit is left out.
    EXPECT_EQ(detail.giftLines(),
              (QStringList{QStringLiteral("积分 100"), QStringLiteral("赠金 ￥20"), QStringLiteral("优惠券 [满减券]x1"),
                           QStringLiteral("权益卡 [金卡]x1"), QStringLiteral("优惠券 []x2"), QStringLiteral("积分 0"),
                           QStringLiteral("商品 [可乐]x2瓶 [薯片]x1.5")}));
    EXPECT_TRUE(RechargeRecordDetailDTO{}.giftLines().isEmpty());

    // Written in its own order: the lists before the texts.
    const auto keys = keysOf(detail.toJson());
    // Fields that were not in the input, such as vipId, still get their key, so the written shape
    // does not depend on the data.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "vipId", "vchcode", "invalid", "createTime", "assertChanges",
                                              "goodsList", "paymentName", "ofullname", "efullname", "createEfullname",
                                              "memo"}));
}

// Both separators, "T" and a space, come out as a space. Text that is missing or cannot be read as
// a time gives an empty string, not an error.
TEST(RechargeRecordRules, RecordTimes)
{
    EXPECT_EQ(parseRecordDate(QStringLiteral("2026-12-13T10:15:00")), QStringLiteral("2026-12-13 10:15:00"));
    EXPECT_EQ(parseRecordDate(QStringLiteral("2026-12-13 09:05:07")), QStringLiteral("2026-12-13 09:05:07"));
    EXPECT_EQ(parseRecordDate(QString()), QString());
    EXPECT_EQ(parseRecordDate(std::nullopt), QString());
    EXPECT_EQ(parseRecordDate(QStringLiteral("yesterday")), QString());
}

TEST(RechargeRecordRules, PagingSelectionAndVoid)
{
    RechargeRecordList list;
    list.startSearch(QStringLiteral("138"), QStringLiteral("a"), QStringLiteral("b"));
    // 40 rows is exactly the page size of the default request checked at the end; a full page is
    // what makes the list expect more.
    std::vector<RechargeRecordDTO> page(40);
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i].id = QString::number(i);
    list.takePage(page);
    EXPECT_TRUE(list.hasMore);
    EXPECT_EQ(list.selectedId, QStringLiteral("0"));
    // Taking a page moves the request on to the next one, so it is ready for loading more without
    // further changes.
    EXPECT_EQ(list.request.page, 2);
    // An empty later page ends the paging but keeps the 40 rows already loaded. After a new
    // search, the same empty page clears them.
    list.takePage({});
    EXPECT_FALSE(list.hasMore);
    ASSERT_EQ(list.rows.size(), 40u);

    // Two rows with one id: only the first is marked.
    list.rows[5].id = QStringLiteral("3");
    list.markVoided(QStringLiteral("3"));
    EXPECT_TRUE(list.rows[3].isVoided());
    EXPECT_FALSE(list.rows[5].isVoided());

    // A new search that finds nothing empties the list and the selection.
    list.startSearch(QString(), QString(), QString());
    list.takePage({});
    EXPECT_TRUE(list.rows.empty());
    EXPECT_FALSE(list.selectedId);
    // Comparing the dumped text fixes the key order as well as the defaults: unset times are
    // written as null, and paging starts at page 1.
    EXPECT_EQ(GetRechargeRecordRequestDto{}.toJson().dump(),
              R"({"startTime":null,"endTime":null,"phone":"","page":1,"pageSize":40})");
}
