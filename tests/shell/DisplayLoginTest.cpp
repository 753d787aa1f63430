// The login screen empties the customer display when it opens.
#include "StoreFixture.h"

#include "devices/display/SecondaryScreen.h"
#include "login/LoginPage.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the real display window: it opens nothing and keeps the JSON of each start and
// each later call, in order, for the test to read.
class StartRecorder : public devices::display::SecondaryWindowFacility {
public:
    bool createWindow(const core::Json& start) override
    {
        starts.push_back(start);
        return true;
    }
    // Turns true with the first createWindow and stays so, as nothing here empties starts.
    bool hasWindow() override { return !starts.empty(); }
    void invoke(const QString&, const core::Json& arguments) override { calls.push_back(arguments); }
    void setWindowVisible(bool) override {}
    std::vector<core::Json> starts;
    std::vector<core::Json> calls;
};

} // namespace

TEST(DisplayLoginTest, theLoginScreenSendsNoRowsAndATotalOfZero)
{
    testsupport::TempDataHome home;
    settings::SpCustomUtil::open();
    auto windows = std::make_shared<StartRecorder>();
    devices::display::SecondaryWindows::setFacility(windows);
    devices::display::SecondaryWindows::resetForTests();
    {
        // The inner scope destroys the page while the recorder is still installed and the
        // preferences are still open.
        login::LoginPage page;
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // Fatal on a mismatch, since front() on an empty vector is undefined.
    ASSERT_EQ(windows->starts.size(), 1u);
    const core::Json& start = windows->starts.front();
    EXPECT_EQ(start["goods"], core::Json::array());
    // The total is compared as the string "0"; a numeric 0 would not match.
    EXPECT_EQ(start["total"], "0");
    EXPECT_TRUE(start["discount"].is_null());
    devices::display::SecondaryWindows::setFacility(nullptr);
    devices::display::SecondaryWindows::resetForTests();
    settings::SpCustomUtil::close();
}
