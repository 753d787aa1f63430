/*
 * Turns promotions, with their strategies, stores and range entries, from JSON into records and
 * back. Each record type has one field table that ties keys to members, and both its reader and
 * its writer run over that table, so a key is spelled in one place. A list comes in through
 * listFromJson, which hands its elements to fromMap one by one, and goes out through listToJson
 * and toJson. The store ids break the symmetry: they are read from either of two keys but written
 * under one, so that a kept list can be read again.
 */
#include "model/promotion/BillPromotionInfoDto.h"

#include "core/Fields.h"

namespace model {

using core::Json;
namespace f = core::fields;

// ---- StrategyBean ----

namespace {

const auto& strategyFields()
{
    using S = StrategyBean;
    // The table is a local static, built on the first call and then shared by later reads and
    // writes. A member without a row here is neither read nor written.
    static const auto table = f::table(
        f::field("id", &S::id), f::field("profileId", &S::profileId), f::field("promotionId", &S::promotionId),
        f::field("strategyType", &S::strategyType).required(), f::field("rule", &S::rule).required(),
        f::field("createTime", &S::createTime), f::field("updateTime", &S::updateTime),
        f::field("rowIndex", &S::rowIndex));
    return table;
}

const auto& promotionStoreFields()
{
    using O = OtypeListBean;
    static const auto table = f::table(
        f::field("id", &O::id), f::field("profileId", &O::profileId), f::field("promotionId", &O::promotionId),
        f::field("filterId", &O::filterId), f::field("createTime", &O::createTime),
        f::field("updateTime", &O::updateTime), f::field("filterName", &O::filterName));
    return table;
}

const auto& memberKindFields()
{
    using R = BillPromotionInfoDtoRangValue;
    static const auto table = f::table(f::field("type", &R::type), f::field("value", &R::value));
    return table;
}

// Value is the member level class of this namespace, not a JSON value.
const auto& memberLevelFields()
{
    static const auto table = f::table(f::field("id", &Value::id), f::field("vipName", &Value::vipName),
                                       f::field("selected", &Value::selected));
    return table;
}

// An absent list of levels writes no key at all.
const auto& memberLevelRangeFields()
{
    using R = BillPromotionInfoDtoRangValueLevel;
    // omitAbsent keeps an absent list and an empty one apart: the first writes no "value" key, the
    // second an empty array.
    static const auto table = f::table(f::field("type", &R::type), f::field("value", &R::value).omitAbsent());
    return table;
}

} // namespace

StrategyBean StrategyBean::fromMap(const Json& map)
{
    // The closing true is what lets a null map through; the required rows then bind only a real
    // map.
    return f::readNew<StrategyBean>(strategyFields(), map, "strategy", true);
}

Json StrategyBean::toJson() const { return f::write(strategyFields(), *this); }

// ---- OtypeListBean ----

OtypeListBean OtypeListBean::fromMap(const Json& map)
{
    return f::readNew<OtypeListBean>(promotionStoreFields(), map, "promotion store", true);
}

Json OtypeListBean::toJson() const { return f::write(promotionStoreFields(), *this); }

// ---- range entries ----

BillPromotionInfoDtoRangValue BillPromotionInfoDtoRangValue::fromJson(const Json& map)
{
    return f::readNew<BillPromotionInfoDtoRangValue>(memberKindFields(), map, "range entry");
}

Json BillPromotionInfoDtoRangValue::toJson() const { return f::write(memberKindFields(), *this); }

Value Value::fromJson(const Json& map) { return f::readNew<Value>(memberLevelFields(), map, "member level"); }

Json Value::toJson() const { return f::write(memberLevelFields(), *this); }

BillPromotionInfoDtoRangValueLevel BillPromotionInfoDtoRangValueLevel::fromJson(const Json& map)
{
    // The label "range entry" is shared with the reader by member kind, so the label alone does
    // not tell the two apart.
    return f::readNew<BillPromotionInfoDtoRangValueLevel>(memberLevelRangeFields(), map, "range entry");
}

Json BillPromotionInfoDtoRangValueLevel::toJson() const { return f::write(memberLevelRangeFields(), *this); }

// ---- BillPromotionInfoDto ----

namespace {

// Store ids: each element turned into its text (a number into its digits,
// null into "null", a list or map into its JSON).
QStringList storeIds(const Json& v, std::string_view key)
{
    // The check has to come first: a loop over a JSON object would run too, and {"a":5} would pass
    // as the store id "5".
    core::strict::asArray(v, key);
    QStringList out;
    for (const Json& item : v) {
        // For example [12, null, [3]] gives "12", "null" and "[3]". No element is dropped, so the
        // result is as long as the array.
        if (item.is_null())
            out.push_back(QStringLiteral("null"));
        else
            out.push_back(core::lenient::textOf(item).value_or(core::qstr(item.dump())));
    }
    return out;
}

// The back end sends the store ids as "otypeIds"; the record writes them
// under this key, read only when "otypeIds" is absent.
constexpr char kKeptStoreIds[] = "filterIds";

// Fills the store ids from the kept key only while they are still unset, so its row must stand
// behind the one for "otypeIds". An empty "otypeIds" list counts as set and wins over the kept
// key.
void readKeptStoreIds(const Json* v, BillPromotionInfoDto& p)
{
    if (!p.otypeIds && v && !v->is_null())
        p.otypeIds = storeIds(*v, kKeptStoreIds);
}

Json writeStoreIds(const BillPromotionInfoDto& p)
{
    // Absent ids are written as null, which readKeptStoreIds skips on the way back.
    return p.otypeIds ? f::Codec<QStringList>::write(*p.otypeIds, {}) : Json(nullptr);
}

// A real number on the wire, whichever kind it is read from.
core::Decimal anyNumber(const Json& v, std::string_view key) { return *f::Codec<core::Decimal>::read(v, key, {}); }
// Going through a double makes the number real on the wire: 5 read as an integer is written as
// 5.0. Digits beyond a double's precision are lost.
Json realNumber(const core::Decimal& d) { return Json(d.toDouble()); }

// Written in the order the kept lists have; the required keys fail the
// promotion when missing.
const auto& promotionFields()
{
    using P = BillPromotionInfoDto;
    // "otypeIds" is read-only, so ids that came as "otypeIds" ["7"] go out once, as "filterIds"
    // ["7"], and read back to the same list. An unsent promotionType becomes -1 rather than 0,
    // because 0 is a real type, the special price.
    static const auto table = f::table(
        f::field("id", &P::id).required(), f::field("rangValue", &P::rangValue),
        f::field("priority", &P::priority).orElse(0), f::field("vipRights", &P::vipRights).required(),
        f::field("calIntegral", &P::calIntegral).required(), f::field("mode", &P::mode),
        f::field("fullname", &P::fullname), f::field("etypeId", &P::etypeId), f::field("etypeName", &P::etypeName),
        f::field("promotionType", &P::promotionType).orElse(-1),
        f::field("promotionTypeName", &P::promotionTypeName), f::field("rangType", &P::rangType),
        f::field("startDate", &P::startDate).required(), f::field("endDate", &P::endDate).required(),
        f::field("state", &P::state), f::field("startTime", &P::startTime), f::field("endTime", &P::endTime),
        f::field("deleted", &P::deleted), f::field("stoped", &P::stoped), f::field("createTime", &P::createTime),
        f::field("updateTime", &P::updateTime),
        f::field("otypeIds", &P::otypeIds).readOnly().with(storeIds, nullptr),
        f::custom<P>(kKeptStoreIds, readKeptStoreIds, writeStoreIds), f::field("filterNames", &P::filterNames),
        f::field("profileId", &P::profileId), f::field("strategy", &P::strategy),
        f::field("filterTypesList", &P::filterTypesList).orElse(std::vector<OtypeListBean>{}),
        f::field("promotionRangeDate", &P::promotionRangeDate),
        f::field("preferentialTotal", &P::preferentialTotal).with(anyNumber, realNumber),
        f::field("ptypeList", &P::ptypeList), f::field("giftPtypeList", &P::giftPtypeList),
        f::field("joinOrder", &P::joinOrder).required());
    return table;
}

} // namespace

BillPromotionInfoDto BillPromotionInfoDto::fromMap(const Json& map)
{
    BillPromotionInfoDto p = f::readNew<BillPromotionInfoDto>(promotionFields(), map, "promotion", true);
    // After reading a map the store ids are always set, if only to an empty list, which is then
    // written as an array. Only a null map leaves them absent.
    if (!map.is_null() && !p.otypeIds)
        p.otypeIds.emplace();
    return p;
}

Json BillPromotionInfoDto::toJson() const { return f::write(promotionFields(), *this); }

std::vector<BillPromotionInfoDto> BillPromotionInfoDto::listFromJson(const Json& list)
{
    std::vector<BillPromotionInfoDto> out;
    if (list.is_null())
        return out;
    if (!list.is_array())
        throw core::JsonReadError("promotion list: expected array, got " + std::string(list.type_name()));
    out.reserve(list.size());
    // A null element gives a default promotion with an empty id and type -1. An element that
    // throws ends the whole read, so the caller gets no partial list.
    for (const Json& item : list)
        out.push_back(fromMap(item));
    return out;
}

Json BillPromotionInfoDto::listToJson(const std::vector<BillPromotionInfoDto>& items)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null, the
    // value of a default Json.
    Json a = Json::array();
    for (const BillPromotionInfoDto& p : items)
        a.push_back(p.toJson());
    return a;
}

} // namespace model
