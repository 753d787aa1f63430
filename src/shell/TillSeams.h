#pragma once

// The running till's wiring: the install steps that fill the process-wide
// slots (openers, factories, hooks, UI interfaces) through which a lower
// layer or an earlier feature folder reaches a screen, a service or a device
// it cannot know, and the check of their result.
//
// Every slot registers itself beside its own definition (core/Seams.h); the
// check walks that registry, so a new slot is checked without being listed
// here. The program fills them all through installAppScreens() and
// installCustomerDisplay(); no screen fills one while it is built.

#include "core/Seams.h"

#include <QString>
#include <QStringList>
#include <vector>

class QTextStream;

namespace shell {

// The screens the lower layers reach without knowing them: the request
// layer's screens, the home screen, the update offer, the payment voice, the
// home frame's sale screens (installSaleBodies), the menu's screens and the
// openers the feature folders reach each other through (installMenuScreens),
// the settings screen's cards and tabs (installSettingsScreens). Running it
// again fills the same slots again.
void installAppScreens();
// The customer display as a second process of this program, once a display
// that an earlier run of this till left is ended. Only main() calls it, so
// test programs never start copies of themselves.
void installCustomerDisplay();

// Every registered slot (core::seamSlots()).
const std::vector<core::SeamSlot>& tillSeams();
// Whether a slot holds the till's own implementer: filled, and for the slots
// where one particular implementer is the till's (the request layer's
// screens, the update offer, the payment voice, the member's recharge page,
// the display process) that one.
bool holdsTill(const core::SeamSlot& seam);
// The slots whose implementer is checked by more than being filled.
QStringList seamsWithAKnownImplementer();
// Empties every registered slot (tests, between cases).
void clearTillSeams();

// The program's own look at its wiring (`till --check-seams`): one line per
// registered slot, "till NAME" when it holds the till's implementer,
// "other NAME" or "empty NAME" when not. Answers 0 when every slot holds the
// till's implementer, else 1.
int reportSeams(QTextStream& out);
inline constexpr const char* kCheckSeamsArgument = "--check-seams";

} // namespace shell
