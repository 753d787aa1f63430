#pragma once

#include "settings/SettingDto.h"

#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace devices {

// How a send ended. A printer that takes only part of the bytes, or answers
// "no", has failed.
struct SendResult {
    bool ok = false;
    QString error;
    static SendResult done() { return SendResult{true, QString()}; }
    static SendResult failed(QString why) { return SendResult{false, std::move(why)}; }
};

// Where the bytes of one job go. Each job opens its own connection, sends once
// and closes it again.
class PrinterTransport {
public:
    virtual ~PrinterTransport() = default;
    virtual QCoro::Task<SendResult> send(QByteArray bytes) = 0;
};

// A transport whose device calls block (libusb, a device node, a file). Each
// send runs on the printer worker and is awaited, so a slow, stalled or
// paper-out printer never holds the screen; every transfer ends by its own
// time-out. The worker serves one transfer at a time, in the order they were
// asked for: a drawer pulse leaves after the receipt started before it, and
// two jobs never fight over one USB interface.
class BlockingPrinterTransport : public PrinterTransport {
public:
    QCoro::Task<SendResult> send(QByteArray bytes) final;

    // How long a device may take no bytes before a send gives up.
    static constexpr std::chrono::milliseconds kIdleTimeout{5000};

protected:
    using Transfer = std::function<SendResult()>;
    // The blocking transfer of one job. It runs on the worker and may outlive
    // this object (the till can close while a printer is stuck), so it holds
    // copies only.
    virtual Transfer transfer(QByteArray bytes) const = 0;
};

// A USB printer through libusb, found by vendor and product id; the bytes go
// to the bulk-out endpoint of its printer interface.
class LibusbPrinterTransport : public BlockingPrinterTransport {
public:
    LibusbPrinterTransport(quint16 vendorId, quint16 productId);

protected:
    Transfer transfer(QByteArray bytes) const override;

private:
    quint16 vendorId_;
    quint16 productId_;
};

// A USB printer bound to the kernel's printer driver, written as its device
// node /dev/usb/lpN.
class LinePrinterTransport : public BlockingPrinterTransport {
public:
    explicit LinePrinterTransport(QString devicePath, std::chrono::milliseconds idleTimeout = kIdleTimeout);
    // Only /dev/usb/lp followed by digits is a printer node.
    static bool isPrinterNode(const QString& path);

protected:
    Transfer transfer(QByteArray bytes) const override;

private:
    QString path_;
    std::chrono::milliseconds idleTimeout_;
};

// Appends every job to a file, for running the till without a printer. A
// named pipe serves as well: a reader that stops reading is a stalled printer.
class FileSinkTransport : public BlockingPrinterTransport {
public:
    explicit FileSinkTransport(QString path, std::chrono::milliseconds idleTimeout = kIdleTimeout);

protected:
    Transfer transfer(QByteArray bytes) const override;

private:
    QString path_;
    std::chrono::milliseconds idleTimeout_;
};

// The channel to paired Bluetooth printers. The desktop build has no native
// side of its own; an implementation is installed where one exists (tests
// install a fake).
class BluetoothChannel {
public:
    virtual ~BluetoothChannel() = default;
    virtual QCoro::Task<SendResult> print(QString deviceId, QByteArray bytes) = 0;
    virtual QCoro::Task<std::vector<settings::BluetoothDevice>> getAllPairedDevice() = 0;
};

// Sends to one paired printer through the Bluetooth channel.
class BluetoothPrinterTransport : public PrinterTransport {
public:
    BluetoothPrinterTransport(BluetoothChannel* channel, QString deviceId);
    QCoro::Task<SendResult> send(QByteArray bytes) override;

private:
    BluetoothChannel* channel_;
    QString deviceId_;
};

// The printer connections of this till: which transport a job takes, by the
// till settings.
class PrinterConnections {
public:
    enum class Road { usb, bluetooth };

    // The road of the settings: the file sink and printerType 1 are USB.
    static Road roadOf(const settings::SettingDto& setting);
    // The transport for a job, or nothing when no printer is stored for the
    // road (a stored printer that cannot be reached gives a transport whose
    // sends fail). A file sink set in the preferences takes every job.
    static std::unique_ptr<PrinterTransport> forSetting(const settings::SettingDto& setting);
    // The file sink path from the preferences; blank when none.
    static QString fileSink();

    // Ids as kept in the settings: hex digits, with or without "0x".
    static std::optional<quint16> usbId(const std::optional<QString>& text);

    // The USB printers on the bus (interface class 7), then the printer nodes
    // of the kernel's printer driver, each as it would be stored.
    static std::vector<settings::UsbPrinterInfo> discoverUsbPrinters();
    // The printer nodes lpN in `nodeDir`, each with the node as its address,
    // named "<product> (<node>)" (the node alone when the system names no
    // product) and with the ids of its USB device, which the driver's class
    // folder links to.
    static std::vector<settings::UsbPrinterInfo> printerNodes(const QString& nodeDir = QStringLiteral("/dev/usb"),
                                                              const QString& classDir = QStringLiteral("/sys/class/usbmisc"));

    // Replaces how a stored USB printer is reached (tests); nullptr puts the
    // real connection back.
    using UsbConnector = std::function<std::unique_ptr<PrinterTransport>(const settings::UsbPrinterInfo&)>;
    static void setUsbConnector(UsbConnector connector);
    // The Bluetooth channel; nullptr: none (sends fail). Not owned.
    static void setBluetoothChannel(BluetoothChannel* channel);
    static BluetoothChannel* bluetoothChannel();
};

} // namespace devices
