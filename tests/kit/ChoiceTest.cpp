/*
 * Drives the tap controls with simulated mouse clicks and compares what they show with what they
 * pass to their callbacks. The radio, check box and switch get their value from outside: a tap
 * reports through the callback, and the shown state changes when the owner sets it. The web page
 * test swaps the URL opener for a recording one, so that no browser is started. That opener is set
 * on the class rather than on one page, so it has to be put back at the end.
 */
#include "kit/fields/ChoiceControls.h"
#include "kit/pages/ZeltoWebViewWidget.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kit;

TEST(ChoiceTest, RadioMarkFollowsChoiceAndEnabledState)
{
    struct Case {
        const char* name;
        int value, group;
        bool enabled;
        QString icon;
        QString color;
    } cases[] = {
        {"chosen", 1, 1, true, "danxuankuangliang", "#2288fc"},
        {"chosen disabled", 1, 1, false, "danxuankuangliang", "#d5d6d7"},
        {"not chosen", 1, 2, true, "danxuankuanghui", "#d5d6d7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RadioLook look;
        look.enabled = c.enabled;
        ZeltoRadio<int> radio(c.value, c.group, nullptr, look);
        EXPECT_EQ(radio.markIconName().value_or(""), c.icon);
        EXPECT_EQ(radio.markColor().name(), c.color);
    }
}

TEST(ChoiceTest, RadioTapReportsItsOwnValueUnlessDisabled)
{
    std::vector<QString> reported;
    ZeltoRadio<QString> chosen("cash", "cash", [&](const QString& v) { reported.push_back(v); });
    chosen.resize(200, 50);
    chosen.show();
    QTest::mouseClick(&chosen, Qt::LeftButton, {}, QPoint(190, 25)); // an empty part of the row
    EXPECT_EQ(reported, std::vector<QString>{"cash"}) << "also when it is chosen already";

    // This radio reports into the same vector as the first, so a size that is still 1 proves its
    // tap added nothing.
    RadioLook off;
    off.enabled = false;
    ZeltoRadio<QString> disabled("card", "cash", [&](const QString& v) { reported.push_back(v); }, off);
    disabled.resize(200, 50);
    disabled.show();
    QTest::mouseClick(&disabled, Qt::LeftButton, {}, QPoint(10, 25));
    EXPECT_EQ(reported.size(), 1u);
}

TEST(ChoiceTest, RadioWithoutTitleShowsTheMarkAloneInItsRow)
{
    // Without a title no label is built and titleLabel() gives null, so callers must check it
    // before use. The row still asks for its height of 50.
    ZeltoRadio<int> plain(1, 2, nullptr);
    EXPECT_EQ(plain.titleLabel(), nullptr);
    EXPECT_EQ(plain.sizeHint().height(), 50);
    RadioLook titled;
    titled.title = "现金支付";
    ZeltoRadio<int> withTitle(1, 2, nullptr, titled);
    ASSERT_NE(withTitle.titleLabel(), nullptr);
    EXPECT_EQ(withTitle.titleLabel()->text(), "现金支付");
}

TEST(ChoiceTest, CheckBoxReportsCurrentValueAndDisabledShowsUntickedOnGrey)
{
    std::vector<bool> reported;
    // Kept as pointers so that shownWidget() can be compared by identity: value true must pick
    // `on`.
    auto* off = new QLabel("off");
    auto* on = new QLabel("on");
    ZeltoCheckBox box(off, [&](bool v) { reported.push_back(v); }, on, true);
    box.resize(40, 40);
    box.show();
    EXPECT_EQ(box.shownWidget(), on);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(reported, std::vector<bool>{true}) << "the value as it is; the owner turns it over";

    // The value is true but the last argument disables the box, and being disabled wins: the "off"
    // widget is shown.
    ZeltoCheckBox disabled(new QLabel("off"), [&](bool v) { reported.push_back(v); }, new QLabel("on"), true, false);
    disabled.resize(40, 40);
    disabled.show();
    EXPECT_EQ(qobject_cast<QLabel*>(disabled.shownWidget())->text(), "off");
    EXPECT_TRUE(disabled.greyBackground());
    QTest::mouseClick(&disabled, Qt::LeftButton);
    EXPECT_EQ(reported.size(), 1u);
}

TEST(ChoiceTest, PosSwitchShowsItsValueAndReportsTheTurnedValueWithoutKeepingIt)
{
    std::vector<bool> reported;
    ZeltoPosSwitch sw(false, [&](bool v) { reported.push_back(v); }, 73, 40);
    sw.show();
    EXPECT_EQ(sw.size(), QSize(73, 40));
    EXPECT_EQ(sw.iconName(), "guan");
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_EQ(reported, std::vector<bool>{true});
    EXPECT_FALSE(sw.value()) << "the owner sets the new value";
    // Taken before setValue(), so that the value is the one thing changed between the two images.
    const QImage off = sw.grab().toImage();
    sw.setValue(true);
    EXPECT_EQ(sw.iconName(), "kai_1");
    EXPECT_TRUE(sw.grab().toImage() != off) << "the drawing follows the value";
    // The report is the negation of the value held now: false gave true before, and true gives
    // false here. The first tap did not change the held value, setValue() did.
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST(ChoiceTest, CheckBoxWithoutCallbackStillTakesTheTap)
{
    // Counts releases that pass through the box. Qt hands a mouse event that a widget ignores on
    // to its parent, and the empty press handler leaves the press accepted here, so a tap the box
    // let through would show up in `taps`.
    struct Below : QWidget {
        int taps = 0;
        void mouseReleaseEvent(QMouseEvent*) override { ++taps; }
        void mousePressEvent(QMouseEvent*) override {}
    } below;
    below.resize(100, 100);
    // Made with new because `below` is its parent and deletes it.
    auto* box = new ZeltoCheckBox(new QLabel("off"), nullptr, new QLabel("on"), false, true, 18, &below);
    box->setGeometry(0, 0, 50, 50);
    below.show();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(below.taps, 0);
}

TEST(ChoiceTest, WebPageOpensOnlyWebAddressesInTheBrowser)
{
    std::vector<QUrl> opened;
    ZeltoWebViewWidget::setUrlOpener([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    {
        ZeltoWebViewWidget page("https://example.com/agreement.html", "服务协议");
        page.ensureBuilt();
        EXPECT_EQ(page.statusLabel()->text(), "加载中.....");
        // Loading ends in the event loop, not inside ensureBuilt(), which is why the loading text
        // could still be read above.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 1000));
        EXPECT_TRUE(page.opened());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].toString(), "https://example.com/agreement.html");
    }
    {
        // A file address ends in the error state without reaching the opener, so the count stays
        // at the 1 left by the block above.
        ZeltoWebViewWidget page("file:///etc/passwd", "x");
        page.ensureBuilt();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 1000));
        EXPECT_TRUE(page.isError());
        EXPECT_EQ(opened.size(), 1u);
    }
    // The installed opener refers to the local vector `opened`, so it must be removed before that
    // vector goes out of scope.
    ZeltoWebViewWidget::setUrlOpener({});
}
