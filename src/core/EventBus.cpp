/*
 * Delivers named events by direct calls over one flat list of subscriptions, kept in the order
 * they were added. subscribe also connects once per context to its destroyed signal, and
 * dropContext is the end of that path: it takes out the context's subscriptions and the
 * connection. unsubscribe by id or by event leaves the connection in place, so a later subscribe
 * for the same context reuses it.
 */
#include "core/EventBus.h"

#include <algorithm>

namespace core {

EventBus::EventBus(QObject* parent)
    : QObject(parent)
{
}

int EventBus::subscribe(const QString& event, QObject* context, Handler handler)
{
    if (context == nullptr || !handler)
        return 0;
    const int id = nextId_++;
    subscriptions_.push_back(Subscription{id, event, context, std::move(handler)});
    if (!watched_.contains(context))
        watched_.insert(context, connect(context, &QObject::destroyed, this, [this, context] { dropContext(context); }));
    return id;
}

void EventBus::unsubscribe(int id)
{
    std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
}

void EventBus::unsubscribe(const QString& event, const QObject* context)
{
    std::erase_if(subscriptions_,
                  [&](const Subscription& s) { return s.event == event && s.context.data() == context; });
}

void EventBus::unsubscribeAll(const QObject* context)
{
    dropContext(context);
}

void EventBus::dropContext(const QObject* context)
{
    std::erase_if(subscriptions_, [context](const Subscription& s) { return s.context.data() == context; });
    // When this runs from the destroyed signal, Qt has already cleared the QPointers, so the
    // comparison by address above matches nothing and the entries are found by their null context.
    forgetDead();
    if (auto it = watched_.find(context); it != watched_.end()) {
        disconnect(it.value());
        // A stale entry would make a new object at the same address look watched, and its
        // destroyed signal would never be connected.
        watched_.erase(it);
    }
}

void EventBus::forgetDead()
{
    std::erase_if(subscriptions_, [](const Subscription& s) { return s.context.isNull(); });
}

void EventBus::publish(const QString& event, const QVariant& payload)
{
    // Ids first: the list may change under a handler.
    std::vector<int> ids;
    for (const Subscription& s : subscriptions_)
        if (s.event == event)
            ids.push_back(s.id);
    for (int id : ids) {
        // Looked up afresh for each id, because an earlier handler may have removed entries or
        // made the vector reallocate.
        auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                               [id](const Subscription& s) { return s.id == id; });
        if (it == subscriptions_.end() || it->context.isNull())
            continue;
        const Handler handler = it->handler; // a copy survives the handler unsubscribing itself
        handler(payload);
    }
}

int EventBus::subscriberCount(const QString& event) const
{
    return static_cast<int>(std::count_if(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& s) {
        return s.event == event && !s.context.isNull();
    }));
}

} // namespace core
