/*
 * Runs the customer display in a process of its own and talks to it over a local socket, in JSON
 * objects ended by a newline. createWindow starts the process with its first content and the
 * socket name, then a timer keeps trying to connect until the window listens. Once connected,
 * visibility and any held-back goods go out first, and invoke can send from then on. close undoes
 * all of this and also runs ahead of each createWindow and in the destructor, so one object runs
 * one display at a time.
 */
#include "devices/display/DisplayProcess.h"

#include "devices/display/DisplayLeftBehind.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace devices::display {
namespace {

constexpr int kRetryMs = 100;
// The window installs its receiver a second after it starts; a slow start
// gets twenty seconds before this side stops trying.
constexpr int kMaxAttempts = 200;
constexpr qsizetype kMaxReplyBytes = 4 * 1024 * 1024;

QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

// Lightens a start argument over kMaxStartArgumentBytes by moving goods, total and discount into a
// second object, which createWindow sends once connected. An argument that fits stays whole and
// has no second object.
std::pair<core::Json, std::optional<core::Json>> splitStartArgument(const core::Json& start)
{
    core::Json whole = objectOrEmpty(start);
    if (core::dumpJson(whole).size() <= kMaxStartArgumentBytes)
        return {whole, std::nullopt};
    core::Json goods = core::Json::object();
    for (const char* key : {"goods", "total", "discount"}) {
        if (whole.contains(key)) {
            goods[key] = whole[key];
            whole.erase(key);
        }
    }
    return {whole, goods};
}

QByteArray encodeCall(const QString& method, const core::Json& arguments)
{
    core::Json call = core::Json::object();
    call["method"] = core::sstr(method);
    call["arguments"] = objectOrEmpty(arguments);
    QByteArray line = core::dumpJson(call);
    line.append('\n');
    return line;
}

DisplayProcess::DisplayProcess() : program_(QCoreApplication::applicationFilePath()) {}

DisplayProcess::~DisplayProcess() { close(); }

bool DisplayProcess::createWindow(const core::Json& startArgument)
{
    // Has to come first: it clears the pending goods and drops the socket and timer that the lines
    // below set anew.
    close();
    socketPath_ = QDir(runtimeFolder())
                      .filePath(QString::fromLatin1(kDisplaySocketPrefix) + QUuid::createUuid().toString(QUuid::Id128));
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // extraEnv_ goes in before the socket name, so it can override the system's variables but not
    // that name.
    env.insert(extraEnv_);
    env.insert(QString::fromLatin1(kSocketEnvironment), socketPath_);
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->setProgram(program_);
    auto [start, goods] = splitStartArgument(startArgument);
    pendingGoods_ = std::move(goods);
    process_->setArguments({QString::fromLatin1(kMultiWindowArgument), QStringLiteral("1"),
                            QString::fromUtf8(core::dumpJson(start))});
#ifdef Q_OS_LINUX
    // Read before the fork, since in the child getpid would give the child's own id.
    const pid_t till = ::getpid();
    process_->setChildProcessModifier([till] {
        // In the display, before it runs: it dies with the till, however the
        // till ends. A till gone before this line is not waited for.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Checked after prctl: the other way round, a till dying between the two steps would leave
        // a display that gets no signal.
        if (::getppid() != till)
            ::_exit(1);
    });
#endif
    process_->start();
    if (!process_->waitForStarted(5000)) {
        qWarning("customer display: could not start %s", qPrintable(program_));
        process_.reset();
        return false;
    }
    // The pid exists only once the process has started. The handler holds its own copies of path
    // and pid, so a display that ends by itself removes the record only if it still names that
    // display.
    if (!recordPath_.isEmpty()) {
        const qint64 pid = process_->processId();
        if (!writeDisplayRecord(recordPath_, recordOfDisplay(pid, socketPath_)))
            qWarning("customer display: could not record the display in %s", qPrintable(recordPath_));
        connect(process_.get(), &QProcess::finished, this,
                [path = recordPath_, pid] { removeDisplayRecord(path, pid); });
    }
    socket_ = new QLocalSocket(this);
    connect(socket_, &QLocalSocket::connected, this, [this] {
        retry_->stop();
        // The window starts hidden; it learns at once whether to show.
        socket_->write(encodeCall(QStringLiteral("_window"), core::Json{{"visible", visible_}}));
        // Held back by splitStartArgument; cleared after sending so that it goes out once.
        if (pendingGoods_) {
            socket_->write(encodeCall(QStringLiteral("showGoodsList"), *pendingGoods_));
            pendingGoods_.reset();
        }
        emit connectedToWindow();
    });
    connect(socket_, &QLocalSocket::readyRead, this, &DisplayProcess::readReplies);
    connect(socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        // A failed attempt arms the next one, so the tries follow each other until one connects or
        // attempts_ reaches the limit.
        if (socket_->state() != QLocalSocket::ConnectedState && attempts_ < kMaxAttempts && !retry_->isActive())
            retry_->start();
    });
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &DisplayProcess::tryConnect);
    attempts_ = 0;
    retry_->start();
    return true;
}

