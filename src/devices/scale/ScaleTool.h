#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace model {
struct GoodsDetailDto;
}

namespace devices {

// What the weighing sale screen shows of the scale. Each change notifies the
// ids the screen follows: weightId, stateId, connectionId.
class ScaleController : public QObject {
    Q_OBJECT
public:
    static inline const QString weightId = QStringLiteral("scale_weight");
    static inline const QString stateId = QStringLiteral("scale_state");
    static inline const QString connectionId = QStringLiteral("scale_connection");

    using QObject::QObject;

    bool connected() const { return connected_; }
    double weight() const { return weight_; } // kilograms
    bool isStable() const { return isStable_; }
    bool overload() const { return overload_; }
    bool clearZeroErr() const { return clearZeroErr_; }
    bool calibrationErr() const { return calibrationErr_; }

    // "正常" while connected without an error flag, else "异常".
    QString connectionText() const;
    // "稳定" or "浮动".
    QString stabilityText() const;

    void changeWeight(double kilograms, bool stable);
    void onConnection(bool isConnected);
    // Copies the error flags of the built-in scale.
    void changeState();

signals:
    void updated(const QString& id);

private:
    bool connected_ = false;
    double weight_ = 0.0;
    bool isStable_ = false;
    bool overload_ = false;
    bool clearZeroErr_ = false;
    bool calibrationErr_ = false;
};

// Attaches the scale of the till settings to the weighing sale screen and
// turns its weight into quantities. The screen calls addScale, onConnection,
// onWeight and onState when it opens, and removeScale when it closes.
//
// The USB scale has no connection message: it counts as connected while
// readings come. A watchdog ticks every second; from the second tick without
// a reading the scale shows 0 kg, floating and abnormal, and the stored
// reading is forgotten so no quantity is taken from it.
class ScaleTool {
public:
    static void addScale(const QObject* context, ScaleController* controller);
    static void onConnection(ScaleController* controller);
    static void onWeight(ScaleController* controller);
    static void onState(ScaleController* controller);
    static void removeScale();

    // Sets the quantity of a weighed goods line from the scale: the weight
    // on the scale divided by the line's unit weight (times its unit rate).
    // The line stays as it is while weighing is off, when it has no unit
    // weight or when the scale reads nothing.
    static void calculateUnityQty(model::GoodsDetailDto& line);

    // The periodic timer of the watchdog: calls `tick` every interval until
    // the returned handle is dropped. By default a QTimer; tests tick by hand.
    using TickerFactory =
        std::function<std::shared_ptr<void>(std::chrono::milliseconds interval, std::function<void()> tick)>;
    static void setTickerFactory(TickerFactory factory); // empty: the QTimer again
    static bool watchdogRunning();
    static int silentTicks();
};

} // namespace devices
