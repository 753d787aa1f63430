#include "TestSupport.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/widgets/PressGuard.h"

#include "WindowInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

using namespace kit;

namespace {

struct BackAsking : QLabel, RouteBackHandler {
    int asked = 0;
    void handleBack() override { ++asked; }
};

QCoro::Task<QVariant> pushAndRecord(QWidget* page, QVariant* out, bool* done)
{
    QVariant v = co_await NavigateUtil::navigateTo(page);
    *out = v;
    *done = true;
    co_return v;
}

} // namespace

TEST(NavigatorTest, PushedPageResultIsAwaitedWithoutNestedLoop)
{
    MainWindow window;
    Navigator::setGlobal(window.navigator());
    window.navigator()->push(new QLabel("home"));
    auto* detail = new QLabel("detail");
    QVariant result;
    bool done = false;
    auto task = pushAndRecord(detail, &result, &done);
    EXPECT_EQ(window.pageStack()->currentWidget(), detail);
    EXPECT_FALSE(done);
    NavigateUtil::pop(QStringLiteral("chosen"));
    EXPECT_TRUE(done);
    EXPECT_EQ(result.toString(), "chosen");
    EXPECT_EQ(window.navigator()->pageCount(), 1);
}

TEST(NavigatorTest, ReplaceCompletesTheReplacedRouteWithoutResult)
{
    MainWindow window;
    Navigator::setGlobal(window.navigator());
    window.navigator()->push(new QLabel("home"));
    QVariant first = "unset";
    bool firstDone = false;
    auto t1 = pushAndRecord(new QLabel("a"), &first, &firstDone);
    auto* b = new QLabel("b");
    auto t2 = NavigateUtil::navigateTo(b, true);
    EXPECT_TRUE(firstDone);
    EXPECT_FALSE(first.isValid());
    EXPECT_EQ(window.navigator()->pageCount(), 2);
    EXPECT_EQ(window.pageStack()->currentWidget(), b);
}

TEST(NavigatorTest, LastPageIsNeverPoppedAndDialogsPopFirst)
{
    MainWindow window;
    auto* nav = window.navigator();
    auto* home = new QLabel("home");
    nav->push(home);
    EXPECT_FALSE(nav->pop());
    auto* box = new QLabel("dialog");
    box->resize(200, 100);
    auto dialog = nav->showDialog(box);
    EXPECT_EQ(nav->top(), box);
    EXPECT_TRUE(nav->pop(7));
    EXPECT_TRUE(dialog.isReady());
    EXPECT_EQ(testsupport::waitFor(dialog).toInt(), 7);
    EXPECT_EQ(nav->top(), home);
}

TEST(NavigatorTest, BackKeyAsksTheRouteHandlerOrPops)
{
    MainWindow window;
    auto* nav = window.navigator();
    nav->push(new QLabel("home"));
    auto* asking = new BackAsking;
    nav->push(asking);
    QTest::keyClick(asking, Qt::Key_Escape);
    EXPECT_EQ(asking->asked, 1);
    EXPECT_EQ(nav->pageCount(), 2);
    auto* plain = new QLabel("plain");
    nav->push(plain);
    QTest::keyClick(plain, Qt::Key_Escape);
    EXPECT_EQ(nav->pageCount(), 2);
}

TEST(NavigatorTest, DismissibleBarrierTapClosesDialogWithoutResult)
{
    MainWindow window;
    window.resize(800, 600);
    window.show();
    auto* nav = window.navigator();
    nav->push(new QLabel("home"));
    auto* box = new QLabel("dialog");
    box->resize(200, 100);
    auto dialog = nav->showDialog(box, DialogOptions{true});
    QWidget* barrier = box->parentWidget();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(dialog.isReady());
    EXPECT_FALSE(testsupport::waitFor(dialog).isValid());
}

TEST(NavigatorTest, ClosingTheWindowReleasesWaitingRoutes)
{
    QVariant result = "unset";
    bool done = false;
    QCoro::Task<QVariant> task;
    {
        MainWindow window;
        Navigator::setGlobal(window.navigator());
        window.navigator()->push(new QLabel("home"));
        task = pushAndRecord(new QLabel("x"), &result, &done);
    }
    EXPECT_TRUE(done);
    EXPECT_FALSE(result.isValid());
}

