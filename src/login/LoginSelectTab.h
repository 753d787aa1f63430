#pragma once

#include "kit/theme/AppColorHelper.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace login {

class TapLabel;

// The switch between "验证码登录" (true) and "密码登录" (false) above the
// login form. An absent choice counts as the password login. A tap always
// reports its item, also the one already chosen.
class LoginSelectTab : public QWidget {
    Q_OBJECT
public:
    LoginSelectTab(std::optional<bool> phoneSelected, kit::TextStyle selectedStyle, kit::TextStyle normalStyle,
                   std::function<void(bool)> onSelect, QWidget* parent = nullptr);

    bool phoneSelected() const { return selected_.value_or(false); }
    void setPhoneSelected(bool phone);
    TapLabel* phoneItem() const { return phone_; }
    TapLabel* passwordItem() const { return password_; }

private:
    void tap(bool value);
    void restyle();

    std::optional<bool> selected_;
    kit::TextStyle selectedStyle_;
    kit::TextStyle normalStyle_;
    std::function<void(bool)> onSelect_;
    TapLabel* phone_;
    TapLabel* password_;
};

} // namespace login
