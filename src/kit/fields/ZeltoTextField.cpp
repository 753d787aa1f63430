/*
 * Runs a one-line QLineEdit whose user edits pass through a chain of formatters before the owner
 * hears of them. An edit arrives in onEdited, which gives each formatter the value kept in last_
 * and the value so far, writes the result back when it differs, and calls onChanged if the text
 * changed. Text set by code skips the formatters and onChanged, but still updates last_ through
 * textChanged. applyLook puts options_ on the widget, so it has to run after the options change.
 * refreshClear follows text, focus and options to show or hide the clear icon.
 */
#include "kit/fields/ZeltoTextField.h"

#include "core/StringUtil.h"
#include "kit/icons/IconFont.h"

#include <QAction>
#include <QFocusEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace kit {

namespace {

QIcon clearIcon()
{
    // The kit's "guanbi" icon in grey, as a 24 wide icon of the field's end.
    ZeltoIconFont icon(QStringLiteral("guanbi"), 24, QStringLiteral("#999999"));
    icon.resize(24, 24);
    // 48 pixels at a ratio of 2 make a 24 wide icon that stays sharp on high-density screens.
    QPixmap pm(48, 48);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    // DrawChildren alone leaves out the widget's window background, so the pixmap stays
    // transparent around the glyph.
    icon.render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    return QIcon(pm);
}

// These are hints to an input method and do not filter the text: a number field that must refuse
// letters from a hardware keyboard also needs digitsOnlyFormatter among its formatters.
Qt::InputMethodHints hintsFor(KeyboardType type)
{
    switch (type) {
    case KeyboardType::number: return Qt::ImhDigitsOnly;
    case KeyboardType::phone: return Qt::ImhDialableCharactersOnly;
    case KeyboardType::decimal: return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::text: break;
    }
    return Qt::ImhNone;
}

} // namespace

TextInputFormatter lengthLimitingFormatter(int maxLength)
{
    return [maxLength](const TextEditingValue& oldValue, const TextEditingValue& newValue) {
        // A negative limit means no limit. With a limit of 5, pasting "567" after "1234" is cut to
        // "12345", while typing into a full "12345" gives back the old value, so no character
        // already there is pushed out.
        if (maxLength < 0 || newValue.text.size() <= maxLength)
            return newValue;
        if (oldValue.text.size() == maxLength)
            return oldValue;
        TextEditingValue cut = newValue;
        cut.text = newValue.text.left(maxLength);
        cut.selectionStart = std::min<int>(cut.selectionStart, maxLength);
        cut.selectionEnd = std::min<int>(cut.selectionEnd, maxLength);
        return cut;
    };
}

TextInputFormatter digitsOnlyFormatter()
{
    return [](const TextEditingValue&, const TextEditingValue& newValue) {
        const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
        // During the loop the two selection fields of `kept` count the characters dropped before
        // each end; afterwards the counts are turned into positions. For "1a2" with the cursor at
        // 3, one character is dropped, so the cursor lands at 3 - 1 = 2 in "12".
        TextEditingValue kept;
        for (int i = 0; i < newValue.text.size(); ++i) {
            if (isDigit(newValue.text[i]))
                kept.text += newValue.text[i];
            else {
                // A dropped character before the cursor moves the cursor back.
                if (i < newValue.selectionStart)
                    ++kept.selectionStart;
                if (i < newValue.selectionEnd)
                    ++kept.selectionEnd;
            }
        }
        kept.selectionStart = newValue.selectionStart - kept.selectionStart;
        kept.selectionEnd = newValue.selectionEnd - kept.selectionEnd;
        return kept;
    };
}

ZeltoTextField::ZeltoTextField(double contentPadding, double fontSize, ZeltoTextFieldOptions options, QWidget* parent)
    : QLineEdit(parent), padding_(contentPadding), fontSize_(fontSize), options_(std::move(options))
{
    setFrame(false);
    clear_ = new QAction(clearIcon(), QString(), this);
    clear_->setVisible(false);
    addAction(clear_, QLineEdit::TrailingPosition);
    connect(clear_, &QAction::triggered, this, &ZeltoTextField::tapClear);
    // Qt emits textEdited before textChanged, so onEdited still finds the value before the edit in
    // last_.
    connect(this, &QLineEdit::textEdited, this, &ZeltoTextField::onEdited);
    connect(this, &QLineEdit::textChanged, this, [this](const QString&) {
        if (!formatting_)
            last_ = currentValue();
        refreshClear();
    });
    connect(this, &QLineEdit::returnPressed, this, &ZeltoTextField::onReturn);
    setText(options_.defaultText.value_or(QString()));
    last_ = currentValue();
    applyLook();
}

void ZeltoTextField::setOptions(ZeltoTextFieldOptions options)
{
    // Stored first, because setText below reaches refreshClear through textChanged, and that reads
    // the options.
    options_ = std::move(options);
    if (!hasFocus() && options_.defaultText) {
        setText(*options_.defaultText);
        setCursorPosition(int(text().size()));
    }
    applyLook();
}

