/*
 * Runs the request side's loading dialogs, login prompt, login screen and toasts against a real
 * main window, and reads the outcome from its navigator. The ui object is given no window, only a
 * factory for the login page, so the fixture registers the window's navigator as the global one
 * before a test uses it. A home page at depth 1 is the base that the depth checks count from.
 * Loading dialogs are closed by the number showLoading returned, while the login prompt is a
 * coroutine that ends when it is answered.
 */
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;

namespace {

struct RequestUiFixture : ::testing::Test {
    MainWindow window;
    // The factory makes a label reading "login", which lets a test recognise the login page by its
    // text.
    KitRequestUi ui{[] { return new QLabel(QStringLiteral("login")); }};
    void SetUp() override
    {
        Navigator::setGlobal(window.navigator());
        window.navigator()->push(new QLabel("home"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // Stops at the root page, or earlier when pop() refuses, so a page that will not close
        // cannot hang the teardown.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        settle();
    }
    static void settle()
    {
        // Handling one event can queue another, so a single round may not be enough. No time is
        // waited for, only events already due.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

// The flag is set only after the prompt has ended, so a false flag means it is still waiting. Both
// ui and done must outlive the task.
QCoro::Task<void> awaitReLogin(KitRequestUi& ui, bool* done)
{
    co_await ui.showReLogin(QStringLiteral("您的登录信息已过期，请重新登录"));
    *done = true;
}

} // namespace

TEST_F(RequestUiFixture, EachRequestClosesExactlyItsOwnLoadingDialog)
{
    const int first = ui.showLoading(QStringLiteral("加载中..."));
    const int second = ui.showLoading(QStringLiteral("保存中"));
    EXPECT_NE(first, second);
    // Kept while it is certainly on top, to show later that closing the first dialog left this
    // very widget in place.
    QWidget* secondDialog = window.navigator()->top();
    EXPECT_EQ(ui.openLoadingCount(), 2);
    // The first request ends while the second's dialog is on top.
    ui.closeLoading(first);
    // The closed dialog lay underneath, so the count of open pages drops from 3 to 2 while the top
    // stays the same.
    EXPECT_EQ(window.navigator()->top(), secondDialog);
    EXPECT_EQ(window.navigator()->depth(), 2);
    ui.closeLoading(first); // already closed: ignored
    ui.closeLoading(4711);  // unknown: ignored
    EXPECT_EQ(window.navigator()->depth(), 2);
    auto* body = secondDialog->findChild<ProgressDialog*>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->titleLabel()->text(), "保存中");
    // A tap outside does not close a loading dialog.
    QTest::mouseClick(secondDialog->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(window.navigator()->depth(), 2);
    ui.closeLoading(second);
    EXPECT_EQ(window.navigator()->depth(), 1);
    EXPECT_EQ(ui.openLoadingCount(), 0);
}

TEST_F(RequestUiFixture, ReLoginEndsOnlyByItsButton)
{
    bool done = false;
    auto task = awaitReLogin(ui, &done);
    // The coroutine runs up to its first suspension before the call returns, so the prompt is
    // already on the stack.
    QWidget* dialog = window.navigator()->top();
    auto* title = dialog->findChild<QLabel*>("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("plainText").toString(), "重新登录");
    QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Lets events queued by the tap and the Escape key run first; otherwise the flag could be
    // false merely because nothing had been handled yet.
    settle();
    EXPECT_FALSE(done);
    auto* ok = dialog->findChild<QAbstractButton*>("action0");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "确定");
    QTest::mouseClick(ok, Qt::LeftButton);
    settle();
    EXPECT_TRUE(done);
}

TEST_F(RequestUiFixture, TheLoginScreenReplacesTheWholeStack)
{
    window.navigator()->push(new QLabel("sale"));
    ui.showLoading(QStringLiteral("加载中..."));
    ui.showLoginScreen();
    // Home, the sale page and the loading dialog made a depth of 3; one page is left.
    EXPECT_EQ(window.navigator()->depth(), 1);
    auto* page = qobject_cast<QLabel*>(window.navigator()->topPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(), "login");
}

TEST_F(RequestUiFixture, ToastsGoOverTheNavigatorsWindow)
{
    ui.showToast(QStringLiteral("网络连接失败"));
    auto toasts = window.findChildren<ZeltoToastView*>();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0]->spec().message, "网络连接失败");

    // A server's message of 20 MB: the toast shows its start, marked as cut.
    ui.showToast(QString(20 * 1000 * 1000, QLatin1Char('x')));
    toasts = window.findChildren<ZeltoToastView*>();
    ASSERT_EQ(toasts.size(), 2);
    // The first toast is still there, so the long one is picked by its first letter and not by its
    // place in the list.
    const QString shown = toasts[0]->spec().message.startsWith('x') ? toasts[0]->spec().message : toasts[1]->spec().message;
    // 400 characters of the 20 million remain, and the ellipsis comes on top of them, 401 in all.
    EXPECT_EQ(shown, QString(400, QLatin1Char('x')) + QStringLiteral("…"));
}
