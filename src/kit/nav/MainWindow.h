#pragma once

#include <QMainWindow>

class QStackedWidget;

namespace kit {

class Navigator;

// The till's one window: a stack of full-screen pages with dialogs shown
// over it, driven by its navigator. The first main window made becomes the
// global navigator's home.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Navigator* navigator() const { return navigator_; }
    QStackedWidget* pageStack() const { return pages_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStackedWidget* pages_;
    Navigator* navigator_;
};

} // namespace kit
