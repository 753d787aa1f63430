// A list dialog over a long list: it builds the rows in sight only, and a row
// is still chosen by a click, after the keys or the scroll bar moved the list.
#include "TestSupport.h"
#include "kit/lists/LazyRowList.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/widgets/TapArea.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// Each row closes the dialog with its own index, so the value the shown task yields tells which
// row took the click.
class RowsDialog : public BaseCommonDialog, public ListAndListTitleMixin {
public:
    explicit RowsDialog(int count)
        : count_(count)
    {
    }

protected:
    double dialogWidth() const override { return 560; }
    double dialogHeight() const override { return 600; }
    QString title() const override { return QStringLiteral("选择会员"); }
    QWidget* buildContent() override { return buildListContent(); }
    QStringList listTitles() const override { return {QStringLiteral("手机号")}; }
    int itemCount() const override { return count_; }
    QWidget* buildListItem(int index) override
    {
        // The index is captured by value, so a click answers for the index this row was built for,
        // wherever it has been scrolled to.
        auto* row = new TapArea([this, index] { closeDialog(index); });
        // The name is what rowAtTop() climbs to and what the tests count in the widget tree; the
        // property lets them read the index without a click.
        row->setObjectName(QStringLiteral("row"));
        row->setProperty("index", index);
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* label = new QLabel(QStringLiteral("会员%1").arg(index), row);
        label->setFixedHeight(80);
        // The label covers the row, so it lets the mouse through to the TapArea that holds the
        // click action.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
        column->addWidget(makeDivider());
        return row;
    }

private:
    int count_;
};

// The tests declare the host before the dialog's task, so the task is destroyed before the window.
struct LongListHost {
    MainWindow window;
    LongListHost()
    {
        window.navigator()->push(new QLabel("home"));
        window.resize(1000, 800);
        window.show();
    }
};

// The order matters: handling the events may drop rows or close a dialog, and processEvents() by
// itself leaves objects given to deleteLater() alive. Without the second call such widgets would
// still be counted by findChildren() and allWidgets().
void settleLongList()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The row under the top left corner of the list's view.
QWidget* rowAtTop(LazyRowList* list)
{
    // childAt() answers the innermost widget at the point, which may be a part of a row, so the
    // loop climbs until it meets the row itself. The result is null when no row lies there.
    QWidget* w = list->viewport()->childAt(QPoint(4, 4));
    while (w && w->objectName() != QLatin1String("row"))
        w = w->parentWidget();
    return w;
}

// A click that did not close the dialog gives a marker text, so the caller's comparison fails at
// once instead of waiting on a task that nothing completes.
QVariant clickRow(QWidget* row, QCoro::Task<QVariant>& result)
{
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QApplication::processEvents();
    return result.isReady() ? testsupport::waitFor(result) : QVariant(QStringLiteral("<still open>"));
}

} // namespace

TEST(LongListDialogTest, FifteenThousandRowsCostWhatThirtyDo)
{
    // dialogWidgets counts what hangs under the dialog, while allWidgets counts what the whole
    // application gained, so it also catches widgets kept outside the dialog's tree.
    struct Shown {
        int dialogWidgets;
        int allWidgets;
        int builtRows;
    };
    auto open = [](int count) {
        LongListHost host;
        // The window must have settled before the count is taken, or its own late widgets would be
        // charged to the dialog.
        settleLongList();
        const int before = int(QApplication::allWidgets().size());
        auto* dialog = new RowsDialog(count);
        auto result = dialog->show(&host.window);
        settleLongList();
        auto* list = dialog->findChild<LazyRowList*>();
        // An ASSERT macro returns without a value and cannot be used in a lambda that returns
        // Shown, so a missing list is reported here and carried on as -1.
        EXPECT_NE(list, nullptr);
        Shown shown{int(dialog->findChildren<QWidget*>().size()), int(QApplication::allWidgets().size()) - before,
                    list ? int(list->builtRows().size()) : -1};
        dialog->closeDialog();
        settleLongList();
        return shown;
    };
    const Shown thirty = open(30);
    const Shown many = open(15000);
    EXPECT_EQ(many.dialogWidgets, thirty.dialogWidgets);
    EXPECT_EQ(many.allWidgets, thirty.allWidgets);
    EXPECT_EQ(many.builtRows, thirty.builtRows);
    // A screenful and the rows kept around it, never the list.
    EXPECT_LE(many.builtRows, 600 / 82 + 2 * LazyRowList::kOverscan + 2);
    // The bound above is 7 rows (600 / 82 in whole numbers) plus the overscan twice and two more.
    // Zero rows, or the -1 of a missing list, would meet it too, so this line asks for real rows.
    EXPECT_GT(many.builtRows, 0);
}

