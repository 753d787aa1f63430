/*
 * Exercises the filter controls of a list page: the bar built by FilterMixin, the popup filter,
 * and FilterBox in its multi, scan, drop and date kinds. Host plays the page and logs the value
 * that each search saw, while FilterFixture provides the window, the navigator and the texts of
 * the toasts on show. The bar and the date box both expose a FilterTimeRange, so one table of
 * range cases runs against both. Widgets that depend on layout, focus or toasts go into the window
 * through place; the others are tested unplaced.
 */
#include "kit/dialogs/ZeltoPopWindow.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterBox.h"
#include "kit/filters/FilterMixin.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pickers/ZeltoDateTimePicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// Text in any other format gives an invalid QDateTime without an error, so the literals must match
// the pattern exactly.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A host page of the filter bar that records what each search saw.
// The host owns its bar, as a page does.
struct Host : QWidget, FilterMixin {
    // The given moment stands for now, so the default range does not depend on the day the test
    // runs.
    explicit Host(const QDateTime& created) : FilterMixin(created) {}
    // Kept apart from the constructor so that a test can set the range first and have the bar
    // built from it.
    Host* withBar()
    {
        (new QVBoxLayout(this))->addWidget(buildFilterBar(this));
        return this;
    }
    QStringList searches;
    // Logs the mixin's stored text, not the field's, so a search that ran before the value was
    // taken over would log the old one.
    void onSearch() override { searches << valueText; }
};

struct FilterFixture : ::testing::Test {
    MainWindow window;
    QWidget* page = new QWidget;
    void SetUp() override
    {
        Navigator::setGlobal(window.navigator());
        window.navigator()->push(page);
        // Gives the page the empty layout that place adds widgets to.
        new QVBoxLayout(page);
        window.resize(1600, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The popup is reached through a shared instance, so one left open would carry over into the
    // next test.
    void TearDown() override { ZeltoPopWindow::disMiss(); }
    // The layout makes the page the widget's parent, so a widget that a test does not delete goes
    // with the page. Events are processed so that sizes are real before anything is measured or
    // clicked.
    void place(QWidget* w)
    {
        page->layout()->addWidget(w);
        w->show();
        QCoreApplication::processEvents();
    }
    QStringList toasts() const
    {
        QStringList texts;
        for (auto* t : window.findChildren<ZeltoToastView*>())
            texts << t->spec().message;
        return texts;
    }
};

// The values are strings that differ from the texts, so a test can tell which of the two a box
// goes by.
FilterBoxOptions multiBox()
{
    FilterBoxOptions o;
    o.filterType = FilterBoxType::multi;
    o.title = QStringLiteral("平台类型");
    o.items = {{QStringLiteral("a"), "1", false}, {QStringLiteral("b"), "2", false}, {QStringLiteral("c"), "3", false}};
    return o;
}

} // namespace

// Created on 14 December at 10:30, the range covers the 12th, 13th and 14th: it starts at midnight
// of the 12th and ends at the midnight that closes the 14th, written as the 15th.
TEST_F(FilterFixture, BarOpensOnTheLastThreeCalendarDays)
{
    auto* host = new Host(at("2026-12-14 10:30:00"));
    host->initFilterRange();
    place(host->withBar());
    EXPECT_EQ(host->startTimeText, QStringLiteral("2026-12-12 00:00:00"));
    EXPECT_EQ(host->endTimeText, QStringLiteral("2026-12-15 00:00:00"));
    EXPECT_EQ(host->timeRange()->startText(), host->startTimeText);
    delete host;
}

// Both the filter bar and the date box refuse a start after the end and an
// end before the start, leaving the field as it was; equal moments pass.
TEST_F(FilterFixture, RangeChecks)
{
    struct Case {
        const char* name;
        // Says which end is picked, the start or the end; the other end keeps its value.
        bool start;
        const char* picked;
        bool accepted;
        QString toast;
    };
    const Case cases[] = {
        {"start 1 s after the end", true, "2024-05-10 00:00:01", false, FilterRangeRule::startAfterEnd},
        {"start equal to the end", true, "2024-05-10 00:00:00", true, {}},
        {"end 1 s before the start", false, "2024-05-01 07:59:59", false, FilterRangeRule::endBeforeStart},
        {"end equal to the start", false, "2024-05-01 08:00:00", true, {}},
    };
    for (bool box : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(box ? "box: " : "bar: ") + c.name);
            // Made in the box runs as well, where it stays out of the window, so that the clean-up
            // at the end is the same for both.
            auto* host = new Host(at("2024-05-10 09:00:00"));
            FilterTimeRange* range = nullptr;
            FilterBox* filterBox = nullptr;
            if (box) {
                FilterBoxOptions o;
                o.filterType = FilterBoxType::date;
                o.title = QStringLiteral("时间");
                o.boxWidth = 700;
                o.latestTime = at("2024-05-11 00:00:00");
                filterBox = new FilterBox(o);
                range = filterBox->timeRange();
                place(filterBox);
            } else {
                place(host->withBar());
                range = host->timeRange();
            }
            // Each case then moves one end onto the other or one second past it, which pins the
            // comparison to the exact second.
            range->setTexts(QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("2024-05-10 00:00:00"));
            const QString before = c.start ? range->startText() : range->endText();
            // Toasts from earlier cases may still be up; removing them leaves only what this pick
            // reports.
            for (auto* t : window.findChildren<ZeltoToastView*>())
                delete t;
            const bool ok = c.start ? range->pickStart(at(c.picked)) : range->pickEnd(at(c.picked));
            EXPECT_EQ(ok, c.accepted);
            const QString now = c.start ? range->startText() : range->endText();
            // A refused pick must leave the old text, not an empty field or a value clamped to the
            // limit.
            EXPECT_EQ(now, c.accepted ? QString::fromLatin1(c.picked) : before);
            EXPECT_EQ(toasts(), c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
            if (!box && c.accepted) {
                // The bar also copies an accepted pick into the host's own fields, which have to
                // follow the widget.
                EXPECT_EQ(c.start ? host->startTimeText : host->endTimeText, QString::fromLatin1(c.picked));
            }
            delete filterBox;
            delete host;
        }
    }
}

