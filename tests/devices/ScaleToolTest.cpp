/*
 * Drives the scale code without hardware and checks what a weighing screen shows and what quantity
 * a goods line gets. Readings enter either as native messages through NativeChannels::deliver or
 * directly through receiveReading; the plugin singletons keep the values and pass them to the
 * ScaleController of the open screen. Time is simulated: the fixture catches the watchdog's tick
 * function, and a test calls it by hand. Settings, plugins, bus, native side and ticker factory
 * are shared process-wide, so the fixture sets them up before each test and undoes its hooks
 * afterwards.
 */
#include "RecordingRequestUi.h"
#include "StoreFixture.h"
#include "devices/NativeChannel.h"
#include "devices/scale/ScalePlugins.h"
#include "devices/scale/ScaleTool.h"
#include "devices/scale/UsbScaleReader.h"
#include "model/goods/GoodsDetailDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

using core::Decimal;
using devices::NativeChannels;
using devices::ScaleController;
using devices::ScalePlugin;
using devices::ScaleTool;
using devices::ThirdPartyScalePlugin;

// Records what the till sends to the native side.
class RecordingNativeSide : public devices::NativeSide {
public:
    // Records channel and method joined by a space and drops the argument. The reply is a null
    // QVariant for each call, so code under test gets a success without data.
    QCoro::Task<backend::Result<QVariant>> invokeMethod(QString channel, QString method, QVariant) override
    {
        calls << channel + QLatin1Char(' ') + method;
        co_return QVariant();
    }
    QStringList calls;
};

// A bus without devices: a connect of the USB scale finds nothing.
class EmptyScaleBus : public devices::ScaleBus {
public:
    std::vector<devices::UsbDeviceInfo> listDevices() override { return {}; }
    std::unique_ptr<devices::ScaleLink> open(const devices::UsbDeviceInfo&, QString*) override { return nullptr; }
};

// One fixture serves the watchdog, built-in scale and quantity tests; the aliases below just give
// them separate suite names.
class ScaleToolFixture : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        NativeChannels::setNativeSide(&native);
        devices::ScaleWindows::setBus(&bus);
        // The factory starts no timer. It notes the interval, keeps the tick function for the test
        // to call, and returns a handle whose lifetime stands for the running ticker.
        ScaleTool::setTickerFactory([this](std::chrono::milliseconds interval, std::function<void()> tick) {
            intervals.push_back(interval);
            auto handle = std::make_shared<int>(0);
            // Held weakly, so the fixture does not keep the ticker alive: once ScaleTool lets go
            // of its handle, the pointer expires and a test can see that the watchdog stopped.
            ticker = handle;
            tickOnce = std::move(tick);
            return std::shared_ptr<void>(handle);
        });
        // The plugins are singletons, so weights, flags and listeners left by an earlier test
        // would otherwise still be there.
        resetScale();
        ThirdPartyScalePlugin::instance().weight = 0;
    }
    void TearDown() override
    {
        // Runs while the fake native side and bus are still installed, because removing the
        // built-in scale sends a dispose call to the native side.
        ScaleTool::removeScale();
        // The factory captures this fixture, so it must be replaced before the fixture is
        // destroyed. The weight listener goes for the same reason: tests install lambdas that
        // refer to their own locals.
        ScaleTool::setTickerFactory({});
        ThirdPartyScalePlugin::instance().weightListener = {};
        // The disconnect is waited for before the bus is taken away, so it cannot run on against a
        // bus that is gone.
        testsupport::waitFor(devices::ScaleWindows::disconnectAllDevice());
        devices::ScaleWindows::setBus(nullptr);
        NativeChannels::setNativeSide(nullptr);
        StoreTest::TearDown();
    }
    static void resetScale()
    {
        ScalePlugin& s = ScalePlugin::instance();
        s.connected = s.isStable = s.isLightWeight = s.overload = s.clearZeroErr = s.calibrationErr = false;
        s.weight = s.tare = 0;
        s.connectionListener = {};
        s.weightListener = {};
        s.statusListener = {};
    }
    // Changes a copy of the current settings and saves it, leaving untouched fields as they were.
    // A failing ASSERT here leaves this helper but not the calling test, which goes on with the
    // old settings.
    static void store(const std::function<void(settings::SettingDto&)>& change)
    {
        settings::SettingDto setting = settings::SpTool::getSetting();
        change(setting);
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));
    }
    // Takes the steps of opening a screen: the scale is added first, then the controller is hooked
    // up to connection, weight and state.
    void openScreen(ScaleController* controller)
    {
        ScaleTool::addScale(nullptr, controller);
        ScaleTool::onConnection(controller);
        ScaleTool::onWeight(controller);
        ScaleTool::onState(controller);
    }
    // The controller shows kilograms while the plugins hold whole grams, so a reading of 1500 is
    // expected as 1.5.
    static void expectShows(const ScaleController& c, double kg, const char* stability, const char* connection)
    {
        EXPECT_DOUBLE_EQ(c.weight(), kg);
        EXPECT_EQ(c.stabilityText(), QString::fromUtf8(stability));
        EXPECT_EQ(c.connectionText(), QString::fromUtf8(connection));
    }

    testsupport::ScopedRequestUi requestUi;
    RecordingNativeSide native;
    EmptyScaleBus bus;
    std::vector<std::chrono::milliseconds> intervals;
    std::weak_ptr<int> ticker;
    std::function<void()> tickOnce;
};

