// The desktop's Bluetooth printer: the paired devices as BlueZ lists them
// (a stand-in BlueZ on the session bus), and jobs over the printer's serial
// port (the RFCOMM socket's far end is a socket pair the test reads).

#include "EscPosDecoder.h"
#include "LetterJob.h"
#include "RecordingRequestUi.h"
#include "StoreFixture.h"
#include "devices/BluetoothPrinter.h"
#include "devices/PrintDataDto.h"
#include "devices/PrintRender.h"
#include "devices/PrintUtil.h"
#include "settings/SpTool.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <QTest>

#include <fcntl.h>
#include <mutex>
#include <optional>
#include <utility>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using devices::PairedDevices;
using devices::PrintDataDto;
using devices::RfcommPrinterTransport;

using FakeBluezInterfaces = QMap<QString, QVariantMap>;
using FakeBluezObjects = QMap<QDBusObjectPath, FakeBluezInterfaces>;

// BlueZ's object manager as the till asks it.
class FakeBluez : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")
public:
    FakeBluezObjects objects;

public Q_SLOTS:
    FakeBluezObjects GetManagedObjects() { return objects; }
};

QVariantMap bluezDevice(const char* address, std::optional<const char*> alias, std::optional<const char*> name,
                        bool paired, bool connected)
{
    QVariantMap device{{"Address", QString::fromLatin1(address)},
                       {"Paired", paired},
                       {"Connected", connected},
                       {"Adapter", QVariant::fromValue(QDBusObjectPath("/org/bluez/hci0"))}};
    if (alias)
        device.insert("Alias", QString::fromUtf8(*alias));
    if (name)
        device.insert("Name", QString::fromUtf8(*name));
    return device;
}

class BluezList : public ::testing::Test {
protected:
    void SetUp() override
    {
        qDBusRegisterMetaType<FakeBluezInterfaces>();
        qDBusRegisterMetaType<FakeBluezObjects>();
        // BlueZ's side has a connection of its own, so that the till's call
        // goes through the bus.
        bluezBus_.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-bluez")));
        if (!bluezBus_->isConnected())
            GTEST_SKIP() << "no session bus";
        service_ = QStringLiteral("org.bluez.test.p%1").arg(::getpid());
        ASSERT_TRUE(bluezBus_->registerObject(QStringLiteral("/"), &bluez_, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bluezBus_->registerService(service_));
    }
    void TearDown() override
    {
        if (bluezBus_ && bluezBus_->isConnected()) {
            bluezBus_->unregisterService(service_);
            bluezBus_->unregisterObject(QStringLiteral("/"));
        }
        bluezBus_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-bluez"));
    }

    PairedDevices ask(const QString& service, const QString& adapterDir)
    {
        devices::BluezPairedDevices source(QDBusConnection::sessionBus(), service, adapterDir);
        return testsupport::waitFor(source.getAllPairedDevice());
    }

    FakeBluez bluez_;
    std::optional<QDBusConnection> bluezBus_;
    QString service_;
};

std::string listed(const PairedDevices& answer)
{
    std::string out;
    for (const settings::BluetoothDevice& d : answer.devices)
        out += d.toJson().dump() + "\n";
    return out;
}

} // namespace

