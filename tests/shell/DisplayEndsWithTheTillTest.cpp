// The customer display never outlives its till: the real program runs as the
// till (offscreen, on a data folder and runtime folder of its own), starts
// its display at the login screen, and is killed (SIGKILL) — the display
// goes with it, whether it was already connected to the till or still
// starting. A start finds the display an earlier run of the same till left
// and ends it, and leaves alone what its record names but is not that
// display.
#include "devices/display/DisplayLeftBehind.h"
#include "devices/display/DisplayProcess.h"

#include "BoundedWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using devices::display::DisplayRunRecord;
using devices::display::ProcessFacts;
using testsupport::waitUntil;

namespace {

// The display ends within this once its till is gone.
constexpr int kDisplayEndsMs = 2000;
// A start of the sanitized program on loaded cores reaches its login screen
// well within this.
constexpr int kStartMs = 60000;

// Whether `pid` still runs as the process that started at `started` (a
// zombie no longer runs).
bool runs(qint64 pid, qint64 started)
{
    const auto facts = devices::display::readProcessFacts(pid);
    if (!facts || facts->started != started)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

// The display windows that run on sockets of `runtime`.
std::vector<ProcessFacts> displaysIn(const QString& runtime)
{
    std::vector<ProcessFacts> out;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        const auto facts = devices::display::readProcessFacts(pid);
        if (facts && facts->arguments.size() > 1
            && facts->arguments.at(1) == QLatin1String(devices::display::kMultiWindowArgument)
            && facts->socket.startsWith(runtime + QLatin1Char('/')) && runs(pid, facts->started))
            out.push_back(*facts);
    }
    return out;
}

// Whether the process `pid` holds a connected local socket bound in the
// folder `runtime`: the display's end of its till's connection. Known by the
// socket's inode and folder, as the name the table lists is where the server
// first bound it (a hidden folder of `runtime` it then renames from), not the
// name the till connects to.
bool connectedIn(qint64 pid, const QString& runtime)
{
    QSet<QByteArray> inodes;
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget().isEmpty() ? QFile::symLinkTarget(fd.filePath()) : fd.symLinkTarget();
        const QString name = QFileInfo(target).fileName();
        if (name.startsWith(QLatin1String("socket:[")))
            inodes.insert(name.mid(8, name.size() - 9).toLatin1());
    }
    QFile table(QStringLiteral("/proc/net/unix"));
    if (inodes.isEmpty() || !table.open(QIODevice::ReadOnly))
        return false;
    table.readLine(); // the heading
    while (!table.atEnd()) {
        const QList<QByteArray> f = table.readLine().simplified().split(' ');
        // Num RefCount Protocol Flags Type St Inode Path; St 03: connected.
        if (f.size() >= 8 && f.at(5) == "03" && inodes.contains(f.at(6))
            && QString::fromLocal8Bit(f.at(7)).startsWith(runtime + QLatin1Char('/')))
            return true;
    }
    return false;
}

class DisplayEndsWithTheTillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(runtime()));
        ASSERT_TRUE(QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Where the till keeps its record: its data folder's, in its runtime folder.
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime().toLocal8Bit());
        recordPath = devices::display::displayRecordPath(QDir(home.filePath(QStringLiteral("data"))).filePath(QStringLiteral("till")));
        if (before.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", before);
        ASSERT_FALSE(recordPath.isEmpty());
    }
    void TearDown() override
    {
        for (QProcess* p : {&till, &leftover})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
    }

    QString runtime() const { return home.filePath(QStringLiteral("runtime")); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.remove(QString::fromLatin1(devices::display::kSocketEnvironment));
        return env;
    }

    // The real program as the till; it starts its display at the login screen.
    void startTill()
    {
        till.setProcessEnvironment(environment());
        till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        till.setStandardOutputFile(QProcess::nullDevice());
        till.start(QStringLiteral(TILL_EXECUTABLE), {});
        ASSERT_TRUE(till.waitForStarted(10000));
    }
    // The till's own display, once it runs.
    std::optional<ProcessFacts> tillsDisplay()
    {
        std::optional<ProcessFacts> found;
        waitUntil(
            [&] {
                for (const ProcessFacts& d : displaysIn(runtime()))
                    if (d.parent == till.processId())
                        found = d;
                return found.has_value() || till.state() != QProcess::Running;
            },
            kStartMs);
        return found;
    }
    // A process started by this test as something a record may name, with
    // a socket name of the till's making in its environment.
    void startLeftover(const QString& program, const QStringList& arguments)
    {
        QProcessEnvironment env = environment();
        leftoverSocket = QDir(runtime()).filePath(QString::fromLatin1(devices::display::kDisplaySocketPrefix)
                                                  + QUuid::createUuid().toString(QUuid::Id128));
        env.insert(QString::fromLatin1(devices::display::kSocketEnvironment), leftoverSocket);
        leftover.setProcessEnvironment(env);
        leftover.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        leftover.start(program, arguments);
        ASSERT_TRUE(leftover.waitForStarted(10000));
        const auto facts = devices::display::readProcessFacts(leftover.processId());
        ASSERT_TRUE(facts.has_value());
        leftoverStarted = facts->started;
    }

    QTemporaryDir home;
    QString recordPath;
    QProcess till;
    QProcess leftover;
    QString leftoverSocket;
    qint64 leftoverStarted = 0;
};

} // namespace

