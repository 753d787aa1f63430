#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace sale {

// The text events the till's screens send one another through the sale bus.
namespace SaleEvents {
inline const QString updateVip = QStringLiteral("updateVip");
inline const QString updateGoodsDetail = QStringLiteral("updateGoodsDetail");
inline const QString doClear = QStringLiteral("doClear");
inline const QString refreshSearchedGoods = QStringLiteral("refreshSearchedGoods");
inline const QString updateSaleBillView = QStringLiteral("updateSaleBillView");
} // namespace SaleEvents

// The one process-wide bus of the sale screens. Delivery is queued: a fired
// event reaches its listeners on a later turn of the event loop, after the
// firing code has finished its current step, and events arrive in the order
// they were fired. A listener is one that is subscribed when the event is
// delivered; its subscription ends with its context object, so a closed
// screen is never called back.
class SaleEventBus {
public:
    using Listener = std::function<void()>;

    static void fire(const QString& event);
    // Returns an id for cancel (0 for a null context, which is refused).
    static int listen(const QString& event, QObject* context, Listener listener);
    static void cancel(int id);
    static int listenerCount(const QString& event);
};

} // namespace sale
