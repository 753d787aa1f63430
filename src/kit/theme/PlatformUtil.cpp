/*
 * Reports the platform, Windows unless an override is set, and supplies the settings code with the
 * same answer.
 */
#include "kit/theme/PlatformUtil.h"

#include "settings/SettingDto.h"

#include <optional>

namespace kit {

namespace {
std::optional<Platform> overridden;
}

Platform PlatformUtil::current() { return overridden.value_or(Platform::Windows); }

void PlatformUtil::install()
{
    // The lambdas ask again on each call, so later overrides take effect without another install.
    settings::SettingsPlatform::setQuery([] { return PlatformUtil::isWindows(); }, [] { return PlatformUtil::isAndroid(); });
}

void PlatformUtil::overrideForTests(Platform platform)
{
    install();
    overridden = platform;
}

void PlatformUtil::clearOverride() { overridden.reset(); }

// Remembers the override in force, so nested scopes restore correctly when they end in reverse
// order.
ScopedPlatform::ScopedPlatform(Platform platform)
    : hadOverride_(overridden.has_value()), previous_(overridden.value_or(Platform::Windows))
{
    PlatformUtil::install();
    overridden = platform;
}

ScopedPlatform::~ScopedPlatform()
{
    if (hadOverride_)
        overridden = previous_;
    else
        overridden.reset();
}

} // namespace kit
