/*
 * Lists the paired Bluetooth devices and carries print jobs to one of them. The list comes from a
 * single D-Bus call to BlueZ, whose answer is sorted into listed, no adapter or failed. A job is a
 * function built by transfer: it connects, writes the bytes and waits until they have drained.
 * connectSerialPort first asks the printer's service records for the channel and then opens the
 * RFCOMM stream, both against one deadline. Sockets travel as bare descriptors, so every function
 * that gives up on one must close it.
 */
#include "devices/BluetoothPrinter.h"

#include "devices/PrinterWrites.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDir>
#include <QRegularExpression>
#include <QCoro/QCoroDBusPendingCall>

#include <bluetooth/bluetooth.h>
#include <bluetooth/l2cap.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devices {

namespace {

// interface name → its properties, per object path
using BluezInterfaces = QMap<QString, QVariantMap>;
using BluezObjects = QMap<QDBusObjectPath, BluezInterfaces>;

const QString kAdapterInterface = QStringLiteral("org.bluez.Adapter1");
const QString kDeviceInterface = QStringLiteral("org.bluez.Device1");

PairedDevices pairedFailure(PairedDevices::State state, QString why)
{
    PairedDevices answer;
    answer.state = state;
    answer.error = std::move(why);
    return answer;
}

// Whether the kernel shows a Bluetooth adapter (hci0, …).
bool adapterPresent(const QString& adapterDir)
{
    // A directory that does not exist also gives an empty list, and so counts as no adapter.
    return !QDir(adapterDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

using Clock = std::chrono::steady_clock;

// Waits for a non-blocking connect to end, until the deadline. The error of
// the connection when it failed.
std::optional<QString> awaitConnected(int fd, Clock::time_point deadline)
{
    for (;;) {
        // Worked out anew on each turn, so a wait broken off by a signal goes on with the time
        // left instead of starting over.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLOUT, 0};
        // A negative timeout would make poll wait without end. With the deadline 20 ms past, the
        // clamp to 0 turns the call into one last check.
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return printerio::errnoText("poll", errno);
        if (ready == 0)
            return QStringLiteral("printer did not answer");
        // Being writable only says that the connect has ended. Whether it succeeded is held in
        // SO_ERROR, and the cause arrives in `error`, not in errno.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return printerio::errnoText("getsockopt", errno);
        if (error != 0)
            return printerio::errnoText("connect", error);
        return std::nullopt;
    }
}

// What the printer's service records say of its serial port.
struct SerialPortLookup {
    std::optional<uint8_t> channel; // none: the records could not be read
    std::optional<QString> unreachable; // the printer did not answer in time
};

// The RFCOMM channel in one service record, if it names one.
std::optional<uint8_t> recordChannel(const sdp_record_t* record)
{
    sdp_list_t* protocols = nullptr;
    if (sdp_get_access_protos(record, &protocols) != 0)
        return std::nullopt;
    std::optional<uint8_t> channel;
    // The library answers 0 when the record names no RFCOMM port. RFCOMM channels run from 1 to
    // 30, so any other number counts as no channel.
    const int port = sdp_get_proto_port(protocols, RFCOMM_UUID);
    if (port > 0 && port <= 30)
        channel = static_cast<uint8_t>(port);
    // A list of lists: the inner ones go first, since freeing the outer one would lose the
    // pointers to them. The entries themselves belong to the record and are not freed here.
    sdp_list_foreach(
        protocols, [](void* list, void*) { sdp_list_free(static_cast<sdp_list_t*>(list), nullptr); }, nullptr);
    sdp_list_free(protocols, nullptr);
    return channel;
}

// The answer to the search for serial-port records, as the library hands it
// over once it is whole: a sequence of attribute lists, one a record.
struct SerialPortSearch {
    bool answered = false;
    std::optional<uint8_t> channel;
};

// Called by the library from within sdp_process. `data` is the SerialPortSearch on the stack of
// serialPortChannel, which waits there until `answered` is set.
void serialPortAnswer(uint8_t type, uint16_t status, uint8_t* answer, size_t size, void* data)
{
    auto* search = static_cast<SerialPortSearch*>(data);
    // Set before any check, so that an error answer ends the wait as well; it then leaves the
    // channel empty.
    search->answered = true;
    if (type != SDP_SVC_SEARCH_ATTR_RSP || status != 0 || !answer || size == 0)
        return;
    // Capped at 1 MiB because the library counts in int.
    const int total = static_cast<int>(std::min<size_t>(size, 1 << 20));
    uint8_t sequenceType = 0;
    int sequenceSize = 0;
    // Gives the length of the outer sequence's header, which is where the first record starts; 0
    // means there is no sequence to read.
    int offset = sdp_extract_seqtype(answer, total, &sequenceType, &sequenceSize);
    if (offset <= 0)
        return;
    // The first record that names a channel wins; later ones are not parsed.
    while (offset < total && !search->channel) {
        int used = 0;
        sdp_record_t* record = sdp_extract_pdu(answer + offset, total - offset, &used);
        if (!record)
            break;
        // The channel is copied out as a number, so the record can be freed right after.
        search->channel = recordChannel(record);
        sdp_record_free(record);
        // Without progress the loop would parse the same bytes for ever.
        if (used <= 0)
            break;
        offset += used;
    }
}

// The socket to the printer's service-record server: L2CAP to its SDP
// port, the connect going on in the background.
RfcommPrinterTransport::Connection serviceRecordLink(const QString& address)
{
    bdaddr_t printer{};
    str2ba(address.toLatin1().constData(), &printer);
    // SOCK_SEQPACKET keeps the borders between SDP messages, which a byte stream would lose.
    // Non-blocking, so that the connect can be held to the caller's deadline.
    const int fd = ::socket(AF_BLUETOOTH, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, BTPROTO_L2CAP);
    if (fd < 0)
        return {-1, printerio::errnoText("socket", errno)};
    sockaddr_l2 to{};
    to.l2_family = AF_BLUETOOTH;
    // Bluetooth wants the port number in little-endian order, whatever the order of the host.
    to.l2_psm = htobs(SDP_PSM);
    to.l2_bdaddr = printer;
    // EINPROGRESS is the usual result on a non-blocking socket; awaitConnected later learns how
    // the connect ended.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        // Kept aside because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return {-1, printerio::errnoText("connect", error)};
    }
    return {fd, QString()};
}

// Asks the printer for the RFCOMM channel of its serial port over `link`,
// all within the deadline: the library's own wait for an answer is far
// longer than the connect limit, so the answer is awaited here.
SerialPortLookup serialPortChannel(RfcommPrinterTransport::Connection link, Clock::time_point deadline)
{
    // Neither a channel nor `unreachable` is set, so connectSerialPort still tries channel 1.
    if (link.fd < 0)
        return {};
    SerialPortLookup lookup;
    lookup.unreachable = awaitConnected(link.fd, deadline);
    // The session is built on the finished connection. If it cannot be had, the socket is closed
    // here; from then on it belongs to the session.
    sdp_session_t* session = lookup.unreachable ? nullptr : sdp_create(link.fd, 0);
    if (!session) {
        ::close(link.fd);
        return lookup;
    }
    SerialPortSearch search;
    // Registered before the request goes out. The library keeps the pointer to `search`, so
    // `search` must live until the session is closed below.
    sdp_set_notify(session, &serialPortAnswer, &search);
    uuid_t serialPort;
    sdp_uuid16_create(&serialPort, SERIAL_PORT_SVCLASS_ID);
    sdp_list_t* services = sdp_list_append(nullptr, &serialPort);
    // A range of attribute ids packed in one number: the first id, 0x0000, in the upper 16 bits
    // and the last, 0xffff, in the lower. It must be 32 bits wide for SDP_ATTR_REQ_RANGE.
    uint32_t allAttributes = 0x0000ffff;
    sdp_list_t* attributes = sdp_list_append(nullptr, &allAttributes);
    // Only sends the request. The answer is handed to serialPortAnswer during the loop below.
    const bool asked = sdp_service_search_attr_async(session, services, SDP_ATTR_REQ_RANGE, attributes) == 0;
    // The lists hold addresses of local variables, so no free function is passed for their
    // entries.
    sdp_list_free(services, nullptr);
    sdp_list_free(attributes, nullptr);
    // A request that could not be sent skips the wait and leaves the channel empty.
    while (asked && !search.answered) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{link.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        // A broken wait or a failing session leaves `unreachable` unset, so the default channel is
        // still tried. Only silence up to the deadline, handled next, gives the printer up.
        if (ready < 0)
            break;
        if (ready == 0) {
            lookup.unreachable = QStringLiteral("printer did not answer");
            break;
        }
        // One part of the answer; the library asks for the next part itself.
        if (sdp_process(session) < 0)
            break;
    }
    lookup.channel = search.channel;
    // Closes the link's socket along with the session; a further close of the descriptor could hit
    // one opened elsewhere in the meantime.
    sdp_close(session);
    return lookup;
}

} // namespace

// ---------------------------------------------------------------- paired devices

BluezPairedDevices::BluezPairedDevices()
    : BluezPairedDevices(QDBusConnection::systemBus(), QStringLiteral("org.bluez"),
                         QStringLiteral("/sys/class/bluetooth"))
{
}

BluezPairedDevices::BluezPairedDevices(QDBusConnection bus, QString service, QString adapterDir)
    : bus_(std::move(bus))
    , service_(std::move(service))
    , adapterDir_(std::move(adapterDir))
{
}

QCoro::Task<PairedDevices> BluezPairedDevices::getAllPairedDevice()
{
    // Qt can only unpack the nested maps once their types are registered. The static makes this
    // happen once, on the first call.
    static const bool registered = [] {
        qDBusRegisterMetaType<BluezInterfaces>();
        qDBusRegisterMetaType<BluezObjects>();
        return true;
    }();
    Q_UNUSED(registered);
    // Copies: the source may go while BlueZ answers.
    const QString adapterDir = adapterDir_;
    const QDBusMessage ask = QDBusMessage::createMethodCall(service_, QStringLiteral("/"),
                                                            QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                            QStringLiteral("GetManagedObjects"));
    const QDBusPendingCall call = bus_.asyncCall(ask, static_cast<int>(kAnswerTimeout.count()));
    // The caller runs on from here while BlueZ answers. Below this line only locals and constants
    // may be used, no members.
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // BlueZ does not run where there is no adapter.
        if (!adapterPresent(adapterDir))
            co_return pairedFailure(PairedDevices::State::noAdapter, reply.errorMessage());
        co_return pairedFailure(PairedDevices::State::failed,
                                QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage()));
    }
    // The signature spells out BluezObjects: object path to interface name to property name to
    // value. Checking it first keeps qdbus_cast from unpacking an answer of another shape.
    if (reply.signature() != QLatin1String("a{oa{sa{sv}}}") || reply.arguments().isEmpty())
        co_return pairedFailure(PairedDevices::State::failed,
                                QStringLiteral("unexpected answer of BlueZ: %1").arg(reply.signature()));
    const auto objects = qdbus_cast<BluezObjects>(reply.arguments().constFirst());
    PairedDevices answer;
    bool adapter = false;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        // Collected over all objects and judged only after the loop, so the order of the objects
        // does not matter.
        adapter = adapter || object->contains(kAdapterInterface);
        const auto device = object->constFind(kDeviceInterface);
        // A property that is missing reads as false, so such a device counts as not paired.
        if (device == object->cend() || !device->value(QStringLiteral("Paired")).toBool())
            continue;
        const QString address = device->value(QStringLiteral("Address")).toString();
        // The alias comes first, then the device's own name, then the address, so that an entry
        // with an address has something to show.
        QString name = device->value(QStringLiteral("Alias")).toString();
        if (name.isEmpty())
            name = device->value(QStringLiteral("Name")).toString();
        if (name.isEmpty())
            name = address;
        answer.devices.push_back(
            settings::BluetoothDevice{name, address, device->value(QStringLiteral("Connected")).toBool()});
    }
    // Comes before the list is returned: without an adapter, devices already gathered are dropped.
    // With an adapter and nothing paired, the answer is an empty list in the state `listed`.
    if (!adapter)
        co_return pairedFailure(PairedDevices::State::noAdapter, QStringLiteral("BlueZ knows no adapter"));
    co_return answer;
}

