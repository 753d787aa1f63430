/*
 * Turns exact amounts into display values by way of text: a replaceable rule rounds prices,
 * TotalRounding rounds totals, and asReal reads either text back as a decimal.
 */
#include "model/item/DisplayFixed.h"

#include "model/support/TotalRounding.h"
#include "settings/SpTool.h"

namespace model {

namespace {

QString defaultFix(const core::Decimal& value)
{
    const int places = settings::SpTool::getSystemConfig().sysDigitalPrice;
    return value.round(places, core::RoundingMode::HalfUp).stripped().toQString();
}

PriceRounding::Fixer& fixer()
{
    static PriceRounding::Fixer f = defaultFix;
    return f;
}

} // namespace

// An empty function installs the default rule, so priceFixed has a callable target.
void PriceRounding::install(Fixer f) { fixer() = f ? std::move(f) : Fixer(defaultFix); }
void PriceRounding::reset() { fixer() = defaultFix; }
QString PriceRounding::priceFixed(const core::Decimal& value) { return fixer()(value); }

core::Decimal DisplayFixed::asReal(const QString& text)
{
    core::Decimal d = core::Decimal::parseOr0(text.trimmed()).stripped();
    // Stripping turns "3.00" into 3; this restores one decimal, 3.0, while 12.5 stays as it is.
    if (d.scale() < 1)
        d = d.setScale(1);
    return d;
}

core::Decimal DisplayFixed::price(const core::Decimal& value) { return asReal(PriceRounding::priceFixed(value)); }

core::Decimal DisplayFixed::total(const core::Decimal& value)
{
    return asReal(TotalRounding::totalFixed(QString::fromStdString(value.toPlainString())));
}

} // namespace model
