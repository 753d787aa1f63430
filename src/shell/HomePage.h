#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace shell {

// Where a login ends until the home frame exists: who is logged in, at which
// store and register.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);
    QLabel* summary() const { return summary_; }
    QPushButton* settingsEntry() const { return settingsEntry_; }

private:
    QLabel* summary_;
    QPushButton* settingsEntry_ = nullptr;
};

} // namespace shell
