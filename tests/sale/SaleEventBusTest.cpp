/*
 * Checks how the sale event bus delivers events, using a live Qt event loop. Each test subscribes
 * callbacks under an owner QObject, fires events by name, and then pumps the loop, because firing
 * only queues the work. The subscriptions sit in state shared by the whole process, so the exact
 * listener counts depend on each test's owners being destroyed at its end.
 */
#include "sale/SaleEventBus.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using sale::SaleEventBus;
namespace ev = sale::SaleEvents;

namespace {

void runPending()
{
    // Several passes, so that work posted during one delivery also gets its turn before the
    // checks.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(SaleEventBusTest, AListenerRunsAfterTheFiringStepInFiringOrder)
{
    QObject screen;
    QStringList got;
    // The name is captured by value because the loop variable is gone by the time the callback
    // runs.
    for (const QString& name : {ev::updateSaleBillView, ev::updateVip})
        SaleEventBus::listen(name, &screen, [&got, name] { got << name; });

    SaleEventBus::fire(ev::updateVip);
    SaleEventBus::fire(ev::updateSaleBillView);
    SaleEventBus::fire(ev::doClear); // nobody listens
    got << QStringLiteral("step done");
    EXPECT_EQ(got, QStringList{"step done"}); // nothing ran inside the firing step

    runPending();
    // The order is that of firing: updateVip comes first although it was subscribed second.
    EXPECT_EQ(got, (QStringList{"step done", ev::updateVip, ev::updateSaleBillView}));
    runPending();
    EXPECT_EQ(got.size(), 3); // each event once
}

TEST(SaleEventBusTest, EveryListenerOfAnEventHearsIt)
{
    QObject home;
    QObject page;
    int homeCalls = 0;
    int pageCalls = 0;
    SaleEventBus::listen(ev::updateSaleBillView, &home, [&] { ++homeCalls; });
    SaleEventBus::listen(ev::updateSaleBillView, &page, [&] { ++pageCalls; });
    SaleEventBus::fire(ev::updateSaleBillView);
    SaleEventBus::fire(ev::updateSaleBillView);
    runPending();
    EXPECT_EQ(homeCalls, 2);
    EXPECT_EQ(pageCalls, 2);
}

TEST(SaleEventBusTest, AListenerGoneBeforeDeliveryIsNotCalled)
{
    int closedCalls = 0;
    int cancelledCalls = 0;
    auto closed = std::make_unique<QObject>();
    QObject kept;
    SaleEventBus::listen(ev::updateGoodsDetail, closed.get(), [&] { ++closedCalls; });
    const int id = SaleEventBus::listen(ev::updateGoodsDetail, &kept, [&] { ++cancelledCalls; });
    EXPECT_EQ(SaleEventBus::listenerCount(ev::updateGoodsDetail), 2);

    // Fired while both listeners exist, so the delivery is already pending when they go.
    SaleEventBus::fire(ev::updateGoodsDetail);
    closed.reset();           // the screen closes before the event arrives
    SaleEventBus::cancel(id); // the page cancels its subscription
    runPending();
    EXPECT_EQ(closedCalls, 0);
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_EQ(SaleEventBus::listenerCount(ev::updateGoodsDetail), 0);
    EXPECT_EQ(SaleEventBus::listen(ev::updateGoodsDetail, nullptr, [] {}), 0); // a listener must be able to end
}
