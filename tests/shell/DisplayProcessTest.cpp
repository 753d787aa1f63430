// The customer display as the till runs it: a second process of the program,
// driven over its private socket.
#include "devices/display/DisplayProcess.h"
#include "devices/display/DisplayRecords.h"

#include "BoundedWait.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using devices::display::DisplayProcess;
using core::Json;

namespace {

Json displayRow(int index, const char* name, const char* count, const char* total)
{
    devices::display::GoodsItemBean b;
    b.index = index;
    b.name = QString::fromUtf8(name);
    b.unit = QStringLiteral("个");
    b.price = QString();
    b.currentPrice = QStringLiteral("2");
    b.count = QString::fromLatin1(count);
    b.total = QString::fromLatin1(total);
    return b.toJson();
}

// Asks the window what it shows.
Json probe(DisplayProcess& process)
{
    QSignalSpy replies(&process, &DisplayProcess::replied);
    process.invoke(QStringLiteral("_probe"), Json::object());
    if (!replies.wait(10000))
        return Json::object();
    return replies.takeFirst().at(0).value<Json>();
}

bool showsAll(const Json& reply, std::initializer_list<const char*> expected, std::string* missing)
{
    const Json texts = reply.value("texts", Json::array());
    for (const char* e : expected) {
        if (std::find(texts.begin(), texts.end(), Json(e)) == texts.end()) {
            *missing = std::string(e) + " not in " + texts.dump();
            return false;
        }
    }
    return true;
}

} // namespace

TEST(DisplayProcessTest, theWindowShowsItsStartArgumentThenTheRowsAndTotalsItIsSent)
{
    QTemporaryDir home;
    DisplayProcess process;
    process.setProgram(QStringLiteral(TILL_EXECUTABLE));
    QProcessEnvironment env;
    env.insert(QStringLiteral("TILL_DISPLAY_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    process.setExtraEnvironment(env);

    QSignalSpy connected(&process, &DisplayProcess::connectedToWindow);
    ASSERT_TRUE(process.createWindow(Json{{"goods", {displayRow(1, "豆浆 ", "1", "2")}}, {"total", "2"}, {"discount", nullptr}}));
    EXPECT_TRUE(process.hasWindow());
    ASSERT_TRUE(connected.wait(20000));

    std::string missing;
    Json reply = probe(process);
    EXPECT_EQ(reply.value("visible", true), false); // created hidden
    EXPECT_TRUE(showsAll(reply, {"1.豆浆 ", "x1个", "合计数量：", "1.00", "￥2"}, &missing)) << missing;

    process.setWindowVisible(true);
    process.invoke(QStringLiteral("showGoodsList"),
                   Json{{"goods", {displayRow(1, "豆浆 ", "1", "2"), displayRow(2, "油条 ", "3", "6")}}, {"total", "7.5"}, {"discount", "0.5"}});
    reply = probe(process);
    EXPECT_EQ(reply.value("visible", false), true);
    EXPECT_TRUE(showsAll(reply, {"1.豆浆 ", "2.油条 ", "x3个", "￥6", "合计数量：", "4.00", "优惠金额：", "￥0.5", "合计金额：", "￥7.5"},
                         &missing))
        << missing;

    // When the till lets go, the window ends by itself.
    process.close();
    EXPECT_FALSE(process.hasWindow());
}

// On the till's only screen the window lies below the till, centred at its
// design size, and never takes the keyboard from the till. (Which screen it
// takes among several is DisplayPlacementTest's: this platform's offscreen
// screens all report the first one's place.)
TEST(DisplayProcessTest, theWindowNeverLiesOverTheTillOnItsScreen)
{
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"screens":[{"name":"till","x":0,"y":0,"width":1920,"height":1080}]})");
    file.close();

    DisplayProcess process;
    process.setProgram(QStringLiteral(TILL_EXECUTABLE));
    QProcessEnvironment env;
    env.insert(QStringLiteral("TILL_DISPLAY_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    process.setExtraEnvironment(env);
    QSignalSpy connected(&process, &DisplayProcess::connectedToWindow);
    ASSERT_TRUE(process.createWindow(Json::object()));
    ASSERT_TRUE(connected.wait(20000));
    process.setWindowVisible(true);
    const Json reply = probe(process);
    EXPECT_EQ(reply.value("visible", false), true);
    EXPECT_EQ(reply.value("geometry", Json()), Json::array({320, 180, 1280, 720}));
    EXPECT_EQ(reply.value("below", false), true);
    EXPECT_EQ(reply.value("takesFocus", true), false);
    process.close();
}

// A till that lets go of its display's connection while it still runs (its
// display object gone wrong, a hang that ends in a closed socket) is no
// longer driving the window: the display ends by itself, with no signal
// from the till and no parent's death to end it.
TEST(DisplayProcessTest, theWindowEndsWhenItsTillClosesTheConnectionAlive)
{
    QTemporaryDir home;
    DisplayProcess process;
    process.setProgram(QStringLiteral(TILL_EXECUTABLE));
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    process.setExtraEnvironment(env);
    QSignalSpy connected(&process, &DisplayProcess::connectedToWindow);
    ASSERT_TRUE(process.createWindow(Json::object()));
    ASSERT_TRUE(connected.wait(20000));

    // The till's end of the connection, closed as a socket is closed; the
    // till itself goes on.
    auto* socket = process.findChild<QLocalSocket*>();
    ASSERT_NE(socket, nullptr);
    socket->disconnectFromServer();
    // The display ends within the time a killed till's display takes.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !process.hasWindow(); }, 2000))
        << "the display runs on without its till's connection";
}
