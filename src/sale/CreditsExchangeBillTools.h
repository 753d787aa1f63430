#pragma once

// Fills the points exchange's hooks (member::creditsExchangeHooks) with the
// sale tools: the exchange goods bill of goods and combos (a new sale bill,
// a combo expanded, batches and serial numbers bound) and the local stock
// change after an exchange. Called once at start-up.
namespace sale {
void installCreditsExchangeBill();
} // namespace sale
