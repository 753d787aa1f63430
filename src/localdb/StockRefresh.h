#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

class QTimer;

namespace localdb {

// The hourly refresh of the stock quantities in the local goods database:
// one process-wide periodic timer whose every tick pages through the back
// end's stock list and writes the quantities into the stock table of the
// current generation (rows the local table lacks are not added). The first
// run comes one period after the start. A failed run is logged
// ("库存同步失败: ...") and the timer goes on.
//
// Started after an online login and by the local goods settings, stopped
// only by those settings; it outlives the screens. Everything runs on the
// event loop.
class StockSyncTimer {
public:
    static constexpr int kPeriodMs = 3600 * 1000;

    // Stops a running timer and starts a new one: exactly one runs after.
    static void start();
    // Stops the timer; nothing when none runs.
    static void stop();
    static bool isRunning();
    // The running timer (null when stopped), for tests.
    static const QTimer* timer();

    // One refresh run, what every tick does. True when the run went through
    // every page; false when it ended early (no goods data, no screen, a
    // failure: `error`, when given, says which failure, empty otherwise).
    static QCoro::Task<bool> syncStock(QString* error = nullptr);

    // The screen a run works for (its messages are shown while it exists);
    // a run makes no request while it answers null. By default the
    // application object.
    using ContextSource = std::function<QObject*()>;
    static void setContextSource(ContextSource source);
};

} // namespace localdb
