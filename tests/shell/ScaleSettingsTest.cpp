#include "BoundedWait.h"
#include "RecordingRequestUi.h"
#include "StoreFixture.h"

#include "devices/NativeChannel.h"
#include "devices/scale/UsbScaleReader.h"
#include "devices/voice/Speech.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/PlatformUtil.h"
#include "model/calls/PaymentVoice.h"
#include "settings/SpTool.h"
#include "shell/StartUp.h"
#include "shell/settings/DeviceListDialog.h"
#include "shell/settings/NormalSettingPage.h"
#include "shell/settings/ScaleSettings.h"
#include "shell/settings/SettingsContent.h"
#include "shell/settings/VoiceSettings.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

using settings::SettingDto;
using settings::SimpleUsbDevice;
using settings::SpTool;

namespace {

// A bus that lists the given devices and opens none (a reader ends at once).
class ListingScaleBus : public devices::ScaleBus {
public:
    std::vector<devices::UsbDeviceInfo> listDevices() override { return devices; }
    std::unique_ptr<devices::ScaleLink> open(const devices::UsbDeviceInfo&, QString*) override { return nullptr; }
    std::vector<devices::UsbDeviceInfo> devices;
};

// Answers the native side's connect with a failure.
class RefusingNativeSide : public devices::NativeSide {
public:
    QCoro::Task<backend::Result<QVariant>> invokeMethod(QString, QString method, QVariant) override
    {
        calls << method;
        backend::RequestError error;
        error.message = QStringLiteral("设备被占用");
        co_return error;
    }
    QStringList calls;
};

class DeviceCardsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        devices::ScaleWindows::setBus(&bus);
        shell::ScaleSettingCard::setPicker([this](QWidget*, std::vector<SimpleUsbDevice> list) {
            offered.push_back(list);
            return answerPick();
        });
    }
    void TearDown() override
    {
        card.reset();
        testsupport::waitFor(devices::ScaleWindows::disconnectAllDevice());
        shell::ScaleSettingCard::setPicker({});
        devices::ScaleWindows::setBus(nullptr);
        devices::NativeChannels::setNativeSide(nullptr);
        StoreTest::TearDown();
    }
    QCoro::Task<std::optional<SimpleUsbDevice>> answerPick() { co_return pick; }

    static void store(const std::function<void(SettingDto&)>& change)
    {
        SettingDto s = SpTool::getSetting();
        change(s);
        ASSERT_TRUE(testsupport::waitFor(SpTool::saveSetting(s)));
    }
    void openCard()
    {
        card = std::make_unique<shell::ScaleSettingCard>();
        card->resize(900, 400);
        card->show();
    }
    bool shows(const QString& text) const
    {
        for (auto* l : card->findChildren<QLabel*>())
            if (l->isVisibleTo(card.get()) && l->text() == text)
                return true;
        return false;
    }
    QString hint() const
    {
        for (auto* l : card->findChildren<QLabel*>("scaleTitleHint"))
            if (l->isVisibleTo(card.get()))
                return l->text();
        return "<none>";
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    testsupport::ScopedRequestUi requestUi;
    ListingScaleBus bus;
    std::optional<SimpleUsbDevice> pick;
    std::vector<std::vector<SimpleUsbDevice>> offered;
    std::unique_ptr<shell::ScaleSettingCard> card;

    const devices::UsbDeviceInfo scaleA{0x0483, 0x5750, 1, 4, std::nullopt, QString("Scale A"), QString("A")};
    const devices::UsbDeviceInfo scaleB{0x1a86, 0x7523, 1, 5, std::nullopt, QString("Scale B"), std::nullopt};
};

} // namespace

