/*
 * Edits a number by keys that arrive on a shared bus. onKey passes the text, selection and maximum
 * to PtypeTextFieldTool and writes the answer back; the resulting textChanged signal reaches the
 * owner's onChange only while the field has the focus. The owner holds the lasting value: it must
 * return the typed text through setFieldOptions, or focusOutEvent restores the old one.
 */
#include "goods/PtypeTextField.h"

#include "goods/PtypeEventBusUtils.h"
#include "goods/PtypeTextFieldTool.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/DecimalScaleInputFormatter.h"
#include "settings/SpTool.h"

#include <QFocusEvent>
#include <QPointer>

namespace goods {

namespace {

kit::ZeltoTextFieldOptions textOptions(const PtypeTextFieldOptions& o, const std::optional<core::Decimal>& max)
{
    kit::ZeltoTextFieldOptions t;
    t.defaultText = o.textString;
    t.enabled = o.enable;
    t.textColor = o.textColor;
    t.textAlign = o.textAlign;
    t.showClear = false;
    kit::DecimalScaleInputFormatter rule;
    rule.scale = std::max(o.afterPoint, 0);
    rule.removeZero = true;
    rule.max = max ? core::PrintedValue(*max) : core::PrintedValue(-1);
    t.inputFormatters.push_back(rule);
    return t;
}

} // namespace

PtypeTextField::PtypeTextField(PtypeTextFieldOptions options, QWidget* parent)
    : kit::ZeltoTextField(0, 28, {}, parent), options_(std::move(options))
{
    // max_ must be known first, since textOptions builds the input rule from it.
    controllerMax();
    setOptions(textOptions(options_, max_));
    setEnabled(options_.enable);
    setFocusPolicy(options_.enable ? Qt::StrongFocus : Qt::NoFocus);
    initSelection();
    busConnection_ = connect(&PtypeEventBusUtils::instance(), &PtypeEventBusUtils::keyPressed, this,
                             [this](const QString& key) { onKey(key); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (hasFocus() && options_.onChange)
            options_.onChange(text);
    });
}

// Ends the key delivery before the members that onKey reads are destroyed.
PtypeTextField::~PtypeTextField() { disconnect(busConnection_); }

void PtypeTextField::controllerMax()
{
    // Tests presence, not size: a given maximum of 0 is a real limit.
    if (options_.maxValue) {
        max_ = options_.maxValue;
        return;
    }
    // The company's largest value; a configuration without one limits nothing.
    const double configured = settings::SpTool::getSystemConfig().sysGlobalDecimalMax;
    max_ = configured > 0 ? std::optional<core::Decimal>(core::Decimal::fromDouble(configured)) : std::nullopt;
}

void PtypeTextField::initSelection()
{
    // Blocked signals keep this write from reaching onChange as if the user had typed.
    const QSignalBlocker quiet(this);
    setText(options_.textString);
    setCursorPosition(int(text().size()));
}

void PtypeTextField::setFieldOptions(PtypeTextFieldOptions options)
{
    options_ = std::move(options);
    controllerMax();
    const bool focused = hasFocus();
    {
        const QSignalBlocker quiet(this);
        kit::ZeltoTextFieldOptions t = textOptions(options_, max_);
        // A focused field is being edited, so the options carry no text that could replace what is
        // typed.
        if (focused)
            t.defaultText.reset();
        setOptions(std::move(t));
    }
    setEnabled(options_.enable);
    setFocusPolicy(options_.enable ? Qt::StrongFocus : Qt::NoFocus);
    if (!focused) {
        cursorIndex_ = 0;
        initSelection();
    }
}

void PtypeTextField::focusOutEvent(QFocusEvent* event)
{
    kit::ZeltoTextField::focusOutEvent(event);
    initSelection();
}

void PtypeTextField::showEvent(QShowEvent* event)
{
    kit::ZeltoTextField::showEvent(event);
    // Focus is asked for once; a field shown while disabled keeps its one request for a later
    // show.
    if (!askedFocus_ && options_.enable) {
        askedFocus_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void PtypeTextField::onKey(const QString& key)
{
    // The bus reaches every field connected to it, so only the focused one may act.
    if (!hasFocus() || !isVisible() || !options_.enable)
        return;
    EditingText value{text(), hasSelectedText() ? selectionStart() : cursorPosition(),
                      hasSelectedText() ? selectionEnd() : cursorPosition()};
    const EditingValue r = PtypeTextFieldTool::specialTextFiledChangeValue(key, value, cursorIndex_, options_.afterPoint,
                                                                          max_);
    if (!r.changed)
        return;
    cursorIndex_ = r.offset;
    // setText moves the cursor to the end, hence the position is set afterwards.
    setText(value.text);
    setCursorPosition(r.offset == 0 ? int(value.text.size()) : r.offset);
    if (r.overMax)
        kit::ZeltoToast::show(this, options_.tips.isEmpty() ? defaultTips : options_.tips);
}

} // namespace goods
