/*
 * Converts the points rules and their goods entries between JSON and records through two field
 * tables, each serving both reading and writing. ScoreConfiguration::read goes through fromJson,
 * which refuses a non-object and then has readFresh fill a new record from the table; toJson hands
 * the same table to f::write. Entries made with number() swap in scoreNumberOf and numberJson, so
 * their decimals keep the kind they came in.
 */
#include "settings/ScoreConfiguration.h"

#include "settings/RecordFields.h"

namespace settings {

using core::Json;
namespace f = core::fields;

namespace {

// A JSON number (integer or fractional) kept in its kind, so that the rules
// stored in the preferences are written back as the back end sent them (1.0
// stays 1.0, 1 stays 1); a text is refused.
core::Decimal scoreNumberOf(const Json& v, std::string_view key)
{
    if (!v.is_number())
        core::strict::typeError(key, "number", v);
    // Being a JSON number is not enough: a Json can hold an infinity or NaN, which has no decimal
    // form.
    auto d = core::decimalOfKind(v);
    if (!d)
        core::strict::typeError(key, "finite number", v);
    // Relies on typeError not returning, as d would be empty here otherwise.
    return *d;
}

Json numberJson(const core::Decimal& v) { return core::jsonOfKind(v); }

// Sets reader and writer as a pair; replacing just one would break the round trip of 1.0 against
// 1.
template <class R>
auto number(std::string_view key, std::optional<core::Decimal> R::*m)
{
    return f::field(key, m).with(&scoreNumberOf, &numberJson);
}

const auto& ptypeFields()
{
    using P = SsVipScoreConfigurationPtype;
    // Static because the caller gets a reference; the table is built on the first call and then
    // shared.
    static const auto table = f::table(
        f::field("id", &P::id), f::field("profileId", &P::profileId), f::field("createTime", &P::createTime),
        f::field("updateTime", &P::updateTime), f::field("ptypeClassId", &P::ptypeClassId),
        f::field("ptypeId", &P::ptypeId), f::field("skuId", &P::skuId), f::field("unitId", &P::unitId),
        f::field("scoreConfigurationId", &P::scoreConfigurationId), f::field("fullName", &P::fullName));
    return table;
}

const auto& scoreFields()
{
    using S = ScoreConfiguration;
    // The key strings are the stored names: changing one makes rules already stored read as
    // lacking that value.
    static const auto table = f::table(
        f::field("id", &S::id),
        f::field("profileId", &S::profileId),
        f::field("createTime", &S::createTime),
        f::field("updateTime", &S::updateTime),
        f::field("validityType", &S::validityType),
        number("validitySetType", &S::validitySetType),
        f::field("validitySetTime", &S::validitySetTime),
        f::field("validityDatailTime", &S::validityDatailTime),
        f::field("validityDatailType", &S::validityDatailType),
        f::field("protectionPeriodType", &S::protectionPeriodType),
        f::field("protectionPeriodTime", &S::protectionPeriodTime),
        f::field("discountingThresholdType", &S::discountingThresholdType),
        number("discountingThresholdNum", &S::discountingThresholdNum),
        f::field("discountingLimitType", &S::discountingLimitType),
        number("discountingLimitRmb", &S::discountingLimitRmb),
        number("discountingLimitPercent", &S::discountingLimitPercent),
        f::field("discountingProportion", &S::discountingProportion),
        number("discountingValue", &S::discountingValue),
        f::field("presentedType", &S::presentedType),
        number("presentedDay", &S::presentedDay),
        number("presentedMonth", &S::presentedMonth),
        f::field("presentedDirect", &S::presentedDirect),
        number("scoreAccrualType", &S::scoreAccrualType),
        f::field("ptypeFullName", &S::ptypeFullName),
        // No list and an empty list mean different rules: an absent list stays absent.
        f::field("ssVipScoreConfigurationPtype", &S::ssVipScoreConfigurationPtype).omitAbsent());
    return table;
}

} // namespace

SsVipScoreConfigurationPtype SsVipScoreConfigurationPtype::fromJson(const Json& m)
{
    // Needed because readFresh takes a non-object as a map without keys: an element such as 5
    // would become an entry with nothing set.
    if (!m.is_object())
        throw core::JsonReadError("\"ssVipScoreConfigurationPtype\": an element is not an object");
    return fields::readFresh<SsVipScoreConfigurationPtype>(ptypeFields(), m);
}

Json SsVipScoreConfigurationPtype::toJson() const { return f::write(ptypeFields(), *this); }

// Replaces the whole record, so a key missing from the map clears its old value. The assignment
// comes after the read, so a field that throws leaves the record as it was.
void ScoreConfiguration::fromJson(const Json& m)
{
    if (!m.is_object())
        throw core::JsonReadError("points rules: expected object");
    *this = fields::readFresh<ScoreConfiguration>(scoreFields(), m);
}

ScoreConfiguration ScoreConfiguration::read(const Json& map)
{
    ScoreConfiguration r;
    r.fromJson(map);
    return r;
}

Json ScoreConfiguration::toJson() const { return f::write(scoreFields(), *this); }

} // namespace settings
