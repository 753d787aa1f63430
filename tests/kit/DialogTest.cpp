/*
 * Opens dialogs over a page in a shown window, answers or dismisses them with synthetic mouse and
 * key events, and checks what their awaiters receive. The small coroutines record and recordVoid
 * await a dialog and write into an Outcome, which the tests then read as plain data. Resumption
 * needs the event loop, so the helpers that tap or press a key call settle afterwards; a test that
 * clicks directly must call it itself. Buttons are looked up in the navigator's top widget, so a
 * lookup has to come after the opening and before the close.
 */
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace kit;

namespace {

// Records what a dialog's future completed with, without a nested loop.
struct Outcome {
    // Needed beside the value: a dialog closed with nothing and a dialog still open both leave the
    // value invalid, and this flag tells them apart.
    bool done = false;
    QVariant value;
};

// Lets queued resumptions of awaiting coroutines run.
void settle()
{
    // Handling one event can queue another, such as the resumption of an outer await, so a single
    // pass could stop halfway. The fixed count keeps the wait bounded.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The task is taken by value, so it lives in this coroutine's frame for as long as it is awaited.
// The Outcome is a bare pointer and must outlive the coroutine.
QCoro::Task<void> record(QCoro::Task<QVariant> task, Outcome* out)
{
    // Written before the flag, so a set flag means that the value is in place.
    out->value = co_await std::move(task);
    out->done = true;
}

// For dialogs whose future carries no value: the Outcome's value stays invalid, and the flag is
// the only thing to check.
QCoro::Task<void> recordVoid(QCoro::Task<void> task, Outcome* out)
{
    co_await std::move(task);
    out->done = true;
}

// Members are destroyed in reverse order, so the outcomes go before the tasks and the window. A
// recording still pending at that point would write into a freed Outcome, which is why TearDown
// finishes them first.
struct DialogFixture : ::testing::Test {
    MainWindow window;
    QWidget* page = new QWidget;
    std::vector<QCoro::Task<void>> tasks;

    void SetUp() override
    {
        ZeltoScreenUtil::resetForTests();
        // The pixel checks, such as a button height of 100, hold for this screen size.
        ScreenAdapter::setup(QSize(1920, 1080));
        Navigator::setGlobal(window.navigator());
        // From here the page is the whole stack, so a depth of 1 means that no dialog is open and
        // 2 means that one is.
        window.navigator()->push(page);
        window.show();
        // A fatal failure in SetUp makes gtest skip the test body, so no test clicks in a window
        // that did not appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Pops down to the page. The loop also ends when a pop returns false, so a refusal cannot make
    // it spin forever.
    void TearDown() override
    {
        // Dialogs still open close now, while whoever awaits them still exists.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        // Gives the recordings their turn to write while the outcomes still exist.
        settle();
    }
    // The Outcome sits behind a unique_ptr, so the returned pointer stays valid when the vector
    // grows and until the fixture goes. Tests look at top() right after this returns, without
    // settling, so show() must already have pushed the dialog.
    Outcome* open(QCoro::Task<QVariant> task)
    {
        auto* out = new Outcome;
        outcomes.emplace_back(out);
        tasks.push_back(record(std::move(task), out));
        return out;
    }
    QWidget* top() const { return window.navigator()->top(); }
    // Action buttons are named by position, action0 being the first; the result is null when there
    // is no such button or when nothing is on top.
    QAbstractButton* action(int i) const { return top()->findChild<QAbstractButton*>(QStringLiteral("action%1").arg(i)); }
    // Counts up until the first index without a button, so it relies on the names running from 0
    // without a gap.
    std::vector<QAbstractButton*> actions() const
    {
        std::vector<QAbstractButton*> out;
        for (int i = 0; auto* b = action(i); ++i)
            out.push_back(b);
        return out;
    }
    void tap(QAbstractButton* b)
    {
        // A failed assertion here returns from tap alone: the calling test goes on with the dialog
        // untouched.
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // A tap on the barrier, in the window's top-left corner, away from the box.
    void tapBarrier()
    {
        // The dialog's widget is a child of its barrier, so the click goes to the parent and the
        // box does not see it.
        QWidget* barrier = top()->parentWidget();
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
    }
    void pressBack()
    {
        // Escape plays the back key. It is sent straight to the top widget, so the result does not
        // depend on where the focus is.
        QTest::keyClick(top() ? top() : &window, Qt::Key_Escape);
        settle();
    }
    std::vector<std::unique_ptr<Outcome>> outcomes;
};

} // namespace

// The same dialog is shown twice and answered once by each button. The result is the index of the
// tapped button, 0 for the left and 1 for the right, and the matching listener runs once.
TEST_F(DialogFixture, ADescriptionOnlyDialogHasTheDefaultTitleAndActions)
{
    int ok = 0, cancel = 0;
    auto make = [&] {
        ZeltoDialog d(page);
        d.desc = "确定要删除吗?";
        d.okActionListener = [&] { ++ok; };
        d.cancelActionListener = [&] { ++cancel; };
        return d;
    };
    // The ZeltoDialog is a temporary that dies with this statement while the dialog stays open, so
    // whatever the open dialog needs must not live in that object.
    Outcome* first = open(make().show());
    auto* title = top()->findChild<QLabel*>("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("plainText").toString(), "提示");
    // A title above a description is 18 pixels; without a description it is 16, as the title rules
    // below show.
    EXPECT_EQ(title->font().pixelSize(), 18);
    auto buttons = actions();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->text(), "取消");
    EXPECT_EQ(buttons[1]->text(), "确定");
    // In a row the last action is the emphasised one, blue and bold. A column emphasises its first
    // action instead, by colour alone.
    EXPECT_EQ(buttons[1]->property("captionColor").value<QColor>(), QColor::fromRgba(0xFF2288FCu));
    EXPECT_EQ(buttons[1]->property("captionWeight").toInt(), 700);
    EXPECT_EQ(buttons[0]->property("captionColor").value<QColor>(), QColor::fromRgba(0xFF333333u));
    EXPECT_EQ(buttons[0]->height(), 100);
    tap(buttons[0]);
    EXPECT_TRUE(first->done);
    EXPECT_EQ(first->value, QVariant(0));
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(window.navigator()->depth(), 1);

    Outcome* second = open(make().show());
    tap(action(1));
    EXPECT_EQ(second->value, QVariant(1));
    EXPECT_EQ(ok, 1);
}

// The optional title has three states: unset gives the default wording, set but empty removes the
// title line, and any other text is shown as it is.
TEST_F(DialogFixture, TitleRules)
{
    struct Case {
        std::optional<QString> title;
        QString desc;
        QString shown; // empty: no title line
        // Pixel size of the title; it is not read in the case that has no title.
        int size;
    } cases[] = {
        {std::nullopt, "", "提示", 16},
        {QString(), "text", "", 0},
        {QString("标题"), "", "标题", 16},
    };
    for (const Case& c : cases) {
        ZeltoDialog d(page);
        d.title = c.title;
        d.desc = c.desc;
        Outcome* out = open(d.show());
        auto* title = top()->findChild<QLabel*>("title");
        // The label must not exist at all; an empty one would still take up its line.
        if (c.shown.isEmpty()) {
            EXPECT_EQ(title, nullptr);
        } else {
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->property("plainText").toString(), c.shown);
            EXPECT_EQ(title->font().pixelSize(), c.size);
        }
        tapBarrier();
        EXPECT_TRUE(out->done);
        // An invalid value differs from QVariant(0), which is what tapping the left action gives.
        EXPECT_FALSE(out->value.isValid()) << "the barrier closes with nothing";
    }
}

// With auto-close off, a tap only runs the listener, which leaves the closing to the caller. The
// dialog is still open when the test ends, and TearDown pops it.
TEST_F(DialogFixture, WithoutAutoCloseTheListenerRunsAndTheDialogStays)
{
    int ok = 0;
    ZeltoDialog d(page);
    d.isAutoClose = false;
    d.okActionListener = [&] { ++ok; };
    Outcome* out = open(d.show());
    tap(action(1));
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(out->done);
    EXPECT_EQ(window.navigator()->depth(), 2);
}

TEST_F(DialogFixture, NoActionsAndNoDismissalLeavesOnlyTheOpener)
{
    ZeltoDialog d(page);
    d.desc = "同步中";
    // A list that is set but empty means no buttons, whereas leaving the field unset brings the
    // default pair.
    d.actionModels = std::vector<CustomButtonModel>{};
    d.dismissOnTouchOutside = false;
    d.dismissOnBackKeyPress = false;
    // With no button and both dismissals off, the handle is the way left to close the dialog and
    // to choose its result.
    DialogHandle handle = d.showDetached();
    EXPECT_TRUE(actions().empty());
    tapBarrier();
    pressBack();
    EXPECT_TRUE(handle.isOpen());
    handle.close(QStringLiteral("done"));
    EXPECT_FALSE(handle.isOpen());
    Outcome out;
    // The result is asked for only after the close. The Outcome is declared before the task, so it
    // outlives the coroutine that writes to it.
    auto t = record(handle.result(), &out);
    settle();
    EXPECT_EQ(out.value.toString(), "done");
}

// Every holder of a dialog hears how it closed: two that awaited it while it
// was open and one that asks after it closed. The result is shared, not
// handed over to whoever reads it first.
TEST_F(DialogFixture, EveryReaderHearsTheTappedAction)
{
    ZeltoDialog d(page);
    d.desc = "是否删除该商品?";
    const DialogHandle handle = d.showDetached();
    const DialogHandle copy = handle;
    // Both reads start while the dialog is open, one from the handle and one from its copy, so two
    // coroutines wait on the same close.
    Outcome* opener = open(handle.result());
    Outcome* other = open(copy.result());
    tap(action(1));
    Outcome* later = open(handle.result());
    settle();
    const struct {
        const char* who;
        Outcome* out;
    } readers[] = {{"the opener", opener}, {"a copy of its handle", other}, {"a reader after the close", later}};
    for (const auto& r : readers) {
        SCOPED_TRACE(r.who);
        EXPECT_TRUE(r.out->done);
        EXPECT_EQ(r.out->value, QVariant(1));
    }
}

TEST_F(DialogFixture, TheBackKeyClosesWithNothingWhenAllowed)
{
    Outcome* out = open(ZeltoDialog(page).show());
    pressBack();
    EXPECT_TRUE(out->done);
    EXPECT_FALSE(out->value.isValid());
    EXPECT_EQ(window.navigator()->depth(), 1);
}

// Two dialogs are open, so the depth is 3. Closing the lower one must take it from under the upper
// one rather than pop the top, which leaves 2.
TEST_F(DialogFixture, AnOpenerClosesExactlyItsOwnDialog)
{
    ZeltoDialog loading(page);
    loading.isShowProgress = true;
    loading.dismissOnTouchOutside = false;
    DialogHandle first = loading.showDetached();
    Outcome* above = open(ZeltoDialog(page).show());
    first.close();
    EXPECT_FALSE(first.isOpen());
    EXPECT_FALSE(above->done) << "the dialog on top stays";
    EXPECT_EQ(window.navigator()->depth(), 2);
    // A second close that simply popped the top would take the other dialog away, and the depth
    // would drop to 1.
    first.close(); // closing twice does nothing
    EXPECT_EQ(window.navigator()->depth(), 2);
}

TEST_F(DialogFixture, FourActionsStandInAColumnWithTheFirstBlue)
{
    std::vector<int> multi;
    int ok = 0;
    ZeltoDialog d(page);
    // The first model asks for weight 700 on purpose: the check for 400 further down shows that a
    // column ignores it.
    d.actionModels = std::vector<CustomButtonModel>{{"一", 700}, {"二", 400}, {"三", 400}, {"四", 400}};
    d.onMultiActionListener = [&](int i) { multi.push_back(i); };
    d.okActionListener = [&] { ++ok; };
    Outcome* out = open(d.show());
    auto buttons = actions();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0]->x(), buttons[1]->x());
    EXPECT_GT(buttons[1]->y(), buttons[0]->y());
    EXPECT_EQ(buttons[0]->property("captionColor").value<QColor>(), QColor::fromRgba(0xFF2288FCu));
    EXPECT_EQ(buttons[3]->property("captionColor").value<QColor>(), QColor::fromRgba(0xFF333333u));
    EXPECT_EQ(buttons[0]->property("captionWeight").toInt(), 400) << "a column uses the normal weight";
    // The third button has index 2, which both the multi-action listener and the result carry;
    // okActionListener stays silent.
    tap(buttons[2]);
    EXPECT_EQ(multi, std::vector<int>{2});
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(out->value, QVariant(2));
}