void ZeltoTextField::applyLook()
{
    QFont f = font();
    // QFont does not accept a pixel size of 0 or less, so a very small font size is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(fontSize_))));
    f.setWeight(QFont::Weight(options_.fontWeight));
    setFont(f);
    const QColor textColor = options_.textColor.value_or(QColor("#333333"));
    QColor hint = palette().color(QPalette::PlaceholderText);
    if (options_.hintStyle && options_.hintStyle->color)
        hint = *options_.hintStyle->color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, options_.backgroundColor);
    pal.setColor(QPalette::Text, textColor);
    pal.setColor(QPalette::PlaceholderText, hint);
    // A field that may not be edited looks it: grey on grey, where a white
    // one would invite typing that goes nowhere.
    pal.setColor(QPalette::Disabled, QPalette::Base, kReadOnlyBackground);
    pal.setColor(QPalette::Disabled, QPalette::Text, kReadOnlyText);
    setPalette(pal);
    setAutoFillBackground(true);
    const int pad = int(std::lround(padding_));
    setTextMargins(0, pad, 0, pad);
    setPlaceholderText(options_.hintText.value_or(QString()));
    setAlignment(options_.textAlign | Qt::AlignVCenter);
    setEnabled(options_.enabled);
    setInputMethodHints(hintsFor(options_.keyboardType));
    const int minW = int(std::lround(options_.minWidth));
    setMinimumWidth(minW);
    // An infinite maximum cannot be rounded to an int, so it becomes Qt's own "no limit" value. A
    // maximum below the minimum is raised to it: 200 and 100 give a fixed width of 200.
    setMaximumWidth(std::isfinite(options_.maxWidth) ? std::max(minW, int(std::lround(options_.maxWidth))) : QWIDGETSIZE_MAX);
    refreshClear();
    updateGeometry();
}

std::vector<TextInputFormatter> ZeltoTextField::buildInputFormatters() const
{
    // The limit goes last so that it counts only what the other formatters keep: with digits only
    // and a limit of 4, a pasted "12-34" stays whole as "1234".
    std::vector<TextInputFormatter> all = options_.inputFormatters;
    if (options_.maxLength)
        all.push_back(lengthLimitingFormatter(*options_.maxLength));
    return all;
}

TextEditingValue ZeltoTextField::currentValue() const
{
    TextEditingValue v;
    v.text = text();
    // Without a selection selectionStart() answers -1, so the cursor position has to stand in for
    // both ends.
    if (hasSelectedText()) {
        v.selectionStart = selectionStart();
        v.selectionEnd = selectionStart() + int(selectedText().size());
    } else {
        v.selectionStart = v.selectionEnd = cursorPosition();
    }
    return v;
}

void ZeltoTextField::onEdited(const QString&)
{
    TextEditingValue value = currentValue();
    for (const auto& formatter : buildInputFormatters())
        value = formatter(last_, value);
    if (value != currentValue()) {
        // setText emits textChanged at once. Without this flag that handler would move last_ to
        // the new text, the comparison below would find no change, and onChanged would be lost.
        formatting_ = true;
        setText(value.text);
        if (value.selectionStart != value.selectionEnd)
            setSelection(value.selectionStart, value.selectionEnd - value.selectionStart);
        else
            setCursorPosition(value.selectionEnd);
        formatting_ = false;
    }
    const bool changed = value.text != last_.text;
    // Set before the callback: if the owner sets another text from onChanged, textChanged updates
    // last_ again and that newer value must stand.
    last_ = value;
    if (changed && options_.onChanged)
        options_.onChanged(value.text);
    refreshClear();
}

void ZeltoTextField::onReturn()
{
    // Finishing with the action key gives up the focus before the owner hears of it.
    clearFocus();
    if (options_.onEditingComplete)
        options_.onEditingComplete();
    if (options_.onSubmitted)
        options_.onSubmitted(text());
}

bool ZeltoTextField::clearIconVisible() const
{
    return options_.showClear && hasFocus() && core::StringUtil::isNotEmpty(text());
}

// The action's associated objects include the line edit itself as well as its button, so the loop
// has to skip `this`; otherwise hiding the icon would hide the whole field.
void ZeltoTextField::refreshClear()
{
    if (!clear_)
        return;
    const bool visible = clearIconVisible();
    clear_->setVisible(visible);
    // The line edit's button for the action does not follow the action's
    // visibility by itself: left alone it shows (and clears the field on a
    // tap) in fields that have no clear icon at all.
    for (QObject* o : clear_->associatedObjects())
        if (auto* button = qobject_cast<QWidget*>(o); button && button != this)
            button->setVisible(visible);
}

void ZeltoTextField::tapClear()
{
    // clear() emits no textEdited, so onEdited does not run and the owner has to be told here.
    // During the callback the field still holds the old text.
    if (options_.onChanged)
        options_.onChanged(QString());
    clear();
    refreshClear();
}

void ZeltoTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    refreshClear();
    if (options_.onFocusChanged)
        options_.onFocusChanged(true);
}

void ZeltoTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    refreshClear();
    if (options_.onFocusChanged)
        options_.onFocusChanged(false);
}

QSize ZeltoTextField::sizeHint() const
{
    // As wide as the text needs (within the bounds), as high as the font plus padding.
    const QFontMetrics fm(font());
    const QString shown = text().isEmpty() ? placeholderText() : text();
    // The fixed 8 leaves room beside the text, and 24 is the width of the clear icon while it
    // shows.
    int w = fm.horizontalAdvance(shown) + 8 + (clear_ && clear_->isVisible() ? 24 : 0);
    w = std::max(w, minimumWidth());
    w = std::min(w, maximumWidth());
    const int h = fm.height() + 2 * int(std::lround(padding_)) + 4;
    return {w, h};
}

// A layout may squeeze the field down to its minimum width, even below its text, but not below its
// full height.
QSize ZeltoTextField::minimumSizeHint() const { return {minimumWidth(), sizeHint().height()}; }

} // namespace kit