void DisplayProcess::tryConnect()
{
    // Returning without an attempt raises no socket error, which ends the chain of retries once
    // the process is gone.
    if (!process_ || process_->state() == QProcess::NotRunning || !socket_)
        return;
    ++attempts_;
    socket_->connectToServer(socketPath_);
}

void DisplayProcess::readReplies()
{
    inbox_.append(socket_->readAll());
    if (inbox_.size() > kMaxReplyBytes) {
        inbox_.clear();
        return;
    }
    qsizetype end;
    // One read may bring several replies or part of one: of {"a":1}, a newline and {"b", the first
    // is emitted and the rest waits in inbox_. Each line is taken out before the signal, so a
    // receiver that calls close leaves an empty inbox and the loop stops.
    while ((end = inbox_.indexOf('\n')) >= 0) {
        const QByteArray line = inbox_.left(end);
        inbox_.remove(0, end + 1);
        if (auto reply = core::parseJson(line); reply && reply->is_object())
            emit replied(*reply);
    }
}

bool DisplayProcess::hasWindow() { return process_ && process_->state() != QProcess::NotRunning; }

// A call made while there is no connection is dropped, not queued.
void DisplayProcess::invoke(const QString& method, const core::Json& arguments)
{
    if (connected())
        socket_->write(encodeCall(method, arguments));
}

void DisplayProcess::setWindowVisible(bool visible)
{
    // Kept even when invoke drops the call: the connected handler sends the latest value.
    visible_ = visible;
    invoke(QStringLiteral("_window"), core::Json{{"visible", visible}});
}

bool DisplayProcess::connected() const { return socket_ && socket_->state() == QLocalSocket::ConnectedState; }

qint64 DisplayProcess::processId() const { return process_ ? process_->processId() : 0; }

void DisplayProcess::close()
{
    if (retry_) {
        retry_->stop();
        retry_->deleteLater();
        retry_ = nullptr;
    }
    // Asked before the abort below, after which the answer would be no.
    const bool wasConnected = connected();
    if (socket_) {
        // The handlers use retry_, which is null by now, so they are cut off before the socket is
        // torn down.
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    inbox_.clear();
    pendingGoods_.reset();
    if (process_) {
        // Taken before the waits, because QProcess reports 0 once the process has ended.
        const qint64 pid = process_->processId();
        // The window ends by itself once its connection is gone; a window
        // that never connected is stopped.
        if (process_->state() != QProcess::NotRunning && !(wasConnected && process_->waitForFinished(2000))) {
            // The caller is blocked meanwhile: up to 2 s for a connected window to leave, 2 s
            // after terminate and 1 s after kill.
            process_->terminate();
            if (!process_->waitForFinished(2000))
                process_->kill();
            process_->waitForFinished(1000);
        }
        process_.reset();
        removeDisplayRecord(recordPath_, pid);
    }
}

} // namespace devices::display
