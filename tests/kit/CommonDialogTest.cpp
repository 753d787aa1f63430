/*
 * Tests the base class for dialogs by deriving two small ones and showing them in a real window.
 * The derived classes supply size, title and content through overridden hooks, which the base uses
 * to build the box. show() returns a result that becomes ready when the dialog closes, and closing
 * by button or by key goes through one hook that a dialog may override to stay open. The list
 * tests measure the laid-out widgets, so events are processed after each show().
 */
#include "TestSupport.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/BaseCommonDialog.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// The public fields steer the overridden hooks. The tests set them before show(), since
// showCloseButton() affects how the dialog is built.
class PlainDialog : public BaseCommonDialog {
public:
    bool closable = true;
    bool ignoreClose = false;
    int closeAsked = 0;

protected:
    double dialogWidth() const override { return 400; }
    double dialogHeight() const override { return 300; }
    QString title() const override { return "数据同步"; }
    bool showCloseButton() const override { return closable; }
    void onCloseButtonClick() override
    {
        // Counted before the decision, so a close that was asked for but ignored can still be
        // seen. Closing happens in the base hook; skipping that call keeps the dialog open.
        ++closeAsked;
        if (!ignoreClose)
            BaseCommonDialog::onCloseButtonClick();
    }
};

class ListDialog : public BaseCommonDialog, public ListAndListTitleMixin {
public:
    QStringList titles;
    std::vector<int> flex;

protected:
    double dialogWidth() const override { return 600; }
    double dialogHeight() const override { return 400; }
    // Hands the content over to the mixin, which builds the list from the title, flex and item
    // hooks below.
    QWidget* buildContent() override { return buildListContent(); }
    QStringList listTitles() const override { return titles; }
    std::vector<int> listColumnFlex() const override { return flex; }
    QMargins listPadding() const override { return {}; }
    int itemCount() const override { return 2; }
    QWidget* buildListItem(int index) override { return new QLabel(QString("row %1").arg(index)); }
};

// The home page gives the dialog something to lie on, and at 1000 by 800 the window is larger than
// either dialog, so their fixed sizes are not squeezed.
struct DialogHost {
    MainWindow window;
    DialogHost()
    {
        window.navigator()->push(new QLabel("home"));
        window.resize(1000, 800);
        window.show();
    }
};

} // namespace

TEST(CommonDialogTest, BoxKeepsItsSizeAndTitleRowHasTheCloseButton)
{
    DialogHost host;
    auto* dialog = new PlainDialog;
    auto result = dialog->show(&host.window);
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), QSize(400, 300));
    EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitle")->text(), "数据同步");
    ASSERT_NE(dialog->closeButton(), nullptr);
    // A click near the corner rather than on the icon in the middle: the whole button area has to
    // take it.
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(result.isReady());
    // Closing with the button yields an invalid value, which is how the caller tells it from an
    // answer.
    EXPECT_FALSE(testsupport::waitFor(result).isValid());
}

TEST(CommonDialogTest, BackKeyOnlyRunsTheCloseHook)
{
    struct Case {
        const char* name;
        bool closable;
        bool ignoreClose;
        bool wantClosed;
    } cases[] = {
        {"default hook closes", true, false, true},
        {"no close button, hook still asked", false, false, true},
        {"hook that does nothing keeps it open", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogHost host;
        auto* dialog = new PlainDialog;
        dialog->closable = c.closable;
        dialog->ignoreClose = c.ignoreClose;
        auto result = dialog->show(&host.window);
        QApplication::processEvents();
        EXPECT_EQ(dialog->closeButton() != nullptr, c.closable);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog->closeAsked, 1);
        // Read directly after the key press, without running the event loop: the result must be
        // ready by then. The navigator must agree, holding the dialog exactly when it was not
        // closed.
        EXPECT_EQ(result.isReady(), c.wantClosed);
        EXPECT_EQ(host.window.navigator()->contains(dialog), !c.wantClosed);
    }
}

TEST(CommonDialogTest, TitledListWeightsTitlesAndOmitsAnEmptyTitleRow)
{
    DialogHost host;
    auto* dialog = new ListDialog;
    dialog->titles = {"商品名称", "序列号"};
    // The weights belong to the titles by position, so the second title must get three times the
    // width of the first.
    dialog->flex = {1, 3};
    auto r1 = dialog->show(&host.window);
    QApplication::processEvents();
    auto* row = dialog->findChild<QWidget*>("listTitleRow");
    ASSERT_NE(row, nullptr);
    const auto labels = row->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[1]->width(), 3 * labels[0]->width());
    auto* list = dialog->findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), row->parentWidget()) << "title row and list share one column";
    // QRect::bottom() is the last row inside the rectangle, so the next widget starts one below: a
    // row with top 0 and height 40 has bottom 39, and the list begins at 40.
    EXPECT_EQ(list->geometry().top(), row->geometry().bottom() + 1) << "the list follows the title row";

    // Neither titles nor weights are set, and an empty title list must leave out the row
    // altogether instead of showing an empty one.
    auto* bare = new ListDialog;
    auto r2 = bare->show(&host.window);
    QApplication::processEvents();
    EXPECT_EQ(bare->findChild<QWidget*>("listTitleRow"), nullptr);
    // Without titles the list starts at the top of the content, its first row first.
    auto* bareList = bare->findChild<QScrollArea*>();
    ASSERT_NE(bareList, nullptr);
    EXPECT_EQ(bareList->geometry().top(), 0);
    EXPECT_EQ(bareList->verticalScrollBar()->value(), 0);
    QLabel* firstRow = nullptr;
    for (auto* label : bareList->widget()->findChildren<QLabel*>())
        if (label->text() == "row 0")
            firstRow = label;
    ASSERT_NE(firstRow, nullptr);
    // Mapped to the viewport rather than to the list's inner widget, so a scroll offset or a gap
    // above the first row would both show up as a value other than 0.
    EXPECT_EQ(firstRow->mapTo(bareList->viewport(), QPoint(0, 0)).y(), 0);
}
