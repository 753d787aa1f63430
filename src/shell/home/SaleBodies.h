#pragma once

namespace shell {

// Registers the sale screens as the home frame's bodies, with the menu's
// screens behind their keys (cash box, shift handover, stock query, channel
// orders, returns): a key does what the menu entry of the same name does,
// and nothing while that entry's screen is not wired.
void installSaleBodies();

} // namespace shell
