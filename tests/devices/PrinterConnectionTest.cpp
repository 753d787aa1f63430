/*
 * Drives print jobs and drawer pulses from stored settings to a printer connection and checks the
 * bytes sent, the result and the toast shown. The fixture stores a printer choice, installs
 * connectors that build recording transports, then calls either the preparation step or the
 * printing functions directly. The connectors are static state shared by the whole process, so
 * they are put in place before a test and taken out after it. The remaining tests clear a
 * connector to see which real transport a setting leads to, or list printers from a device tree
 * built in a temporary folder.
 */
#include "EscPosDecoder.h"
#include "RecordingRequestUi.h"
#include "StoreFixture.h"
#include "devices/BluetoothPrinter.h"
#include "devices/PrintRender.h"
#include "devices/PrintTool.h"
#include "devices/PrintUtil.h"
#include "devices/PrinterTransport.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace {

using devices::PrintConfigDto;
using devices::PrintDataDto;
using devices::PrinterConnections;
using devices::SendResult;

// What reached the printer: one entry per job.
struct Sent {
    // Filled together with targets, so jobs[i] went to targets[i].
    QList<QByteArray> jobs;
    QStringList targets;
};

// A printer connection that records what it is sent, or fails as told.
class RecordingTransport : public devices::PrinterTransport {
public:
    // The answer is copied in when the connection is made, so a later change to the fixture's
    // answer does not reach this object. The Sent is only pointed to and has to outlive the
    // transport.
    RecordingTransport(Sent* sent, QString target, SendResult answer)
        : sent_(sent)
        , target_(std::move(target))
        , answer_(std::move(answer))
    {
    }
    QCoro::Task<SendResult> send(QByteArray bytes) override
    {
        // A refused job leaves no trace, so an empty job list means that no send succeeded, not
        // that none was tried.
        if (answer_.ok) {
            sent_->jobs << bytes;
            sent_->targets << target_;
        }
        // Nothing is awaited before this, so the task is already finished when send() returns;
        // co_return is also what makes the function a coroutine.
        co_return answer_;
    }

private:
    Sent* sent_;
    QString target_;
    SendResult answer_;
};

// Fixture that pairs a settings store with recording printers. The store helpers choose the
// printer, prepare() runs only the checks before a job, and print() starts a job without those
// checks, so a test can tell which of the two steps shows a message.
class PrinterConnection : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        connectFakes();
    }
    // Both roads end at recording printers.
    void connectFakes()
    {
        // The answer is read each time a connection is made, not when the connector is installed.
        // A test can therefore set usbAnswer after SetUp and still have it apply to its next job.
        PrinterConnections::setUsbConnector([this](const settings::UsbPrinterInfo& printer) {
            return std::make_unique<RecordingTransport>(&usb, printer.name.value_or(QString()), usbAnswer);
        });
        PrinterConnections::setBluetoothConnector([this](const settings::BluetoothDevice& printer) {
            return std::make_unique<RecordingTransport>(&bluetooth, printer.deviceId, bluetoothAnswer);
        });
    }
    void TearDown() override
    {
        // The connectors hold this fixture's address and would outlive it, so they must go before
        // the fixture does.
        PrinterConnections::setUsbConnector(nullptr);
        PrinterConnections::setBluetoothConnector(nullptr);
        StoreTest::TearDown();
    }

    // Reads the current settings, changes them and saves them back, so fields the callback leaves
    // alone keep their values. A failed save ends only this helper: the test is marked as failed
    // but runs on.
    static void store(const std::function<void(settings::SettingDto&)>& change)
    {
        settings::SettingDto setting = settings::SpTool::getSetting();
        change(setting);
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));
    }
    // Type 1 selects the USB road. A null name still stores a printer record, which is how the
    // nameless printer case is made.
    static void useUsbPrinter(const QString& name = QStringLiteral("POS-58"))
    {
        store([&](settings::SettingDto& s) {
            s.printerType = 1;
            s.usbPrinter = settings::UsbPrinterInfo{name, QStringLiteral("0416"), QStringLiteral("5011"),
                                                    QStringLiteral("usb:1-4")};
        });
    }
    // Type 0 selects the Bluetooth road. Passing nullopt clears the stored printer, while a text
    // becomes the device id that the connector receives.
    static void useBluetoothPrinter(std::optional<QString> deviceId)
    {
        store([&](settings::SettingDto& s) {
            s.printerType = 0;
            if (deviceId)
                s.windowsBluetoothPrinter = settings::BluetoothDevice{QStringLiteral("BT-58"), *deviceId, true};
            else
                s.windowsBluetoothPrinter.reset();
        });
    }

    // Gives the config of a job that may start, or nothing when the preparation refuses it; the
    // reason is then in toasts.
    static std::optional<PrintConfigDto> prepare(const QObject* context = nullptr)
    {
        return testsupport::waitFor(devices::PrintTool::_preparePrint(context));
    }
    // Goes straight to startPrint, so the toasts seen after it come from the job itself and not
    // from the preparation.
    static bool print(std::vector<PrintDataDto> items, const QObject* context = nullptr,
                      PrintConfigDto config = PrintConfigDto())
    {
        return testsupport::waitFor(devices::startPrint(context, std::move(items), std::move(config)));
    }

