/*
 * Turns a SKU's property slots into a list, joins the value names into a line's display text, and
 * hands out keys for combo rows. The keys come from one process-wide counter that follows the
 * clock.
 */
#include "model/goods/PropsHelper.h"

#include "core/StringUtil.h"
#include "model/goods/GoodsDetailDto.h"

#include <QDateTime>
#include <QStringList>
#include <atomic>

namespace model {

std::vector<PtypePropDto> PropsHelper::getPropListBySkuProps(const std::optional<SkuBean>& sku)
{
    std::vector<PtypePropDto> out;
    if (!sku)
        return out;
    for (int slot = 1; slot <= 6; ++slot) {
        if (core::StringUtil::isZeroOrEmpty(sku->propId(slot)))
            continue;
        PtypePropDto p;
        // Slots count from 1 and indexes from 0; skipped slots leave gaps, so slots 1 and 3 give
        // indexes 0 and 2.
        p.propIndex = slot - 1;
        p.propvalueId = sku->propvalueId(slot);
        p.propvalueName = sku->propvalueName(slot).value_or(QString());
        out.push_back(std::move(p));
    }
    return out;
}

QString PropsHelper::buildGoodsPropertyString(const std::vector<PtypePropDto>& props)
{
    QStringList names;
    for (const auto& p : props)
        if (p.propvalueName && !p.propvalueName->isEmpty())
            names.push_back(*p.propvalueName);
    return names.join(QLatin1Char(':'));
}

void PropsHelper::setPropValueString(GoodsDetailDto& line)
{
    // Text already present wins, so after changing prop the old propValues must be cleared first.
    if (!core::StringUtil::isZeroOrEmpty(line.propValues))
        return;
    line.propValues = buildGoodsPropertyString(line.prop.value_or(std::vector<PtypePropDto>()));
}

namespace {
std::atomic<long long> lastComboKey{0};
} // namespace

QString ComboRowId::next() { return next(QDateTime::currentMSecsSinceEpoch()); }

QString ComboRowId::next(long long nowMs)
{
    long long prev = lastComboKey.load();
    long long key = 0;
    do {
        // Keys strictly increase even if the clock stalls or steps back: after 1000, a time of 990
        // gives 1001. A failed exchange reloads prev, so the key is worked out again.
        key = nowMs > prev ? nowMs : prev + 1;
    } while (!lastComboKey.compare_exchange_weak(prev, key));
    return QString::number(key);
}

QString ComboRowId::detailKey(const QString& comboRowId, int index) { return comboRowId + QString::number(index); }

} // namespace model
