/*
 * Registers a factory that makes a new ScreenSettingPage each time the SCREEN tab's content is
 * built.
 */
#include "shell/settings/ScreenSettingTab.h"

#include "shell/display/ScreenSettingPage.h"
#include "shell/settings/SettingsContent.h"

namespace shell {

void installScreenSettingTab()
{
    setConfigTabContent(ConfigType::SCREEN, [] { return new display::ScreenSettingPage; });
}

} // namespace shell
