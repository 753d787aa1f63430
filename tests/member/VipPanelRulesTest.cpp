// What the member panel shows and what a tap on it does, without a window.
#include "core/Json.h"
#include "member/VipPanelRules.h"

#include <gtest/gtest.h>

using member::VipClickStep;
using member::VipPanelHost;
using member::VipPanelView;
using member::VipRecord;

namespace {

// Reading the record through fromJson keeps a missing key missing, so the cases below can leave
// out a name, a level or the assets as a reply might.
VipRecord panelRecord(const char* json) { return VipRecord::fromJson(core::Json::parse(json)); }

} // namespace

TEST(VipPanelRulesTest, BalanceIsTheShortestTextWithAtLeastOnePlace)
{
    // 100 and 100.00 must both end as "¥100.0", and 0.10 loses its last zero but keeps one place.
    // With no total, 100 + 0.50 gives 100.5; with no amounts the text is still "¥0.0" and not
    // empty.
    struct Case {
        const char* asserts;
        const char* shown;
    } const cases[] = {
        {R"({"total":100})", "¥100.0"},
        {R"({"total":100.00})", "¥100.0"},
        {R"({"total":12.5})", "¥12.5"},
        {R"({"total":0.10})", "¥0.1"},
        {R"({"chargeTotal":100,"giftTotal":0.50})", "¥100.5"}, // no total: charge plus gift
        {R"({})", "¥0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asserts);
        const auto a = member::VipAsserts::fromJson(core::Json::parse(c.asserts));
        EXPECT_EQ(VipPanelView::balanceText(a), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(VipPanelView::balanceText(std::nullopt), "¥0.0") << "a record without assets";
}

TEST(VipPanelRulesTest, EachHostShowsItsOwnPanel)
{
    // One fully filled member serves every case with a member, so a difference between two panels
    // can come only from the host and the gift coupon switch.
    const VipRecord member = panelRecord(
        R"({"vip":{"id":"1","name":"王芳"},"level":{"levelName":"金卡"},"ssVipAsserts":{"total":550.0,"score":1250}})");
    // The colours are written as alpha, red, green, blue, so the leading FF makes them opaque.
    // Blue is expected on the sale and return panels without a member; the recharge panel is
    // orange even without one.
    const QColor blue = QColor::fromRgba(0xFFB3CFFC), orange = QColor::fromRgba(0xFFFFB207);
    struct Case {
        const char* name;
        VipPanelHost host;
        bool withMember;
        // The flag alone gives no badge: both return cases set it and expect none. The badge is
        // expected where the flag meets a member on the sale panel.
        bool showGiftCoupon;
        QColor mark;
        QString placeholder;
        bool clear;
        bool badge;
    } const cases[] = {
        {"sale, none", VipPanelHost::Sale, false, false, blue, "点击选择会员", true, false},
        {"sale, gift coupons", VipPanelHost::Sale, true, true, orange, "点击选择会员", true, true},
        {"return, none", VipPanelHost::BackOrChange, false, true, blue, "无会员", false, false},
        {"return, member", VipPanelHost::BackOrChange, true, true, orange, "无会员", false, false},
        {"recharge", VipPanelHost::Recharge, false, false, orange, "无会员", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = VipPanelView::of(c.withMember ? std::optional(member) : std::nullopt, c.host, c.showGiftCoupon);
        EXPECT_EQ(v.mark, c.mark);
        EXPECT_EQ(v.placeholder, c.placeholder);
        EXPECT_EQ(v.clearButton, c.clear);
        EXPECT_EQ(v.giftBadge, c.badge);
        // The texts are compared only with a member; the cases without one fix the colour,
        // placeholder and buttons alone.
        if (c.withMember) {
            EXPECT_EQ(v.name, "王芳");
            EXPECT_EQ(v.levelName, "金卡");
            EXPECT_EQ(v.balance, "¥550.0");
            EXPECT_EQ(v.points, "1250");
        }
    }
}

TEST(VipPanelRulesTest, MissingPartsShowEmptyOrZero)
{
    // Only half of the balance is there: a charge of 100 with no gift part counts as 100 + 0.
    const auto v = VipPanelView::of(panelRecord(R"({"vip":{"id":"1"},"ssVipAsserts":{"chargeTotal":100}})"),
                                    VipPanelHost::Sale);
    EXPECT_TRUE(v.hasMember);
    EXPECT_EQ(v.name, "");
    EXPECT_EQ(v.levelName, "") << "no level: an empty level tag";
    EXPECT_EQ(v.balance, "¥100.0");
    EXPECT_EQ(v.points, "0");
}

TEST(VipPanelRulesTest, WhatATapOnTheMemberBoxDoes)
{
    struct Case {
        const char* name;
        // Fields a case leaves out keep their defaults, so a case names just the facts that decide
        // it. The offline case holds everything the detail page needs, which proves that the
        // refusal is decided before OpenDetail.
        member::VipClickFacts facts;
        VipClickStep step;
    } const cases[] = {
        {"offline refuses first", {.offline = true, .memberId = "1", .mayView = true, .detailPageOpens = true},
         VipClickStep::OfflineRefusal},
        {"sale page without a member searches", {.host = VipPanelHost::Sale}, VipClickStep::Search},
        {"return page without a member does nothing", {.host = VipPanelHost::BackOrChange}, VipClickStep::Nothing},
        {"member, right and page", {.memberId = "1", .mayView = true, .detailPageOpens = true}, VipClickStep::OpenDetail},
        {"member without the right", {.memberId = "1", .mayView = false, .detailPageOpens = true},
         VipClickStep::Nothing},
        {"member without an id", {.memberId = "", .mayView = true, .detailPageOpens = true}, VipClickStep::Nothing},
        {"no detail page yet", {.memberId = "1", .mayView = true, .detailPageOpens = false}, VipClickStep::Nothing},
        {"return page with a member", {.host = VipPanelHost::BackOrChange, .memberId = "1", .mayView = true,
                                       .detailPageOpens = true},
         VipClickStep::OpenDetail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(member::vipClickStep(c.facts), c.step);
    }
}
