/*
 * Rounds numbers to configured decimal places and writes them as text. One shared state holds the
 * company configuration and an optional source for the till's setting; config() fills the first on
 * demand, and the setting is fetched anew for each formatDecimal call. Quantities, totals and
 * discounts go through formatDecimal and follow the till's mode, while prices and the displayed
 * bill discount go through fixedExact and do not. Taking a configuration also installs
 * getTotalFixed as the rounding rule for model totals.
 */
#include "pricing/DecimalDisplayHelper.h"

#include "backend/ShopConfigModel.h"
#include "core/FormatError.h"
#include "model/support/TotalRounding.h"
#include "settings/SpTool.h"

#include <cmath>
#include <optional>

namespace pricing {

namespace {

struct DisplayState {
    std::optional<settings::SystemConfigDto> config;
    std::function<settings::SettingDto()> settingSource;
};

DisplayState& displayState()
{
    static DisplayState s;
    return s;
}

settings::SettingDto currentSetting()
{
    auto& s = displayState();
    return s.settingSource ? s.settingSource() : settings::SpTool::getSetting();
}

QString fixedExact(const QString& value, int places)
{
    return DecimalDisplayHelper::removeTrailingZero(
        QString::fromStdString(core::Decimal::parseOr0(value.trimmed()).toFixed(std::max(places, 0))));
}

} // namespace

core::Decimal exactBinaryValue(double d)
{
    if (!std::isfinite(d) || d == 0.0)
        return core::Decimal(0);
    int exp = 0;
    const double frac = std::frexp(d, &exp); // d = frac * 2^exp, 0.5 <= |frac| < 1
    // A double carries 53 significant bits, so scaling by 2^53 gives a whole number and the cast
    // loses nothing.
    const auto mantissa = static_cast<long long>(std::ldexp(frac, 53));
    exp -= 53;
    core::Decimal::BigInt m(mantissa);
    if (exp >= 0)
        return core::Decimal(m << exp, 0);
    // Since 2^-k equals 5^k / 10^k, multiplying by 5^k and using k decimal places is exact: 0.5 is
    // 2^52 * 2^-53, stored as 2^52 * 5^53 with 53 places.
    const int k = -exp;
    core::Decimal::BigInt five = 1;
    for (int i = 0; i < k; ++i)
        five *= 5;
    return core::Decimal(m * five, k);
}

const settings::SystemConfigDto& DecimalDisplayHelper::config()
{
    auto& s = displayState();
    if (!s.config) {
        // Held before connectOthers runs, so a call back into config() would find it and not load
        // again.
        s.config = settings::SpTool::getSystemConfig();
        connectOthers();
    }
    return *s.config;
}

void DecimalDisplayHelper::setConfig(const settings::SystemConfigDto& config)
{
    displayState().config = config;
    connectOthers();
}

void DecimalDisplayHelper::connectOthers()
{
    // A saved shop configuration reaches the helper from then on, and the
    // totals the records write are fixed by this helper's rule.
    backend::ShopConfigModel::setSystemConfigSavedHook([] { setConfig(settings::SpTool::getSystemConfig()); });
    model::TotalRounding::install([](const QString& text) { return getTotalFixed(text); });
}

void DecimalDisplayHelper::setSettingSource(std::function<settings::SettingDto()> source)
{
    displayState().settingSource = std::move(source);
}

void DecimalDisplayHelper::reset()
{
    // The next config() call loads the stored configuration again and puts both hooks back.
    displayState() = DisplayState{};
    backend::ShopConfigModel::setSystemConfigSavedHook({});
    model::TotalRounding::reset();
}

QString DecimalDisplayHelper::formatDecimal(const QString& text, int places)
{
    places = std::max(places, 0);
    const QString t = text.trimmed();
    const auto setting = currentSetting();
    if (setting.enableRounding && (setting.roundingType == 1 || setting.roundingType == 2)) {
        // Up and down on the exact decimal: 1.1 up to two places stays 1.10.
        core::Decimal v;
        if (!t.isEmpty()) {
            auto parsed = core::Decimal::parse(t);
            if (!parsed)
                throw core::FormatError("not a number: " + text.toStdString());
            v = *parsed;
        }
        // Up and down follow the number line, not the size: -1.234 at two places gives -1.23 up
        // and -1.24 down.
        const auto mode = setting.roundingType == 1 ? core::RoundingMode::Ceiling : core::RoundingMode::Floor;
        return QString::fromStdString(v.toFixed(places, mode));
    }
    double d = 0.0;
    if (!t.isEmpty()) {
        bool ok = false;
        d = t.toDouble(&ok);
        if (!ok)
            throw core::FormatError("not a number: " + text.toStdString());
    }
    // The double nearest to 2.675 lies just below it, so two places give 2.67 here, while rounding
    // the decimal text would give 2.68.
    return QString::fromStdString(exactBinaryValue(d).toFixed(places, core::RoundingMode::HalfUp));
}

QString DecimalDisplayHelper::removeTrailingZero(const QString& text)
{
    // Whole numbers must keep their zeros: 100 stays 100, while 2.00 loses its zeros and then its
    // point.
    if (!text.contains(QLatin1Char('.')))
        return text;
    QString s = text;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString DecimalDisplayHelper::getQtyFixed(const QString& value)
{
    return removeTrailingZero(formatDecimal(value, qtyPlaces()));
}

QString DecimalDisplayHelper::getTotalFixed(const QString& value)
{
    return removeTrailingZero(formatDecimal(value, totalPlaces()));
}

QString DecimalDisplayHelper::getDiscountFixed(const QString& value)
{
    return removeTrailingZero(formatDecimal(value, discountPlaces()));
}

QString DecimalDisplayHelper::getPosDiscountFixed(const QString& value)
{
    // With 0 discount places this passes -1, which formatDecimal raises to 0.
    return removeTrailingZero(formatDecimal(value, discountPlaces() - 1));
}

QString DecimalDisplayHelper::getPriceFixed(const QString& value) { return fixedExact(value, pricePlaces()); }

QString DecimalDisplayHelper::getDisplayBillDiscountFixed(const QString& value)
{
    return fixedExact(value, discountPlaces());
}

} // namespace pricing
