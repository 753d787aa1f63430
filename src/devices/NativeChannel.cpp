/*
 * Passes calls both ways between the till and a native side by channel name: invoke sends one out
 * to the installed side, deliver runs the handler kept for its channel. One global pointer and one
 * handler map hold the state.
 */
#include "devices/NativeChannel.h"

#include <QHash>

namespace devices {

namespace {

NativeSide* g_nativeSide = nullptr;

QHash<QString, NativeChannels::Handler>& handlers()
{
    // Built on first use, so a handler can be set even while other globals are still being
    // initialised.
    static QHash<QString, NativeChannels::Handler> map;
    return map;
}

} // namespace

void NativeChannels::setNativeSide(NativeSide* side) { g_nativeSide = side; }

NativeSide* NativeChannels::nativeSide() { return g_nativeSide; }

// The parameters are taken by value so that the coroutine frame owns them while it is suspended;
// references could dangle by then.
QCoro::Task<backend::Result<QVariant>> NativeChannels::invoke(QString channel, QString method, QVariant argument)
{
    if (!g_nativeSide)
        co_return QVariant();
    co_return co_await g_nativeSide->invokeMethod(std::move(channel), std::move(method), std::move(argument));
}

void NativeChannels::setHandler(const QString& channel, Handler handler)
{
    if (handler)
        handlers().insert(channel, std::move(handler));
    else
        handlers().remove(channel);
}

backend::Result<QVariant> NativeChannels::deliver(const QString& channel, const QString& method,
                                                  const QVariant& argument)
{
    const auto it = handlers().constFind(channel);
    if (it == handlers().constEnd())
        return QVariant();
    // A copy: the handler may replace itself.
    const Handler handler = it.value();
    return handler(method, argument);
}

backend::RequestError NativeChannels::badArgument(const QString& channel, const QString& method)
{
    backend::RequestError error;
    error.kind = backend::RequestError::Kind::Format;
    error.message = QStringLiteral("%1: unexpected argument of %2").arg(channel, method);
    return error;
}

} // namespace devices