public:
    // These members are public because the case lambdas reach them through a PrinterConnection&,
    // which a test class derived from the fixture may not do with protected members.
    testsupport::ScopedRequestUi requestUi;
    // Refers to the list inside requestUi, so requestUi has to be declared first. Clearing it
    // clears the recorded messages themselves.
    QStringList& toasts = requestUi.ui.toasts;
    Sent usb;
    SendResult usbAnswer = SendResult::done();
    Sent bluetooth;
    SendResult bluetoothAnswer = SendResult::done();
};

// The length is given because the third byte is zero; built from the bare literal, the array would
// end after two bytes. The file sink test reads the same pulse back as [drawer 00 3c ff].
const QByteArray kPulse("\x1b\x70\x00\x3c\xff", 5);

// The file is flushed and closed when f goes out of scope, so it can be read as soon as the call
// returns.
void writeText(const QString& path, const char* text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// Runs the preparation alone. A USB record without a name counts as no printer at all and gets the
// same message as a missing record.
TEST_F(PrinterConnection, PreparingAJobNeedsAChosenPrinter)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* toast; // nullptr: a config comes back
    };
    const Case cases[] = {
        {"usb without printer", [] { store([](auto& s) { s.printerType = 1; s.usbPrinter.reset(); }); },
         "还未选择任何USB打印机"},
        {"usb printer without name", [] { useUsbPrinter(QString()); }, "还未选择任何USB打印机"},
        {"usb printer", [] { useUsbPrinter(); }, nullptr},
        {"bluetooth without printer", [] { useBluetoothPrinter(std::nullopt); }, "还未选择任何蓝牙打印机"},
        {"bluetooth printer", [] { useBluetoothPrinter(QStringLiteral("BT:01")); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        c.arrange();
        const auto config = prepare();
        if (c.toast) {
            EXPECT_FALSE(config);
            EXPECT_EQ(toasts, QStringList{QString::fromUtf8(c.toast)});
        } else {
            ASSERT_TRUE(config);
            EXPECT_TRUE(toasts.isEmpty());
            // Comparing the dumped text fixes the field order as well as the values. The address
            // stays empty even with BT:01 stored: the job's target is looked up in the settings,
            // not carried in the config.
            EXPECT_EQ(config->toJson().dump(), R"({"address":"","pageSize":"58mm","isPagerCut":true,"printCount":1})");
        }
    }
}

TEST_F(PrinterConnection, PaperWidthSettingChoosesThePageSize)
{
    useUsbPrinter();
    for (const auto& [width, page] : {std::pair{0, "80mm"}, {1, "58mm"}}) {
        store([&](settings::SettingDto& s) { s.printPaperWidth = width; });
        // Prepared again for each width, since the page size is worked out from the setting at
        // that moment: 0 gives 80mm and 1 gives 58mm.
        const auto config = prepare();
        ASSERT_TRUE(config);
        EXPECT_EQ(config->pageSize, QString::fromLatin1(page));
    }
}

TEST_F(PrinterConnection, JobGoesToTheUsbPrinterAsRenderedBytes)
{
    useUsbPrinter();
    const std::vector<PrintDataDto> items = {PrintDataDto::text(QStringLiteral("门店")), devices::PrintTool::getLine()};
    PrintConfigDto config;
    // The page size of a job comes from the config passed in; the stored paper width is left
    // untouched here.
    config.pageSize = QStringLiteral("80mm");
    EXPECT_TRUE(print(items, nullptr, config));
    ASSERT_EQ(usb.jobs.size(), 1);
    EXPECT_EQ(usb.targets, QStringList{QStringLiteral("POS-58")});
    // Shows that the transport gets the renderer's bytes unchanged. Both sides use the same
    // renderer, so the decoding below checks what those bytes mean.
    EXPECT_EQ(usb.jobs[0], devices::PrintRender::renderJob(items, QStringLiteral("80mm")).bytes);
    const auto paper = testsupport::decodeEscPos(usb.jobs[0]);
    ASSERT_TRUE(paper.ok()) << paper.error.toStdString();
    // The rule is 48 dashes wide on 80mm paper. Of the five line ends after it, the first closes
    // the rule and the other four feed the paper before the cut.
    EXPECT_EQ(paper.dump(), QStringLiteral("门店\n%1\n\n\n\n\n[cut]").arg(QString(48, QLatin1Char('-'))));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(PrinterConnection, FailuresAreReportedNeverSuccess)
{
    const std::vector<PrintDataDto> fine = {PrintDataDto::text(QStringLiteral("x"))};
    // One column more than the 12 a group may hold, so the job fails while it is rendered.
    std::vector<PrintDataDto> columns(13, PrintDataDto::column(QStringLiteral("x"), 1));
    const std::vector<PrintDataDto> tooWide = {PrintDataDto::group(columns)};
    struct Case {
        const char* what;
        std::function<void(PrinterConnection&)> arrange;
        std::vector<PrintDataDto> items;
        const char* toast;
    };
    // An answer without an error text and one with it lead to the same toast, so the error of the
    // transport is not shown to the user. Only the render error puts its own reason in the
    // message.
    const Case cases[] = {
        {"usb printer says no", [](PrinterConnection& t) { useUsbPrinter(); t.usbAnswer = SendResult{false, {}}; },
         fine, "打印失败，请检查usb连接"},
        {"usb send error",
         [](PrinterConnection& t) { useUsbPrinter(); t.usbAnswer = SendResult::failed(QStringLiteral("LIBUSB_ERROR_IO")); },
         fine, "打印失败，请检查usb连接"},
        {"render error", [](PrinterConnection&) { useUsbPrinter(); }, tooWide, "打印失败：一个group最多12列"},
        {"bluetooth send error",
         [](PrinterConnection& t) {
             useBluetoothPrinter(QStringLiteral("11:22:33:44:55:66"));
             t.bluetoothAnswer = SendResult::failed(QStringLiteral("gone"));
         },
         fine, "打印失败，请检查蓝牙连接"},
        {"stored bluetooth printer that is no address",
         [](PrinterConnection&) {
             // BT:01 is good enough for the recording connector, but the real one needs a device
             // address. Clearing the connector puts the real one to work, and the job fails on the
             // stored text.
             useBluetoothPrinter(QStringLiteral("BT:01"));
             PrinterConnections::setBluetoothConnector(nullptr);
         },
         fine, "打印失败，请检查蓝牙连接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        // Undoes what the case before did to the answers and connectors. This has to come before
        // arrange(), because the last case removes a connector and would otherwise get the fake
        // back.
        usbAnswer = SendResult::done();
        bluetoothAnswer = SendResult::done();
        connectFakes();
        c.arrange(*this);
        EXPECT_FALSE(print(c.items));
        EXPECT_EQ(toasts, QStringList{QString::fromUtf8(c.toast)});
        // In the render error case the fake printer would accept a job and record it, so the empty
        // list proves that nothing was sent.
        EXPECT_TRUE(usb.jobs.isEmpty());
        EXPECT_TRUE(bluetooth.jobs.isEmpty());
    }
}

// Starting a job without the preparation gives false and no message; the toast about a missing
// printer belongs to the preparation. The drawer pulse differs: started the same way, it does show
// a toast.
TEST_F(PrinterConnection, NoStoredPrinterEndsTheJobSilently)
{
    useBluetoothPrinter(std::nullopt);
    EXPECT_FALSE(print({PrintDataDto::text(QStringLiteral("x"))}));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(bluetooth.jobs.isEmpty());
}

TEST_F(PrinterConnection, BluetoothJobGoesToThePairedPrinter)
{
    useBluetoothPrinter(QStringLiteral("BT:01"));
    EXPECT_TRUE(print({}));
    EXPECT_EQ(bluetooth.targets, QStringList{QStringLiteral("BT:01")});
    // A job without items still feeds four lines and cuts, which is what follows the content of
    // each rendered receipt here.
    EXPECT_EQ(bluetooth.jobs, QList<QByteArray>{QByteArray("\x0a\x0a\x0a\x0a\x1b\x69", 6)});
}

TEST_F(PrinterConnection, DrawerPulseGoesToTheChosenPrinter)
{
    useUsbPrinter();
    EXPECT_TRUE(testsupport::waitFor(devices::PrintTool::openCashBox(nullptr)));
    // The pulse travels alone, with no paper feed or cut around it, so opening the drawer moves no
    // paper.
    EXPECT_EQ(usb.jobs, QList<QByteArray>{kPulse});

    useBluetoothPrinter(QStringLiteral("BT:01"));
    EXPECT_TRUE(testsupport::waitFor(devices::PrintTool::openCashBox(nullptr)));
    EXPECT_EQ(bluetooth.jobs, QList<QByteArray>{kPulse});
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(PrinterConnection, DrawerWithoutPrinterSendsNothing)
{
    // Through the preparation: its message, nothing sent.
    store([](auto& s) { s.printerType = 1; s.usbPrinter.reset(); });
    EXPECT_FALSE(testsupport::waitFor(devices::PrintTool::openCashBox(nullptr)));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("还未选择任何USB打印机")});

    // Straight to the printer road: a missing printer is a failed pulse.
    toasts.clear();
    useBluetoothPrinter(std::nullopt);
    // Skips the preparation that openCashBox runs, so the toast is the one for a failed Bluetooth
    // connection and not the one about an unchosen printer.
    EXPECT_FALSE(testsupport::waitFor(devices::startOpenCashBox(nullptr)));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("打印失败，请检查蓝牙连接")});
    EXPECT_TRUE(usb.jobs.isEmpty());
    EXPECT_TRUE(bluetooth.jobs.isEmpty());
}

