/*
 * Makes the barcode scale card and the card that chooses between the built-in and an external
 * weighing scale. A tap on the latter goes through ScaleSettingState, which stores the change
 * before it shows it, then the card is rebuilt and, where an external scale is wanted,
 * connectChosen() connects the stored device. Choosing a device runs in a fixed order: list the
 * devices, let the cashier pick, store, connect. The picker is a hook shared by all cards.
 */
#include "shell/settings/ScaleSettings.h"

#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "devices/scale/ScalePlugins.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/icons/IconFont.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "settings/SpTool.h"
#include "shell/settings/DeviceListDialog.h"
#include "shell/settings/NormalSettingPage.h"
#include "shell/settings/VoiceSettings.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace shell {

using settings::SettingDto;
using settings::SimpleUsbDevice;

namespace {

// While empty, chooseDevice() asks through pickInDialog().
ScaleSettingCard::Picker g_scalePicker;

// Owns the device list for as long as the dialog is open, so the row index still finds its device
// afterwards. Rows follow the order of `devices`: row 1 is devices[1], and a result outside the
// list gives none.
QCoro::Task<std::optional<SimpleUsbDevice>> pickInDialog(QWidget* context, std::vector<SimpleUsbDevice> devices)
{
    auto* dialog = new DeviceListDialog(ScaleSettingCard::kPickTitle);
    QStringList names;
    for (const SimpleUsbDevice& d : devices)
        names << d.productName;
    dialog->showRows(names, ScaleSettingCard::kNoneFound);
    const QVariant result = co_await dialog->show(context);
    if (!result.isValid() || result.toInt() < 0 || std::size_t(result.toInt()) >= devices.size())
        co_return std::nullopt;
    co_return devices[std::size_t(result.toInt())];
}

} // namespace

TillSwitchCard* makeBarcodeScaleSettingCard()
{
    auto* card = new TillSwitchCard(QStringLiteral("启用条码秤"), &SettingDto::enableBarcodeScale);
    card->setObjectName(QStringLiteral("barcodeScaleSettingCard"));
    return card;
}

ScaleSettingState::ScaleSettingState()
{
    try {
        const SettingDto s = settings::SpTool::getSetting();
        innerScale_ = s.innerScale;
        device_ = s.thirdPartyScale;
    } catch (const std::exception& e) {
        qWarning() << "till settings unreadable:" << e.what();
        // Only the switch needs a value here; no device is taken over, so the card behaves as if
        // none had been chosen.
        innerScale_ = SettingDto().innerScale;
    }
}

// The built-in scale wins: while it is on, a stored external device is not named. With it off and
// no device chosen the hint is empty.
QString ScaleSettingState::titleHint() const
{
    if (innerScale_)
        return QStringLiteral("内置电子秤");
    return device_ ? device_->productName : QString();
}

bool ScaleSettingState::showsInnerSwitch() { return kit::PlatformUtil::isAndroid(); }

// Writes the switch alone. The external device stays stored, so switching the built-in scale off
// again finds the earlier choice.
bool ScaleSettingState::setInnerScale(bool on)
{
    if (!storeTillSetting([on](SettingDto& s) { s.innerScale = on; }, false))
        return false;
    innerScale_ = on;
    return true;
}

bool ScaleSettingState::chooseDevice(const SimpleUsbDevice& device)
{
    if (!storeTillSetting([device](SettingDto& s) { s.thirdPartyScale = device; }, false))
        return false;
    device_ = device;
    return true;
}

const QString ScaleSettingCard::kPickTitle = QStringLiteral("请选择外接电子秤");
const QString ScaleSettingCard::kNoneFound = QStringLiteral("未找到USB设备，请检查电子秤是否连接");

void ScaleSettingCard::setPicker(Picker picker) { g_scalePicker = std::move(picker); }

ScaleSettingCard::ScaleSettingCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scaleSettingCard"));
    // rebuild() adds its content through this layout, so it must exist first.
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    rebuild();
}

QCoro::Task<void> ScaleSettingCard::toggleInnerScale(bool on)
{
    if (!state_.setInnerScale(on))
        co_return;
    rebuild();
    // Switching the built-in scale off puts the external one to use, so it is connected right
    // away; with none chosen the cashier is told so. No member is touched after this wait, so no
    // Alive is needed here.
    if (!on)
        co_await connectChosen();
}

