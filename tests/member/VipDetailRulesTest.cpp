// What the member detail page shows and which bar actions it offers.
#include "SimFixture.h"
#include "member/VipDetailRules.h"
#include "member/VipModel.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <gtest/gtest.h>

using core::Decimal;
using member::VipDetailAction;
using member::VipDetailRights;
using member::VipDetailView;
using Record = member::VipWithLevelAssertsRightsCardDTO;

namespace {

// A fixed clock keeps the expiry checks independent of the day they run: 2025-06-30 is past and
// 2099-12-31 is still to come.
const QDateTime kNow(QDate(2026, 12, 14), QTime(12, 0));

// The paid flag has three states: true gives a paid level, false a free one, and nullopt leaves
// the record with no level at all. Those cases lead to different bar buttons.
Record recordOf(std::optional<bool> paid, std::optional<QString> validDate)
{
    Record r;
    r.vip = member::Vip{};
    r.vip->id = QStringLiteral("950001");
    r.vip->validDate = std::move(validDate);
    if (paid) {
        r.level = member::Level{};
        r.level->vipType = *paid;
        r.level->levelName = QStringLiteral("金卡");
    }
    return r;
}

// Keeps the order of the bar, so comparing the lists checks the sequence as well. With enabledOnly
// set, the grey buttons are left out.
std::vector<QString> textsOf(const std::vector<member::VipDetailButton>& buttons, bool enabledOnly = false)
{
    std::vector<QString> out;
    for (const auto& b : buttons)
        if (!enabledOnly || b.enabled)
            out.push_back(b.text);
    return out;
}

} // namespace

TEST(VipDetailRulesTest, AverageAndTotalSpend)
{
    // A count of 0 and a missing count both give an average of 0.00 instead of a division by zero,
    // while the total is still shown. An ordinary case is 200 / 3 = 66.666…, shown as 66.67.
    struct Case {
        const char* total;
        std::optional<long long> count;
        const char* average;
        const char* totalText;
    } cases[] = {
        {"200", 3, "￥66.67", "￥200.00"},
        {"200", 0, "￥0.00", "￥200.00"},
        {"200", std::nullopt, "￥0.00", "￥200.00"},
        {"1288.5", 12, "￥107.38", "￥1288.50"}, // 107.375 rounds half away from zero
        {"0.05", 8, "￥0.01", "￥0.05"},        // 0.00625 exact, then rounded
        {"100", 3, "￥33.33", "￥100.00"},
    };
    for (const auto& c : cases) {
        Record r = recordOf(false, std::nullopt);
        r.consume = member::VipConsumeDTO{};
        r.consume->payMoneyCount = Decimal::parseOr0(c.total);
        r.consume->payTimeCount = c.count;
        const auto v = VipDetailView::of(r, kNow);
        EXPECT_TRUE(v.hasConsume);
        EXPECT_EQ(v.averageSpend, QString::fromUtf8(c.average)) << c.total;
        EXPECT_EQ(v.totalSpend, QString::fromUtf8(c.totalText)) << c.total;
    }
    // The helper leaves the consume part unset, which must read as no spending data rather than as
    // zero spending.
    EXPECT_FALSE(VipDetailView::of(recordOf(false, std::nullopt), kNow).hasConsume);
}

TEST(VipDetailRulesTest, FiguresAndTexts)
{
    Record r = recordOf(true, QStringLiteral("2099-12-31 23:59:59"));
    r.ssVipAsserts = member::VipAsserts{};
    r.ssVipAsserts->total = Decimal(100);
    // Three cards of which the middle one gets no name. It keeps its empty place in the joined
    // text, which is why two separators stand side by side in "A、、C".
    r.rightCardList = std::vector<member::CardDto>(3);
    (*r.rightCardList)[0].cardName = QStringLiteral("A");
    (*r.rightCardList)[2].cardName = QStringLiteral("C");
    const auto v = VipDetailView::of(r, kNow);
    EXPECT_EQ(v.storedValue, QString::fromUtf8("\u00a5100.0")); // the half-width yen sign
    EXPECT_EQ(v.rightsCards, QStringLiteral("A、、C"));
    EXPECT_EQ(v.memberType, QStringLiteral("付费会员"));
    EXPECT_EQ(v.validDate, QStringLiteral("2099-12-31 23:59:59"));
    // The record sets no sex, so this is the value shown by default.
    EXPECT_EQ(v.sex, QStringLiteral("男"));

    // No record at all: the empty values.
    const auto none = VipDetailView::of(std::nullopt, kNow);
    // Without a record the view is still filled with texts ready to show, so the page needs no
    // special case for it.
    EXPECT_EQ(none.storedValue, QString::fromUtf8("\u00a50.0"));
    EXPECT_EQ(none.memberType, QStringLiteral("免费会员"));
    EXPECT_EQ(none.score, QStringLiteral("0"));
    EXPECT_TRUE(none.rightsCards.isEmpty());
    EXPECT_FALSE(none.hasConsume);

    // A missing date, a text that is no date and the date in 1999 all read as never ending. The
    // date in 2025 lies before the fixed clock but is shown as it stands: being expired does not
    // hide it.
    struct Case {
        std::optional<QString> validDate;
        const char* shown;
    } paid[] = {{std::nullopt, "一直有效"},
                {QStringLiteral("abc"), "一直有效"},
                {QStringLiteral("1999-12-31 00:00:00"), "一直有效"},
                {QStringLiteral("2025-06-30 23:59:59"), "2025-06-30 23:59:59"}};
    for (const auto& c : paid)
        EXPECT_EQ(VipDetailView::of(recordOf(true, c.validDate), kNow).validDate, QString::fromUtf8(c.shown));
}

