/*
 * Converts int, Decimal and text-list members between their C++ type and JSON for the field
 * tables. Under lenient a value that does not fit gives nullopt, which Field::read handles like a
 * missing key; under strict it ends in typeError, which throws.
 */
#include "core/Fields.h"

#include <limits>

namespace core::fields {

std::optional<int> Codec<int>::read(const Json& v, std::string_view key, const Options& o)
{
    // Read at 64 bits first so that the range can be checked before narrowing: 3000000000 gives
    // nothing when lenient and throws when strict.
    const std::optional<long long> wide =
        o.lenient ? lenient::integerOf(v) : std::optional<long long>(strict::asInteger(v, key));
    if (!wide)
        return std::nullopt;
    if (*wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max()) {
        if (o.lenient)
            return std::nullopt;
        strict::typeError(key, "32-bit integer", v);
    }
    return static_cast<int>(*wide);
}

std::optional<Decimal> Codec<Decimal>::read(const Json& v, std::string_view key, const Options& o)
{
    if (o.lenient) {
        // Numbers go through decimalOfKind to keep 5 and 5.0 apart by scale; decimalOf alone would
        // lose that.
        if (v.is_number())
            return decimalOfKind(v);
        return lenient::decimalOf(v);
    }
    // Called for its check alone; the result is dropped and the Decimal is read below.
    if (o.number == NumberForm::Fractional)
        strict::asFractional(v, key);
    if (v.is_number()) {
        auto d = decimalOfKind(v);
        if (!d)
            strict::typeError(key, "finite number", v);
        return d;
    }
    if (o.textToo && v.is_string())
        return strict::asDecimal(v, key);
    strict::typeError(key, "number", v);
}

Json Codec<Decimal>::write(const Decimal& v, const Options& o)
{
    switch (o.number) {
    case NumberForm::Fractional:
        return Json(v.toDouble());
    case NumberForm::Whole:
        return jsonNumber(v);
    case NumberForm::Text:
        return jsonText(v);
    case NumberForm::Kind:
        // Kind leaves the switch for the jsonOfKind return, where the scale decides between whole
        // and fractional.
        break;
    }
    return jsonOfKind(v);
}

std::optional<QStringList> Codec<QStringList>::read(const Json& v, std::string_view key, const Options& o)
{
    if (!v.is_array()) {
        if (o.lenient)
            return std::nullopt;
        strict::typeError(key, "list of texts", v);
    }
    QStringList out;
    out.reserve(static_cast<qsizetype>(v.size()));
    for (const Json& item : v) {
        if (item.is_string()) {
            out.push_back(qstr(item.get_ref<const std::string&>()));
            continue;
        }
        if (!o.lenient)
            strict::typeError(key, "list of texts", item);
        // Items without a text form are skipped, so the list can come out shorter: ["a", 5, null]
        // reads as "a", "5".
        if (auto text = lenient::textOf(item))
            out.push_back(*text);
    }
    return out;
}

Json Codec<QStringList>::write(const QStringList& v, const Options&)
{
    Json a = Json::array();
    for (const QString& s : v)
        a.push_back(sstr(s));
    return a;
}

} // namespace core::fields
