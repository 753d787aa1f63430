#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace core {

// Named string events with an optional payload, delivered at once and in the
// order of subscription, on the one event loop. Each subscription has a
// context object: when the context is destroyed its subscriptions go with it,
// so a closed screen is never called back. Feature buses (the sale bus and
// others) own an EventBus and give names to their events.
class EventBus : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariant& payload)>;

    explicit EventBus(QObject* parent = nullptr);

    // Returns an id for unsubscribe. A null context is refused (returns 0):
    // every subscription must be able to end.
    int subscribe(const QString& event, QObject* context, Handler handler);
    void unsubscribe(int id);
    // Every subscription of the context to the event, or to all events.
    void unsubscribe(const QString& event, const QObject* context);
    void unsubscribeAll(const QObject* context);

    // Calls every live subscriber of the event. A handler may subscribe or
    // unsubscribe while this runs: a subscription added during the call waits
    // for the next event; one removed is not called any more.
    void publish(const QString& event, const QVariant& payload = QVariant());

    int subscriberCount(const QString& event) const;

private:
    struct Subscription {
        int id;
        QString event;
        QPointer<QObject> context;
        Handler handler;
    };
    void dropContext(const QObject* context);
    void forgetDead();

    std::vector<Subscription> subscriptions_;
    QHash<const QObject*, QMetaObject::Connection> watched_;
    int nextId_ = 1;
};

} // namespace core
