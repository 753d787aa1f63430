#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>
#include <vector>

namespace settings {

// Readers are strict: a value of another JSON type, a list element that is
// not an object, or a barcode-scale layout without one of its four integers
// throws core::JsonReadError and no record is returned.

// A payment way of the store.
class StorePayway {
public:
    std::optional<QString> id;
    std::optional<QString> profileId;
    std::optional<QString> otypeId;
    std::optional<QString> paywayId;
    std::optional<QString> paywayName;
    std::optional<long long> paywayType; // 0 cash, 2 aggregated scan-to-pay, 3 member stored value
    std::optional<QString> atypeId;
    std::optional<QString> atypeFullname;
    std::optional<long long> payType;
    std::optional<long long> product;
    std::optional<QString> content;

    static StorePayway fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A cash register of the store; an absent or empty id means none is chosen.
class StoreCashier {
public:
    std::optional<QString> createTime;
    std::optional<bool> deleted;
    std::optional<QString> fullname;
    std::optional<QString> id;
    std::optional<QString> modifyTime;
    std::optional<QString> otypeId;
    std::optional<QString> profileId;
    std::optional<bool> stoped;
    std::optional<QString> usercode;

    static StoreCashier fromMap(const core::Json& map);
    core::Json toJson() const;
    QString getFullname() const { return fullname.value_or(QString()); }
};

// An employee (salesman) of the store.
class StoreEtype {
public:
    std::optional<QString> etypeId;
    std::optional<QString> etypeName;
    std::optional<QString> id;
    std::optional<QString> otypeId;
    std::optional<QString> profileId;
    std::optional<QString> usercode;

    static StoreEtype fromMap(const core::Json& map);
    core::Json toJson() const;
};

// How the store's barcode scales lay out the digits of their labels.
class BarcodeScaleConfig {
public:
    std::optional<QString> id;
    std::optional<QString> otypeId;
    // 0, 1: 18-digit labels with two value fields (0 weight then total, 1 total
    // then weight); 2: 13 digits with the weight; 3: 13 digits with the total.
    long long outputFormatType = 0;
    long long markDigit = 1;
    long long totalDigit = 2;
    long long weightDigit = 2;
    std::optional<QString> profileId;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;

    // No map (absent or null) gives no record.
    static std::optional<BarcodeScaleConfig> fromMap(const core::Json* map);
    core::Json toJson() const;
};

// The store (otype) the till sells for.
class StoreInfo {
public:
    bool openStoreValuePassword = false;
    std::optional<bool> crossCashBill;
    long long passwordType = 0; // 0 member payment password, otherwise an SMS code
    std::optional<QString> address;
    std::optional<QString> btypeId;
    std::optional<QString> btypeName;
    std::optional<long long> businessType;
    std::vector<StoreCashier> cashiers;
    std::optional<QString> province;
    std::optional<QString> city;
    std::optional<QString> closeTime;
    std::optional<QString> createTime;
    std::optional<bool> deleted;
    std::optional<QString> district;
    std::optional<QString> fullname;
    std::optional<QString> ktypeId;
    std::optional<QString> ktypeName;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> memo;
    std::optional<QString> mobile;
    std::optional<long long> mode;
    std::optional<QString> modifyTime;
    std::vector<StoreEtype> etypeList;
    std::optional<std::vector<StorePayway>> paywayList;
    QString ocategory;
    std::optional<QString> openTime;
    std::optional<QString> otypeFullname;
    std::optional<QString> otypeId;
    std::optional<QString> ownerId;
    std::optional<QString> profileId;
    std::optional<QString> shopOwner;
    std::optional<bool> stoped;
    std::optional<QString> usercode;
    std::optional<QString> noBarPtypeId;
    std::optional<QString> payContent;
    std::optional<QString> storedMoneyAtypeId;
    std::optional<QString> storedMoneyAtypeName;
    std::optional<BarcodeScaleConfig> barcodeScaleConfig;

    static StoreInfo fromMap(const core::Json& map);
    // 42 keys; the three "multiAtype" keys are always null.
    core::Json toJson() const;
    QString getFullname() const { return fullname.value_or(QString()); }
};

} // namespace settings