// A stored sink path takes the place of the printer: the preparation succeeds although no USB
// printer is chosen, and the recording printer gets nothing.
TEST_F(PrinterConnection, FileSinkTakesEveryJobWithoutAPrinter)
{
    const QString sink = home_->path() + QStringLiteral("/receipts.bin");
    ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::printerFileSink, sink)));
    store([](auto& s) { s.printerType = 1; s.usbPrinter.reset(); });

    const auto config = prepare();
    ASSERT_TRUE(config);
    EXPECT_TRUE(print({PrintDataDto::text(QStringLiteral("第一张"))}, nullptr, *config));
    EXPECT_TRUE(print({PrintDataDto::text(QStringLiteral("第二张"))}, nullptr, *config));
    EXPECT_TRUE(testsupport::waitFor(devices::PrintTool::openCashBox(nullptr)));
    EXPECT_TRUE(usb.jobs.isEmpty());

    const auto paper = testsupport::decodeEscPos(readFile(sink));
    ASSERT_TRUE(paper.ok()) << paper.error.toStdString();
    // Both receipts and the pulse are in one file in the order they were started, so a job is
    // added to the end and does not replace what is there.
    EXPECT_EQ(paper.dump(), QStringLiteral("第一张\n\n\n\n\n[cut]\n第二张\n\n\n\n\n[cut]\n[drawer 00 3c ff]"));

    // A sink that cannot be written is a failed job.
    ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::printerFileSink,
                                                     home_->path() + QStringLiteral("/no/such/dir/x.bin"))));
    EXPECT_FALSE(print({PrintDataDto::text(QStringLiteral("x"))}, nullptr, *config));
    // The list is not cleared in this test, so exactly one entry also shows that the earlier jobs
    // raised no message. The text names usb because the stored type is 1, even though a file was
    // the target.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("打印失败，请检查usb连接")});
}

