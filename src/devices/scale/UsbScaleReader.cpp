/*
 * Lists USB devices and reads a scale through libusb on a thread of its own. ScaleWindows works in
 * coroutines: a connect first stops the running reader, lists the bus again, looks for the stored
 * device in that fresh listing and starts a new reader for it. The reader opens the device on its
 * own thread, searches for a usable endpoint, then feeds the bytes to ScaleFrames and emits what
 * that yields. The bus in use, the last listing and the current reader are shared state of the
 * process. Stopping is cooperative: a flag ends the loop and a condition variable cuts its pauses
 * short.
 */
#include "devices/scale/UsbScaleReader.h"

#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "devices/scale/ScaleFrames.h"

#include <QCoro/QCoroTimer>
#include <QDebug>

#include <libusb.h>

#include <chrono>

namespace devices {

namespace {

QString libusbText(libusb_device_handle* handle, uint8_t index)
{
    unsigned char text[256] = {};
    // In a USB descriptor, index 0 means that the device has no such string.
    if (index == 0 || libusb_get_string_descriptor_ascii(handle, index, text, sizeof text) <= 0)
        return QString();
    return QString::fromLatin1(reinterpret_cast<const char*>(text));
}

// Turns an empty string into an absent one, so that toSimple can fall back to the next name.
std::optional<QString> presentText(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Owns the libusb context, the open handle and the interface claim from construction on; open
// hands them over only after the claim has succeeded.
class LibusbScaleLink : public ScaleLink {
public:
    LibusbScaleLink(libusb_context* context, libusb_device_handle* handle, int interface, std::vector<quint8> endpoints)
        : context_(context)
        , handle_(handle)
        , interface_(interface)
        , endpoints_(std::move(endpoints))
    {
    }
    ~LibusbScaleLink() override
    {
        // The order matters: the claim needs the open handle, and the handle needs its context.
        libusb_release_interface(handle_, interface_);
        libusb_close(handle_);
        libusb_exit(context_);
    }
    std::vector<quint8> endpoints() override { return endpoints_; }
    Read read(quint8 endpoint, int timeoutMs) override
    {
        QByteArray buffer(1024, '\0');
        int got = 0;
        const int rc = libusb_bulk_transfer(handle_, endpoint, reinterpret_cast<unsigned char*>(buffer.data()),
                                            int(buffer.size()), &got, static_cast<unsigned int>(timeoutMs));
        // Cuts the buffer to the bytes that came, as the rest is only zero filling; a time-out may
        // still have delivered some.
        buffer.truncate(got);
        if (rc == 0 || rc == LIBUSB_ERROR_TIMEOUT)
            return Read{true, buffer, QString()};
        return Read{false, buffer, QString::fromLatin1(libusb_error_name(rc))};
    }

private:
    libusb_context* context_;
    libusb_device_handle* handle_;
    int interface_;
    std::vector<quint8> endpoints_;
};

// Each call sets up a libusb context of its own, so a listing on one thread and an open on the
// reader's thread share no libusb state.
class LibusbScaleBus : public ScaleBus {
public:
    std::vector<UsbDeviceInfo> listDevices() override
    {
        std::vector<UsbDeviceInfo> found;
        libusb_context* context = nullptr;
        // A failed start of libusb looks the same to the caller as a bus without devices.
        if (libusb_init(&context) != 0)
            return found;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context, &list);
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device* device = list[i];
            libusb_device_descriptor descriptor{};
            // A device whose descriptor cannot be read is left out of the listing.
            if (libusb_get_device_descriptor(device, &descriptor) != 0)
                continue;
            UsbDeviceInfo info;
            info.vendorId = descriptor.idVendor;
            info.productId = descriptor.idProduct;
            info.busNumber = libusb_get_bus_number(device);
            info.address = libusb_get_device_address(device);
            // The strings need the device opened; without the right to open
            // it they stay absent.
            libusb_device_handle* handle = nullptr;
            if (libusb_open(device, &handle) == 0) {
                info.manufacturer = presentText(libusbText(handle, descriptor.iManufacturer));
                info.product = presentText(libusbText(handle, descriptor.iProduct));
                info.serialNumber = presentText(libusbText(handle, descriptor.iSerialNumber));
                libusb_close(handle);
            }
            found.push_back(info);
        }
        // A negative count is an error code and comes without a list to free. The 1 also drops the
        // list's reference to each device, which has to happen before the context ends.
        if (count >= 0)
            libusb_free_device_list(list, 1);
        libusb_exit(context);
        return found;
    }

