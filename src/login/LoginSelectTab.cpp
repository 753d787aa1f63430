/*
 * Shows two tappable labels in a row and holds one choice between them, which a tap or the setter
 * changes before both labels are styled again from it.
 */
#include "login/LoginSelectTab.h"

#include "kit/theme/ZeltoScreenUtil.h"
#include "login/TapLabel.h"

#include <QHBoxLayout>

namespace login {

LoginSelectTab::LoginSelectTab(std::optional<bool> phoneSelected, kit::TextStyle selectedStyle, kit::TextStyle normalStyle,
                               std::function<void(bool)> onSelect, QWidget* parent)
    : QWidget(parent), selected_(phoneSelected), selectedStyle_(std::move(selectedStyle)),
      normalStyle_(std::move(normalStyle)), onSelect_(std::move(onSelect))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kit::ScreenAdapter::wi(50));
    phone_ = new TapLabel(QStringLiteral("验证码登录"), this);
    password_ = new TapLabel(QStringLiteral("密码登录"), this);
    for (auto* item : {phone_, password_}) {
        item->setContentsMargins(0, 0, 0, 4);
        item->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        row->addWidget(item, 0, Qt::AlignBottom);
    }
    // The stretch takes the spare width, so both labels stay together at the left.
    row->addStretch(1);
    connect(phone_, &TapLabel::tapped, this, [this] { tap(true); });
    connect(password_, &TapLabel::tapped, this, [this] { tap(false); });
    // Needs both labels to exist, as it styles the two of them.
    restyle();
}

// Does not call onSelect_, so a handler may set the choice from here without being called again.
void LoginSelectTab::setPhoneSelected(bool phone)
{
    selected_ = phone;
    restyle();
}

// The choice and the styles change first, so onSelect_ already finds the new value in
// phoneSelected().
void LoginSelectTab::tap(bool value)
{
    selected_ = value;
    restyle();
    // Calling an empty std::function would throw.
    if (onSelect_)
        onSelect_(value);
}

void LoginSelectTab::restyle()
{
    const bool phone = selected_.value_or(false);
    const auto apply = [this](TapLabel* label, const kit::TextStyle& style) {
        label->setFont(style.font(font()));
        QPalette pal = label->palette();
        // A style without a colour leaves the label the one it has.
        if (style.color)
            pal.setColor(QPalette::WindowText, *style.color);
        label->setPalette(pal);
    };
    apply(phone_, phone ? selectedStyle_ : normalStyle_);
    apply(password_, phone ? normalStyle_ : selectedStyle_);
}

} // namespace login