TEST_F(BluezList, ThePairedDevicesOrWhyThereAreNone)
{
    QTemporaryDir adapters;
    ASSERT_TRUE(QDir(adapters.path()).mkpath("none") && QDir(adapters.path()).mkpath("one/hci0"));
    const QString noAdapter = adapters.filePath("none");
    const QString oneAdapter = adapters.filePath("one");

    const FakeBluezObjects withAdapter{
        {QDBusObjectPath("/org/bluez"), {{"org.bluez.AgentManager1", {}}}},
        {QDBusObjectPath("/org/bluez/hci0"), {{"org.bluez.Adapter1", {{"Powered", true}}}}},
        {QDBusObjectPath("/org/bluez/hci0/dev_11_22_33_44_55_66"),
         {{"org.bluez.Device1", bluezDevice("11:22:33:44:55:66", "BT-58", "BT-58", true, true)}}},
        {QDBusObjectPath("/org/bluez/hci0/dev_22_22_33_44_55_66"),
         {{"org.bluez.Device1", bluezDevice("22:22:33:44:55:66", std::nullopt, "XP-P323B", true, false)}}},
        {QDBusObjectPath("/org/bluez/hci0/dev_33_22_33_44_55_66"),
         {{"org.bluez.Device1", bluezDevice("33:22:33:44:55:66", "耳机", "耳机", false, true)}}},
        {QDBusObjectPath("/org/bluez/hci0/dev_44_22_33_44_55_66"),
         {{"org.bluez.Device1", bluezDevice("44:22:33:44:55:66", std::nullopt, std::nullopt, true, false)}}},
    };
    const FakeBluezObjects withoutAdapter{{QDBusObjectPath("/org/bluez"), {{"org.bluez.AgentManager1", {}}}}};

    struct Case {
        const char* what;
        FakeBluezObjects objects;
        bool bluezRuns;
        QString adapterDir;
        PairedDevices::State state;
        std::string devices;
    };
    const Case cases[] = {
        {"paired devices by alias, else name, else address", withAdapter, true, oneAdapter,
         PairedDevices::State::listed,
         R"({"name":"BT-58","deviceId":"11:22:33:44:55:66","isConnected":true})" "\n"
         R"({"name":"XP-P323B","deviceId":"22:22:33:44:55:66","isConnected":false})" "\n"
         R"({"name":"44:22:33:44:55:66","deviceId":"44:22:33:44:55:66","isConnected":false})" "\n"},
        {"BlueZ without an adapter", withoutAdapter, true, oneAdapter, PairedDevices::State::noAdapter, ""},
        {"no BlueZ and no adapter", {}, false, noAdapter, PairedDevices::State::noAdapter, ""},
        {"no BlueZ beside an adapter", {}, false, oneAdapter, PairedDevices::State::failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bluez_.objects = c.objects;
        const PairedDevices answer = ask(c.bluezRuns ? service_ : service_ + QStringLiteral(".stopped"), c.adapterDir);
        EXPECT_EQ(answer.state, c.state) << answer.error.toStdString();
        EXPECT_EQ(listed(answer), c.devices);
        if (c.state == PairedDevices::State::failed) {
            EXPECT_FALSE(answer.error.isEmpty());
        }
    }
}

namespace {

// A Bluetooth printer at the far end of the serial port: the transport gets
// one end of a socket pair as its connection, the test reads the other.
class SerialPortPrinter {
public:
    SerialPortPrinter()
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        till_ = ends[0];
        printer_ = ends[1];
        // A small buffer, as the radio link has: a long job waits for the
        // printer to take it.
        const int size = 8192;
        ::setsockopt(till_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        ::fcntl(till_, F_SETFL, ::fcntl(till_, F_GETFL) | O_NONBLOCK);
    }
    ~SerialPortPrinter()
    {
        stopReading();
        closeTillEnd();
        if (printer_ >= 0)
            ::close(printer_);
    }
    bool ok() const { return printer_ >= 0; }

    // The connection the transport makes: the till's end, once.
    RfcommPrinterTransport::Connector connector()
    {
        return [this](const QString& address, std::chrono::milliseconds) {
            addresses_ << address;
            const int fd = till_;
            till_ = -1;
            return RfcommPrinterTransport::Connection{fd, fd < 0 ? QStringLiteral("connected once only") : QString()};
        };
    }
    QStringList addresses() const { return addresses_; }

    // The printer takes `step` bytes every `every` until the connection ends,
    // or until it has `hangUpAt` bytes and drops the connection.
    void startReading(int step, std::chrono::milliseconds every, qsizetype hangUpAt = -1)
    {
        reader_ = std::thread([this, step, every, hangUpAt] {
            std::vector<char> buffer(std::size_t(step), '\0');
            for (;;) {
                std::this_thread::sleep_for(every);
                qsizetype want = step;
                if (hangUpAt >= 0)
                    want = std::min(want, hangUpAt - received_.size());
                const ssize_t n = want > 0 ? ::read(printer_, buffer.data(), std::size_t(want)) : 0;
                if (n <= 0)
                    break;
                received_.append(buffer.data(), n);
            }
            if (hangUpAt >= 0) {
                ::close(printer_);
                printer_ = -1;
            }
        });
    }
    // What the printer took; waits for it to see the connection end.
    QByteArray received()
    {
        stopReading();
        return received_;
    }

private:
    void stopReading()
    {
        if (reader_.joinable())
            reader_.join();
    }
    void closeTillEnd()
    {
        if (till_ >= 0)
            ::close(till_);
        till_ = -1;
    }

    int till_ = -1;
    int printer_ = -1;
    std::thread reader_;
    QByteArray received_;
    QStringList addresses_;
};

} // namespace

TEST(RfcommTransport, ThePrinterTakesTheWholeJobOrTheJobFails)
{
    constexpr auto idle = 300ms;
    struct Case {
        const char* what;
        int size;
        int step; // 0: the printer reads nothing
        std::chrono::milliseconds every;
        qsizetype hangUpAt;
        const char* error; // nullptr: printed whole
    };
    const Case cases[] = {
        {"a slow printer reading longer than the limit", 64 * 1024, 4096, 50ms, -1, nullptr},
        {"a job larger than the link that is never read", 64 * 1024, 0, 0ms, -1, "took nothing for 300 ms"},
        {"a short job that is never read", 100, 0, 0ms, -1, "took nothing for 300 ms"},
        {"the printer drops the connection half way", 64 * 1024, 4096, 10ms, 8192, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SerialPortPrinter printer;
        ASSERT_TRUE(printer.ok());
        RfcommPrinterTransport transport(QStringLiteral("11:22:33:44:55:66"), idle, printer.connector());
        if (c.step > 0)
            printer.startReading(c.step, c.every, c.hangUpAt);
        const QByteArray job = letterJob(c.size);
        const devices::SendResult sent = testsupport::waitFor(transport.send(job));
        EXPECT_EQ(sent.ok, c.error == nullptr) << sent.error.toStdString();
        if (c.error) {
            EXPECT_TRUE(sent.error.contains(QLatin1String(c.error))) << sent.error.toStdString();
        }
        EXPECT_EQ(printer.addresses(), QStringList{QStringLiteral("11:22:33:44:55:66")});
        if (!c.error) {
            EXPECT_EQ(printer.received(), job);
        } else if (c.hangUpAt >= 0) {
            EXPECT_EQ(printer.received(), job.left(c.hangUpAt));
        }
    }

    // A connection that cannot be made fails the job with its reason.
    RfcommPrinterTransport unreachable(QStringLiteral("11:22:33:44:55:66"), idle,
                                       [](const QString&, std::chrono::milliseconds) {
                                           return RfcommPrinterTransport::Connection{-1, QStringLiteral("connect: Host is down")};
                                       });
    const devices::SendResult sent = testsupport::waitFor(unreachable.send(QByteArray("x")));
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.error, QStringLiteral("connect: Host is down"));
}

namespace {

// The printer's service-record server, as the lookup of the serial port's
// channel reaches it: a socket pair whose far end reads the till's question
// and, when told to, answers with the serial-port records it lists.
class ServiceRecordServer {
public:
    // nullopt: never answers; a list of channels: one record for each.
    explicit ServiceRecordServer(std::optional<std::vector<uint8_t>> channels) : channels_(std::move(channels))
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        till_ = ends[0];
        printer_ = ends[1];
        ::fcntl(till_, F_SETFL, ::fcntl(till_, F_GETFL) | O_NONBLOCK);
        server_ = std::thread([this] { serve(); });
    }
    ~ServiceRecordServer()
    {
        hangUp();
        if (server_.joinable())
            server_.join();
        if (till_ >= 0)
            ::close(till_);
        if (printer_ >= 0)
            ::close(printer_);
    }
    bool ok() const { return printer_ >= 0; }
    // The lookup's link: the till's end, once.
    RfcommPrinterTransport::ServiceLink link()
    {
        return [this](const QString&) {
            const int fd = std::exchange(till_, -1);
            return RfcommPrinterTransport::Connection{fd, fd < 0 ? QStringLiteral("linked once only") : QString()};
        };
    }
    // The printer goes away: a question still waiting gets no answer ever.
    void hangUp() { ::shutdown(printer_, SHUT_RDWR); }
    // The first byte of each question the till asked.
    std::vector<uint8_t> asked()
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    void serve()
    {
        std::vector<uint8_t> question(1024);
        for (;;) {
            const ssize_t n = ::read(printer_, question.data(), question.size());
            if (n < 5)
                return;
            {
                std::lock_guard lock(mutex_);
                asked_.push_back(question[0]);
            }
            if (!channels_)
                continue;
            const QByteArray answer = answerTo(question[1], question[2]);
            if (::write(printer_, answer.constData(), std::size_t(answer.size())) != answer.size())
                return;
        }
    }
    // A whole answer to a service search with attributes, in one part.
    QByteArray answerTo(uint8_t tidHigh, uint8_t tidLow) const
    {
        QByteArray records;
        for (const uint8_t channel : *channels_) {
            // The protocol descriptor list: L2CAP, then RFCOMM on `channel`.
            QByteArray record = QByteArray::fromHex("090004" "350c" "3503190100" "350519000308");
            record.append(char(channel));
            records.append(char(0x35)).append(char(record.size())).append(record);
        }
        QByteArray lists;
        lists.append(char(0x35)).append(char(records.size())).append(records);
        QByteArray parameters;
        parameters.append(char(lists.size() >> 8)).append(char(lists.size() & 0xff)).append(lists).append(char(0));
        QByteArray pdu;
        pdu.append(char(0x07)).append(char(tidHigh)).append(char(tidLow));
        pdu.append(char(parameters.size() >> 8)).append(char(parameters.size() & 0xff)).append(parameters);
        return pdu;
    }

    std::optional<std::vector<uint8_t>> channels_;
    int till_ = -1;
    int printer_ = -1;
    std::thread server_;
    std::mutex mutex_;
    std::vector<uint8_t> asked_;
};

} // namespace

