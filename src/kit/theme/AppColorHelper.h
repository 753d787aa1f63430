#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <optional>

class QWidget;

namespace kit {

// A text style: every part may be left open, and then the ambient style applies.
struct TextStyle {
    std::optional<QColor> color;
    std::optional<double> fontSize; // pixels
    std::optional<int> fontWeight;  // 100 ... 900, as QFont::Weight
    std::optional<double> letterSpacing; // pixels
    std::optional<double> height;   // line height as a multiple of the font size

    // The font of this style laid over `base`.
    QFont font(const QFont& base) const;
    // This style with the parts of `other` that are set laid over it.
    TextStyle merged(const TextStyle& other) const;
};

// Theme colours of the platform's default light theme, read where `context` is
// (its palette), or the application's palette without a context.
class AppColorHelper {
public:
    explicit AppColorHelper(const QWidget* context = nullptr);

    QColor getTitleBoldTextColor() const;
    QColor getNormalTitleTextColor() const;
    QColor getTitleTextColor() const;
    QColor getSubTitleTextColor() const;
    QColor getAccentColor() const;
    QColor getScaffoldBackgroundColor() const;

private:
    QPalette palette_;
};

class WidgetUtil {
public:
    // True when the platform's colour scheme is dark; read afresh at each call.
    static bool isDarkMode();
    // Tests pretend a dark or light platform; nullopt reads the platform again.
    static void setDarkModeForTests(std::optional<bool> dark);
};

class StyleUtil {
public:
    // A copy of the style that keeps its line height; none for no style.
    static std::optional<TextStyle> getTextStyle(const std::optional<TextStyle>& style) { return style; }
};

class StyleRes {
public:
    // The error body of a full-screen page: grey, 32 font units, weight 500.
    static TextStyle getErrorTextStyle(const QWidget* context = nullptr);
};

} // namespace kit
