#include "devices/PrinterTransport.h"

#include "devices/BluetoothPrinter.h"
#include "devices/PrinterWrites.h"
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
#include <fcntl.h>
#include <memory>

namespace devices {

namespace {

PrinterConnections::UsbConnector g_usbConnector;
PrinterConnections::BluetoothConnector g_bluetoothConnector;
PairedDeviceSource* g_pairedDeviceSource = nullptr;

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

// The bulk-out endpoint of a printer opened through libusb, its interface
// claimed until the job ends.
class LibusbBulkOut : public UsbBulkOut {
public:
    static std::unique_ptr<UsbBulkOut> open(quint16 vendorId, quint16 productId, QString* why)
    {
        auto out = std::unique_ptr<LibusbBulkOut>(new LibusbBulkOut);
        if (const int rc = libusb_init(&out->context_); rc != 0) {
            out->context_ = nullptr;
            *why = usbError("libusb_init", rc);
            return nullptr;
        }
        out->handle_ = libusb_open_device_with_vid_pid(out->context_, vendorId, productId);
        if (!out->handle_) {
            *why = QStringLiteral("USB printer %1:%2 not found or not accessible")
                       .arg(vendorId, 4, 16, QLatin1Char('0'))
                       .arg(productId, 4, 16, QLatin1Char('0'));
            return nullptr;
        }
        out->endpoint_ = printerEndpoint(libusb_get_device(out->handle_));
        if (out->endpoint_.interface < 0) {
            *why = QStringLiteral("USB device has no bulk-out endpoint");
            return nullptr;
        }
        libusb_set_auto_detach_kernel_driver(out->handle_, 1);
        if (const int rc = libusb_claim_interface(out->handle_, out->endpoint_.interface); rc != 0) {
            *why = usbError("libusb_claim_interface", rc);
            return nullptr;
        }
        out->claimed_ = true;
        return out;
    }

    ~LibusbBulkOut() override
    {
        if (claimed_)
            libusb_release_interface(handle_, endpoint_.interface);
        if (handle_)
            libusb_close(handle_);
        if (context_)
            libusb_exit(context_);
    }

    int transfer(const unsigned char* data, int size, int* taken, unsigned int timeoutMs) override
    {
        return libusb_bulk_transfer(handle_, endpoint_.address, const_cast<unsigned char*>(data), size, taken,
                                    timeoutMs);
    }

private:
    LibusbBulkOut() = default;

    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    UsbEndpoint endpoint_;
    bool claimed_ = false;
};

// Sends a job through the bulk pipe. Each transfer waits at most the idle
// limit; a slow printer ends it having taken part of the bytes, and the rest
// goes in the next one.
SendResult sendInBulk(UsbBulkOut& out, const QByteArray& bytes, std::chrono::milliseconds idle)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        int taken = 0;
        const int rc = out.transfer(data + sent, static_cast<int>(bytes.size() - sent), &taken,
                                    static_cast<unsigned int>(idle.count()));
        sent += std::max(taken, 0);
        if (rc == LIBUSB_ERROR_TIMEOUT && taken <= 0)
            return SendResult::failed(QStringLiteral("USB printer took nothing for %1 ms").arg(idle.count()));
        if (rc != 0 && rc != LIBUSB_ERROR_TIMEOUT)
            return SendResult::failed(usbError("libusb_bulk_transfer", rc));
        if (rc == 0 && taken <= 0)
            return SendResult::failed(QStringLiteral("USB printer took no bytes"));
    }
    return SendResult::done();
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

// Writes all bytes to a device node, a pipe or a file, and waits until the
// device has taken the last of them. Gives up when it takes nothing for
// `idle`. The writes do not block: a printer's driver may otherwise wait for
// paper for ever.
SendResult writeWithTimeOut(const QByteArray& path, int openFlags, const QByteArray& bytes,
                            std::chrono::milliseconds idle)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | openFlags, 0666);
    if (fd < 0)
        return SendResult::failed(printerio::errnoText("open", errno));
    const printerio::ClosesFd closer{fd};
    if (SendResult written = printerio::writeAll(fd, bytes, idle); !written.ok)
        return written;
    // The printer driver counts a block as written when it starts sending
    // it, and closing cancels what is still under way.
    if (auto failed = printerio::waitWritable(fd, idle))
        return *failed;
    return SendResult::done();
}

// A printer node and where its USB device sits on the bus, in libusb's
// terms ("usb:<bus>-<device>"; empty when the system does not say).
struct PrinterNodeSighting {
    settings::UsbPrinterInfo printer;
    QString busAddress;
};

