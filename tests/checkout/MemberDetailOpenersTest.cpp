// The member detail page reached through the openers the checkout folder
// fills: the member panel's detail entry opens it over the calling screen.
#include "SimFixture.h"
#include "checkout/MemberDetailOpeners.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/MemberPageOpeners.h"
#include "member/VipDetailPage.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QLabel>

// Fills the shared openers and opens a member's detail page through them, as the member panel
// would, then follows it on the window's navigator. The fixture logs in, saves the store and puts
// a home page at the bottom of the stack, so an opened page shows as depth 2. The opener hands
// back a task that is ready after the page has been popped.
class MemberDetailOpenersTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = "300001";
        run(settings::SpTool::saveStoreInfo(store));
        home = new QLabel("home");
        window.navigator()->push(home);
        window.resize(1400, 900);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override
    {
        // The openers are shared between tests; left filled, they would break the test's first
        // check, which expects an empty entry.
        member::memberPageOpeners() = {};
        member::vipDetailOpeners() = {};
        // Pops whatever a failed test left open but keeps the home page; the loop also ends when a
        // pop is refused, so it cannot spin forever.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        SimTest::TearDown();
    }

    kit::MainWindow window;
    QWidget* home = nullptr;
};

TEST_F(MemberDetailOpenersTest, DetailOpenerShowsTheMember)
{
    ASSERT_FALSE(member::memberPageOpeners().vipDetail); // hidden entry until filled
    checkout::installMemberDetailOpeners();
    ASSERT_TRUE(member::memberPageOpeners().vipDetail);
    auto opened = member::memberPageOpeners().vipDetail(home, QStringLiteral("950002"));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->depth() == 2; }));
    auto* page = qobject_cast<member::VipDetailPage*>(window.navigator()->top());
    ASSERT_NE(page, nullptr);
    // The page is on the stack before its member has been loaded, so the view is read once the
    // record is there.
    ASSERT_TRUE(waitUntil([&] { return page->record().has_value(); }));
    EXPECT_EQ(page->view().name, QStringLiteral("李强"));
    EXPECT_EQ(page->view().memberType, QStringLiteral("免费会员"));
    window.navigator()->pop();
    // Popping the page is what ends the opener's task; a caller waiting on it goes on from here.
    EXPECT_TRUE(waitUntil([&] { return opened.isReady(); }));
}
