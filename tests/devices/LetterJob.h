#pragma once

#include <QByteArray>

// A job of `size` bytes, the letters a to z over and over, so that a part
// that went missing or came twice shows in the bytes the printer got.
inline QByteArray letterJob(int size)
{
    QByteArray job(size, '\0');
    for (int i = 0; i < size; ++i)
        job[i] = char('a' + i % 26);
    return job;
}
