#include "kit/fields/ZeltoCountStepper.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoNumberTextField.h"

#include "core/StringUtil.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>

namespace kit {

using core::Decimal;

QString removeTrailingZero(const QString& text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    QString out = text;
    while (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

namespace {

// Reads a typed number; a point marks it real. Empty or unreadable text is 0.
std::pair<Decimal, bool> readTyped(const QString& text)
{
    if (core::StringUtil::isEmpty(text))
        return {Decimal(0), false};
    const QString t = text.trimmed();
    return {Decimal::parseOr0(t), t.contains(QLatin1Char('.'))};
}

} // namespace


// ---- notifier ----

ZeltoCountStepperNotifier::ZeltoCountStepperNotifier(const Decimal& start, std::optional<Decimal> maximum, QObject* parent)
    : QObject(parent), value_(start), real_(start.toPlainString().find('.') != std::string::npos),
      maximum_(std::move(maximum))
{
}

ZeltoCountStepperNotifier* ZeltoCountStepperNotifier::withGlobalMaximum(const Decimal& start, double sysGlobalDecimalMax,
                                                                        QObject* parent)
{
    std::optional<Decimal> maximum;
    if (sysGlobalDecimalMax > 0)
        maximum = Decimal::fromDouble(sysGlobalDecimalMax);
    return new ZeltoCountStepperNotifier(start, maximum, parent);
}

void ZeltoCountStepperNotifier::setNumber(const Decimal& value, bool real)
{
    Decimal next = value;
    bool nextReal = real;
    // The maximum is a real number: a clamped value prints as one.
    if (maximum_ && next >= *maximum_) {
        next = *maximum_;
        nextReal = true;
    }
    if (next < Decimal(0)) {
        next = Decimal(0);
        nextReal = true;
    }
    // An equal number (2 and 2.0 alike) is no change and keeps its form.
    if (next == value_)
        return;
    value_ = next;
    real_ = nextReal;
    emit changed();
}

void ZeltoCountStepperNotifier::step(const Decimal& by)
{
    // Exact in decimals; a whole result is a whole number (2.5 + 1 = 3.5, 2 + 1 = 3).
    const Decimal next = (value_ + by).stripped();
    setNumber(next, next.toPlainString().find('.') != std::string::npos);
}

void ZeltoCountStepperNotifier::add() { step(Decimal(1)); }
void ZeltoCountStepperNotifier::sub() { step(Decimal(-1)); }

QString ZeltoCountStepperNotifier::plainForm(const Decimal& value, bool real)
{
    QString text = value.toQString();
    if (real && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString ZeltoCountStepperNotifier::plainForm() const { return plainForm(value_, real_); }

// ---- buttons ----

StepperButton::StepperButton(QWidget* content, bool leftRounded, QWidget* parent) : QAbstractButton(parent)
{
    Q_UNUSED(leftRounded); // the box is transparent: its rounding draws nothing
    setFixedSize(29, 29);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(content, 0, Qt::AlignCenter);
    }
}

void StepperButton::paintEvent(QPaintEvent*) {}

// ---- stepper ----

namespace {

ZeltoContainerOptions rowOptions()
{
    ZeltoContainerOptions o;
    o.height = 29;
    return o;
}

} // namespace

ZeltoCountStepper::ZeltoCountStepper(ZeltoCountStepperOptions options, QWidget* parent)
    : ZeltoContainer({}, rowOptions(), parent), options_(std::move(options))
{
    sub_ = new StepperButton(options_.subContent, true);
    sub_->setObjectName(QStringLiteral("stepperSub"));
    add_ = new StepperButton(options_.addContent, false);
    add_->setObjectName(QStringLiteral("stepperAdd"));

    ZeltoTextFieldOptions fo;
    fo.backgroundColor = Qt::transparent;
    fo.fontWeight = 600;
    fo.textColor = Qt::black;
    fo.textAlign = Qt::AlignHCenter;
    fo.minWidth = options_.minWidth;
    fo.maxWidth = options_.inputMaxWidth;
    fo.keyboardType = options_.decimalPlaces >= 1 ? KeyboardType::decimal : KeyboardType::number;
    fo.onChanged = [this](const QString& text) { onEdited(text); };
    fo.onEditingComplete = [this] { onEditingComplete(); };
    field_ = new ZeltoTextField(0, options_.fontSize, fo);
    field_->setObjectName(QStringLiteral("stepperField"));
    field_->setFrame(false);
    field_->installEventFilter(this);

    ZeltoContainerOptions box;
    box.color = Qt::white;
    box.border = options_.border;
    box.borderRadius = options_.borderRadius;
    box.margin = QMargins(2, 0, 2, 0);
    box.height = 29;
    auto* numberBox = new ZeltoContainer({field_}, box);

    addChild(sub_);
    addChild(numberBox);
    addChild(add_);
    connect(sub_, &QAbstractButton::clicked, this, [this] { onButton(false); });
    connect(add_, &QAbstractButton::clicked, this, [this] { onButton(true); });
    setNotifier(options_.notifier);
}

ZeltoCountStepper::~ZeltoCountStepper()
{
    if (notifier_) {
        disconnect(notifier_, nullptr, this, nullptr);
        delete notifier_.data();
    }
}

void ZeltoCountStepper::setNotifier(ZeltoCountStepperNotifier* notifier)
{
    if (notifier_ == notifier && notifier)
        return;
    if (notifier_) {
        disconnect(notifier_, nullptr, this, nullptr);
        delete notifier_.data();
    }
    // Without a notifier of its own the stepper counts from 0 without a maximum.
    notifier_ = notifier ? notifier : new ZeltoCountStepperNotifier(Decimal(0), std::nullopt);
    notifier_->setParent(this);
    // A stepper that caps with a toast lets the keys beyond the maximum
    // through, to put the maximum in their place.
    const double max = notifier_->maximum() && options_.overMaxTips.isEmpty() ? notifier_->maximum()->toDouble() : 0;
    auto fo = field_->options();
    fo.inputFormatters = {numberFormat(options_.decimalPlaces, max)};
    field_->setOptions(fo);
    showInField(displayForm(notifier_->number()));
    refreshButtons();
    connect(notifier_, &ZeltoCountStepperNotifier::changed, this,
            [this] { showInField(displayForm(notifier_->number())); });
}

QString ZeltoCountStepper::displayForm(const Decimal& value) const
{
    return removeTrailingZero(QString::fromStdString(value.toFixed(std::max(0, options_.decimalPlaces))));
}

void ZeltoCountStepper::showInField(const QString& text)
{
    // The number read back from what was just typed shows as typed: the
    // field is left alone, so the cursor stays where the cashier put it.
    if (field_->text() == text)
        return;
    if (!field_->hasFocus()) {
        field_->setText(text);
        field_->setCursorPosition(int(text.size()));
        return;
    }
    // Shown otherwise (capped, a leading zero dropped) while typing: the
    // cursor keeps its distance from the end, where the next digit goes.
    const int fromEnd = int(field_->text().size()) - field_->cursorPosition();
    field_->setText(text);
    field_->setCursorPosition(std::clamp(int(text.size()) - fromEnd, 0, int(text.size())));
}

bool ZeltoCountStepper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // However the focus came (a tap, or the window it stands alone
            // in), the first tap selects; keys typed first keep their place.
            tapSelects_ = true;
            break;
        case QEvent::FocusOut:
        case QEvent::KeyPress:
            tapSelects_ = false;
            break;
        case QEvent::MouseButtonRelease:
            // The press has placed the cursor by now; a drag that chose some
            // digits itself keeps its choice.
            if (tapSelects_ && !field_->hasSelectedText())
                field_->selectAll();
            tapSelects_ = false;
            break;
        default:
            break;
        }
    }
    return ZeltoContainer::eventFilter(watched, event);
}

void ZeltoCountStepper::refreshButtons()
{
    sub_->setEnabled(!notifier_->isMin());
    add_->setEnabled(!notifier_->isMax());
}

void ZeltoCountStepper::report(const NumberCallback& preferred)
{
    const NumberCallback& callback = preferred ? preferred : options_.onChanged;
    if (callback)
        callback(notifier_->number());
}

void ZeltoCountStepper::commitTypedText()
{
    QString text = field_->text();
    if (core::StringUtil::isEmpty(text)) {
        const auto& max = notifier_->maximum();
        text = (!max || *max > Decimal(0)) ? QStringLiteral("0") : ZeltoCountStepperNotifier::plainForm(*max, true);
    }
    const auto [value, real] = readTyped(text);
    if (value != notifier_->number())
        notifier_->setNumber(value, real);
}

void ZeltoCountStepper::onEdited(const QString& text)
{
    auto [value, real] = readTyped(text);
    const auto& max = notifier_->maximum();
    if (max && value > *max) {
        showInField(displayForm(*max));
        value = *max;
        real = true;
        if (!options_.overMaxTips.isEmpty())
            ZeltoToast::show(this, options_.overMaxTips);
    } else if (value < Decimal(0)) {
        showInField(displayForm(Decimal(0)));
        value = Decimal(0);
    }
    // An equal number leaves the field alone, so "1." or "1.0" can be typed on.
    if (value == notifier_->number())
        return;
    notifier_->setNumber(value, real);
    refreshButtons();
    report({});
}

void ZeltoCountStepper::onEditingComplete()
{
    field_->clearFocus();
    commitTypedText();
    showInField(notifier_->plainForm());
    refreshButtons();
    report(options_.onCompleted);
}

void ZeltoCountStepper::onButton(bool add)
{
    field_->clearFocus();
    commitTypedText();
    if (add)
        notifier_->add();
    else
        notifier_->sub();
    refreshButtons();
    report(add ? options_.onAfterAddClick : options_.onAfterSubClick);
}

} // namespace kit
