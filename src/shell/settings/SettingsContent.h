#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace shell {

// The tabs of the settings screen, in their order.
enum class ConfigType { NORMAL, PRINT, SCREEN };
QString toString(ConfigType type); // "_ConfigType.NORMAL"

// Content that other features give the settings screen. A factory returns a
// new widget each time the content is shown (the screen owns it); without a
// factory the place stays empty. The start-up code installs them, so the
// features stay below the shell.
using SettingsContentFactory = std::function<QWidget*()>;

// The print and customer-display tabs (the general tab is the shell's own;
// a factory for it is ignored).
void setConfigTabContent(ConfigType tab, SettingsContentFactory factory);
SettingsContentFactory configTabContent(ConfigType tab);

// The cards of the general tab that belong to other features, in the order
// the tab shows them between the stock card and the store information.
enum class GeneralSettingCard { localGoods, voice, barcodeScale, scale, version };
void setGeneralSettingCard(GeneralSettingCard card, SettingsContentFactory factory);
SettingsContentFactory generalSettingCard(GeneralSettingCard card);

} // namespace shell
