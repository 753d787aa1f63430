#pragma once

#include "core/Decimal.h"
#include "model/enums/BillEnums.h"
#include "model/goods/GoodsDetailDto.h"

#include <QString>
#include <memory>
#include <optional>

namespace pricing {

// One edit of a goods line (quantity, price, rate, gift, final price,
// discounted price, bill-level share, gift-store share) and the chain of
// money fields that follows from it.
class PriceComputeWithNoTax {
public:
    virtual ~PriceComputeWithNoTax() = default;
    // Applies the edit. The value is the text of a number; a text that is no
    // number throws core::FormatError before the line changes (a price counts
    // it as 0; a gift ignores it).
    void onValueChange(model::GoodsDetailDto& line, model::PtypePopValueChangeType kind, const QString& value);
    // The bill-level share edit without the closing steps.
    void onPreferentialShareChange(model::GoodsDetailDto& line, const core::Decimal& share);

protected:
    virtual void untaxedValues(model::GoodsDetailDto& line);

private:
    void onQtyChange(model::GoodsDetailDto& line, const core::Decimal& qty);
    void onPriceChange(model::GoodsDetailDto& line, const QString& value);
    void onDiscountChange(model::GoodsDetailDto& line, const core::Decimal& rate);
    void onDisedTaxedPriceChange(model::GoodsDetailDto& line, const core::Decimal& price);
    void onDiscountPriceChange(model::GoodsDetailDto& line, const core::Decimal& price);
    void onGiftTotalChange(model::GoodsDetailDto& line, const core::Decimal& total);
    void finalTotalByShares(model::GoodsDetailDto& line);
    void finalPriceByTotal(model::GoodsDetailDto& line);
    void rate(model::GoodsDetailDto& line);
    void taxAndLastRate(model::GoodsDetailDto& line);
    static void closingSteps(model::GoodsDetailDto& line);
};

// Prices include tax: the untaxed values and the tax come from the line's
// tax rate.
class PriceComputeWithTaxAndPtypeInTax : public PriceComputeWithNoTax {
protected:
    void untaxedValues(model::GoodsDetailDto& line) override;
};

// Chooses the calculator from the tax switches of the configuration. Tax on
// with sale tax off is not supported: create() gives nothing and names the
// refusal.
class BillPriceComputeHelper {
public:
    static inline const QString unsupported = QStringLiteral("暂不支持的价格计算");

    static std::optional<BillPriceComputeHelper> create(QString* error = nullptr);

    // Refreshes the bill-level share of a line made from a source bill (its
    // share follows the quantity taken back), then applies the edit.
    void reCalculate(model::GoodsDetailDto& line, model::PtypePopValueChangeType kind, const QString& value);
    void onValueChange(model::GoodsDetailDto& line, model::PtypePopValueChangeType kind, const QString& value)
    {
        priceCompute->onValueChange(line, kind, value);
    }

private:
    explicit BillPriceComputeHelper(std::shared_ptr<PriceComputeWithNoTax> compute) : priceCompute(std::move(compute)) {}
    std::shared_ptr<PriceComputeWithNoTax> priceCompute;
};

} // namespace pricing
