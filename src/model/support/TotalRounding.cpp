/*
 * Rounds totals by one rule shared by the whole process. configure, configureFromSettings, install
 * and reset change that rule; totalFixed applies it to text, and fixedNumber goes through
 * totalFixed to do the same for a number.
 */
#include "model/support/TotalRounding.h"

#include "settings/SpTool.h"
#include "settings/SettingDto.h"
#include "settings/SystemConfigDto.h"

namespace model {

namespace {

struct Rule {
    int digits = 2;
    bool rounding = false;
    long long type = 0;
    TotalRounding::Fixer installed;
};

Rule& rule()
{
    static Rule r;
    return r;
}

// With two digits and rounding on, 1.231 becomes 1.24 for type 1 and 1.23 for type 2.
core::RoundingMode modeOf(const Rule& r)
{
    if (!r.rounding)
        return core::RoundingMode::HalfUp;
    if (r.type == 1)
        return core::RoundingMode::Up;
    if (r.type == 2)
        return core::RoundingMode::Down;
    return core::RoundingMode::HalfUp;
}

QString configuredFix(const QString& text)
{
    const Rule& r = rule();
    const QString t = text.trimmed();
    const core::Decimal v = t.isEmpty() ? core::Decimal() : core::Decimal::parseOr0(t);
    return v.round(r.digits < 0 ? 0 : r.digits, modeOf(r)).stripped().toQString();
}

} // namespace

// An installed fixer stays in place and still takes precedence over these figures until reset or
// an empty install.
void TotalRounding::configure(int totalDigits, bool roundingEnabled, long long roundingType)
{
    Rule& r = rule();
    r.digits = totalDigits;
    r.rounding = roundingEnabled;
    r.type = roundingType;
}

void TotalRounding::configureFromSettings()
{
    try {
        // Both reads come before configure, so a failure in either cannot leave the rule half
        // updated.
        const auto config = settings::SpTool::getSystemConfig();
        const auto setting = settings::SpTool::getSetting();
        configure(config.sysDigitalTotal, setting.enableRounding, setting.roundingType);
    } catch (const std::exception&) {
        // No login yet, or a damaged kept text: keep the rule in force.
    }
}

void TotalRounding::install(Fixer f) { rule().installed = std::move(f); }

void TotalRounding::reset() { rule() = Rule(); }

QString TotalRounding::totalFixed(const QString& text)
{
    const Rule& r = rule();
    return r.installed ? r.installed(text) : configuredFix(text);
}

std::optional<core::Decimal> TotalRounding::fixedNumber(const core::Decimal& value)
{
    auto fixed = core::Decimal::parse(totalFixed(QString::fromStdString(value.toPlainString())));
    if (!fixed)
        return std::nullopt;
    core::Decimal r = fixed->stripped();
    // Stripping turns 3.00 into 3, so one decimal is put back to give 3.0; a value that came with
    // scale 0 stays whole.
    if (value.scale() > 0 && r.scale() < 1)
        r = r.setScale(1);
    return r;
}

} // namespace model
