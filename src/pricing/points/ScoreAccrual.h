#pragma once

#include "model/goods/GoodsDetailDto.h"
#include "settings/ScoreConfiguration.h"

namespace pricing {

// Which goods lines earn member points under the company's points rules.
struct ScoreAccrualUtil {
    // A line is listed when some entry of the rules' goods list has the same
    // goods, SKU and unit (all three; no SKU matches only no SKU).
    static bool isListedGoods(const settings::ScoreConfiguration& rules, const model::GoodsDetailDto& line);
    // Whether a line that may earn at all earns: all lines (accrual 1), only
    // the listed ones (2), all but the listed ones (3), none for any other
    // accrual; every line when there are no rules.
    static bool accrues(const settings::ScoreConfiguration* rules, const model::GoodsDetailDto& line);
};

} // namespace pricing