std::vector<PrinterNodeSighting> printerNodeSightings(const QString& nodeDir, const QString& classDir)
{
    static const QRegularExpression lpName(QStringLiteral("^lp[0-9]+$"));
    const auto readAttribute = [](const QString& dir, const char* name) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    std::vector<PrinterNodeSighting> nodes;
    QStringList names = QDir(nodeDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& name : names) {
        if (!lpName.match(name).hasMatch())
            continue;
        const QString node = nodeDir + QLatin1Char('/') + name;
        // The class entry links to the printer interface; its parent is the
        // USB device with the ids, the product name and the bus position.
        const QString iface = QFileInfo(classDir + QLatin1Char('/') + name + QStringLiteral("/device")).canonicalFilePath();
        const QString device = iface.isEmpty() ? QString() : QFileInfo(iface).path();
        const auto attribute = [&](const char* key) { return device.isEmpty() ? QString() : readAttribute(device, key); };
        const QString product = attribute("product");
        PrinterNodeSighting sighting;
        sighting.printer.name = product.isEmpty() ? node : QStringLiteral("%1 (%2)").arg(product, node);
        sighting.printer.vendorId = attribute("idVendor");
        sighting.printer.productId = attribute("idProduct");
        sighting.printer.address = node;
        bool busOk = false;
        bool deviceOk = false;
        const uint bus = attribute("busnum").toUInt(&busOk);
        const uint address = attribute("devnum").toUInt(&deviceOk);
        if (busOk && deviceOk)
            sighting.busAddress = QStringLiteral("usb:%1-%2").arg(bus).arg(address);
        nodes.push_back(std::move(sighting));
    }
    return nodes;
}

} // namespace

QCoro::Task<SendResult> BlockingPrinterTransport::send(QByteArray bytes)
{
    // Named, not a temporary of the co_await: GCC 12 destroys such
    // temporaries twice.
    QFuture<SendResult> sending = QtConcurrent::run(&printerWorker(), transfer(std::move(bytes)));
    co_return co_await sending;
}

LibusbPrinterTransport::LibusbPrinterTransport(quint16 vendorId, quint16 productId,
                                               std::chrono::milliseconds idleTimeout, Opener open)
    : vendorId_(vendorId)
    , productId_(productId)
    , idleTimeout_(idleTimeout)
    , open_(open ? std::move(open) : Opener(&LibusbBulkOut::open))
{
}

BlockingPrinterTransport::Transfer LibusbPrinterTransport::transfer(QByteArray bytes) const
{
    return [vendor = vendorId_, product = productId_, idle = idleTimeout_, open = open_, bytes = std::move(bytes)] {
        QString why;
        const std::unique_ptr<UsbBulkOut> out = open(vendor, product, &why);
        if (!out)
            return SendResult::failed(why);
        return sendInBulk(*out, bytes, idle);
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
    if (g_bluetoothConnector)
        return g_bluetoothConnector(*setting.windowsBluetoothPrinter);
    return std::make_unique<RfcommPrinterTransport>(setting.windowsBluetoothPrinter->deviceId);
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
    return usbPrinterList(std::move(found));
}

std::vector<settings::UsbPrinterInfo> PrinterConnections::usbPrinterList(std::vector<settings::UsbPrinterInfo> onTheBus,
                                                                         const QString& nodeDir, const QString& classDir)
{
    const std::vector<PrinterNodeSighting> nodes = printerNodeSightings(nodeDir, classDir);
    std::vector<settings::UsbPrinterInfo> list;
    for (settings::UsbPrinterInfo& printer : onTheBus) {
        const bool heldByDriver = std::any_of(nodes.begin(), nodes.end(), [&printer](const PrinterNodeSighting& node) {
            return !node.busAddress.isEmpty() && printer.address == node.busAddress;
        });
        if (!heldByDriver)
            list.push_back(std::move(printer));
    }
    for (const PrinterNodeSighting& node : nodes)
        list.push_back(node.printer);
    return list;
}

std::vector<settings::UsbPrinterInfo> PrinterConnections::printerNodes(const QString& nodeDir, const QString& classDir)
{
    std::vector<settings::UsbPrinterInfo> nodes;
    for (PrinterNodeSighting& node : printerNodeSightings(nodeDir, classDir))
        nodes.push_back(std::move(node.printer));
    return nodes;
}

void PrinterConnections::setUsbConnector(UsbConnector connector)
{
    g_usbConnector = std::move(connector);
}

void PrinterConnections::setBluetoothConnector(BluetoothConnector connector)
{
    g_bluetoothConnector = std::move(connector);
}

QCoro::Task<PairedDevices> PrinterConnections::getAllPairedDevice()
{
    if (g_pairedDeviceSource)
        co_return co_await g_pairedDeviceSource->getAllPairedDevice();
    BluezPairedDevices bluez;
    co_return co_await bluez.getAllPairedDevice();
}

void PrinterConnections::setPairedDeviceSource(PairedDeviceSource* source)
{
    g_pairedDeviceSource = source;
}

} // namespace devices
