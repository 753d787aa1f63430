#pragma once

#include "kit/fields/ChoiceControls.h"
#include "kit/icons/IconData.h"
#include "kit/theme/AppColorHelper.h"

#include <QLabel>
#include <QMarginsF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// The building blocks of the settings cards: the general, print and
// customer-display tabs and the local goods cache card are all made of these.
// Sizes are 1920 x 1080 design units (ScreenAdapter); the font sizes of a
// given TextStyle are design units too.
namespace kit {

// An icon check box of the settings cards: `checkedIcon` while its value is
// true and `uncheckedIcon` otherwise (see IconToggle).
class ZeltoPosCheckBox : public IconToggle {
    Q_OBJECT
public:
    using IconToggle::IconToggle;
};

// Object names the helpers give their parts, so the cards' owners can find them.
namespace settingparts {
inline constexpr const char* row = "settingRow";
inline constexpr const char* divider = "settingDivider";
inline constexpr const char* title = "settingTitle";
inline constexpr const char* subTitle = "settingSubTitle";
inline constexpr const char* card = "settingCard";
} // namespace settingparts

// A settings card: a white box with rounded corners and 36 units of space above it.
QWidget* buildPageContainer(QWidget* child);

struct RowOptions {
    double height = 91;
    // Only the left and right insets are used.
    QMarginsF padding{51, 0, 39, 0};
};
// One row whose children sit at both ends, the space between them.
QWidget* buildRow(const std::vector<QWidget*>& children, RowOptions options = {});

// A row's title; by default 30-unit bold dark text.
QLabel* buildTitleText(const QString& text, std::optional<TextStyle> style = std::nullopt);

// A 2-unit light grey line, inset 38 units on both sides.
QWidget* buildDivider();

struct SettingTitleOptions {
    bool hasDivider = true;
    // The switch shows only when both value and onChanged are given; it
    // reports the turned value.
    std::optional<bool> value;
    std::function<void(bool)> onChanged;
    std::optional<TextStyle> style;
    QMarginsF textPadding;
};
// A titled row with an optional 73 x 40 switch, then a divider unless turned off.
QWidget* buildSettingTitle(const QString& title, SettingTitleOptions options = {});

struct SettingRichTitleOptions {
    std::optional<bool> value;
    std::function<void(bool)> onChanged;
    std::optional<TextStyle> style; // default 35-unit bold dark text
    QString subTitle;               // 15 units after the title, 22-unit light grey
};
// Like buildSettingTitle with a sub-title; the divider always follows.
QWidget* buildSettingRichTitle(const QString& title, SettingRichTitleOptions options = {});

struct CheckBoxRowOptions {
    double fontSize = 30;
    int fontWeight = 700;
    double height = 91;
    QMarginsF padding{51, 0, 39, 0};
};
// A row of a name and a 40 x 40 round check box; a tap calls `callback` with
// the turned value. For one-of-several choices: callers act on true only.
QWidget* buildCheckBoxWithName(const QString& name, bool value, std::function<void(bool)> callback,
                               CheckBoxRowOptions options = {});

} // namespace kit