TEST_F(DialogFixture, ALongPressOnTheTitleCopiesIt)
{
    open(ZeltoDialog(page).show());
    auto* title = top()->findChild<QLabel*>("title");
    ASSERT_NE(title, nullptr);
    // Emptied first, so that any text found later must come from the long press.
    QApplication::clipboard()->clear();
    // Pressed without a release: the wait that follows runs the event loop while the button is
    // down, so the long press can complete.
    QTest::mousePress(title, Qt::LeftButton);
    // Held until the long press has copied.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->text().isEmpty(); }, 5000));
    QTest::mouseRelease(title, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "提示");
    auto toasts = window.findChildren<ZeltoToastView*>();
    // Exactly one toast, so one long press reports one copy.
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0]->spec().message, "复制成功");
}

TEST_F(DialogFixture, TheLoadingBody)
{
    // Built without a parent and outside any dialog, so the test deletes it itself. An empty title
    // gives no label and the plain 140 by 140 box.
    auto* bare = new ProgressDialog(QString());
    EXPECT_EQ(bare->titleLabel(), nullptr);
    EXPECT_EQ(bare->size(), QSize(140, 140));
    EXPECT_EQ(bare->picture()->size(), QSize(100, 50));
    delete bare;

    ZeltoDialog d(page);
    d.isShowProgress = true;
    DialogHandle h = d.showDetached();
    auto* body = top()->findChild<ProgressDialog*>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->titleLabel(), nullptr);
    // Nobody set this text: inside a dialog the progress body falls back to a default wording
    // instead of going without a label.
    EXPECT_EQ(body->titleLabel()->text(), "加载中...");
    h.close();
}

