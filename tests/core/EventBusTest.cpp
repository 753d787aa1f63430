/*
 * Checks that the bus calls the handlers of an event by name, in the order they subscribed, and
 * passes on the payload. Each subscription is tied to a context QObject and ends by id, by event
 * and context, by context alone, or with the death of that object. Handlers write into captured
 * locals that are read straight after publish, with no event loop running, so delivery has to be
 * synchronous.
 */
#include "core/EventBus.h"

#include <gtest/gtest.h>

#include <memory>

using core::EventBus;

TEST(EventBus, DeliversNamedEventsWithPayloadInOrder)
{
    EventBus bus;
    QObject receiver;
    QStringList seen;
    bus.subscribe("bill.changed", &receiver, [&](const QVariant& v) { seen << "a:" + v.toString(); });
    bus.subscribe("bill.changed", &receiver, [&](const QVariant& v) { seen << "b:" + v.toString(); });
    bus.subscribe("other", &receiver, [&](const QVariant&) { seen << "other"; });
    bus.publish("bill.changed", QStringLiteral("42"));
    // Without a payload the handlers get a QVariant whose text is empty, hence "a:" and "b:".
    bus.publish("bill.changed");
    bus.publish("nobody.listens");
    EXPECT_EQ(seen, QStringList({"a:42", "b:42", "a:", "b:"}));
}

TEST(EventBus, UnsubscribeByIdByEventAndByContext)
{
    EventBus bus;
    QObject one, two;
    // Steps of 1, 10 and 100 let the total show which handlers ran: 110 is one call for "e" and
    // one for "f".
    int calls = 0;
    const int id = bus.subscribe("e", &one, [&](const QVariant&) { ++calls; });
    bus.subscribe("e", &two, [&](const QVariant&) { calls += 10; });
    bus.subscribe("f", &two, [&](const QVariant&) { calls += 100; });
    bus.unsubscribe(id);
    bus.publish("e");
    EXPECT_EQ(calls, 10);
    bus.unsubscribe("e", &two);
    bus.publish("e");
    bus.publish("f");
    EXPECT_EQ(calls, 110);
    bus.unsubscribeAll(&two);
    bus.publish("f");
    EXPECT_EQ(calls, 110);
    // A subscription without a context is refused with id 0.
    EXPECT_EQ(bus.subscribe("e", nullptr, [](const QVariant&) {}), 0);
}

TEST(EventBus, DestroyedReceiverIsDropped)
{
    EventBus bus;
    int calls = 0;
    auto screen = std::make_unique<QObject>();
    bus.subscribe("e", screen.get(), [&](const QVariant&) { ++calls; });
    EXPECT_EQ(bus.subscriberCount("e"), 1);
    screen.reset();
    EXPECT_EQ(bus.subscriberCount("e"), 0);
    bus.publish("e");
    EXPECT_EQ(calls, 0);
}

TEST(EventBus, HandlersMayChangeSubscriptionsWhilePublishing)
{
    EventBus bus;
    QObject ctx;
    auto victim = std::make_unique<QObject>();
    QStringList seen;
    // Captured by reference, so the handler sees the id that subscribe returns only after the
    // lambda has been made.
    int selfId = 0;
    selfId = bus.subscribe("e", &ctx, [&](const QVariant&) {
        seen << "self";
        bus.unsubscribe(selfId);                 // removes itself while running
        victim.reset();                          // destroys a later receiver
        bus.subscribe("e", &ctx, [&](const QVariant&) { seen << "late"; });
    });
    bus.subscribe("e", victim.get(), [&](const QVariant&) { seen << "victim"; });
    bus.publish("e");
    EXPECT_EQ(seen, QStringList({"self"}));
    bus.publish("e");
    EXPECT_EQ(seen, QStringList({"self", "late"}));
}
