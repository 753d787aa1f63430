/*
 * Shows a quantity with minus and plus buttons around a number field, or as a plain label when it
 * may not be changed. options_ holds the owner's parameters and text_ the last text set by the
 * owner or a button. setOptions refreshes the field in place, and builds the widgets anew when the
 * mode changes or there is no field. A button press goes through step, which works out the new
 * quantity, updates the field and then calls the owner's onChange.
 */
#include "sale/CountStepper.h"

#include "goods/PtypeTextField.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/icons/IconFont.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QHBoxLayout>

namespace sale {

namespace {

const QColor kDigits("#F23D3D");

} // namespace

CountStepper::CountStepper(CountStepperOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Has to come before rebuild, which reads text_ for the label or the field.
    init();
    rebuild();
}

bool CountStepper::editable() const { return options_.enable && options_.maxValue != core::Decimal(0); }

void CountStepper::setOptions(CountStepperOptions options)
{
    // Read before the options are replaced, or a change of mode would go unnoticed.
    const bool wasEditable = editable();
    options_ = std::move(options);
    init();
    // A read-only stepper has no field, so it is rebuilt on each call; that is how its label gets
    // the new text.
    if (wasEditable != editable() || !field_) {
        rebuild();
        return;
    }
    goods::PtypeTextFieldOptions o = field_->fieldOptions();
    o.textString = text_;
    o.maxValue = options_.maxValue;
    o.onChange = options_.onChange;
    if (options_.afterPoint)
        o.afterPoint = *options_.afterPoint;
    field_->setFieldOptions(o);
}

void CountStepper::init() { text_ = options_.value; }

void CountStepper::rebuild()
{
    // Deleting the body deletes its child widgets too, and the QPointers to them turn null by
    // themselves, so field_ is null in read-only mode.
    delete body_;
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!editable()) {
        kit::ZeltoPosLabelOptions lo;
        lo.textAlign = Qt::AlignRight | Qt::AlignVCenter;
        lo.textStyle = kit::TextStyle{kDigits, {}, {}, {}, {}};
        label_ = new kit::ZeltoPosLabel(text_, lo, body_);
        row->addWidget(label_);
        return;
    }
    sub_ = new kit::StepperButton(new kit::ZeltoIconFont(QStringLiteral("jiajianqijian"), 22, QStringLiteral("#666666")),
                                  true, body_);
    sub_->setObjectName(QStringLiteral("stepperSub"));
    goods::PtypeTextFieldOptions o;
    o.textString = text_;
    o.enable = true;
    o.textColor = kDigits;
    o.onChange = options_.onChange;
    o.maxValue = options_.maxValue;
    o.afterPoint = options_.afterPoint.value_or(settings::SpTool::getSystemConfig().sysDigitalQty);
    o.textAlign = Qt::AlignCenter;
    field_ = new goods::PtypeTextField(o, body_);
    field_->setFixedHeight(29);
    add_ = new kit::StepperButton(new kit::ZeltoIconFont(QStringLiteral("jiajianqijia"), 22, QStringLiteral("#2288FC")),
                                  false, body_);
    add_->setObjectName(QStringLiteral("stepperAdd"));
    row->addWidget(sub_);
    row->addSpacing(2);
    row->addWidget(field_, 1);
    row->addSpacing(2);
    row->addWidget(add_);
    connect(add_, &QAbstractButton::clicked, this, &CountStepper::onAddPressed);
    connect(sub_, &QAbstractButton::clicked, this, &CountStepper::onSubPressed);
}

void CountStepper::clearFocus()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == this || isAncestorOf(focused)))
        focused->clearFocus();
}

void CountStepper::onAddPressed() { step(true); }
void CountStepper::onSubPressed() { step(false); }

void CountStepper::step(bool add)
{
    clearFocus();
    // Typing changes the field but not text_, so the field's text is the starting point.
    const QString shown = field_ ? field_->text() : text_;
    const core::Decimal current = core::Decimal::parseOr0(shown);
    core::Decimal next = add ? current + core::Decimal(1) : current - core::Decimal(1);
    // With a maximum of 5, plus on 4.5 gives 5, not 5.5; minus on 0.5 gives 0.
    if (add && next > options_.maxValue)
        next = options_.maxValue;
    if (!add && next < core::Decimal(0))
        next = core::Decimal(0);
    // At a limit nothing changes, so the owner is not called.
    if (next == current)
        return;
    text_ = kit::removeTrailingZero(QString::fromStdString(next.toPlainString()));
    if (field_) {
        goods::PtypeTextFieldOptions o = field_->fieldOptions();
        o.textString = text_;
        field_->setFieldOptions(o);
    }
    if (options_.onChange)
        options_.onChange(text_);
}

} // namespace sale
