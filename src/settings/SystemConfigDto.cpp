/*
 * Reads the company's configuration map into typed switches, digit counts and rules, and writes it
 * back. One table drives both directions, and its entries differ in how they treat bad input:
 * switches and whole numbers fall back to off or 0, digit counts and the largest value keep the
 * member's default, and an unreadable user record throws. digitsOf then picks the decimal places
 * for a kind of value from the record read.
 */
#include "settings/SystemConfigDto.h"

#include "core/BaseTypeUtil.h"
#include "settings/RecordFields.h"

namespace settings {

using core::BaseTypeUtil;
using core::Json;
namespace f = core::fields;

namespace {

using S = SystemConfigDto;

// Switches come as true, 1, "1" or "true"; anything else is off.
bool switchOf(const Json& v, std::string_view) { return BaseTypeUtil::toBoolean(v).value_or(false); }
// A switch is written as a JSON boolean whatever form it was read from: "1" comes in, true goes
// out.
Json booleanJson(const bool& v) { return v; }

f::Field<S, bool> flag(std::string_view key, bool S::*m) { return f::field(key, m).with(&switchOf, &booleanJson); }

// A whole number or a text of one; anything else is 0.
long long wholeOf(const Json& v, std::string_view) { return BaseTypeUtil::toInt(v).value_or(0); }

// Stricter than the switches: only a JSON integer counts. The text "3" or the number 2.0 gives no
// value, so the caller keeps its default.
std::optional<int> digitCountOf(const Json& v)
{
    return v.is_number_integer() ? std::optional<int>(static_cast<int>(v.get<long long>())) : std::nullopt;
}

std::optional<double> numberOf(const Json& v) { return v.is_number() ? std::optional(v.get<double>()) : std::nullopt; }

// An entry whose missing or unreadable value keeps the member's default.
template <auto Member, auto Convert>
f::Custom<S> orDefault(std::string_view key)
{
    // Member and Convert are template arguments, so both lambdas work without captures.
    return f::custom<S>(
        key,
        [](const Json* v, S& r) {
            if (!v)
                return;
            // Tests whether a value was obtained, not whether it is non-zero. A "sysDigitalPrice"
            // of 0 therefore replaces the default 4, while "3" as text leaves the 4 in place.
            if (auto got = Convert(*v))
                r.*Member = *got;
        },
        [](const S& r) { return Json(r.*Member); });
}

constexpr std::string_view kUserInfo = "userInfo";

// The user comes as an object or as the JSON text of one, and is written as
// that text ("null" when there is none).
void readUser(const Json* v, S& r)
{
    // Accepts the form userJson writes, so a record passed through toJson can be read again. The
    // text "null" counts as valid JSON here; a text that does not parse throws and no
    // configuration is returned.
    if (v && v->is_string()) {
        auto parsed = core::parseJson(v->get_ref<const std::string&>());
        if (!parsed)
            throw core::JsonReadError("\"" + std::string(kUserInfo) + "\": text is not JSON");
        r.userInfo = core::UserInfo::fromMap(*parsed);
    } else {
        // Also reached when the key is absent; the null pointer is passed on for UserInfo::fromMap
        // to deal with.
        r.userInfo = core::UserInfo::fromMap(v);
    }
}

// Both branches are std::string, so the value is a JSON string in either case. Without a user it
// is the four-letter text "null", not a JSON null.
Json userJson(const S& r) { return r.userInfo ? r.userInfo->toJson().dump() : std::string("null"); }

// The last three entries are read-only, which is why the two whole-number ones can pass nullptr as
// their writer. A new digit count belongs in orDefault rather than in a plain field, or a bad
// value would no longer leave the default standing.
const auto& systemConfigFields()
{
    static const auto table = f::table(
        flag("sysIndustryEnabledProps", &S::sysIndustryEnabledProps),
        flag("sysIndustryEnabledBatch", &S::sysIndustryEnabledBatch),
        flag("sysIndustryEnabledSerialNumber", &S::sysIndustryEnabledSerialNumber),
        flag("sysIndustryEnabledStrictSerialNumber", &S::sysIndustryEnabledStrictSerialNumber),
        flag("sysBusinessEnabledMultiStock", &S::sysBusinessEnabledMultiStock),
        flag("sysGlobalEnabledTax", &S::sysGlobalEnabledTax),
        flag("sysGlobalEnabledBuyTax", &S::sysGlobalEnabledBuyTax),
        flag("sysGlobalEnabledSaleTax", &S::sysGlobalEnabledSaleTax),
        f::field("sysGlobalEnabledPayment", &S::sysGlobalEnabledPayment),
        flag("sysGlobalMultipleBarcodeEnabled", &S::sysGlobalMultipleBarcodeEnabled),
        flag("recordsheetBillEnabledDefaultEtype", &S::recordsheetBillEnabledDefaultEtype),
        orDefault<&S::sysDigitalPrice, &digitCountOf>("sysDigitalPrice"),
        orDefault<&S::sysDigitalTotal, &digitCountOf>("sysDigitalTotal"),
        orDefault<&S::sysDigitalTax, &digitCountOf>("sysDigitalTax"),
        orDefault<&S::sysDigitalDiscount, &digitCountOf>("sysDigitalDiscount"),
        orDefault<&S::sysDigitalQty, &digitCountOf>("sysDigitalQty"),
        flag("recordsheetRetailOrder", &S::recordsheetRetailOrder),
        f::custom<S>(kUserInfo, &readUser, &userJson),
        orDefault<&S::sysGlobalDecimalMax, &numberOf>("sysGlobalDecimalMax"),
        flag("sysGlobalDuplicateBarcodeEnabled", &S::sysGlobalDuplicateBarcodeEnabled),
        flag("sysBusinessEnabledPtypeSort", &S::sysBusinessEnabledPtypeSort),
        flag("enabledPtypeBatchSort", &S::enabledPtypeBatchSort),
        flag("sysGlobalBatchNoRequired", &S::sysGlobalBatchNoRequired),
        flag("recordsheetBuyEnableNoCostPricePermAllowToEditPrice",
             &S::recordsheetBuyEnableNoCostPricePermAllowToEditPrice),
        flag("sysGlobalAllowNegative", &S::sysGlobalAllowNegative),
        // The rounding-off rules are read, never written back.
        f::field("recordsheetSaleEshopEraseZeroDecimalRule", &S::recordsheetSaleEshopEraseZeroDecimalRule)
            .with(&wholeOf, nullptr)
            .readOnly(),
        flag("recordsheetSaleEshopEraseZeroEnable", &S::recordsheetSaleEshopEraseZeroEnable).readOnly(),
        f::field("recordsheetSaleEshopEraseZeroRoundingOffRule", &S::recordsheetSaleEshopEraseZeroRoundingOffRule)
            .with(&wholeOf, nullptr)
            .readOnly());
    return table;
}

} // namespace

// A map that is not an object counts as no map and gives the defaults, where StoreInfo::fromMap
// would throw. Only the contents of a real object can raise an error.
SystemConfigDto SystemConfigDto::fromMap(const Json* m)
{
    if (!m || !m->is_object())
        return SystemConfigDto();
    return fields::readFresh<SystemConfigDto>(systemConfigFields(), *m);
}

// Not a full copy: a record with a rounding-off rule of 2 reads back from this output with that
// rule at 0.
Json SystemConfigDto::toJson() const { return f::write(systemConfigFields(), *this); }

// Total is also the answer for a value outside the four enumerators, such as one cast from an
// integer. The tax digit count has no kind and cannot be asked for here.
int SystemConfigDto::digitsOf(BillDecimalType kind) const
{
    switch (kind) {
    case BillDecimalType::QTY:
        return sysDigitalQty;
    case BillDecimalType::DISCOUNT:
        return sysDigitalDiscount;
    case BillDecimalType::PRICE:
        return sysDigitalPrice;
    case BillDecimalType::TOTAL:
        return sysDigitalTotal;
    }
    return sysDigitalTotal;
}

} // namespace settings
