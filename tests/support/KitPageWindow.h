#pragma once

// A 1280 x 800 main window shown over a blank page, its navigator the global
// one while the test runs: for the kit's tests of what opens over a page.

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

struct KitPageWindowTest : ::testing::Test {
    kit::MainWindow window;
    QWidget* page = new QWidget;
    void SetUp() override
    {
        kit::Navigator::setGlobal(window.navigator());
        window.navigator()->push(page);
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The navigator goes with the window.
    void TearDown() override { kit::Navigator::setGlobal(nullptr); }
};
