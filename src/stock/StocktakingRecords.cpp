/*
 * Maps the stocktaking records to JSON and back, and builds the goods queries made from
 * stocktaking rows. Each record has one field table that pairs JSON keys with members, and
 * `fromJson` and `toJson` both run over it, so a key is spelled the same in both directions. The
 * helpers at the top decide how strict a field is: some turn unusable input into no value, others
 * fail the whole record. The tables are built on first use and shared from then on, and
 * `registerJsonConvertRecords` makes the record types known to the model's converter.
 */
#include "stock/StocktakingRecords.h"

#include "core/Fields.h"

#include <cmath>
#include <mutex>

namespace stock {

using core::Decimal;
using core::Json;
namespace f = core::fields;
using model::converted;

namespace {

// A quantity or a price: a number as it came, a numeric text as its value;
// anything else gives none after the converter's debug line.
std::optional<Decimal> decimalOfValue(const Json& v)
{
    // Numbers are handled first, so the text parser and the general converter below see only the
    // other kinds of value.
    if (v.is_number())
        return core::decimalOfKind(v);
    // A text such as "2.50" becomes a decimal without passing through a double, which could not
    // hold every decimal fraction exactly. A text that does not parse is not refused here but goes
    // on to the converter.
    if (v.is_string()) {
        if (auto d = Decimal::parse(v.get_ref<const std::string&>()))
            return d;
    }
    // Reached by unparsable texts and by values that are neither number nor text. Whatever the
    // converter makes of them, only a finite double becomes a decimal; NaN and infinity end as no
    // value.
    const std::optional<double> d = model::convertValue<double>(v);
    if (d && std::isfinite(*d))
        return Decimal::fromDouble(*d);
    return std::nullopt;
}

// Field for a count that may be missing. The member is an optional, so "no count" stays apart from
// a count of zero. It shares its reader with `price` but also sets `fractional()`, which `price`
// does not.
template <class R>
auto quantity(std::string_view key, std::optional<Decimal> R::*member)
{
    return f::field(key, member).convertedBy(&decimalOfValue).fractional();
}

// Field for a plain decimal. The member has no state for "absent", so code that must tell a
// missing amount from zero needs `quantity` and an optional member instead.
template <class R>
auto price(std::string_view key, Decimal R::*member)
{
    return f::field(key, member).convertedBy(&decimalOfValue);
}

// No converter is attached, so the member keeps the JSON value in the kind it came in: number,
// text, null, list or object. Code that reads such a member has to convert it itself, as
// `ofScanHits` does with `snno`.
template <class R>
auto raw(std::string_view key, Json R::*member)
{
    return f::field(key, member);
}

// A list of raw values: anything but a list fails the record.
template <class R>
auto rawList(std::string_view key, std::vector<Json> R::*member)
{
    // Only the list is checked; its elements stay JSON values of any kind, unlike those of
    // `recordList`, which must be objects.
    return f::field(key, member);
}

// A list of records: anything but a list, or an element that is no object,
// fails the record (no partial record is handed on).
template <class T>
std::vector<T> recordListOf(const Json& v, std::string_view key)
{
    // Checked before the loop, because a JSON object can be walked like a list and would otherwise
    // pass its values off as elements.
    core::strict::asArray(v, key);
    std::vector<T> out;
    out.reserve(v.size());
    for (const Json& item : v) {
        // This test cannot be left to `T::fromJson`: `readRecord` answers a value that is no
        // object with a record of defaults, so a stray null in the list would become an empty row.
        if (!item.is_object())
            core::strict::typeError(key, model::JsonConvertName<T>::value, item);
        out.push_back(T::fromJson(item));
    }
    return out;
}

// The reader gets the key along with the value, so a type error can name the field it came from.
// `T` follows from the member's element type, so a table entry needs only the key and the member.
template <class R, class T>
auto recordList(std::string_view key, std::vector<T> R::*member)
{
    return f::field(key, member).with(&recordListOf<T>, nullptr);
}

// Fixes the element type to the serial number record. Only the tables of `StockCheckInfoEntity`
// use it; the other two goods records keep their serial lists as raw JSON.
template <class R>
auto snList(std::string_view key, std::vector<StockCheckInfoMySnList> R::*member)
{
    return recordList(key, member);
}

// A list of texts, each element converted to its text; anything but a list,
// or an element that does not convert, fails the record.
QStringList textListOf(const Json& v, std::string_view key)
{
    core::strict::asArray(v, key);
    QStringList out;
    for (const Json& item : v) {
        auto text = model::convertValue<QString>(item);
        // One element without a text fails the whole list instead of being skipped. `ptypeIds` and
        // `skuIds` are filled in step, so leaving one out would shift the later entries of that
        // list against the other.
        if (!text)
            core::strict::typeError(key, "text", item);
        out.push_back(*text);
    }
    return out;
}

// Used for the id lists of the goods query; the key is passed on to `textListOf` for its error
// messages.
template <class R>
auto textList(std::string_view key, QStringList R::*member)
{
    return f::field(key, member).with(&textListOf, nullptr);
}

// A nested record: an object through its own reader, anything else none.
template <class T>
std::optional<T> nestedOf(const Json& v)
{
    // Milder than `recordListOf`: a nested value of the wrong kind counts as missing and does not
    // fail the outer record.
    if (!v.is_object())
        return std::nullopt;
    return T::fromJson(v);
}

// `Member<M>::Value` gives the record type behind the member, so the right `nestedOf` is picked
// from the member alone and the tables never name the nested type.
template <class R, class M>
auto nested(std::string_view key, M R::*member)
{
    using T = typename f::Member<M>::Value;
    return f::field(key, member).convertedBy(&nestedOf<T>);
}

// A reader of these records: anything but an object gives the defaults.
template <class R, class Table>
R readRecord(const Table& table, const Json& map)
{
    // Starts from the record's own member defaults. Null, a list or a plain value leaves it
    // untouched, so a caller that must tell a bad answer from an empty one has to look at the JSON
    // before reading it.
    R r;
    if (map.is_object())
        f::read(table, map, r);
    return r;
}

// The table is a local static: the first call builds it, C++ makes that happen once even with
// several threads, and later reads and writes share it. The field functions below all follow this
// pattern. Renaming a key in a table changes both what is read and what is sent.
const auto& stockCheckInfoMySnListFields()
{
    using R = StockCheckInfoMySnList;
    // `batchPrice` is the only decimal here. The two dates and the detail and profile ids stay
    // raw, while the date texts `proDateStr` and `expDateStr` are converted.
    static const auto table = f::table(converted("id", &R::id), converted("batchNo", &R::batchNo),
        converted("batchId", &R::batchId), raw("detailId", &R::detailId), converted("snno", &R::snno),
        converted("sn1", &R::sn1), converted("sn2", &R::sn2), converted("sn3", &R::sn3), converted("memo", &R::memo),
        raw("profileId", &R::profileId), raw("produceDate", &R::produceDate), raw("expireDate", &R::expireDate),
        converted("proDateStr", &R::proDateStr), converted("expDateStr", &R::expDateStr),
        converted("ptypeId", &R::ptypeId), converted("skuId", &R::skuId), price("batchPrice", &R::batchPrice));
    return table;
}

// The goods row that the choice, the unsent counts and the queries work with. `countText` has no
// entry in this table, so it is neither read nor written, and `copy()`, which goes through JSON,
// returns a row without the original's count text. A member added to the record needs an entry
// here to survive that copy.
const auto& stockCheckInfoEntityFields()
{
    using R = StockCheckInfoEntity;
    // Keys differ by letter case alone in places: `shortname` and `shortName`, `snenabled` and
    // `snEnabled`, `propValueName1` and `propvalueName1` are separate fields. The batch, batch
    // life, stock and check counts are optional decimals, but `adjustQty` stays raw. Both serial
    // lists are read into records, so one element that is no object fails the whole row.
    static const auto table = f::table(converted("index", &R::index), converted("ptypeId", &R::ptypeId),
        raw("picUrl", &R::picUrl), converted("usercode", &R::usercode), raw("pFullname", &R::pFullname),
        raw("shortname", &R::shortname), raw("brandName", &R::brandName), converted("standard", &R::standard),
        converted("ptypeType", &R::ptypeType), converted("unitName", &R::unitName),
        converted("subUnitName", &R::subUnitName), raw("ptypeMemo", &R::ptypeMemo), raw("fullbarcode", &R::fullbarcode),
        converted("skuId", &R::skuId), raw("xcode", &R::xcode), raw("taxRate", &R::taxRate),
        price("skuPrice", &R::skuPrice), raw("pcategory", &R::pcategory),
        converted("industryCategory", &R::industryCategory), raw("parName1", &R::parName1),
        raw("parName2", &R::parName2), raw("parName3", &R::parName3), raw("parName4", &R::parName4),
        raw("parName5", &R::parName5), raw("ptypeWeight", &R::ptypeWeight), raw("unitRelation", &R::unitRelation),
        raw("picUrls", &R::picUrls), converted("skuName", &R::skuName), converted("propNames", &R::propNames),
        converted("propValues", &R::propValues), raw("propValueName1", &R::propValueName1),
        raw("propValueName2", &R::propValueName2), converted("batchno", &R::batchno),
        converted("produceDate", &R::produceDate), converted("expireDate", &R::expireDate),
        raw("defProduceDate", &R::defProduceDate), raw("defExpireDate", &R::defExpireDate),
        raw("customHead01", &R::customHead01), raw("customHead02", &R::customHead02),
        raw("customHead03", &R::customHead03), raw("customHead04", &R::customHead04),
        raw("customHead05", &R::customHead05), raw("customHead06", &R::customHead06),
        raw("customHead07", &R::customHead07), raw("customHead08", &R::customHead08),
        raw("customHead09", &R::customHead09), raw("customHead10", &R::customHead10),
        raw("customHead11", &R::customHead11), raw("customHead12", &R::customHead12),
        raw("customHead13", &R::customHead13), raw("customHead14", &R::customHead14), raw("subUnit", &R::subUnit),
        raw("subQty", &R::subQty), raw("subInQty", &R::subInQty), raw("subOutQty", &R::subOutQty),
        raw("subInOutQty", &R::subInOutQty), raw("subInStockQty", &R::subInStockQty),
        raw("subInOutPercent", &R::subInOutPercent), raw("subDiffQty", &R::subDiffQty),
        converted("hasPerm", &R::hasPerm), raw("baseUnitName", &R::baseUnitName), converted("unitxqty", &R::unitxqty),
        raw("ptypeUnits", &R::ptypeUnits), snList("mySnList", &R::mySnList), snList("checkSnList", &R::checkSnList),
        converted("snnoStrButton", &R::snnoStrButton), converted("unitCode", &R::unitCode),
        raw("unitRate", &R::unitRate), converted("unitId", &R::unitId), converted("detailId", &R::detailId),
        converted("stockCheckId", &R::stockCheckId), price("batchPrice", &R::batchPrice),
        quantity("batchQty", &R::batchQty), quantity("batchLifeQty", &R::batchLifeQty),
        price("stockPrice", &R::stockPrice), converted("id", &R::id), raw("profileId", &R::profileId),
        converted("fullname", &R::fullname), raw("shortName", &R::shortName), raw("namePy", &R::namePy),
        raw("classed", &R::classed), raw("stoped", &R::stoped), raw("deleted", &R::deleted),
        raw("rowindex", &R::rowindex), converted("barcode", &R::barcode), converted("ptypeArea", &R::ptypeArea),
        raw("memo", &R::memo), raw("createType", &R::createType), converted("costMode", &R::costMode),
        raw("taxNumber", &R::taxNumber), price("costPrice", &R::costPrice), raw("supplyInfo", &R::supplyInfo),
        raw("brandId", &R::brandId), raw("ktypeLimit", &R::ktypeLimit), converted("snenabled", &R::snenabled),
        converted("snEnabled", &R::snEnabled), converted("propenabled", &R::propenabled),
        converted("batchenabled", &R::batchenabled), converted("protectDays", &R::protectDays),
        converted("protectDaysUnit", &R::protectDaysUnit), raw("protectWarndays", &R::protectWarndays),
        raw("weight", &R::weight), raw("weightUnit", &R::weightUnit), raw("lithiumBattery", &R::lithiumBattery),
        raw("solid", &R::solid), raw("difficultyLevel", &R::difficultyLevel), raw("weighted", &R::weighted),
        raw("retailDefaultUnit", &R::retailDefaultUnit), raw("saleDefaultUnit", &R::saleDefaultUnit),
        raw("purchaseDefaultUnit", &R::purchaseDefaultUnit), raw("stockDefaultUnit", &R::stockDefaultUnit),
        raw("ptypeLength", &R::ptypeLength), raw("ptypeWidth", &R::ptypeWidth), raw("ptypeHeight", &R::ptypeHeight),
        raw("lengthUnit", &R::lengthUnit), raw("createTime", &R::createTime), raw("updateTime", &R::updateTime),
        converted("batchlifeId", &R::batchlifeId), quantity("stockQty", &R::stockQty),
        converted("stockSubQty", &R::stockSubQty), quantity("checkQty", &R::checkQty),
        raw("checkSubQty", &R::checkSubQty), raw("adjustQty", &R::adjustQty), raw("adjustSubQty", &R::adjustSubQty),
        converted("checkTypeStr", &R::checkTypeStr), converted("checkTime", &R::checkTime),
        converted("checked", &R::checked), converted("subChecked", &R::subChecked),
        converted("propvalueName1", &R::propvalueName1), converted("propvalueName2", &R::propvalueName2),
        converted("propvalueName3", &R::propvalueName3), converted("propvalueName4", &R::propvalueName4),
        converted("propvalueName5", &R::propvalueName5), converted("propvalueName6", &R::propvalueName6),
        converted("propvalueAll", &R::propvalueAll), converted("proDateStr", &R::proDateStr),
        converted("expDateStr", &R::expDateStr), converted("selectchecked", &R::selectchecked), raw("snno", &R::snno),
        converted("costId", &R::costId), raw("positionStrText", &R::positionStrText),
        raw("positionList", &R::positionList), raw("inoutId", &R::inoutId));
    return table;
}

// The goods row as a new stocktaking carries it. Its keys largely repeat those of
// `StockCheckInfoEntity`, but the kinds differ, so an entry cannot simply be copied from one table
// to the other.
const auto& stockCreateCheckPtypesFields()
{
    using R = StockCreateCheckPtypes;
    // `batchQty`, `stockQty`, `checkQty` and `adjustQty` go through the general converter here,
    // not through `quantity`, and `stockPrice` stays raw. `mySnList` must be a list, while
    // `checkSnList` takes any value. Of the six property value names, the first two are converted
    // and the other four are kept as they came. `detailId` and `stockCheckId` are raw as well.
    static const auto table = f::table(converted("ptypeId", &R::ptypeId), converted("picUrl", &R::picUrl),
        converted("usercode", &R::usercode), raw("pFullname", &R::pFullname), raw("shortname", &R::shortname),
        raw("brandName", &R::brandName), converted("standard", &R::standard), converted("ptypeType", &R::ptypeType),
        converted("unitName", &R::unitName), converted("subUnitName", &R::subUnitName), raw("ptypeMemo", &R::ptypeMemo),
        raw("fullbarcode", &R::fullbarcode), converted("skuId", &R::skuId), converted("xcode", &R::xcode),
        raw("taxRate", &R::taxRate), price("skuPrice", &R::skuPrice), raw("pcategory", &R::pcategory),
        converted("industryCategory", &R::industryCategory), raw("parName1", &R::parName1),
        raw("parName2", &R::parName2), raw("parName3", &R::parName3), raw("parName4", &R::parName4),
        raw("parName5", &R::parName5), raw("ptypeWeight", &R::ptypeWeight), raw("unitRelation", &R::unitRelation),
        raw("picUrls", &R::picUrls), converted("skuName", &R::skuName), converted("propNames", &R::propNames),
        converted("propValues", &R::propValues), raw("propValueName1", &R::propValueName1),
        raw("propValueName2", &R::propValueName2), raw("batchno", &R::batchno), raw("produceDate", &R::produceDate),
        raw("expireDate", &R::expireDate), raw("defProduceDate", &R::defProduceDate),
        raw("defExpireDate", &R::defExpireDate), raw("customHead01", &R::customHead01),
        raw("customHead02", &R::customHead02), raw("customHead03", &R::customHead03),
        raw("customHead04", &R::customHead04), raw("customHead05", &R::customHead05),
        raw("customHead06", &R::customHead06), raw("customHead07", &R::customHead07),
        raw("customHead08", &R::customHead08), raw("customHead09", &R::customHead09),
        raw("customHead10", &R::customHead10), raw("customHead11", &R::customHead11),
        raw("customHead12", &R::customHead12), raw("customHead13", &R::customHead13),
        raw("customHead14", &R::customHead14), raw("subUnit", &R::subUnit), raw("subQty", &R::subQty),
        raw("subInQty", &R::subInQty), raw("subOutQty", &R::subOutQty), raw("subInOutQty", &R::subInOutQty),
        raw("subInStockQty", &R::subInStockQty), raw("subInOutPercent", &R::subInOutPercent),
        raw("subDiffQty", &R::subDiffQty), converted("hasPerm", &R::hasPerm), raw("baseUnitName", &R::baseUnitName),
        converted("unitxqty", &R::unitxqty), raw("ptypeUnits", &R::ptypeUnits), rawList("mySnList", &R::mySnList),
        raw("checkSnList", &R::checkSnList), converted("snnoStrButton", &R::snnoStrButton),
        converted("unitCode", &R::unitCode), raw("unitRate", &R::unitRate), converted("unitId", &R::unitId),
        raw("detailId", &R::detailId), raw("stockCheckId", &R::stockCheckId), price("batchPrice", &R::batchPrice),
        converted("batchQty", &R::batchQty), raw("batchLifeQty", &R::batchLifeQty), raw("stockPrice", &R::stockPrice),
        converted("id", &R::id), raw("profileId", &R::profileId), converted("fullname", &R::fullname),
        raw("shortName", &R::shortName), raw("namePy", &R::namePy), raw("classed", &R::classed),
        raw("stoped", &R::stoped), raw("deleted", &R::deleted), converted("rowindex", &R::rowindex),
        converted("barcode", &R::barcode), converted("ptypeArea", &R::ptypeArea), raw("memo", &R::memo),
        raw("createType", &R::createType), converted("costMode", &R::costMode), raw("taxNumber", &R::taxNumber),
        price("costPrice", &R::costPrice), raw("supplyInfo", &R::supplyInfo), raw("brandId", &R::brandId),
        raw("ktypeLimit", &R::ktypeLimit), converted("snenabled", &R::snenabled),
        converted("propenabled", &R::propenabled), converted("batchenabled", &R::batchenabled),
        converted("protectDays", &R::protectDays), converted("protectDaysUnit", &R::protectDaysUnit),
        raw("protectWarndays", &R::protectWarndays), raw("weight", &R::weight), raw("weightUnit", &R::weightUnit),
        raw("lithiumBattery", &R::lithiumBattery), raw("solid", &R::solid), raw("difficultyLevel", &R::difficultyLevel),
        raw("weighted", &R::weighted), raw("retailDefaultUnit", &R::retailDefaultUnit),
        raw("saleDefaultUnit", &R::saleDefaultUnit), raw("purchaseDefaultUnit", &R::purchaseDefaultUnit),
        raw("stockDefaultUnit", &R::stockDefaultUnit), raw("ptypeLength", &R::ptypeLength),
        raw("ptypeWidth", &R::ptypeWidth), raw("ptypeHeight", &R::ptypeHeight), raw("lengthUnit", &R::lengthUnit),
        raw("createTime", &R::createTime), raw("updateTime", &R::updateTime), converted("batchlifeId", &R::batchlifeId),
        converted("stockQty", &R::stockQty), converted("stockSubQty", &R::stockSubQty),
        converted("checkQty", &R::checkQty), raw("checkSubQty", &R::checkSubQty), converted("adjustQty", &R::adjustQty),
        raw("adjustSubQty", &R::adjustSubQty), converted("checkTypeStr", &R::checkTypeStr),
        converted("checkTime", &R::checkTime), converted("checked", &R::checked),
        converted("subChecked", &R::subChecked), converted("propvalueName1", &R::propvalueName1),
        converted("propvalueName2", &R::propvalueName2), raw("propvalueName3", &R::propvalueName3),
        raw("propvalueName4", &R::propvalueName4), raw("propvalueName5", &R::propvalueName5),
        raw("propvalueName6", &R::propvalueName6), converted("propvalueAll", &R::propvalueAll),
        converted("proDateStr", &R::proDateStr), converted("expDateStr", &R::expDateStr),
        converted("selectchecked", &R::selectchecked), raw("snno", &R::snno), converted("costId", &R::costId),
        raw("positionStrText", &R::positionStrText), raw("positionList", &R::positionList),
        raw("inoutId", &R::inoutId));
    return table;
}

// The goods row inside the `repeatDetails` of a result. It is a third variant of the same key set
// with its own choice of converted and raw fields.
const auto& stockCheckResultRepeatDetailsFields()
{
    using R = StockCheckResultRepeatDetails;
    // Here `ptypeId`, `costPrice`, `checkQty` and `adjustQty` stay raw, while `detailId`,
    // `stockCheckId` and `batchLifeQty` are converted. Both serial lists must be lists, with
    // elements of any kind. Comparing these rows with a `StockCheckInfoEntity` therefore means
    // converting the raw fields first.
    static const auto table = f::table(raw("ptypeId", &R::ptypeId), converted("picUrl", &R::picUrl),
        converted("usercode", &R::usercode), raw("pFullname", &R::pFullname), raw("shortname", &R::shortname),
        raw("brandName", &R::brandName), converted("standard", &R::standard), converted("ptypeType", &R::ptypeType),
        converted("unitName", &R::unitName), raw("subUnitName", &R::subUnitName), raw("ptypeMemo", &R::ptypeMemo),
        raw("fullbarcode", &R::fullbarcode), converted("skuId", &R::skuId), converted("xcode", &R::xcode),
        raw("taxRate", &R::taxRate), price("skuPrice", &R::skuPrice), raw("pcategory", &R::pcategory),
        raw("industryCategory", &R::industryCategory), raw("parName1", &R::parName1), raw("parName2", &R::parName2),
        raw("parName3", &R::parName3), raw("parName4", &R::parName4), raw("parName5", &R::parName5),
        raw("ptypeWeight", &R::ptypeWeight), raw("unitRelation", &R::unitRelation), raw("picUrls", &R::picUrls),
        converted("skuName", &R::skuName), converted("propNames", &R::propNames),
        converted("propValues", &R::propValues), raw("propValueName1", &R::propValueName1),
        raw("propValueName2", &R::propValueName2), converted("batchno", &R::batchno),
        raw("produceDate", &R::produceDate), raw("expireDate", &R::expireDate),
        raw("defProduceDate", &R::defProduceDate), raw("defExpireDate", &R::defExpireDate),
        raw("customHead01", &R::customHead01), raw("customHead02", &R::customHead02),
        raw("customHead03", &R::customHead03), raw("customHead04", &R::customHead04),
        raw("customHead05", &R::customHead05), raw("customHead06", &R::customHead06),
        raw("customHead07", &R::customHead07), raw("customHead08", &R::customHead08),
        raw("customHead09", &R::customHead09), raw("customHead10", &R::customHead10),
        raw("customHead11", &R::customHead11), raw("customHead12", &R::customHead12),
        raw("customHead13", &R::customHead13), raw("customHead14", &R::customHead14), raw("subUnit", &R::subUnit),
        raw("subQty", &R::subQty), raw("subInQty", &R::subInQty), raw("subOutQty", &R::subOutQty),
        raw("subInOutQty", &R::subInOutQty), raw("subInStockQty", &R::subInStockQty),
        raw("subInOutPercent", &R::subInOutPercent), raw("subDiffQty", &R::subDiffQty),
        converted("hasPerm", &R::hasPerm), raw("baseUnitName", &R::baseUnitName), converted("unitxqty", &R::unitxqty),
        raw("ptypeUnits", &R::ptypeUnits), rawList("mySnList", &R::mySnList), rawList("checkSnList", &R::checkSnList),
        converted("snnoStrButton", &R::snnoStrButton), converted("unitCode", &R::unitCode),
        raw("unitRate", &R::unitRate), converted("unitId", &R::unitId), converted("detailId", &R::detailId),
        converted("stockCheckId", &R::stockCheckId), price("batchPrice", &R::batchPrice),
        converted("batchQty", &R::batchQty), converted("batchLifeQty", &R::batchLifeQty),
        raw("stockPrice", &R::stockPrice), converted("id", &R::id), raw("profileId", &R::profileId),
        converted("fullname", &R::fullname), raw("shortName", &R::shortName), raw("namePy", &R::namePy),
        raw("classed", &R::classed), raw("stoped", &R::stoped), raw("deleted", &R::deleted),
        raw("rowindex", &R::rowindex), converted("barcode", &R::barcode), converted("ptypeArea", &R::ptypeArea),
        raw("memo", &R::memo), raw("createType", &R::createType), converted("costMode", &R::costMode),
        raw("taxNumber", &R::taxNumber), raw("costPrice", &R::costPrice), raw("supplyInfo", &R::supplyInfo),
        raw("brandId", &R::brandId), raw("ktypeLimit", &R::ktypeLimit), converted("snenabled", &R::snenabled),
        converted("propenabled", &R::propenabled), converted("batchenabled", &R::batchenabled),
        converted("protectDays", &R::protectDays), converted("protectDaysUnit", &R::protectDaysUnit),
        raw("protectWarndays", &R::protectWarndays), raw("weight", &R::weight), raw("weightUnit", &R::weightUnit),
        raw("lithiumBattery", &R::lithiumBattery), raw("solid", &R::solid), raw("difficultyLevel", &R::difficultyLevel),
        raw("weighted", &R::weighted), raw("retailDefaultUnit", &R::retailDefaultUnit),
        raw("saleDefaultUnit", &R::saleDefaultUnit), raw("purchaseDefaultUnit", &R::purchaseDefaultUnit),
        raw("stockDefaultUnit", &R::stockDefaultUnit), raw("ptypeLength", &R::ptypeLength),
        raw("ptypeWidth", &R::ptypeWidth), raw("ptypeHeight", &R::ptypeHeight), raw("lengthUnit", &R::lengthUnit),
        raw("createTime", &R::createTime), raw("updateTime", &R::updateTime), converted("batchlifeId", &R::batchlifeId),
        converted("stockQty", &R::stockQty), converted("stockSubQty", &R::stockSubQty), raw("checkQty", &R::checkQty),
        raw("checkSubQty", &R::checkSubQty), raw("adjustQty", &R::adjustQty), raw("adjustSubQty", &R::adjustSubQty),
        converted("checkTypeStr", &R::checkTypeStr), converted("checkTime", &R::checkTime),
        converted("checked", &R::checked), converted("subChecked", &R::subChecked),
        converted("propvalueName1", &R::propvalueName1), converted("propvalueName2", &R::propvalueName2),
        raw("propvalueName3", &R::propvalueName3), raw("propvalueName4", &R::propvalueName4),
        raw("propvalueName5", &R::propvalueName5), raw("propvalueName6", &R::propvalueName6),
        converted("propvalueAll", &R::propvalueAll), converted("proDateStr", &R::proDateStr),
        converted("expDateStr", &R::expDateStr), converted("selectchecked", &R::selectchecked), raw("snno", &R::snno),
        converted("costId", &R::costId), raw("positionStrText", &R::positionStrText),
        raw("positionList", &R::positionList), raw("inoutId", &R::inoutId));
    return table;
}

// The body of a stocktaking with its goods rows. `checkPtypes` is the strict field: a value that
// is no list, or one bad row in it, fails the whole record, so a stocktaking is never read with
// some of its rows missing.
const auto& stockCreateEntityFields()
{
    using R = StockCreateEntity;
    static const auto table = f::table(recordList("checkPtypes", &R::checkPtypes), converted("checkId", &R::checkId),
        converted("checkBatchStock", &R::checkBatchStock), converted("scanMode", &R::scanMode),
        converted("scanPtypeFilter", &R::scanPtypeFilter), converted("checkMode", &R::checkMode),
        converted("checkKtypeId", &R::checkKtypeId), converted("summary", &R::summary),
        converted("checkTime", &R::checkTime), converted("memo", &R::memo), converted("number", &R::number),
        converted("reCheck", &R::reCheck), converted("checkType", &R::checkType),
        converted("checkEtypeId", &R::checkEtypeId));
    return table;
}

// The conditions for a page of goods rows. `gridFilter` has to be a list, whose elements stay raw;
// the other fields go through the converter.
const auto& infosQueryParamsFields()
{
    using R = StockCheckInfosRequestQueryParams;
    static const auto table = f::table(converted("checkId", &R::checkId), converted("ktypeId", &R::ktypeId),
        converted("checkType", &R::checkType), converted("checkScanPtype", &R::checkScanPtype),
        converted("viewMode", &R::viewMode), rawList("gridFilter", &R::gridFilter),
        converted("checkAllStock", &R::checkAllStock), converted("filterValue", &R::filterValue));
    return table;
}

// One page request for the goods rows: the paging values sit beside the nested conditions, not
// among them. `sorts` is passed along as raw JSON.
const auto& infosRequestFields()
{
    using R = StockCheckInfosRequestEntity;
    static const auto table = f::table(converted("pageSize", &R::pageSize), converted("pageIndex", &R::pageIndex),
        nested("queryParams", &R::queryParams), raw("sorts", &R::sorts));
    return table;
}

// `ktypeId` and `etypeId` are raw JSON here, which is why `recordPageRequest` turns its texts into
// `std::string` before assigning them. They are then written as JSON texts, so the default
// warehouse goes out as "0" in quotes and not as a number.
const auto& recordQueryParamsFields()
{
    using R = StockCheckRecordRequestQueryParams;
    static const auto table = f::table(raw("filter", &R::filter), raw("selectType", &R::selectType),
        converted("isPC", &R::isPC), raw("batchno", &R::batchno), converted("startDate", &R::startDate),
        converted("endDate", &R::endDate), converted("filterValue", &R::filterValue), raw("ktypeId", &R::ktypeId),
        converted("ktypeName", &R::ktypeName), raw("etypeId", &R::etypeId),
        converted("filterFinish", &R::filterFinish));
    return table;
}

// `recordPageRequest` fills `refresh`, the paging values and `queryParams`; `first` and `count`
// keep the defaults of the record unless a caller sets them.
const auto& recordRequestFields()
{
    using R = StockCheckRecordRequestEntity;
    static const auto table = f::table(converted("refresh", &R::refresh), nested("queryParams", &R::queryParams),
        converted("pageSize", &R::pageSize), converted("pageIndex", &R::pageIndex), converted("first", &R::first),
        converted("count", &R::count));
    return table;
}

// `memo` and `checkMemo` are two separate keys, so setting one does not fill the other.
const auto& saveFields()
{
    using R = StockCheckSaveEntity;
    static const auto table = f::table(converted("stockCheckId", &R::stockCheckId), converted("memo", &R::memo),
        converted("checkMemo", &R::checkMemo), converted("etypeId", &R::etypeId));
    return table;
}

const auto& inoutQueryParamsFields()
{
    using R = StockCheckInoutQueryParams;
    static const auto table = f::table(converted("source", &R::source), converted("stockCheckId", &R::stockCheckId));
    return table;
}

// A wrapper with a single key: `source` and `stockCheckId` belong one level down, inside
// `queryParams`.
const auto& inoutFields()
{
    using R = StockCheckInoutEntity;
    static const auto table = f::table(nested("queryParams", &R::queryParams));
    return table;
}

// The per-goods entry of the query below; `queryEntryOf` fills each of these fields from a goods
// row.
const auto& billQueryCheckPtypesFields()
{
    using R = StockCheckBillQueryCheckPtypes;
    static const auto table = f::table(converted("id", &R::id), converted("skuId", &R::skuId),
        converted("propvalueName1", &R::propvalueName1), converted("propvalueName2", &R::propvalueName2),
        converted("propvalueName3", &R::propvalueName3), converted("propvalueName4", &R::propvalueName4),
        converted("propvalueName5", &R::propvalueName5), converted("propvalueName6", &R::propvalueName6),
        converted("propenabled", &R::propenabled));
    return table;
}

// `ptypeIds`, `skuIds` and `checkPtypes` are strict lists, the single values are converted.
// `ofScanHits` and `ofChosen` build this query and keep the three lists equally long.
const auto& billQueryFields()
{
    using R = StockCheckBillQueryEntity;
    static const auto table = f::table(textList("ptypeIds", &R::ptypeIds), textList("skuIds", &R::skuIds),
        converted("ktypeId", &R::ktypeId), converted("checkBatchStock", &R::checkBatchStock),
        converted("scanSnAndBarcode", &R::scanSnAndBarcode), converted("scanPtype", &R::scanPtype),
        recordList("checkPtypes", &R::checkPtypes), converted("snNo", &R::snNo));
    return table;
}

// Has the same four keys as `StockCheckResultEntity` with the kinds swapped: the two ids are
// converted here, while `message` and `repeatDetails` stay raw. An answer with an odd
// `repeatDetails` can therefore still be read for its ids.
const auto& createAnswerFields()
{
    using R = StockCheckCreateEntity;
    static const auto table = f::table(raw("message", &R::message), converted("checkId", &R::checkId),
        converted("detailId", &R::detailId), raw("repeatDetails", &R::repeatDetails));
    return table;
}

// The counterpart for reading the repeated rows: `message` is converted and `repeatDetails`
// becomes records, so a malformed list fails the whole answer. The two ids stay raw.
const auto& resultFields()
{
    using R = StockCheckResultEntity;
    static const auto table = f::table(converted("message", &R::message), raw("checkId", &R::checkId),
        raw("detailId", &R::detailId), recordList("repeatDetails", &R::repeatDetails));
    return table;
}

// One line of the record list. `otypeName` alone stays raw. `RecordRights` takes a check state of
// 0 as unfinished when it decides whether a stocktaking may be opened or changed.
const auto& recordFields()
{
    using R = StockCheckRecordEntity;
    static const auto table = f::table(converted("id", &R::id), converted("ktypeUsercode", &R::ktypeUsercode),
        converted("ktypeId", &R::ktypeId), converted("ktypeName", &R::ktypeName), converted("otypeId", &R::otypeId),
        raw("otypeName", &R::otypeName), converted("etypeName", &R::etypeName), converted("number", &R::number),
        converted("checkTime", &R::checkTime), converted("checkState", &R::checkState),
        converted("checkStateName", &R::checkStateName), converted("memo", &R::memo), converted("summary", &R::summary),
        converted("checkType", &R::checkType));
    return table;
}

// The id comes as an argument because the callers choose it differently: a scan hit prefers its
// `ptypeId`, a chosen line uses its `id`. The SKU and the property values are taken from the row
// in both cases.
StockCheckBillQueryCheckPtypes queryEntryOf(const StockCheckInfoEntity& row, QString id)
{
    StockCheckBillQueryCheckPtypes e;
    e.id = std::move(id);
    e.skuId = row.skuId;
    e.propvalueName1 = row.propvalueName1;
    e.propvalueName2 = row.propvalueName2;
    e.propvalueName3 = row.propvalueName3;
    e.propvalueName4 = row.propvalueName4;
    e.propvalueName5 = row.propvalueName5;
    e.propvalueName6 = row.propvalueName6;
    e.propenabled = row.propenabled;
    return e;
}

} // namespace

// Defines both directions of a record over the same table. `fieldsOf` is the name of a field
// function and is called at each use, so a table is first built when a record is read or written
// and not at program start.
#define STOCK_RECORD_IO(Type, fieldsOf)                                                                                \
    Type Type::fromJson(const Json& map) { return readRecord<Type>(fieldsOf(), map); }                                 \
    Json Type::toJson() const { return f::write(fieldsOf(), *this); }

// A new record needs a field table above, a line here and a line in `registerJsonConvertRecords`.
// The types listed here and there are the same set.
STOCK_RECORD_IO(StockCheckInfoMySnList, stockCheckInfoMySnListFields)
STOCK_RECORD_IO(StockCheckInfoEntity, stockCheckInfoEntityFields)
STOCK_RECORD_IO(StockCreateCheckPtypes, stockCreateCheckPtypesFields)
STOCK_RECORD_IO(StockCreateEntity, stockCreateEntityFields)
STOCK_RECORD_IO(StockCheckInfosRequestQueryParams, infosQueryParamsFields)
STOCK_RECORD_IO(StockCheckInfosRequestEntity, infosRequestFields)
STOCK_RECORD_IO(StockCheckRecordRequestQueryParams, recordQueryParamsFields)
STOCK_RECORD_IO(StockCheckRecordRequestEntity, recordRequestFields)
STOCK_RECORD_IO(StockCheckSaveEntity, saveFields)
STOCK_RECORD_IO(StockCheckInoutQueryParams, inoutQueryParamsFields)
STOCK_RECORD_IO(StockCheckInoutEntity, inoutFields)
STOCK_RECORD_IO(StockCheckBillQueryCheckPtypes, billQueryCheckPtypesFields)
STOCK_RECORD_IO(StockCheckBillQueryEntity, billQueryFields)
STOCK_RECORD_IO(StockCheckCreateEntity, createAnswerFields)
STOCK_RECORD_IO(StockCheckResultRepeatDetails, stockCheckResultRepeatDetailsFields)
STOCK_RECORD_IO(StockCheckResultEntity, resultFields)
STOCK_RECORD_IO(StockCheckRecordEntity, recordFields)

#undef STOCK_RECORD_IO

StockCheckInfoEntity StockCheckInfoEntity::copy() const { return fromJson(toJson()); }

// Gives the JSON that `toJson` would send, as one line of text, so a member without a table entry
// does not show up in it.
QString StockCreateCheckPtypes::toString() const { return QString::fromStdString(toJson().dump()); }

// Builds one query for all hits together. The goods ids, SKU ids and entries are appended in step,
// one of each per hit, and repeated hits are not merged. Without hits the lists stay empty, but
// the warehouse and both switches are still set.
StockCheckBillQueryEntity StockCheckBillQueryEntity::ofScanHits(
    const std::vector<StockCheckInfoEntity>& hits, const QString& ktypeId)
{
    StockCheckBillQueryEntity q;
    q.ktypeId = ktypeId;
    q.checkBatchStock = true;
    // Set only for scans; `ofChosen` leaves it at the record's default.
    q.scanSnAndBarcode = true;
    for (const StockCheckInfoEntity& hit : hits) {
        q.ptypeIds.push_back(hit.id);
        q.skuIds.push_back(hit.skuId);
        // The entry prefers `ptypeId` while `ptypeIds` above always takes `id`. A hit with `id`
        // "8" and `ptypeId` "5" puts "8" in the id list and "5" in its entry; with an empty
        // `ptypeId` both get "8".
        q.checkPtypes.push_back(queryEntryOf(hit, hit.ptypeId.isEmpty() ? hit.id : hit.ptypeId));
        // `snno` is a raw field and may have come as a number or a text, so it is converted here.
        // Null is left out beforehand, and a value that does not convert counts as empty.
        if (!hit.snno.is_null()) {
            const QString sn = model::convertValue<QString>(hit.snno).value_or(QString());
            // The query has room for one serial number, and the last hit with a non-empty one
            // wins: hits with "A1", an empty text and "B2" send "B2".
            if (!sn.isEmpty())
                q.snNo = sn;
        }
    }
    return q;
}

// The query for one line clicked in the goods choice. It has the same shape as a scan query but
// exactly one element in each list, and it sets no serial number.
StockCheckBillQueryEntity StockCheckBillQueryEntity::ofChosen(const StockCheckInfoEntity& row, const QString& ktypeId)
{
    StockCheckBillQueryEntity q;
    q.ptypeIds = {row.id};
    q.skuIds = {row.skuId};
    q.ktypeId = ktypeId;
    q.checkBatchStock = true;
    // `row.id` serves as the entry's id too, so both places name the same goods. `choiceLine` has
    // put the goods id there; a row from elsewhere must have `id` filled, since `ptypeId` is not
    // looked at.
    q.checkPtypes = {queryEntryOf(row, row.id)};
    return q;
}

// Writes a count with at least one decimal place: a decimal written "3" becomes "3.0", and "2.5"
// stays as it is. `choiceStockText` adds no such ending, so the two texts of one whole number
// differ and should not be compared with each other.
QString countTextOf(const Decimal& qty)
{
    QString text = qty.toQString();
    // The point is looked for in the text itself, so a second ".0" is never added to a count that
    // already has decimals.
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Makes the records known to the model's converter by type. It has to run before the converter is
// asked for one of them; `fromJson` and `toJson` called directly do not depend on it.
void registerJsonConvertRecords()
{
    // Repeated calls do nothing. Threads that call at the same time wait until the first has
    // finished, so each of them returns with the whole set registered. If a registration throws,
    // the flag stays unset and the next call starts over from the first type.
    static std::once_flag once;
    std::call_once(once, [] {
        model::registerJsonConvertRecord<StockCheckBillQueryEntity>();
        model::registerJsonConvertRecord<StockCheckBillQueryCheckPtypes>();
        model::registerJsonConvertRecord<StockCheckCreateEntity>();
        model::registerJsonConvertRecord<StockCheckInfoEntity>();
        model::registerJsonConvertRecord<StockCheckInfoMySnList>();
        model::registerJsonConvertRecord<StockCheckInoutEntity>();
        model::registerJsonConvertRecord<StockCheckInoutQueryParams>();
        model::registerJsonConvertRecord<StockCheckRecordEntity>();
        model::registerJsonConvertRecord<StockCheckResultEntity>();
        model::registerJsonConvertRecord<StockCheckResultRepeatDetails>();
        model::registerJsonConvertRecord<StockCheckSaveEntity>();
        model::registerJsonConvertRecord<StockCheckInfosRequestEntity>();
        model::registerJsonConvertRecord<StockCheckInfosRequestQueryParams>();
        model::registerJsonConvertRecord<StockCheckRecordRequestEntity>();
        model::registerJsonConvertRecord<StockCheckRecordRequestQueryParams>();
        model::registerJsonConvertRecord<StockCreateEntity>();
        model::registerJsonConvertRecord<StockCreateCheckPtypes>();
    });
}

} // namespace stock
