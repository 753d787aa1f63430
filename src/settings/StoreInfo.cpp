/*
 * Converts the store record and its nested payment ways, cash registers, employees and
 * barcode-scale layout between JSON and typed members. A field table per record pairs a JSON key
 * with a member, and fromMap and toJson of that record walk the same table, so the two directions
 * cannot drift apart. Reading a store goes through its table, which hands the nested lists to
 * objectList and the scale layout to the Codec specialisation; writing takes the same path back
 * through listJson and toJson. An exception from a nested record leaves StoreInfo::fromMap too, so
 * a caller gets a whole store or none.
 */
#include "settings/StoreInfo.h"

#include "settings/RecordFields.h"

// The barcode-scale layout reads through a pointer (no map, no record).
template <>
struct core::fields::Codec<settings::BarcodeScaleConfig> {
    // The address passed on is never a null pointer, so here only a JSON null yields no record.
    // The specialisation has to stand before storeFields, because a template must be specialised
    // before the first use that would instantiate it.
    static std::optional<settings::BarcodeScaleConfig> read(const Json& v, std::string_view, const Options&)
    {
        return settings::BarcodeScaleConfig::fromMap(&v);
    }
    static Json write(const settings::BarcodeScaleConfig& v, const Options&) { return v.toJson(); }
};

