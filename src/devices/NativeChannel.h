#pragma once

#include "backend/RequestError.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>

namespace devices {

// The native code of an Android till (the built-in scale, its USB-scale
// plug-in, the scanner), reached by channel name like a platform method
// channel: a method name and one argument of the standard codec (QVariantMap,
// QVariantList, QString, numbers, bool; an invalid QVariant for none).
//
// The desktop till has no native side: calls to it answer nothing at once.
// Where one exists it is installed here; tests install a fake and deliver
// the native side's calls themselves.
class NativeSide {
public:
    virtual ~NativeSide() = default;
    virtual QCoro::Task<backend::Result<QVariant>> invokeMethod(QString channel, QString method, QVariant argument) = 0;
};

class NativeChannels {
public:
    // A handler answers one call of the native side; a failure is the error
    // of that call alone.
    using Handler = std::function<backend::Result<QVariant>(const QString& method, const QVariant& argument)>;

    // nullptr: none (calls answer an invalid QVariant). Not owned.
    static void setNativeSide(NativeSide* side);
    static NativeSide* nativeSide();

    // The till calls the native side.
    static QCoro::Task<backend::Result<QVariant>> invoke(QString channel, QString method, QVariant argument = {});

    // Replaces the handler of a channel (an empty one removes it).
    static void setHandler(const QString& channel, Handler handler);
    // The native side calls the till. A channel without handler answers
    // nothing.
    static backend::Result<QVariant> deliver(const QString& channel, const QString& method,
                                             const QVariant& argument = {});

    // The error a handler gives for a call whose argument is not what the
    // channel carries.
    static backend::RequestError badArgument(const QString& channel, const QString& method);
};

} // namespace devices
