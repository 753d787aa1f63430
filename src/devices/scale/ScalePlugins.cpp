/*
 * Connects the till's scales to the program through two singletons, each with its own native
 * channel. ScalePlugin takes connection, weight and status events from its channel, keeps the
 * latest values in its fields and passes them to one listener per event. ThirdPartyScalePlugin
 * handles USB scales: on Windows it follows the reader run by ScaleWindows, elsewhere it forwards
 * its calls to the channel. Both routes end in receiveReading, so a listener need not know where a
 * weight came from. The constructors register the channel handlers, so events reach a plugin only
 * after its instance() was first called.
 */
#include "devices/scale/ScalePlugins.h"

#include "devices/NativeChannel.h"
#include "devices/scale/UsbScaleReader.h"

#include <QVariantMap>

namespace devices {

namespace {

// Only whole numbers count as ints of the channel.
std::optional<int> channelInt(const QVariant& v)
{
    // The stored type decides, not whether a conversion would work: the text "12" and the
    // floating-point value 12.0 both give none.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toInt();
    default:
        return std::nullopt;
    }
}

std::optional<bool> channelBool(const QVariant& v)
{
    // Strict as well: a number such as 1 is not taken for true.
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

bool isMap(const QVariant& v) { return v.typeId() == QMetaType::QVariantMap; }

void sendToScale(const QString& channelName, const QString& method)
{
    // Nobody waits for the answer.
    auto task = NativeChannels::invoke(channelName, method);
    // Dropping the task does not cancel the call: a QCoro task starts at once and runs on without
    // its task object.
    Q_UNUSED(task);
}

} // namespace

ScalePlugin& ScalePlugin::instance()
{
    static ScalePlugin plugin;
    return plugin;
}

ScalePlugin::ScalePlugin()
{
    // The handler captures this, which stays valid because the only instance is a function static
    // that lives until the program ends.
    NativeChannels::setHandler(channel, [this](const QString& method, const QVariant& argument) {
        return handle(method, argument);
    });
}

void ScalePlugin::init() { sendToScale(channel, QStringLiteral("init")); }

void ScalePlugin::dispose()
{
    // The listeners go first, so an event that still arrives while the scale shuts down updates
    // the fields but calls nobody. The channel handler stays registered.
    connectionListener = {};
    weightListener = {};
    statusListener = {};
    sendToScale(channel, QStringLiteral("dispose"));
}

backend::Result<QVariant> ScalePlugin::handle(const QString& method, const QVariant& argument)
{
    if (method == QLatin1String("onConnectionChange")) {
        const auto value = channelBool(argument);
        if (!value)
            return NativeChannels::badArgument(channel, method);
        connected = *value;
        if (connectionListener)
            connectionListener(connected);
    } else if (method == QLatin1String("onWeightChange")) {
        // An argument that is no map gives an empty one here, so the lookups below do no harm
        // before isMap is checked.
        const QVariantMap map = argument.toMap();
        const auto w = channelInt(map.value(QStringLiteral("weight")));
        const auto t = channelInt(map.value(QStringLiteral("tare")));
        const auto stable = channelBool(map.value(QStringLiteral("isStable")));
        // All or nothing: a single missing or wrongly typed value refuses the whole event, and the
        // fields keep the previous reading.
        if (!isMap(argument) || !w || !t || !stable)
            return NativeChannels::badArgument(channel, method);
        // The fields are set before the listener runs, so a listener that reads the plugin sees
        // the same values it is given.
        weight = *w;
        tare = *t;
        isStable = *stable;
        if (weightListener)
            weightListener(weight, tare, isStable);
    } else if (method == QLatin1String("onStatusChange")) {
        const QVariantMap map = argument.toMap();
        const auto light = channelBool(map.value(QStringLiteral("isLightWeight")));
        const auto over = channelBool(map.value(QStringLiteral("overload")));
        const auto zero = channelBool(map.value(QStringLiteral("clearZeroErr")));
        const auto calibration = channelBool(map.value(QStringLiteral("calibrationErr")));
        // The same rule as for the weight: the four flags change together or not at all.
        if (!isMap(argument) || !light || !over || !zero || !calibration)
            return NativeChannels::badArgument(channel, method);
        isLightWeight = *light;
        overload = *over;
        clearZeroErr = *zero;
        calibrationErr = *calibration;
        if (statusListener)
            statusListener(isLightWeight, overload, clearZeroErr, calibrationErr);
    }
    // Methods not named above also end here and are answered with an empty value, not an error.
    return QVariant();
}

ThirdPartyScalePlugin& ThirdPartyScalePlugin::instance()
{
    static ThirdPartyScalePlugin plugin;
    return plugin;
}

ThirdPartyScalePlugin::ThirdPartyScalePlugin()
{
    NativeChannels::setHandler(channel, [this](const QString& method, const QVariant& argument) {
        return handle(method, argument);
    });
}

// Keeps the weight before telling the listener. It serves both the channel's stable weight and the
// Windows reader's signal.
void ThirdPartyScalePlugin::receiveReading(int grams)
{
    weight = grams;
    if (weightListener)
        weightListener(grams);
}

backend::Result<QVariant> ThirdPartyScalePlugin::handle(const QString& method, const QVariant& argument)
{
    if (method != QLatin1String("receiveStableWeight"))
        return QVariant();
    // An empty argument is no reading, not a mistake. It has to be caught before channelInt, which
    // would find no whole number in it and turn it into an error.
    if (!argument.isValid() || argument.isNull())
        return QVariant();
    const auto grams = channelInt(argument);
    if (!grams)
        return NativeChannels::badArgument(channel, method);
    receiveReading(*grams);
    return QVariant();
}

QCoro::Task<backend::Result<QVariant>> ThirdPartyScalePlugin::connectDevice(const QObject* context,
                                                                           settings::SimpleUsbDevice device)
{
    if (!settings::SettingsPlatform::isWindows()) {
        // Off Windows the device is described to the channel as a map, and the channel's answer,
        // success or error, goes back unchanged.
        const QVariantMap map{{QStringLiteral("vendorId"), device.vendorId},
                              {QStringLiteral("productId"), device.productId},
                              {QStringLiteral("serialNumber"), device.serialNumber},
                              {QStringLiteral("productName"), device.productName}};
        co_return co_await NativeChannels::invoke(channel, QStringLiteral("connectDevice"), map);
    }
    // Cut before the wait, so that readings of the former scale do not arrive while the new one is
    // being connected.
    QObject::disconnect(subscription_);
    subscription_ = {};
    const QPointer<UsbScaleReader> reader = co_await ScaleWindows::connectDevice(context, device);
    // A later connect may have replaced the reader meanwhile; the running
    // one is the only one followed.
    if (reader && reader == ScaleWindows::runningReader()) {
        // Another connect may have subscribed during the wait. Without this its connection would
        // stay beside the new one, and each reading would arrive twice.
        QObject::disconnect(subscription_);
        subscription_ = connect(reader, &UsbScaleReader::reading, this, &ThirdPartyScalePlugin::receiveReading);
    }
    // On Windows a connect that yields no reader is a successful result holding false, so callers
    // must look at the value too.
    co_return QVariant(bool(reader));
}

QCoro::Task<std::vector<settings::SimpleUsbDevice>> ThirdPartyScalePlugin::getDevices()
{
    if (settings::SettingsPlatform::isWindows())
        co_return co_await ScaleWindows::getDevices();
    const backend::Result<QVariant> answer = co_await NativeChannels::invoke(channel, QStringLiteral("getDevices"));
    std::vector<settings::SimpleUsbDevice> devices;
    // A failed call looks the same to the caller as a till with no devices: an empty list.
    if (!answer)
        co_return devices;
    for (const QVariant& entry : answer.value().toList()) {
        const QVariantMap map = entry.toMap();
        settings::SimpleUsbDevice d;
        // Keys an entry lacks become 0 for the ids and empty texts for the names; the entry is
        // still listed.
        d.vendorId = map.value(QStringLiteral("vendorId")).toLongLong();
        d.productId = map.value(QStringLiteral("productId")).toLongLong();
        d.serialNumber = map.value(QStringLiteral("serialNumber")).toString();
        d.productName = map.value(QStringLiteral("productName")).toString();
        devices.push_back(d);
    }
    co_return devices;
}

QCoro::Task<void> ThirdPartyScalePlugin::disconnectAllDevice()
{
    if (!settings::SettingsPlatform::isWindows()) {
        // The channel's answer is not looked at; the caller learns only that the call has ended.
        co_await NativeChannels::invoke(channel, QStringLiteral("disconnectAllDevice"));
        co_return;
    }
    // The subscription ends before the readers are closed, so no late reading comes through during
    // the wait. The last weight and the listener stay in place for the next connect.
    QObject::disconnect(subscription_);
    subscription_ = {};
    co_await ScaleWindows::disconnectAllDevice();
}

} // namespace devices
