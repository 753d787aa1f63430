/*
 * Installs the member detail page and points its customer display callbacks at the secondary
 * screen.
 */
#include "checkout/MemberDetailOpeners.h"

#include "devices/display/SecondaryScreen.h"
#include "member/VipDetailPage.h"

namespace checkout {

void installMemberDetailOpeners()
{
    member::VipDetailPage::install();
    // Held by reference: assigning to a copy would leave the openers themselves unset.
    member::VipDetailOpeners& o = member::vipDetailOpeners();
    o.hideCustomerDisplay = [] { devices::display::SecondaryScreenPlugin::hide(); };
    o.showCustomerDisplay = [] { devices::display::SecondaryScreenPlugin::showSecondaryScreenImage(); };
}

} // namespace checkout
