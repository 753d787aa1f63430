#pragma once

#include <QWidget>

namespace kit {
class Navigator;
}

namespace shell {

// Process-wide start-up state: the debug switch, the root navigator and the
// screen scaling that the welcome screen and the home frame set up.
class Application {
public:
    // Set to false by the entry point as its very first step; written into
    // every crash record.
    static bool debug;

    // The root navigator (the main window's); null before it exists.
    static kit::Navigator* navigator();

    // Scaling from the size of the window `context` is in, against the
    // 1920 × 1080 design.
    static void init(QWidget* context);
};

} // namespace shell