TEST_F(DisplayEndsWithTheTillTest, TheDisplayGoesWhenItsTillIsKilled)
{
    const struct {
        const char* when;
        bool connected; // killed once the display talks to the till, or while it still starts
    } cases[] = {{"connected to its till", true}, {"before it listens", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        ASSERT_NO_FATAL_FAILURE(startTill());
        const std::optional<ProcessFacts> display = tillsDisplay();
        ASSERT_TRUE(display.has_value()) << "the till started no display";
        if (c.connected) {
            ASSERT_TRUE(waitUntil([&] { return connectedIn(display->pid, runtime()); }, kStartMs))
                << "the till never connected to its display";
        }
        // The till recorded it for a later start.
        std::optional<DisplayRunRecord> record;
        EXPECT_TRUE(waitUntil([&] {
            record = devices::display::readDisplayRecord(recordPath);
            return record && record->pid == display->pid;
        }, 10000)) << recordPath.toStdString();
        EXPECT_EQ(record ? record->started : 0, display->started);

        till.kill(); // SIGKILL: the till ends nothing itself
        ASSERT_TRUE(till.waitForFinished(10000));
        EXPECT_TRUE(waitUntil([&] { return !runs(display->pid, display->started); }, kDisplayEndsMs))
            << "the display outlived its till";
        EXPECT_TRUE(displaysIn(runtime()).empty());
    }
}

TEST_F(DisplayEndsWithTheTillTest, AStartEndsTheDisplayAnEarlierRunLeftAndNothingElse)
{
    // A pid that ran a till once and runs nothing now.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted(10000));
    const qint64 goneTill = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(10000));

    const QString program = QStringLiteral(TILL_EXECUTABLE);
    const QStringList asDisplay = {QString::fromLatin1(devices::display::kMultiWindowArgument), QStringLiteral("1"),
                                   QStringLiteral("{}")};
    const struct {
        const char* what;
        QString program;
        QStringList arguments;
        bool tillRuns;   // its recorded till (this test) still runs it
        qint64 startOff; // the record's start is off by this
        bool ended;
    } cases[] = {
        {"a display an earlier run left", program, asDisplay, false, 0, true},
        {"another program under the recorded pid", QStringLiteral("sleep"), {QStringLiteral("60")}, false, 0, false},
        {"the recorded pid used again by another display", program, asDisplay, false, 1, false},
        {"a display whose till still runs it", program, asDisplay, true, 0, false},
    };
    const qint64 self = QCoreApplication::applicationPid();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startLeftover(c.program, c.arguments));
        DisplayRunRecord record;
        record.pid = leftover.processId();
        record.started = leftoverStarted + c.startOff;
        record.socket = leftoverSocket;
        record.till = c.tillRuns ? self : goneTill;
        record.tillStarted = c.tillRuns ? devices::display::readProcessFacts(self)->started : 1;
        ASSERT_TRUE(devices::display::writeDisplayRecord(recordPath, record));

        ASSERT_NO_FATAL_FAILURE(startTill());
        // The till's own display runs once the start's look is over.
        const std::optional<ProcessFacts> own = tillsDisplay();
        ASSERT_TRUE(own.has_value()) << "the till started no display";
        if (c.ended) {
            EXPECT_TRUE(waitUntil([&] { return leftover.state() == QProcess::NotRunning; }, kDisplayEndsMs))
                << "the display left by the earlier run still runs";
            EXPECT_FALSE(QFile::exists(leftoverSocket)) << "its socket's file was left";
        } else {
            EXPECT_EQ(leftover.state(), QProcess::Running) << "ended a process that was not the display left behind";
            EXPECT_TRUE(runs(leftover.processId(), leftoverStarted));
        }
        // One display of this till's own, recorded for the next start.
        const std::vector<ProcessFacts> displays = displaysIn(runtime());
        const long long tills = std::count_if(displays.begin(), displays.end(),
                                              [&](const ProcessFacts& d) { return d.parent == till.processId(); });
        EXPECT_EQ(tills, 1);
        EXPECT_TRUE(waitUntil([&] {
            const auto now = devices::display::readDisplayRecord(recordPath);
            return now && now->pid == own->pid;
        }, 10000));

        till.kill();
        ASSERT_TRUE(till.waitForFinished(10000));
        if (leftover.state() != QProcess::NotRunning) {
            leftover.kill();
            leftover.waitForFinished(10000);
        }
        EXPECT_TRUE(waitUntil([&] { return displaysIn(runtime()).empty(); }, kDisplayEndsMs));
    }
}
