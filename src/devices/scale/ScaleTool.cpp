/*
 * Connects the scale named in the settings to the weighing sale screen and turns its grams into
 * kilograms to show or into a quantity on a goods line. Where both kinds of scale are set, the
 * built-in one wins over the USB one. Weight, state and connection arrive through listeners put
 * into the plug-in singletons, which hold the controller by QPointer because they can outlive the
 * screen. The USB listener and the watchdog share one count of silent ticks: a reading zeroes it,
 * a tick raises it. calculateUnityQty takes the reading stored in the plug-in, not the
 * controller's weight.
 */
#include "devices/scale/ScaleTool.h"

#include "core/Decimal.h"
#include "devices/scale/ScalePlugins.h"
#include "model/goods/GoodsDetailDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/PriceCompute.h"
#include "settings/SpTool.h"

#include <QDebug>
#include <QTimer>

namespace devices {

void ScaleController::changeWeight(double kilograms, bool stable)
{
    weight_ = kilograms;
    isStable_ = stable;
    emit updated(weightId);
    // Stability belongs to the state shown, so a new weight refreshes that id too.
    emit updated(stateId);
}

void ScaleController::onConnection(bool isConnected)
{
    connected_ = isConnected;
    emit updated(connectionId);
}

void ScaleController::changeState()
{
    // Reads the stored flags, so the plug-in has to store them before it calls the status
    // listener.
    const ScalePlugin& scale = ScalePlugin::instance();
    overload_ = scale.overload;
    clearZeroErr_ = scale.clearZeroErr;
    calibrationErr_ = scale.calibrationErr;
    emit updated(stateId);
}

QString ScaleController::connectionText() const
{
    const bool normal = connected_ && !overload_ && !clearZeroErr_ && !calibrationErr_;
    return normal ? QStringLiteral("正常") : QStringLiteral("异常");
}

QString ScaleController::stabilityText() const
{
    return isStable_ ? QStringLiteral("稳定") : QStringLiteral("浮动");
}

namespace {

ScaleTool::TickerFactory g_tickerFactory;
// Holding this handle keeps the watchdog ticking; resetting it stops the ticks.
std::shared_ptr<void> g_watchdog;
int g_silentTicks = 0;

std::shared_ptr<void> startQTimer(std::chrono::milliseconds interval, std::function<void()> tick)
{
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(interval);
    // The timer is its own context object, so the connection ends with it once the last handle is
    // dropped.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
    timer->start();
    return timer;
}

// An exception from the settings does not reach the screen: callers go on with a default-built
// SettingDto.
settings::SettingDto scaleSetting()
{
    try {
        return settings::SpTool::getSetting();
    } catch (const std::exception& e) {
        qWarning() << "till settings unreadable, scale left alone:" << e.what();
        return settings::SettingDto();
    }
}

// With a reading at count 0, the first tick makes it 1 and changes nothing, and the second makes
// it 2 and clears the weight. Later ticks clear it again until a reading comes.
void watchdogTick(const QPointer<ScaleController>& controller)
{
    ++g_silentTicks;
    if (g_silentTicks < 2)
        return;
    // Done before the controller check, because calculateUnityQty uses the stored reading even
    // when the controller is gone.
    ThirdPartyScalePlugin::instance().forgetReading();
    if (!controller)
        return;
    controller->changeWeight(0.0, false);
    controller->onConnection(false);
}

} // namespace

void ScaleTool::setTickerFactory(TickerFactory factory) { g_tickerFactory = std::move(factory); }

bool ScaleTool::watchdogRunning() { return g_watchdog != nullptr; }

int ScaleTool::silentTicks() { return g_silentTicks; }

void ScaleTool::addScale(const QObject* context, ScaleController* controller)
{
    const settings::SettingDto setting = scaleSetting();
    if (setting.innerScale) {
        ScalePlugin::instance().init();
        return;
    }
    if (!setting.thirdPartyScale)
        return;
    // Not waited for: a scale that does not connect sends no readings, and
    // the watchdog shows it.
    auto task = ThirdPartyScalePlugin::instance().connectDevice(context, *setting.thirdPartyScale);
    // Dropping the QCoro task object does not cancel the coroutine, which runs on by itself.
    Q_UNUSED(task);
    // One timer is enough: a second would raise the shared count twice a second and halve the time
    // allowed for silence.
    if (g_watchdog)
        return;
    const QPointer<ScaleController> target(controller);
    const auto tick = [target] { watchdogTick(target); };
    g_watchdog = g_tickerFactory ? g_tickerFactory(std::chrono::seconds(1), tick)
                                 : startQTimer(std::chrono::seconds(1), tick);
}

void ScaleTool::onConnection(ScaleController* controller)
{
    if (!scaleSetting().innerScale)
        return;
    const QPointer<ScaleController> target(controller);
    ScalePlugin::instance().connectionListener = [target](bool) {
        if (target)
            target->onConnection(ScalePlugin::instance().connected);
    };
}

void ScaleTool::onWeight(ScaleController* controller)
{
    const QPointer<ScaleController> target(controller);
    if (scaleSetting().innerScale) {
        ScalePlugin::instance().weightListener = [target](int, int, bool) {
            if (!target)
                return;
            const ScalePlugin& scale = ScalePlugin::instance();
            // The divisor is a double to keep the fraction: 1250 g becomes 1.25 kg, where
            // whole-number division would give 1.
            target->changeWeight(scale.weight / 1000.0, scale.isStable);
        };
        return;
    }
    ThirdPartyScalePlugin::instance().weightListener = [target](int grams) {
        if (target) {
            // The USB reading carries only grams, so each one is shown as stable and also taken as
            // the sign of a connection.
            target->changeWeight(grams / 1000.0, true);
            target->onConnection(true);
        }
        // Outside the controller check, so readings hold off the watchdog even after the
        // controller is gone.
        g_silentTicks = 0;
    };
}

void ScaleTool::onState(ScaleController* controller)
{
    if (!scaleSetting().innerScale)
        return;
    const QPointer<ScaleController> target(controller);
    ScalePlugin::instance().statusListener = [target](bool, bool, bool, bool) {
        if (target)
            target->changeState();
    };
}

void ScaleTool::removeScale()
{
    const settings::SettingDto setting = scaleSetting();
    // The watchdog goes in any case, also when the setting changed while
    // the screen was open.
    g_watchdog.reset();
    if (setting.innerScale) {
        ScalePlugin::instance().dispose();
        return;
    }
    if (setting.thirdPartyScale) {
        auto task = ThirdPartyScalePlugin::instance().disconnectAllDevice();
        Q_UNUSED(task);
    }
}

// Example: a unit weight of 0.5 with weightUnit 1 and no unitRate gives 0.5 * 1000 * 1 = 500 g per
// unit, so 1250 g on the scale become a quantity of 2.5.
void ScaleTool::calculateUnityQty(model::GoodsDetailDto& line)
{
    if (!line.weight || line.weight->isZero())
        return;
    const settings::SettingDto setting = scaleSetting();
    if (!setting.openFreshWight)
        return;
    const int grams = setting.innerScale ? ScalePlugin::instance().weight : ThirdPartyScalePlugin::instance().weight;
    // Also catches a USB reading that the watchdog has forgotten, since that is stored as 0.
    if (grams <= 0)
        return;
    // A weightUnit that is missing, not a number or not 1 leaves the unit weight counted in grams.
    const bool inKilograms = line.weightUnit.is_number() && line.weightUnit.get<double>() == 1.0;
    const core::Decimal unitWeight = inKilograms ? *line.weight * core::Decimal(1000) : *line.weight;
    core::Decimal divisor = unitWeight * line.unitRate.value_or(core::Decimal(1));
    // A zero unit weight has already returned, but a unitRate of zero still gets here; 500 then
    // keeps the division defined.
    if (divisor.isZero())
        divisor = core::Decimal(500);
    const core::Decimal qty = core::Decimal(grams).divide(divisor, 12);
    QString refusal;
    auto helper = pricing::BillPriceComputeHelper::create(&refusal);
    if (!helper) {
        qWarning().noquote() << "quantity from the scale not set:" << refusal;
        return;
    }
    try {
        // The quantity goes in as a change of value through the price helper rather than being
        // written straight into the line.
        helper->onValueChange(line, model::PtypePopValueChangeType::Qty,
                              pricing::DecimalDisplayHelper::getQtyFixed(qty.toQString()));
    } catch (const std::exception& e) {
        qWarning() << "quantity from the scale not set:" << e.what();
    }
}

} // namespace devices
