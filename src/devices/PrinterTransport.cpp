#include "devices/PrinterTransport.h"

#include "settings/PreferenceKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <unistd.h>

namespace devices {

namespace {

PrinterConnections::UsbConnector g_usbConnector;
BluetoothChannel* g_bluetoothChannel = nullptr;

constexpr auto kUsbTimeoutMs = static_cast<unsigned int>(BlockingPrinterTransport::kIdleTimeout.count());

QString usbError(const char* step, int rc)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QLatin1String(libusb_error_name(rc)));
}

struct UsbEndpoint {
    int interface = -1;
    unsigned char address = 0;
};

// The bulk-out endpoint of the device's printer interface (or, failing that,
// of the first interface that has one).
UsbEndpoint printerEndpoint(libusb_device* device)
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0 || !config)
        return {};
    UsbEndpoint printer;
    UsbEndpoint any;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& iface = config->interface[i];
        for (int a = 0; a < iface.num_altsetting; ++a) {
            const libusb_interface_descriptor& alt = iface.altsetting[a];
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                const bool bulkOut = (ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_OUT
                                     && (ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK;
                if (!bulkOut)
                    continue;
                if (alt.bInterfaceClass == LIBUSB_CLASS_PRINTER && printer.interface < 0)
                    printer = UsbEndpoint{alt.bInterfaceNumber, ep.bEndpointAddress};
                if (any.interface < 0)
                    any = UsbEndpoint{alt.bInterfaceNumber, ep.bEndpointAddress};
            }
        }
    }
    libusb_free_config_descriptor(config);
    return printer.interface >= 0 ? printer : any;
}

SendResult sendOverLibusb(quint16 vendorId, quint16 productId, const QByteArray& bytes)
{
    libusb_context* context = nullptr;
    if (const int rc = libusb_init(&context); rc != 0)
        return SendResult::failed(usbError("libusb_init", rc));
    const std::unique_ptr<libusb_context, decltype(&libusb_exit)> contextGuard(context, &libusb_exit);

    libusb_device_handle* handle = libusb_open_device_with_vid_pid(context, vendorId, productId);
    if (!handle)
        return SendResult::failed(QStringLiteral("USB printer %1:%2 not found or not accessible")
                                      .arg(vendorId, 4, 16, QLatin1Char('0'))
                                      .arg(productId, 4, 16, QLatin1Char('0')));
    const std::unique_ptr<libusb_device_handle, decltype(&libusb_close)> handleGuard(handle, &libusb_close);

    const UsbEndpoint endpoint = printerEndpoint(libusb_get_device(handle));
    if (endpoint.interface < 0)
        return SendResult::failed(QStringLiteral("USB device has no bulk-out endpoint"));
    libusb_set_auto_detach_kernel_driver(handle, 1);
    if (const int rc = libusb_claim_interface(handle, endpoint.interface); rc != 0)
        return SendResult::failed(usbError("libusb_claim_interface", rc));

    SendResult result = SendResult::done();
    int sent = 0;
    while (sent < bytes.size()) {
        int written = 0;
        auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData() + sent));
        const int rc = libusb_bulk_transfer(handle, endpoint.address, data, static_cast<int>(bytes.size() - sent),
                                            &written, kUsbTimeoutMs);
        sent += written;
        if (rc != 0) {
            result = SendResult::failed(usbError("libusb_bulk_transfer", rc));
            break;
        }
        if (written == 0) {
            result = SendResult::failed(QStringLiteral("USB printer took no bytes"));
            break;
        }
    }
    libusb_release_interface(handle, endpoint.interface);
    return result;
}

// A stored printer that cannot be reached: every send fails with the reason.
class UnreachableTransport : public PrinterTransport {
public:
    explicit UnreachableTransport(QString why)
        : why_(std::move(why))
    {
    }
    QCoro::Task<SendResult> send(QByteArray) override { co_return SendResult::failed(why_); }

private:
    QString why_;
};

// The worker of the blocking transports: one thread, so transfers leave in
// the order they were asked for and never overlap. At exit its destructor
// waits for a stuck transfer to reach its time-out.
QThreadPool& printerWorker()
{
    struct Worker {
        Worker() { pool.setMaxThreadCount(1); }
        QThreadPool pool;
    };
    static Worker worker;
    return worker.pool;
}

struct ClosesFd {
    int fd;
    ~ClosesFd() { ::close(fd); }
};

QString errnoText(const char* step, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
}

