#pragma once

#include "settings/SettingDto.h"
#include "shell/settings/DeviceListDialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace shell {

// What the print tab shows and stores: automatic receipt printing, the kind
// of receipt printer and the printer itself, the copies and the paper width.
// Loaded from the stored settings when made; each change is stored at once
// (the print jobs read the values when they run) and shown only when stored.
// A change of printer type keeps the printer stored for the other type.
class PrintSettingState {
public:
    PrintSettingState();

    bool autoPrint() const { return autoPrint_; }
    settings::PrinterType printerType() const { return printerType_; }
    // "USB打印机" or "蓝牙打印机".
    static QString printerTypeLabel(settings::PrinterType type);
    // The chosen printer of the shown type; "" when there is none.
    QString chosenPrinterName() const;
    int paperCount() const { return paperCount_; }
    int paperWidth() const { return paperWidth_; } // 0 "80mm", 1 "58mm"
    static QString paperWidthLabel(int index);

    // Stores the automatic printing flag; completes with whether the file
    // holds it. A failed save puts the earlier flag back, so the checkout goes
    // on reading what the switch shows.
    static QCoro::Task<bool> storeAutoPrint(bool on);
    // The flag as stored.
    void autoPrintStored(bool on) { autoPrint_ = on; }
    bool chooseType(settings::PrinterType type);
    bool chooseUsbPrinter(const settings::UsbPrinterInfo& printer);
    bool chooseBluetoothPrinter(const settings::BluetoothDevice& printer);
    // A row's check box reported `value`: only ticking (true) changes and
    // stores anything. True when stored.
    bool paperCountTapped(int count, bool value);
    bool paperWidthTapped(int index, bool value);

private:
    bool autoPrint_ = true;
    settings::PrinterType printerType_ = settings::PrinterType::usb;
    std::optional<settings::UsbPrinterInfo> usbPrinter_;
    std::optional<settings::BluetoothDevice> windowsPrinter_;
    std::optional<settings::BluetoothDto> androidPrinter_;
    int paperCount_ = 1;
    int paperWidth_ = 1;
};

// Opens the receipt-style editor from the print tab. The start-up code
// installs it; without one the tab shows no link to the editor.
using ReceiptStyleOpener = std::function<void(QWidget* context)>;
void setReceiptStyleOpener(ReceiptStyleOpener opener);
const ReceiptStyleOpener& receiptStyleOpener();

// The print tab of the settings screen ("打印设置"): four cards, from top to
// bottom the automatic printing switch, the printer connection, the copies
// and the paper width (and the link to the receipt-style editor when one is
// installed).
class PrintSettingPage : public QWidget {
    Q_OBJECT
public:
    explicit PrintSettingPage(QWidget* parent = nullptr);

    const PrintSettingState& state() const { return state_; }

    // Stores the switched flag; a failed save says so and the switch returns.
    QCoro::Task<void> toggleAutoPrint(bool on);
    // The type dialog lists "bluetooth" and "usb"; a choice is stored.
    QCoro::Task<void> chooseType();
    // The printer dialog of the shown type: the USB printers on the bus, or
    // the paired Bluetooth devices. A choice is stored; closing the dialog
    // stores nothing.
    QCoro::Task<void> choosePrinter();

    // Where the USB printers are listed from; empty puts the bus back.
    using UsbLister = std::function<std::vector<settings::UsbPrinterInfo>()>;
    static void setUsbLister(UsbLister lister);
    static std::vector<settings::UsbPrinterInfo> listUsbPrinters();

private:
    void rebuild();

    PrintSettingState state_;
    QPointer<QWidget> content_;
};

// A printer list of the print tab ("请选择打印机").
class PrinterListDialog : public DeviceListDialog {
    Q_OBJECT
public:
    explicit PrinterListDialog(QWidget* parent = nullptr);
};

// The USB printer list of the print tab: the printers on the bus, looked for
// again every second while it is open, so that a printer plugged in
// meanwhile shows up at once (printers unplugged meanwhile stay listed);
// until one is found it says so. A tap closes it with the row's index into
// printers().
class UsbPrinterSelectDialog : public PrinterListDialog {
    Q_OBJECT
public:
    explicit UsbPrinterSelectDialog(QWidget* parent = nullptr);

    static const QString kNoneFound;

    const std::vector<settings::UsbPrinterInfo>& printers() const { return *printers_; }
    // Lists the printers not listed yet.
    void scan();

    // Opens the list; completes with the tapped printer, or none when closed.
    static QCoro::Task<std::optional<settings::UsbPrinterInfo>> pick(const QWidget* context);

private:
    void redrawPrinters();

    std::shared_ptr<std::vector<settings::UsbPrinterInfo>> printers_;
    QTimer rescan_;
};

// The Bluetooth printer list of the print tab: the devices paired with this
// computer, asked for when it opens. Until they come it says it is looking;
// then it lists them, or says that none is paired or that the computer has
// no Bluetooth adapter. A list that cannot be had is told in a toast
// ("获取蓝牙设备失败，请检查蓝牙是否打开").
class BluetoothPrinterSelectDialog : public PrinterListDialog {
    Q_OBJECT
public:
    explicit BluetoothPrinterSelectDialog(QWidget* parent = nullptr);

    static const QString kLooking;
    static const QString kNonePaired;
    static const QString kNoAdapter;
    static const QString kFailed;

    const std::vector<settings::BluetoothDevice>& printers() const { return *printers_; }
    // Whether the paired devices have come (or failed to).
    bool answered() const { return answered_; }

    // Opens the list; completes with the tapped device, or none when closed.
    static QCoro::Task<std::optional<settings::BluetoothDevice>> pick(const QWidget* context);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();

    std::shared_ptr<std::vector<settings::BluetoothDevice>> printers_;
    bool asked_ = false;
    bool answered_ = false;
};

} // namespace shell
