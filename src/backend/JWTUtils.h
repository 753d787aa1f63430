#pragma once

#include <QString>
#include <optional>

namespace backend {

// Reads the login token (three base64url parts joined by "."). Only the
// payload's "profile" claim is read; the signature is the back end's to check,
// so nothing here grants rights: the claim is used for display and keys.
class JWTUtils {
public:
    // The "profile" claim as text, or nothing when the claim is missing.
    // Throws settings::PreferenceError with the message the cashier is shown
    // ("登录中心验证异常，请稍候再试", "Illegal base64url string!\"",
    // "登录中心异常，请稍候再试").
    static std::optional<QString> parseJwt(const QString& token);
};

} // namespace backend