// Writes all bytes to a device node, a pipe or a file, and waits until the
// device has taken the last of them. Gives up when it takes nothing for
// `idle`. The writes do not block: a printer's driver may otherwise wait for
// paper for ever.
SendResult writeWithTimeOut(const QByteArray& path, int openFlags, const QByteArray& bytes,
                            std::chrono::milliseconds idle)
{
    // A pipe whose reader went away answers EPIPE instead of ending the till.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | openFlags, 0666);
    if (fd < 0)
        return SendResult::failed(errnoText("open", errno));
    const ClosesFd closer{fd};
    // Writable again once the device has taken what it was given.
    const auto waitWritable = [&]() -> std::optional<SendResult> {
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, static_cast<int>(idle.count()));
        } while (ready < 0 && errno == EINTR);
        if (ready < 0)
            return SendResult::failed(errnoText("poll", errno));
        if (ready == 0)
            return SendResult::failed(QStringLiteral("printer took nothing for %1 ms").arg(idle.count()));
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return SendResult::failed(QStringLiteral("printer connection closed"));
        return std::nullopt;
    };
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE) {
            const timespec now{0, 0};
            sigtimedwait(&pipeSignal, nullptr, &now); // the signal this write left pending
            return SendResult::failed(errnoText("write", EPIPE));
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return SendResult::failed(errnoText("write", errno));
        if (auto failed = waitWritable())
            return *failed;
    }
    // The printer driver counts a block as written when it starts sending
    // it, and closing cancels what is still under way.
    if (auto failed = waitWritable())
        return *failed;
    return SendResult::done();
}

} // namespace

QCoro::Task<SendResult> BlockingPrinterTransport::send(QByteArray bytes)
{
    // Named, not a temporary of the co_await: GCC 12 destroys such
    // temporaries twice.
    QFuture<SendResult> sending = QtConcurrent::run(&printerWorker(), transfer(std::move(bytes)));
    co_return co_await sending;
}

LibusbPrinterTransport::LibusbPrinterTransport(quint16 vendorId, quint16 productId)
    : vendorId_(vendorId)
    , productId_(productId)
{
}

BlockingPrinterTransport::Transfer LibusbPrinterTransport::transfer(QByteArray bytes) const
{
    return [vendor = vendorId_, product = productId_, bytes = std::move(bytes)] {
        return sendOverLibusb(vendor, product, bytes);
    };
}

LinePrinterTransport::LinePrinterTransport(QString devicePath, std::chrono::milliseconds idleTimeout)
    : path_(std::move(devicePath))
    , idleTimeout_(idleTimeout)
{
}

bool LinePrinterTransport::isPrinterNode(const QString& path)
{
    static const QRegularExpression node(QStringLiteral("^/dev/usb/lp[0-9]+$"));
    return node.match(path).hasMatch();
}

BlockingPrinterTransport::Transfer LinePrinterTransport::transfer(QByteArray bytes) const
{
    return [path = path_, idle = idleTimeout_, bytes = std::move(bytes)] {
        if (!isPrinterNode(path))
            return SendResult::failed(QStringLiteral("not a printer device: %1").arg(path));
        return writeWithTimeOut(QFile::encodeName(path), 0, bytes, idle);
    };
}

FileSinkTransport::FileSinkTransport(QString path, std::chrono::milliseconds idleTimeout)
    : path_(std::move(path))
    , idleTimeout_(idleTimeout)
{
}

BlockingPrinterTransport::Transfer FileSinkTransport::transfer(QByteArray bytes) const
{
    return [path = QFile::encodeName(path_), idle = idleTimeout_, bytes = std::move(bytes)] {
        return writeWithTimeOut(path, O_CREAT | O_APPEND, bytes, idle);
    };
}

BluetoothPrinterTransport::BluetoothPrinterTransport(BluetoothChannel* channel, QString deviceId)
    : channel_(channel)
    , deviceId_(std::move(deviceId))
{
}

QCoro::Task<SendResult> BluetoothPrinterTransport::send(QByteArray bytes)
{
    if (!channel_)
        co_return SendResult::failed(QStringLiteral("no Bluetooth channel"));
    co_return co_await channel_->print(deviceId_, bytes);
}

PrinterConnections::Road PrinterConnections::roadOf(const settings::SettingDto& setting)
{
    if (!fileSink().isEmpty() || setting.printerType == static_cast<long long>(settings::PrinterType::usb))
        return Road::usb;
    return Road::bluetooth;
}

QString PrinterConnections::fileSink()
{
    return settings::prefs::get(settings::keys::printerFileSink).trimmed();
}

std::optional<quint16> PrinterConnections::usbId(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    bool ok = false;
    const uint value = t.toUInt(&ok, 16);
    if (!ok || t.isEmpty() || value > 0xffff)
        return std::nullopt;
    return static_cast<quint16>(value);
}