// The channel of the printer's serial port is asked within the connect
// limit, on the till's own clock: a printer that takes the question and
// never answers fails the job by the limit, not by the Bluetooth library's
// far longer wait. A printer that answers gives the channel the connection
// is then made to (no printer is there in a test: the connection fails,
// naming the channel).
TEST(RfcommTransport, TheSerialPortLookupEndsByTheConnectLimit)
{
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> channels;
        const char* error;
    };
    const Case cases[] = {
        {"a printer that never answers", std::nullopt, "printer did not answer"},
        {"a serial port on channel 5", std::vector<uint8_t>{5}, "(channel 5)"},
        {"the first of two serial ports", std::vector<uint8_t>{3, 7}, "(channel 3)"},
        {"no serial port listed: channel 1", std::vector<uint8_t>{}, "(channel 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceRecordServer printer(c.channels);
        ASSERT_TRUE(printer.ok());
        const auto link = printer.link();
        RfcommPrinterTransport transport(
            QStringLiteral("11:22:33:44:55:66"), 300ms,
            [&link](const QString& address, std::chrono::milliseconds limit) {
                return RfcommPrinterTransport::connectSerialPort(address, limit, link);
            },
            500ms);
        bool done = false;
        devices::SendResult sent;
        auto job = transport.send(QByteArray("x")).then([&](const devices::SendResult& result) {
            sent = result;
            done = true;
        });
        // Far less than the library's own wait of 20 s.
        const bool inTime = QTest::qWaitFor([&] { return done; }, 5000);
        EXPECT_TRUE(inTime) << "the job outlasted its connect limit";
        if (!inTime) {
            printer.hangUp();
            ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        }
        EXPECT_FALSE(sent.ok);
        EXPECT_TRUE(sent.error.contains(QLatin1String(c.error))) << sent.error.toStdString();
        EXPECT_EQ(printer.asked(), std::vector<uint8_t>{0x06}) << "one service search with attributes";
    }
}

