#pragma once

namespace shell {

// Gives the home menu's entries the screens of the feature folders (cash
// box, channel orders, transfers and requisitions, goods creation, shift
// handover, member registration) and fills the openers through which those
// folders reach each other's screens. An entry left without a screen stays
// hidden.
void installMenuScreens();

} // namespace shell
