// A stored-value recharge paid by scan on the real screens against the
// simulator: the recharge page's "确认充值" opens the member payment page,
// its confirm key the real payment-code dialog; a paid code records the
// recharge and closes the page, a pending one shows the real waiting dialog
// first. A payment that went through but whose recharge was refused is not
// lost by the back arrow: leaving asks, and the outside number is logged.
#include "SimFixture.h"

#include "backendsim/Simulator.h"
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

using backendsim::Fault;
using member::recharge::VipRechargePage;

namespace {

settings::StorePayway rechargeWay(const char* id, long long type, const char* name)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(id);
    w.paywayId = QStringLiteral("PW") + QString::fromLatin1(id);
    w.atypeId = QStringLiteral("AT") + QString::fromLatin1(id);
    w.paywayName = QString::fromUtf8(name);
    w.paywayType = type;
    return w;
}

void tapButton(QAbstractButton* b)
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
        settings::StoreCashier cashier;
        cashier.id = QStringLiteral("400001");
        run(settings::SpTool::saveCashierInfo(cashier));
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.fullname = QStringLiteral("演示超市一店");
        store.paywayList = std::vector<settings::StorePayway>{rechargeWay("1", 0, "现金"), rechargeWay("3", 2, "聚合支付")};
        run(settings::SpTool::saveStoreInfo(store));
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
        tapButton(rechargePage->quickKey(false, 0));
        tapButton(buttonShown(QStringLiteral("确认充值")));
        ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; }));
        paymentPage()->ensureBuilt();
    }
    checkout::MemberPaymentPage* paymentPage()
    {
        return qobject_cast<checkout::MemberPaymentPage*>(window.navigator()->topPage());
    }
    void confirmAndScan(const QString& code)
    {
        tapButton(paymentPage()->panel()->keypad()->key(QStringLiteral("确定")));
        checkout::ScannerDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (auto* d : window.findChildren<checkout::ScannerDialog*>())
                if (d->isVisible() && !d->isClosed())
                    dialog = d;
            return dialog != nullptr;
        })) << "no payment-code dialog";
        QTest::keyClicks(dialog->monitor(), code);
        QTest::keyClick(dialog->monitor(), Qt::Key_Return);
    }
    QAbstractButton* buttonShown(const QString& text)
    {
        QAbstractButton* found = nullptr;
        waitUntil([&] {
            for (auto* b : window.findChildren<QAbstractButton*>())
                if (b->text() == text && b->isVisible() && b->isEnabled())
                    found = b;
            return found != nullptr;
        });
        return found;
    }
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
        if (c.waits) {
            Fault late;
            late.answerLate = true;
            late.delayMs = 1500;
            late.times = 1;
            sim().setFault("/sale/shopsale/bill/queryPayStatus", late);
        }
        rechargeHundred();
        ASSERT_TRUE(paymentPage()->payment().lines()[1].isSelected); // the scan way carries the amount
        confirmAndScan(QString::fromLatin1(c.code));
        if (c.waits) {
            EXPECT_TRUE(waitUntil([&] {
                for (auto* d : window.findChildren<checkout::PaymentWaitingDialog*>())
                    if (d->isVisible() && window.navigator()->contains(d))
                        return true;
                return false;
            })) << "no waiting dialog while the payment is asked about";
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
    tapButton(page->backButton());
    tapButton(buttonShown(QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->top() == page; }));
    EXPECT_EQ(paymentPage(), page);
    EXPECT_TRUE(memberPaymentLog().isEmpty());

    // "←", then "离开": the page goes, and the log says what was left behind.
    tapButton(page->backButton());
    tapButton(buttonShown(QStringLiteral("离开")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    ASSERT_EQ(memberPaymentLog().size(), 1);
    EXPECT_TRUE(memberPaymentLog()[0].contains(outNo));
    EXPECT_TRUE(memberPaymentLog()[0].contains(QStringLiteral("zhangsan")));
    EXPECT_EQ(recharges(), 1u);
}