TEST(RfcommTransport, OnlyABluetoothAddressIsCalled)
{
    const std::pair<const char*, bool> texts[] = {
        {"11:22:33:44:55:66", true}, {"aa:BB:cc:dd:ee:ff", true}, {"11:22:33:44:55", false},
        {"11-22-33-44-55-66", false}, {"BT:01", false}, {"", false}, {"11:22:33:44:55:66\n", false},
    };
    for (const auto& [text, ok] : texts)
        EXPECT_EQ(RfcommPrinterTransport::isAddress(QString::fromLatin1(text)), ok) << text;
    // What the printer records of another system hold is refused before any
    // radio is used.
    const auto connection = RfcommPrinterTransport::connectSerialPort(QStringLiteral("BT:01"), 1s);
    EXPECT_EQ(connection.fd, -1);
    EXPECT_EQ(connection.error, QStringLiteral("not a Bluetooth address: BT:01"));
}

namespace {

class BluetoothReceipt : public StoreTest {
protected:
    void TearDown() override
    {
        devices::PrinterConnections::setBluetoothConnector(nullptr);
        StoreTest::TearDown();
    }
    testsupport::ScopedRequestUi requestUi;
};

} // namespace

TEST_F(BluetoothReceipt, AReceiptReachesThePairedPrinterOverItsSerialPort)
{
    SerialPortPrinter printer;
    ASSERT_TRUE(printer.ok());
    devices::PrinterConnections::setBluetoothConnector([&printer](const settings::BluetoothDevice& device) {
        return std::make_unique<RfcommPrinterTransport>(device.deviceId, RfcommPrinterTransport::kIdleTimeout,
                                                        printer.connector());
    });
    settings::SettingDto setting = settings::SpTool::getSetting();
    setting.printerType = 0;
    setting.windowsBluetoothPrinter = settings::BluetoothDevice{QStringLiteral("BT-58"), QStringLiteral("11:22:33:44:55:66"), true};
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));

    printer.startReading(4096, 5ms);
    const std::vector<PrintDataDto> items = {PrintDataDto::text(QStringLiteral("门店")),
                                             PrintDataDto::text(QStringLiteral("合计 12.50"))};
    devices::PrintConfigDto config;
    config.pageSize = QStringLiteral("58mm");
    EXPECT_TRUE(testsupport::waitFor(devices::startPrint(nullptr, items, config)));
    EXPECT_TRUE(requestUi.ui.toasts.isEmpty());
    EXPECT_EQ(printer.addresses(), QStringList{QStringLiteral("11:22:33:44:55:66")});
    const auto paper = testsupport::decodeEscPos(printer.received());
    ASSERT_TRUE(paper.ok()) << paper.error.toStdString();
    EXPECT_EQ(paper.dump(), QStringLiteral("门店\n合计 12.50\n\n\n\n\n[cut]"));
}

#include "BluetoothPrinterTest.moc"