namespace {

// A screen with a scan field and, in the middle of the window, a button
// that opens a dialog: a search field over a "确定" that fills the rest of
// the box, which the navigator centres in the window, under the button.
class DialogOverScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        Navigator::setGlobal(window.navigator());
        window.resize(800, 600);
        auto* screen = new QWidget;
        auto* column = new QVBoxLayout(screen);
        column->setContentsMargins(0, 0, 0, 0);
        scan = new QLineEdit(screen);
        kit::declareCodes(scan, kit::ScannedCode::typed); // the screen's scan field
        scan->setFixedHeight(40);
        column->addWidget(scan);
        opener = new QPushButton(QStringLiteral("收银"), screen);
        opener->setFixedSize(200, 80);
        opener->setFocusPolicy(Qt::NoFocus);
        column->addWidget(opener, 1, Qt::AlignCenter);
        column->addSpacing(40);
        QObject::connect(opener, &QPushButton::clicked, [this] { openDialog(); });
        window.navigator()->push(screen).then([](const QVariant&) {});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        scan->setFocus();
    }
    void TearDown() override { Navigator::setGlobal(nullptr); }

    QWidget* openDialog()
    {
        auto* box = new QWidget;
        box->resize(400, 300);
        auto* column = new QVBoxLayout(box);
        auto* field = new QLineEdit(box);
        kit::declareCodes(field, kit::ScannedCode::typed); // a search: codes are searched for
        column->addWidget(field);
        auto* button = new QPushButton(QStringLiteral("确定"), box);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(button, 1);
        QObject::connect(button, &QPushButton::clicked, [this] { ++confirmed; });
        search = field;
        confirm = button;
        window.navigator()->showDialog(box).then([](const QVariant&) {});
        return box;
    }

    MainWindow window;
    QLineEdit* scan = nullptr;
    QPushButton* opener = nullptr;
    QPointer<QLineEdit> search;
    QPointer<QPushButton> confirm;
    int confirmed = 0;
};

} // namespace

// Whatever gives the focus up or asks for it behind the dialog, the keys the
// window gets go into the dialog; the screen's field gets none of them.
TEST_F(DialogOverScreen, ADialogOnTopKeepsTheKeyboardFromTheScreenBehindIt)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        // Where the keyboard is then; the search field gets the scanned code
        // when it is there.
        bool inTheSearchField;
    };
    const std::vector<Case> cases{
        {"the screen asks for its scan field", [this] { scan->setFocus(Qt::OtherFocusReason); }, true},
        {"the dialog's field gives the keyboard up", [this] { search->clearFocus(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* box = openDialog();
        search->setFocus();
        c.act();
        QWidget* holder = QApplication::focusWidget();
        EXPECT_EQ(holder, c.inTheSearchField ? static_cast<QWidget*>(search) : box);
        testsupport::scanInto(&window, QStringLiteral("6900000000059"));
        EXPECT_EQ(scan->text(), QString());
        EXPECT_EQ(search->text(), c.inTheSearchField ? QStringLiteral("6900000000059") : QString());
        window.navigator()->pop();
        QApplication::processEvents();
    }
    // With no dialog over it the screen has its field again.
    scan->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), scan);
}

// A dialog over the dialog closes: the keyboard goes back to the field that
// had it in the dialog under it, not to the screen.
TEST_F(DialogOverScreen, TheDialogUnderAClosedOneGetsItsFieldBack)
{
    openDialog();
    QPointer<QLineEdit> under = search;
    under->setFocus();
    openDialog();
    search->setFocus();
    window.navigator()->pop();
    EXPECT_EQ(QApplication::focusWidget(), under.data());
}

// The second click of a fast double click on the button lands where the
// dialog it opened has put "确定": it is not taken, nor is a third click
// of the same run, until the guard time has run on the guard's own timer.
// A tap of its own (after the double-click interval) goes through at once.
TEST_F(DialogOverScreen, TheClicksThatOpenADialogDoNotConfirmIt)
{
    struct Case {
        const char* what;
        std::function<void(testsupport::ClickSequence&)> clicks;
        int confirmed;
    };
    const std::vector<Case> cases{
        {"a double click", [](testsupport::ClickSequence& s) { s.doubleClick(); }, 0},
        {"a triple click",
         [](testsupport::ClickSequence& s) {
             s.doubleClick();
             s.click(90);
         },
         0},
        {"a click, then a tap of its own",
         [](testsupport::ClickSequence& s) {
             s.click();
             s.click(QTest::mouseDoubleClickInterval);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        confirmed = 0;
        {
            testsupport::ClickSequence clicks(opener);
            c.clicks(clicks);
        }
        ASSERT_EQ(window.navigator()->depth(), 2);
        EXPECT_EQ(confirmed, c.confirmed);
        const PressGuard* guard = PressGuard::of(confirm);
        EXPECT_TRUE(guard && guard->guarding()) << "the clicks came after the guard time";
        window.navigator()->pop();
        QApplication::processEvents();
    }

    // The run of clicks goes on after the guard's own timer has ended it.
    confirmed = 0;
    testsupport::ClickSequence clicks(opener);
    clicks.doubleClick();
    EXPECT_EQ(confirmed, 0);
    PressGuard* guard = PressGuard::of(confirm);
    ASSERT_NE(guard, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard->guarding(); }, 5 * PressGuard::kGuardMs));
    clicks.click(90);
    EXPECT_EQ(confirmed, 1);
}
