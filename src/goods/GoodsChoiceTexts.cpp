/*
 * Turns one goods record into the short texts for its price, unit, stock and properties, with a
 * fallback for absent values. The functions keep no state, but stock reads the current settings on
 * each call.
 */
#include "goods/GoodsChoiceTexts.h"

#include "model/goods/PropsHelper.h"
#include "pricing/lines/LineKinds.h"
#include "settings/SpTool.h"

#include <QStringList>

namespace goods {

QString GoodsChoiceTexts::price(const model::PtypeListModel& record)
{
    return QStringLiteral("￥") + record.currencyPrice.value_or(core::Decimal(0)).toQString();
}

QString GoodsChoiceTexts::unitOrDash(const model::PtypeListModel& record)
{
    if (!record.unit || !record.unit->unitName)
        return QStringLiteral("-");
    return *record.unit->unitName;
}

QString GoodsChoiceTexts::stock(const model::PtypeListModel& record)
{
    // An unknown stock shows as "0" without reading the settings.
    if (!record.stockQty)
        return QStringLiteral("0");
    const settings::SettingDto setting = settings::SpTool::getSetting();
    pricing::QtyDisplay display;
    display.places = settings::SpTool::getSystemConfig().sysDigitalQty;
    display.enableRounding = setting.enableRounding;
    display.roundingType = setting.roundingType;
    // Without a unit there is no rate, and getStockQty receives nullopt.
    const std::optional<core::Decimal> rate = record.unit ? record.unit->unitRate : std::nullopt;
    return pricing::BillTool::getStockQty(record.stockQty, rate, core::Decimal(record.pcategory.value_or(0)), display);
}

QString GoodsChoiceTexts::properties(const model::PtypeListModel& record)
{
    QStringList names;
    // A property without a name keeps its place as an empty part, so "red", none and "L" give
    // "red::L".
    for (const auto& prop : model::PropsHelper::getPropListBySkuProps(record.sku))
        names << prop.propvalueName.value_or(QString());
    return names.join(QLatin1Char(':'));
}

} // namespace goods
