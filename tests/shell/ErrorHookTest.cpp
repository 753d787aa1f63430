#include "LoginSimFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "shell/Application.h"
#include "shell/ErrorHook.h"

#include <QLabel>
#include <stdexcept>

using namespace logintest;
using shell::BuglyPlugin;

namespace {

struct RecordingChannel : shell::CrashReportChannel {
    void invoke(const QString& method, const std::map<QString, QString>& arguments) override
    {
        calls.push_back({method, arguments});
    }
    std::vector<std::pair<QString, std::map<QString, QString>>> calls;
};

class ErrorHookTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        shell::Application::debug = false;
        shell::setCrashReportChannel(&channel);
    }
    void TearDown() override
    {
        waitUntil([] { return !BuglyPlugin::posting(); });
        shell::setCrashReportChannel(nullptr);
        kit::Navigator::setGlobal(nullptr);
        window.reset();
        SimTest::TearDown();
    }
    void openWindow()
    {
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->navigator()->push(new QLabel(QStringLiteral("home")));
    }
    RecordingChannel channel;
    std::unique_ptr<kit::MainWindow> window;
};

} // namespace

TEST_F(ErrorHookTest, CrashRecordKeysAndWireForm)
{
    const auto record = BuglyPlugin::crashRecord("std::runtime_error", "say \"hi\"", "");
    std::vector<std::string> keys;
    for (const auto& [k, v] : record.items()) {
        keys.push_back(k);
        EXPECT_TRUE(v.is_string()) << k;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"proflileId", "debug", "type", "title", "description"}));
    EXPECT_EQ(record["proflileId"], ""); // before any login
    EXPECT_EQ(record["debug"], "false");

    const QString wire = BuglyPlugin::wireForm(record);
    ASSERT_TRUE(wire.startsWith('"'));
    ASSERT_TRUE(wire.endsWith('"'));
    EXPECT_TRUE(wire.contains(QStringLiteral("\\\"proflileId\\\"")));
    // Decoding it twice gives the record back.
    const auto text = core::Json::parse(wire.toStdString());
    ASSERT_TRUE(text.is_string());
    EXPECT_EQ(core::Json::parse(text.get<std::string>()), record);

    loginAs();
    EXPECT_EQ(BuglyPlugin::crashRecord("t", "x", "")["proflileId"], "100001");
}

TEST_F(ErrorHookTest, WindowsRoadReportsToNoChannel)
{
    kit::ScopedPlatform windows(kit::Platform::Windows);
    BuglyPlugin::exceptionReport(std::runtime_error("boom"));
    EXPECT_TRUE(channel.calls.empty());
}

TEST_F(ErrorHookTest, AndroidRoadHandsTheWireTextToTheChannel)
{
    kit::ScopedPlatform android(kit::Platform::Android);
    BuglyPlugin::exceptionReport(std::runtime_error("boom"));
    ASSERT_EQ(channel.calls.size(), 1u);
    EXPECT_EQ(channel.calls[0].first, QStringLiteral("bugly_exception_report"));
    const QString wire = channel.calls[0].second.at(QStringLiteral("error"));
    const auto record = core::Json::parse(core::Json::parse(wire.toStdString()).get<std::string>());
    EXPECT_EQ(record["type"], "std::runtime_error");
    EXPECT_EQ(record["title"], "boom");
    EXPECT_EQ(record["description"], ""); // no stack
    // No navigator yet: nothing is posted.
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog").empty());
}

TEST_F(ErrorHookTest, PostsTheWireTextToTheErrorLog)
{
    loginAs();
    openWindow();
    BuglyPlugin::exceptionReport(std::logic_error("bad"));
    ASSERT_TRUE(waitUntil([&] { return !sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog").empty(); }));
    const auto posted = sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog").front();
    EXPECT_EQ(posted.body.front(), '"');
    EXPECT_EQ(posted.body.back(), '"');
    const auto record = core::Json::parse(core::Json::parse(posted.body).get<std::string>());
    EXPECT_EQ(record["type"], "std::logic_error");
    EXPECT_EQ(record["proflileId"], "100001");
}

TEST_F(ErrorHookTest, AFailingPostIsNeverReportedAgain)
{
    loginAs();
    openWindow();
    sim().setFault("/sale/shopsale/systemConfig/addPosErrorLog", backendsim::Fault{500, "", 150, -1});
    BuglyPlugin::exceptionReport(std::runtime_error("first"));
    ASSERT_TRUE(BuglyPlugin::posting());
    // Whatever reaches the hook while the post is on its way (its own failure
    // among it) is not posted.
    BuglyPlugin::exceptionReport(std::runtime_error("second"));
    ASSERT_TRUE(waitUntil([] { return !BuglyPlugin::posting(); }));
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/systemConfig/addPosErrorLog").size(), 1u);
}
