// A cashier's double click on the real member pages against the simulator:
// on the key that opens the payment ("确认充值" of a recharge, "收银" of a
// renewal, "保存" of a paid registration) and on the payment page's "确定",
// with the post answered, and with its answer dropped by the connection
// after the back end booked it (the double click then comes on the page left
// up). Either way one payment page opens, the post goes out once, the back
// end books once, the cash box takes one row and the drawer opens once.
#include "MemberPagesFixture.h"

#include "EscPosDecoder.h"
#include "MemberRecharge.h"
#include "ScanPayScreens.h"
#include "WindowInput.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "kit/pages/SelectDialogs.h"
#include "localdb/PaymentsInFlight.h"
#include "member/VipAddForm.h"
#include "member/VipAddPage.h"
#include "member/VipModel.h"
#include "member/VipRechargePage.h"
#include "settings/PreferenceKeys.h"

#include <QAbstractButton>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

class MemberPaymentDoublePressTest : public MemberPagesTest {
protected:
    void SetUp() override
    {
        MemberPagesTest::SetUp();
        ASSERT_TRUE(printerDir.isValid());
        sinkPath = printerDir.filePath(QStringLiteral("printer.bin"));
        ASSERT_TRUE(run(settings::prefs::save(settings::keys::printerFileSink, sinkPath)));
        // The till's own screen: presses land where the cashier sees the keys.
        window.resize(1920, 1080);
        QApplication::processEvents();
    }

    // A fast double click as the window system delivers it; both clicks
    // reach the button.
    static void doublePress(QAbstractButton* b)
    {
        ASSERT_NE(b, nullptr);
        QSignalSpy clicks(b, &QAbstractButton::clicked);
        testsupport::ClickSequence(b).doubleClick();
        ASSERT_EQ(clicks.size(), 2) << "the double click did not click twice";
    }

    // The recharge of ¥100 for 王芳 chosen on her recharge page: the page,
    // and its confirm key.
    std::pair<QWidget*, QAbstractButton*> recharge()
    {
        auto r = run(member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, QStringLiteral("950001"),
                                                                          QStringLiteral("300001")));
        EXPECT_TRUE(r.ok() && r.value());
        if (!r.ok() || !r.value())
            return {};
        auto* page = new member::recharge::VipRechargePage(*r.value(), quiet);
        window.navigator()->push(page);
        page->ensureBuilt();
        EXPECT_TRUE(waitUntil([&] { return page->state().visible().size() == 4; }));
        testsupport::press(page->quickKey(false, 0));
        return {page, testsupport::buttonShown(&window, QStringLiteral("确认充值"))};
    }
    // The renewal of 王芳 on its first rule: the page, and "收银".
    std::pair<QWidget*, QAbstractButton*> renewal()
    {
        QWidget* levels = openRenewal();
        return {levels, levels ? testsupport::buttonShown(&window, QStringLiteral("收银")) : nullptr};
    }
    // A new paid member's form with its phone filled in: the form, and "保存".
    std::pair<QWidget*, QAbstractButton*> registration(const QString& phone)
    {
        registrationClosed = member::VipAddPage::open(window.navigator()->top(), std::nullopt, phone);
        member::VipAddPage* form = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (form = qobject_cast<member::VipAddPage*>(window.navigator()->topPage())) != nullptr; }));
        if (!form)
            return {};
        form->ensureBuilt();
        EXPECT_TRUE(waitUntil([&] { return form->form().level().has_value(); }));
        form->form().chooseType(member::VipAddForm::paidType);
        return {form, form->saveButton()};
    }

    // Cash, the payment page's default being scan-to-pay in this store.
    void chooseCash()
    {
        checkout::MemberPaymentPage* page = paymentPage();
        ASSERT_NE(page, nullptr);
        page->ensureBuilt();
        ASSERT_EQ(page->payment().lines().at(0).paywayName(), QStringLiteral("现金"));
        if (!page->payment().lines()[0].isSelected)
            testsupport::press(page->panel()->wayButton(0));
        ASSERT_TRUE(waitUntil([&] { return paymentPage()->payment().lines()[0].isSelected; }, 5000));
    }
    QAbstractButton* confirmKey() { return paymentPage()->panel()->keypad()->key(QStringLiteral("确定")); }

    int paymentPagesOpen() { return static_cast<int>(window.findChildren<checkout::MemberPaymentPage*>().size()); }
    int drawerPulses() const
    {
        QFile f(sinkPath);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        for (const auto& line : testsupport::decodeEscPos(f.readAll()).lines)
            n += line.kind == testsupport::PaperLine::Kind::drawer;
        return n;
    }

    member::recharge::RechargeDisplay quiet;
    std::optional<QCoro::Task<std::optional<QString>>> registrationClosed;
    QTemporaryDir printerDir;
    QString sinkPath;
};

