// A member payment taken over the sale screen while the sale has a member
// chosen: a recharge paid in cash whose answer the connection dropped, found
// booked by the next press on a new payment page. The found recharge fires
// the member event, and the sale screen refreshes its member behind a
// loading dialog of its own; the payment page still ends (its own route, not
// whatever is on top), the cash is booked once, the drawer opens once, one
// slip prints, and nothing more is booked by a further press.
#include "EscPosDecoder.h"
#include "MemberRecharge.h"
#include "SaleScreenFixture.h"

#include "checkout/MemberPaymentPage.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoToast.h"
#include "member/MemberPageOpeners.h"
#include "member/MemberPaymentOpener.h"
#include "member/RechargeSettlement.h"
#include "member/VipModel.h"
#include "sale/SaleEventBus.h"
#include "settings/PreferenceKeys.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

class MemberPaymentOverTheSaleScreenTest : public SaleScreenTest {
protected:
    void SetUp() override
    {
        SaleScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(printerDir.isValid());
        sinkPath = printerDir.filePath(QStringLiteral("printer.bin"));
        ASSERT_TRUE(run(settings::prefs::save(settings::keys::printerFileSink, sinkPath)));
        checkout::installMemberOpeners();
        // As the till wires it: a recharge's member event reaches the sale screens.
        member::recharge::rechargeHooks().fireEvent = [](const QString& event) { sale::SaleEventBus::fire(event); };
        // The kit's own loading dialogs, as the cashier sees them.
        kitUi = std::make_unique<kit::KitRequestUi>(std::function<QWidget*()>{}, window->navigator());
        backend::setRequestUi(kitUi.get());
    }
    void TearDown() override
    {
        backend::setRequestUi(&ui_.ui);
        member::recharge::rechargeHooks().fireEvent = {};
        member::recharge::rechargeHooks().setPassword = {};
        member::memberPaymentOpener() = {};
        member::memberPageOpeners() = {};
        checkout::memberFlightNotice() = {};
        while (window && window->navigator()->depth() > 1)
            window->navigator()->pop();
        QApplication::processEvents();
        SaleScreenTest::TearDown();
        kitUi.reset();
    }

    checkout::MemberPaymentPage* paymentPage()
    {
        return qobject_cast<checkout::MemberPaymentPage*>(window->navigator()->topPage());
    }
    void payCash()
    {
        checkout::MemberPaymentPage* payment = paymentPage();
        ASSERT_NE(payment, nullptr);
        payment->ensureBuilt();
        ASSERT_FALSE(payment->payment().lines().empty());
        ASSERT_EQ(payment->payment().lines().at(0).paywayName(), QStringLiteral("现金"));
        // This store has no scan-to-pay way: cash is chosen when the page
        // opens, and a tap on a chosen way would leave none chosen.
        if (!payment->payment().lines()[0].isSelected) {
            QWidget* cash = payment->panel()->wayButton(0);
            ASSERT_NE(cash, nullptr);
            tapOnce(cash);
        }
        ASSERT_TRUE(waitUntil([&] { return payment->payment().lines()[0].isSelected; }, 5000));
        tapOnce(payment->panel()->keypad()->key(QStringLiteral("确定")));
    }
    testsupport::VirtualPaper paper() const
    {
        QFile f(sinkPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return testsupport::decodeEscPos(f.readAll());
    }
    int drawerPulses() const
    {
        int n = 0;
        for (const auto& line : paper().lines)
            n += line.kind == testsupport::PaperLine::Kind::drawer;
        return n;
    }
    int slips() const
    {
        int n = 0;
        for (const QString& line : paper().texts())
            n += line.startsWith(QStringLiteral("充值后余额"));
        return n;
    }
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }

    std::unique_ptr<kit::KitRequestUi> kitUi;
    QTemporaryDir printerDir;
    QString sinkPath;
};

TEST_F(MemberPaymentOverTheSaleScreenTest, ARechargeFoundBookedEndsItsPageWhateverTheSaleScreenHolds)
{
    const std::string route = "/sale/member/vipRecharge/recharge";
    // 王芳 chosen on the sale screen.
    auto vip = run(member::VipModel::getVipById(nullptr, QStringLiteral("950001")));
    ASSERT_TRUE(vip.ok() && vip.value());
    run(page->business().changeVip(*vip.value()));
    ASSERT_TRUE(page->business().vip.has_value());

    const long long bookedBefore = testsupport::bookedRecharges(sim());
    const size_t cashBefore = testsupport::cashTaken(sim()).size();
    member::recharge::VipRechargePage* recharge = nullptr;
    testsupport::rechargeHundred(window.get(), window->navigator(), recharge);
    if (HasFatalFailure())
        return;
    const QPointer<member::recharge::VipRechargePage> under(recharge);

    // The recharge is booked, its answer dropped: the page stays, unknown.
    sim().setFault(route, testsupport::answerDropped());
    QPointer<checkout::MemberPaymentPage> first(paymentPage());
    payCash();
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(route).size() == 1 && first && !first->payment().busy(); }));
    ASSERT_EQ(testsupport::bookedRecharges(sim()), bookedBefore + 1);
    ASSERT_EQ(paymentPage(), first.data());

    // Left, and a new recharge of ¥100 confirmed on a new page.
    tapOnce(first->backButton());
    tapOnce(testsupport::buttonShown(window.get(), QStringLiteral("离开")));
    ASSERT_TRUE(waitUntil([&] { return window->navigator()->topPage() == under.data(); }));
    tapOnce(under->quickKey(false, 0));
    tapOnce(testsupport::buttonShown(window.get(), QStringLiteral("确认充值")));
    ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; }));
    QPointer<checkout::MemberPaymentPage> second(paymentPage());
    const size_t refreshesBefore = sim().requestsTo("/sale/member/vip/getVipWithRightsAndOtypeById").size();
    payCash();

    // Found booked: told, and the page ends.
    EXPECT_TRUE(waitUntil([&] {
        const QStringList shown = toasts();
        return std::any_of(shown.begin(), shown.end(),
                           [](const QString& t) { return t.startsWith(QStringLiteral("上一笔已收款的会员充值")); });
    }, 10000));
    EXPECT_TRUE(waitUntil([&] { return !second || !window->navigator()->contains(second.data()); }, 5000))
        << "the payment page stayed up after its payment was found booked";
    window->grab().save(testsupport::artefactDir() + QStringLiteral("/member-payment-found-over-the-sale-screen.png"));
    // A further press, where the cashier would press: the page if it is
    // still up.
    if (second && window->navigator()->contains(second.data())) {
        tapOnce(second->panel()->keypad()->key(QStringLiteral("确定")));
        waitUntil([&] { return !second->payment().busy(); }, 10000);
    }
    // The sale screen's member refresh and the recharge page's own both ran.
    EXPECT_TRUE(waitUntil([&] {
        return sim().requestsTo("/sale/member/vip/getVipWithRightsAndOtypeById").size() >= refreshesBefore + 2
            && kitUi->openLoadingCount() == 0;
    }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(testsupport::bookedRecharges(sim()), bookedBefore + 1) << "booked a second recharge";
    EXPECT_EQ(sim().requestsTo(route).size(), 1u);
    EXPECT_EQ(testsupport::cashTaken(sim()).size(), cashBefore + 1);
    EXPECT_EQ(drawerPulses(), 1);
    EXPECT_EQ(slips(), 1);
    EXPECT_TRUE(page->business().vip.has_value());
}
