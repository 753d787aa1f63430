#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

namespace settings {

// The saved login user: who is logged in, at which tenant, with which token
// and server address. Read from the saved JSON and from the token payload
// (whose claims carry the same names). Every field may be absent; a record
// with every field absent stands for nobody logged in.
//
// The password (`pwd`) and the token (`authorization`) are not part of the
// written form. They and the server session ids (`qxrSessionId`,
// `redisKey`) are the user's secrets: the preference store keeps them in the
// credential store, and a copy written to a file is made withoutSecrets().
class LoginUserModel {
public:
    std::optional<QString> company;
    std::optional<QString> user;
    std::optional<QString> loginName;
    std::optional<QString> etypeName;
    std::optional<QString> userCode;
    std::optional<QString> pwd;
    std::optional<QString> mobile;
    std::optional<bool> isPhoneLogin;
    std::optional<long long> productId;
    std::optional<QString> authorization;
    std::optional<QString> requestUrl;
    std::optional<QString> profileId;
    std::optional<QString> employeeId;
    std::optional<QString> deploy;
    std::optional<bool> redisWrited;
    std::optional<QString> serverId;
    std::optional<QString> redisKey;
    std::optional<bool> adminStatus;
    std::optional<QString> qxrSessionId;
    std::optional<QString> loginType;
    std::optional<bool> greyFlag;
    std::optional<bool> testFlag;
    std::optional<bool> demoFlag;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QString> endDate;
    std::optional<long long> weekDays;

    // Strict: a value of another JSON type throws core::JsonReadError.
    // Reads every key but "pwd".
    static LoginUserModel fromMap(const core::Json& map);
    // Every key but "authorization" (25 keys); absent fields as null.
    core::Json toJson() const;

    // This user with the password, the token and the session ids taken out.
    LoginUserModel withoutSecrets() const;

    // True when no field is set (nobody logged in).
    bool isEmpty() const;
};

} // namespace settings
