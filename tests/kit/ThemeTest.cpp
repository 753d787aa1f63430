/*
 * Checks how sizes scale with the screen, how the platform switch and the default colours read,
 * and how content moves clear of an on-screen keyboard. Scales, kit defaults, platform and
 * keyboard inset are kept in static state that outlives a single test. The tests therefore reset
 * the scales, hold a platform override in a scoped object and set the inset back to 0 when done.
 * Keyboard movement is animated, so those tests wait for a condition before they check the final
 * position.
 */
#include "kit/theme/AppColorHelper.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/KeyboardAvoiding.h"
#include "settings/SettingDto.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// One screen with the factors expected for a 1920 by 1080 design. For 1366 by 768 the width gives
// 1366 / 1920 = 0.711458 and the height 768 / 1080 = 0.711111. Text takes the smaller of the two,
// while 36 font units follow the width: 36 * 1366 / 1920 = 25.6125.
struct ScaleCase {
    int width, height;
    double scaleWidth, scaleHeight, scaleText, fontUnitsOf36;
};

class ScreenScaleTest : public ::testing::TestWithParam<ScaleCase> {
protected:
    // Kit defaults stay as the first init made them, so without a reset a later screen would be
    // checked against the button sizes of an earlier one.
    void SetUp() override { ZeltoScreenUtil::resetForTests(); }
    void TearDown() override
    {
        ZeltoScreenUtil::resetForTests();
        // The adapter's recorded size is shared too; put back here so that later tests don't scale
        // by the last screen of the table.
        ScreenAdapter::setup(QSize(1920, 1080));
    }
};

} // namespace

TEST_P(ScreenScaleTest, ScalesFollowTheScreen)
{
    const ScaleCase c = GetParam();
    ZeltoScreenUtil::init(QSizeF(c.width, c.height));
    ScreenAdapter::setup(QSize(c.width, c.height));
    const ZeltoScreenUtil& u = ZeltoScreenUtil::instance();
    // The table's factors are rounded to six decimals, hence a tolerance instead of an exact
    // comparison.
    EXPECT_NEAR(u.scaleWidth(), c.scaleWidth, 5e-6);
    EXPECT_NEAR(u.scaleHeight(), c.scaleHeight, 5e-6);
    EXPECT_NEAR(u.scaleText(), c.scaleText, 5e-6);
    // Font units follow the width, never the smaller scale.
    EXPECT_NEAR(ScreenAdapter::sp(36), c.fontUnitsOf36, 5e-4);
    EXPECT_NEAR(ScreenAdapter::w(600), 600 * c.width / 1920.0, 1e-9);
    EXPECT_NEAR(ScreenAdapter::h(600), 600 * c.height / 1080.0, 1e-9);
    EXPECT_NEAR(u.setWidth(600), 600 * c.scaleWidth, 5e-3);
    EXPECT_NEAR(ZeltoScreenUtil::defaults().buttonHeight, 88 * c.scaleWidth, 5e-4);
    EXPECT_NEAR(ZeltoScreenUtil::defaults().buttonFontSize, 34 * c.scaleText, 5e-4);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenScaleTest,
                         ::testing::Values(ScaleCase{1920, 1080, 1, 1, 1, 36},
                                           ScaleCase{1366, 768, 0.711458, 0.711111, 0.711111, 25.6125},
                                           ScaleCase{1280, 1024, 0.666667, 0.948148, 0.666667, 24}));

