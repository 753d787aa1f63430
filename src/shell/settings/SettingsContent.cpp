#include "shell/settings/SettingsContent.h"

#include <array>

namespace shell {
namespace {

std::array<SettingsContentFactory, 3>& tabFactories()
{
    static std::array<SettingsContentFactory, 3> factories;
    return factories;
}

std::array<SettingsContentFactory, 5>& cardFactories()
{
    static std::array<SettingsContentFactory, 5> factories;
    return factories;
}

} // namespace

QString toString(ConfigType type)
{
    switch (type) {
    case ConfigType::NORMAL:
        return QStringLiteral("_ConfigType.NORMAL");
    case ConfigType::PRINT:
        return QStringLiteral("_ConfigType.PRINT");
    case ConfigType::SCREEN:
        return QStringLiteral("_ConfigType.SCREEN");
    }
    return QString();
}

void setConfigTabContent(ConfigType tab, SettingsContentFactory factory)
{
    if (tab != ConfigType::NORMAL)
        tabFactories()[std::size_t(tab)] = std::move(factory);
}

SettingsContentFactory configTabContent(ConfigType tab) { return tabFactories()[std::size_t(tab)]; }

void setGeneralSettingCard(GeneralSettingCard card, SettingsContentFactory factory)
{
    cardFactories()[std::size_t(card)] = std::move(factory);
}

SettingsContentFactory generalSettingCard(GeneralSettingCard card) { return cardFactories()[std::size_t(card)]; }

} // namespace shell
