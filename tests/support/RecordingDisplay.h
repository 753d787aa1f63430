#pragma once

// Header only: the support library does not link the devices library, the
// test executables that include this do.

#include "devices/display/SecondaryScreen.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

// The customer display's window as a test sees it: every window the till
// created (logged as the call "start" with its start argument) and every
// named call sent to it afterwards, in the order they came.
class RecordingDisplay : public devices::display::SecondaryWindowFacility {
public:
    struct Call {
        QString method;
        core::Json arguments;
    };

    bool createWindow(const core::Json& start) override
    {
        log.push_back({QStringLiteral("start"), start});
        window = true;
        return true;
    }
    bool hasWindow() override { return window; }
    void invoke(const QString& method, const core::Json& arguments) override { log.push_back({method, arguments}); }
    void setWindowVisible(bool v) override { visible = v; }

    // The calls of one name (a start argument counts as "showGoodsList":
    // it carries the rows).
    std::vector<core::Json> sent(const QString& method) const
    {
        std::vector<core::Json> out;
        for (const Call& c : log)
            if (c.method == method || (method == QLatin1String("showGoodsList") && c.method == QLatin1String("start")))
                out.push_back(c.arguments);
        return out;
    }

    std::vector<Call> log;
    bool window = false;
    std::optional<bool> visible;
};

// Puts a recording display in place of the program's for the lifetime of the
// object (the till then believes no window was made yet).
class ScopedRecordingDisplay {
public:
    ScopedRecordingDisplay() : display(std::make_shared<RecordingDisplay>())
    {
        devices::display::SecondaryWindows::setFacility(display);
        devices::display::SecondaryWindows::resetForTests();
    }
    ~ScopedRecordingDisplay()
    {
        devices::display::SecondaryWindows::setFacility(nullptr);
        devices::display::SecondaryWindows::resetForTests();
    }
    ScopedRecordingDisplay(const ScopedRecordingDisplay&) = delete;
    ScopedRecordingDisplay& operator=(const ScopedRecordingDisplay&) = delete;

    RecordingDisplay* operator->() const { return display.get(); }

    std::shared_ptr<RecordingDisplay> display;
};

} // namespace testsupport