using UsbScaleWatchdog = ScaleToolFixture;

} // namespace

TEST_F(UsbScaleWatchdog, ASilentScaleReadsZeroFromTheSecondTickUntilTheNextReading)
{
    store([](auto& s) {
        // With the built-in scale off, the stored USB device is the one that gets opened and
        // watched.
        s.innerScale = false;
        s.thirdPartyScale = settings::SimpleUsbDevice{0x0483, 0x5750, "A", "Scale"};
        s.openFreshWight = true;
    });
    ScaleController controller;
    QStringList notified;
    QObject::connect(&controller, &ScaleController::updated, [&](const QString& id) { notified << id; });
    openScreen(&controller);
    ASSERT_EQ(intervals, std::vector<std::chrono::milliseconds>{std::chrono::seconds(1)});
    // Before the first reading the screen shows zero, unstable (浮动) and a faulty connection (异常),
    // the same picture as after a scale has gone silent.
    expectShows(controller, 0.0, "浮动", "异常");

    ThirdPartyScalePlugin::instance().receiveReading(1500);
    expectShows(controller, 1.5, "稳定", "正常");
    // The list is compared as a whole: one reading sends these three ids in this order, and
    // opening the screen has sent none.
    EXPECT_EQ(notified, (QStringList{"scale_weight", "scale_state", "scale_connection"}));

    // The first tick after a reading leaves it standing, since the reading may have come just
    // before the tick. The second tick without a new one clears it.
    tickOnce();
    expectShows(controller, 1.5, "稳定", "正常");
    tickOnce();
    expectShows(controller, 0.0, "浮动", "异常");
    // The quantity from the scale does not go on with the silent scale's last reading.
    EXPECT_EQ(ThirdPartyScalePlugin::instance().weight, 0);

    // A reading starts the count again: although two ticks had passed before it, one more tick
    // does not clear the 0.8.
    ThirdPartyScalePlugin::instance().receiveReading(800);
    expectShows(controller, 0.8, "稳定", "正常");
    tickOnce();
    expectShows(controller, 0.8, "稳定", "正常");
}

TEST_F(UsbScaleWatchdog, ReopeningTheScreenStartsANewWatchdogForTheNewController)
{
    store([](auto& s) {
        s.innerScale = false;
        s.thirdPartyScale = settings::SimpleUsbDevice{0x0483, 0x5750, "A", "Scale"};
    });
    {
        ScaleController first;
        openScreen(&first);
        // Must come before the first controller goes out of scope, so that the scale code does not
        // keep a listener for a destroyed object.
        ScaleTool::removeScale();
        EXPECT_TRUE(ticker.expired());
        EXPECT_FALSE(ScaleTool::watchdogRunning());
    }
    ScaleController second;
    openScreen(&second);
    // One ticker per opening, so two in all; the ticks below belong to the second and must reach
    // the second controller.
    EXPECT_EQ(intervals.size(), 2u);
    ThirdPartyScalePlugin::instance().receiveReading(2000);
    tickOnce();
    tickOnce();
    expectShows(second, 0.0, "浮动", "异常");
    // The scale was not on the bus: said once per attempt.
    EXPECT_EQ(requestUi.ui.toasts, QStringList(2, "未找到该设备,请检查设备是否连接"));
}

