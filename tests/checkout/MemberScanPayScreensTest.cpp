// A stored-value recharge paid by scan on the real screens against the
// simulator: the recharge page's "确认充值" opens the member payment page,
// its confirm key the real payment-code dialog; a paid code records the
// recharge and closes the page, a pending one shows the real waiting dialog
// first. A payment that went through but whose recharge was refused is not
// lost by the back arrow: leaving asks, and the outside number is logged.
#include "SimFixture.h"

#include "DemoStore.h"
#include "ScanPayScreens.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/ScanPayDialogs.h"
#include "checkout/SettlementKeypad.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/MemberPageOpeners.h"
#include "member/MemberPaymentOpener.h"
#include "member/VipModel.h"
#include "member/VipRechargePage.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using member::recharge::VipRechargePage;

namespace {

void tapMemberPayButton(QAbstractButton* b)
{
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    QApplication::processEvents();
}

// The lines the member payment logs.
QStringList& memberPaymentLog()
{
    static QStringList lines;
    return lines;
}

void keepMemberPaymentLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "till.checkout.memberpayment")
        memberPaymentLog() << text;
}

} // namespace

class MemberScanPayScreensTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        testsupport::saveDemoStore({testsupport::demoPayway("1", "PW1", 0, "现金"),
                                    testsupport::demoPayway("3", "PW3", 2, "聚合支付")});
        checkout::installMemberOpeners();
        window.navigator()->push(new QLabel("home"));
        window.resize(1400, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        memberPaymentLog().clear();
        previousHandler = qInstallMessageHandler(keepMemberPaymentLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        member::memberPaymentOpener() = {};
        member::memberPageOpeners() = {};
        while (window.navigator()->depth() > 1)
            window.navigator()->pop();
        QApplication::processEvents();
        SimTest::TearDown();
    }

    // The recharge of 100 for 王芳, confirmed on the recharge page.
    void rechargeHundred()
    {
        auto r = run(member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, QStringLiteral("950001"),
                                                                          QStringLiteral("300001")));
        ASSERT_TRUE(r.ok() && r.value());
        member::recharge::RechargeDisplay quiet;
        rechargePage = new VipRechargePage(*r.value(), quiet);
        window.navigator()->push(rechargePage);
        rechargePage->ensureBuilt();
        ASSERT_TRUE(waitUntil([&] { return rechargePage->state().visible().size() == 4; }));
        tapMemberPayButton(rechargePage->quickKey(false, 0));
        tapMemberPayButton(buttonShown(QStringLiteral("确认充值")));
        ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; }));
        paymentPage()->ensureBuilt();
    }
    checkout::MemberPaymentPage* paymentPage()
    {
        return qobject_cast<checkout::MemberPaymentPage*>(window.navigator()->topPage());
    }
    void confirmAndScan(const QString& code)
    {
        tapMemberPayButton(paymentPage()->panel()->keypad()->key(QStringLiteral("确定")));
        ASSERT_TRUE(testsupport::scanPaymentCode(&window, code)) << "no payment-code dialog";
    }
    QAbstractButton* buttonShown(const QString& text) { return testsupport::buttonShown(&window, text); }
    size_t recharges() { return sim().requestsTo("/sale/member/vipRecharge/recharge").size(); }

    kit::MainWindow window;
    VipRechargePage* rechargePage = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(MemberScanPayScreensTest, ARechargePaidByScanIsRecordedAndThePageCloses)
{
    struct Case {
        const char* code;
        bool waits; // pending first: the waiting dialog shows while it is asked about
    };
    for (const Case c : {Case{"13456789011", false}, Case{"13456789019", true}}) {
        SCOPED_TRACE(c.code);
        const size_t before = recharges();
        if (c.waits)
            sim().setFault("/sale/shopsale/bill/queryPayStatus", testsupport::lateAnswer(1500));
        rechargeHundred();
        ASSERT_TRUE(paymentPage()->payment().lines()[1].isSelected); // the scan way carries the amount
        confirmAndScan(QString::fromLatin1(c.code));
        if (c.waits) {
            EXPECT_TRUE(waitUntil([&] { return testsupport::paymentWaitingOpen(&window, window.navigator()); }))
                << "no waiting dialog while the payment is asked about";
        }
        ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }, 10000))
            << "the payment page did not close";
        ASSERT_EQ(recharges(), before + 1);
        const core::Json posted = sim().requestsTo("/sale/member/vipRecharge/recharge").back().json();
        EXPECT_EQ(posted["rechargeMoney"], 100);
        ASSERT_EQ(posted["payment"].size(), 1u);
        EXPECT_EQ(posted["payment"][0]["paywayType"], 2);
        EXPECT_TRUE(posted["payment"][0]["outNo"].is_string()); // the outside payment's number
        window.navigator()->pop();
        QApplication::processEvents();
    }
}

TEST_F(MemberScanPayScreensTest, LeavingAPaidButUnsavedScanAsksAndIsLogged)
{
    rechargeHundred();
    sim().setFault("/sale/member/vipRecharge/recharge", {500, R"({"code":500,"message":"充值失败","data":null})", 0, -1});
    confirmAndScan(QStringLiteral("13456789011"));
    ASSERT_TRUE(waitUntil([&] { return recharges() == 1 && !paymentPage()->payment().busy(); }));
    checkout::MemberPaymentPage* page = paymentPage();
    ASSERT_TRUE(page->payment().paidUnsaved());
    const QString outNo = page->payment().paidOutNo();
    ASSERT_FALSE(outNo.isEmpty());

    // "←", then "取消": the page stays with its paid line.
    tapMemberPayButton(page->backButton());
    tapMemberPayButton(buttonShown(QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->top() == page; }));
    EXPECT_EQ(paymentPage(), page);
    EXPECT_TRUE(memberPaymentLog().isEmpty());

    // "←", then "离开": the page goes, and the log says what was left behind.
    tapMemberPayButton(page->backButton());
    tapMemberPayButton(buttonShown(QStringLiteral("离开")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    ASSERT_EQ(memberPaymentLog().size(), 1);
    EXPECT_TRUE(memberPaymentLog()[0].contains(outNo));
    EXPECT_TRUE(memberPaymentLog()[0].contains(QStringLiteral("zhangsan")));
    EXPECT_EQ(recharges(), 1u);
}
