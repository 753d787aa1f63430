#pragma once

#include "devices/PrinterTransport.h"
#include "settings/SettingDto.h"

#include <QDBusConnection>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <vector>

// The desktop's Bluetooth printer road: the paired devices as BlueZ knows
// them, and printing to one over its serial port (RFCOMM).
namespace devices {

// What the list of paired devices answered.
struct PairedDevices {
    enum class State {
        listed,    // the paired devices (possibly none)
        noAdapter, // the computer has no Bluetooth adapter
        failed,    // the list could not be had; `error` says why
    };
    State state = State::listed;
    std::vector<settings::BluetoothDevice> devices;
    QString error;
};

// Where the paired Bluetooth devices come from.
class PairedDeviceSource {
public:
    virtual ~PairedDeviceSource() = default;
    // Each device as the printer records keep it: its name, its address as
    // the deviceId, whether it is connected now.
    virtual QCoro::Task<PairedDevices> getAllPairedDevice() = 0;
};

// The paired devices of BlueZ, asked over D-Bus (the object manager of
// org.bluez): every org.bluez.Device1 marked Paired, named by its alias. No
// org.bluez.Adapter1 means no adapter; when BlueZ cannot be asked, the
// adapters the kernel shows in `adapterDir` tell a missing adapter from a
// stopped Bluetooth service.
class BluezPairedDevices : public PairedDeviceSource {
public:
    // The system's BlueZ.
    BluezPairedDevices();
    BluezPairedDevices(QDBusConnection bus, QString service, QString adapterDir);

    QCoro::Task<PairedDevices> getAllPairedDevice() override;

    // How long BlueZ may take to answer.
    static constexpr std::chrono::milliseconds kAnswerTimeout{5000};

private:
    QDBusConnection bus_;
    QString service_;
    QString adapterDir_;
};

// A paired printer's serial port over an RFCOMM socket. The connection is
// made on the printer worker for each job (the serial port's channel asked
// of the printer, channel 1 when it does not say), the bytes written as the
// printer takes them, and the job ends when the printer has taken the last
// one: like the USB road, a printer that takes nothing for the idle limit
// fails the job.
class RfcommPrinterTransport : public BlockingPrinterTransport {
public:
    // An open, non-blocking stream to the printer, or why there is none.
    struct Connection {
        int fd = -1;
        QString error;
    };
    // Makes the connection to the printer at `address` within `limit`. Runs
    // on the worker.
    using Connector = std::function<Connection(const QString& address, std::chrono::milliseconds limit)>;

    // The socket of the printer's service-record server, connected or still
    // connecting, or why there is none. Runs on the worker.
    using ServiceLink = std::function<Connection(const QString& address)>;

    // How long making the connection may take, the lookup of the serial
    // port's channel included: finding a printer that was asleep takes
    // longer than the idle limit.
    static constexpr std::chrono::milliseconds kConnectTimeout{10000};

    // No connector: an RFCOMM socket to the serial port of the printer.
    explicit RfcommPrinterTransport(QString address, std::chrono::milliseconds idleTimeout = kIdleTimeout,
                                    Connector connect = {},
                                    std::chrono::milliseconds connectTimeout = kConnectTimeout);

    // "AA:BB:CC:DD:EE:FF", as BlueZ writes a device address.
    static bool isAddress(const QString& text);
    // The RFCOMM connection to the serial port of the printer, its channel
    // asked of the printer's service records over `link` (none: L2CAP).
    static Connection connectSerialPort(const QString& address, std::chrono::milliseconds limit,
                                        const ServiceLink& link = {});

protected:
    Transfer transfer(QByteArray bytes) const override;

private:
    QString address_;
    std::chrono::milliseconds idleTimeout_;
    std::chrono::milliseconds connectTimeout_;
    Connector connect_;
};

} // namespace devices
