#pragma once

#include "settings/PermissionDto.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace shell {

// The blue bar across the top of the home frame: the menu, the cash
// register, the cashier and the store, the shift handover, and the small
// actions (sync, messages, promotions, support, update with its red dot).
// It keeps no state: the frame makes it afresh with what it shows.
class HomeAppBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onMenuClick;
        std::function<void()> onMessageClick;
        std::function<void()> onOnlineClick;
        std::function<void()> onSyncClick;
    };
    HomeAppBar(Actions actions, bool hasNewVersion, const settings::PermissionDto& rights, QWidget* parent = nullptr);

    QString registerText() const;
    QString cashierText() const;
    QString storeText() const;
    QWidget* menuButton() const { return menu_; }
    QWidget* syncButton() const { return sync_; }
    QWidget* messageButton() const { return message_; }
    QWidget* promotionButton() const { return promotion_; }
    QWidget* onlineButton() const { return online_; }
    QWidget* updateButton() const { return update_; }
    QWidget* newVersionDot() const { return dot_; }
    // Null when the user may not hand the shift over (or its screen is not wired).
    QWidget* handoverButton() const { return handover_; }

    static constexpr double kHeightUnits = 70;
    // The icon of an icon button: its 46-unit box less 10 units inside on each side.
    static constexpr double kIconUnits = 26;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* iconButton(const QString& icon, const QString& name, std::function<void()> onTap);
    QLabel* text(const QString& text);
    QWidget* divider();

    QLabel* register_ = nullptr;
    QLabel* cashier_ = nullptr;
    QLabel* store_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* menu_ = nullptr;
    QWidget* sync_ = nullptr;
    QWidget* message_ = nullptr;
    QWidget* promotion_ = nullptr;
    QWidget* online_ = nullptr;
    QWidget* update_ = nullptr;
    QWidget* dot_ = nullptr;
    QWidget* handover_ = nullptr;
};

} // namespace shell
