/*
 * Keeps two process-wide tables of widget factories, one slot per settings tab and one per card of
 * the general tab. Start-up code fills a slot through a setter, and the settings screen later
 * fetches the factory and calls it to make the widget. Enum values serve directly as array
 * indexes, so the array sizes must grow with the enums.
 */
#include "shell/settings/SettingsContent.h"

#include "core/Seams.h"

#include <array>

namespace shell {
namespace {

// The function-local static is built on the first call, so the table exists even when another
// static initialiser asks for it first.
std::array<SettingsContentFactory, 3>& tabFactories()
{
    static std::array<SettingsContentFactory, 3> factories;
    return factories;
}
// The general tab is the screen's own.
TILL_SEAM("setConfigTabContent(PRINT)", tabFactories()[std::size_t(ConfigType::PRINT)]);
TILL_SEAM("setConfigTabContent(SCREEN)", tabFactories()[std::size_t(ConfigType::SCREEN)]);

std::array<SettingsContentFactory, 5>& cardFactories()
{
    static std::array<SettingsContentFactory, 5> factories;
    return factories;
}
TILL_SEAM("setGeneralSettingCard(localGoods)", cardFactories()[std::size_t(GeneralSettingCard::localGoods)]);
TILL_SEAM("setGeneralSettingCard(voice)", cardFactories()[std::size_t(GeneralSettingCard::voice)]);
TILL_SEAM("setGeneralSettingCard(barcodeScale)", cardFactories()[std::size_t(GeneralSettingCard::barcodeScale)]);
TILL_SEAM("setGeneralSettingCard(scale)", cardFactories()[std::size_t(GeneralSettingCard::scale)]);
TILL_SEAM("setGeneralSettingCard(version)", cardFactories()[std::size_t(GeneralSettingCard::version)]);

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
    // Reached only by a value outside the enumerators.
    return QString();
}

void setConfigTabContent(ConfigType tab, SettingsContentFactory factory)
{
    // Slot 0 (NORMAL) is never filled from here, so configTabContent(NORMAL) returns an empty
    // function.
    if (tab != ConfigType::NORMAL)
        tabFactories()[std::size_t(tab)] = std::move(factory);
}

// Returns a copy, which is empty when nothing was installed; test it before calling, as calling an
// empty std::function throws.
SettingsContentFactory configTabContent(ConfigType tab) { return tabFactories()[std::size_t(tab)]; }

void setGeneralSettingCard(GeneralSettingCard card, SettingsContentFactory factory)
{
    cardFactories()[std::size_t(card)] = std::move(factory);
}

SettingsContentFactory generalSettingCard(GeneralSettingCard card) { return cardFactories()[std::size_t(card)]; }

} // namespace shell
