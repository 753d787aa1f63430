#pragma once

#include "Router.h"

#include <optional>
#include <string>

namespace backendsim {

// Login tokens: "header.payload.signature", each part base64url without
// padding, signed with HMAC-SHA256 under a secret kept in the store. The
// payload holds the claim "profile" (the JSON text of the login user's
// profile), "jti", "iat" and "exp". A token is accepted while it verifies, has
// not expired and its id is in the session table and not revoked.
class Tokens {
public:
    explicit Tokens(Store& store);

    // Issues a token for an employee of a company (both must exist).
    std::string issue(const std::string& profileId, const std::string& employeeId);
    std::optional<Session> verify(const std::string& token);

    void setLifetime(long long seconds) { lifetime_ = seconds; }
    void revokeAll();

    // The profile claim of an employee: the login user's keys as the back end
    // fills them.
    Json profile(const std::string& profileId, const std::string& employeeId);

    static std::string base64url(const std::string& bytes);
    static std::optional<std::string> unbase64url(const std::string& text);

private:
    std::string secret();
    std::string sign(const std::string& data);

    Store& store_;
    long long lifetime_ = 24 * 3600;
};

} // namespace backendsim