    std::unique_ptr<ScaleLink> open(const UsbDeviceInfo& wanted, QString* error) override
    {
        auto fail = [error](QString why) -> std::unique_ptr<ScaleLink> {
            if (error)
                *error = std::move(why);
            return nullptr;
        };
        libusb_context* context = nullptr;
        if (const int rc = libusb_init(&context); rc != 0)
            return fail(QString::fromLatin1(libusb_error_name(rc)));
        // Every early return below cleans up through the guards. They are destroyed in reverse
        // order, so the handle is closed before its context ends.
        std::unique_ptr<libusb_context, decltype(&libusb_exit)> contextGuard(context, &libusb_exit);

        libusb_device_handle* handle = nullptr;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context, &list);
        // Stays as the reported reason when no device matches; otherwise the result of the last
        // attempt to open replaces it.
        int openRc = LIBUSB_ERROR_NO_DEVICE;
        for (ssize_t i = 0; i < count && !handle; ++i) {
            libusb_device* device = list[i];
            libusb_device_descriptor descriptor{};
            // The bus can give an address to another device after a replug, so the ids have to
            // agree as well as the place.
            if (libusb_get_bus_number(device) != wanted.busNumber
                || libusb_get_device_address(device) != wanted.address
                || libusb_get_device_descriptor(device, &descriptor) != 0 || descriptor.idVendor != wanted.vendorId
                || descriptor.idProduct != wanted.productId)
                continue;
            openRc = libusb_open(device, &handle);
        }
        // The opened handle keeps its own reference to the device, so the list can go now.
        if (count >= 0)
            libusb_free_device_list(list, 1);
        if (!handle)
            return fail(QStringLiteral("open: %1").arg(QLatin1String(libusb_error_name(openRc))));
        std::unique_ptr<libusb_device_handle, decltype(&libusb_close)> handleGuard(handle, &libusb_close);

        libusb_config_descriptor* config = nullptr;
        if (const int rc = libusb_get_active_config_descriptor(libusb_get_device(handle), &config); rc != 0 || !config)
            return fail(QStringLiteral("configuration: %1").arg(QLatin1String(libusb_error_name(rc))));
        if (config->bNumInterfaces < 1 || config->interface[0].num_altsetting < 1) {
            libusb_free_config_descriptor(config);
            return fail(QStringLiteral("configuration has no interface"));
        }
        // Refers into config, so the interface number and the endpoint addresses are copied out
        // before config is freed.
        const libusb_interface_descriptor& first = config->interface[0].altsetting[0];
        const int interface = first.bInterfaceNumber;
        std::vector<quint8> endpoints;
        for (int e = 0; e < first.bNumEndpoints; ++e)
            if ((first.endpoint[e].bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN)
                endpoints.push_back(first.endpoint[e].bEndpointAddress);
        libusb_free_config_descriptor(config);

        // Has to come before the claim: libusb then detaches a kernel driver while claiming and
        // attaches it again on release. The result is ignored, as some platforms do not support
        // this.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        if (const int rc = libusb_claim_interface(handle, interface); rc != 0)
            return fail(QStringLiteral("claim: %1").arg(QLatin1String(libusb_error_name(rc))));
        // From here the link owns both, so the guards must let go or they would be freed twice.
        handleGuard.release();
        contextGuard.release();
        return std::make_unique<LibusbScaleLink>(context, handle, interface, std::move(endpoints));
    }
};

LibusbScaleBus& libusbBus()
{
    static LibusbScaleBus bus;
    return bus;
}

ScaleBus* g_bus = nullptr;
std::vector<UsbDeviceInfo> g_listing;
// Turns null by itself when the reader is deleted, so it never points to a dead one.
QPointer<UsbScaleReader> g_reader;

} // namespace

QString UsbDeviceInfo::identifier() const { return QStringLiteral("usb:%1-%2").arg(busNumber).arg(address); }

settings::SimpleUsbDevice UsbDeviceInfo::toSimple() const
{
    settings::SimpleUsbDevice d;
    d.vendorId = vendorId;
    d.productId = productId;
    d.serialNumber = serialNumber.value_or(QString());
    // Example: with neither product name nor serial number, a device at address 5 on bus 1 is
    // named "usb:1-5".
    d.productName = product ? *product : serialNumber ? *serialNumber : identifier();
    return d;
}

// The place on the bus is not compared, so a scale moved to another port still matches. A serial
// number that could not be read counts as "", which does not match a device stored with one.
bool UsbDeviceInfo::matches(const settings::SimpleUsbDevice& device) const
{
    return serialNumber.value_or(QString()) == device.serialNumber && vendorId == device.vendorId
           && productId == device.productId;
}

UsbScaleReader::UsbScaleReader(ScaleBus* bus, UsbDeviceInfo device, QObject* parent)
    : QThread(parent)
    , bus_(bus)
    , device_(std::move(device))
{
}

UsbScaleReader::~UsbScaleReader()
{
    // Destroying a QThread that still runs ends the program, so the destructor asks for a stop and
    // blocks until run has returned, which can take as long as the read in progress.
    requestStop();
    wait();
}

