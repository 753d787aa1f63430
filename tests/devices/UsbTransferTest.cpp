// The USB printer road: a slow printer that keeps taking bytes prints the
// whole job however long it takes; one that takes nothing for the idle limit
// fails it.

#include "EscPosDecoder.h"
#include "LetterJob.h"
#include "RecordingRequestUi.h"
#include "StoreFixture.h"
#include "devices/BluetoothPrinter.h"
#include "devices/PrintDataDto.h"
#include "devices/PrintRender.h"
#include "devices/PrintUtil.h"
#include "devices/PrinterTransport.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <libusb.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

using devices::LibusbPrinterTransport;
using devices::PrintDataDto;
using devices::PrinterConnections;

// How a fake USB printer takes bytes: `step` bytes each time `every` has
// passed, as its buffer frees; after `stallAt` bytes it takes nothing more,
// after `unplugAt` bytes it is gone.
struct UsbPace {
    int step = 512;
    std::chrono::milliseconds every{20};
    qsizetype stallAt = -1;
    qsizetype unplugAt = -1;
};

// What the printer received, shared between the test and the worker.
struct UsbPaper {
    std::mutex lock;
    QByteArray bytes;
    std::atomic<bool> closed{false}; // the job's pipe was let go
    QByteArray taken()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return bytes;
    }
};

// The printer's bulk-out pipe as libusb serves it: a transfer ends when all
// its bytes went, or when its time-out has passed, with what went so far.
class PacedUsbPrinter : public devices::UsbBulkOut {
public:
    PacedUsbPrinter(UsbPace pace, std::shared_ptr<UsbPaper> paper)
        : pace_(pace)
        , paper_(std::move(paper))
    {
    }
    ~PacedUsbPrinter() override { paper_->closed = true; }

    int transfer(const unsigned char* data, int size, int* taken, unsigned int timeoutMs) override
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        *taken = 0;
        while (*taken < size) {
            const qsizetype received = paper_->taken().size();
            if (pace_.unplugAt >= 0 && received >= pace_.unplugAt)
                return LIBUSB_ERROR_NO_DEVICE;
            const auto next = Clock::now() + pace_.every;
            if ((pace_.stallAt >= 0 && received >= pace_.stallAt) || next > deadline) {
                std::this_thread::sleep_until(deadline);
                return LIBUSB_ERROR_TIMEOUT;
            }
            std::this_thread::sleep_until(next);
            qsizetype n = std::min<qsizetype>(pace_.step, size - *taken);
            if (pace_.stallAt >= 0)
                n = std::min(n, pace_.stallAt - received);
            {
                const std::lock_guard<std::mutex> hold(paper_->lock);
                paper_->bytes.append(reinterpret_cast<const char*>(data) + *taken, n);
            }
            *taken += int(n);
        }
        return 0;
    }

private:
    UsbPace pace_;
    std::shared_ptr<UsbPaper> paper_;
};

LibusbPrinterTransport::Opener pacedPrinter(UsbPace pace, std::shared_ptr<UsbPaper> paper)
{
    return [pace, paper](quint16, quint16, QString*) -> std::unique_ptr<devices::UsbBulkOut> {
        return std::make_unique<PacedUsbPrinter>(pace, paper);
    };
}

} // namespace

TEST(UsbTransfer, ASlowPrinterPrintsWholeAndAStalledOneFails)
{
    // The limit is shortened here, through the transport's own setting; the
    // fake's pace makes each job outlast it unless it stalls.
    constexpr auto idle = 200ms;
    struct Case {
        const char* what;
        UsbPace pace;
        int size;
        const char* error; // nullptr: printed whole
        qsizetype printed;
    };
    const Case cases[] = {
        {"steady printer, the job longer than the limit", {512, 50ms}, 8192, nullptr, 8192},
        {"stalls half way", {512, 10ms, 4096}, 8192, "took nothing for 200 ms", 4096},
        {"takes nothing", {512, 10ms, 0}, 8192, "took nothing for 200 ms", 0},
        {"unplugged half way", {512, 10ms, -1, 1024}, 8192, "LIBUSB_ERROR_NO_DEVICE", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto paper = std::make_shared<UsbPaper>();
        LibusbPrinterTransport transport(0x0416, 0x5011, idle, pacedPrinter(c.pace, paper));
        const QByteArray job = letterJob(c.size);
        const devices::SendResult sent = testsupport::waitFor(transport.send(job));
        EXPECT_EQ(sent.ok, c.error == nullptr) << sent.error.toStdString();
        if (c.error) {
            EXPECT_TRUE(sent.error.contains(QLatin1String(c.error))) << sent.error.toStdString();
        }
        EXPECT_EQ(paper->taken(), job.left(c.printed));
    }

    // A printer that cannot be opened says why.
    LibusbPrinterTransport absent(0x0416, 0x5011, idle, [](quint16, quint16, QString* why) {
        *why = QStringLiteral("USB printer 0416:5011 not found or not accessible");
        return std::unique_ptr<devices::UsbBulkOut>();
    });
    const devices::SendResult sent = testsupport::waitFor(absent.send(QByteArray("x")));
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.error, QStringLiteral("USB printer 0416:5011 not found or not accessible"));
}

