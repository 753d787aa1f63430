#pragma once

#include "core/JsonFwd.h"

#include <QString>
#include <optional>

namespace core {

// The logged-in user's identity inside the system configuration ("userInfo").
struct UserInfo {
    std::optional<QString> fullname;
    std::optional<QString> shortname;
    std::optional<bool> isadmin;
    std::optional<QString> companyName;
    std::optional<long long> gwProductId;
    std::optional<long long> groupId;
    std::optional<long long> ptypeLimited; // the user's goods limit, a parameter of the local goods search

    // None for a missing or null map. A map that is no object, or a member of
    // another JSON type, throws JsonReadError.
    static std::optional<UserInfo> fromMap(const Json* map);
    static std::optional<UserInfo> fromMap(const Json& map) { return fromMap(&map); }
    Json toJson() const; // the seven keys in declaration order
    friend bool operator==(const UserInfo&, const UserInfo&) = default;
};

// The image store's view configuration, kept per login.
struct QiniuViewConfig {
    std::optional<QString> domain;
    std::optional<QString> region;
    std::optional<QString> thumbnailCode;

    static std::optional<QiniuViewConfig> fromMap(const Json* map);
    static std::optional<QiniuViewConfig> fromMap(const Json& map) { return fromMap(&map); }
    Json toJson() const; // "domain", "region", "thumbnailCode"
    friend bool operator==(const QiniuViewConfig&, const QiniuViewConfig&) = default;
};

// The back end's version record. A missing key keeps the default.
struct VersionInfo {
    QString updateUrl;          // base address of the update packages
    QString fullVersionAndroid; // "x|versionName|notes?" separated by "|"
    bool forceUpdateAndroid = false;
    QString minVersion;
    long long apiVersion = 500; // carried along, not used

    // Throws JsonReadError when map is no object or a member has another type.
    static VersionInfo fromJson(const Json& map);
    Json toJson() const;
    // The second "|" field when there are at least three, else "".
    QString versionName() const;
    // The third field without its last character when there are at least
    // three fields, else "". HTML text.
    QString updateMsg() const;
    friend bool operator==(const VersionInfo&, const VersionInfo&) = default;
};

} // namespace core
