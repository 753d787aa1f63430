/*
 * Maps a return's helper to and from JSON and works out what is left to refund. Reading and
 * writing go through one field table, so an entry added there takes effect in both directions. The
 * sold line is read by GoodsDetailDto's own reader, and the remaining amounts are computed on each
 * call from the stored pairs, never kept.
 */
#include "model/goods/GoodsSaleBackHelper.h"

#include "model/goods/GoodsDetailDto.h"
#include "model/goods/GoodsFields.h"
#include "model/json/RecordFields.h"

namespace model {

// These members are defaulted here because the header only forward-declares GoodsDetailDto, and
// copying or destroying the owned line needs the complete type. The header cannot include it,
// since GoodsDetailDto holds a helper by value and includes that header itself.
GoodsSaleBackHelper::GoodsSaleBackHelper() = default;
GoodsSaleBackHelper::GoodsSaleBackHelper(const GoodsSaleBackHelper&) = default;
GoodsSaleBackHelper::GoodsSaleBackHelper(GoodsSaleBackHelper&&) noexcept = default;
GoodsSaleBackHelper& GoodsSaleBackHelper::operator=(const GoodsSaleBackHelper&) = default;
GoodsSaleBackHelper& GoodsSaleBackHelper::operator=(GoodsSaleBackHelper&&) noexcept = default;
GoodsSaleBackHelper::~GoodsSaleBackHelper() = default;

namespace {

namespace f = core::fields;
using H = GoodsSaleBackHelper;

const auto& saleBackFields()
{
    // Built once, on the first call, and shared by every later read and write.
    static const auto table = f::table(
        f::field("originalGivePreferentialTotal", &H::originalGivePreferentialTotal),
        f::field("refundGivePreferentialTotal", &H::refundGivePreferentialTotal),
        f::field("originalPtypePreferentialTotal", &H::originalPtypePreferentialTotal),
        f::field("refundPtypePreferentialTotal", &H::refundPtypePreferentialTotal),
        f::field("originalCurrencyOrderPreferentialAllotTotal", &H::originalCurrencyOrderPreferentialAllotTotal),
        f::field("refundCurrencyOrderPreferentialAllotTotal", &H::refundCurrencyOrderPreferentialAllotTotal),
        f::field("originalCurrencyPreferentialTotal", &H::originalCurrencyPreferentialTotal),
        f::field("refundCurrencyPreferentialTotal", &H::refundCurrencyPreferentialTotal),
        f::field("originalCurrencyTaxTotal", &H::originalCurrencyTaxTotal),
        f::field("refundCurrencyTaxTotal", &H::refundCurrencyTaxTotal),
        f::field("originalCurrencyTotal", &H::originalCurrencyTotal),
        f::field("refundCurrencyTotal", &H::refundCurrencyTotal),
        f::field("originalCurrencyDisedTaxedTotal", &H::originalCurrencyDisedTaxedTotal),
        f::field("refundCurrencyDisedTaxedTotal", &H::refundCurrencyDisedTaxedTotal),
        f::field("originalCurrencyDisedTotal", &H::originalCurrencyDisedTotal),
        f::field("refundCurrencyDisedTotal", &H::refundCurrencyDisedTotal),
        // The sold line must be an object; it is named by this key when not.
        f::field("originalGoods", &H::originalGoods)
            .with(
                [](const core::Json& v, std::string_view key) {
                    // A failure inside the sold line, such as a missing required key, is not
                    // caught here, so it leaves this reader as an exception.
                    return CopyPtr<GoodsDetailDto>::make(GoodsDetailDto::fromMap(core::strict::asObject(v, key)));
                },
                nullptr));
    return table;
}

} // namespace

GoodsSaleBackHelper GoodsSaleBackHelper::fromMap(const core::Json& map)
{
    return f::readNew<GoodsSaleBackHelper>(saleBackFields(), map, "saleBackHelper", true);
}

core::Json GoodsSaleBackHelper::toJson() const { return core::fields::write(saleBackFields(), *this); }

core::Decimal GoodsSaleBackHelper::remainGivePreferentialTotal() const
{
    // Nothing is clamped: 5 sold and 7 refunded gives -2, so a caller that needs a floor of 0 must
    // apply it.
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
