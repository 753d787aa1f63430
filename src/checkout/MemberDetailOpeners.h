#pragma once

// Fills the member detail page's openers: the detail page itself for the
// member panel (member::memberPageOpeners().vipDetail) and the customer
// display around the pages it opens. Called once at start-up, after
// installMemberOpeners.
namespace checkout {
void installMemberDetailOpeners();
} // namespace checkout