TEST(VipDetailRulesTest, BarButtonsByLevelExpiryAndRights)
{
    const VipDetailRights all{true, true, true, true};
    // An expired paid member: the member's own actions grey, renewal and edit work.
    const auto expired = recordOf(true, QStringLiteral("2025-06-30 23:59:59"));
    const auto buttons = member::vipDetailButtons(expired, all, kNow);
    EXPECT_EQ(textsOf(buttons), (std::vector<QString>{"会员续费", "会员充值", "积分兑换", "积分调整", "发放权益卡",
                                                      "发放优惠券", "编辑"}));
    // Expiry greys buttons but does not remove them: seven are shown above and only two of them
    // are enabled.
    EXPECT_EQ(textsOf(buttons, true), (std::vector<QString>{"会员续费", "编辑"}));
    // The same rule is asked again by action, without a button, and must agree with the bar:
    // exchange is grey and does not run, renewal is enabled and runs.
    EXPECT_FALSE(member::vipDetailActionRuns(VipDetailAction::Exchange, expired, kNow));
    EXPECT_TRUE(member::vipDetailActionRuns(VipDetailAction::RenewOrUpgrade, expired, kNow));

    // A free level offers the upgrade and a paid one the renewal; with no level the first button
    // is missing altogether. In the last row only the third right is given: the coupon button
    // stays, while points adjustment, rights card and edit go. Renewal, recharge and exchange show
    // without any of the four rights.
    struct Case {
        std::optional<bool> paid;
        VipDetailRights rights;
        std::vector<QString> shown;
    } cases[] = {
        {false, all, {"升级付费会员", "会员充值", "积分兑换", "积分调整", "发放权益卡", "发放优惠券", "编辑"}},
        {std::nullopt, all, {"会员充值", "积分兑换", "积分调整", "发放权益卡", "发放优惠券", "编辑"}},
        {true, VipDetailRights{false, false, true, false}, {"会员续费", "会员充值", "积分兑换", "发放优惠券"}},
    };
    for (const auto& c : cases) {
        const auto b = member::vipDetailButtons(recordOf(c.paid, std::nullopt), c.rights, kNow);
        EXPECT_EQ(textsOf(b), c.shown);
        // The helper gets no valid date here, so both lists must be the same; a difference would
        // mean that a button was greyed without expiry.
        EXPECT_EQ(textsOf(b, true), c.shown); // never expired: all enabled
    }

    // Without a record only the recharge button would run, and it needs a record too.
    for (auto action : {VipDetailAction::Recharge, VipDetailAction::Exchange, VipDetailAction::Edit})
        EXPECT_FALSE(member::vipDetailActionRuns(action, std::nullopt, kNow));
}

// Used by the test that reads members from the simulator. The tests above work on records built by
// hand and need neither a login nor a store.
class VipDetailLoadTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        // Waits for the save, so the store is in place before the first member is read.
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }
};

TEST_F(VipDetailLoadTest, DemoMembersAsTheDetailShowsThem)
{
    auto paid = run(member::VipModel::getVipById(nullptr, QStringLiteral("950001")));
    // Two separate things are checked: that the call succeeded, and that it brought a record. An
    // ASSERT is needed because the lines below use that record.
    ASSERT_TRUE(paid.ok() && paid.value());
    const auto v = VipDetailView::of(paid.value(), kNow);
    EXPECT_EQ(v.name, QStringLiteral("王芳"));
    EXPECT_EQ(v.sex, QStringLiteral("女"));
    EXPECT_EQ(v.storedValue, QString::fromUtf8("\u00a5550.0"));
    EXPECT_EQ(v.averageSpend, QStringLiteral("￥107.38"));
    EXPECT_FALSE(v.expired);

    auto expired = run(member::VipModel::getVipById(nullptr, QStringLiteral("950003")));
    ASSERT_TRUE(expired.ok() && expired.value());
    // Judged against the fixed clock and not today's date, so the result depends only on the
    // member's own data.
    EXPECT_TRUE(VipDetailView::of(expired.value(), kNow).expired);
}
