#pragma once

namespace shell {

// Gives the settings screen's "副屏设置" tab the customer display's settings.
void installScreenSettingTab();

} // namespace shell
