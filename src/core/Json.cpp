/*
 * Parses and dumps JSON text and converts single values between JSON and C++ types. Reading comes
 * in two manners: strict functions throw JsonReadError on a value of the wrong type, lenient ones
 * convert what they can and give nothing for the rest. The getters by key in both go through
 * present, which treats null like a missing key, and then hand the value to a conversion for its
 * type. Decimals from JSON numbers start at decimalOfNumber, and decimalOfKind and jsonOfKind use
 * the scale to carry whether a number was whole or fractional. JsonCursor is the lookup behind the
 * field tables.
 */
#include "core/Json.h"

#include "core/NumberText.h"

#include <QThreadPool>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace core {

namespace {

// True when no array or object of the text lies deeper than `limit`. Brackets
// inside strings do not count; a text that is no JSON at all may pass, the
// parser refuses it then.
bool nestsWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped unseen, so an escaped quote does not end
            // the string, and in a pair of backslashes the second does not escape the quote that
            // follows.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // The depth is raised before the test, so a limit of 2 lets [[1]] pass and stops at
            // the third bracket of [[[1]]].
            if (++depth > limit)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

std::optional<Json> parseJson(std::string_view text)
{
    // Runs before the parser, so a text nested too deeply is refused before a tree is built for
    // it.
    if (!nestsWithin(text, kMaxJsonDepth))
        return std::nullopt;
    // The last argument turns exceptions off: a malformed text comes back as a discarded value,
    // which is turned into nullopt below.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

std::optional<Json> parseJson(const QByteArray& text)
{
    return parseJson(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

QByteArray dumpJson(const Json& j)
{
    // Compact output on one line, with non-ASCII characters left as UTF-8. The replace handler
    // puts U+FFFD for invalid UTF-8, where the default handler would throw.
    return QByteArray::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QThreadPool& jsonDisposalPool()
{
    // Destroyed at exit after the trees still queued are freed.
    static QThreadPool pool;
    // The initializer of a static runs once even when several threads arrive together, so the pool
    // is set up before a caller gets it. With one thread, queued trees are freed one after
    // another.
    static const bool configured = [] {
        pool.setObjectName(QStringLiteral("jsonDisposal"));
        pool.setMaxThreadCount(1);
        return true;
    }();
    (void)configured;
    return pool;
}

void freeOffThread(Json&& value)
{
    auto doomed = std::make_shared<Json>(std::move(value));
    jsonDisposalPool().start([doomed]() mutable { doomed.reset(); });
}

// Gives nullptr both for a missing key and for a value that is no object. The pointer leads into
// obj and holds only while obj is unchanged.
const Json* find(const Json& obj, std::string_view key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

bool isAbsent(const Json& obj, std::string_view key)
{
    const Json* v = find(obj, key);
    return v == nullptr || v->is_null();
}

std::optional<Decimal> decimalOfKind(const Json& v)
{
    auto d = decimalOfNumber(v);
    // The shortest text of the double 5.0 has no fraction, so its scale is raised to 1; jsonOfKind
    // then writes 5.0 again and not 5. A value such as 2.75 keeps its scale of 2.
    if (d && v.is_number_float() && d->scale() < 1)
        d = d->setScale(1);
    return d;
}

Json jsonOfKind(const Decimal& v)
{
    // The scale decides, not the value: 12 with scale 0 is written as an integer, 12.0 with scale
    // 1 as a double. A whole value outside the signed 64-bit range also goes out as a double.
    if (v.scale() == 0) {
        static const Decimal kMin(std::numeric_limits<long long>::min());
        static const Decimal kMax(std::numeric_limits<long long>::max());
        if (v >= kMin && v <= kMax)
            return Json(static_cast<std::int64_t>(v.toLongLong()));
    }
    return Json(v.toDouble());
}

Json jsonOfKind(const std::optional<Decimal>& v) { return v ? jsonOfKind(*v) : Json(nullptr); }

// Tries the entry after the last hit first and falls back to a sorted index. With stored keys id,
// total, note asked for as id, note, total: id hits at 0, note misses at 1 and is found at 2 by
// the index, then total is found at 1. The method is const but changes the cursor and the index,
// so one cursor must not be used from two threads at once.
const Json* JsonCursor::find(std::string_view key) const
{
    if (!json_->is_object())
        return nullptr;
    const auto& items = json_->get_ref<const Json::object_t&>();
    const std::size_t n = items.size();
    if (n == 0)
        return nullptr;
    // Keys usually come in the order they are asked for.
    if (cursor_ < n) {
        const auto it = items.begin() + static_cast<std::ptrdiff_t>(cursor_);
        if (it->first == key) {
            ++cursor_;
            return &it->second;
        }
    }
    // Built once, at the first miss, so reading in stored order costs no sort. It holds views of
    // the object's own keys and their positions, so the object must not change while the cursor is
    // in use.
    if (index_.empty()) {
        index_.reserve(n);
        std::size_t i = 0;
        for (auto it = items.begin(); it != items.end(); ++it, ++i)
            index_.emplace_back(std::string_view(it->first), i);
        // Pairs sort by key and then by position, so for a duplicate key the search below lands on
        // the first of them.
        std::sort(index_.begin(), index_.end());
    }
    const auto pos = std::lower_bound(index_.begin(), index_.end(), key,
                                      [](const auto& entry, std::string_view k) { return entry.first < k; });
    // A missing key leaves the cursor where it was, so the next key asked for can still hit
    // directly.
    if (pos == index_.end() || pos->first != key)
        return nullptr;
    cursor_ = pos->second + 1;
    return &(items.begin() + static_cast<std::ptrdiff_t>(pos->second))->second;
}

namespace {

const Json* present(const Json& obj, std::string_view key)
{
    const Json* v = find(obj, key);
    return (v == nullptr || v->is_null()) ? nullptr : v;
}

} // namespace

std::optional<Decimal> decimalOfNumber(const Json& v)
{
    // Must come before the integer test, which is also true for unsigned numbers:
    // 18446744073709551615 read as a signed 64-bit value would become -1.
    if (v.is_number_unsigned())
        return Decimal(static_cast<unsigned long long>(v.get<std::uint64_t>()));
    if (v.is_number_integer())
        return Decimal(static_cast<long long>(v.get<std::int64_t>()));
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Decimal::fromDouble would turn NaN and infinities into 0; here they give nothing, so
        // they cannot pass for a real zero.
        if (!std::isfinite(d))
            return std::nullopt;
        return Decimal::fromDouble(d);
    }
    return std::nullopt;
}

namespace strict {

// Throws in every case. Callers rely on this: they dereference an optional right after the call,
// or end on it without a return value.
void typeError(std::string_view key, const char* wanted, const Json& v)
{
    throw JsonReadError(std::string("\"") + std::string(key) + "\": expected " + wanted + ", got "
                        + v.type_name());
}

void missing(std::string_view key)
{
    throw JsonReadError("\"" + std::string(key) + "\": required value missing");
}

Decimal asDecimal(const Json& v, std::string_view key)
{
    if (v.is_number()) {
        auto d = decimalOfNumber(v);
        if (!d)
            typeError(key, "finite number", v);
        return *d;
    }
    // Numeric texts are accepted here even in strict reading. Decimal::parse takes no white space,
    // so " 5" throws, while lenient::decimalOf trims it.
    if (v.is_string()) {
        auto d = Decimal::parse(std::string_view(v.get_ref<const std::string&>()));
        if (!d)
            typeError(key, "numeric text", v);
        return *d;
    }
    typeError(key, "number", v);
}

// The getters by key from here on share one rule: a missing or null value gives nullopt or nullptr
// without an error, and only a value that is present is checked for its type.
std::optional<QString> string(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? std::optional(asString(*v, key)) : std::nullopt;
}

std::optional<long long> integer(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? std::optional(asInteger(*v, key)) : std::nullopt;
}

std::optional<double> number(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? std::optional(asNumber(*v, key)) : std::nullopt;
}

std::optional<double> fractional(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? std::optional(asFractional(*v, key)) : std::nullopt;
}

std::optional<bool> boolean(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? std::optional(asBoolean(*v, key)) : std::nullopt;
}

std::optional<Decimal> decimal(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? std::optional(asDecimal(*v, key)) : std::nullopt;
}

const Json* object(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? &asObject(*v, key) : nullptr;
}

const Json* array(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? &asArray(*v, key) : nullptr;
}

} // namespace strict

namespace lenient {

// Scalars become text; null, arrays and objects give nothing. Unsigned is tested before integer so
// that numbers above the signed 64-bit range keep their digits.
std::optional<QString> textOf(const Json& v)
{
    if (v.is_string())
        return qstr(v.get_ref<const std::string&>());
    if (v.is_number_float())
        return NumberText::qOfDouble(v.get<double>());
    if (v.is_number_unsigned())
        return QString::number(v.get<std::uint64_t>());
    if (v.is_number_integer())
        return QString::number(v.get<std::int64_t>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

std::optional<QString> string(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? textOf(*v) : std::nullopt;
}

std::optional<long long> integerOf(const Json& v)
{
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
            return std::nullopt; // would wrap to a negative value
        return static_cast<long long>(u);
    }
    if (v.is_number_integer())
        return static_cast<long long>(v.get<std::int64_t>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bound lies just under 2^63, about 9.22e18; converting a double beyond the range of
        // long long is undefined. Within it the fraction is cut toward zero, so -2.7 gives -2.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            return std::nullopt;
        return static_cast<long long>(d);
    }
    if (v.is_string()) {
        auto d = Decimal::parse(std::string_view(v.get_ref<const std::string&>()));
        if (!d)
            return std::nullopt;
        // Texts are cut toward zero as well, "12.9" to 12, but they saturate: "1e30" gives the
        // largest long long, while the number 1e30 gives nothing.
        return d->toLongLong();
    }
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    return std::nullopt;
}

std::optional<double> numberOf(const Json& v)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        auto d = Decimal::parse(std::string_view(v.get_ref<const std::string&>()));
        if (!d)
            return std::nullopt;
        return d->toDouble();
    }
    return std::nullopt;
}

std::optional<bool> booleanOf(const Json& v)
{
    if (v.is_boolean())
        return v.get<bool>();
    // Any number but zero is true, yet only four exact texts are read below: 2 is true, while "2"
    // and "TRUE" give nothing.
    if (v.is_number())
        return v.get<double>() != 0;
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "true" || s == "1")
            return true;
        if (s == "false" || s == "0")
            return false;
    }
    return std::nullopt;
}

std::optional<Decimal> decimalOf(const Json& v)
{
    if (v.is_number())
        return decimalOfNumber(v);
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        const auto b = s.find_first_not_of(" \t\r\n");
        const auto e = s.find_last_not_of(" \t\r\n");
        // Must be tested before the substr: for a blank text b is npos, and a substr from there
        // would throw. For " 12.5 " b is 1 and e is 4, which leaves the four characters "12.5".
        if (b == std::string::npos)
            return std::nullopt;
        return Decimal::parse(std::string_view(s).substr(b, e - b + 1));
    }
    return std::nullopt;
}

std::optional<long long> integer(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? integerOf(*v) : std::nullopt;
}

std::optional<double> number(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? numberOf(*v) : std::nullopt;
}

std::optional<bool> boolean(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? booleanOf(*v) : std::nullopt;
}

std::optional<Decimal> decimal(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    return v ? decimalOf(*v) : std::nullopt;
}

} // namespace lenient

// Stricter than lenient::integerOf but without exceptions: whole numbers in the signed 64-bit
// range and texts made up of one such number are read. Fractional numbers, 5.0 included, and
// booleans give nothing, so an id is never the product of rounding.
std::optional<long long> readId(const Json& obj, std::string_view key)
{
    const Json* v = present(obj, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return static_cast<long long>(u);
    }
    if (v->is_number_integer())
        return v->get<std::int64_t>();
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        long long out = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // from_chars stops at the first character it cannot use and still reports success, so the
        // end is compared too: "12a" stops at the a and is refused. A leading space or plus sign
        // and an overflow fail through ec.
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty())
            return out;
    }
    return std::nullopt;
}

