#pragma once

#include "backend/RequestError.h"
#include "settings/SettingDto.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace devices {

// The scale built into an Android till, through its native channel. One for
// the process; it keeps the last values the scale sent and hands each change
// to the listener in its slot (an empty slot is skipped).
class ScalePlugin {
public:
    static inline const QString channel = QStringLiteral("zeltochannel/scale_plugin");

    static ScalePlugin& instance();

    bool connected = false;
    int weight = 0; // grams
    int tare = 0;   // grams
    bool isStable = false;
    bool isLightWeight = false;
    bool overload = false;
    bool clearZeroErr = false;
    bool calibrationErr = false;

    std::function<void(bool connected)> connectionListener;
    std::function<void(int weight, int tare, bool isStable)> weightListener;
    std::function<void(bool isLightWeight, bool overload, bool clearZeroErr, bool calibrationErr)> statusListener;

    // Asks the native side to start and to stop the scale (not waited for).
    void init();
    // Empties the three listener slots first.
    void dispose();

    // A call of the native side. One whose values are missing or of another
    // kind fails, stores nothing and reaches no listener; unknown methods
    // are ignored.
    backend::Result<QVariant> handle(const QString& method, const QVariant& argument);

private:
    ScalePlugin();
};

// The outside scale on USB: read by the till itself on the desktop road, by
// the native plug-in on Android. One for the process; it keeps the last
// reading in grams and hands each reading to the listener in its slot.
class ThirdPartyScalePlugin : public QObject {
    Q_OBJECT
public:
    static inline const QString channel = QStringLiteral("zeltochannel/thirdPartyScalePlugin");

    static ThirdPartyScalePlugin& instance();

    int weight = 0; // grams
    std::function<void(int grams)> weightListener;

    // Starts reading the device. On the desktop road a device that is not
    // on the bus is reported with a toast for `context` and the reading
    // stops; on Android the native side is asked to connect it and its
    // failure comes back.
    QCoro::Task<backend::Result<QVariant>> connectDevice(const QObject* context, settings::SimpleUsbDevice device);
    QCoro::Task<std::vector<settings::SimpleUsbDevice>> getDevices();
    QCoro::Task<void> disconnectAllDevice();

    // A reading of the scale: stored, then handed to the listener.
    void receiveReading(int grams);
    // The scale has gone silent: the stored reading is no longer true, so
    // nothing goes on using it (the quantity from the scale included).
    void forgetReading() { weight = 0; }

    backend::Result<QVariant> handle(const QString& method, const QVariant& argument);

private:
    ThirdPartyScalePlugin();
    QMetaObject::Connection subscription_;
};

} // namespace devices
