#include "kit/theme/AppColorHelper.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QGuiApplication>
#include <QWidget>

namespace kit {

namespace {
std::optional<bool> darkForTests;
}

QFont TextStyle::font(const QFont& base) const
{
    QFont f = base;
    if (fontSize && *fontSize > 0)
        f.setPixelSize(std::max(1, qRound(*fontSize)));
    if (fontWeight)
        f.setWeight(QFont::Weight(*fontWeight));
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return f;
}

TextStyle TextStyle::merged(const TextStyle& other) const
{
    TextStyle s = *this;
    if (other.color)
        s.color = other.color;
    if (other.fontSize)
        s.fontSize = other.fontSize;
    if (other.fontWeight)
        s.fontWeight = other.fontWeight;
    if (other.letterSpacing)
        s.letterSpacing = other.letterSpacing;
    if (other.height)
        s.height = other.height;
    return s;
}

AppColorHelper::AppColorHelper(const QWidget* context)
    : palette_(context ? context->palette() : QGuiApplication::palette())
{
}

// The application sets no theme of its own, so the text styles of the default
// light theme have no colour of their own beyond the palette's text colour;
// the titles fall back to black as the theme's missing colour.
QColor AppColorHelper::getTitleBoldTextColor() const { return QColor::fromRgba(0xFF000000u); }
QColor AppColorHelper::getNormalTitleTextColor() const { return QColor::fromRgba(0xFF000000u); }
QColor AppColorHelper::getTitleTextColor() const { return QColor::fromRgba(0xFF000000u); }
QColor AppColorHelper::getSubTitleTextColor() const { return QColor::fromRgba(0xFF000000u); }
QColor AppColorHelper::getAccentColor() const { return palette_.color(QPalette::Active, QPalette::Highlight); }
QColor AppColorHelper::getScaffoldBackgroundColor() const { return palette_.color(QPalette::Active, QPalette::Window); }

bool WidgetUtil::isDarkMode()
{
    if (darkForTests)
        return *darkForTests;
    // Qt 6.4 has no colour-scheme query: a window colour darker than the text
    // colour is what a dark platform theme gives.
    const QPalette p = QGuiApplication::palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

void WidgetUtil::setDarkModeForTests(std::optional<bool> dark) { darkForTests = dark; }

TextStyle StyleRes::getErrorTextStyle(const QWidget* context)
{
    TextStyle s;
    s.color = QColor::fromRgba(0xFF9E9E9Eu);
    s.fontSize = ScreenAdapter::sp(32, context);
    s.fontWeight = 500;
    return s;
}

} // namespace kit
