#pragma once

#include <QByteArray>
#include <functional>

namespace backend {

// Takes the body of a call's 200 reply as it arrives, in place of the body
// kept whole (HttpClientManager::Call::stream): a long list is read while it
// comes, and the body never stands whole in memory. The other replies (an
// HTTP error, a redirect) are kept whole as usual.
//
// All of it runs on the thread of the call. The call's size limit still
// counts every byte.
class ReplyStream {
public:
    virtual ~ReplyStream() = default;

    // The next bytes of the body, in order.
    virtual void take(QByteArray bytes) = 0;

    // True while the stream holds more than it wants to: the call then takes
    // nothing more (and Qt stops reading the connection once its read window
    // is full) until the stream calls `resume`.
    virtual bool behind() const { return false; }

    // Set by the call while it reads the body, empty otherwise: the stream
    // calls it, on the call's thread, once it is no longer behind.
    std::function<void()> resume;
};

} // namespace backend