// Two numberings meet here: the dialog's result is the button's index, 0 for the only button,
// while the listener is told 1. Code that reads one must not expect the number of the other.
TEST_F(DialogFixture, TheOneButtonAlertClosesWithZeroAndReportsOne)
{
    std::vector<int> heard;
    AlertDialogOptions o;
    o.content = "没有配置账户";
    o.onActionListener = [&](int i) { heard.push_back(i); };
    Outcome* out = open(DialogUtil::showAlertDialog(page, o));
    EXPECT_EQ(top()->findChild<QLabel*>("title"), nullptr);
    auto* desc = top()->findChild<QLabel*>("desc");
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->property("plainText").toString(), "没有配置账户");
    auto buttons = actions();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->text(), "确定");
    EXPECT_EQ(buttons[0]->property("captionColor").value<QColor>(), QColor::fromRgba(0xFF2288FCu));
    tap(buttons[0]);
    EXPECT_EQ(out->value, QVariant(0));
    EXPECT_EQ(heard, std::vector<int>{1});
}

// Index 0 runs cancelCallback and index 1 runs confirmCallback, whatever the labels say. Here the
// first label is 续费, so tapping it counts as a cancel, and tapping 取消 counts as a confirm.
TEST_F(DialogFixture, TheConfirmDialogMapsIndexesNotLabels)
{
    int confirm = 0, cancel = 0;
    auto show = [&] {
        ConfirmDialogOptions o;
        o.title = "该会员已过期";
        o.content = "是否续费?";
        o.confirmCallback = [&] { ++confirm; };
        o.cancelCallback = [&] { ++cancel; };
        return open(DialogUtil::showConfirmDialog(page, {"续费", "取消"}, o));
    };
    Outcome* renew = show();
    EXPECT_EQ(action(1)->property("captionColor").value<QColor>(), QColor::fromRgba(0xFF2288FCu));
    tap(action(0));
    EXPECT_EQ(renew->value, QVariant(0));
    EXPECT_EQ(cancel, 1);
    Outcome* no = show();
    tap(action(1));
    EXPECT_EQ(no->value, QVariant(1));
    EXPECT_EQ(confirm, 1);
    Outcome* away = show();
    tapBarrier();
    EXPECT_TRUE(away->done);
    EXPECT_FALSE(away->value.isValid());
    // The count is still the 2 from the earlier taps, so the barrier ran neither callback.
    EXPECT_EQ(confirm + cancel, 2);
}

