#pragma once

#include "core/Decimal.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/widgets/ZeltoContainer.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace kit {

// "3.50" -> "3.5", "3.00" -> "3", "100" -> "100": a text with a point loses
// its trailing zeros, then a trailing point.
QString removeTrailingZero(const QString& text);


// The number of a count stepper and its bounds: 0 and the maximum, step 1.
// A number is whole or "real"; a real prints with at least one place (3.0),
// as the field shows it once editing completes.
class ZeltoCountStepperNotifier : public QObject {
    Q_OBJECT
public:
    // `maximum` is what the caller computed (what a line still allows, say):
    // 0 or less keeps the number at 0. Without a maximum nothing limits it.
    ZeltoCountStepperNotifier(const core::Decimal& start, std::optional<core::Decimal> maximum, QObject* parent = nullptr);
    // Fed the company's largest decimal value of the system configuration:
    // 0 or less there means "no maximum", not "nothing but 0".
    static ZeltoCountStepperNotifier* withGlobalMaximum(const core::Decimal& start, double sysGlobalDecimalMax,
                                                        QObject* parent = nullptr);

    const core::Decimal& number() const { return value_; }
    bool isReal() const { return real_; }
    const std::optional<core::Decimal>& maximum() const { return maximum_; }
    // At or above the maximum gives the maximum, below 0 gives 0.0.
    void setNumber(const core::Decimal& value, bool real);
    void add();
    void sub();
    bool isMax() const { return maximum_ && value_ == *maximum_; }
    bool isMin() const { return value_ == core::Decimal(0); }

    // Whole digits for a whole number; a real with at least one place.
    QString plainForm() const;
    static QString plainForm(const core::Decimal& value, bool real);

signals:
    void changed();

private:
    void step(const core::Decimal& by);

    core::Decimal value_;
    bool real_ = false;
    std::optional<core::Decimal> maximum_;
};

using NumberCallback = std::function<void(const core::Decimal&)>;

struct ZeltoCountStepperOptions {
    QWidget* addContent = nullptr; // "+"
    QWidget* subContent = nullptr; // "-"
    std::optional<BoxBorder> border;
    double borderRadius = 0;
    int decimalPlaces = 0;
    double fontSize = 14;
    double minWidth = 40;
    double inputMaxWidth = 100;
    // Taken over: the stepper disposes it when it gets another or ends.
    ZeltoCountStepperNotifier* notifier = nullptr;
    NumberCallback onChanged;
    NumberCallback onAfterAddClick; // else onChanged
    NumberCallback onAfterSubClick; // else onChanged
    NumberCallback onCompleted;     // else onChanged
    // With a text, a typed number above the maximum becomes the maximum and
    // the text is shown as a toast; without one such a key is refused.
    QString overMaxTips;
};

// A 29 x 29 tap target showing the caller's content.
class StepperButton : public QAbstractButton {
    Q_OBJECT
public:
    StepperButton(QWidget* content, bool leftRounded, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The quantity control: minus, an editable number, plus. The number lies
// between 0 and the notifier's maximum; every change is reported.
class ZeltoCountStepper : public ZeltoContainer {
    Q_OBJECT
public:
    explicit ZeltoCountStepper(ZeltoCountStepperOptions options, QWidget* parent = nullptr);
    ~ZeltoCountStepper() override;

    // The owner rebuilt the stepper with a new notifier: the old one is
    // disposed and the field shows the new number.
    void setNotifier(ZeltoCountStepperNotifier* notifier);
    ZeltoCountStepperNotifier* notifier() const { return notifier_; }

    ZeltoTextField* field() const { return field_; }
    StepperButton* addButton() const { return add_; }
    StepperButton* subButton() const { return sub_; }

    // The number as the field shows it: rounded to the places, no trailing zeros.
    QString displayForm(const core::Decimal& value) const;

protected:
    // The first tap into the field selects what it holds, so the digits
    // typed next replace it instead of landing beside the old number; a
    // later tap places the cursor, and digits go in where it stands.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitTypedText();
    void onEdited(const QString& text);
    void onEditingComplete();
    void onButton(bool add);
    void refreshButtons();
    void showInField(const QString& text);
    void report(const NumberCallback& preferred);

    ZeltoCountStepperOptions options_;
    QPointer<ZeltoCountStepperNotifier> notifier_;
    ZeltoTextField* field_ = nullptr;
    StepperButton* add_ = nullptr;
    StepperButton* sub_ = nullptr;
    bool tapSelects_ = false;
};

} // namespace kit
