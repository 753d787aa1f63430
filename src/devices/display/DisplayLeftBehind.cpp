#include "devices/display/DisplayLeftBehind.h"

#include "core/Json.h"
#include "devices/display/DisplayProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace devices::display {
namespace {

constexpr qint64 kMaxRecordBytes = 4096;
constexpr int kEndWaitMs = 1000;
constexpr const char* kDeletedSuffix = " (deleted)";

#ifdef Q_OS_LINUX
// Through the system calls themselves: not every C library declares them
// for C++.
int pidfdOpen(qint64 pid) { return int(::syscall(SYS_pidfd_open, pid_t(pid), 0U)); }
void pidfdSignal(int pidfd, int signal) { ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0U); }

QString procPath(qint64 pid, const char* entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(entry));
}

QByteArray readProcFile(qint64 pid, const char* entry)
{
    QFile file(procPath(pid, entry));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(1024 * 1024);
}

QList<QByteArray> nulSeparated(const QByteArray& text)
{
    QList<QByteArray> parts = text.split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// The file a process runs as the system names it; a file replaced meanwhile
// (an upgrade) keeps its old path with " (deleted)" after it.
QString programOf(qint64 pid)
{
    QString target = QFile::symLinkTarget(procPath(pid, "exe"));
    if (target.endsWith(QLatin1String(kDeletedSuffix)))
        target.chop(int(qstrlen(kDeletedSuffix)));
    return target;
}
#endif

#ifdef Q_OS_LINUX
// A display that was killed leaves its socket's file behind. Removed only
// where the till makes them (beside the record, under the display's prefix)
// and only a socket of this user.
void removeLeftSocket(const QString& recordPath, const QString& socket)
{
    const QFileInfo at(socket);
    if (socket.isEmpty() || at.absolutePath() != QFileInfo(recordPath).absolutePath()
        || !at.fileName().startsWith(QLatin1String(kDisplaySocketPrefix)))
        return;
    struct stat st {};
    if (::lstat(QFile::encodeName(socket).constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid())
        ::unlink(QFile::encodeName(socket).constData());
}
#endif

// This program's file as /proc names it: every link resolved.
QString resolved(const QString& program)
{
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return canonical.isEmpty() ? program : canonical;
}

} // namespace

std::optional<ProcessFacts> readProcessFacts(qint64 pid)
{
#ifdef Q_OS_LINUX
    if (pid <= 0)
        return std::nullopt;
    struct stat owner {};
    if (::stat(qPrintable(QStringLiteral("/proc/%1").arg(pid)), &owner) != 0)
        return std::nullopt;
    // "pid (name) state ppid … starttime": the name may hold anything, so
    // the fields are counted after its last parenthesis.
    const QByteArray statLine = readProcFile(pid, "stat");
    const qsizetype close = statLine.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = statLine.mid(close + 2).split(' ');
    // Field 3 (state) is the first after the name; 4 the parent, 22 the start.
    if (fields.size() < 20)
        return std::nullopt;
    ProcessFacts facts;
    facts.pid = pid;
    facts.uid = owner.st_uid;
    facts.parent = fields.at(1).toLongLong();
    facts.started = fields.at(19).toLongLong();
    facts.program = programOf(pid);
    for (const QByteArray& a : nulSeparated(readProcFile(pid, "cmdline")))
        facts.arguments << QString::fromLocal8Bit(a);
    const QByteArray prefix = QByteArray(kSocketEnvironment) + '=';
    for (const QByteArray& e : nulSeparated(readProcFile(pid, "environ")))
        if (e.startsWith(prefix))
            facts.socket = QString::fromLocal8Bit(e.mid(prefix.size()));
    return facts;
#else
    Q_UNUSED(pid);
    return std::nullopt;
#endif
}

bool isLeftBehind(const DisplayRunRecord& record, const ProcessFacts& display, bool tillRuns, uint uid,
                  const QString& program)
{
    if (record.pid <= 0 || record.started <= 0 || record.socket.isEmpty())
        return false;
    if (display.pid != record.pid || display.started != record.started)
        return false; // another process under a pid used again
    if (display.uid != uid)
        return false;
    if (display.program.isEmpty() || display.program != resolved(program))
        return false; // another program, or another installation of the till
    if (display.arguments.size() < 3 || display.arguments.at(1) != QLatin1String(kMultiWindowArgument)
        || display.arguments.at(2) != QLatin1String("1"))
        return false;
    if (display.socket != record.socket)
        return false;
    // A till still running its display (another till on the same data
    // folder) keeps it.
    return !(tillRuns && display.parent == record.till);
}

QString displayRecordPath(const QString& dataFolder)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QByteArray key = QCryptographicHash::hash(QDir::cleanPath(dataFolder).toUtf8(), QCryptographicHash::Sha256);
    return QDir(runtime).filePath(QStringLiteral("till-display-%1.json").arg(QString::fromLatin1(key.toHex().left(16))));
}