TEST_F(DialogFixture, PosAlertDialogButtonsAndDismissal)
{
    struct Case {
        bool showCancel;
        std::optional<QString> button1Text;
        QString submitText;
    } cases[] = {{true, std::nullopt, "确定"}, {false, QString("继续"), "继续"}};
    for (const Case& c : cases) {
        PosAlertOptions o;
        o.showCancel = c.showCancel;
        o.button1Text = c.button1Text;
        Outcome out;
        // The task and its Outcome are local to one turn of the loop, so the box has to be closed
        // before the turn ends.
        auto t = recordVoid(ZeltoPosAlertDialog::showAlertDialog(page, QString("删除该商品?"), o), &out);
        auto* box = top()->findChild<ZeltoPosAlertDialog*>();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->heading(), nullptr);
        EXPECT_EQ(box->submitButton()->caption(), c.submitText);
        EXPECT_EQ(box->cancelButton() != nullptr, c.showCancel);
        // The buttons stand at the right end, the submit button first.
        QWidget* last = box->cancelButton() ? box->cancelButton() : box->submitButton();
        // The last button's right edge, translated into the box's coordinates, must lie in the
        // rightmost fifth of the box.
        EXPECT_GT(last->mapTo(box, QPoint(last->width(), 0)).x(), box->width() * 0.8);
        if (box->cancelButton()) {
            EXPECT_GT(box->cancelButton()->x(), box->submitButton()->x());
        }
        QTest::mouseClick(box->submitButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(out.done);
        EXPECT_EQ(window.navigator()->depth(), 1);
    }
}