// In the writers for optionals an empty value becomes JSON null, so the caller still has a value
// to store under the key.
Json jsonOf(const std::optional<QString>& v) { return v ? Json(sstr(*v)) : Json(nullptr); }
Json jsonOf(const QString& v) { return Json(sstr(v)); }
Json jsonOf(const std::optional<long long>& v) { return v ? Json(static_cast<std::int64_t>(*v)) : Json(nullptr); }
Json jsonOf(const std::optional<int>& v) { return v ? Json(*v) : Json(nullptr); }
Json jsonOf(const std::optional<bool>& v) { return v ? Json(*v) : Json(nullptr); }
Json jsonOf(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
Json jsonDouble(const Decimal& v) { return Json(v.toDouble()); }
Json jsonDouble(const std::optional<Decimal>& v) { return v ? jsonDouble(*v) : Json(nullptr); }

Json jsonNumber(const Decimal& v)
{
    // Goes by the value, where jsonOfKind goes by the scale: 12.00 is written as 12 here but as
    // 12.0 there. Whole values beyond 64 bits fall through to the double.
    if (v.isInteger()) {
        const Decimal s = v.stripped();
        if (s >= Decimal(std::numeric_limits<long long>::min()) && s <= Decimal(std::numeric_limits<long long>::max()))
            return Json(static_cast<std::int64_t>(s.toLongLong()));
    }
    return Json(v.toDouble());
}

// The text comes from toString, so trailing zeros are not kept: 12.50 is written as "12.5".
Json jsonText(const Decimal& v) { return Json(v.toString()); }
Json jsonText(const std::optional<Decimal>& v) { return v ? jsonText(*v) : Json(nullptr); }

} // namespace core