TEST(PrinterAddress, UsbIdsAreHexAndOnlyPrinterNodesAreWritten)
{
    // Ids are read as hex with or without 0x, in either case and with blanks around them. 10000 is
    // 65536 in hex, one more than 16 bits can hold, so it gives no id instead of wrapping to 0.
    const std::pair<std::optional<QString>, std::optional<quint16>> ids[] = {
        {QStringLiteral("0416"), 0x0416}, {QStringLiteral("0x5011"), 0x5011}, {QStringLiteral(" 1a86 "), 0x1a86},
        {QStringLiteral("FFFF"), 0xffff}, {QStringLiteral("10000"), std::nullopt}, {QStringLiteral("usb"), std::nullopt},
        {QString(), std::nullopt},        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, id] : ids)
        EXPECT_EQ(PrinterConnections::usbId(text), id) << text.value_or(QStringLiteral("(none)")).toStdString();

    // The whole path has to match, with at least one digit at the end. The entry with ../ begins
    // like a printer node but leads to /dev/sda, so checking the beginning alone would not do.
    const std::pair<const char*, bool> nodes[] = {
        {"/dev/usb/lp0", true}, {"/dev/usb/lp12", true}, {"/dev/usb/lp", false},
        {"/dev/usb/lp0/../../sda", false}, {"/tmp/lp0", false}, {"", false},
    };
    for (const auto& [path, ok] : nodes)
        EXPECT_EQ(devices::LinePrinterTransport::isPrinterNode(QString::fromLatin1(path)), ok) << path;

    // A stored address that is no printer node is not written to.
    devices::LinePrinterTransport elsewhere(QStringLiteral("/tmp/not-a-printer"));
    EXPECT_FALSE(testsupport::waitFor(elsewhere.send(QByteArray("x"))).ok);
}

