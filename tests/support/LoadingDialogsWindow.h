#pragma once

// The main window shown and active over a page of text, with the till's own
// loading dialogs lying over it while a request runs: what a screen's code
// box is opened on when it must keep the keyboard under those dialogs.
#include "backend/RequestUi.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

class LoadingDialogsWindow {
public:
    LoadingDialogsWindow() : previous_(backend::requestUi()) {}
    // The request entry goes back to what showed its requests before.
    ~LoadingDialogsWindow() { backend::setRequestUi(previous_); }
    LoadingDialogsWindow(const LoadingDialogsWindow&) = delete;
    LoadingDialogsWindow& operator=(const LoadingDialogsWindow&) = delete;

    // Shown over a page reading `under`, active, the loading dialogs in place.
    void open(const char* under)
    {
        window.navigator()->push(new QLabel(under));
        window.resize(1920, 1080);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        backend::setRequestUi(&spinner);
    }

    kit::MainWindow window;
    kit::KitRequestUi spinner{std::function<QWidget*()>{}, window.navigator()};

private:
    backend::RequestUi* previous_;
};

} // namespace testsupport
