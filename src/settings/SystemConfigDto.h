#pragma once

#include "core/Json.h"
#include "core/UserInfo.h"

#include <optional>

namespace settings {

// The kind of value whose decimal places apply to a rounded computation.
enum class BillDecimalType { QTY, DISCOUNT, PRICE, TOTAL };

// The company's system configuration as the back end sends it at login:
// decimal places and company switches. The preference store keeps the map as
// it came; this record is read from it each time.
class SystemConfigDto {
public:
    bool sysIndustryEnabledProps = false;
    bool sysIndustryEnabledBatch = false;
    bool sysIndustryEnabledSerialNumber = false;
    bool sysIndustryEnabledStrictSerialNumber = false;
    bool sysGlobalEnabledTax = false;
    bool sysGlobalEnabledBuyTax = false;
    bool sysGlobalEnabledSaleTax = false;
    core::Json sysGlobalEnabledPayment; // taken unchanged; null when absent
    bool sysGlobalMultipleBarcodeEnabled = false;
    bool sysBusinessEnabledMultiStock = false;
    bool recordsheetBillEnabledDefaultEtype = false;
    int sysDigitalPrice = 4;
    int sysDigitalTotal = 2;
    int sysDigitalTax = 0;
    int sysDigitalDiscount = 2;
    int sysDigitalQty = 2;
    double sysGlobalDecimalMax = 0; // the largest value number fields accept
    bool recordsheetRetailOrder = false;
    bool sysGlobalDuplicateBarcodeEnabled = false;
    bool sysBusinessEnabledPtypeSort = false;
    bool enabledPtypeBatchSort = false;
    bool sysGlobalBatchNoRequired = false;
    bool sysGlobalAllowNegative = false;
    std::optional<core::UserInfo> userInfo;
    bool recordsheetBuyEnableNoCostPricePermAllowToEditPrice = false;
    long long recordsheetSaleEshopEraseZeroDecimalRule = 0;
    bool recordsheetSaleEshopEraseZeroEnable = false;
    long long recordsheetSaleEshopEraseZeroRoundingOffRule = 0;

    // No map gives the defaults. Switches read loosely (true, 1, "1", "true");
    // a digit count or the largest value that is missing or unreadable keeps
    // its default. A "userInfo" of another JSON type throws core::JsonReadError.
    static SystemConfigDto fromMap(const core::Json* map);
    static SystemConfigDto fromMap(const core::Json& map) { return fromMap(&map); }
    // 25 keys; "userInfo" as the JSON text of the record ("null" when none);
    // the three rounding-off entries are not written.
    core::Json toJson() const;

    int digitsOf(BillDecimalType kind) const;
};

} // namespace settings