namespace settings {

using core::Json;
namespace f = core::fields;

namespace {

// A list of a store's records; every element must be an object.
template <class T>
std::vector<T> objectList(const Json& v, std::string_view key)
{
    std::vector<T> out;
    for (const auto& e : core::strict::asArray(v, key)) {
        // The payment way, cash register and employee fromMap functions do not test the shape
        // themselves, so this is where a wrong element is stopped. With [{...}, 5] the first
        // element is already converted when the 5 throws, and the partial list is dropped with it.
        if (!e.is_object())
            throw core::JsonReadError("\"" + std::string(key) + "\": an element is not an object");
        out.push_back(T::fromMap(e));
    }
    return out;
}

template <class T>
Json listJson(const std::vector<T>& list)
{
    // Starting from an explicit array keeps an empty list as []; a default-constructed Json would
    // stay null when the loop adds nothing.
    Json a = Json::array();
    for (const auto& e : list)
        a.push_back(e.toJson());
    return a;
}

// Builds the table entry for a list member, with the element type taken from the member itself. T
// becomes StoreCashier for "cashiers" and StorePayway for "paywayList", although the latter is an
// optional vector. T needs a static fromMap(const Json&) and a toJson().
template <class R, class M>
auto listField(std::string_view key, M R::*m)
{
    using T = typename f::Member<M>::Value::value_type;
    return f::field(key, m).with(&objectList<T>, &listJson<T>);
}

const auto& paywayFields()
{
    using P = StorePayway;
    // Built on the first call and then shared by later ones. A new member needs its entry here, or
    // it is neither read nor written.
    static const auto table = f::table(
        f::field("id", &P::id), f::field("profileId", &P::profileId), f::field("otypeId", &P::otypeId),
        f::field("paywayId", &P::paywayId), f::field("paywayName", &P::paywayName),
        f::field("paywayType", &P::paywayType), f::field("atypeId", &P::atypeId),
        f::field("atypeFullname", &P::atypeFullname), f::field("payType", &P::payType),
        f::field("product", &P::product), f::field("content", &P::content));
    return table;
}

const auto& cashierFields()
{
    using C = StoreCashier;
    static const auto table = f::table(
        f::field("createTime", &C::createTime), f::field("deleted", &C::deleted), f::field("fullname", &C::fullname),
        f::field("id", &C::id), f::field("modifyTime", &C::modifyTime), f::field("otypeId", &C::otypeId),
        f::field("profileId", &C::profileId), f::field("stoped", &C::stoped), f::field("usercode", &C::usercode));
    return table;
}

const auto& etypeFields()
{
    using E = StoreEtype;
    static const auto table = f::table(
        f::field("etypeId", &E::etypeId), f::field("etypeName", &E::etypeName), f::field("id", &E::id),
        f::field("otypeId", &E::otypeId), f::field("profileId", &E::profileId), f::field("usercode", &E::usercode));
    return table;
}

// The required entries make a layout without one of them fail to read, so the defaults 0, 1, 2 and
// 2 in the class apply only to a record built in code, not to one read from JSON.
const auto& barcodeScaleFields()
{
    using B = BarcodeScaleConfig;
    // The four layout numbers are what a label is decoded by: none may be missing.
    static const auto table = f::table(
        f::field("createTime", &B::createTime), f::field("outputFormatType", &B::outputFormatType).required(),
        f::field("id", &B::id), f::field("updateTime", &B::updateTime), f::field("otypeId", &B::otypeId),
        f::field("profileId", &B::profileId), f::field("markDigit", &B::markDigit).required(),
        f::field("totalDigit", &B::totalDigit).required(), f::field("weightDigit", &B::weightDigit).required());
    return table;
}

// Keys the store record carries for the back end but the till never sets.
Json alwaysNull(const StoreInfo&) { return nullptr; }

// The top-level table, which ties the nested records in: three lists through listField and the
// scale layout through its Codec. "cashiers" and "etypeList" are plain vectors, while "paywayList"
// is optional and so can also be absent in the record. The category member is text, so one that
// arrived as a number is written back as text.
const auto& storeFields()
{
    using S = StoreInfo;
    static const auto table = f::table(
        f::field("crossCashBill", &S::crossCashBill),
        f::field("openStoreValuePassword", &S::openStoreValuePassword),
        f::field("payContent", &S::payContent),
        f::field("address", &S::address),
        f::field("btypeId", &S::btypeId),
        f::field("ownerId", &S::ownerId),
        f::field("btypeName", &S::btypeName),
        f::field("businessType", &S::businessType),
        listField("cashiers", &S::cashiers),
        f::field("city", &S::city),
        f::field("province", &S::province),
        f::field("closeTime", &S::closeTime),
        f::field("createTime", &S::createTime),
        f::field("deleted", &S::deleted),
        f::field("district", &S::district),
        f::field("fullname", &S::fullname),
        f::field("ktypeId", &S::ktypeId),
        f::field("ktypeName", &S::ktypeName),
        f::field("latitude", &S::latitude),
        f::field("longitude", &S::longitude),
        f::field("passwordType", &S::passwordType),
        f::field("memo", &S::memo),
        f::field("mobile", &S::mobile),
        f::field("mode", &S::mode),
        f::field("modifyTime", &S::modifyTime),
        f::custom<S>("multiAtypeIds", nullptr, &alwaysNull),
        f::custom<S>("multiAtypeNames", nullptr, &alwaysNull),
        f::custom<S>("multiAtypes", nullptr, &alwaysNull),
        // Some back ends send the category as a number.
        f::field("ocategory", &S::ocategory)
            .with([](const Json& v, std::string_view) { return fields::textOrDump(v); },
                  [](const QString& v) { return core::jsonOf(v); }),
        f::field("openTime", &S::openTime),
        f::field("otypeFullname", &S::otypeFullname),
        f::field("otypeId", &S::otypeId),
        f::field("profileId", &S::profileId),
        f::field("shopOwner", &S::shopOwner),
        f::field("stoped", &S::stoped),
        f::field("usercode", &S::usercode),
        f::field("noBarPtypeId", &S::noBarPtypeId),
        f::field("storedMoneyAtypeId", &S::storedMoneyAtypeId),
        f::field("storedMoneyAtypeName", &S::storedMoneyAtypeName),
        listField("etypeList", &S::etypeList),
        listField("paywayList", &S::paywayList),
        f::field("barcodeScaleConfig", &S::barcodeScaleConfig));
    return table;
}

} // namespace

// Does not check that the map is an object; for the lists of a store, objectList has done so
// before calling.
StorePayway StorePayway::fromMap(const Json& m) { return fields::readFresh<StorePayway>(paywayFields(), m); }
Json StorePayway::toJson() const { return f::write(paywayFields(), *this); }

StoreCashier StoreCashier::fromMap(const Json& m) { return fields::readFresh<StoreCashier>(cashierFields(), m); }
Json StoreCashier::toJson() const { return f::write(cashierFields(), *this); }

StoreEtype StoreEtype::fromMap(const Json& m) { return fields::readFresh<StoreEtype>(etypeFields(), m); }
Json StoreEtype::toJson() const { return f::write(etypeFields(), *this); }

// Tells "no layout" from "wrong layout". A null pointer or JSON null gives an empty optional, an
// array or a text throws, and {} passes the shape test but then fails on the required layout
// numbers.
std::optional<BarcodeScaleConfig> BarcodeScaleConfig::fromMap(const Json* m)
{
    if (!m || m->is_null())
        return std::nullopt;
    if (!m->is_object())
        throw core::JsonReadError("\"barcodeScaleConfig\": expected object");
    return fields::readFresh<BarcodeScaleConfig>(barcodeScaleFields(), *m);
}

// The four layout numbers are plain members and so have a value to write, which lets the output
// satisfy the required entries when it is read again.
Json BarcodeScaleConfig::toJson() const { return f::write(barcodeScaleFields(), *this); }

// Unlike the scale layout, a JSON null is an error here too: the return type has no way to say "no
// store", so the caller must test for absence first.
StoreInfo StoreInfo::fromMap(const Json& m)
{
    if (!m.is_object())
        throw core::JsonReadError("store: expected object");
    return fields::readFresh<StoreInfo>(storeFields(), m);
}

Json StoreInfo::toJson() const { return f::write(storeFields(), *this); }

} // namespace settings