TEST_F(MemberPaymentDoublePressTest, ADoubleClickBooksOnce)
{
    struct Case {
        const char* what;
        std::string route;
        std::string booked; // the simulator's bookings of this kind
        std::function<std::pair<QWidget*, QAbstractButton*>()> open;
        bool answerDropped;
    };
    int phones = 0;
    const auto registrationCase = [&](bool dropped) {
        return Case{"registration", "/sale/member/vip/addOrEditVip",
                    "SELECT 1 FROM sim_setting WHERE key LIKE 'member_id_%'",
                    [&] { return registration(QStringLiteral("1360000020%1").arg(++phones)); }, dropped};
    };
    const Case cases[] = {
        {"recharge", "/sale/member/vipRecharge/recharge", "SELECT 1 FROM sim_recharge", [this] { return recharge(); },
         false},
        {"renewal", "/sale/member/vip/renewOrUpgradeSVIP", "SELECT 1 FROM sim_vip_fee WHERE vip_id = '950001'",
         [this] { return renewal(); }, false},
        registrationCase(false),
        {"recharge, answer dropped", "/sale/member/vipRecharge/recharge", "SELECT 1 FROM sim_recharge",
         [this] { return recharge(); }, true},
        {"renewal, answer dropped", "/sale/member/vip/renewOrUpgradeSVIP",
         "SELECT 1 FROM sim_vip_fee WHERE vip_id = '950001'", [this] { return renewal(); }, true},
        registrationCase(true),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim().clearRequests();
        sim().clearFaults();
        const long long before = testsupport::countBooked(sim(), c.booked);
        const size_t cashBefore = testsupport::cashTaken(sim()).size();
        const int pulsesBefore = drawerPulses();

        const auto [under, opensPayment] = c.open();
        ASSERT_NE(under, nullptr);
        const QPointer<QWidget> underPage(under);
        // The page may open on the first click: the second lands on it,
        // where the cashier's pointer is.
        ASSERT_NE(opensPayment, nullptr);
        testsupport::ClickSequence(opensPayment).doubleClick();
        ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; }));
        QTest::qWait(200); // a second page would be on its way by now
        EXPECT_EQ(paymentPagesOpen(), 1) << "the double click opened two payment pages";
        EXPECT_TRUE(sim().requestsTo(c.route).empty()) << "posted before the cashier confirmed";
        // The second click of the sequence that opened the payment page
        // presses nothing on it (over "备注" it would open the remark, over
        // "确定" confirm the payment the cashier never saw).
        QTest::qWait(100);
        for (auto* memo : window.findChildren<kit::MemoInputDialog*>())
            EXPECT_FALSE(memo->isVisible()) << "the second click opened the remark";
        for (auto* scanner : window.findChildren<checkout::ScannerDialog*>())
            EXPECT_FALSE(scanner->isVisible() && !scanner->isClosed()) << "the second click confirmed the payment";
        ASSERT_TRUE(waitUntil([&] { return !paymentPage()->payment().busy(); }, 5000));
        chooseCash();

        if (c.answerDropped) {
            sim().setFault(c.route, testsupport::answerDropped());
            testsupport::press(confirmKey());
            ASSERT_TRUE(waitUntil([&] { return !sim().requestsTo(c.route).empty() && !paymentPage()->payment().busy(); }));
            ASSERT_EQ(testsupport::countBooked(sim(), c.booked), before + 1);
            ASSERT_NE(paymentPage(), nullptr) << "the page closed on a payment not known to be booked";
        }
        doublePress(confirmKey());
        ASSERT_TRUE(waitUntil([&] { return paymentPage() == nullptr; })) << "the payment page stayed up";
        QTest::qWait(300); // what a second click would post is on its way by now

        EXPECT_EQ(sim().requestsTo(c.route).size(), 1u) << "posted twice";
        EXPECT_EQ(testsupport::countBooked(sim(), c.booked), before + 1) << "booked twice";
        EXPECT_EQ(testsupport::cashTaken(sim()).size(), cashBefore + 1) << "cash box rows";
        EXPECT_EQ(drawerPulses(), pulsesBefore + 1) << "drawer pulses";
        EXPECT_EQ(paymentPagesOpen(), 0);
        auto open = localdb::PaymentsInFlight::openRecords();
        ASSERT_TRUE(open);
        EXPECT_TRUE(open.value().empty()) << "a record stayed open";

        if (registrationClosed) {
            ASSERT_TRUE(waitUntil([&] { return registrationClosed->isReady(); }));
            registrationClosed.reset();
        }
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
    }
}
