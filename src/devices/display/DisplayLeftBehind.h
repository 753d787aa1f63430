#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A customer display outlives its till only when the till could not end it
// (killed, crashed, the power of its session cut): the display's process
// dies with its till's process, and a start ends what an earlier run of the
// same till left all the same. To know that run's display again, the till
// keeps a record of the display it runs in the user's runtime folder, in a
// file named after the till's data folder. The record is never enough to end
// a process: the process must still be the one it names (the same start
// time), run by this user from this very program as a display window, on the
// socket the record names, and the till that started it must be gone.
namespace devices::display {

// What the till keeps of the display it runs.
struct DisplayRunRecord {
    qint64 pid = 0;
    // Its start, in clock ticks after boot (a pid is used again; a start time
    // with it is not).
    qint64 started = 0;
    // The socket name it was given.
    QString socket;
    // The till that started it, and that till's start.
    qint64 till = 0;
    qint64 tillStarted = 0;

    bool operator==(const DisplayRunRecord&) const = default;
};

// A running process as the system tells it.
struct ProcessFacts {
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 started = 0;
    uint uid = 0;
    // The program file it runs (resolved; an upgraded program's old file
    // counts as the same path).
    QString program;
    QStringList arguments;
    // The display's socket name from its environment ("" when none).
    QString socket;
};

// The facts of `pid`, read from /proc; none when it does not run (or they
// cannot be read: not this user's).
std::optional<ProcessFacts> readProcessFacts(qint64 pid);

// Whether `display` is the display `record` names, left behind by its till:
// the same process (pid and start), this user's (`uid`), running `program`
// as the display window ("multi_window" "1"), on the record's socket, and
// its till no longer its parent (`tillRuns`: the recorded till still runs
// with its recorded start).
bool isLeftBehind(const DisplayRunRecord& record, const ProcessFacts& display, bool tillRuns, uint uid,
                  const QString& program);

// The record's file for the till of this data folder: in the user's runtime
// folder; "" when the system gives no runtime folder.
QString displayRecordPath(const QString& dataFolder);

// Writes the record (user-only); false when it could not.
bool writeDisplayRecord(const QString& path, const DisplayRunRecord& record);
// The record at `path`: none when it is missing, unreadable, not a plain file
// of this user, or not a record.
std::optional<DisplayRunRecord> readDisplayRecord(const QString& path);
// Removes the record at `path` when it names the display `pid`.
void removeDisplayRecord(const QString& path, qint64 pid);

// The record of a display this process just started.
DisplayRunRecord recordOfDisplay(qint64 pid, const QString& socket);

// A start's look for a display the last run of this till left: when the
// record at `path` names one (isLeftBehind, `program` being this program),
// it is asked to end, and stopped if it does not within a second. The record
// is removed unless it names a display whose till still runs. True when a
// display was ended.
bool endDisplayLeftBehind(const QString& path, const QString& program);

} // namespace devices::display
