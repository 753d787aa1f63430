#include "model/support/TotalRounding.h"

namespace model {

namespace {

QString defaultFix(const QString& text)
{
    const QString t = text.trimmed();
    const core::Decimal v = t.isEmpty() ? core::Decimal() : core::Decimal::parseOr0(t);
    return v.round(2, core::RoundingMode::HalfUp).stripped().toQString();
}

TotalRounding::Fixer& fixer()
{
    static TotalRounding::Fixer f = defaultFix;
    return f;
}

} // namespace

void TotalRounding::install(Fixer f) { fixer() = f ? std::move(f) : Fixer(defaultFix); }
void TotalRounding::reset() { fixer() = defaultFix; }
QString TotalRounding::totalFixed(const QString& text) { return fixer()(text); }

std::optional<core::Decimal> TotalRounding::fixedNumber(const core::Decimal& value)
{
    auto fixed = core::Decimal::parse(totalFixed(QString::fromStdString(value.toPlainString())));
    if (!fixed)
        return std::nullopt;
    core::Decimal r = fixed->stripped();
    if (value.scale() > 0 && r.scale() < 1)
        r = r.setScale(1);
    return r;
}

} // namespace model
