#pragma once

// A file damaged on the disk as a power cut, a full disk or a bad sector
// leaves it: random bytes written over all of it, or the file cut short.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

enum class Damage {
    RandomBytes, // as many random bytes as the file holds, over it
    Truncated,   // cut to `keep` of its length (half by default)
};

inline std::string damageName(const ::testing::TestParamInfo<Damage>& info)
{
    return info.param == Damage::RandomBytes ? "RandomBytes" : "Truncated";
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Damages the file; its length afterwards when cut.
inline void damageFile(const QString& path, Damage how, double keep = 0.5)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    const qint64 size = f.size();
    ASSERT_GT(size, 0) << path.toStdString();
    if (how == Damage::Truncated) {
        ASSERT_TRUE(f.resize(qint64(double(size) * keep)));
        return;
    }
    QByteArray noise(size, Qt::Uninitialized);
    QRandomGenerator random(20240601);
    for (char& c : noise)
        c = char(random.bounded(256));
    ASSERT_EQ(f.write(noise), size);
}

} // namespace testsupport
