#include "kit/nav/MainWindow.h"

#include "kit/nav/WindowGoing.h"
#include "kit/nav/Navigator.h"

#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kit {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    // Dialogs are overlays on the central area, above the page stack.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(central);
    layout->addWidget(pages_);
    setCentralWidget(central);
    navigator_ = new Navigator(pages_, central, this);
    resize(1920, 1080);
}

MainWindow::~MainWindow()
{
    // What the pages raise while they go (a field that checks its value as
    // it loses the keyboard) shows nowhere: this window is half gone.
    markWindowGoing(this);
    // Complete waiting routes while the pages still exist.
    delete navigator_;
    navigator_ = nullptr;
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape is the till's back key; it reaches here when no control used it.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (navigator_)
            navigator_->maybePop();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace kit
