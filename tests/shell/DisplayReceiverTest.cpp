// The display's end of the private socket: who gets in, and what a call does.
#include "devices/display/DisplayProcess.h"
#include "shell/display/DisplayApp.h"
#include "shell/display/DisplayWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace shell::display;
using core::Json;

namespace {

// Connects and gives the receiver time to decide; true when still connected.
bool admitted(QLocalSocket& socket, const QString& path)
{
    socket.connectToServer(path);
    // Reaching the connected state is not yet admission. The receiver can still drop a peer after
    // looking at it, so the state has to be watched for a while afterwards.
    if (!socket.waitForConnected(2000))
        return false;
    // The receiver lives in this same thread and can act only while the event loop runs, which is
    // what qWait allows. At most 20 rounds of 10 ms pass, about 200 ms, and a refused socket ends
    // the loop early.
    for (int i = 0; i < 20 && socket.state() == QLocalSocket::ConnectedState; ++i)
        QTest::qWait(10);
    return socket.state() == QLocalSocket::ConnectedState;
}

} // namespace

TEST(DisplayReceiverTest, onlyTheParentProcessGetsIn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("display"));
    DisplayWindow window(false);
    window.setReady();
    DisplayReceiver receiver(&window);
    ASSERT_TRUE(receiver.listen(path));
    // The path must be closed to the group and to others for both reading and writing; the owner's
    // bits are not looked at.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    // This test is not the parent of itself.
    QLocalSocket stranger;
    EXPECT_FALSE(admitted(stranger, path));
}

TEST(DisplayReceiverTest, theFirstConnectionIsTheOnlyOneAndItsLinesAreCalls)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("display"));
    DisplayWindow window(false);
    window.setReady();
    DisplayReceiver receiver(&window);
    // The test process connects to itself, so the parent check would refuse it as it does in the
    // test above.
    receiver.setRequireParent(false);
    ASSERT_TRUE(receiver.listen(path));
    QLocalSocket till;
    ASSERT_TRUE(admitted(till, path));
    QLocalSocket second;
    // The first socket is still connected at this point, and that is what shuts the second one
    // out.
    EXPECT_FALSE(admitted(second, path));

    // Broken lines are dropped; the good ones after them still arrive.
    till.write("not json\n[1,2]\n{\"method\":\"showGoodsList\",\"arguments\":[3]}\n");
    till.write(devices::display::encodeCall(QStringLiteral("showGoodsList"), Json{{"total", "12.5"}}));
    till.flush();
    QTRY_COMPARE(window.state().total(), QStringLiteral("12.5"));
    till.write(devices::display::encodeCall(QStringLiteral("_window"), Json{{"visible", true}}));
    till.flush();
    QTRY_VERIFY(window.isVisible());

    QSignalSpy gone(&receiver, &DisplayReceiver::tillGone);
    till.disconnectFromServer();
    // The signal may already have been recorded; wait() would then look for a second one and time
    // out, so the count is checked first.
    EXPECT_TRUE(gone.count() == 1 || gone.wait(2000));
}

// Where the display window goes among the desktop's screens.
TEST(DisplayPlacementTest, TheDisplayTakesTheFirstScreenThatIsNotTheTills)
{
    const QRect wide(0, 0, 1920, 1080), small(1920, 0, 1366, 768);
    const struct {
        const char* what;
        std::vector<QRect> screens;
        std::size_t till;
        std::size_t screen;
        QRect geometry;
        bool own;
    } cases[] = {
        {"the till on the first of two", {wide, small}, 0, 1, small, true},
        {"the till on the second of two", {small, wide}, 1, 0, small, true},
        {"one screen: centred at its design size", {wide}, 0, 0, QRect(320, 180, 1280, 720), false},
    };
    // The smaller screen is the answer in both two-screen cases, though its index changes with the
    // order. With one screen the place is centred: (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 =
    // 180.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto place = shell::display::placeDisplay(c.screens, c.till, QSize(1280, 720));
        EXPECT_EQ(place.ownScreen, c.own);
        EXPECT_EQ(place.screen, c.screen);
        EXPECT_EQ(place.geometry, c.geometry);
    }
}