void UsbScaleReader::requestStop()
{
    {
        // The flag is atomic, yet the lock is needed: without it the notification could fall
        // between the check in pause and its sleep, and the pause would last its full time.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

// Sleeps up to ms, but returns at once when a stop is already requested or comes meanwhile. True
// means go on.
bool UsbScaleReader::pause(int ms)
{
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
    return !stop_;
}

void UsbScaleReader::run()
{
    QString error;
    // The link is local to run, so each way out closes the device before the thread counts as
    // finished. disconnectAllDevice relies on this.
    const std::unique_ptr<ScaleLink> link = bus_->open(device_, &error);
    if (!link) {
        qDebug().noquote() << "USB scale" << device_.identifier() << "not opened:" << error;
        return;
    }
    ScaleFrames frames;
    std::optional<quint8> endpoint;
    while (!stop_) {
        if (!endpoint) {
            // The first endpoint that answers two reads is the scale's.
            for (quint8 candidate : link->endpoints()) {
                bool answered = true;
                // A time-out comes back as ok, so a silent endpoint passes too, after up to 2 *
                // 1000 ms; only a read error moves the search on to the next one.
                for (int i = 0; i < 2 && answered && !stop_; ++i) {
                    const ScaleLink::Read r = link->read(candidate, probeTimeoutMs);
                    // Bytes that arrive during the search are kept, so they count towards the
                    // first reading.
                    frames.append(r.bytes);
                    if (!r.ok) {
                        answered = false;
                        qDebug().noquote() << QStringLiteral("当前endPoint(number=%1,direction=%2)读取usb数据失败")
                                                  .arg(candidate & 0x0F)
                                                  .arg(candidate & 0x80);
                    }
                }
                // A stop can end the two reads early with answered still true, so it is checked
                // before the endpoint is accepted.
                if (stop_)
                    return;
                if (answered) {
                    endpoint = candidate;
                    break;
                }
            }
            if (!endpoint) {
                // When every endpoint failed, the search starts over after one tick instead of
                // spinning.
                pause(tickMs);
                continue;
            }
        }
        // A silent round takes about 200 ms of waiting plus the 100 ms pause, so a stop request
        // waits for one read at most.
        const ScaleLink::Read r = link->read(*endpoint, readTimeoutMs);
        frames.append(r.bytes);
        if (!r.ok) {
            qDebug().noquote() << "USB scale" << device_.identifier() << "read failed:" << r.error;
            return;
        }
        // Empty when the bytes so far yield no reading; they stay in frames for the next round.
        if (const auto grams = frames.takeReading())
            emit reading(*grams);
        pause(tickMs);
    }
}

const std::vector<UsbDeviceInfo>& ScaleWindows::lastListing() { return g_listing; }

UsbScaleReader* ScaleWindows::runningReader() { return g_reader.data(); }

void ScaleWindows::setBus(ScaleBus* bus) { g_bus = bus; }

ScaleBus* ScaleWindows::bus() { return g_bus ? g_bus : &libusbBus(); }

QCoro::Task<void> ScaleWindows::disconnectAllDevice()
{
    QPointer<UsbScaleReader> reader = g_reader;
    // Cleared before the first wait, so a reader that another connect puts here meanwhile is not
    // touched by this call.
    g_reader.clear();
    if (!reader)
        co_return;
    reader->requestStop();
    // Polled rather than awaited on the finished signal: the thread can end
    // between a state check and the connection to its signal, and that wait
    // would never end. The reader stops within one read time-out.
    while (reader && reader->isRunning())
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    // A reader left behind by a caller that went away is deleted here all
    // the same.
    if (reader)
        reader->deleteLater();
}

QCoro::Task<std::vector<settings::SimpleUsbDevice>> ScaleWindows::getDevices()
{
    // Listing opens each device to read its strings, so the running reader has to let go of its
    // device first.
    co_await disconnectAllDevice();
    g_listing = bus()->listDevices();
    std::vector<settings::SimpleUsbDevice> devices;
    devices.reserve(g_listing.size());
    for (const UsbDeviceInfo& info : g_listing)
        devices.push_back(info.toSimple());
    co_return devices;
}

QCoro::Task<QPointer<UsbScaleReader>> ScaleWindows::connectDevice(const QObject* context,
                                                                  settings::SimpleUsbDevice device)
{
    // Made before the first wait, because the screen can close while the old reader stops.
    const core::Alive alive(context);
    co_await getDevices();
    // The iterator stays valid down to the new reader because nothing is awaited in between;
    // another listing would replace the vector under it.
    const auto it = std::find_if(g_listing.begin(), g_listing.end(),
                                 [&](const UsbDeviceInfo& info) { return info.matches(device); });
    if (it == g_listing.end()) {
        backend::toastFor(alive, QStringLiteral("未找到该设备,请检查设备是否连接"));
        co_return QPointer<UsbScaleReader>();
    }
    // A reader that another connect started meanwhile makes way.
    if (UsbScaleReader* other = g_reader.data()) {
        // Connected before the check below: a thread that ends later is deleted by the signal, one
        // that ended earlier by the check. If both happen, the second deleteLater does no harm.
        QObject::connect(other, &QThread::finished, other, &QObject::deleteLater);
        other->requestStop();
        if (other->isFinished())
            other->deleteLater();
    }
    // Takes its own copy of the device entry, so later listings do not affect it. It has no parent
    // and lives until a disconnect or another connect disposes of it.
    auto* reader = new UsbScaleReader(bus(), *it);
    g_reader = reader;
    reader->start();
    co_return QPointer<UsbScaleReader>(reader);
}

} // namespace devices
