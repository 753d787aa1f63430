#include "model/goods/GoodsSaleBackHelper.h"

#include "model/goods/GoodsDetailDto.h"
#include "model/json/Wire.h"

#define SALE_BACK_TOTALS(F)                                                                                           \
    F(originalGivePreferentialTotal) F(refundGivePreferentialTotal) F(originalPtypePreferentialTotal)                  \
    F(refundPtypePreferentialTotal) F(originalCurrencyOrderPreferentialAllotTotal)                                     \
    F(refundCurrencyOrderPreferentialAllotTotal) F(originalCurrencyPreferentialTotal)                                  \
    F(refundCurrencyPreferentialTotal) F(originalCurrencyTaxTotal) F(refundCurrencyTaxTotal) F(originalCurrencyTotal)  \
    F(refundCurrencyTotal) F(originalCurrencyDisedTaxedTotal) F(refundCurrencyDisedTaxedTotal)                         \
    F(originalCurrencyDisedTotal) F(refundCurrencyDisedTotal)

namespace model {

GoodsSaleBackHelper::GoodsSaleBackHelper() = default;
GoodsSaleBackHelper::GoodsSaleBackHelper(const GoodsSaleBackHelper&) = default;
GoodsSaleBackHelper::GoodsSaleBackHelper(GoodsSaleBackHelper&&) noexcept = default;
GoodsSaleBackHelper& GoodsSaleBackHelper::operator=(const GoodsSaleBackHelper&) = default;
GoodsSaleBackHelper& GoodsSaleBackHelper::operator=(GoodsSaleBackHelper&&) noexcept = default;
GoodsSaleBackHelper::~GoodsSaleBackHelper() = default;

GoodsSaleBackHelper GoodsSaleBackHelper::fromMap(const core::Json& map)
{
    GoodsSaleBackHelper h;
    if (map.is_null())
        return h;
    wire::requireObject(map, "saleBackHelper");
#define READ_TOTAL(name) h.name = wire::numOr(map, #name, core::Decimal());
    SALE_BACK_TOTALS(READ_TOTAL)
#undef READ_TOTAL
    if (const core::Json* original = wire::optObject(map, "originalGoods"))
        h.originalGoods = CopyPtr<GoodsDetailDto>::make(GoodsDetailDto::fromMap(*original));
    return h;
}

core::Json GoodsSaleBackHelper::toJson() const
{
    core::Json j = core::Json::object();
#define WRITE_TOTAL(name) j[#name] = wire::num(name);
    SALE_BACK_TOTALS(WRITE_TOTAL)
#undef WRITE_TOTAL
    j["originalGoods"] = originalGoods ? originalGoods->toJson() : core::Json(nullptr);
    return j;
}

core::Decimal GoodsSaleBackHelper::remainGivePreferentialTotal() const
{
    return originalGivePreferentialTotal - refundGivePreferentialTotal;
}

core::Decimal GoodsSaleBackHelper::remainPtypePreferentialTotal() const
{
    return originalPtypePreferentialTotal - refundPtypePreferentialTotal;
}

core::Decimal GoodsSaleBackHelper::remainCurrencyDisedTaxedTotal() const
{
    return originalCurrencyDisedTaxedTotal - refundCurrencyDisedTaxedTotal;
}

} // namespace model
