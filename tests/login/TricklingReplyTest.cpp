// The login and the information sync against a back end whose answer
// trickles in a byte at a time and never ends: the cashier who leaves the
// wait (the back key on the spinner, "取消" in the sync) is free at once,
// the next press starts afresh, and the answer left behind changes nothing.
#include "LoginWindowFixture.h"

#include "kit/dialogs/KitRequestUi.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/LoginPage.h"
#include "login/LoginSelectTab.h"
#include "login/StoreSelector.h"
#include "login/TapLabel.h"
#include "login/sync/InfoSyncDialog.h"
#include "login/sync/InfoSyncRun.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace logintest;
using login::SyncInfoType;

namespace {

// An answer that never ends, one byte every `gapMs`; `sent` follows it.
backendsim::Fault trickling(int gapMs, std::shared_ptr<backendsim::ChunkedSend> sent)
{
    backendsim::Fault f{200, R"({"code":200,"data":{)"};
    f.trickleMs = gapMs;
    f.chunkedSend = std::move(sent);
    return f;
}

void settleEvents(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// The till's window with the kit's own request UI: spinners and toasts as
// the cashier sees them.
class TricklingScreenTest : public LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        kitUi = std::make_unique<kit::KitRequestUi>(std::function<QWidget*()>{}, window->navigator());
        backend::setRequestUi(kitUi.get());
    }
    void TearDown() override
    {
        backend::setRequestUi(nullptr);
        kitUi.reset();
        LoginWindowTest::TearDown();
    }
    void show(QWidget* page)
    {
        window->navigator()->push(page);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settleEvents();
    }
    QWidget* top() const { return window->navigator()->top(); }
    // A logged-in till with its store saved and a page shown to sync from
    // (`syncFrom`); the sync's stall shortened to `stallMs`, on the run's
    // own timer.
    void showSyncPage(int stallMs)
    {
        loginAs();
        settings::StoreInfo saved;
        saved.otypeId = QStringLiteral("300001");
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(saved)));
        login::InfoSyncRun::setDefaultStallMsForTests(stallMs);
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(10);
        syncFrom = new QWidget;
        show(syncFrom);
    }

    std::unique_ptr<kit::KitRequestUi> kitUi;
    QWidget* syncFrom = nullptr;
};

} // namespace

TEST_F(TricklingScreenTest, ALoginLeftAtItsSpinnerLetsTheNextLoginGo)
{
    QWidget* home = nullptr;
    login::setHomePageFactory([&home] { return home = new QWidget; });
    auto* page = new login::LoginPage;
    show(page);
    page->tab()->passwordItem()->tapped();
    // Key events cannot spell the company's Chinese name: it is put in as
    // the on-screen input would.
    page->companyEdit()->setFocus();
    page->companyEdit()->insert(QStringLiteral("演示超市"));
    QTest::keyClicks(page->userEdit(), QStringLiteral("zhangsan"));
    QTest::keyClicks(page->pwdEdit(), QStringLiteral("demo123"));
    QTest::mouseClick(page->privacyBox(), Qt::LeftButton);
    settleEvents();
    ASSERT_TRUE(page->form()->privacyCheck);

    auto first = std::make_shared<backendsim::ChunkedSend>();
    backendsim::Fault f = trickling(200, first);
    f.times = 1;
    sim().setFault("/app/login", f);
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return kitUi->openLoadingCount() == 1 && first->bytes.load() > 1; }));

    // The back key on the spinner.
    QTest::keyClick(top(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !page->sequence()->running(); }, 3000)) << "the first login still holds 登录";
    EXPECT_TRUE(waitUntil([&] { return first->over.load(); }, 5000)) << "the left login kept its connection";

    // The next press logs in, as far as the store choice.
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<login::StoreSelector*>() != nullptr; }));
    EXPECT_EQ(requestsTo("/app/login"), 2u);
    login::setHomePageFactory({});
}

