#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

namespace settings {

// One company (tenant) offered to a phone login.
class CompanyDto {
public:
    std::optional<QString> companyName;
    std::optional<QString> loginUserName;
    core::Json password;   // as received; not used
    std::optional<QString> profileId;
    std::optional<long long> productId;
    std::optional<QString> etypeId;
    std::optional<QString> registerdate;
    std::optional<QString> sign; // the company's one-time login token
    core::Json loginPhone; // as received

    // Strict: a value of another JSON type throws core::JsonReadError.
    static CompanyDto fromMap(const core::Json& map);
    core::Json toJson() const;
};

// One login of a cashier at a store and cash register.
class LoginRecordDto {
public:
    std::optional<QString> otypeId;     // required on read
    QString etypeId = QStringLiteral("0");
    std::optional<QString> cashierId;   // required on read
    std::optional<QString> loginTime;   // "yyyy-MM-dd HH:mm:ss"; required on read
    long long shiftChanged = 0;
    long long clientType = 0;           // 1 on the desktop till

    // Fills this record from a map; "otypeId", "cashierId" and "loginTime"
    // must be present as texts. On failure (core::JsonReadError) the record
    // is left as it was.
    void fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The employee record of the module and version reply.
class EtypeItemDto {
public:
    std::optional<QString> address;
    std::optional<QString> birthday;
    std::optional<bool> classed;
    std::optional<QString> createTime;
    std::optional<bool> deleted;
    std::optional<QString> dtypeId;
    std::optional<QString> dtypeName;
    std::optional<QString> email;
    std::optional<QString> etypeId;
    std::optional<QString> fullname;
    std::optional<QString> id;
    std::optional<QString> loginEndTime;
    std::optional<QString> loginPhone;
    std::optional<QString> loginStartTime;
    std::optional<bool> loginUser;
    std::optional<QString> loginUserName;
    std::optional<QString> loginxEnddate;
    std::optional<bool> loginxFriday;
    std::optional<bool> loginxMonday;
    std::optional<bool> loginxSaturday;
    std::optional<QString> loginxStartdate;
    std::optional<bool> loginxSunday;
    std::optional<bool> loginxThursday;
    std::optional<bool> loginxTuesday;
    std::optional<bool> loginxWednesday;
    std::optional<QString> memo;
    std::optional<QString> mobile;
    std::optional<QString> namepy;
    std::optional<QString> partypeid;
    std::optional<QString> profileId;
    std::optional<QString> rowindex;
    std::optional<QString> shortname;
    std::optional<bool> stoped;
    std::optional<QString> sysid;
    std::optional<QString> tel;
    std::optional<QString> typeid_; // JSON key "typeid"
    std::optional<bool> unstoped;
    std::optional<QString> updateTime;
    std::optional<QString> usercode;

    // No map (absent or null) gives an empty record. Strict otherwise.
    static EtypeItemDto fromMap(const core::Json* map);
    static EtypeItemDto fromMap(const core::Json& map) { return fromMap(&map); }
    core::Json toJson() const; // the 39 keys in alphabetical order
    std::optional<QString> getFullname() const { return fullname; }
};

} // namespace settings