bool writeDisplayRecord(const QString& path, const DisplayRunRecord& record)
{
    if (path.isEmpty())
        return false;
    core::Json j = core::Json::object();
    j["pid"] = record.pid;
    j["started"] = record.started;
    j["socket"] = core::sstr(record.socket);
    j["till"] = record.till;
    j["tillStarted"] = record.tillStarted;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(core::dumpJson(j));
    return file.commit();
}

std::optional<DisplayRunRecord> readDisplayRecord(const QString& path)
{
#ifdef Q_OS_LINUX
    if (path.isEmpty())
        return std::nullopt;
    // Not followed through a link, and only a plain file of this user: in a
    // runtime folder that is not private someone else could have put it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QByteArray text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_size <= kMaxRecordBytes) {
        text.resize(qsizetype(st.st_size));
        const ssize_t n = ::read(fd, text.data(), size_t(text.size()));
        text.resize(n > 0 ? qsizetype(n) : 0);
    }
    ::close(fd);
    const std::optional<core::Json> j = core::parseJson(text);
    if (!j || !j->is_object())
        return std::nullopt;
    const auto number = [&](const char* key) -> qint64 {
        const core::Json* v = core::find(*j, key);
        return v && v->is_number_integer() ? v->get<qint64>() : 0;
    };
    const core::Json* socket = core::find(*j, "socket");
    DisplayRunRecord record;
    record.pid = number("pid");
    record.started = number("started");
    record.socket = socket && socket->is_string() ? core::qstr(socket->get<std::string>()) : QString();
    record.till = number("till");
    record.tillStarted = number("tillStarted");
    return record;
#else
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

void removeDisplayRecord(const QString& path, qint64 pid)
{
    const std::optional<DisplayRunRecord> record = readDisplayRecord(path);
    if (record && record->pid == pid)
        QFile::remove(path);
}

DisplayRunRecord recordOfDisplay(qint64 pid, const QString& socket)
{
    DisplayRunRecord record;
    record.pid = pid;
    record.socket = socket;
    if (const auto display = readProcessFacts(pid))
        record.started = display->started;
    const qint64 self = QCoreApplication::applicationPid();
    record.till = self;
    if (const auto till = readProcessFacts(self))
        record.tillStarted = till->started;
    return record;
}

bool endDisplayLeftBehind(const QString& path, const QString& program)
{
#ifdef Q_OS_LINUX
    const std::optional<DisplayRunRecord> record = readDisplayRecord(path);
    if (!record)
        return false;
    // Held before the process is looked at: what is signalled below is the
    // process looked at, even if the pid is given to another meanwhile.
    const int pidfd = record->pid > 0 ? pidfdOpen(record->pid) : -1;
    const std::optional<ProcessFacts> display = pidfd >= 0 ? readProcessFacts(record->pid) : std::nullopt;
    const std::optional<ProcessFacts> till = readProcessFacts(record->till);
    const bool tillRuns = till && till->started == record->tillStarted;
    bool ended = false;
    if (display && isLeftBehind(*record, *display, tillRuns, ::getuid(), program)) {
        qWarning("customer display: ending the display %lld left by an earlier run", record->pid);
        pidfdSignal(pidfd, SIGTERM);
        pollfd gone{pidfd, POLLIN, 0};
        if (::poll(&gone, 1, kEndWaitMs) <= 0) {
            pidfdSignal(pidfd, SIGKILL);
            ::poll(&gone, 1, kEndWaitMs);
        }
        ended = true;
    }
    if (pidfd >= 0)
        ::close(pidfd);
    if (!(display && tillRuns && display->parent == record->till)) {
        QFile::remove(path);
        // The recorded display's socket file is left over once that display
        // is gone; a process the record named wrongly keeps whatever it has.
        if (ended || !display || display->started != record->started)
            removeLeftSocket(path, record->socket);
    }
    return ended;
#else
    Q_UNUSED(path);
    Q_UNUSED(program);
    return false;
#endif
}

} // namespace devices::display
