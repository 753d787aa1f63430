#include "backend/JWTUtils.h"

#include "settings/SpTool.h"

namespace backend {

std::optional<QString> JWTUtils::parseJwt(const QString& token)
{
    // The preference store decodes the same claim when it saves the login
    // user; one decoder serves both.
    QString profile = settings::SpTool::parseJwt(token);
    if (profile.isEmpty())
        return std::nullopt;
    return profile;
}

} // namespace backend
