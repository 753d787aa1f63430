#pragma once

#include "settings/SettingDto.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace shell {

class TillSwitchCard;

// The barcode-scale card: "启用条码秤" (enableBarcodeScale).
TillSwitchCard* makeBarcodeScaleSettingCard();

// What the scale card shows and stores: the built-in scale or an outside USB
// scale. Loaded from the stored settings when made; each change is stored
// at once and shown only when stored.
class ScaleSettingState {
public:
    ScaleSettingState();

    bool innerScale() const { return innerScale_; }
    const std::optional<settings::SimpleUsbDevice>& device() const { return device_; }
    // Beside the title: "内置电子秤", else the chosen device's name, else nothing.
    QString titleHint() const;
    // Only an Android till has a built-in scale to switch to.
    static bool showsInnerSwitch();
    bool showsDeviceRow() const { return !innerScale_; }

    bool setInnerScale(bool on);
    bool chooseDevice(const settings::SimpleUsbDevice& device);

private:
    bool innerScale_ = false;
    std::optional<settings::SimpleUsbDevice> device_;
};

// The scale card of the general tab. The settings icon of "选择外接电子秤"
// lists the USB devices (which stops a running reading; a bus without any
// says so in the list), lets the cashier pick one, stores it and connects
// it; closing the list without a pick connects the device chosen before
// again.
class ScaleSettingCard : public QWidget {
    Q_OBJECT
public:
    explicit ScaleSettingCard(QWidget* parent = nullptr);

    static const QString kPickTitle;
    static const QString kNoneFound;

    const ScaleSettingState& state() const { return state_; }

    QCoro::Task<void> toggleInnerScale(bool on);
    QCoro::Task<void> chooseDevice();
    // Connects the chosen device; says so when there is none or it fails.
    QCoro::Task<void> connectChosen();

    // How the device is picked from the list; by default the single-choice
    // device list "请选择外接电子秤". Empty puts the dialog back.
    using Picker = std::function<QCoro::Task<std::optional<settings::SimpleUsbDevice>>(
        QWidget* context, std::vector<settings::SimpleUsbDevice> devices)>;
    static void setPicker(Picker picker);

private:
    void rebuild();

    ScaleSettingState state_;
    QPointer<QWidget> content_;
};

} // namespace shell