// ---------------------------------------------------------------- RFCOMM

RfcommPrinterTransport::RfcommPrinterTransport(QString address, std::chrono::milliseconds idleTimeout,
                                               Connector connect, std::chrono::milliseconds connectTimeout)
    : address_(std::move(address))
    , idleTimeout_(idleTimeout)
    , connectTimeout_(connectTimeout)
    , connect_(connect ? std::move(connect) : Connector([](const QString& address, std::chrono::milliseconds limit) {
        // The lambda is needed because connectSerialPort takes a third argument, and a default
        // argument does not carry over into a std::function.
        return connectSerialPort(address, limit);
    }))
{
}

bool RfcommPrinterTransport::isAddress(const QString& text)
{
    // Anchored, so the whole text must match: six pairs of hex digits in either case.
    // "AA:BB:CC:DD:EE" fails with five.
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}")));
    return address.match(text).hasMatch();
}

RfcommPrinterTransport::Connection RfcommPrinterTransport::connectSerialPort(const QString& address,
                                                                             std::chrono::milliseconds limit,
                                                                             const ServiceLink& link)
{
    // Refused before any socket is opened, and before str2ba has to read the text.
    if (!isAddress(address))
        return {-1, QStringLiteral("not a Bluetooth address: %1").arg(address)};
    // One end time for lookup and connect together: of 10000 ms, a lookup that takes 4000 leaves
    // 6000 for the connect.
    const auto deadline = Clock::now() + limit;
    bdaddr_t printer{};
    str2ba(address.toLatin1().constData(), &printer);
    // Whichever link is used, serialPortChannel takes over its descriptor and closes it.
    const SerialPortLookup lookup = serialPortChannel(link ? link(address) : serviceRecordLink(address), deadline);
    // A printer that is off or out of reach does not answer the lookup
    // either: no second wait for the connection.
    if (lookup.unreachable)
        return {-1, *lookup.unreachable};
    // Channel 1 stands in when the records could not be read or name no usable channel.
    const uint8_t channel = lookup.channel.value_or(1);
    // Non-blocking, so that awaitConnected can hold the connect to the deadline.
    const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, BTPROTO_RFCOMM);
    if (fd < 0)
        return {-1, QStringLiteral("%1 (channel %2)").arg(printerio::errnoText("socket", errno)).arg(channel)};
    sockaddr_rc to{};
    to.rc_family = AF_BLUETOOTH;
    to.rc_bdaddr = printer;
    to.rc_channel = channel;
    std::optional<QString> failed;
    // errno is read straight after connect, before another call can change it. A connect that
    // succeeds at once also goes through awaitConnected, which then finds the socket writable and
    // without error.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
        failed = printerio::errnoText("connect", errno);
    else
        failed = awaitConnected(fd, deadline);
    if (failed) {
        ::close(fd);
        // Names the channel, so the message shows which port was tried.
        return {-1, QStringLiteral("%1 (channel %2)").arg(*failed).arg(channel)};
    }
    // The open descriptor now belongs to the caller, which has to close it.
    return {fd, QString()};
}

BlockingPrinterTransport::Transfer RfcommPrinterTransport::transfer(QByteArray bytes) const
{
    // Captures copies of the members and not `this`, so the job does not depend on the transport
    // still existing when the worker runs it.
    return [address = address_, idle = idleTimeout_, limit = connectTimeout_, connect = connect_, bytes = std::move(bytes)] {
        const Connection connection = connect(address, limit);
        // A connector passed in from outside may fail without a text; the job still reports a
        // reason.
        if (connection.fd < 0)
            return SendResult::failed(connection.error.isEmpty() ? QStringLiteral("no connection") : connection.error);
        // Stays in scope over both steps below, as each of them still needs the descriptor.
        const printerio::ClosesFd closer{connection.fd};
        // A failed write ends the job with its own error; there is no point in waiting for the
        // rest to drain.
        if (SendResult written = printerio::writeAll(connection.fd, bytes, idle); !written.ok)
            return written;
        // Written bytes may still be queued on this side, so the job's result is that of the wait,
        // not of the write.
        return printerio::waitDrained(connection.fd, idle);
    };
}

} // namespace devices