TEST_F(DeviceCardsTest, StartUpInstallsTheCardsInOrderAndThePaymentVoice)
{
    shell::installAppScreens();
    EXPECT_EQ(model::paymentVoice(), &devices::TtsPaymentVoice::instance());

    shell::NormalSettingPage page(std::nullopt, {});
    for (const char* name : {"voiceSettingCard", "barcodeScaleSettingCard", "scaleSettingCard"})
        ASSERT_NE(page.findChild<QWidget*>(name), nullptr) << name;
    const auto y = [&](const char* name) { return page.findChild<QWidget*>(name)->mapTo(&page, QPoint()).y(); };
    page.resize(1200, 2400);
    page.show();
    settle();
    EXPECT_LT(y("voiceSettingCard"), y("barcodeScaleSettingCard"));
    EXPECT_LT(y("barcodeScaleSettingCard"), y("scaleSettingCard"));
}

TEST_F(DeviceCardsTest, TheSwitchCardsStoreTheirFieldAtOnce)
{
    struct Case {
        const char* title;
        std::function<shell::TillSwitchCard*()> make;
        bool SettingDto::*field;
    };
    const Case cases[] = {
        {"收银语音播报", shell::makeVoiceSettingCard, &SettingDto::openTTS},
        {"启用条码秤", shell::makeBarcodeScaleSettingCard, &SettingDto::enableBarcodeScale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const bool before = SpTool::getSetting().*c.field;
        std::unique_ptr<shell::TillSwitchCard> switchCard(c.make());
        switchCard->show();
        EXPECT_EQ(switchCard->value(), before);
        auto* sw = switchCard->findChild<kit::ZeltoPosSwitch*>();
        ASSERT_NE(sw, nullptr);
        QTest::mouseClick(sw, Qt::LeftButton, {}, sw->rect().center());
        settle();
        EXPECT_EQ(SpTool::getSetting().*c.field, !before);
        EXPECT_EQ(switchCard->value(), !before);
        EXPECT_EQ(switchCard->findChild<kit::ZeltoPosSwitch*>()->value(), !before);
        EXPECT_NE(switchCard->findChild<QLabel*>()->text().indexOf(QString::fromUtf8(c.title)), -1);
    }
}

TEST_F(DeviceCardsTest, OnTheDesktopOnlyTheTitleAndTheDeviceRowShow)
{
    store([&](SettingDto& s) {
        s.innerScale = false;
        s.thirdPartyScale = scaleA.toSimple();
    });
    openCard();
    EXPECT_TRUE(shows("电子秤设置"));
    EXPECT_TRUE(shows("选择外接电子秤"));
    EXPECT_FALSE(shows("是否使用内置电子秤"));
    EXPECT_EQ(hint(), "Scale A");
}

TEST_F(DeviceCardsTest, APickIsStoredShownAndConnected)
{
    bus.devices = {scaleA, scaleB};
    pick = scaleB.toSimple();
    openCard();
    EXPECT_EQ(hint(), "");
    testsupport::waitFor(card->chooseDevice());
    settle();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered.front().size(), 2u);
    ASSERT_TRUE(SpTool::getSetting().thirdPartyScale);
    EXPECT_EQ(SpTool::getSetting().thirdPartyScale->productName, "Scale B");
    EXPECT_EQ(hint(), "Scale B");
    EXPECT_TRUE(requestUi.ui.toasts.isEmpty());
}

TEST_F(DeviceCardsTest, ClosingTheListWithoutAPickConnectsTheEarlierDeviceAgain)
{
    store([&](SettingDto& s) { s.thirdPartyScale = scaleA.toSimple(); });
    bus.devices = {};
    openCard();
    testsupport::waitFor(card->chooseDevice());
    // An empty list is offered all the same; the earlier device is tried
    // again (and is not on the bus here).
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(offered.front().empty());
    EXPECT_EQ(SpTool::getSetting().thirdPartyScale->productName, "Scale A");
    EXPECT_EQ(requestUi.ui.toasts, QStringList{"未找到该设备,请检查设备是否连接"});

    requestUi.ui.toasts.clear();
    store([](SettingDto& s) { s.thirdPartyScale.reset(); });
    openCard();
    testsupport::waitFor(card->chooseDevice());
    EXPECT_EQ(requestUi.ui.toasts, QStringList{"还未选择任何外接电子秤"});
}

