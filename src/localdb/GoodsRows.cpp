/*
 * Moves goods records between three forms: JSON with camelCase keys, C++ structs, and SQL rows
 * with snake_case columns. Each struct has a static table pairing keys with members, and its
 * fromMap and toJson both go through that table, so reading and writing agree on the keys. On the
 * way to the database toJson's result goes through toRow; on the way back jsonOfRow rebuilds an
 * object that fromMap can read. SkuDO needs loops of its own, because its six slots lie flat in
 * the JSON under numbered keys.
 */
#include "localdb/GoodsRows.h"

#include "core/BaseTypeUtil.h"
#include "core/Fields.h"

#include <tuple>
#include <unordered_map>

namespace localdb {

namespace {

namespace f = core::fields;
using core::Json;

// The table is built on the first call and shared by later ones; C++ makes that first
// initialisation thread-safe. toRow derives column names from these keys, so a key added here
// needs its snake_case column in the table's definition: "costMode" goes with cost_mode. The
// member typeid_ carries an underscore because typeid is a C++ keyword; the key does not.
const auto& ptypeRowFields()
{
    static const auto table = f::table(
        f::field("id", &PtypeDO::id), f::field("profileId", &PtypeDO::profileId),
        f::field("typeid", &PtypeDO::typeid_), f::field("partypeid", &PtypeDO::partypeid),
        f::field("usercode", &PtypeDO::usercode), f::field("fullname", &PtypeDO::fullname),
        f::field("shortname", &PtypeDO::shortname), f::field("namepy", &PtypeDO::namepy),
        f::field("classed", &PtypeDO::classed), f::field("standard", &PtypeDO::standard),
        f::field("ptypeType", &PtypeDO::ptypeType), f::field("costMode", &PtypeDO::costMode),
        f::field("pcategory", &PtypeDO::pcategory), f::field("taxRate", &PtypeDO::taxRate),
        f::field("costPrice", &PtypeDO::costPrice), f::field("ktypeLimit", &PtypeDO::ktypeLimit),
        f::field("snenabled", &PtypeDO::snenabled), f::field("propenabled", &PtypeDO::propenabled),
        f::field("batchenabled", &PtypeDO::batchenabled), f::field("protectDays", &PtypeDO::protectDays),
        f::field("protectDaysUnit", &PtypeDO::protectDaysUnit), f::field("weight", &PtypeDO::weight),
        f::field("weightUnit", &PtypeDO::weightUnit), f::field("skuPrice", &PtypeDO::skuPrice),
        f::field("barcode", &PtypeDO::barcode), f::field("picUrl", &PtypeDO::picUrl));
    return table;
}

// One table serves both kinds of price row. Neither SQL table has columns for all of these keys,
// so the two narrower writers of PriceDO cut the result down before it becomes a row.
const auto& priceRowFields()
{
    static const auto table = f::table(
        f::field("id", &PriceDO::id), f::field("profileId", &PriceDO::profileId), f::field("skuId", &PriceDO::skuId),
        f::field("ptypeId", &PriceDO::ptypeId), f::field("unitId", &PriceDO::unitId),
        f::field("retailPrice", &PriceDO::retailPrice), f::field("salePrice", &PriceDO::salePrice),
        f::field("saleOtypeVipPrice", &PriceDO::saleOtypeVipPrice), f::field("xtypeId", &PriceDO::xtypeId));
    return table;
}

const auto& limitRowFields()
{
    static const auto table = f::table(f::field("id", &PtypeLimitDO::id), f::field("profileId", &PtypeLimitDO::profileId),
                                       f::field("ptypeId", &PtypeLimitDO::ptypeId),
                                       f::field("etypeId", &PtypeLimitDO::etypeId));
    return table;
}

const auto& stockRowFields()
{
    static const auto table = f::table(f::field("id", &StockDO::id), f::field("profileId", &StockDO::profileId),
                                       f::field("ktypeId", &StockDO::ktypeId), f::field("skuId", &StockDO::skuId),
                                       f::field("ptypeId", &StockDO::ptypeId), f::field("qty", &StockDO::qty));
    return table;
}

// A SKU is described in three parts, head, slot and tail, so that toJson can put the numbered slot
// keys between the other two, the order in which skuColumns declares the columns.
const auto& skuHeadFields()
{
    static const auto table = f::table(f::field("id", &SkuDO::id), f::field("profileId", &SkuDO::profileId),
                                       f::field("ptypeId", &SkuDO::ptypeId));
    return table;
}

// These keys carry no number: the same table serves all six slots, and slotKey adds the number
// outside it.
const auto& skuSlotFields()
{
    static const auto table = f::table(f::field("propId", &SkuDO::Slot::propId), f::field("propName", &SkuDO::Slot::propName),
                                       f::field("propvalueId", &SkuDO::Slot::propvalueId),
                                       f::field("propvalueName", &SkuDO::Slot::propvalueName));
    return table;
}

const auto& skuTailFields()
{
    static const auto table = f::table(f::field("picUrl", &SkuDO::picUrl), f::field("propNames", &SkuDO::propNames),
                                       f::field("propvalueNames", &SkuDO::propvalueNames));
    return table;
}

const auto& unitRowFields()
{
    static const auto table = f::table(f::field("id", &UnitDO::id), f::field("profileId", &UnitDO::profileId),
                                       f::field("ptypeId", &UnitDO::ptypeId), f::field("unitCode", &UnitDO::unitCode),
                                       f::field("unitName", &UnitDO::unitName), f::field("unitRate", &UnitDO::unitRate),
                                       f::field("ptypeWeight", &UnitDO::ptypeWeight));
    return table;
}

const auto& comboRowFields()
{
    static const auto table = f::table(
        f::field("id", &ComboDetailDO::id), f::field("profileId", &ComboDetailDO::profileId),
        f::field("comboId", &ComboDetailDO::comboId), f::field("skuId", &ComboDetailDO::skuId),
        f::field("ptypeId", &ComboDetailDO::ptypeId), f::field("unitId", &ComboDetailDO::unitId),
        f::field("qty", &ComboDetailDO::qty), f::field("price", &ComboDetailDO::price),
        f::field("total", &ComboDetailDO::total), f::field("gifted", &ComboDetailDO::gifted),
        f::field("scale", &ComboDetailDO::scale));
    return table;
}

const auto& barcodeRowFields()
{
    static const auto table = f::table(
        f::field("id", &FullBarcodeDO::id), f::field("profileId", &FullBarcodeDO::profileId),
        f::field("ptypeId", &FullBarcodeDO::ptypeId), f::field("skuId", &FullBarcodeDO::skuId),
        f::field("unitId", &FullBarcodeDO::unitId), f::field("fullbarcode", &FullBarcodeDO::fullbarcode),
        f::field("defaulted", &FullBarcodeDO::defaulted));
    return table;
}

const auto& xcodeRowFields()
{
    static const auto table = f::table(
        f::field("id", &XcodeDO::id), f::field("profileId", &XcodeDO::profileId), f::field("ptypeId", &XcodeDO::ptypeId),
        f::field("skuId", &XcodeDO::skuId), f::field("unitId", &XcodeDO::unitId), f::field("xcode", &XcodeDO::xcode),
        f::field("defaulted", &XcodeDO::defaulted), f::field("infoType", &XcodeDO::infoType));
    return table;
}

// A key here names a whole list of records, not a column, so the object written from this table is
// no input for toRow, which would turn each list into one JSON text.
const auto& allInfoFields()
{
    static const auto table = f::table(
        f::field("ptypeList", &PtypeAllInfo::ptypeList), f::field("skuList", &PtypeAllInfo::skuList),
        f::field("unitList", &PtypeAllInfo::unitList), f::field("priceList", &PtypeAllInfo::priceList),
        f::field("otypePriceList", &PtypeAllInfo::otypePriceList), f::field("stockList", &PtypeAllInfo::stockList),
        f::field("ptypeLimitList", &PtypeAllInfo::ptypeLimitList),
        f::field("comboDetailList", &PtypeAllInfo::comboDetailList),
        f::field("fullBarcodeList", &PtypeAllInfo::fullBarcodeList),
        f::field("ptypeXcodeList", &PtypeAllInfo::ptypeXcodeList));
    return table;
}

// A key of a SKU slot: "propId" and slot 2 give "propId2".
std::string slotKey(std::string_view key, int slot) { return std::string(key) + std::to_string(slot); }

// Works on its own copy, so the caller's object keeps its keys. Erasing a key that is not there
// changes nothing.
Json without(Json j, std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        j.erase(k);
    return j;
}

QVariant sqlValueOf(const Json& v)
{
    switch (v.type()) {
    // An invalid QVariant is bound as SQL NULL.
    case Json::value_t::null:
        return QVariant();
    case Json::value_t::boolean:
        return v.get<bool>() ? 1 : 0;
    // The JSON library keeps signed and unsigned integers apart: a parsed 5 is unsigned and a
    // parsed -5 is signed. Both cases are needed, or plain numbers would fall through to the text
    // branch.
    case Json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QVariant::fromValue<qulonglong>(v.get<std::uint64_t>());
    case Json::value_t::number_float:
        return v.get<double>();
    case Json::value_t::string:
        return core::qstr(v.get<std::string>());
    default:
        return QString::fromUtf8(core::dumpJson(v));
    }
}

} // namespace

// The way back from sqlValueOf, but not an exact mirror: SQLite has no boolean type, so a true
// stored as 1 comes back as the number 1, and a nested array stored as text comes back as a
// string.
Json jsonOfSqlValue(const QVariant& v)
{
    // Tested before the type, because a typed null would otherwise convert to 0 or to empty text
    // and lose the difference between absent and zero.
    if (v.isNull())
        return nullptr;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
        return static_cast<std::int64_t>(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return static_cast<std::uint64_t>(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool();
    // Text, and whatever other type a driver may hand out, goes through its string form.
    default:
        return core::sstr(v.toString());
    }
}

PtypeDO PtypeDO::fromMap(const Json& map) { return f::readNew<PtypeDO>(ptypeRowFields(), map, "ptype"); }
Json PtypeDO::toJson() const { return f::write(ptypeRowFields(), *this); }

PriceDO PriceDO::fromMap(const Json& map) { return f::readNew<PriceDO>(priceRowFields(), map, "price"); }
Json PriceDO::toJson() const { return f::write(priceRowFields(), *this); }
// toJson writes unset optionals as null keys, so leaving the store's fields unset is not enough:
// the keys must go, as ptype_price has no columns for them.
Json PriceDO::toPtypePriceJson() const { return without(toJson(), {"salePrice", "saleOtypeVipPrice", "xtypeId"}); }
// The counterpart for ptype_otype_price, which has no retail_price column.
Json PriceDO::toOtypePriceJson() const { return without(toJson(), {"retailPrice"}); }

PtypeLimitDO PtypeLimitDO::fromMap(const Json& map) { return f::readNew<PtypeLimitDO>(limitRowFields(), map, "ptypeLimit"); }
Json PtypeLimitDO::toJson() const { return f::write(limitRowFields(), *this); }

StockDO StockDO::fromMap(const Json& map) { return f::readNew<StockDO>(stockRowFields(), map, "stock"); }
Json StockDO::toJson() const { return f::write(stockRowFields(), *this); }

// Reads the head, then the six slots, then the tail, all from the same flat object. An error in
// any part leaves by exception, so no half-read SKU is returned.
SkuDO SkuDO::fromMap(const Json& map)
{
    SkuDO sku = f::readNew<SkuDO>(skuHeadFields(), map, "sku");
    for (int n = 1; n <= 6; ++n) {
        // The slot's keys are gathered under their plain names so that one field table can read
        // them. For n = 2, "propId2" becomes "propId" and lands in props[1]. A key missing from
        // the map stays missing here, which leaves the slot's default in place.
        Json slot = Json::object();
        for (const char* key : {"propId", "propName", "propvalueId", "propvalueName"}) {
            if (const Json* v = core::find(map, slotKey(key, n)))
                slot[key] = *v;
        }
        try {
            f::read(skuSlotFields(), slot, sku.props[n - 1]);
        } catch (const core::JsonReadError& e) {
            // The slot table knows just the plain key, so the error from it cannot tell which of
            // the six slots was wrong; the number is added here.
            throw core::JsonReadError(std::string(e.what()) + " (slot " + std::to_string(n) + ")");
        }
    }
    f::read(skuTailFields(), map, sku);
    return sku;
}

// Undoes the flattening of fromMap: props[1].propId is written as "propId2". All six slots are
// written, including those that still hold their defaults.
Json SkuDO::toJson() const
{
    Json j = f::write(skuHeadFields(), *this);
    for (int n = 1; n <= 6; ++n) {
        const Json slot = f::write(skuSlotFields(), props[n - 1]);
        for (auto it = slot.begin(); it != slot.end(); ++it)
            j[slotKey(it.key(), n)] = it.value();
    }
    // Adds to the object already begun, where write would start a new one and lose the head and
    // the slots.
    f::writeInto(skuTailFields(), *this, j);
    return j;
}

UnitDO UnitDO::fromMap(const Json& map) { return f::readNew<UnitDO>(unitRowFields(), map, "unit"); }
Json UnitDO::toJson() const { return f::write(unitRowFields(), *this); }

ComboDetailDO ComboDetailDO::fromMap(const Json& map) { return f::readNew<ComboDetailDO>(comboRowFields(), map, "comboDetail"); }
Json ComboDetailDO::toJson() const { return f::write(comboRowFields(), *this); }

FullBarcodeDO FullBarcodeDO::fromMap(const Json& map) { return f::readNew<FullBarcodeDO>(barcodeRowFields(), map, "fullBarcode"); }
Json FullBarcodeDO::toJson() const { return f::write(barcodeRowFields(), *this); }

XcodeDO XcodeDO::fromMap(const Json& map) { return f::readNew<XcodeDO>(xcodeRowFields(), map, "xcode"); }
Json XcodeDO::toJson() const { return f::write(xcodeRowFields(), *this); }

PtypeAllInfo PtypeAllInfo::fromMap(const Json& map) { return f::readNew<PtypeAllInfo>(allInfoFields(), map, "ptypeAllInfo"); }
Json PtypeAllInfo::toJson() const { return f::write(allInfoFields(), *this); }

QVariantMap toRow(const Json& object)
{
    QVariantMap row;
    // A value that is no object, null included, gives an empty row and not an error.
    if (!object.is_object())
        return row;
    // A download turns a million rows of a few dozen distinct keys: each key
    // is converted once (and its column name shared by every row).
    thread_local std::unordered_map<std::string, QString> columns;
    // The cache is thread_local, so it needs no lock, and it is never emptied: it grows with the
    // number of distinct keys, not of rows. Keys must therefore come from a fixed set of field
    // names, not from data.
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto column = columns.find(it.key());
        if (column == columns.end())
            column = columns
                         .emplace(it.key(), core::BaseTypeUtil::changeCamelCaseToUnderscoreCase(core::qstr(it.key())))
                         .first;
        // The map holds one value per column: if two keys turn into the same column name, the
        // later one replaces the earlier.
        row.insert(column->second, sqlValueOf(it.value()));
    }
    return row;
}

// Serves any query, not just whole tables: a column alias becomes a key in the same way, so it
// must be in snake_case for a record to find it.
Json jsonOfRow(const QVariantMap& row)
{
    // Begun as an object so that a row without columns gives {} and not null.
    Json j = Json::object();
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        j[core::sstr(core::BaseTypeUtil::changeUnderscoreCaseToCamelCase(it.key()))] = jsonOfSqlValue(it.value());
    return j;
}

} // namespace localdb