TEST(UsbTransfer, ABluetoothJobWaitsForTheUsbJobStartedBeforeIt)
{
    // One worker serves both roads: the drawer pulse to the Bluetooth printer
    // is connected only once the stalled receipt has given up.
    auto paper = std::make_shared<UsbPaper>();
    LibusbPrinterTransport usb(0x0416, 0x5011, 300ms, pacedPrinter({512, 10ms, 1024}, paper));
    std::atomic<bool> usbEndedFirst{false};
    devices::RfcommPrinterTransport bluetooth(QStringLiteral("11:22:33:44:55:66"), 300ms,
                                              [&](const QString&, std::chrono::milliseconds) {
                                                  usbEndedFirst = paper->closed.load();
                                                  return devices::RfcommPrinterTransport::Connection{
                                                      -1, QStringLiteral("printer switched off")};
                                              });
    auto receipt = usb.send(letterJob(8192));
    auto pulse = bluetooth.send(QByteArray("\x1b\x70\x00\x3c\xff", 5));
    EXPECT_FALSE(testsupport::waitFor(receipt).ok);
    EXPECT_FALSE(testsupport::waitFor(pulse).ok);
    EXPECT_TRUE(usbEndedFirst);
    EXPECT_EQ(paper->taken(), letterJob(1024));
}

namespace {

class SlowUsbReceipt : public StoreTest {
protected:
    void TearDown() override
    {
        PrinterConnections::setUsbConnector(nullptr);
        StoreTest::TearDown();
    }
    testsupport::ScopedRequestUi requestUi;
};

} // namespace

TEST_F(SlowUsbReceipt, ALongReceiptOnASlowPrinterPrintsWholeUnderTheTillsOwnLimit)
{
    // A long receipt that this printer takes in about six seconds, more than
    // the idle limit of the till, in five steps of 1.2 s.
    std::vector<PrintDataDto> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(PrintDataDto::text(QStringLiteral("第%1行 农夫山泉 550ml 2.00").arg(i)));
    const QByteArray expected = devices::PrintRender::renderJob(items, QStringLiteral("58mm")).bytes;
    const int step = int(expected.size() + 4) / 5;
    ASSERT_TRUE(5 * 1200ms > LibusbPrinterTransport::kIdleTimeout);

    auto paper = std::make_shared<UsbPaper>();
    PrinterConnections::setUsbConnector([paper, step](const settings::UsbPrinterInfo&) {
        // The till's own limit: no idle time given.
        return std::make_unique<LibusbPrinterTransport>(0x0416, 0x5011, LibusbPrinterTransport::kIdleTimeout,
                                                        pacedPrinter({step, 1200ms}, paper));
    });
    settings::SettingDto setting = settings::SpTool::getSetting();
    setting.printerType = 1;
    setting.usbPrinter = settings::UsbPrinterInfo{QStringLiteral("POS-58"), QStringLiteral("0416"),
                                                  QStringLiteral("5011"), QStringLiteral("usb:1-4")};
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));

    devices::PrintConfigDto config;
    config.pageSize = QStringLiteral("58mm");
    EXPECT_TRUE(testsupport::waitFor(devices::startPrint(nullptr, items, config)));
    EXPECT_TRUE(requestUi.ui.toasts.isEmpty()) << requestUi.ui.toasts.join(',').toStdString();
    EXPECT_EQ(paper->taken(), expected);
    const auto decoded = testsupport::decodeEscPos(paper->taken());
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    EXPECT_TRUE(decoded.dump().startsWith(QStringLiteral("第0行 农夫山泉 550ml 2.00\n")));
}
