#pragma once

#include "kit/icons/IconData.h"
#include "kit/theme/AppColorHelper.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {

struct RadioLook {
    std::optional<QString> title;
    std::optional<TextStyle> titleStyle; // none: black, 14
    bool enabled = true;
    QWidget* selectedIcon = nullptr;
    QWidget* unselectedIcon = nullptr;
    double iconSize = 20;
};

// The drawing and tap handling of a radio; ZeltoRadio adds the value.
class RadioBase : public QWidget {
    Q_OBJECT
public:
    RadioBase(RadioLook look, QWidget* parent = nullptr);

    bool isChosen() const { return chosen_; }
    bool isEnabledRadio() const { return look_.enabled; }
    // The default mark's icon name and colour (none when the caller's own icon shows).
    std::optional<QString> markIconName() const;
    QColor markColor() const;
    QWidget* mark() const { return mark_; }
    QLabel* titleLabel() const { return title_; }

protected:
    void setChosen(bool chosen);
    virtual void tapped() = 0;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void rebuildMark();
    RadioLook look_;
    bool chosen_ = false;
    QWidget* row_ = nullptr;
    QWidget* mark_ = nullptr;
    QLabel* title_ = nullptr;
};

// A round choice mark with an optional title. It keeps no choice itself: a
// tap reports the radio's own value (also when it is chosen already) and the
// owner sets the group value again.
template<typename T>
class ZeltoRadio : public RadioBase {
public:
    ZeltoRadio(T value, T groupValue, std::function<void(const T&)> onChanged, RadioLook look = {}, QWidget* parent = nullptr)
        : RadioBase(std::move(look), parent), value_(std::move(value)), group_(std::move(groupValue)), onChanged_(std::move(onChanged))
    {
        setChosen(value_ == group_);
    }
    void setGroupValue(T group)
    {
        group_ = std::move(group);
        setChosen(value_ == group_);
    }
    const T& value() const { return value_; }

protected:
    void tapped() override
    {
        if (onChanged_)
            onChanged_(value_);
    }

private:
    T value_;
    T group_;
    std::function<void(const T&)> onChanged_;
};

// Shows one of two widgets for ticked and not ticked and reports taps with
// the current value; the owner turns it over and sets it again. Disabled, it
// shows the unticked widget on a grey round background and ignores taps.
class ZeltoCheckBox : public QWidget {
    Q_OBJECT
public:
    ZeltoCheckBox(QWidget* uncheckedWidget, std::function<void(bool)> onChanged, QWidget* checkedWidget, bool value,
                  bool enabled = true, double imageSize = 18, QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    QWidget* shownWidget() const;
    bool greyBackground() const { return !enabled_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void apply();
    QWidget* unchecked_;
    QWidget* checked_;
    std::function<void(bool)> onChanged_;
    bool value_;
    bool enabled_;
    double imageSize_;
};

// An icon that shows a yes/no value and keeps no state: `onIcon` while the
// value is true and `offIcon` otherwise, filling a box of the given size.
// With a callback a tap reports the turned value and the owner sets it;
// without one it only shows its value and taps go through to what lies below.
class IconToggle : public QWidget {
    Q_OBJECT
public:
    IconToggle(bool value, double width, double height, std::function<void(bool)> onChanged, IconNames onIcon,
               IconNames offIcon, QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    IconNames shownIcon() const { return value_ ? onIcon_ : offIcon_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool value_;
    std::function<void(bool)> onChanged_;
    IconNames onIcon_;
    IconNames offIcon_;
};

// The till's on/off switch: the icon "kai_1" when on and "guan" when off.
class ZeltoPosSwitch : public IconToggle {
    Q_OBJECT
public:
    ZeltoPosSwitch(bool value, std::function<void(bool)> onChanged, double width, double height, QWidget* parent = nullptr);

    QString iconName() const;
};

} // namespace kit
