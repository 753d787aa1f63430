// A member payment taken in cash (a recharge of ¥100 from the recharge
// page's "确认充值", a renewal from "收银", a paid registration from the form's
// "保存") whose post the back end booked but whose answer the connection
// dropped, on the real member payment page against the simulator. The post
// goes out once, its record stays unknown, the page alone tells the cashier,
// and the next "确定" - on the same page, or on a new one after the cashier
// left it - finds the booking instead of posting again. The found payment
// completes as an answered one: its cash is recorded in the cash box once,
// the drawer opens, the page ends (the page under it starts a new payment or
// closes), and nothing more is booked however often the cashier presses.
#include "MemberPagesFixture.h"

#include "DemoStore.h"
#include "EscPosDecoder.h"
#include "MemberRecharge.h"
#include "ScanPayScreens.h"
#include "backend/ReplyReader.h"
#include "backendsim/Store.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "checkout/ShiftChangesModel.h"
#include "kit/dialogs/ZeltoToast.h"
#include "localdb/PaymentsInFlight.h"
#include "member/MemberPosts.h"
#include "member/VipModel.h"
#include "member/VipRechargePage.h"
#include "settings/PreferenceKeys.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class AnswerDroppedOnTheMemberPagesTest : public MemberPagesTest {
protected:
    void SetUp() override
    {
        MemberPagesTest::SetUp();
        ASSERT_TRUE(printerDir.isValid());
        sinkPath = printerDir.filePath(QStringLiteral("printer.bin"));
        ASSERT_TRUE(run(settings::prefs::save(settings::keys::printerFileSink, sinkPath)));
    }

    void press(QAbstractButton* b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QApplication::processEvents();
    }
    QStringList toasts()
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // ¥100 for 王芳 on the recharge page, then "确认充值": the page under the
    // payment page.
    QWidget* openRecharge()
    {
        auto r = run(member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, QStringLiteral("950001"),
                                                                          QStringLiteral("300001")));
        EXPECT_TRUE(r.ok() && r.value());
        if (!r.ok() || !r.value())
            return nullptr;
        auto* page = new member::recharge::VipRechargePage(*r.value(), quiet);
        window.navigator()->push(page);
        page->ensureBuilt();
        EXPECT_TRUE(waitUntil([&] { return page->state().visible().size() == 4; }));
        press(page->quickKey(false, 0));
        press(testsupport::buttonShown(&window, QStringLiteral("确认充值")));
        return page;
    }
    // The renewal of 王芳 on its first rule, then "收银".
    QWidget* openRenewal()
    {
        member::SVipLevelSelectPage* levels = MemberPagesTest::openRenewal();
        if (!levels)
            return nullptr;
        press(testsupport::buttonShown(&window, QStringLiteral("收银")));
        return levels;
    }
    // A new paid member with `phone` on the registration form, then "保存".
    QWidget* openRegistration(const QString& phone)
    {
        return testsupport::registerPaidMember(window.navigator(), phone, registration);
    }
    // The key of the page under the payment page that opens a new one.
    void payAgainFrom(QWidget* under)
    {
        if (auto* form = qobject_cast<member::VipAddPage*>(under))
            press(form->saveButton());
        else if (qobject_cast<member::SVipLevelSelectPage*>(under))
            press(testsupport::buttonShown(&window, QStringLiteral("收银")));
        else
            press(testsupport::buttonShown(&window, QStringLiteral("确认充值")));
    }
    // Cash for the whole amount, then the keypad's "确定".
    void payCash()
    {
        QWidget* cash = paymentPage()->panel()->wayButton(0);
        ASSERT_NE(cash, nullptr);
        QTest::mouseClick(cash, Qt::LeftButton, {}, cash->rect().center());
        QApplication::processEvents();
        ASSERT_TRUE(waitUntil([&] { return paymentPage()->payment().lines()[0].isSelected; }));
        confirm();
    }
    void confirm() { press(paymentPage()->panel()->keypad()->key(QStringLiteral("确定"))); }
    long long count(const std::string& sql) { return testsupport::countBooked(sim(), sql); }
    // The cash the drawer's records hold, as the simulator kept them; none
    // other than cash taken.
    std::vector<double> cashRows()
    {
        EXPECT_EQ(count("SELECT 1 FROM sim_cashbox WHERE payment_type != 2"), 0);
        return testsupport::cashTaken(sim());
    }
    // What the shift handover reads as the takings of this register today.
    double shiftTakings()
    {
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        auto figures = run(checkout::ShiftChangesModel::getShiftChangeStatistics(
            nullptr, core::Json{{"startTime", (day + QStringLiteral(" 00:00:00")).toStdString()},
                                {"endTime", (day + QStringLiteral(" 23:59:59")).toStdString()},
                                {"otypeId", "300001"},
                                {"cashierId", "400001"}}));
        EXPECT_TRUE(figures.ok());
        return figures.ok() ? figures.value().recAmount.toDouble() : -1;
    }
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
    std::optional<QCoro::Task<std::optional<QString>>> registration;
    QTemporaryDir printerDir;
    QString sinkPath;
};

