// The member choice of a sale page against a back end whose answer to the
// search trickles in a byte at a time and never ends: the search ends when
// the cashier leaves its spinner or at the lookup's own deadline, and the
// next tap on the panel opens the phone dialog again. The same holds for the
// member read again after a renewal or a registration.
#include "SimFixture.h"

#include "backend/HttpInterceptor.h"
#include "core/Json.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/MemberPageOpeners.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using member::VipPanel;
using member::VipPanelHost;

class VipLookupTricklingTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        page = new QLabel("home");
        window.navigator()->push(page);
        window.resize(1200, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        // The kit's own spinner and toasts, as the cashier sees them.
        backend::setRequestUi(&kitUi);
    }

    void TearDown() override
    {
        backend::setRequestUi(&ui_.ui);
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        SimTest::TearDown();
    }

    QWidget* top() const { return window.navigator()->top(); }
    int depth() const { return window.navigator()->depth(); }
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    void tap(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // A tap on the panel opens the phone dialog; the phone is typed and sent.
    void searchByPhone(VipPanel* panel, const char* phone = "13800000002", int opensWithinMs = 5000)
    {
        tap(panel);
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::SearchVipDialog*>(top()) != nullptr; }, opensWithinMs))
            << "the panel opened no phone dialog";
        auto* dialog = qobject_cast<member::SearchVipDialog*>(top());
        QTest::keyClicks(dialog->phoneField(), phone);
        QTest::keyClick(dialog->phoneField(), Qt::Key_Return);
    }

    kit::MainWindow window;
    kit::KitRequestUi kitUi{std::function<QWidget*()>{}, window.navigator()};
    QWidget* page = nullptr;
};

TEST_F(VipLookupTricklingTest, ASearchThatNeverEndsEndsAndThePanelTakesTheNextTap)
{
    struct Case {
        const char* name;
        bool leave;        // the cashier presses the back key on the spinner
        int lookupMs;      // the lookup's deadline (the till's own timer)
        QStringList toasts;
    };
    const Case cases[] = {
        {"left at the spinner", true, 90000, {}},
        {"at the lookup's deadline", false, 1500, {QString::fromUtf8(backend::kTimeoutMessage)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend::HttpClientManager::instance().deadlines().lookupMs = c.lookupMs;
        auto* panel = new VipPanel(VipPanelHost::Sale, page);
        panel->show();
        QSignalSpy chosen(panel, &VipPanel::memberChosen);
        auto sent = std::make_shared<backendsim::ChunkedSend>();
        backendsim::Fault trickle{200, R"({"code":200,"data":[)"};
        trickle.trickleMs = 100;
        trickle.times = 1;
        trickle.chunkedSend = sent;
        sim().setFault("/sale/member/vip/getVipByCode", trickle);

        searchByPhone(panel);
        ASSERT_TRUE(waitUntil([&] { return kitUi.openLoadingCount() == 1 && sent->bytes.load() > 1; }, 5000));
        if (c.leave)
            QTest::keyClick(top(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return kitUi.openLoadingCount() == 0; }, c.lookupMs + 5000));
        EXPECT_TRUE(waitUntil([&] { return sent->over.load(); }, 5000)) << "the search kept its connection";
        QApplication::processEvents();
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_EQ(depth(), 1);

        // The next tap searches again, and this time the member comes.
        searchByPhone(panel);
        ASSERT_TRUE(waitUntil([&] { return chosen.size() == 1; })) << "the panel still waited for the first search";
        EXPECT_EQ(sim().requestsTo("/sale/member/vip/getVipByCode").size(), 2u);
        sim().clearRequests();
        delete panel;
    }
}

namespace {

// The openers are process-wide: the test fills them and leaves them empty.
struct EmptyOpenersAfter {
    ~EmptyOpenersAfter() { member::memberPageOpeners() = {}; }
};

} // namespace

TEST_F(VipLookupTricklingTest, TheMemberReadAgainAfterARenewalOrARegistrationCanBeLeft)
{
    EmptyOpenersAfter guard;
    member::memberPageOpeners().renewVip = [](QWidget*, QString) -> QCoro::Task<void> { co_return; };
    member::memberPageOpeners().addVip = [](QWidget*, QString) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("950009"); // saved: the new member's id
    };
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(core::Json{{"membervipadd", true}})));

    struct Case {
        const char* name;
        const char* phone;
        const char* rereadId;
        std::function<QWidget*(QWidget* top)> yes; // the question's button that goes on to the page
    };
    const Case cases[] = {
        {"renewal", "13800000003", "950003",
         [](QWidget* top) { return top->findChild<QAbstractButton*>(QStringLiteral("action0")); }},
        {"registration", "13700000000", "950009",
         [](QWidget* top) -> QWidget* {
             auto* box = top->findChild<kit::ZeltoPosAlertDialog*>();
             return box ? box->submitButton() : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = new VipPanel(VipPanelHost::Sale, page);
        panel->show();
        QSignalSpy chosen(panel, &VipPanel::memberChosen);
        // The member read again comes whole, but a byte every 40 ms: some
        // seconds after the cashier has left it.
        const std::string answer = std::string(R"({"code":200,"data":{"vip":{"id":")") + c.rereadId +
                                   R"(","name":"赵敏","phone":")" + c.phone + R"("}}})";
        auto sent = std::make_shared<backendsim::ChunkedSend>();
        backendsim::Fault trickle{200, answer};
        trickle.trickleMs = 40;
        trickle.trickleBytes = static_cast<long long>(answer.size());
        trickle.times = 1;
        trickle.chunkedSend = sent;
        sim().setFault("/sale/member/vip/getVipWithRightsAndOtypeById", trickle);

        searchByPhone(panel, c.phone);
        ASSERT_TRUE(waitUntil([&] { return depth() == 2 && c.yes(top()) != nullptr; }, 5000));
        tap(c.yes(top()));
        ASSERT_TRUE(waitUntil([&] { return kitUi.openLoadingCount() == 1 && sent->bytes.load() > 1; }, 5000));
        QTest::keyClick(top(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return kitUi.openLoadingCount() == 0; }, 1000));
        EXPECT_EQ(depth(), 1);
        // The till hangs up at once, seconds before the whole answer would
        // have come; the next tap opens the search and chooses the member
        // it finds.
        EXPECT_TRUE(waitUntil([&] { return sent->over.load(); }, 1000)) << "the re-read kept its connection";
        searchByPhone(panel, "13800000002", 1000);
        ASSERT_TRUE(waitUntil([&] { return chosen.size() == 1; }, 5000)) << "the panel still waited for the re-read";
        // Past the time the re-read's answer would have taken.
        QTest::qWait(static_cast<int>(answer.size()) * trickle.trickleMs);
        ASSERT_EQ(chosen.size(), 1) << "the late answer chose its member";
        EXPECT_EQ(chosen.front().front().value<member::VipRecord>().vip->id, std::optional<QString>("950002"));
        EXPECT_EQ(toasts(), QStringList{});
        EXPECT_EQ(sim().requestsTo("/sale/member/vip/getVipWithRightsAndOtypeById").size(), 1u);
        sim().clearRequests();
        sim().clearFaults();
        delete panel;
        QApplication::processEvents();
    }
}