TEST_F(UsbScaleWatchdog, NoStoredDeviceStartsNothing)
{
    store([](auto& s) {
        s.innerScale = false;
        s.thirdPartyScale.reset();
    });
    ScaleController controller;
    openScreen(&controller);
    // Without a device there is nothing to watch, and the missing USB device does not make the
    // code fall back to the built-in scale.
    EXPECT_FALSE(ScaleTool::watchdogRunning());
    EXPECT_TRUE(native.calls.isEmpty());
}

using BuiltInScale = ScaleToolFixture;

TEST_F(BuiltInScale, MessagesReachTheControllerWhileTheScreenIsOpen)
{
    store([](auto& s) { s.innerScale = true; });
    const QString channel = ScalePlugin::channel;
    ScalePlugin::instance(); // installs its handler

    // Before the screen opens nothing listens, but the values are kept.
    ASSERT_TRUE(NativeChannels::deliver(channel, "onStatusChange",
                                        QVariantMap{{"isLightWeight", false}, {"overload", true},
                                                    {"clearZeroErr", false}, {"calibrationErr", false}}));
    ScaleController controller;
    openScreen(&controller);
    // The plugin has kept the overload, but opening does not replay kept values to the controller.
    // It learns of a state with the next message.
    EXPECT_FALSE(controller.overload());
    EXPECT_EQ(native.calls, QStringList{"zeltochannel/scale_plugin init"});
    EXPECT_FALSE(ScaleTool::watchdogRunning());

    ASSERT_TRUE(NativeChannels::deliver(channel, "onConnectionChange", true));
    ASSERT_TRUE(NativeChannels::deliver(channel, "onWeightChange",
                                        QVariantMap{{"weight", 1250}, {"tare", 100}, {"isStable", true}}));
    // The overload sent before the screen listened has not reached it.
    expectShows(controller, 1.25, "稳定", "正常");
    ASSERT_TRUE(NativeChannels::deliver(channel, "onStatusChange",
                                        QVariantMap{{"isLightWeight", false}, {"overload", false},
                                                    {"clearZeroErr", true}, {"calibrationErr", false}}));
    // An error flag turns the connection text to 异常 even though the scale is connected. Weight and
    // stability stay as last reported.
    expectShows(controller, 1.25, "稳定", "异常");
    EXPECT_TRUE(controller.clearZeroErr());
    EXPECT_EQ(ScalePlugin::instance().tare, 100);

    ScaleTool::removeScale();
    EXPECT_EQ(native.calls.last(), "zeltochannel/scale_plugin dispose");
    // The plugin still accepts the message after the screen has closed, but the controller no
    // longer listens and keeps its last state.
    ASSERT_TRUE(NativeChannels::deliver(channel, "onConnectionChange", false));
    EXPECT_TRUE(controller.connected());
}

