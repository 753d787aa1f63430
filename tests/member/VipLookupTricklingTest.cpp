// The member choice of a sale page against a back end whose answer to the
// search trickles in a byte at a time and never ends: the search ends when
// the cashier leaves its spinner or at the lookup's own deadline, and the
// next tap on the panel opens the phone dialog again.
#include "SimFixture.h"

#include "backend/HttpInterceptor.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "settings/SpTool.h"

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
        QCoro::waitFor(settings::SpTool::saveStoreInfo(store));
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
        while (window.navigator()->depth() > 1)
            window.navigator()->pop();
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
    void searchByPhone(VipPanel* panel)
    {
        tap(panel);
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::SearchVipDialog*>(top()) != nullptr; }, 5000));
        auto* dialog = qobject_cast<member::SearchVipDialog*>(top());
        QTest::keyClicks(dialog->phoneField(), "13800000002");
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
