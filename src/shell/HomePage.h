#pragma once

#include <QWidget>

class QLabel;

namespace shell {

// Where a login ends until the home frame exists: who is logged in, at which
// store and register.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);
    QLabel* summary() const { return summary_; }

private:
    QLabel* summary_;
};

} // namespace shell
