#include "kit/fields/ZeltoNumberTextField.h"

#include "core/Decimal.h"
#include "core/HalfWidth.h"
#include "core/StringUtil.h"

#include <algorithm>

namespace kit {

namespace {

bool isNumberChar(QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; }

// A selection kept from another text may reach past the end of this one.
TextEditingValue withSelection(const QString& text, int start, int end)
{
    const int n = int(text.size());
    return {text, std::clamp(start, 0, n), std::clamp(end, 0, n)};
}

// The value of a text of digits and points; "12." reads as 12. None when it
// is no number (empty, a lone point, two points).
std::optional<core::Decimal> readDigits(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text.isEmpty() || text.startsWith(u'.'))
        return std::nullopt;
    return core::Decimal::parse(text);
}

} // namespace

TextInputFormatter numberFormat(std::optional<int> decimalCount, double max)
{
    return [decimalCount, max](const TextEditingValue& oldValue, const TextEditingValue& typed) -> TextEditingValue {
        // Full-width digits are digits, a comma is the point: never dropped.
        const TextEditingValue newValue{core::typedNumber(typed.text), typed.selectionStart, typed.selectionEnd};
        if (core::StringUtil::isEmpty(newValue.text))
            return newValue;
        if (decimalCount && *decimalCount == 0 && newValue.text.contains(u'.'))
            return oldValue;

        QString text;
        for (QChar c : newValue.text)
            if (isNumberChar(c))
                text += c;
        // A filtered edit (a paste with letters) keeps the cursor where it was.
        const bool dropped = text.size() != newValue.text.size();
        int start = dropped ? oldValue.selectionStart : newValue.selectionStart;
        int end = dropped ? oldValue.selectionEnd : newValue.selectionEnd;

        if (text.startsWith(u'.')) {
            text.prepend(u'0');
            start = end = int(text.size());
        }
        const int point = int(text.indexOf(u'.'));
        if (point >= 0) {
            // Never a second point: everything from it on goes. This comes
            // before the places are counted, so that a fraction holding a
            // point ("1.2.3" with two places) cannot leave one behind.
            const int second = int(text.indexOf(u'.', point + 1));
            bool cut = false;
            if (second >= 0) {
                text.truncate(second);
                cut = true;
            }
            if (decimalCount && *decimalCount >= 1 && text.size() - point - 1 > *decimalCount) {
                text.truncate(point + 1 + *decimalCount);
                cut = true;
            }
            if (cut) {
                start = oldValue.selectionStart;
                end = oldValue.selectionEnd;
            }
        }
        if (max > 0) {
            const auto value = readDigits(text);
            if (value && *value > core::Decimal::fromDouble(max))
                return oldValue;
        }
        return withSelection(text, start, end);
    };
}

ZeltoTextFieldOptions ZeltoNumberTextField::textOptions(double max, const ZeltoNumberTextFieldOptions& options,
                                                        std::function<void(const QString&)> onChanged)
{
    ZeltoTextFieldOptions o;
    o.backgroundColor = options.backgroundColor;
    o.enabled = options.enabled;
    o.fontWeight = options.fontWeight.value_or(400);
    o.inputFormatters = {numberFormat(options.decimalCount, max)};
    o.keyboardType = options.decimalCount && *options.decimalCount >= 1 ? KeyboardType::decimal : KeyboardType::number;
    o.maxWidth = options.maxWidth;
    o.minWidth = options.minWidth;
    o.onChanged = std::move(onChanged);
    o.onEditingComplete = options.onEditingComplete;
    o.textAlign = options.textAlign;
    o.textColor = options.textColor.value_or(QColor("#333333"));
    return o;
}

ZeltoNumberTextField::ZeltoNumberTextField(double fontSize, double max, std::function<void(const QString&)> onChanged,
                                           ZeltoNumberTextFieldOptions options, QWidget* parent)
    : ZeltoTextField(0, fontSize, textOptions(max, options, onChanged), parent),
      max_(max),
      numberOptions_(std::move(options)),
      onChanged_(std::move(onChanged))
{
}

void ZeltoNumberTextField::setNumberOptions(double max, ZeltoNumberTextFieldOptions options)
{
    max_ = max;
    numberOptions_ = std::move(options);
    setOptions(textOptions(max_, numberOptions_, onChanged_));
}

} // namespace kit
