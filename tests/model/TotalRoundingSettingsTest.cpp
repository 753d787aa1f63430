/*
 * Checks that the rounding of totals follows the system configuration and user setting saved for a
 * login. The test rounds once with no login, saves a user, a configuration and a setting, then
 * configures again and rounds a second amount.
 */
#include "StoreFixture.h"
#include "model/support/TotalRounding.h"
#include "settings/SettingDto.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace {

class TotalRoundingFromSettings : public StoreTest {
protected:
    void TearDown() override
    {
        // The rounding configuration is reached through static calls and would outlive the test,
        // so it is reset here.
        model::TotalRounding::reset();
        StoreTest::TearDown();
    }
};

TEST_F(TotalRoundingFromSettings, FollowsTheKeptConfigurationOfTheLogin)
{
    // Before any login: the company defaults, two places to the nearest.
    model::TotalRounding::configure(1, true, 2);
    model::TotalRounding::configureFromSettings();
    EXPECT_EQ(model::TotalRounding::totalFixed(QStringLiteral("1.255")), "1.26");

    settings::LoginUserModel user;
    user.profileId = QStringLiteral("100001");
    user.employeeId = QStringLiteral("200001");
    testsupport::waitFor(settings::SpTool::saveLoginUser(user));
    testsupport::waitFor(settings::SpTool::saveAllSystemConfig(core::Json::parse(R"({"sysDigitalTotal":3})")));
    settings::SettingDto setting = settings::SpTool::getSetting();
    setting.enableRounding = true;
    setting.roundingType = 2; // down
    testsupport::waitFor(settings::SpTool::saveSetting(setting));

    model::TotalRounding::configureFromSettings();
    // Nearest rounding would give 1.235 and two places 1.23, so 1.234 needs both saved values.
    EXPECT_EQ(model::TotalRounding::totalFixed(QStringLiteral("1.2349")), "1.234");
}

} // namespace