// "取消" appears once the store step has gone the (shortened) while without
// progress; it fails that step, the run goes on, and the retry then closes
// the dialog.
TEST_F(TricklingScreenTest, ASyncStepWithoutProgressOffersCancelAndTheRunGoesOn)
{
    showSyncPage(400);
    ASSERT_FALSE(HasFatalFailure());

    const std::string storeRoute = "/sale/shopsale/store/getUsingFullStoreInfo";
    auto sent = std::make_shared<backendsim::ChunkedSend>();
    backendsim::Fault f = trickling(100, sent);
    f.times = 1;
    sim().setFault(storeRoute, f);
    auto answer = login::showInfoSyncDialog(syncFrom, {SyncInfoType::storeInfo, SyncInfoType::permissionConfig});
    // Held by QPointer: the dialog may close under a failing test.
    QPointer<login::InfoSyncDialog> dialog;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<login::InfoSyncDialog*>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->cancelButton()->isVisible(); }, 10000))
        << "no way out of a stalled step";
    EXPECT_GT(sent->bytes.load(), 1) << "the answer was on its way";
    EXPECT_FALSE(dialog->backButton()->isVisible());
    // The back key stays off: the buttons are the way out.
    QTest::keyClick(top(), Qt::Key_Escape);
    settleEvents();
    ASSERT_TRUE(dialog) << "the back key closed the sync dialog";
    ASSERT_EQ(window->findChild<login::InfoSyncDialog*>(), dialog.data());

    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->retryButton()->isVisible(); }, 10000))
        << (dialog ? "no retry after the step was left" : "leaving the step closed the sync dialog");
    const QString log = dialog->log()->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("门店资料和设置同步失败。已取消"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("职员权限和系统配置同步完成。"))) << log.toStdString();
    EXPECT_FALSE(dialog->cancelButton()->isVisible());
    EXPECT_TRUE(dialog->backButton()->isVisible());

    // The retry asks afresh and, everything done, the dialog closes itself.
    QTest::mouseClick(dialog->retryButton(), Qt::LeftButton);
    EXPECT_EQ(testsupport::waitFor(std::move(answer)), login::SyncAnswer::Closed);
    EXPECT_EQ(requestsTo(storeRoute), 2u);
    const auto store = settings::SpTool::getStoreInfo();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->getFullname().isEmpty());
}

// The store step's answer comes whole, but only after the cashier left the
// step: nothing of it is kept, and the retry keeps what the back end
// answers then.
TEST_F(TricklingScreenTest, AnAnswerThatComesAfterItsStepWasLeftIsNotKept)
{
    showSyncPage(300);
    ASSERT_FALSE(HasFatalFailure());

    const std::string storeRoute = "/sale/shopsale/store/getUsingFullStoreInfo";
    const QString lateName = QStringLiteral("迟到的门店");
    const std::string lateBody = R"({"code":200,"data":{"otypeId":"300001","fullname":"迟到的门店"}})";
    auto sent = std::make_shared<backendsim::ChunkedSend>();
    backendsim::Fault late = trickling(15, sent);
    late.body = lateBody;
    late.trickleBytes = static_cast<long long>(lateBody.size());
    late.times = 1;
    sim().setFault(storeRoute, late);
    auto answer = login::showInfoSyncDialog(syncFrom, {SyncInfoType::storeInfo});
    // Held by QPointer: the dialog may close under a failing test.
    QPointer<login::InfoSyncDialog> dialog;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<login::InfoSyncDialog*>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->cancelButton()->isVisible(); }, 10000))
        << "no way out of a stalled step";
    ASSERT_FALSE(sent->over.load()) << "the answer came before the step was left";
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->retryButton()->isVisible(); }, 10000))
        << (dialog ? "no retry after the step was left" : "leaving the step closed the sync dialog");

    // The whole answer reaches the till, and the till reads it to its end.
    ASSERT_TRUE(waitUntil([&] { return sent->over.load(); }, 20000));
    EXPECT_EQ(sent->bytes.load(), static_cast<long long>(lateBody.size())) << "the till hung up on the answer";
    settleEvents(50);
    QTest::qWait(300);
    auto kept = settings::SpTool::getStoreInfo();
    ASSERT_TRUE(kept);
    EXPECT_NE(kept->getFullname(), lateName);

    ASSERT_TRUE(dialog) << "the late answer closed the sync dialog";
    QTest::mouseClick(dialog->retryButton(), Qt::LeftButton);
    EXPECT_EQ(testsupport::waitFor(std::move(answer)), login::SyncAnswer::Closed);
    EXPECT_EQ(requestsTo(storeRoute), 2u);
    kept = settings::SpTool::getStoreInfo();
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->getFullname().isEmpty());
    EXPECT_NE(kept->getFullname(), lateName);
}