TEST(ScreenScale, KitDefaultsStayAfterALaterInitButFollowTheirOwnWindow)
{
    ZeltoScreenUtil::resetForTests();
    ZeltoScreenUtil::init(QSizeF(1920, 1080));
    EXPECT_DOUBLE_EQ(ZeltoScreenUtil::defaults().buttonHeight, 88);
    // A resized window changes the scales at the next init, not the defaults.
    ZeltoScreenUtil::init(QSizeF(1366, 768));
    EXPECT_NEAR(ZeltoScreenUtil::instance().scaleText(), 0.711111, 5e-6);
    EXPECT_DOUBLE_EQ(ZeltoScreenUtil::defaults().buttonHeight, 88);

    // The customer display keeps its own design size and its own defaults.
    QWidget display;
    QWidget inside(&display);
    ZeltoScreenUtil::init(QSizeF(1080, 1920), QSizeF(750, 1334), &display);
    // The child finds the defaults of the window it sits in: 1080 / 750 = 1.44, so 88 becomes
    // 126.72. The call without a widget still gives the 88 of the main screen.
    EXPECT_NEAR(ZeltoScreenUtil::defaults(&inside).buttonHeight, 88 * 1080 / 750.0, 1e-9);
    EXPECT_DOUBLE_EQ(ZeltoScreenUtil::defaults().buttonHeight, 88);
    ZeltoScreenUtil::resetForTests();
}

TEST(ScreenScale, WidthUnitsFollowTheLiveWindowAndFallBackToTheRecordedSize)
{
    ScreenAdapter::setup(QSize(1920, 1080));
    QWidget window;
    QWidget child(&window);
    // A window not yet sized: the recorded size serves.
    EXPECT_DOUBLE_EQ(ScreenAdapter::w(600, &child), 600);
    // Half the design size in both directions, so 600 becomes 300 and a height of 100 becomes 50.
    // Without a widget the recorded 1920 still counts.
    window.resize(960, 540);
    EXPECT_DOUBLE_EQ(ScreenAdapter::w(600, &child), 300);
    EXPECT_DOUBLE_EQ(ScreenAdapter::h(100, &child), 50);
    EXPECT_DOUBLE_EQ(ScreenAdapter::w(600), 600);
}

TEST(Platform, TheDesktopTakesTheWindowsRoadAndTestsCanSwitchIt)
{
    EXPECT_TRUE(PlatformUtil::isWindows());
    EXPECT_FALSE(PlatformUtil::isAndroid());
    {
        ScopedPlatform android(Platform::Android);
        EXPECT_TRUE(PlatformUtil::isAndroid());
        // The settings' defaults follow the same switch.
        EXPECT_TRUE(settings::SettingsPlatform::isAndroid());
        EXPECT_FALSE(settings::SettingsPlatform::isWindows());
        {
            // Overrides nest: when this one ends, the platform goes back to Android, the value it
            // replaced, and not to the desktop.
            ScopedPlatform ios(Platform::IOS);
            EXPECT_TRUE(PlatformUtil::isIOS());
        }
        EXPECT_TRUE(PlatformUtil::isAndroid());
    }
    EXPECT_TRUE(PlatformUtil::isWindows());
    EXPECT_TRUE(settings::SettingsPlatform::isWindows());
}

TEST(Theme, ColoursOfTheDefaultLightTheme)
{
    AppColorHelper colours;
    EXPECT_EQ(colours.getTitleTextColor(), QColor(Qt::black));
    EXPECT_EQ(colours.getSubTitleTextColor(), QColor(Qt::black));
    EXPECT_TRUE(colours.getAccentColor().isValid());
    EXPECT_NE(colours.getAccentColor(), colours.getScaffoldBackgroundColor());
    EXPECT_FALSE(WidgetUtil::isDarkMode());
    const TextStyle error = StyleRes::getErrorTextStyle();
    EXPECT_EQ(error.color, QColor::fromRgba(0xFF9E9E9Eu));
    EXPECT_EQ(error.fontWeight, 500);
}