TEST_F(DialogFixture, PosAlertDialogCallbacks)
{
    int submitted = 0, cancelled = 0;
    PosAlertOptions o;
    // Submitting now runs the callback and leaves the box open, so the test closes it by the
    // barrier.
    o.autoAfterSubmit = false;
    o.onSubmitCallBack = [&] { ++submitted; };
    o.onCancelCallBack = [&] { ++cancelled; };
    Outcome out;
    auto t = recordVoid(ZeltoPosAlertDialog::showAlertDialog(page, QString("x"), o), &out);
    auto* box = top()->findChild<ZeltoPosAlertDialog*>();
    QTest::mouseClick(box->submitButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(submitted, 1);
    EXPECT_FALSE(out.done) << "the callback is expected to close it";
    tapBarrier();
    EXPECT_TRUE(out.done);
    EXPECT_EQ(cancelled, 0) << "a tap outside calls no callback";

    // The same options are reused with the barrier switched off. The cancel button still closes
    // the box by itself, although autoAfterSubmit is still false.
    o.dismissOnTouchOutside = false;
    Outcome stays;
    auto t2 = recordVoid(ZeltoPosAlertDialog::showAlertDialog(page, QString("y"), o), &stays);
    tapBarrier();
    EXPECT_FALSE(stays.done);
    // Looked up again because the earlier pointer belongs to the first box, which has closed.
    box = top()->findChild<ZeltoPosAlertDialog*>();
    QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(stays.done);
}

TEST_F(DialogFixture, PosAlertDialogShowsAtMostAHundredLines)
{
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QString::number(i);
    Outcome out;
    auto t = recordVoid(ZeltoPosAlertDialog::showAlertDialog(page, lines.join('\n')), &out);
    auto* box = top()->findChild<ZeltoPosAlertDialog*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->messageLabel()->options().maxLines, 100);
    EXPECT_TRUE(box->messageLabel()->isExpansion());
    // The lines are short numbers that do not wrap, so the height depends on the line count alone:
    // doubling the width must not let more of the 120 lines in.
    EXPECT_EQ(box->messageLabel()->heightForWidth(box->messageLabel()->width()),
              box->messageLabel()->heightForWidth(box->messageLabel()->width() * 2))
        << "the first 100 lines whatever the width";
    tapBarrier();
    EXPECT_TRUE(out.done);
}