TEST_F(DeviceCardsTest, OnAndroidTheBuiltInSwitchShowsAndTurningItOffConnects)
{
    kit::ScopedPlatform android(kit::Platform::Android);
    RefusingNativeSide native;
    devices::NativeChannels::setNativeSide(&native);
    store([](SettingDto& s) {
        s.innerScale = true;
        s.thirdPartyScale.reset();
    });
    openCard();
    EXPECT_TRUE(shows("是否使用内置电子秤"));
    EXPECT_FALSE(shows("选择外接电子秤"));
    EXPECT_EQ(hint(), "内置电子秤");

    testsupport::waitFor(card->toggleInnerScale(false));
    settle();
    EXPECT_FALSE(SpTool::getSetting().innerScale);
    EXPECT_TRUE(shows("选择外接电子秤"));
    EXPECT_EQ(requestUi.ui.toasts, QStringList{"还未选择任何外接电子秤"});
    EXPECT_TRUE(native.calls.isEmpty());

    // A chosen device the native side cannot connect stays chosen.
    requestUi.ui.toasts.clear();
    pick = SimpleUsbDevice{0x0483, 0x5750, "A", "Scale A"};
    testsupport::waitFor(card->chooseDevice());
    EXPECT_EQ(native.calls, (QStringList{"getDevices", "connectDevice"}));
    EXPECT_EQ(requestUi.ui.toasts, QStringList{"连接失败,设备被占用"});
    EXPECT_EQ(SpTool::getSetting().thirdPartyScale->productName, "Scale A");
}

// The real list of the card, opened by its settings icon in the till's
// window: a bus without any device says so instead of showing an empty box;
// a bus with devices lists them, and the line is gone.
TEST_F(DeviceCardsTest, TheDeviceListSaysWhenTheBusHasNoDevice)
{
    shell::ScaleSettingCard::setPicker({});
    store([](SettingDto& s) {
        s.innerScale = false;
        s.thirdPartyScale.reset();
    });
    kit::MainWindow window;
    window.resize(1920, 1080);
    auto* shown = new shell::ScaleSettingCard;
    auto pushed = window.navigator()->push(shown);
    Q_UNUSED(pushed);
    window.show();
    settle();
    struct Case {
        const char* what;
        std::vector<devices::UsbDeviceInfo> onTheBus;
        QStringList rows;
        QString note;
    };
    const Case cases[] = {
        {"nothing on the bus", {}, {}, shell::ScaleSettingCard::kNoneFound},
        {"two devices", {scaleA, scaleB}, {"Scale A", "Scale B"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus.devices = c.onTheBus;
        auto* icon = shown->findChild<QWidget*>("chooseScaleIcon");
        ASSERT_NE(icon, nullptr);
        QTest::mouseClick(icon, Qt::LeftButton, {}, icon->rect().center());
        QPointer<shell::DeviceListDialog> list;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto* d : window.findChildren<shell::DeviceListDialog*>())
                if (window.navigator()->contains(d))
                    list = d;
            return list != nullptr;
        }, testsupport::kAwaitMs));
        EXPECT_EQ(list->names(), c.rows);
        EXPECT_EQ(list->note(), c.note);
        auto* note = list->findChild<QLabel*>("deviceListNote");
        EXPECT_EQ(note && note->isVisibleTo(list) ? note->text() : QString(), c.note);
        auto* title = list->findChild<QLabel*>("dialogTitle");
        EXPECT_EQ(title ? title->text() : QString(), QStringLiteral("请选择外接电子秤"));
        // Closed without a pick: nothing is stored.
        auto* close = list->findChild<QWidget*>("dialogClose");
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !list || !window.navigator()->contains(list); },
                                           testsupport::kAwaitMs));
        EXPECT_FALSE(SpTool::getSetting().thirdPartyScale);
        settle();
    }
}
