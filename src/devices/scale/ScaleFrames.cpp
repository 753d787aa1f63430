#include "devices/scale/ScaleFrames.h"

#include <QString>

namespace devices {

void ScaleFrames::append(const QByteArray& bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() > maxBytes)
        buffer_ = buffer_.right(maxBytes);
}

std::optional<int> ScaleFrames::takeReading()
{
    constexpr char lf = 10;
    constexpr char cr = 13;
    // From the end: the last terminator marks where the kept bytes start,
    // the one before it where the reading starts.
    qsizetype end = -1;
    for (qsizetype i = buffer_.size() - 2; i >= 0; --i) {
        if (buffer_[i] != lf || buffer_[i + 1] != cr)
            continue;
        if (end < 0) {
            end = i;
            continue;
        }
        const QByteArray frame = buffer_.mid(i + 2, end - (i + 2));
        buffer_ = buffer_.mid(end + 2);
        bool ok = false;
        const int grams = QString::fromLatin1(frame).trimmed().toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
        return grams;
    }
    return std::nullopt;
}

} // namespace devices
