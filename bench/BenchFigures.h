#pragma once

// Figures every benchmark may report, with Qt Core alone: the process's
// memory as the kernel counts it, and a percentile of timed calls.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <vector>

namespace benchsupport {

// A kB field of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when unread.
inline long long kbFromStatus(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The p-th percentile of `ms` (the value at that rank, the last one at most);
// -1 when there is none.
inline double percentile(std::vector<double> ms, int p)
{
    if (ms.empty())
        return -1;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, ms.size() * static_cast<std::size_t>(p) / 100)];
}

} // namespace benchsupport