std::unique_ptr<PrinterTransport> PrinterConnections::forSetting(const settings::SettingDto& setting)
{
    if (const QString sink = fileSink(); !sink.isEmpty())
        return std::make_unique<FileSinkTransport>(sink);
    if (roadOf(setting) == Road::usb) {
        if (!setting.usbPrinter)
            return nullptr;
        if (g_usbConnector)
            return g_usbConnector(*setting.usbPrinter);
        const QString address = setting.usbPrinter->address.value_or(QString());
        if (LinePrinterTransport::isPrinterNode(address))
            return std::make_unique<LinePrinterTransport>(address);
        const auto vendor = usbId(setting.usbPrinter->vendorId);
        const auto product = usbId(setting.usbPrinter->productId);
        if (!vendor || !product)
            return std::make_unique<UnreachableTransport>(QStringLiteral("USB printer ids unreadable: %1:%2")
                                                              .arg(setting.usbPrinter->vendorId.value_or(QString()),
                                                                   setting.usbPrinter->productId.value_or(QString())));
        return std::make_unique<LibusbPrinterTransport>(*vendor, *product);
    }
    if (!setting.windowsBluetoothPrinter)
        return nullptr;
    return std::make_unique<BluetoothPrinterTransport>(g_bluetoothChannel, setting.windowsBluetoothPrinter->deviceId);
}

std::vector<settings::UsbPrinterInfo> PrinterConnections::discoverUsbPrinters()
{
    std::vector<settings::UsbPrinterInfo> found;
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0)
        return found;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = list[i];
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(device, &descriptor) != 0)
            continue;
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(device, &config) != 0 || !config)
            continue;
        bool printer = false;
        for (int k = 0; k < config->bNumInterfaces && !printer; ++k)
            for (int a = 0; a < config->interface[k].num_altsetting; ++a)
                printer = printer || config->interface[k].altsetting[a].bInterfaceClass == LIBUSB_CLASS_PRINTER;
        libusb_free_config_descriptor(config);
        if (!printer)
            continue;
        QString name;
        libusb_device_handle* handle = nullptr;
        if (descriptor.iProduct && libusb_open(device, &handle) == 0) {
            unsigned char text[256] = {};
            if (libusb_get_string_descriptor_ascii(handle, descriptor.iProduct, text, sizeof text) > 0)
                name = QString::fromLatin1(reinterpret_cast<const char*>(text));
            libusb_close(handle);
        }
        const QString vendor = QStringLiteral("%1").arg(descriptor.idVendor, 4, 16, QLatin1Char('0'));
        const QString product = QStringLiteral("%1").arg(descriptor.idProduct, 4, 16, QLatin1Char('0'));
        if (name.isEmpty())
            name = vendor + QLatin1Char(':') + product;
        const QString address =
            QStringLiteral("usb:%1-%2").arg(libusb_get_bus_number(device)).arg(libusb_get_device_address(device));
        found.push_back(settings::UsbPrinterInfo{name, vendor, product, address});
    }
    if (count >= 0)
        libusb_free_device_list(list, 1);
    libusb_exit(context);
    for (settings::UsbPrinterInfo& node : printerNodes())
        found.push_back(std::move(node));
    return found;
}

std::vector<settings::UsbPrinterInfo> PrinterConnections::printerNodes(const QString& nodeDir, const QString& classDir)
{
    static const QRegularExpression lpName(QStringLiteral("^lp[0-9]+$"));
    const auto readAttribute = [](const QString& dir, const char* name) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    std::vector<settings::UsbPrinterInfo> nodes;
    QStringList names = QDir(nodeDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& name : names) {
        if (!lpName.match(name).hasMatch())
            continue;
        const QString node = nodeDir + QLatin1Char('/') + name;
        // The class entry links to the printer interface; its parent is the
        // USB device with the ids and the product name.
        const QString iface = QFileInfo(classDir + QLatin1Char('/') + name + QStringLiteral("/device")).canonicalFilePath();
        const QString device = iface.isEmpty() ? QString() : QFileInfo(iface).path();
        const QString product = device.isEmpty() ? QString() : readAttribute(device, "product");
        settings::UsbPrinterInfo info;
        info.name = product.isEmpty() ? node : QStringLiteral("%1 (%2)").arg(product, node);
        info.vendorId = device.isEmpty() ? QString() : readAttribute(device, "idVendor");
        info.productId = device.isEmpty() ? QString() : readAttribute(device, "idProduct");
        info.address = node;
        nodes.push_back(std::move(info));
    }
    return nodes;
}

void PrinterConnections::setUsbConnector(UsbConnector connector)
{
    g_usbConnector = std::move(connector);
}

void PrinterConnections::setBluetoothChannel(BluetoothChannel* channel)
{
    g_bluetoothChannel = channel;
}

BluetoothChannel* PrinterConnections::bluetoothChannel()
{
    return g_bluetoothChannel;
}

} // namespace devices