TEST_F(BuiltInScale, MessagesOfTheWrongShapeFailAndChangeNothing)
{
    ScalePlugin& scale = ScalePlugin::instance();
    scale.weight = 500;
    int heard = 0;
    scale.weightListener = [&](int, int, bool) { ++heard; };
    scale.connectionListener = [&](bool) { ++heard; };
    struct Case {
        const char* method;
        QVariant argument;
    };
    // Each case breaks the shape in one way: wrong type, null, a missing key, a number sent as
    // text, or no map at all. The third carries a good weight of 1000 but no isStable, so a
    // handler that stored values before checking them all would overwrite the 500.
    const Case cases[] = {
        {"onConnectionChange", QVariant("yes")},
        {"onConnectionChange", QVariant()},
        {"onWeightChange", QVariantMap{{"weight", 1000}, {"tare", 0}}},
        {"onWeightChange", QVariantMap{{"weight", "1000"}, {"tare", 0}, {"isStable", true}}},
        {"onWeightChange", QVariant(1000)},
        {"onStatusChange", QVariantMap{{"overload", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_FALSE(NativeChannels::deliver(ScalePlugin::channel, c.method, c.argument));
    }
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(scale.weight, 500);
    // An unknown method is no error, unlike a known one with a bad argument.
    EXPECT_TRUE(NativeChannels::deliver(ScalePlugin::channel, "unknownCall", 1));
}

TEST_F(BuiltInScale, TheAndroidUsbPluginTakesWholeGramsOnly)
{
    auto& plugin = ThirdPartyScalePlugin::instance();
    std::vector<int> heard;
    plugin.weightListener = [&](int g) { heard.push_back(g); };
    // A null argument is accepted but ignored: delivery succeeds and the listener is not called.
    // Text is refused even when it spells a number.
    EXPECT_TRUE(NativeChannels::deliver(ThirdPartyScalePlugin::channel, "receiveStableWeight", QVariant()));
    EXPECT_FALSE(NativeChannels::deliver(ThirdPartyScalePlugin::channel, "receiveStableWeight", QVariant("12")));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(NativeChannels::deliver(ThirdPartyScalePlugin::channel, "receiveStableWeight", QVariant(730)));
    EXPECT_EQ(heard, std::vector<int>{730});
    EXPECT_EQ(plugin.weight, 730);
}

using QuantityFromScale = ScaleToolFixture;

TEST_F(QuantityFromScale, TheWeightOnTheScaleOverTheUnitWeight)
{
    pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto());
    struct Case {
        const char* what;
        std::optional<Decimal> weight;
        // 1 means the unit weight is in kilograms, 0 in grams. With null the unit rate is used
        // instead.
        core::Json weightUnit;
        std::optional<Decimal> unitRate;
        bool weighing;
        bool innerScale;
        int grams;
        Decimal qty;
    };
    // The quantity is the scale's grams over the grams of one unit: 1250 / (0.5 * 1000) = 2.5,
    // 1000 / 250 = 4, and with a rate of 2, 1000 / (250 * 2) = 2. With no unit weight, weighing
    // off or an empty scale, the line keeps the 1 it started with.
    const Case cases[] = {
        {"0.5 kg a unit, 1250 g", Decimal::parse("0.5"), 1, std::nullopt, true, false, 1250, Decimal::parseOr0("2.5")},
        {"grams a unit", Decimal(250), 0, std::nullopt, true, false, 1000, Decimal(4)},
        {"unit rate", Decimal(250), nullptr, Decimal(2), true, false, 1000, Decimal(2)},
        {"unit rate 0 divides by 500", Decimal(250), nullptr, Decimal(0), true, false, 1000, Decimal(2)},
        {"built-in scale", Decimal::parse("0.5"), 1, std::nullopt, true, true, 750, Decimal::parseOr0("1.5")},
        {"no unit weight", std::nullopt, 1, std::nullopt, true, false, 1250, Decimal(1)},
        {"unit weight 0", Decimal(0), 1, std::nullopt, true, false, 1250, Decimal(1)},
        {"weighing off", Decimal::parse("0.5"), 1, std::nullopt, false, false, 1250, Decimal(1)},
        {"scale reads 0", Decimal::parse("0.5"), 1, std::nullopt, true, false, 0, Decimal(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store([&](auto& s) {
            s.openFreshWight = c.weighing;
            s.innerScale = c.innerScale;
        });
        // The scale not in use reads 0, so taking the weight from the wrong one would leave the
        // quantity at 1 and fail the case.
        ScalePlugin::instance().weight = c.innerScale ? c.grams : 0;
        ThirdPartyScalePlugin::instance().weight = c.innerScale ? 0 : c.grams;
        model::GoodsDetailDto line;
        line.currencyPrice = line.discountPrice = line.currencyDisedTaxedPrice = Decimal(10);
        // Gives the line its starting quantity of 1 before the weight fields are set, so an
        // unchanged line can be told from a recalculated one.
        pricing::GoodsQtyUtil::onQtyChange(line, Decimal(1));
        line.weight = c.weight;
        line.weightUnit = c.weightUnit;
        line.unitRate = c.unitRate;
        ScaleTool::calculateUnityQty(line);
        EXPECT_EQ(line.unitQty, c.qty);
        // The total must follow the quantity: 2.5 units at 10 make 25.
        EXPECT_EQ(line.currencyTotal, c.qty * Decimal(10));
    }
    // The display configuration is shared state and would otherwise carry over into later tests.
    pricing::DecimalDisplayHelper::reset();
}

