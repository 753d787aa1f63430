#pragma once

#include <QByteArray>

#include <optional>

namespace devices {

// The bytes a USB scale has sent, cut into readings. A reading is the text
// between two terminators LF CR (10 then 13), an integer number of grams.
// Only the latest complete reading counts: older ones are dropped with it.
class ScaleFrames {
public:
    // A scale that never sends a terminator cannot fill memory: past this
    // size only the newest bytes are kept.
    static constexpr qsizetype maxBytes = 4096;

    void append(const QByteArray& bytes);

    // The last complete reading, cut from the buffer with everything before
    // it; the bytes after its closing terminator stay. Nothing, and the
    // buffer unchanged, while fewer than two terminators are held. A reading
    // that is not a whole number (after trimming blanks) is dropped: it is
    // cut all the same, and nothing comes back.
    std::optional<int> takeReading();

    const QByteArray& bytes() const { return buffer_; }

private:
    QByteArray buffer_;
};

} // namespace devices
