/*
 * Checks the kit's small widgets: labels that open their full text in a dialog, buttons, dotted
 * lines, and the boxes for content and for empty pages. Label tests run in a shown main window
 * whose navigator depth tells whether a dialog opened: 1 is the page alone, 2 is the page with a
 * dialog over it. The other tests build their widgets directly from an options struct and read
 * back colours, sizes and margins. Several reset the shared screen scales first, since the
 * expected pixel sizes depend on them.
 */
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/AppColorHelper.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/DottedLine.h"
#include "kit/widgets/ZeltoButton.h"
#include "kit/widgets/ZeltoContainer.h"
#include "kit/widgets/ZeltoEmptyContainer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// A shown main window with the label in it, so taps and frames happen as on screen.
struct LabelFixture : ::testing::Test {
    MainWindow window;
    QWidget* page = new QWidget;
    void SetUp() override
    {
        // Scales and recorded size are shared between tests, so both are set before the page is
        // pushed. The 1920 width is also what the dialog's card is measured against.
        ZeltoScreenUtil::resetForTests();
        ScreenAdapter::setup(QSize(1920, 1080));
        Navigator::setGlobal(window.navigator());
        window.navigator()->push(page);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Sets the label's parent, width and matching height by hand, since the page has no layout.
    // The width decides whether the text is cut, so each caller picks it to get a fitting or a cut
    // text.
    ZeltoLabel* place(ZeltoLabel* label, int width)
    {
        label->setParent(page);
        label->setGeometry(10, 10, width, label->heightForWidth(width));
        label->show();
        // The label settles whether it can be tapped one turn of the loop later.
        QCoreApplication::processEvents();
        return label;
    }
};

} // namespace

TEST(ZeltoLabelText, EveryCharacterIsFollowedByAZeroWidthSpace)
{
    EXPECT_EQ(ZeltoLabel::breakWord("ABC"), QString::fromUtf8("A\u200bB\u200bC\u200b"));
    EXPECT_EQ(ZeltoLabel::breakWord(""), "");
    // A character outside the basic plane stays whole.
    EXPECT_EQ(ZeltoLabel::breakWord(QString::fromUtf8("\U0001F600a")), QString::fromUtf8("\U0001F600\u200ba\u200b"));
}