TEST(KeyboardAvoidance, OnlyAKeyboardInsetMovesAndOnlyByTheFactor)
{
    QWidget host;
    host.resize(400, 400);
    // The number is the share of the inset to move by: 1 lifts the content by the full 300, 0
    // leaves it in place.
    auto* lifted = new ZeltoKeyboardAvoiding(new QWidget, 1, &host);
    auto* dialogLike = new ZeltoKeyboardAvoiding(new QWidget, 0, &host);
    lifted->resize(400, 200);
    dialogLike->resize(400, 200);
    host.show();
    EXPECT_EQ(lifted->child()->y(), 0);

    ZeltoKeyboardMediaQuery::setPlatformBottomInset(300);
    EXPECT_DOUBLE_EQ(lifted->offset(), 0) << "it moves by animation, not at once";
    (void)QTest::qWaitFor([&] { return lifted->offset() == 300; }, 5000);
    EXPECT_DOUBLE_EQ(lifted->offset(), 300);
    // The child slides up by the offset and keeps its height of 200; it is moved, not squeezed.
    EXPECT_EQ(lifted->child()->y(), -300);
    EXPECT_EQ(lifted->child()->height(), 200);
    EXPECT_DOUBLE_EQ(dialogLike->offset(), 0);

    ZeltoKeyboardMediaQuery::setPlatformBottomInset(0);
    (void)QTest::qWaitFor([&] { return lifted->offset() == 0; }, 5000);
    EXPECT_DOUBLE_EQ(lifted->offset(), 0);
}

TEST(KeyboardAvoidance, IosAddsAnAllowanceOnlyWhileAKeyboardIsUp)
{
    ZeltoKeyboardMediaQuery::setPlatformBottomInset(260);
    {
        ScopedPlatform ios(Platform::IOS);
        // iOS adds 45 to a raised keyboard, 260 + 45 = 305. With an inset of 0 nothing is added,
        // as the last check shows.
        EXPECT_DOUBLE_EQ(ZeltoKeyboardMediaQuery::bottomInset(), 305);
    }
    {
        ScopedPlatform android(Platform::Android);
        EXPECT_DOUBLE_EQ(ZeltoKeyboardMediaQuery::bottomInset(), 260);
    }
    ZeltoKeyboardMediaQuery::setPlatformBottomInset(0);
    ScopedPlatform ios(Platform::IOS);
    EXPECT_DOUBLE_EQ(ZeltoKeyboardMediaQuery::bottomInset(), 0);
}

TEST(KeyboardAvoidance, TheFocusedInputOfAScrollViewIsScrolledAboveTheKeyboard)
{
    QWidget window;
    window.resize(300, 200);
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 300, 200);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    // Without spacing and margins row i starts at i * 40, which the positions below rely on. Ten
    // rows make 400 pixels in a view of 200, so there is room to scroll.
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    std::vector<QLineEdit*> fields;
    for (int i = 0; i < 10; ++i) {
        fields.push_back(new QLineEdit);
        fields.back()->setFixedHeight(40);
        layout->addWidget(fields.back());
    }
    // Set only after the rows are in, because the scroll area sizes the column from its size hint
    // at this point.
    area->setWidget(column);
    new ZeltoKeyboardAvoider(area);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ZeltoKeyboardMediaQuery::setPlatformBottomInset(100);
    fields[3]->setFocus(); // rows 120 to 160, under a keyboard covering the lower 100
    // Measured against the viewport, so the value falls as the area scrolls. The row starts at 120
    // and must reach 48 or less: 48 + 40 + 12 = 100, the upper edge of the keyboard.
    const auto fieldTop = [&] { return fields[3]->mapTo(area->viewport(), QPoint(0, 0)).y(); };
    // The scroll is animated: wait until it has brought the field up.
    (void)QTest::qWaitFor([&] { return fieldTop() + 40 + 12 <= 200 - 100; }, 5000);
    const int top = fieldTop();
    // Guards the other direction: scrolling too far would push the field out at the top.
    EXPECT_GE(top, 0);
    EXPECT_LE(top + 40 + 12, 200 - 100) << "the field stands above the keyboard with room to spare";
    ZeltoKeyboardMediaQuery::setPlatformBottomInset(0);
}
