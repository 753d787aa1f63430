/*
 * Writes a job to a descriptor piece by piece and, for stream sockets, watches the send queue run
 * empty. writeAll keeps offering the bytes that are left and falls back on waitWritable when the
 * descriptor takes none; waitDrained repeatedly asks queuedForPeer how much is still unsent. No
 * state is kept between calls, and a failure comes back as a SendResult with its reason.
 */
#include "devices/PrinterWrites.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace devices::printerio {

namespace {

// The bytes a stream socket holds for its peer; nothing when the descriptor
// cannot say.
std::optional<int> queuedForPeer(int fd)
{
    int domain = 0;
    socklen_t length = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0)
        return std::nullopt;
    int outq = 0;
    if (::ioctl(fd, TIOCOUTQ, &outq) != 0)
        return std::nullopt;
    if (domain != AF_BLUETOOTH)
        return outq;
    // Bluetooth sockets answer the free room of their send buffer instead.
    int size = 0;
    length = sizeof size;
    if (::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0)
        return std::nullopt;
    // With a 4096-byte buffer and 4000 bytes free, 96 are still queued; the floor at 0 covers free
    // room reported above the buffer size.
    return std::max(size - outq, 0);
}

} // namespace

ClosesFd::~ClosesFd()
{
    ::close(fd);
}

QString errnoText(const char* step, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
}

std::optional<SendResult> waitWritable(int fd, std::chrono::milliseconds idle)
{
    pollfd p{fd, POLLOUT, 0};
    int ready;
    // A signal that interrupts the wait starts it again with the full limit.
    do {
        ready = ::poll(&p, 1, static_cast<int>(idle.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return SendResult::failed(errnoText("poll", errno));
    if (ready == 0)
        return SendResult::failed(QStringLiteral("printer took nothing for %1 ms").arg(idle.count()));
    // Checked before success is reported, because poll sets these flags without being asked and
    // returns for them too.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return SendResult::failed(QStringLiteral("printer connection closed"));
    return std::nullopt;
}

SendResult writeAll(int fd, const QByteArray& bytes, std::chrono::milliseconds idle)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Blocked before the first write, so that a vanished reader shows up as EPIPE below and not as
    // a signal that ends the process.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE) {
            const timespec now{0, 0};
            sigtimedwait(&pipeSignal, nullptr, &now); // the signal this write left pending
            return SendResult::failed(errnoText("write", EPIPE));
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return SendResult::failed(errnoText("write", errno));
        // Reached when the descriptor took nothing. Each such wait gets the whole idle limit anew,
        // so 10000 bytes taken 4096 at a time may need several waits without failing.
        if (auto failed = waitWritable(fd, idle))
            return *failed;
    }
    return SendResult::done();
}

SendResult waitDrained(int fd, std::chrono::milliseconds idle)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto look = std::chrono::milliseconds(20);
    // A peer that dropped the connection dropped what it had not taken too.
    const auto dropped = [fd] {
        pollfd p{fd, 0, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL));
    };
    std::optional<int> before;
    auto lastProgress = Clock::now();
    for (;;) {
        if (dropped())
            return SendResult::failed(QStringLiteral("printer connection closed"));
        const std::optional<int> now = queuedForPeer(fd);
        // A queue that cannot be read counts as drained; the result then rests on writeAll alone.
        if (!now || *now == 0)
            return SendResult::done();
        // Only a shrinking queue restarts the limit: readings of 300, 300 and 200 move
        // lastProgress at the third.
        if (before && *now < *before)
            lastProgress = Clock::now();
        else if (Clock::now() - lastProgress >= idle)
            return SendResult::failed(QStringLiteral("printer took nothing for %1 ms").arg(idle.count()));
        before = now;
        std::this_thread::sleep_for(look);
    }
}

} // namespace devices::printerio
