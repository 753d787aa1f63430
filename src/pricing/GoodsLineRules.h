#pragma once

#include "core/Decimal.h"
#include "model/goods/GoodsDetailDto.h"

#include <optional>
#include <vector>

namespace pricing {

// The cascade quantity -> discount -> promotion -> final of a goods line,
// closed by the untaxed values and the tax. Each rule changes the line in
// place and leaves it consistent down to the tax.
struct GoodsQtyUtil {
    static void onQtyChange(model::GoodsDetailDto& line, const core::Decimal& qty);
};

struct GoodsPriceUtil {
    static void onDiscountChange(model::GoodsDetailDto& line, const core::Decimal& rate);
    static void onDiscountPriceChange(model::GoodsDetailDto& line, const core::Decimal& price);
    static void onPromotedPriceChange(model::GoodsDetailDto& line, const core::Decimal& price,
                                      const std::optional<core::Decimal>& discount = std::nullopt,
                                      const std::optional<core::Decimal>& total = std::nullopt);
    static void onFinalPriceChange(model::GoodsDetailDto& line, const core::Decimal& price, const core::Decimal& total,
                                   const std::optional<core::Decimal>& allPreferentialTotal = std::nullopt,
                                   const std::optional<core::Decimal>& billPreferentialTotal = std::nullopt,
                                   const std::optional<core::Decimal>& discount = std::nullopt);
};

struct GoodsTotalUtil {
    static void onDiscountTotalChange(model::GoodsDetailDto& line, const core::Decimal& total);
    static void onCurrencyTotalChange(model::GoodsDetailDto& line, const core::Decimal& total,
                                      bool calculateDiscount = true);
    static void onPromotedTotalChange(model::GoodsDetailDto& line, const core::Decimal& total);
    static void onFinalTotalChange(model::GoodsDetailDto& line, const core::Decimal& total);
};

struct TaxUtil {
    // With tax and sale tax on and a tax rate above 0 the final total is
    // split into untaxed total and tax; otherwise untaxed equals final.
    static void calculateDisedPriceAndTotal(model::GoodsDetailDto& line);
    // Each combo row's tax becomes the sum of its details' tax (0 without
    // details).
    static void handleComboTaxByGoodsList(std::vector<model::GoodsDetailDto>& lines);
};

} // namespace pricing
