#pragma once

#include "model/goods/PtypePropDto.h"
#include "model/goods/SkuBean.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

class GoodsDetailDto;

// Property values of SKUs and their display text.
class PropsHelper {
public:
    // One value per used slot (1 to 6) of the SKU, in slot order: a slot is
    // used when its propId is neither empty nor "0" nor "0E-8". propIndex is
    // the slot minus 1; a missing value name becomes the empty text. No SKU
    // gives an empty list.
    static std::vector<PtypePropDto> getPropListBySkuProps(const std::optional<SkuBean>& sku);
    // The value names that are not empty, joined by ":".
    static QString buildGoodsPropertyString(const std::vector<PtypePropDto>& props);
    // Fills the line's propValues from its prop list when it has none (empty,
    // "0" or "0E-8"); leaves a set text alone.
    static void setPropValueString(GoodsDetailDto& line);
};

// Keys of combo rows. A combo row's comboRowId must be unique in its bill;
// the time in milliseconds alone repeats when two combos are made in the same
// millisecond, so the keys come from a counter seeded from the clock: each
// key is the current time in milliseconds, or one more than the previous key
// when that is not later.
class ComboRowId {
public:
    static QString next();
    static QString next(long long nowMs);
    // The key of the detail line at `index` of a combo row.
    static QString detailKey(const QString& comboRowId, int index);
};

} // namespace model