TEST(LongListDialogTest, MovingTheListKeepsAScreenfulAndItsLastRowIsChosen)
{
    LongListHost host;
    auto* dialog = new RowsDialog(15000);
    auto result = dialog->show(&host.window);
    settleLongList();
    auto* list = dialog->findChild<LazyRowList*>();
    ASSERT_NE(list, nullptr);
    // Counted at the top of the list, where no rows are kept above the view; the later bound
    // allows for those on top of this number.
    const int built = int(list->builtRows().size());
    const int rowHeight = list->rowHeight();
    ASSERT_GT(rowHeight, 0);

    // The keys of the list move it a page at a time; the row then on top is
    // the one a click gives, and the list still holds a screenful.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(list, Qt::Key_PageDown);
    QTest::keyClick(list, Qt::Key_Down);
    // Rows that left the view may still await deletion; they must be gone before the widget tree
    // is compared with the list's own record.
    settleLongList();
    const int top = list->verticalScrollBar()->value();
    ASSERT_GT(top, 20 * rowHeight) << "Page Down moves the list";
    QWidget* row = rowAtTop(list);
    ASSERT_NE(row, nullptr);
    // The 4 is the same offset rowAtTop() looks at. If rows were 82 high and the bar stood at
    // 8210, (8210 + 4) / 82 gives 100, the row that spans 8200 to 8281.
    const int expected = (top + 4) / rowHeight;
    EXPECT_EQ(row->property("index").toInt(), expected);
    // At the top there is nothing above to keep; further down there is.
    EXPECT_LE(int(list->builtRows().size()), built + LazyRowList::kOverscan + 1);
    EXPECT_EQ(int(dialog->findChildren<QWidget*>(QStringLiteral("row")).size()), int(list->builtRows().size()))
        << "rows scrolled away are gone";

    // The scroll bar's end shows the last row; the click gives its index.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settleLongList();
    // Indexes count from 0, so the last of 15000 rows is 14999.
    QWidget* last = list->row(14999);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    // isVisible() also holds for a widget scrolled out of sight, so the row's lower edge is mapped
    // into the viewport to show that the end of the list is really in view.
    EXPECT_TRUE(list->viewport()->rect().contains(last->mapTo(list->viewport(), last->rect().bottomLeft())));
    EXPECT_EQ(clickRow(last, result), QVariant(14999));
}

TEST(LongListDialogTest, AClickAfterTheKeysGivesTheRowOnTop)
{
    LongListHost host;
    auto* dialog = new RowsDialog(15000);
    auto result = dialog->show(&host.window);
    settleLongList();
    auto* list = dialog->findChild<LazyRowList*>();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list, Qt::Key_PageDown);
    settleLongList();
    QWidget* row = rowAtTop(list);
    ASSERT_NE(row, nullptr);
    // Read before the click, because the click closes the dialog and the row may go with it.
    const int index = row->property("index").toInt();
    EXPECT_GT(index, 0);
    EXPECT_EQ(clickRow(row, result), QVariant(index));
}

TEST(LongListDialogTest, AnEmptyListShowsNoRow)
{
    LongListHost host;
    auto* dialog = new RowsDialog(0);
    auto result = dialog->show(&host.window);
    settleLongList();
    auto* list = dialog->findChild<LazyRowList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->builtRows().empty());
    // The content has no height either, so an empty list leaves no blank strip to scroll or tap.
    EXPECT_EQ(list->widget()->height(), 0);
    dialog->closeDialog();
}
