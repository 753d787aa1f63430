#pragma once

// The till program as the customer display, installed as main() installs it,
// with its probe on and a data folder of its own: a test asks it how its
// window is (`probe`). It shares this program's X server (the tests that run
// inside an X server of their own, OwnXvfb.h) or draws offscreen. Header
// only.

#include "core/Json.h"
#include "devices/display/DisplayProcess.h"
#include "devices/display/SecondaryScreen.h"

#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class ProbedDisplay {
public:
    ProbedDisplay() = default;
    ProbedDisplay(const ProbedDisplay&) = delete;
    ProbedDisplay& operator=(const ProbedDisplay&) = delete;
    ~ProbedDisplay() { uninstall(); }

    // The display becomes the till's; it starts when the till first shows it.
    void install(bool offscreen = false)
    {
        using devices::display::SecondaryWindows;
        ASSERT_TRUE(home_.isValid());
        process_ = std::make_shared<devices::display::DisplayProcess>();
        process_->setProgram(QStringLiteral(TILL_EXECUTABLE));
        QProcessEnvironment env;
        env.insert(QStringLiteral("TILL_DISPLAY_PROBE"), QStringLiteral("1"));
        if (offscreen)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        process_->setExtraEnvironment(env);
        SecondaryWindows::setFacility(process_);
        SecondaryWindows::resetForTests();
    }
    // The till has no display again, and the process-wide slots are reset.
    void uninstall()
    {
        using devices::display::SecondaryWindows;
        if (!process_)
            return;
        SecondaryWindows::setFacility(nullptr);
        SecondaryWindows::resetForTests();
        process_.reset();
    }

    devices::display::DisplayProcess* operator->() const { return process_.get(); }
    devices::display::DisplayProcess* get() const { return process_.get(); }
    // A path in the display's own data folder.
    QString homePath(const QString& relative) const { return home_.filePath(relative); }

    // What the display says of its window ("visible", "geometry", ...), with
    // a picture of it when asked ("screenshot", PNG in base64); an empty
    // object when it did not answer.
    core::Json probe(bool screenshot = false) const
    {
        QSignalSpy replies(process_.get(), &devices::display::DisplayProcess::replied);
        process_->invoke(QStringLiteral("_probe"), core::Json{{"screenshot", screenshot}});
        if (!replies.wait(10000))
            return core::Json::object();
        return replies.takeFirst().at(0).value<core::Json>();
    }

private:
    QTemporaryDir home_;
    std::shared_ptr<devices::display::DisplayProcess> process_;
};

} // namespace testsupport
