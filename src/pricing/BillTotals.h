#pragma once

#include "core/Decimal.h"

namespace pricing {

// The sums of a list of goods lines from which a bill's head totals are set
// (BillTool::calculateBackSumAllTotal). Lines at quantity 0 count nowhere;
// `qty` counts the top-level lines (combo headers and plain lines), the
// money fields the lines that carry money (plain lines and combo details),
// so a combo counts once either way.
struct BackSumAllTotal {
    core::Decimal qty;
    core::Decimal currencyTotal;
    core::Decimal preferentialDiscount;
    core::Decimal currencyPreferentialTotal;
    core::Decimal currencyDisedTaxedTotal;
    core::Decimal posCurrencyDisedTaxedTotal;
    core::Decimal currencyOrderPreferentialAllotTotal;
    core::Decimal givePreferentialTotal; // of the lines' absolute values
    core::Decimal currencyPtypePreferentialTotal;
};

} // namespace pricing
