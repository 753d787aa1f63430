/*
 * Delivers keypad keys as queued signals from one shared object, so a sender finishes its current
 * step before the listeners run.
 */
#include "goods/PtypeEventBusUtils.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace goods {

PtypeEventBusUtils& PtypeEventBusUtils::instance()
{
    static auto* bus = [] {
        auto* b = new PtypeEventBusUtils;
        b->moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : b->thread());
        return b;
    }();
    return *bus;
}

void PtypeEventBusUtils::fire(const TextKeyboardValue& key)
{
    PtypeEventBusUtils* bus = &instance();
    // Copied out, because the queued lambda runs after `key` may be gone.
    const QString value = key.value;
    QMetaObject::invokeMethod(bus, [bus, value] { emit bus->keyPressed(value); }, Qt::QueuedConnection);
}

} // namespace goods
