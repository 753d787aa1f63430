#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace shell {

// The version card of the general tab: "系统检查更新(当前版本 V<local>)" and
// "检查更新", with a red dot before it while a newer version is known. The
// local version and the dot are read once, when the card is made; a check
// does not refresh the dot. A tap on "检查更新" runs the cashier's update
// check (the offer, or "no update due").
class VersionSettingCard : public QWidget {
    Q_OBJECT
public:
    explicit VersionSettingCard(QWidget* parent = nullptr);

    QString titleText() const;
    QWidget* checkButton() const { return check_; }
    // Null while no newer version is known.
    QWidget* newVersionDot() const { return dot_; }

    static QString title(const QString& localVersion);

private:
    QLabel* title_ = nullptr;
    QWidget* check_ = nullptr;
    QWidget* dot_ = nullptr;
};

} // namespace shell