QCoro::Task<void> ScaleSettingCard::chooseDevice()
{
    const core::Alive alive(this);
    std::vector<SimpleUsbDevice> devices = co_await devices::ThirdPartyScalePlugin::instance().getDevices();
    if (!alive)
        co_return;
    // A local copy, so the callable lives until its coroutine has finished, even if setPicker()
    // replaces the hook while the cashier is choosing.
    const Picker pick = g_scalePicker ? g_scalePicker : Picker(pickInDialog);
    const std::optional<SimpleUsbDevice> chosen = co_await pick(this, std::move(devices));
    if (!alive)
        co_return;
    // Listing stopped the reading: without a pick the earlier device goes on.
    if (chosen && state_.chooseDevice(*chosen))
        rebuild();
    // Runs after a new pick, a closed dialog and a failed store alike; in each case state_ holds
    // the device to go on with.
    co_await connectChosen();
}

QCoro::Task<void> ScaleSettingCard::connectChosen()
{
    const core::Alive alive(this);
    if (!state_.device()) {
        backend::toastFor(alive, QStringLiteral("还未选择任何外接电子秤"));
        co_return;
    }
    const backend::Result<QVariant> result =
        co_await devices::ThirdPartyScalePlugin::instance().connectDevice(this, *state_.device());
    // Success is silent. After the wait only `alive` and the result are used, since the card may
    // have closed while connecting.
    if (!result)
        backend::toastFor(alive, QStringLiteral("连接失败,") + result.error().message);
}

// Replaces the whole content instead of single rows, because the hint and the device row both
// depend on the state.
void ScaleSettingCard::rebuild()
{
    // Turns null when the card is destroyed, so a late callback does nothing.
    const QPointer<ScaleSettingCard> self(this);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(kit::ScreenAdapter::wi(20));
    titleRow->addWidget(kit::buildTitleText(QStringLiteral("电子秤设置")));
    auto* hint = kit::buildTitleText(state_.titleHint(), kit::TextStyle{QColor(0x99, 0x99, 0x99), 24.0, 400});
    hint->setObjectName(QStringLiteral("scaleTitleHint"));
    titleRow->addWidget(hint);
    titleRow->addStretch(1);
    col->addWidget(kit::buildRow({title}));

    if (ScaleSettingState::showsInnerSwitch()) {
        col->addWidget(kit::buildDivider());
        auto* sw = new kit::ZeltoPosSwitch(state_.innerScale(), [self](bool on) {
            if (self) {
                auto task = self->toggleInnerScale(on);
                Q_UNUSED(task);
            }
        }, kit::ScreenAdapter::w(73), kit::ScreenAdapter::h(40));
        sw->setObjectName(QStringLiteral("innerScaleSwitch"));
        col->addWidget(kit::buildRow({kit::buildTitleText(QStringLiteral("是否使用内置电子秤")), sw}));
    }
    if (state_.showsDeviceRow()) {
        col->addWidget(kit::buildDivider());
        const int size = kit::ScreenAdapter::wi(40);
        auto* icon = new kit::TapArea([self] {
            if (self) {
                auto task = self->chooseDevice();
                Q_UNUSED(task);
            }
        });
        icon->setObjectName(QStringLiteral("chooseScaleIcon"));
        icon->setFixedSize(size, size);
        auto* iconLayout = new QHBoxLayout(icon);
        iconLayout->setContentsMargins(0, 0, 0, 0);
        auto* drawing = new kit::IconFont(kit::IconNames::shezhi, size);
        // Lets the tap reach the TapArea under the drawing.
        drawing->setAttribute(Qt::WA_TransparentForMouseEvents);
        iconLayout->addWidget(drawing);
        col->addWidget(kit::buildRow({kit::buildTitleText(QStringLiteral("选择外接电子秤")), icon}));
    }

    // The old content may be delivering the tap that asked for this.
    if (content_) {
        // Hiding is immediate while deletion waits for the event loop; otherwise old and new rows
        // would show together.
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    layout()->addWidget(content);
}

} // namespace shell
