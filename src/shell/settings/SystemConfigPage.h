#pragma once

#include "kit/icons/IconData.h"
#include "kit/pages/BaseStatefulPage.h"
#include "settings/PermissionDto.h"
#include "shell/settings/SettingsContent.h"

#include <QPointer>
#include <QString>

#include <array>
#include <optional>

class QVBoxLayout;

namespace shell {

struct ConfigTab {
    ConfigType type;
    QString label;
    kit::IconNames icon;
    QString refusal; // the toast when the user lacks the tab's right
};
// The three tabs in their order.
const std::array<ConfigTab, 3>& configTabs();

// The tab rule of the settings screen: one right of the user per tab, read
// once when the screen opens. Every opening starts at the general tab.
class SystemConfigState {
public:
    explicit SystemConfigState(settings::PermissionDto permission);

    ConfigType current() const { return current_; }
    bool mayShow(ConfigType tab) const;
    // The tab becomes current (also without the right, so it is highlighted);
    // none when the user holds its right, else the refusal to show.
    std::optional<QString> choose(ConfigType tab);
    // The right area holds the current tab's content only with its right.
    bool showsContent() const { return mayShow(current_); }

private:
    settings::PermissionDto permission_;
    ConfigType current_ = ConfigType::NORMAL;
};

// The settings screen "系统配置": the tab list on the left, the chosen tab's
// settings on the right.
class SystemConfigPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit SystemConfigPage(QWidget* parent = nullptr);

    const SystemConfigState& state() const { return state_; }
    QWidget* tabRow(ConfigType tab) const { return tabRows_[std::size_t(tab)]; }
    // The current tab's content, none while the area is empty.
    QWidget* content() const { return content_; }
    void tapTab(ConfigType tab);

protected:
    QString getActionBarTitle() override;
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;

private:
    void paintTabs();
    void showContent();

    SystemConfigState state_;
    std::array<QWidget*, 3> tabRows_{};
    QVBoxLayout* contentColumn_ = nullptr;
    QPointer<QWidget> content_;
    ConfigType contentTab_ = ConfigType::NORMAL;
};

} // namespace shell
