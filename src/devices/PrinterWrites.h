#pragma once

#include "devices/PrinterTransport.h"

#include <QByteArray>
#include <chrono>
#include <optional>

// The blocking writes of the printer worker to a descriptor (a device node, a
// pipe, a file, a socket). Each wait is bounded by the idle limit: a device
// that takes nothing for that long fails the job, one that keeps taking bytes
// may take as long as it needs.
namespace devices::printerio {

// Owns a descriptor for one job.
struct ClosesFd {
    int fd;
    ~ClosesFd();
};

// "<step>: <system error text>".
QString errnoText(const char* step, int error);

// Writes all bytes to a descriptor opened non-blocking. A peer that went away
// is a failed job, not the end of the till (SIGPIPE is blocked in the calling
// thread).
SendResult writeAll(int fd, const QByteArray& bytes, std::chrono::milliseconds idle);

// Waits until the descriptor is writable again, at most `idle`: a device
// node is then done with what it was given. Nothing when it is.
std::optional<SendResult> waitWritable(int fd, std::chrono::milliseconds idle);

// Waits until a stream socket's peer has taken every byte still queued for
// it. Fails when the queue does not shrink for `idle`.
SendResult waitDrained(int fd, std::chrono::milliseconds idle);

} // namespace devices::printerio
