// A cash recharge left open by a kill and found recorded at the next start,
// told by the till's own notice: on the main window whatever holds the focus
// - no window at all (no window manager), or another window of the till -
// and its record ends only once the cashier closed the notice.
#include "BoundedWait.h"
#include "MemberPagesFixture.h"

#include "checkout/MemberFlights.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/nav/MainWindow.h"
#include "localdb/PaymentsInFlight.h"
#include "member/MemberPosts.h"
#include "member/RechargeSettlement.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <memory>

using localdb::FlightState;
using localdb::PaymentInFlight;
using localdb::PaymentsInFlight;

// Sends a cash recharge to the back end, files its payment record as still open, and lets the
// settling find it there and raise the notice. The settling runs as a pending task beside the
// test: it stops at the notice, the test looks the dialog up by its text and clicks it away, and
// then the task ends with the record saved. The order inside the recharge helper matters: evidence
// first, then the post, then the record. The main window comes from the base fixture and is shared
// by both cases.
class FoundPaymentNoticeTest : public MemberPagesTest {
protected:
    void TearDown() override
    {
        // These hooks live outside the fixture, so they are emptied here; otherwise a handler set
        // in one test would still answer in the next.
        checkout::memberFlightNotice() = {};
        member::recharge::rechargeHooks().setPassword = {};
        MemberPagesTest::TearDown();
    }

    // A cash recharge of ¥100 for 王芳 whose post landed before the kill.
    PaymentInFlight landedRecharge(int n)
    {
        member::MemberPost post;
        post.kind = member::MemberPostKind::Recharge;
        post.vipId = QStringLiteral("950001");
        post.phone = QStringLiteral("13800000001");
        post.body = core::Json{{"vipId", "950001"}, {"vipLevelId", "960002"}, {"rechargeId", ""}, {"rechargeMoney", 100},
                               {"payment", core::Json::array({core::Json{{"atypeId", "APW1"},
                                                                         {"paywayId", "PW1"},
                                                                         {"currencyAtypeTotal", "100"},
                                                                         {"paywayType", 0},
                                                                         {"paywayFullname", "现金"},
                                                                         {"outNo", nullptr}}})},
                               {"otypeId", "300001"}, {"ktypeId", "600001"}, {"btypeId", "700001"}, {"memo", ""},
                               {"summary", "顾客[13800000001]的会员卡在[演示超市一店]充值100元"}, {"giveMoney", 0},
                               {"score", nullptr}, {"cardId", nullptr}, {"cardQty", nullptr}, {"goodsBill", nullptr},
                               {"etypeId", "0"}, {"createEtypeId", "200001"}, {"cashierId", "400001"}};
        // The evidence is taken before the post goes out, because the later search looks for what
        // was added since. Taken afterwards, it would already include this recharge.
        auto evidence = run(member::MemberPosts::evidence(nullptr, post));
        EXPECT_TRUE(evidence.ok());
        EXPECT_TRUE(run(member::MemberPosts::send(nullptr, post)).recorded());
        PaymentInFlight r;
        r.kind = localdb::FlightKind::Member;
        // The number n goes into both the code and the trade number, so each case looks up its own
        // record and not the one before.
        r.code = QStringLiteral("recharge:950001#%1").arg(n);
        r.paywayId = QStringLiteral("PW1");
        r.wayName = QStringLiteral("现金");
        r.amount = core::Decimal(100);
        r.outNo = QStringLiteral("MNOTICE%1").arg(n);
        // Asked is the state a kill leaves when the till never got to note an answer; the settling
        // has to find out by itself that the post landed.
        r.state = FlightState::Asked;
        // A failed evidence call has been reported by the check above; the empty object just lets
        // the helper run on, since a function that returns a value cannot use the ASSERT macros.
        r.payload = checkout::handFlightPayload(QStringLiteral("会员充值 王芳 13800000001"), post,
                                                evidence.ok() ? evidence.value() : core::Json::object());
        auto id = PaymentsInFlight::begin(r);
        EXPECT_TRUE(id.ok());
        r.id = id.ok() ? id.value() : 0;
        return r;
    }

