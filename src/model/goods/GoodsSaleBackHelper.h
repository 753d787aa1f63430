#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/json/CopyPtr.h"

namespace model {

class GoodsDetailDto;

// The return side of a goods line: the totals of the sold line a return
// comes from, how much of each earlier returns refunded, and the sold line.
class GoodsSaleBackHelper {
public:
    CopyPtr<GoodsDetailDto> originalGoods; // the sold line, owned; a copy is deep
    core::Decimal originalGivePreferentialTotal;
    core::Decimal refundGivePreferentialTotal;
    core::Decimal originalPtypePreferentialTotal;
    core::Decimal refundPtypePreferentialTotal;
    core::Decimal originalCurrencyOrderPreferentialAllotTotal;
    core::Decimal refundCurrencyOrderPreferentialAllotTotal;
    core::Decimal originalCurrencyPreferentialTotal;
    core::Decimal refundCurrencyPreferentialTotal;
    core::Decimal originalCurrencyTaxTotal;
    core::Decimal refundCurrencyTaxTotal;
    core::Decimal originalCurrencyTotal;
    core::Decimal refundCurrencyTotal;
    core::Decimal originalCurrencyDisedTaxedTotal;
    core::Decimal refundCurrencyDisedTaxedTotal;
    core::Decimal originalCurrencyDisedTotal;
    core::Decimal refundCurrencyDisedTotal;

    GoodsSaleBackHelper();
    GoodsSaleBackHelper(const GoodsSaleBackHelper&);
    GoodsSaleBackHelper(GoodsSaleBackHelper&&) noexcept;
    GoodsSaleBackHelper& operator=(const GoodsSaleBackHelper&);
    GoodsSaleBackHelper& operator=(GoodsSaleBackHelper&&) noexcept;
    ~GoodsSaleBackHelper();

    // Null gives every total 0 and no original line.
    static GoodsSaleBackHelper fromMap(const core::Json& map);
    // The sixteen totals, then "originalGoods" (null without one).
    core::Json toJson() const;

    // Sold total less what was refunded, exact (0.3 - 0.1 = 0.2); may be
    // negative; not rounded.
    core::Decimal remainGivePreferentialTotal() const;
    core::Decimal remainPtypePreferentialTotal() const;
    core::Decimal remainCurrencyDisedTaxedTotal() const;
};

} // namespace model
