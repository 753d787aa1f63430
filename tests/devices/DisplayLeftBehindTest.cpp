// What a start may end as a display left by an earlier run: only the process
// its record names, and only while that process is still this user's display
// window of this very program on the recorded socket, with its till gone.
// The record alone never names a process to end.
#include "devices/display/DisplayLeftBehind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using devices::display::DisplayRunRecord;
using devices::display::ProcessFacts;

namespace {

const QString kProgram = QStringLiteral("/opt/till/bin/till");
constexpr uint kUid = 1000;

DisplayRunRecord aRecord()
{
    DisplayRunRecord r;
    r.pid = 4242;
    r.started = 987654;
    r.socket = QStringLiteral("/run/user/1000/till-display-0a1b");
    r.till = 4200;
    r.tillStarted = 987000;
    return r;
}

// The display the record names, as it runs after its till was killed: its
// parent is no longer the till.
ProcessFacts itsDisplay()
{
    ProcessFacts f;
    f.pid = 4242;
    f.parent = 1;
    f.started = 987654;
    f.uid = kUid;
    f.program = kProgram;
    f.arguments = {kProgram, QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral("{}")};
    f.socket = QStringLiteral("/run/user/1000/till-display-0a1b");
    return f;
}

struct LeftCase {
    const char* name;
    void (*change)(DisplayRunRecord&, ProcessFacts&, bool& tillRuns);
    bool ended;
};

const LeftCase kLeftCases[] = {
    {"the display its till left", [](DisplayRunRecord&, ProcessFacts&, bool&) {}, true},
    {"its till still runs it",
     [](DisplayRunRecord& r, ProcessFacts& f, bool& tillRuns) {
         tillRuns = true;
         f.parent = r.till;
     },
     false},
    {"its till's pid runs another process",
     [](DisplayRunRecord& r, ProcessFacts& f, bool& tillRuns) {
         tillRuns = false;
         f.parent = r.till;
     },
     true},
    {"the pid used again by another process", [](DisplayRunRecord&, ProcessFacts& f, bool&) { f.started += 1; }, false},
    {"another user's process", [](DisplayRunRecord&, ProcessFacts& f, bool&) { f.uid = 0; }, false},
    {"another installation of the till",
     [](DisplayRunRecord&, ProcessFacts& f, bool&) { f.program = QStringLiteral("/home/kim/till/till"); },
     false},
    {"another program", [](DisplayRunRecord&, ProcessFacts& f, bool&) { f.program = QStringLiteral("/usr/bin/sleep"); }, false},
    {"a program that cannot be read", [](DisplayRunRecord&, ProcessFacts& f, bool&) { f.program.clear(); }, false},
    {"the till itself, not a display",
     [](DisplayRunRecord&, ProcessFacts& f, bool&) { f.arguments = {kProgram}; },
     false},
    {"another window of the till",
     [](DisplayRunRecord&, ProcessFacts& f, bool&) { f.arguments[2] = QStringLiteral("2"); },
     false},
    {"a display on another socket",
     [](DisplayRunRecord&, ProcessFacts& f, bool&) { f.socket = QStringLiteral("/run/user/1000/till-display-ffff"); },
     false},
    {"a record without a start", [](DisplayRunRecord& r, ProcessFacts& f, bool&) { r.started = f.started = 0; }, false},
    {"a record without a socket", [](DisplayRunRecord& r, ProcessFacts& f, bool&) { r.socket = f.socket = QString(); },
     false},
};

} // namespace

TEST(DisplayLeftBehindTest, OnlyTheRecordedDisplayOfThisProgramWithItsTillGoneIsEnded)
{
    for (const LeftCase& c : kLeftCases) {
        SCOPED_TRACE(c.name);
        DisplayRunRecord record = aRecord();
        ProcessFacts facts = itsDisplay();
        bool tillRuns = false;
        c.change(record, facts, tillRuns);
        EXPECT_EQ(devices::display::isLeftBehind(record, facts, tillRuns, kUid, kProgram), c.ended);
    }
}

// What the system tells of a running process is what the check reads: this
// test program itself.
TEST(DisplayLeftBehindTest, TheFactsOfARunningProcessAreReadFromTheSystem)
{
    const qint64 self = QCoreApplication::applicationPid();
    const auto facts = devices::display::readProcessFacts(self);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->pid, self);
    EXPECT_EQ(facts->parent, qint64(::getppid()));
    EXPECT_GT(facts->started, 0);
    EXPECT_EQ(facts->uid, ::getuid());
    EXPECT_EQ(facts->program, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    ASSERT_FALSE(facts->arguments.isEmpty());
    EXPECT_EQ(QFileInfo(facts->arguments.first()).fileName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The record of a display names it by the same start.
    const DisplayRunRecord record = devices::display::recordOfDisplay(self, QStringLiteral("/run/x"));
    EXPECT_EQ(record.started, facts->started);
    EXPECT_EQ(record.till, self);
    EXPECT_EQ(record.tillStarted, facts->started);
    EXPECT_FALSE(devices::display::readProcessFacts(0).has_value());
}

// The record reads back as written; one that is a link, too long or not a
// record reads as none, and removing it leaves a record of another display.
TEST(DisplayLeftBehindTest, TheRecordIsReadOnlyFromAPlainFileOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("record.json"));
    const DisplayRunRecord record = aRecord();
    ASSERT_TRUE(devices::display::writeDisplayRecord(path, record));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    ASSERT_EQ(devices::display::readDisplayRecord(path), record);

    const QString link = dir.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_FALSE(devices::display::readDisplayRecord(link).has_value());

    const QString big = dir.filePath(QStringLiteral("big.json"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"pid":4242,"started":987654,"socket":")" + QByteArray(8192, 'x') + "\"}");
    file.close();
    EXPECT_FALSE(devices::display::readDisplayRecord(big).has_value());
    EXPECT_FALSE(devices::display::readDisplayRecord(dir.filePath(QStringLiteral("none.json"))).has_value());

    devices::display::removeDisplayRecord(path, record.pid + 1);
    EXPECT_TRUE(QFile::exists(path));
    devices::display::removeDisplayRecord(path, record.pid);
    EXPECT_FALSE(QFile::exists(path));
}

// One record per data folder, in the user's runtime folder.
TEST(DisplayLeftBehindTest, EachDataFolderHasItsOwnRecordInTheRuntimeFolder)
{
    const QString a = devices::display::displayRecordPath(QStringLiteral("/home/kim/.local/share/till"));
    const QString b = devices::display::displayRecordPath(QStringLiteral("/home/kim/other/till"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a, devices::display::displayRecordPath(QStringLiteral("/home/kim/.local/share/till/")));
    EXPECT_EQ(QFileInfo(a).absolutePath(), QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).absolutePath());
}
