#pragma once

#include "core/Decimal.h"
#include "kit/pages/BaseCommonDialog.h"

#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace kit {
class PriceKeyBoard;
class ZeltoTextField;
struct ZeltoTextFieldOptions;
} // namespace kit

namespace checkout {

// The frame of the boards that take an amount on their own keypad (the
// amount board, the cash box): the close icon at the right of the title, a
// labelled amount field that starts at "0" with the keypad under it, and the
// boards' wide buttons, none of which takes the focus. The board's focus is
// the field's, so the keyboard types into the amount from the start.
class AmountBoardFrame : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    kit::ZeltoTextField* field() const { return field_; }
    kit::PriceKeyBoard* keyboard() const { return keyboard_; }

protected:
    using kit::BaseCommonDialog::BaseCommonDialog;

    // The amount row and the keypad, added to `column` of `content`.
    void addAmountField(QWidget* content, QVBoxLayout* column, const QString& label,
                        const kit::ZeltoTextFieldOptions& options, const QString& objectName);
    static QPushButton* boardButton(const QString& text, bool filled, QWidget* parent);

private:
    kit::ZeltoTextField* field_ = nullptr;
    kit::PriceKeyBoard* keyboard_ = nullptr;
};

// The amount a board's field may hold: a text whose value exceeds `max` is
// replaced by the maximum's text (the board then says "已达最大值"); none
// when the text stands.
std::optional<QString> boundedAmount(const QString& text, const core::Decimal& max);

// The amount input board: one number with a title, an upper bound, a number
// of decimal places and an optional tip, typed on its own keypad or the
// keyboard. "确定" closes the board with the text as its result and then
// hands the text over; Enter hands it over and leaves the board open;
// "取消", the close icon and Escape close it without a word. A tap outside
// the board does nothing: it keeps what was typed, and the screen behind
// (its "收银") takes no tap while the board is open.
class InputBoardPage : public AmountBoardFrame {
    Q_OBJECT
public:
    struct Options {
        QString initialText;
        core::Decimal max{0};
        std::function<void(const QString&)> onSubmit;
        int decimalPlaces = 0; // a negative value counts as 0
        QString title;
        std::optional<QString> tips;
    };

    explicit InputBoardPage(Options options, QWidget* parent = nullptr);
    ~InputBoardPage() override;

    // Opens the board over the window of `context`; the board is returned
    // while it is open (for its opener's tests), null without a window.
    static InputBoardPage* showAlertDialog(const QWidget* context, Options options);

    QWidget* confirmButton() const { return confirm_; }
    QWidget* cancelButton() const { return cancel_; }
    QWidget* tipLabel() const { return tip_; }

protected:
    double dialogWidth() const override { return 700; }
    double dialogHeight() const override;
    QWidget* buildTitle() override;
    QWidget* buildContent() override;

private:
    void onValueChange(const QString& text);
    void submitAndClose();

    Options options_;
    QWidget* confirm_ = nullptr;
    QWidget* cancel_ = nullptr;
    QWidget* tip_ = nullptr;
    bool bounding_ = false;
};

} // namespace checkout
