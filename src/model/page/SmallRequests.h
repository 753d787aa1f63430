#pragma once

#include "core/Json.h"
#include "model/request/BaseRequestDto.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

// A warehouse. Every field is read with its type checked, none when missing.
class KtypeItemDto {
public:
    std::optional<QString> address;
    std::optional<long long> bondedType;
    std::optional<QString> cellphone, city, cityId;
    std::optional<bool> classed;
    std::optional<QString> createTime;
    std::optional<long long> customsType;
    std::optional<bool> deleted;
    std::optional<QString> district, districtId, fullname, id, memo, namepy, partypeid, people, profileId, province,
        provinceId, rowindex;
    std::optional<long long> scategory;
    std::optional<QString> sections, shortname;
    std::optional<bool> stoped, sysrow;
    std::optional<QString> typeid_, updateTime, usercode, zipcode;

    // Null or missing gives a warehouse with every field none.
    static KtypeItemDto fromMap(const core::Json& map);
    core::Json toJson() const; // the 30 keys
};

// A page of warehouses.
class KtypeListDto {
public:
    std::optional<std::vector<KtypeItemDto>> list;
    std::optional<long long> pageIndex;
    std::optional<long long> pageSize;
    std::optional<QString> total; // a text on the wire

    // Null gives every field none; a map must hold a list under "list".
    static KtypeListDto fromMap(const core::Json& map);
    core::Json toJson() const;
};

// Loads an order bill: the base request's keys, then its own.
class BillLoadRequest : public BaseRequestDto {
public:
    std::optional<QString> vchcode;
    std::optional<QString> vchtype;
    std::optional<bool> copyEnable;
    std::optional<QString> sourceVchtype;
    std::optional<QString> targetVchtype;
    std::optional<long long> postState;
    std::optional<long long> customType;
    std::optional<QString> businessType;
    core::Json orderSaleMode; // null unless set
    std::optional<QString> sourceTag;
    std::optional<bool> show;

    core::Json toJson() const;
};

// The query of a goods search (online and local).
class BillPtypeRequest {
public:
    std::optional<QString> btypeId;
    std::optional<QString> otypeId;
    std::optional<QString> ktypeId;
    std::optional<QString> etypeId;
    bool searchBySn = true;
    std::optional<QString> filterValue;
    bool fullBarCode = false;
    bool ptypeLimit = true;
    bool stockSelect = false;
    bool searchByPtype = false;
    std::optional<QString> typeId;
    std::optional<QString> skuBarCode;

    core::Json toJson() const;
};

// The request of a bill deletion.
class DeleteBillRequest {
public:
    std::optional<QString> vchcode;
    std::optional<QString> vchtype;
    std::optional<long long> billPostState;
    std::optional<QString> billDate;

    core::Json toJson() const;
};

// A barcode-scale label cut into its parts.
class BarcodeScaleScan {
public:
    QString markPosition;
    QString weightPosition;
    QString totalPosition;
    QString pTypePosition;

    core::Json toJson() const;
};

} // namespace model
