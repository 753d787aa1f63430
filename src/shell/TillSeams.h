#pragma once

// Every seam of the running till in one list: the slots through which a
// lower layer or an earlier feature folder reaches a screen, a service or a
// device it cannot know (process-wide setters, openers, factories, UI
// interfaces), each with the installer that fills it, a look at whether it
// holds the till's own implementer, and the way to empty it again.
//
// The program fills them all through installAppScreens() and
// installCustomerDisplay(); no screen fills a seam while it is built. A new
// seam is one more row of tillSeams() (tests/shell/TillSeamsTest.cpp runs
// the program's wiring and checks every row).

#include <QString>
#include <functional>
#include <vector>

namespace shell {

// Which install step fills a seam.
enum class SeamGroup {
    app,        // the request layer's screens, the home screen, the update offer, the payment voice
    saleBodies, // the home frame's sale screens (installSaleBodies)
    menu,       // the menu's screens and the openers the feature folders reach each other through
    settings,   // the settings screen's cards and tabs (installSettingsScreens)
    process,    // what only the program itself installs: the customer display process
};

struct Seam {
    QString slot; // the slot as the code names it
    SeamGroup group;
    void (*install)(); // fills it (an installer may fill several rows)
    std::function<bool()> holdsTill; // whether the slot holds the till's implementer now
    std::function<void()> clear;     // empties the slot
};

// Every seam, in the order start-up fills them.
const std::vector<Seam>& tillSeams();

// Runs each installer of the group once, in list order.
void installSeams(SeamGroup group);
// Empties every seam of the list (tests, between cases).
void clearTillSeams();

// The screens the lower layers reach without knowing them: every group but
// the process's own. Running it again fills the same seams again.
void installAppScreens();
// The customer display as a second process of this program. Only main()
// calls it, so test programs never start copies of themselves.
void installCustomerDisplay();

} // namespace shell
