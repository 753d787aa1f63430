#pragma once

#include "settings/SettingDto.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace devices {

// A USB device as the bus describes it.
struct UsbDeviceInfo {
    quint16 vendorId = 0;
    quint16 productId = 0;
    // Where it sits on the bus; the reader opens the device found there.
    quint8 busNumber = 0;
    quint8 address = 0;
    std::optional<QString> manufacturer;
    std::optional<QString> product;
    std::optional<QString> serialNumber;

    // "usb:<bus>-<address>".
    QString identifier() const;
    // As the settings keep it: the product name falls back to the serial
    // number, then to the identifier; an absent serial number is "".
    settings::SimpleUsbDevice toSimple() const;
    // The stored device is this one: same ids and serial number (an absent
    // one counts as "").
    bool matches(const settings::SimpleUsbDevice& device) const;
};

// One opened scale with its first interface claimed. Used by the reader's
// thread only; closing it releases the interface.
class ScaleLink {
public:
    struct Read {
        bool ok = false;
        QByteArray bytes; // also what came before a time-out
        QString error;
    };

    virtual ~ScaleLink() = default;
    // The addresses of the claimed interface's endpoints, in their order.
    virtual std::vector<quint8> endpoints() = 0;
    // A bulk read of up to 1024 bytes. A time-out is no failure.
    virtual Read read(quint8 endpoint, int timeoutMs) = 0;
};

// The USB bus as the scale reader uses it: libusb, or a fake in tests.
class ScaleBus {
public:
    virtual ~ScaleBus() = default;
    virtual std::vector<UsbDeviceInfo> listDevices() = 0;
    // Opens exactly this device (by its place on the bus, checking its ids)
    // and claims its first interface; nothing, with the reason, when that
    // fails. Called on the reader's thread.
    virtual std::unique_ptr<ScaleLink> open(const UsbDeviceInfo& device, QString* error) = 0;
};

// Reads one scale on a thread of its own: finds an endpoint that answers,
// then reads it every tick and posts the latest reading in grams. Reads have
// a time-out, so a stop request is seen within a fraction of a second even
// while the scale is silent. The thread ends on a stop request or when the
// device fails (unplugged); a reading that is not a whole number is dropped.
class UsbScaleReader : public QThread {
    Q_OBJECT
public:
    static constexpr int probeTimeoutMs = 1000;
    static constexpr int readTimeoutMs = 200;
    static constexpr int tickMs = 100;

    // The bus must outlive the reader.
    UsbScaleReader(ScaleBus* bus, UsbDeviceInfo device, QObject* parent = nullptr);
    ~UsbScaleReader() override;

    void requestStop();
    bool stopRequested() const { return stop_; }

signals:
    // Delivered on the thread the reader was made on.
    void reading(int grams);

protected:
    void run() override;

private:
    bool pause(int ms);

    ScaleBus* bus_;
    UsbDeviceInfo device_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

// The outside scale on USB. At most one reader runs at a time: listing the
// devices stops it first.
class ScaleWindows {
public:
    static QCoro::Task<std::vector<settings::SimpleUsbDevice>> getDevices();
    // Starts a reader for the stored device, or shows "未找到该设备,请检查设备是
    // 否连接" (for the screen `context`, when it is still there) and gives
    // nothing. The reader is owned here; it is gone after the next listing.
    static QCoro::Task<QPointer<UsbScaleReader>> connectDevice(const QObject* context,
                                                              settings::SimpleUsbDevice device);
    // Stops the running reader and waits until it has let go of the device.
    static QCoro::Task<void> disconnectAllDevice();

    // The devices of the last listing.
    static const std::vector<UsbDeviceInfo>& lastListing();
    static UsbScaleReader* runningReader();

    // The bus the scale is read through; nullptr puts libusb back. Not owned.
    static void setBus(ScaleBus* bus);
    static ScaleBus* bus();
};

} // namespace devices
