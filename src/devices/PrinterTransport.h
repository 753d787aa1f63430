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

struct PairedDevices;
class PairedDeviceSource;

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

// A transport whose device calls block (libusb, a device node, a file, an
// RFCOMM socket). Each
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

// The bulk-out pipe of a USB printer, open for one job.
class UsbBulkOut {
public:
    virtual ~UsbBulkOut() = default;
    // As libusb_bulk_transfer: 0 once all `size` bytes went, else a
    // LIBUSB_ERROR code; `taken` tells how many went, on a time-out too.
    virtual int transfer(const unsigned char* data, int size, int* taken, unsigned int timeoutMs) = 0;
};

// A USB printer through libusb, found by vendor and product id; the bytes go
// to the bulk-out endpoint of its printer interface. Each bulk transfer may
// wait the idle limit: one that ends by it having moved some bytes is a slow
// printer and the job goes on, one that moved nothing fails the job.
class LibusbPrinterTransport : public BlockingPrinterTransport {
public:
    // Opens the pipe of the printer with these ids for one job; nullptr, with
    // the reason, when it cannot. Runs on the worker.
    using Opener = std::function<std::unique_ptr<UsbBulkOut>(quint16 vendorId, quint16 productId, QString* why)>;

    // No opener: the printer is opened through libusb.
    LibusbPrinterTransport(quint16 vendorId, quint16 productId, std::chrono::milliseconds idleTimeout = kIdleTimeout,
                           Opener open = {});

protected:
    Transfer transfer(QByteArray bytes) const override;

private:
    quint16 vendorId_;
    quint16 productId_;
    std::chrono::milliseconds idleTimeout_;
    Opener open_;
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

// The printer connections of this till: which transport a job takes, by the
// till settings.
class PrinterConnections {
public:
    enum class Road { usb, bluetooth };

    // The road of the settings: the file sink and printerType 1 are USB.
    static Road roadOf(const settings::SettingDto& setting);
    // The transport for a job, or nothing when no printer is stored for the
    // road (a stored printer that cannot be reached gives a transport whose
    // sends fail). A file sink set in the preferences takes every job; a
    // Bluetooth printer is reached over RFCOMM by its address.
    static std::unique_ptr<PrinterTransport> forSetting(const settings::SettingDto& setting);
    // The file sink path from the preferences; blank when none.
    static QString fileSink();

    // Ids as kept in the settings: hex digits, with or without "0x".
    static std::optional<quint16> usbId(const std::optional<QString>& text);

    // The USB printers of the print tab: the printers libusb finds on the bus
    // (interface class 7), then the printer nodes of the kernel's printer
    // driver, each as it would be stored.
    static std::vector<settings::UsbPrinterInfo> discoverUsbPrinters();
    // The list rule: a printer on the bus that the kernel's driver holds is
    // listed once, as its node (a node's USB device sits where libusb saw
    // it, "usb:<bus>-<device>").
    static std::vector<settings::UsbPrinterInfo> usbPrinterList(std::vector<settings::UsbPrinterInfo> onTheBus,
                                                                const QString& nodeDir = QStringLiteral("/dev/usb"),
                                                                const QString& classDir = QStringLiteral("/sys/class/usbmisc"));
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
    // Replaces how a stored Bluetooth printer is reached (tests); nullptr puts
    // the RFCOMM connection back.
    using BluetoothConnector = std::function<std::unique_ptr<PrinterTransport>(const settings::BluetoothDevice&)>;
    static void setBluetoothConnector(BluetoothConnector connector);

    // The paired Bluetooth devices, from the installed source or else from
    // BlueZ.
    static QCoro::Task<PairedDevices> getAllPairedDevice();
    // Replaces where the paired devices come from (tests); nullptr puts BlueZ
    // back. Not owned.
    static void setPairedDeviceSource(PairedDeviceSource* source);
};

} // namespace devices
