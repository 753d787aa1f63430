/*
 * Opens the offline dialogs over a plain page in a real window and checks their text, buttons,
 * callbacks and closing. OfflineDialogTool shows a dialog, the fixture's open() lists the visible
 * ones, and a click on a button then has to run the matching callback and take that dialog alone
 * off the screen. No simulator is needed, as the page is an empty widget.
 */
#include "LoginSimFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/offline/OfflineDialog.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using login::OfflineDialog;
using login::OfflineDialogTool;
using login::OfflineDialogType;

namespace offlinedialogtest {

class OfflineDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        // Points the global navigator at this test's window; TearDown sets it back to null once
        // the window is gone.
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        page = new QWidget;
        window->navigator()->push(page);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        kit::Navigator::setGlobal(nullptr);
    }
    std::vector<OfflineDialog*> open() const
    {
        // Those still on the screen (a closed one is deleted later).
        std::vector<OfflineDialog*> shown;
        for (auto* d : window->findChildren<OfflineDialog*>())
            if (d->isVisible())
                shown.push_back(d);
        return shown;
    }

    std::unique_ptr<kit::MainWindow> window;
    QWidget* page = nullptr;
};

TEST_F(OfflineDialogTest, EachKindShowsItsTextAndRunsItsCallbackAfterClosing)
{
    enum class Press { submit, cancel };
    struct Case {
        const char* name;
        OfflineDialogType type;
        QString text;
        bool hasCancel;
        Press press;
        const char* ran;
    };
    const Case cases[] = {
        {"useOffline 确定", OfflineDialogType::useOffline, QStringLiteral("无网络连接，是否使用离线收银"), true, Press::submit, "submit"},
        {"useOffline 取消", OfflineDialogType::useOffline, QStringLiteral("无网络连接，是否使用离线收银"), true, Press::cancel, "cancel"},
        {"onlineBill", OfflineDialogType::onlineBill, QStringLiteral("网络已恢复\n可手动同步离线单据到系统"), false, Press::submit,
         "submit"},
        {"syncBill", OfflineDialogType::syncBill, QStringLiteral("已保存为离线单据，网络恢复后\n可手动同步到系统"), false,
         Press::submit, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ran;
        bool closedFirst = false;
        const auto callback = [&](const char* which) {
            // which is copied because it is a parameter of the outer lambda and gone when the
            // callback runs. ran and closedFirst are references to this round's locals.
            return [&, which] {
                ran = which;
                // Looks at the screen from inside the callback, which records the order: the
                // dialog has to be hidden before its callback runs.
                closedFirst = open().empty();
            };
        };
        switch (c.type) {
        case OfflineDialogType::useOffline:
            OfflineDialogTool::instance().showOfflineDialog(page, callback("cancel"), callback("submit"));
            break;
        case OfflineDialogType::onlineBill:
            OfflineDialogTool::instance().showOnlineBillDialog(page, callback("submit"));
            break;
        case OfflineDialogType::syncBill:
            // This kind takes no callback, so ran stays empty and the order check below is
            // skipped.
            OfflineDialogTool::showSyncBillDialog(page);
            break;
        }
        ASSERT_EQ(open().size(), 1u);
        auto* dialog = open().front();
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("offlineText"))->text(), c.text);
        EXPECT_EQ(dialog->cancelButton() != nullptr, c.hasCancel);
        QTest::mouseClick(c.press == Press::submit ? static_cast<QWidget*>(dialog->submitButton()) : dialog->cancelButton(),
                          Qt::LeftButton);
        // Checked straight after the click with no waiting, so the callback has to run within the
        // click itself.
        EXPECT_EQ(ran, c.ran);
        if (!ran.empty()) {
            EXPECT_TRUE(closedFirst);
        }
        testsupport::waitUntil([&] { return open().empty(); }, 1000);
        EXPECT_TRUE(open().empty());
    }
}

TEST_F(OfflineDialogTest, TwoDialogsStackAndEachClosesOnlyItself)
{
    int answered = 0;
    OfflineDialogTool::instance().showOfflineDialog(page, {}, [&] { ++answered; });
    OfflineDialogTool::instance().showOnlineBillDialog(page, [&] { ++answered; });
    ASSERT_EQ(open().size(), 2u);
    // Held by QPointer, so the check below fails cleanly if closing the second dialog also deletes
    // the first.
    QPointer<OfflineDialog> first = open()[0];
    QTest::mouseClick(open()[1]->submitButton(), Qt::LeftButton);
    testsupport::waitUntil([&] { return open().size() == 1; }, 1000);
    EXPECT_EQ(open().size(), 1u);
    EXPECT_TRUE(first && first->isVisible());
    // Both dialogs count into the same variable, so 1 means that only the clicked one ran its
    // callback.
    EXPECT_EQ(answered, 1);
}

} // namespace offlinedialogtest