TEST_F(LabelFixture, OnlyACutTextOpensTheFullTextDialog)
{
    auto* label = place(new ZeltoLabel("ABC"), 400);
    // Fails only when the label lets taps through and is marked as expandable at once. A text that
    // fits must not reach that state.
    EXPECT_FALSE(label->absorbing() == false && label->isExpansion());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(window.navigator()->depth(), 1) << "a text that fits cannot be tapped";

    // Made narrower by new options: tappable one turn of the loop after the rebuild.
    label->setFixedWidth(12);
    // Passing the label its own options changes no setting but forces a rebuild. Taps are absorbed
    // again until the label has measured its text at the new width.
    label->setOptions(label->options());
    EXPECT_TRUE(label->absorbing());
    (void)QTest::qWaitFor([&] { return !label->absorbing(); }, 5000);
    EXPECT_FALSE(label->absorbing());
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    // An assertion and not an expectation, because the next line takes the top route for the
    // dialog; at depth 1 it would search the page instead.
    ASSERT_EQ(window.navigator()->depth(), 2);
    auto* title = window.navigator()->top()->findChild<QLabel*>("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("plainText").toString(), "ABC") << "the dialog takes the text itself, not the label's zero-width spaces";
}

TEST_F(LabelFixture, NoFullTextWhenSwitchedOffOrEmpty)
{
    ZeltoLabelOptions off;
    off.showFullText = false;
    // At 50 pixels wide 200 letters are surely cut, so only the switched-off option can keep the
    // dialog from opening.
    auto* cut = place(new ZeltoLabel(QString(200, 'x'), off), 50);
    auto* empty = place(new ZeltoLabel(QString()), 50);
    QTest::mouseClick(cut, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window.navigator()->depth(), 1);
    EXPECT_FALSE(empty->isExpansion());
}

TEST_F(LabelFixture, PosLabelDialogKeeps600PixelMarginsAndA100PixelButtonRow)
{
    auto* label = place(new ZeltoPosLabel(QString(100, 'w')), 60);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(window.navigator()->depth(), 2);
    QWidget* top = window.navigator()->top();
    auto* card = top->findChild<QWidget*>("card");
    auto* action = top->findChild<QAbstractButton*>("action0");
    ASSERT_TRUE(card && action);
    EXPECT_EQ(action->text(), "确定");
    EXPECT_EQ(action->height(), 100);
    // The card takes what the 600-pixel margins and the box's padding leave.
    EXPECT_EQ(card->width(), 1920 - 2 * 600 - 40);
}

TEST(ZeltoLabelVisibility, AnInvisibleLabelTakesNoSpace)
{
    ZeltoLabelOptions o;
    o.visible = false;
    ZeltoLabel label("text", o);
    EXPECT_EQ(label.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(label.isHidden());
}

TEST(ZeltoButtonTest, PressesReachOnPressedOnlyWhenEnabled)
{
    ZeltoScreenUtil::resetForTests();
    int presses = 0;
    ZeltoButtonOptions withCallback;
    withCallback.text = "go";
    withCallback.onPressed = [&] { ++presses; };
    ZeltoButton live(ZeltoButtonType::elevatedButton, withCallback);
    // Changed after the first button was built. That button must keep the options it was given, or
    // its click would not be counted.
    withCallback.enabled = false;
    ZeltoButton dead(ZeltoButtonType::elevatedButton, withCallback);
    ZeltoButtonOptions noCallback;
    noCallback.text = "idle";
    ZeltoButton idle(ZeltoButtonType::elevatedButton, noCallback);
    // The three buttons get the same click, yet only the enabled one with a callback may raise the
    // count, hence exactly 1.
    for (ZeltoButton* b : {&live, &dead, &idle}) {
        b->resize(200, 88);
        b->show();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(idle.isEnabled()) << "no callback still looks enabled";
    EXPECT_FALSE(dead.isEnabled());
    EXPECT_NE(dead.fillColor(), live.fillColor());
    // With the scales reset, height and font size are the unscaled kit values.
    EXPECT_EQ(live.minimumHeight(), 88);
    EXPECT_EQ(live.captionFont().pixelSize(), 34);
    EXPECT_EQ(live.captionFont().weight(), QFont::Medium);
}

TEST(ZeltoButtonTest, OutlinedAndFlatButtonsTakeTheAccentColour)
{
    const QColor accent = AppColorHelper().getAccentColor();
    ZeltoButtonOptions o;
    o.text = "x";
    ZeltoButton outlined(ZeltoButtonType::outlinedButton, o);
    EXPECT_EQ(outlined.outlineColor(), accent);
    EXPECT_EQ(outlined.captionColor(), accent);
    EXPECT_DOUBLE_EQ(outlined.outlineWidth(), 3);
    ZeltoButton flat(ZeltoButtonType::textButton, o);
    EXPECT_EQ(flat.foregroundColor(), accent);
    EXPECT_FALSE(flat.outlineColor().isValid());
    EXPECT_EQ(flat.captionFont().weight(), QFont::Normal);
    ZeltoButton filled(ZeltoButtonType::elevatedButton, o);
    EXPECT_EQ(filled.fillColor(), accent);
    o.textColor = QColor(Qt::red);
    o.foregroundColor = QColor(Qt::green);
    ZeltoButton coloured(ZeltoButtonType::outlinedButton, o);
    // With both colours set, textColor wins over foregroundColor for the caption.
    EXPECT_EQ(coloured.captionColor(), QColor(Qt::red));
    EXPECT_EQ(coloured.outlineColor(), accent) << "the outline follows borderColor, not the foreground";
}

TEST(ZeltoButtonTest, ATextWidgetReplacesTheCaption)
{
    ZeltoButtonOptions o;
    o.text = "caption";
    o.textWidget = new QLabel("widget");
    ZeltoButton b(ZeltoButtonType::textButton, o);
    EXPECT_EQ(b.findChild<QLabel*>("caption"), nullptr);
    // The one label found is the widget passed in, which shows that the button has taken it as a
    // child and built no caption beside it.
    EXPECT_EQ(b.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(toString(ZeltoButtonType::outlinedButton), "ZeltoButtonType.outlinedButton");
    EXPECT_EQ(toString(ZeltoButtonIconPosition::left), "ZeltoButtonIconPosition.left");
}

TEST(DottedLineTest, DashesAreCutAtTheRightEnd)
{
    // The pattern alternates dash and gap lengths. With {3, 3} dashes start every 6 units: at
    // width 98 the 17th starts at 96 and is cut to 2, at width 100 it fits whole and the next
    // would start at 102, past the end.
    struct Case {
        double width;
        std::vector<double> pattern;
        std::size_t count;
        double lastLength;
    };
    const Case cases[] = {
        {98, {3, 3}, 17, 2},
        {100, {3, 3}, 17, 3},
        {20, {8, 2, 1, 2}, 3, 7}, // the pattern cycles: dashes at 0, 10 and 13 (cut to 7)
        {0, {3, 3}, 0, 0},
    };
    for (const Case& c : cases) {
        auto d = DottedLine::dashes(c.width, c.pattern);
        ASSERT_EQ(d.size(), c.count) << c.width;
        // A line of no width has no dashes, and back() on an empty vector is undefined, so only
        // the count is checked there.
        if (c.count) {
            EXPECT_DOUBLE_EQ(d.back().length, c.lastLength) << c.width;
            EXPECT_LE(d.back().start + d.back().length, c.width);
        }
    }
}

TEST(ZeltoContainerTest, DecorationPaddingAndVisibility)
{
    ZeltoContainerOptions o;
    o.direction = Axis::vertical;
    o.padding = QMargins(5, 6, 7, 8);
    o.margin = QMargins(1, 1, 1, 1);
    o.border = BoxBorder{Qt::black, 2};
    auto* a = new QLabel("a");
    ZeltoContainer box({a}, o);
    // Margin, border and padding add up on each side: on the left 1 + 2 + 5 = 8, at the bottom 1 +
    // 2 + 8 = 11.
    EXPECT_EQ(box.boxLayout()->contentsMargins(), QMargins(8, 9, 10, 11));
    EXPECT_EQ(box.boxLayout()->direction(), QBoxLayout::TopToBottom);
    o.visible = false;
    ZeltoContainer hidden({}, o);
    EXPECT_TRUE(hidden.isHidden());
}

TEST(ZeltoEmptyContainerTest, AnEmptyTextShowsThePictureAlone)
{
    ZeltoScreenUtil::resetForTests();
    auto* picture = new QWidget;
    picture->setFixedSize(40, 40);
    ZeltoEmptyContainer empty(picture, QString());
    EXPECT_EQ(empty.textLabel(), nullptr);
    // The picture's 40 pixels plus 80 above and below make 200, with nothing added for the missing
    // text.
    EXPECT_EQ(empty.sizeHint().height(), 40 + 2 * 80);
    ZeltoEmptyContainer withText(new QWidget, "暂无数据");
    ASSERT_NE(withText.textLabel(), nullptr);
    EXPECT_EQ(withText.textLabel()->text(), "暂无数据");
    EXPECT_EQ(toString(EmptyGravity::CENTER), "EmptyGravity.CENTER");
    // Dark mode is taken when the box is made.
    WidgetUtil::setDarkModeForTests(true);
    ZeltoEmptyContainer dark(new QWidget, "暂无数据");
    // The override is lifted before the checks. The dark box must still report dark, which shows
    // that it kept the value from its construction, and later tests don't inherit the setting.
    WidgetUtil::setDarkModeForTests(std::nullopt);
    EXPECT_TRUE(dark.darkMode());
    EXPECT_FALSE(withText.darkMode());
}
