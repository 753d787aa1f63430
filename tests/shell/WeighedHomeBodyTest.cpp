// The home shows the weighed-goods sale screen for the scan-and-select page
// kind once the sale bodies are installed, and the normal screen, with the
// goods choice dialogs, otherwise.
#include "HomeBody.h"
#include "LoginSimFixture.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "settings/SpTool.h"
#include "shell/home/HomeFrame.h"
#include "shell/home/SaleBodies.h"

#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"

#include <QTest>

namespace {

class WeighedHomeBodyTest : public logintest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
    }
    void TearDown() override
    {
        // The factory is static state of HomeFrame, so it would outlast this fixture and reach
        // later tests if it were not cleared.
        shell::HomeFrame::setBodyFactory(shell::HomeFrame::kWeighedKind, {});
        kit::HotkeyManager::resetForTests();
        SimTest::TearDown();
    }
};

} // namespace

TEST_F(WeighedHomeBodyTest, ThePageKindChoosesTheSaleScreen)
{
    const ScopedSaleBody restored;
    testsupport::waitFor(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true}}));
    shell::installSaleBodies();
    auto window = std::make_unique<kit::MainWindow>();
    window->resize(1920, 1080);
    window->show();
    struct Case {
        long long kind;
        bool weighed;
    };
    // Kind 1 gives the weighed screen and kind 0 the normal one. Both casts are checked in each
    // round, so a body of neither type fails too.
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        // Read, changed and written back, so the other settings keep their values; it is saved
        // before the frame for that kind is made.
        auto s = settings::SpTool::getSetting();
        s.billPageType = c.kind;
        testsupport::waitFor(settings::SpTool::saveSetting(s));
        auto* frame = new shell::HomeFrame;
        window->navigator()->push(frame);
        QCoreApplication::processEvents();
        EXPECT_EQ(qobject_cast<sale::BillEditSaleFreshPage*>(frame->body()) != nullptr, c.weighed) << c.kind;
        EXPECT_EQ(qobject_cast<sale::BillEditSaleNormalPage*>(frame->body()) != nullptr, !c.weighed) << c.kind;
        // The cast gives null in the weighed round, so the openers are looked at for the normal
        // screen alone.
        if (auto* normal = qobject_cast<sale::BillEditSaleNormalPage*>(frame->body())) {
            // Its goods choice and the choice among a code's several goods.
            EXPECT_TRUE(normal->openers().selectGoods);
            EXPECT_TRUE(normal->openers().chooseGoods);
        }
        window->navigator()->pop();
        // Gives the popped frame time to go before the next one is built.
        QTest::qWait(20);
    }
    // Destroyed by hand so that its pages go before TearDown clears the factory and resets the
    // hotkeys.
    window.reset();
    QCoreApplication::processEvents();
}