TEST_F(AnswerDroppedOnTheMemberPagesTest, ACashPaymentFoundBookedCompletesOnceWhereverTheNextPressComes)
{
    struct Case {
        const char* what;
        std::string route;
        std::function<QWidget*()> open;
        std::string booked; // the simulator's bookings of it
        bool newPage;       // the cashier left the page, and pays again on a new one
    };
    int registrations = 0;
    const auto registrationCase = [&](bool newPage) {
        return Case{"registration", "/sale/member/vip/addOrEditVip",
                    [&] { return openRegistration(QStringLiteral("1360000010%1").arg(++registrations)); },
                    "SELECT 1 FROM sim_setting WHERE key LIKE 'member_id_%'", newPage};
    };
    const Case cases[] = {
        {"recharge", "/sale/member/vipRecharge/recharge", [this] { return openRecharge(); },
         "SELECT 1 FROM sim_recharge", false},
        {"renewal", "/sale/member/vip/renewOrUpgradeSVIP", [this] { return openRenewal(); },
         "SELECT 1 FROM sim_vip_fee WHERE vip_id = '950001'", false},
        registrationCase(false),
        {"recharge on a new page", "/sale/member/vipRecharge/recharge", [this] { return openRecharge(); },
         "SELECT 1 FROM sim_recharge", true},
        {"renewal on a new page", "/sale/member/vip/renewOrUpgradeSVIP", [this] { return openRenewal(); },
         "SELECT 1 FROM sim_vip_fee WHERE vip_id = '950001'", true},
        registrationCase(true),
    };
    double taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim().clearRequests();
        const long long before = count(c.booked);
        const size_t cashBefore = cashRows().size();
        const int pulsesBefore = drawerPulses();
        ui_.ui.toasts.clear();
        sim().setFault(c.route, testsupport::answerDropped());
        // The page under the payment page; it may close with the payment.
        const QPointer<QWidget> under = c.open();
        ASSERT_TRUE(under);
        ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; }));
        checkout::MemberPaymentPage* page = paymentPage();
        page->ensureBuilt();
        const core::Decimal due = page->payment().request().due;
        payCash();
        ASSERT_TRUE(waitUntil([&] { return !sim().requestsTo(c.route).empty() && !page->payment().busy(); }));
        // One message for the lost answer: the page's own, not the request
        // layer's over it.
        EXPECT_TRUE(waitUntil([&] { return toasts().contains(member::PostOnce::noAnswer); }))
            << toasts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(ui_.ui.toasts.contains(QString::fromUtf8(backend::kAnswerLostMessage)))
            << ui_.ui.toasts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sim().requestsTo(c.route).size(), 1u) << "posted again after the connection closed";
        EXPECT_EQ(count(c.booked), before + 1);
        EXPECT_EQ(cashRows().size(), cashBefore) << "cash booked before the payment was known";
        EXPECT_EQ(drawerPulses(), pulsesBefore);
        EXPECT_EQ(paymentPage(), page) << "the page closed as if the payment were done";

        if (c.newPage) {
            press(page->backButton());
            press(testsupport::buttonShown(&window, QStringLiteral("离开")));
            ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == under; }));
            payAgainFrom(under.data());
            ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; }));
            page = paymentPage();
            page->ensureBuilt();
            payCash();
        } else {
            confirm();
        }
        // Found booked: nothing posted, the cash recorded once, the drawer
        // open, the page gone.
        ASSERT_TRUE(waitUntil([&] { return paymentPage() == nullptr; }))
            << toasts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sim().requestsTo(c.route).size(), 1u);
        EXPECT_EQ(count(c.booked), before + 1);
        taken += due.toDouble();
        ASSERT_EQ(cashRows().size(), cashBefore + 1) << "the found payment's cash never reached the cash box";
        EXPECT_DOUBLE_EQ(cashRows().back(), due.toDouble());
        EXPECT_EQ(drawerPulses(), pulsesBefore + 1);
        EXPECT_DOUBLE_EQ(shiftTakings(), taken);
        auto open = localdb::PaymentsInFlight::openRecords();
        ASSERT_TRUE(open);
        EXPECT_TRUE(open.value().empty());

        // The page under it ends the payment as an answered one does: the
        // recharge page starts a new one (its amount entered again), the
        // renewal and the registration close.
        if (auto* recharge = qobject_cast<member::recharge::VipRechargePage*>(under.data())) {
            ASSERT_EQ(window.navigator()->topPage(), recharge);
            EXPECT_TRUE(waitUntil([&] { return recharge->state().amount() == 0; }))
                << "the recharge page kept the amount of the payment found booked";
        } else {
            EXPECT_TRUE(waitUntil([&] { return window.navigator()->depth() == 1; }))
                << "the page under the payment stayed open for a second payment";
        }
        if (registration) {
            ASSERT_TRUE(waitUntil([&] { return registration->isReady(); }));
            const std::optional<QString> id = testsupport::waitFor(std::move(*registration));
            registration.reset();
            EXPECT_TRUE(id && !id->isEmpty()) << "the registration closed without its member";
        }
        QApplication::processEvents();
        EXPECT_EQ(cashRows().size(), cashBefore + 1);
        EXPECT_EQ(drawerPulses(), pulsesBefore + 1);
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
    }
}
