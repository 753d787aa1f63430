/*
 * Checks the tick box and the builders of setting rows: which parts they create, how they are
 * sized, and what a callback hears after a click. Parts to be tapped go through shown(), are found
 * again by type or object name, and are clicked in the middle. A control reports the opposite of
 * the value it was built with, so the expected reports are negated inputs. Sizes are compared
 * through ScreenAdapter, so the expectations follow the scale in force instead of fixed pixels.
 */
#include "kit/fields/ChoiceControls.h"
#include "kit/icons/IconFont.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QLabel>
#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace kit;

namespace {

// Shows a built part in a window of its own so that taps reach it.
std::unique_ptr<QWidget> shown(QWidget* part)
{
    // Takes ownership of the part, so children found in it are valid while the returned pointer
    // lives.
    std::unique_ptr<QWidget> w(part);
    // The height never drops below 60, which leaves room to click a part with a small or missing
    // size hint: a hint of 40 gives 60, a hint of 90 stays 90.
    w->resize(800, std::max(60, w->sizeHint().height()));
    w->show();
    // An EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

} // namespace

TEST(SettingRowsTest, PosCheckBoxShowsItsValueAndReportsTheTurnedValueOnlyWithACallback)
{
    struct Case {
        const char* name;
        bool value;
        bool withCallback;
        IconNames icon;
        std::vector<bool> reported;
    } cases[] = {
        {"ticked", true, true, IconNames::xuanzhong, {false}},
        {"not ticked", false, true, IconNames::weixuanzhong, {true}},
        {"display only", true, false, IconNames::xuanzhong, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> reported;
        // Left empty, the function stands for having no callback; the display only case then
        // expects its tap to report nothing.
        std::function<void(bool)> cb;
        if (c.withCallback)
            cb = [&](bool v) { reported.push_back(v); };
        auto box = shown(new ZeltoPosCheckBox(c.value, 40, 40, cb, IconNames::xuanzhong, IconNames::weixuanzhong));
        EXPECT_EQ(static_cast<ZeltoPosCheckBox*>(box.get())->shownIcon(), c.icon);
        tap(box.get());
        EXPECT_EQ(reported, c.reported);
        // It keeps no state: the owner turns it.
        EXPECT_EQ(static_cast<ZeltoPosCheckBox*>(box.get())->value(), c.value);
    }
}

// A value of false still counts as a value: the first case starts at false and expects a switch,
// while nullopt with a callback gets none. The divider follows its own option and not the switch.
TEST(SettingRowsTest, SettingTitleHasASwitchOnlyWithBothValueAndCallback)
{
    struct Case {
        const char* name;
        std::optional<bool> value;
        bool withCallback;
        bool hasDivider;
        bool expectSwitch;
    } cases[] = {
        {"both", false, true, true, true},
        {"value only", true, false, true, false},
        {"callback only", std::nullopt, true, false, false},
        {"neither, no divider", std::nullopt, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> reported;
        SettingTitleOptions o;
        o.value = c.value;
        o.hasDivider = c.hasDivider;
        if (c.withCallback)
            o.onChanged = [&](bool v) { reported.push_back(v); };
        auto row = shown(buildSettingTitle(QStringLiteral("开单时展示商品库存"), o));
        auto* title = row->findChild<QLabel*>(settingparts::title);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("开单时展示商品库存"));
        EXPECT_EQ(row->findChild<QWidget*>(settingparts::divider) != nullptr, c.hasDivider);
        auto* sw = row->findChild<ZeltoPosSwitch*>();
        // Stops the test on a mismatch, so the code below runs with a switch in just the case that
        // expects one. That case starts at false, hence the single report of true.
        ASSERT_EQ(sw != nullptr, c.expectSwitch);
        if (!sw)
            continue;
        EXPECT_EQ(sw->size(), QSize(ScreenAdapter::wi(73), ScreenAdapter::hi(40)));
        tap(sw);
        EXPECT_EQ(reported, std::vector<bool>{true});
    }
}

// The top inset of 15 and the bottom one of 25 come out as 0, while left 20 and right 10 are kept
// and scaled. Without options the row falls back to 51 and 39 at the sides and a height limit of
// 91.
TEST(SettingRowsTest, RowUsesOnlyTheSideInsetsItIsGiven)
{
    auto row = std::unique_ptr<QWidget>(
        buildRow({new QLabel("a"), new QLabel("b")}, RowOptions{70, QMarginsF(20, 15, 10, 25)}));
    const QMargins m = row->layout()->contentsMargins();
    EXPECT_EQ(m, QMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(10), 0));
    // The row is never shown here, so its height has to be set by the builder and not by a later
    // layout pass.
    EXPECT_EQ(row->height(), ScreenAdapter::hi(70));
    EXPECT_EQ(row->maximumHeight(), ScreenAdapter::hi(70));

    auto plain = std::unique_ptr<QWidget>(buildRow({new QLabel("a")}));
    EXPECT_EQ(plain->layout()->contentsMargins(), QMargins(ScreenAdapter::wi(51), 0, ScreenAdapter::wi(39), 0));
    EXPECT_EQ(plain->maximumHeight(), ScreenAdapter::hi(91));
}

// No divider is asked for in the options, yet one must be there. The switch starts at true, so its
// tap reports false.
TEST(SettingRowsTest, RichTitleShowsItsSubTitleAndAlwaysADivider)
{
    std::vector<bool> reported;
    auto row = shown(buildSettingRichTitle(
        QStringLiteral("打印机"), {.value = true, .onChanged = [&](bool v) { reported.push_back(v); }, .subTitle = QStringLiteral("58mm")}));
    EXPECT_EQ(row->findChild<QLabel*>(settingparts::subTitle)->text(), QStringLiteral("58mm"));
    EXPECT_NE(row->findChild<QWidget*>(settingparts::divider), nullptr);
    tap(row->findChild<ZeltoPosSwitch*>());
    EXPECT_EQ(reported, std::vector<bool>{false});
}

TEST(SettingRowsTest, CheckBoxWithNameReportsTheTurnedValueWithTheRoundIcons)
{
    // Both values run because the icon and the report each depend on the starting value: false
    // shows the unticked icon and reports true, true the reverse.
    for (bool value : {false, true}) {
        SCOPED_TRACE(value);
        std::vector<bool> reported;
        auto row = shown(buildCheckBoxWithName(QStringLiteral("扫码开单"), value, [&](bool v) { reported.push_back(v); }));
        auto* box = row->findChild<ZeltoPosCheckBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->shownIcon(), value ? IconNames::danxuankuangxuanzhong : IconNames::danxuankuangweixuanzhong);
        tap(box);
        EXPECT_EQ(reported, std::vector<bool>{!value});
    }
}
