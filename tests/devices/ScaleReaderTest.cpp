/*
 * Follows a weight from the raw bytes of a USB scale to the listener that gets it in grams:
 * cutting frames from the buffer, matching a stored device, and reading in a thread of its own. A
 * fake bus and link take the place of the USB hardware, and the FakeScale behind them is shared by
 * the test and the reader's thread under one mutex. The fixture installs the bus before a test and
 * stops the reader before it takes the bus away. Readings arrive through the event loop, so tests
 * pump events until the expected state is reached.
 */
#include "TestSupport.h"
#include "RecordingRequestUi.h"
#include "devices/scale/ScaleFrames.h"
#include "devices/scale/ScalePlugins.h"
#include "devices/scale/UsbScaleReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace {

using devices::ScaleFrames;
using devices::ScaleWindows;
using devices::UsbDeviceInfo;
using settings::SimpleUsbDevice;

} // namespace

// A reading is a whole number enclosed by two LF CR terminators. A frame with only one after it
// may have lost its beginning, so it stays in the buffer. Once two are there, everything up to the
// last one is consumed, readable or not: "\n\r12.5\n\r7" gives no reading and keeps "7".
TEST(ScaleFrames, TheLatestCompleteReadingIsCutFromTheBuffer)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<int> reading;
        QByteArray kept;
    };
    const Case cases[] = {
        {"two frames: the later one", "120\n\r125\n\r", 125, ""},
        {"bytes after the last terminator stay", "120\n\r125\n\r13", 125, "13"},
        {"one terminator is no frame yet", "125\n\r", std::nullopt, "125\n\r"},
        {"CR LF is no terminator", "120\r\n125\r\n", std::nullopt, "120\r\n125\r\n"},
        {"blanks and leading zeros", "\n\r 0125 \n\r", 125, ""},
        {"a frame with a unit is dropped", "\n\r12kg\n\r", std::nullopt, ""},
        {"a decimal frame is dropped", "\n\r12.5\n\r7", std::nullopt, "7"},
        {"an empty frame is dropped", "\n\r\n\r", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScaleFrames frames;
        frames.append(c.bytes);
        EXPECT_EQ(frames.takeReading(), c.reading);
        EXPECT_EQ(frames.bytes(), c.kept);
    }
}

// The first frame waits for a second terminator, and by then 130 is the later weight, so 125 is
// passed over. The last call finds an emptied buffer.
TEST(ScaleFrames, AnEarlierFrameIsNeverSentOnceALaterOneCompletes)
{
    ScaleFrames frames;
    frames.append("125\n\r");
    EXPECT_EQ(frames.takeReading(), std::nullopt);
    frames.append("130\n\r");
    EXPECT_EQ(frames.takeReading(), 130);
    EXPECT_EQ(frames.takeReading(), std::nullopt);
}

TEST(ScaleFrames, AScaleWithoutTerminatorsCannotGrowTheBufferForEver)
{
    ScaleFrames frames;
    // Appends 50000 bytes without a terminator, which must end at exactly maxBytes. The reading
    // afterwards shows that the cap gives up old bytes and keeps the newest.
    for (int i = 0; i < 50; ++i)
        frames.append(QByteArray(1000, '8'));
    EXPECT_EQ(frames.bytes().size(), ScaleFrames::maxBytes);
    frames.append("\n\r250\n\r");
    EXPECT_EQ(frames.takeReading(), 250);
}