TEST_F(PrinterConnection, StoredPrinterThatCannotBeReachedIsAFailedJob)
{
    PrinterConnections::setUsbConnector(nullptr);
    store([](settings::SettingDto& s) {
        s.printerType = 1;
        // Neither id is a hex number, so the real connector cannot match a printer that happens to
        // be plugged in where the test runs.
        s.usbPrinter = settings::UsbPrinterInfo{QStringLiteral("P"), QStringLiteral("printer"), QStringLiteral("?"),
                                                QStringLiteral("usb:1-4")};
    });
    EXPECT_FALSE(print({PrintDataDto::text(QStringLiteral("x"))}));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("打印失败，请检查usb连接")});
}

TEST(PrinterList, PrinterNodesAreListedWithTheirUsbDevice)
{
    // A node folder and the driver's class folder as the system lays them out:
    // the class entry links to the printer interface inside its USB device.
    QTemporaryDir root;
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("dev") && dir.mkpath("sys/devices/1-4/1-4:1.0") && dir.mkpath("sys/usbmisc/lp0")
                && dir.mkpath("sys/usbmisc/lp12"));
    // Only lp followed by digits counts as a printer node; lp, lpx and hiddev0 are there to be
    // left out.
    for (const char* node : {"lp0", "lp12", "lp", "lpx", "hiddev0"})
        writeText(root.filePath(QStringLiteral("dev/%1").arg(QLatin1String(node))), "");
    // Files of this kind end with a line break, which must be trimmed: the list below expects 0416
    // without it.
    writeText(root.filePath("sys/devices/1-4/idVendor"), "0416\n");
    writeText(root.filePath("sys/devices/1-4/idProduct"), "5011\n");
    writeText(root.filePath("sys/devices/1-4/product"), "POS-80\n");
    // The ids lie one folder above the interface that the link ends at. Going up has to start from
    // the link's target, since sys/usbmisc/lp0 holds no ids. lp12 gets no link on purpose.
    ASSERT_TRUE(QFile::link(root.filePath("sys/devices/1-4/1-4:1.0"), root.filePath("sys/usbmisc/lp0/device")));

    const auto nodes = PrinterConnections::printerNodes(root.filePath("dev"), root.filePath("sys/usbmisc"));
    ASSERT_EQ(nodes.size(), 2u);
    const QString lp0 = root.filePath("dev/lp0");
    // The name joins the product text and the node path, which tells two printers of the same
    // model apart. The path also serves as the device id.
    EXPECT_EQ(nodes[0].toJson(), (settings::UsbPrinterInfo{"POS-80 (" + lp0 + ")", "0416", "5011", lp0}.toJson()));
    // A node whose device the system does not show is listed by its name.
    const QString lp12 = root.filePath("dev/lp12");
    EXPECT_EQ(nodes[1].toJson(), (settings::UsbPrinterInfo{lp12, "", "", lp12}.toJson()));

    // Folders that do not exist give an empty list, not an error, as on a machine without such a
    // printer.
    EXPECT_TRUE(PrinterConnections::printerNodes(root.filePath("none"), root.filePath("none")).empty());
}