TEST_F(FilterFixture, StartPickerReachesBackThirtyDaysAtMost)
{
    FilterBoxOptions o;
    o.filterType = FilterBoxType::date;
    o.title = QStringLiteral("时间");
    o.boxWidth = 700;
    // Thirty days before 10 May is 10 April, so the months offered are 4 and 5, and April starts
    // at day 10 instead of 1.
    o.latestTime = at("2024-05-10 23:59:59");
    o.startTime = QStringLiteral("2024-05-01 00:00:00");
    o.endTime = QStringLiteral("2024-05-10 00:00:00");
    auto* box = new FilterBox(o);
    place(box);
    box->timeRange()->openStart();
    ZeltoDateTimePicker* picker = nullptr;
    // The picker may not be there as soon as openStart returns, so the event loop runs until it is
    // found, for at most 3 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (picker = window.findChild<ZeltoDateTimePicker*>()) != nullptr; }, 3000));
    ZeltoDatePickerCustom* date = picker->datePicker();
    EXPECT_EQ(date->values(core::DateType::Month), (QList<int>{4, 5}));
    // Turns the month wheel to its first entry, April, after which the day list must be that of
    // April.
    date->turn(core::DateType::Month, 0);
    EXPECT_EQ(date->values(core::DateType::Day).first(), 10) << "30 days before 10 May";
    EXPECT_EQ(date->values(core::DateType::Day).last(), 30);
}

// Return and the search button are separate routes, and both must take the field's text before
// onSearch runs. Return also gives up the focus.
TEST_F(FilterFixture, SearchTakesTheValueFirstAndDropsTheFocus)
{
    auto& host = *new Host(at("2024-05-10 09:00:00"));
    place(host.withBar());
    QLineEdit* value = host.valueController();
    value->setFocus();
    QTest::keyClicks(value, QStringLiteral("D001"));
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(host.searches, QStringList{QStringLiteral("D001")});
    EXPECT_FALSE(value->hasFocus());

    // Set without a key press, so only the button's handler can bring this text into the search.
    value->setText(QStringLiteral("D002"));
    host.onSearchPressed();
    EXPECT_EQ(host.searches.last(), QStringLiteral("D002"));
}

TEST_F(FilterFixture, PopupFilterReportsTheChoiceAndCloses)
{
    auto* host = new Host(at("2024-05-10 09:00:00"));
    place(host);
    QStringList chosen;
    QWidget* filter = host->buildPopupFilterWidget(page, QStringLiteral("状态:"), QStringLiteral("全部"),
                                                  {QStringLiteral("全部"), QStringLiteral("已完成")},
                                                  [&](const QString& c) { chosen << c; });
    place(filter);
    auto* value = filter->findChild<QLabel*>(QStringLiteral("popupFilterValue"));
    ASSERT_NE(value, nullptr);
    QTest::mouseClick(value, Qt::LeftButton);
    ASSERT_TRUE(ZeltoPopWindow::instance().isShowing());
    // The list is searched for in the window because the popup is not a child of the filter widget
    // that opened it.
    auto* list = window.findChild<QListWidget*>(QStringLiteral("popupList"));
    ASSERT_NE(list, nullptr);
    QListWidgetItem* item = list->item(1);
    // An item view gets its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates, so the click goes there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    EXPECT_EQ(chosen, QStringList{QStringLiteral("已完成")});
    EXPECT_FALSE(ZeltoPopWindow::instance().isShowing());
}

TEST(FilterBoxItemTest, WritesItsThreeKeys)
{
    const FilterBoxItem item{QStringLiteral("全部"), 0, false};
    // Compares the exact text, so the order of the keys counts, and a numeric value must stay a
    // number rather than become "0".
    EXPECT_EQ(item.toJson().dump(), R"({"text":"全部","value":0,"isSelect":false})");
    EXPECT_EQ(toString(FilterBoxType::multi), QStringLiteral("FilterBoxType.multi"));
}

