#include "settings/SystemConfigDto.h"

#include "core/BaseTypeUtil.h"

namespace settings {

using core::BaseTypeUtil;
using core::Json;

namespace {

const Json& valueOf(const Json& m, const char* key)
{
    static const Json null;
    const Json* v = core::find(m, key);
    return v ? *v : null;
}

} // namespace

SystemConfigDto SystemConfigDto::fromMap(const Json* mp)
{
    SystemConfigDto r;
    if (!mp || !mp->is_object())
        return r;
    const Json& m = *mp;
    auto flag = [&m](const char* key) { return BaseTypeUtil::toBoolean(valueOf(m, key)).value_or(false); };
    auto digits = [&m](const char* key, int fallback) {
        const Json& v = valueOf(m, key);
        return v.is_number_integer() ? static_cast<int>(v.get<long long>()) : fallback;
    };

    r.recordsheetSaleEshopEraseZeroDecimalRule
        = BaseTypeUtil::toInt(valueOf(m, "recordsheetSaleEshopEraseZeroDecimalRule")).value_or(0);
    r.recordsheetSaleEshopEraseZeroRoundingOffRule
        = BaseTypeUtil::toInt(valueOf(m, "recordsheetSaleEshopEraseZeroRoundingOffRule")).value_or(0);
    r.recordsheetSaleEshopEraseZeroEnable = flag("recordsheetSaleEshopEraseZeroEnable");

    r.sysIndustryEnabledProps = flag("sysIndustryEnabledProps");
    r.sysIndustryEnabledBatch = flag("sysIndustryEnabledBatch");
    r.sysIndustryEnabledSerialNumber = flag("sysIndustryEnabledSerialNumber");
    r.sysIndustryEnabledStrictSerialNumber = flag("sysIndustryEnabledStrictSerialNumber");
    r.sysGlobalEnabledTax = flag("sysGlobalEnabledTax");
    r.sysGlobalEnabledBuyTax = flag("sysGlobalEnabledBuyTax");
    r.sysGlobalEnabledSaleTax = flag("sysGlobalEnabledSaleTax");
    r.sysGlobalMultipleBarcodeEnabled = flag("sysGlobalMultipleBarcodeEnabled");
    r.sysBusinessEnabledMultiStock = flag("sysBusinessEnabledMultiStock");
    r.recordsheetBillEnabledDefaultEtype = flag("recordsheetBillEnabledDefaultEtype");
    r.recordsheetRetailOrder = flag("recordsheetRetailOrder");
    r.sysGlobalDuplicateBarcodeEnabled = flag("sysGlobalDuplicateBarcodeEnabled");
    r.sysBusinessEnabledPtypeSort = flag("sysBusinessEnabledPtypeSort");
    r.enabledPtypeBatchSort = flag("enabledPtypeBatchSort");
    r.sysGlobalBatchNoRequired = flag("sysGlobalBatchNoRequired");
    r.sysGlobalAllowNegative = flag("sysGlobalAllowNegative");
    r.recordsheetBuyEnableNoCostPricePermAllowToEditPrice = flag("recordsheetBuyEnableNoCostPricePermAllowToEditPrice");

    r.sysGlobalEnabledPayment = valueOf(m, "sysGlobalEnabledPayment");

    r.sysDigitalPrice = digits("sysDigitalPrice", r.sysDigitalPrice);
    r.sysDigitalTotal = digits("sysDigitalTotal", r.sysDigitalTotal);
    r.sysDigitalTax = digits("sysDigitalTax", r.sysDigitalTax);
    r.sysDigitalDiscount = digits("sysDigitalDiscount", r.sysDigitalDiscount);
    r.sysDigitalQty = digits("sysDigitalQty", r.sysDigitalQty);

    const Json& user = valueOf(m, "userInfo");
    if (user.is_string()) {
        auto parsed = core::parseJson(user.get_ref<const std::string&>());
        if (!parsed)
            throw core::JsonReadError("\"userInfo\": text is not JSON");
        r.userInfo = core::UserInfo::fromMap(*parsed);
    } else {
        r.userInfo = core::UserInfo::fromMap(&user);
    }

    const Json& max = valueOf(m, "sysGlobalDecimalMax");
    if (max.is_number())
        r.sysGlobalDecimalMax = max.get<double>();
    return r;
}

Json SystemConfigDto::toJson() const
{
    Json j = Json::object();
    j["sysIndustryEnabledProps"] = sysIndustryEnabledProps;
    j["sysIndustryEnabledBatch"] = sysIndustryEnabledBatch;
    j["sysIndustryEnabledSerialNumber"] = sysIndustryEnabledSerialNumber;
    j["sysIndustryEnabledStrictSerialNumber"] = sysIndustryEnabledStrictSerialNumber;
    j["sysBusinessEnabledMultiStock"] = sysBusinessEnabledMultiStock;
    j["sysGlobalEnabledTax"] = sysGlobalEnabledTax;
    j["sysGlobalEnabledBuyTax"] = sysGlobalEnabledBuyTax;
    j["sysGlobalEnabledSaleTax"] = sysGlobalEnabledSaleTax;
    j["sysGlobalEnabledPayment"] = sysGlobalEnabledPayment;
    j["sysGlobalMultipleBarcodeEnabled"] = sysGlobalMultipleBarcodeEnabled;
    j["recordsheetBillEnabledDefaultEtype"] = recordsheetBillEnabledDefaultEtype;
    j["sysDigitalPrice"] = sysDigitalPrice;
    j["sysDigitalTotal"] = sysDigitalTotal;
    j["sysDigitalTax"] = sysDigitalTax;
    j["sysDigitalDiscount"] = sysDigitalDiscount;
    j["sysDigitalQty"] = sysDigitalQty;
    j["recordsheetRetailOrder"] = recordsheetRetailOrder;
    j["userInfo"] = userInfo ? userInfo->toJson().dump() : std::string("null");
    j["sysGlobalDecimalMax"] = sysGlobalDecimalMax;
    j["sysGlobalDuplicateBarcodeEnabled"] = sysGlobalDuplicateBarcodeEnabled;
    j["sysBusinessEnabledPtypeSort"] = sysBusinessEnabledPtypeSort;
    j["enabledPtypeBatchSort"] = enabledPtypeBatchSort;
    j["sysGlobalBatchNoRequired"] = sysGlobalBatchNoRequired;
    j["recordsheetBuyEnableNoCostPricePermAllowToEditPrice"] = recordsheetBuyEnableNoCostPricePermAllowToEditPrice;
    j["sysGlobalAllowNegative"] = sysGlobalAllowNegative;
    return j;
}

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
