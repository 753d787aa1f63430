#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

namespace model::gift {

// The picture of a gift line: absent stays absent, an address ("http…") is
// kept, a picture key becomes the picture store's thumbnail address ("" for
// an empty key). Throws settings::PreferenceError when the picture store's
// configuration is missing.
std::optional<QString> pictureOf(const std::optional<QString>& picUrl);

} // namespace model::gift