TEST_F(FilterFixture, MultiBoxJoinsTheChosenTexts)
{
    FilterBox box(multiBox());
    box.toggle(0, true);
    box.toggle(1, true);
    EXPECT_EQ(box.controller()->text(), QStringLiteral("a,b"));
    // Ticking and unticking the third item must leave the text as it was, without a stray comma.
    box.toggle(2, true);
    box.toggle(2, false);
    EXPECT_EQ(box.controller()->text(), QStringLiteral("a,b"));
    EXPECT_EQ(box.selectedItems().size(), 2);
    box.toggle(0, false);
    EXPECT_EQ(box.controller()->text(), QStringLiteral("b"));
}

TEST_F(FilterFixture, MultiBoxTicksByValueNotByObject)
{
    FilterBoxOptions o = multiBox();
    // Carries the value of the second item under a different text. It ticks index 1, and unticking
    // that index removes it although the texts differ.
    o.selectedItems = {{QStringLiteral("another b"), "2", true}};
    FilterBox box(o);
    EXPECT_FALSE(box.isTicked(0));
    EXPECT_TRUE(box.isTicked(1));
    box.toggle(1, false);
    EXPECT_TRUE(box.selectedItems().isEmpty());
}

TEST_F(FilterFixture, ScanSubmitHandsTheTextAndClearsTheField)
{
    for (bool withCallback : {true, false}) {
        SCOPED_TRACE(withCallback ? "with onSubmitted" : "without onSubmitted");
        QStringList scans;
        FilterBoxOptions o;
        o.filterType = FilterBoxType::scan;
        o.title = QStringLiteral("扫码盘点");
        if (withCallback)
            o.onSubmitted = [&](const QString& text) { scans << text; };
        auto* box = new FilterBox(o);
        place(box);
        // A widget gets the keyboard focus only in an active window, and the check on hasFocus
        // needs that.
        window.activateWindow();
        QLineEdit* field = box->controller();
        EXPECT_EQ(field->placeholderText(), FilterBox::scanHint);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("6901234567892"));
        QTest::keyClick(field, Qt::Key_Return);
        // The second Return meets the field that the first one cleared, so an empty text is
        // submitted too and the callback has to cope with it.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(field->text().isEmpty());
        // Unlike the bar's value field, this one keeps the focus, so the next scan can follow at
        // once.
        EXPECT_TRUE(field->hasFocus());
        if (withCallback) {
            EXPECT_EQ(scans, (QStringList{QStringLiteral("6901234567892"), QString()}));
        }
        delete box;
    }
}

TEST_F(FilterFixture, DropBoxWritesTheChosenValueOnlyWhenEnabled)
{
    FilterBoxOptions o;
    o.filterType = FilterBoxType::drop;
    o.title = QStringLiteral("盘点人");
    o.items = {{QStringLiteral("全部"), "", false}, {QStringLiteral("张三"), "e1", false}};
    // Selects by value: "e1" belongs to 张三, so that is the text on show.
    o.selectedValue = core::Json("e1");

    FilterBox enabled(o);
    EXPECT_EQ(enabled.dropDown()->currentText(), QStringLiteral("张三"));
    EXPECT_TRUE(enabled.choose(0));
    // The controller receives the item's value, not its text: 全部 carries an empty value, so the
    // text becomes empty.
    EXPECT_EQ(enabled.controller()->text(), QString());
    EXPECT_TRUE(enabled.choose(1));
    EXPECT_EQ(enabled.controller()->text(), QStringLiteral("e1"));

    o.enabled = false;
    o.text = QStringLiteral("e1");
    FilterBox disabled(o);
    EXPECT_FALSE(disabled.dropDown()->isEnabled());
    // A disabled box refuses the choice and keeps both the written value and the text on show.
    EXPECT_FALSE(disabled.choose(0));
    EXPECT_EQ(disabled.controller()->text(), QStringLiteral("e1"));
    EXPECT_EQ(disabled.dropDown()->currentText(), QStringLiteral("张三"));

    // The selected value "e1" now matches no item; the box must still build, with an empty list.
    o.items.clear();
    FilterBox empty(o);
    EXPECT_EQ(empty.dropDown()->count(), 0);
}

TEST_F(FilterFixture, ANarrowDateBoxShowsTheWholeDatesSmaller)
{
    FilterBoxOptions o;
    o.filterType = FilterBoxType::date;
    o.title = QStringLiteral("盘点时间");
    // Narrower than the 700 used by the other date boxes, so that a full date and time of 19
    // characters has to shrink to fit.
    o.boxWidth = 500;
    o.startTime = QStringLiteral("2026-12-14 00:00:00");
    o.endTime = QStringLiteral("2026-12-14 23:59:59");
    auto* filterBox = new FilterBox(o);
    place(filterBox);
    QApplication::processEvents();
    FilterTimeRange* range = filterBox->timeRange();
    for (QLineEdit* field : {range->startField(), range->endField()}) {
        SCOPED_TRACE(field->text().toStdString());
        // Measured with the font the field really uses, so the check passes only if the whole text
        // fits at that size.
        EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(field->text()), field->width());
    }
}
