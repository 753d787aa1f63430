#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <QCoro/QCoroTask>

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
    EXPECT_EQ(QCoro::waitFor(dialog).toInt(), 7);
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
    EXPECT_FALSE(QCoro::waitFor(dialog).isValid());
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