// The stored name falls back from the product name to the serial number and then to bus and
// address, as in "usb:2-3". Matching needs both ids to agree, and the serial number too where the
// device reports one; the name is not compared.
TEST(UsbDeviceInfo, StoredFormAndMatching)
{
    UsbDeviceInfo named{0x1a86, 0x7523, 1, 7, QString("ACME"), QString("Scale-30"), QString("S1")};
    UsbDeviceInfo serialOnly{0x1a86, 0x7523, 1, 8, std::nullopt, std::nullopt, QString("S2")};
    UsbDeviceInfo bare{0x1a86, 0x7523, 2, 3, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(named.toSimple().productName, "Scale-30");
    EXPECT_EQ(serialOnly.toSimple().productName, "S2");
    EXPECT_EQ(bare.toSimple().productName, "usb:2-3");
    EXPECT_EQ(bare.toSimple().serialNumber, "");

    EXPECT_TRUE(bare.matches(SimpleUsbDevice{0x1a86, 0x7523, "", "whatever"}));
    EXPECT_FALSE(bare.matches(SimpleUsbDevice{0x1a86, 0x7524, "", ""}));
    EXPECT_TRUE(named.matches(SimpleUsbDevice{0x1a86, 0x7523, "S1", ""}));
    EXPECT_FALSE(named.matches(SimpleUsbDevice{0x1a86, 0x7523, "S2", ""}));
}

namespace {

// A scale on the fake bus: its reads hand out the queued chunks, then time
// out. Shared with the reader's thread.
struct FakeScale {
    std::mutex mutex;
    std::deque<QByteArray> chunks;
    // The time-out of each read, in order. A first entry also tells a test that the reader's
    // thread is at work.
    std::vector<int> timeouts;
    bool closed = false;
    // Endpoints are unsigned bytes, so -1 matches none and every read succeeds by default.
    int failingEndpoint = -1;

    void queue(std::initializer_list<QByteArray> more)
    {
        const std::lock_guard lock(mutex);
        chunks.insert(chunks.end(), more.begin(), more.end());
    }
    bool isClosed()
    {
        const std::lock_guard lock(mutex);
        return closed;
    }
    // Hands out a copy, so a test can walk through it while the thread goes on adding.
    std::vector<int> timeoutsSeen()
    {
        const std::lock_guard lock(mutex);
        return timeouts;
    }
};

class FakeLink : public devices::ScaleLink {
public:
    explicit FakeLink(FakeScale* scale) : scale_(scale) {}
    // The link closes when its owner lets it go, and this flag is how a test sees that.
    ~FakeLink() override
    {
        const std::lock_guard lock(scale_->mutex);
        scale_->closed = true;
    }
    std::vector<quint8> endpoints() override { return {0x81, 0x82}; }
    // A failing endpoint answers with an error and leaves the queue alone. An empty queue answers
    // as a time-out does, successful but without bytes, and returns at once instead of waiting.
    Read read(quint8 endpoint, int timeoutMs) override
    {
        const std::lock_guard lock(scale_->mutex);
        scale_->timeouts.push_back(timeoutMs);
        if (endpoint == scale_->failingEndpoint)
            return Read{false, {}, "LIBUSB_ERROR_PIPE"};
        if (scale_->chunks.empty())
            return Read{true, {}, {}};
        QByteArray bytes = scale_->chunks.front();
        scale_->chunks.pop_front();
        return Read{true, bytes, {}};
    }

private:
    // Not owned: the scale belongs to the bus, so the link must be gone before the bus is.
    FakeScale* scale_;
};

class FakeScaleBus : public devices::ScaleBus {
public:
    std::vector<UsbDeviceInfo> listDevices() override { return devices; }
    std::unique_ptr<devices::ScaleLink> open(const UsbDeviceInfo& device, QString*) override
    {
        const std::lock_guard lock(scale.mutex);
        opened.push_back(device);
        return std::make_unique<FakeLink>(&scale);
    }

    std::vector<UsbDeviceInfo> devices;
    FakeScale scale;
    std::vector<UsbDeviceInfo> opened; // under scale.mutex
};

// Runs the event loop in steps of up to 20 ms so that signals queued from the reader's thread are
// delivered. The condition is checked once more after the deadline, and false means it never came
// true in time.
template <class Pred>
bool pumpUntil(Pred pred, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

class UsbScale : public ::testing::Test {
protected:
    void SetUp() override { ScaleWindows::setBus(&bus); }
    void TearDown() override
    {
        // The reader must end first, because its thread still uses the bus and the scale inside
        // it.
        testsupport::waitFor(ScaleWindows::disconnectAllDevice());
        ScaleWindows::setBus(nullptr);
    }

    QPointer<devices::UsbScaleReader> connect(const SimpleUsbDevice& device)
    {
        return testsupport::waitFor(ScaleWindows::connectDevice(nullptr, device));
    }

    testsupport::ScopedRequestUi requestUi;
    FakeScaleBus bus;
    // The two scales differ only in address and serial number, so ids and names cannot tell them
    // apart.
    const UsbDeviceInfo first{0x0483, 0x5750, 1, 4, QString("ACME"), QString("Scale"), QString("A")};
    const UsbDeviceInfo second{0x0483, 0x5750, 1, 9, QString("ACME"), QString("Scale"), QString("B")};
};

} // namespace

// The ids agree but serial "C" is not on the bus, so the user gets a message and no reader is
// started.
TEST_F(UsbScale, AStoredDeviceThatIsNotOnTheBusIsReported)
{
    bus.devices = {first};
    EXPECT_FALSE(connect(SimpleUsbDevice{0x0483, 0x5750, "C", "Scale"}));
    EXPECT_EQ(requestUi.ui.toasts, QStringList{"未找到该设备,请检查设备是否连接"});
    EXPECT_EQ(ScaleWindows::runningReader(), nullptr);
}

TEST_F(UsbScale, TheMatchedDeviceItselfIsOpenedOfTwoAlikeScales)
{
    bus.devices = {first, second};
    ASSERT_TRUE(connect(SimpleUsbDevice{0x0483, 0x5750, "B", "Scale"}));
    // Connecting may return before the reader's thread has opened the device, so the test waits
    // for it.
    ASSERT_TRUE(pumpUntil([&] {
        const std::lock_guard lock(bus.scale.mutex);
        return !bus.opened.empty();
    }));
    const std::lock_guard lock(bus.scale.mutex);
    EXPECT_EQ(bus.opened.front().address, 9);
}

TEST_F(UsbScale, ReadingsArriveInGramsUnparsableFramesAreDropped)
{
    bus.devices = {first};
    bus.scale.failingEndpoint = 0x81; // the first endpoint fails its probe; the second answers
    // The empty chunks come out like time-outs, before any weight is sent. A frame dropped as
    // unreadable still ends the one before it: "bad" waits for the terminator after 300, and then
    // 300 is the later of the two. The same happens with "7x" and 400.
    bus.scale.queue({"", "", "\n\r125\n\r", "bad\n\r", "300\n\r", "7x\n\r", "400\n\r"});
    const QPointer<devices::UsbScaleReader> reader = connect(SimpleUsbDevice{0x0483, 0x5750, "A", ""});
    ASSERT_TRUE(reader);
    std::vector<int> grams;
    QObject receiver; // on this thread: the readings are queued to it
    QObject::connect(reader, &devices::UsbScaleReader::reading, &receiver, [&](int g) { grams.push_back(g); });
    ASSERT_TRUE(pumpUntil([&] { return grams.size() >= 3; }));
    EXPECT_EQ(grams, (std::vector<int>{125, 300, 400}));

    // Every read has a time-out, so a silent scale never holds the thread.
    for (int timeout : bus.scale.timeoutsSeen()) {
        EXPECT_GT(timeout, 0);
        EXPECT_LE(timeout, devices::UsbScaleReader::probeTimeoutMs);
    }
}

TEST_F(UsbScale, ListingTheDevicesStopsTheReadingAndLetsGoOfTheScale)
{
    bus.devices = {first};
    const QPointer<devices::UsbScaleReader> reader = connect(SimpleUsbDevice{0x0483, 0x5750, "A", ""});
    ASSERT_TRUE(reader);
    // Waits for a first read, so that the listing really interrupts a reader at work.
    ASSERT_TRUE(pumpUntil([&] { return !bus.scale.timeoutsSeen().empty(); }));

    const auto listed = testsupport::waitFor(ScaleWindows::getDevices());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().productName, "Scale");
    EXPECT_EQ(ScaleWindows::runningReader(), nullptr);
    // Checked without pumping events: the link must already be released when the listing returns.
    EXPECT_TRUE(bus.scale.isClosed());
}

TEST_F(UsbScale, TheDesktopPluginPassesReadingsToItsListener)
{
    bus.devices = {first};
    bus.scale.queue({"", "", "\n\r980\n\r"});
    std::vector<int> heard;
    auto& plugin = devices::ThirdPartyScalePlugin::instance();
    plugin.weightListener = [&](int g) { heard.push_back(g); };
    const auto answer = testsupport::waitFor(plugin.connectDevice(nullptr, SimpleUsbDevice{0x0483, 0x5750, "A", ""}));
    ASSERT_TRUE(answer);
    ASSERT_TRUE(pumpUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<int>{980});
    EXPECT_EQ(plugin.weight, 980);
    // The plugin outlives the test and its listener refers to a local vector, so the listener is
    // cleared before that vector goes.
    plugin.weightListener = {};
    testsupport::waitFor(plugin.disconnectAllDevice());
    EXPECT_TRUE(bus.scale.isClosed());
}