    // The notice shown in `on`, if any.
    static kit::CustomDialog* noticeIn(QWidget* on)
    {
        // The search covers the whole widget tree under the window. The visibility check leaves
        // out a dialog that is closed but not yet deleted, which the last check of each case
        // relies on.
        for (auto* d : on->findChildren<kit::CustomDialog*>())
            if (d->isVisible() && d->descLabel()
                && d->descLabel()->property("plainText").toString().contains(QStringLiteral("已入账，无需再次收款")))
                return d;
        return nullptr;
    }

    bool open(const PaymentInFlight& r)
    {
        // The result wraps an optional, so both layers are tested: a failed lookup counts as not
        // open, just like a lookup that finds nothing.
        auto found = PaymentsInFlight::openFor(localdb::FlightKind::Member, r.code);
        return found && found.value().has_value();
    }
};

TEST_F(FoundPaymentNoticeTest, TheNoticeShowsOnTheMainWindowWhateverHasTheFocus)
{
    struct Case {
        const char* what;
        bool otherTillWindow;
    };
    const Case cases[] = {
        {"no window active", false},
        {"another till window active", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PaymentInFlight record = landedRecharge(++n);
        std::unique_ptr<kit::MainWindow> other;
        if (c.otherTillWindow) {
            other = std::make_unique<kit::MainWindow>();
            other->navigator()->push(new QLabel(QStringLiteral("other")));
            other->resize(800, 600);
            other->show();
            QApplication::setActiveWindow(other.get());
            // Makes sure the focus really is where the case wants it; if the platform ignored the
            // activation, the case would prove nothing.
            ASSERT_EQ(QApplication::activeWindow(), other.get());
        } else {
            QApplication::setActiveWindow(nullptr);
            ASSERT_EQ(QApplication::activeWindow(), nullptr);
        }

        // Kept as a pending task and not run to its end here: it cannot finish before the click
        // further down, so waiting for it now would hang.
        auto settling = checkout::settleMemberFlight(nullptr, record);
        // A guarded pointer, as the dialog may be deleted once it is closed.
        QPointer<kit::CustomDialog> notice;
        // The condition also stores the dialog it finds, so the same one is used for the checks
        // and the click.
        ASSERT_TRUE(waitUntil([&] { return (notice = noticeIn(&window)) != nullptr; }, 10000))
            << "no notice on the till's main window";
        if (other) {
            EXPECT_EQ(noticeIn(other.get()), nullptr);
        }
        EXPECT_TRUE(notice->descLabel()->property("plainText").toString().contains(QStringLiteral("（￥100）")));
        // Not told yet: the record is still there to be told.
        QTest::qWait(50);
        EXPECT_FALSE(settling.isReady());
        EXPECT_TRUE(open(record)) << "ended before the cashier saw it";

        QAbstractButton* gotIt = nullptr;
        for (QAbstractButton* b : notice->actions())
            if (b->text() == QStringLiteral("知道了"))
                gotIt = b;
        // Without this check a changed button text would lead to a null pointer in the click
        // below.
        ASSERT_NE(gotIt, nullptr);
        QTest::mouseClick(gotIt, Qt::LeftButton, {}, gotIt->rect().center());
        ASSERT_TRUE(waitUntil([&] { return settling.isReady(); }, 10000));
        // The task is moved into the wait, so settling must not be used after this line.
        EXPECT_EQ(testsupport::waitFor(std::move(settling)), FlightState::Saved);
        EXPECT_FALSE(open(record));
        EXPECT_EQ(noticeIn(&window), nullptr);
        // Gives the focus back to the main window, so that what this case did to it does not carry
        // on; the other window goes away at the end of the loop body.
        QApplication::setActiveWindow(&window);
    }
}