TEST_F(PrinterConnection, AChosenPrinterNodeIsWrittenAsADeviceFile)
{
    PrinterConnections::setUsbConnector(nullptr);
    store([](settings::SettingDto& s) {
        s.printerType = 1;
        s.usbPrinter = settings::UsbPrinterInfo{QStringLiteral("POS-80 (/dev/usb/lp0)"), QStringLiteral("0416"),
                                                QStringLiteral("5011"), QStringLiteral("/dev/usb/lp0")};
    });
    // Only the choice of transport is tested and nothing is sent, so no real device is touched.
    // The ids are valid hex too, yet the node path in the last field decides for the device file.
    const auto transport = PrinterConnections::forSetting(settings::SpTool::getSetting());
    EXPECT_NE(dynamic_cast<devices::LinePrinterTransport*>(transport.get()), nullptr);
}

TEST(PrinterList, APrinterTheDriverHoldsIsListedOnceAsItsNode)
{
    // Two printers on the bus; the kernel's printer driver holds the one at
    // bus 1, device 7 as lp0. A node whose device the system does not show
    // cannot be matched and leaves the bus list as it is.
    QTemporaryDir root;
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("dev") && dir.mkpath("sys/devices/1-4/1-4:1.0") && dir.mkpath("sys/usbmisc/lp0"));
    writeText(root.filePath("dev/lp0"), "");
    writeText(root.filePath("sys/devices/1-4/idVendor"), "0416\n");
    writeText(root.filePath("sys/devices/1-4/idProduct"), "5011\n");
    writeText(root.filePath("sys/devices/1-4/product"), "POS-80\n");
    writeText(root.filePath("sys/devices/1-4/busnum"), "1\n");
    writeText(root.filePath("sys/devices/1-4/devnum"), "7\n");
    ASSERT_TRUE(QFile::link(root.filePath("sys/devices/1-4/1-4:1.0"), root.filePath("sys/usbmisc/lp0/device")));
    const QString lp0 = root.filePath("dev/lp0");

    const settings::UsbPrinterInfo held{"POS-80", "0416", "5011", "usb:1-7"};
    // Same vendor and product ids as the held printer, so only the bus address can tell them
    // apart. The node's busnum 1 and devnum 7 match usb:1-7, and usb:1-8 has to stay.
    const settings::UsbPrinterInfo other{"XP-58", "0416", "5011", "usb:1-8"};
    const settings::UsbPrinterInfo node{"POS-80 (" + lp0 + ")", "0416", "5011", lp0};
    struct Case {
        const char* what;
        std::vector<settings::UsbPrinterInfo> onTheBus;
        bool deviceShown;
        std::vector<settings::UsbPrinterInfo> listed;
    };
    // Printers left from the bus come first and the nodes after them. In the last case the match
    // is impossible, so the same printer appears twice: once from the bus and once as a node
    // without ids.
    const Case cases[] = {
        {"the held printer and another", {held, other}, true, {other, node}},
        {"the held printer alone", {held}, true, {node}},
        {"nothing on the bus", {}, true, {node}},
        {"the node's device not shown", {held}, false,
         {held, settings::UsbPrinterInfo{lp0, "", "", lp0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pointing at a folder that does not exist hides the device details while the node itself
        // remains in dev.
        const QString classDir = root.filePath(c.deviceShown ? "sys/usbmisc" : "sys/none");
        const auto list = PrinterConnections::usbPrinterList(c.onTheBus, root.filePath("dev"), classDir);
        std::vector<std::string> got;
        std::vector<std::string> want;
        for (const auto& p : list)
            got.push_back(p.toJson().dump());
        for (const auto& p : c.listed)
            want.push_back(p.toJson().dump());
        EXPECT_EQ(got, want);
    }
}

// The id is a full device address here, unlike the BT:01 used with the fakes, so the real
// connector can build its transport. Nothing is sent, and no radio is needed.
TEST_F(PrinterConnection, AStoredBluetoothPrinterIsReachedOverRfcomm)
{
    PrinterConnections::setBluetoothConnector(nullptr);
    useBluetoothPrinter(QStringLiteral("11:22:33:44:55:66"));
    const auto transport = PrinterConnections::forSetting(settings::SpTool::getSetting());
    EXPECT_NE(dynamic_cast<devices::RfcommPrinterTransport*>(transport.get()), nullptr);
}
