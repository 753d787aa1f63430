#include "RecordingRequestUi.h"
#include "StoreFixture.h"
#include "devices/PrintDataDto.h"
#include "devices/PrintUtil.h"
#include "devices/PrinterTransport.h"
#include "settings/SpTool.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using devices::FileSinkTransport;
using devices::PrintDataDto;
using devices::PrinterConnections;

// A printer behind a named pipe of one page: it takes only what the test
// reads from it, so a job larger than a page stalls until then (or for ever).
class PipePrinter {
public:
    PipePrinter()
        : path_(dir_.filePath(QStringLiteral("printer")))
    {
        const QByteArray name = QFile::encodeName(path_);
        if (mkfifo(name.constData(), 0600) == 0)
            fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0)
            fcntl(fd_, F_SETPIPE_SZ, 4096);
    }
    ~PipePrinter()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    QString path() const { return path_; }
    // Takes what is waiting in the pipe, or one read of it.
    QByteArray take(bool once = false)
    {
        QByteArray got;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            got.append(buffer, n);
            if (once)
                break;
        }
        return got;
    }
    // The printer goes away: nothing reads the pipe any more.
    void unplug()
    {
        ::close(fd_);
        fd_ = -1;
    }
    // The pipe's name goes; the printer stays stuck on what it was given.
    void removeName() { dir_.remove(); }

private:
    QTemporaryDir dir_;
    QString path_;
    int fd_ = -1;
};

const QByteArray kLongJob(64 * 1024, 'x');

// Queues a call to the event loop; the flag tells whether it ran.
std::shared_ptr<bool> markWhenTheLoopTurns()
{
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return ran;
}

} // namespace

TEST(PrinterStall, AStalledTransferEndsByItsTimeOutWhileTheEventLoopRuns)
{
    PipePrinter printer;
    ASSERT_TRUE(printer.ok());
    FileSinkTransport transport(printer.path(), 300ms);
    auto send = transport.send(kLongJob);
    const auto ran = markWhenTheLoopTurns();
    EXPECT_FALSE(send.isReady()); // the transfer is on the worker
    const devices::SendResult result = testsupport::waitFor(send);
    EXPECT_TRUE(*ran);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("took nothing"))) << result.error.toStdString();
}

TEST(PrinterStall, JobsLeaveWholeInTheOrderTheyWereStarted)
{
    PipePrinter printer;
    ASSERT_TRUE(printer.ok());
    FileSinkTransport transport(printer.path());
    const QByteArray pulse("\x1b\x70\x00\x3c\xff", 5);
    // The receipt fills the pipe; the drawer pulse is asked for meanwhile.
    auto receipt = transport.send(kLongJob);
    auto drawer = transport.send(pulse);
    QByteArray paper;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            paper += printer.take();
            return receipt.isReady() && drawer.isReady();
        },
        20000));
    paper += printer.take();
    EXPECT_TRUE(testsupport::waitFor(receipt).ok);
    EXPECT_TRUE(testsupport::waitFor(drawer).ok);
    EXPECT_EQ(paper, kLongJob + pulse);
}

TEST(PrinterStall, APrinterThatGoesAwayIsAFailedJob)
{
    PipePrinter printer;
    ASSERT_TRUE(printer.ok());
    FileSinkTransport transport(printer.path());
    auto send = transport.send(kLongJob);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printer.take(true).isEmpty(); }, 20000)); // the transfer has begun
    printer.unplug();
    const devices::SendResult result = testsupport::waitFor(send);
    EXPECT_FALSE(result.ok);
}

namespace {

class StalledPrint : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(printer.ok());
        PrinterConnections::setUsbConnector([this](const settings::UsbPrinterInfo&) {
            return std::make_unique<FileSinkTransport>(printer.path(), 300ms);
        });
        settings::SettingDto setting = settings::SpTool::getSetting();
        setting.printerType = 1;
        setting.usbPrinter = settings::UsbPrinterInfo{QStringLiteral("POS-80"), QStringLiteral("0416"),
                                                      QStringLiteral("5011"), QStringLiteral("usb:1-4")};
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));
    }
    void TearDown() override
    {
        PrinterConnections::setUsbConnector(nullptr);
        StoreTest::TearDown();
    }

    static std::vector<PrintDataDto> longReceipt()
    {
        std::vector<PrintDataDto> items;
        for (int i = 0; i < 1000; ++i)
            items.push_back(PrintDataDto::text(QStringLiteral("第%1行 农夫山泉 550ml 2.00").arg(i)));
        return items;
    }

    PipePrinter printer;
    testsupport::ScopedRequestUi requestUi;
};

} // namespace

TEST_F(StalledPrint, TheJobFailsWithItsMessageAndTheScreenKeepsRunning)
{
    struct Case {
        const char* what;
        bool drawer;
        bool closeScreen; // the screen that started the job closes meanwhile
        QStringList toasts;
    };
    const Case cases[] = {
        {"receipt", false, false, {QStringLiteral("打印失败，请检查usb连接")}},
        {"drawer pulse behind a full printer", true, false, {QStringLiteral("打印失败，请检查usb连接")}},
        {"receipt of a closed screen", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        requestUi.ui.toasts.clear();
        printer.take();
        auto screen = std::make_unique<QObject>();
        if (c.drawer) {
            // Earlier jobs the printer has not taken fill it.
            const int fd = ::open(QFile::encodeName(printer.path()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            while (::write(fd, kLongJob.constData(), std::size_t(kLongJob.size())) > 0) {
            }
            ::close(fd);
        }
        auto job = c.drawer ? devices::startOpenCashBox(screen.get())
                            : devices::startPrint(screen.get(), longReceipt(), devices::PrintConfigDto());
        const auto ran = markWhenTheLoopTurns();
        EXPECT_FALSE(job.isReady());
        if (c.closeScreen)
            screen.reset();
        EXPECT_FALSE(testsupport::waitFor(job));
        EXPECT_TRUE(*ran);
        EXPECT_EQ(requestUi.ui.toasts, c.toasts);
    }
}

TEST(PrinterStallDeath, TheTillEndsCleanlyWhileAPrinterIsStuck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PipePrinter printer;
            FileSinkTransport transport(printer.path(), 500ms);
            auto stuck = transport.send(kLongJob);
            QCoreApplication::processEvents();
            // The end of the program while the transfer is stuck: the worker
            // finishes it by its time-out.
            printer.removeName();
            std::exit(stuck.isReady() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
