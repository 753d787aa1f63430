#include "sale/SaleEventBus.h"

#include "core/EventBus.h"

#include <QTimer>

namespace sale {
namespace {

core::EventBus& saleBus()
{
    static core::EventBus bus;
    return bus;
}

} // namespace

void SaleEventBus::fire(const QString& event)
{
    core::EventBus* bus = &saleBus();
    // A zero timer runs after the current step; zero timers keep their order.
    QTimer::singleShot(0, bus, [bus, event] { bus->publish(event); });
}

int SaleEventBus::listen(const QString& event, QObject* context, Listener listener)
{
    if (!listener)
        return 0;
    return saleBus().subscribe(event, context, [l = std::move(listener)](const QVariant&) { l(); });
}

void SaleEventBus::cancel(int id) { saleBus().unsubscribe(id); }

int SaleEventBus::listenerCount(const QString& event) { return saleBus().subscriberCount(event); }

} // namespace sale
