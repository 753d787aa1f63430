/*
 * Builds a framed input row around a QLineEdit and keeps its text in step with the options' value.
 * User edits pass through the formatters, are written back if these changed them, and are reported
 * only if the final text differs from the stored value. Text set from code skips both the
 * formatters and the report. last_ holds the last accepted text and cursor, the state the
 * formatters compare an edit with, so whatever changes the text must renew it too.
 */
#include "kit/fields/FocusTextField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace kit {

FocusTextField::FocusTextField(FocusTextFieldOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    auto* outer = new QHBoxLayout(this);
    // paintEvent() takes only the margin off the box, so the padding ends up inside the border:
    // with margin 10 and padding 5 the box starts at 10 and the content at 15.
    outer->setContentsMargins(options_.margin + options_.padding);
    outer->setSpacing(8);
    if (options_.icon) {
        options_.icon->setParent(this);
        outer->addWidget(options_.icon);
    }
    input_ = new QLineEdit(this);
    input_->setFrame(false);
    input_->setPlaceholderText(options_.hint.value_or(QStringLiteral("请输入") + options_.label));
    input_->setEchoMode(options_.obscure ? QLineEdit::Password : QLineEdit::Normal);
    if (options_.textStyle)
        input_->setFont(options_.textStyle->font(input_->font()));
    if (options_.textStyle && options_.textStyle->color) {
        QPalette pal = input_->palette();
        pal.setColor(QPalette::Text, *options_.textStyle->color);
        input_->setPalette(pal);
    }
    // These hints steer on-screen keyboards; they do not filter a hardware keyboard, which is the
    // formatters' task. Kinds other than text and phone ask for digits.
    if (options_.keyboardType != KeyboardType::text)
        input_->setInputMethodHints(options_.keyboardType == KeyboardType::phone ? Qt::ImhDialableCharactersOnly
                                                                                   : Qt::ImhDigitsOnly);
    input_->setText(options_.value);
    input_->setCursorPosition(int(options_.value.size()));
    last_ = {input_->text(), input_->cursorPosition(), input_->cursorPosition()};
    input_->installEventFilter(this);
    outer->addWidget(input_, 1);
    if (options_.trailing) {
        options_.trailing->setParent(this);
        outer->addWidget(options_.trailing);
    }
    // textEdited comes from user edits and not from setText(), so writing the formatted text back
    // does not enter this handler again.
    connect(input_, &QLineEdit::textEdited, this, [this](const QString&) {
        TextEditingValue value{input_->text(), input_->cursorPosition(), input_->cursorPosition()};
        // Each formatter gets the same last_ but the result of the one before it, so their order
        // counts. One that refuses the edit returns last_, which puts the old text back.
        for (const auto& f : options_.inputFormatters)
            value = f(last_, value);
        if (value.text != input_->text()) {
            input_->setText(value.text);
            input_->setCursorPosition(value.selectionEnd);
        }
        last_ = value;
        // An edit the formatters undid is not reported: with two places allowed, typing 5 after
        // "12.34" comes back as "12.34", equal to the stored value.
        if (value.text == options_.value)
            return;
        options_.value = value.text;
        if (options_.onChanged)
            options_.onChanged(value.text);
    });
}

void FocusTextField::setValue(const QString& value)
{
    options_.value = value;
    input_->setText(value);
    input_->setCursorPosition(int(value.size()));
    last_ = {value, int(value.size()), int(value.size())};
}

bool FocusTextField::hasInputFocus() const { return input_->hasFocus(); }

bool FocusTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The focus events are only watched; the base class lets them go on to the input.
    return QWidget::eventFilter(watched, event);
}

void FocusTextField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(options_.margin.toMarginsF());
    QPainterPath path;
    // Half a pixel inwards puts the middle of a border of width 1 on pixel centres, so the line
    // stays sharp and inside the box.
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, Qt::white);
    if (options_.borderColor) {
        p.setPen(QPen(*options_.borderColor, options_.borderWidth));
        p.drawPath(path);
    }
}

} // namespace kit
