/*
 * Builds the frame shared by boards that take an amount on a keypad, and on top of it a board that
 * asks for one bounded number. The frame puts the field and its keypad into a column supplied by
 * the derived board, so field() and keyboard() are null until addAmountField has run. In the input
 * board each text change goes through onValueChange, which compares it with the maximum and writes
 * the maximum back when it is exceeded. Confirming reads the field, closes the board and then runs
 * the callback, while Enter runs the callback alone.
 */
#include "checkout/AmountDialog.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/DecimalScaleInputFormatter.h"
#include "kit/fields/PriceKeyBoard.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

namespace {

// While a decimal is being typed the text may end in a point, so "12." is read as 12. `text` is a
// copy, and the field keeps its point.
core::Decimal boardValue(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    return core::Decimal::parseOr0(text);
}

} // namespace

void AmountBoardFrame::addAmountField(QWidget* content, QVBoxLayout* column, const QString& label,
                                      const kit::ZeltoTextFieldOptions& options, const QString& objectName)
{
    auto* amountRow = new QHBoxLayout;
    auto* text = new QLabel(label, content);
    text->setStyleSheet(QStringLiteral("font-size:20px;color:#333333;"));
    amountRow->addWidget(text);
    field_ = new kit::ZeltoTextField(12, 22, options, content);
    field_->setObjectName(objectName);
    // An amount: a scanner's code is no amount, and its Enter confirms nothing.
    kit::declareCodes(field_, kit::ScannedCode::refused);
    field_->setText(QStringLiteral("0"));
    // Whatever gives the board the focus (its opening, the navigator handing
    // the keyboard back to it) gives it to the amount: keys typed on the
    // keyboard edit the amount as the keypad's do.
    setFocusProxy(field_);
    amountRow->addWidget(field_, 1);
    column->addLayout(amountRow);
    keyboard_ = new kit::PriceKeyBoard(field_, {}, content);
    column->addWidget(keyboard_, 1);
}

QPushButton* AmountBoardFrame::boardButton(const QString& text, bool filled, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(56);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(filled ? QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:4px;font-size:20px;}")
                                 : QStringLiteral("QPushButton{background:white;color:#2869FD;border:1px solid #2869FD;border-radius:4px;font-size:20px;}"));
    return button;
}

// Only a greater value is replaced: with a maximum of 100, "100.5" gives "100", while "100" and
// "100." stand as typed.
std::optional<QString> boundedAmount(const QString& text, const core::Decimal& max)
{
    if (boardValue(text) > max)
        return max.toQString();
    return std::nullopt;
}

InputBoardPage::InputBoardPage(Options options, QWidget* parent) : AmountBoardFrame(parent), options_(std::move(options))
{
    // The clamp works on the member because the parameter has already been moved from. It runs
    // before buildContent hands the number to the formatter.
    options_.decimalPlaces = std::max(options_.decimalPlaces, 0);
}

InputBoardPage::~InputBoardPage() = default;

InputBoardPage* InputBoardPage::showAlertDialog(const QWidget* context, Options options)
{
    kit::Navigator* nav = kit::Navigator::of(context);
    if (!nav)
        return nullptr;
    auto* page = new InputBoardPage(std::move(options));
    page->ensureBuilt();
    // A tap around the board (on "收银" behind it) neither reaches the screen
    // nor closes the board: what was typed stays until "确定" or "取消".
    nav->showDialog(page, kit::DialogOptions{false}).then([](const QVariant&) {});
    return page;
}

double InputBoardPage::dialogHeight() const
{
    // The same test decides in buildContent whether the tip label is added. The two must agree, or
    // the extra 40 (690 against 650) is left blank or the label lacks its room.
    const bool withTip = options_.tips && !options_.tips->isEmpty();
    return withTip ? 690 : 650;
}

QWidget* InputBoardPage::buildTitle()
{
    auto* row = new QWidget;
    row->setFixedHeight(72);
    auto* layout = new QHBoxLayout(row);
    // The left margin of 60 matches the 60 asked for the close box, so the title is centred on the
    // whole row and not on what the box leaves over.
    layout->setContentsMargins(60, 0, 0, 0);
    auto* title = new QLabel(options_.title, row);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:24px;font-weight:bold;color:#333333;"));
    layout->addWidget(title, 1);
    layout->addWidget(buildCloseBox(60, 24));
    return row;
}

QWidget* InputBoardPage::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);

    kit::ZeltoTextFieldOptions fieldOptions;
    fieldOptions.keyboardType = kit::KeyboardType::decimal;
    fieldOptions.inputFormatters = {kit::DecimalScaleInputFormatter{options_.decimalPlaces, true, -1}};
    // The callback is optional, here as in submitAndClose; calling an empty std::function would
    // throw.
    fieldOptions.onSubmitted = [this](const QString& text) {
        if (options_.onSubmit)
            options_.onSubmit(text);
    };
    addAmountField(content, column, options_.title, fieldOptions, QStringLiteral("amountBoardField"));

    if (options_.tips && !options_.tips->isEmpty()) {
        auto* tip = new QLabel(*options_.tips, content);
        tip->setStyleSheet(QStringLiteral("color:red;font-size:16px;"));
        tip->setWordWrap(true);
        tip_ = tip;
        column->addWidget(tip);
    }

    auto* buttons = new QHBoxLayout;
    auto* confirm = boardButton(QStringLiteral("确定"), true, content);
    auto* cancel = boardButton(QStringLiteral("取消"), false, content);
    connect(confirm, &QPushButton::clicked, this, [this] { submitAndClose(); });
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    buttons->addWidget(confirm, 1);
    buttons->addWidget(cancel, 1);
    confirm_ = confirm;
    cancel_ = cancel;
    column->addLayout(buttons);

    // Every change, typed or keyed, is held to the maximum.
    connect(field(), &QLineEdit::textChanged, this, &InputBoardPage::onValueChange);
    // The slot is connected first, so an initial text above the maximum is cut down as well; the
    // "0" set by addAmountField came before the connection.
    field()->setText(options_.initialText);
    field()->setCursorPosition(static_cast<int>(field()->text().size()));
    return content;
}

void InputBoardPage::onValueChange(const QString& text)
{
    // setText below emits textChanged before it returns and so re-enters this slot; the flag stops
    // that inner call from checking and announcing again.
    if (bounding_)
        return;
    const auto bounded = boundedAmount(text, options_.max);
    if (!bounded)
        return;
    bounding_ = true;
    kit::ZeltoToast::show(this, QStringLiteral("已达最大值"));
    field()->setText(*bounded);
    field()->setCursorPosition(static_cast<int>(bounded->size()));
    bounding_ = false;
}

void InputBoardPage::submitAndClose()
{
    // The text and the callback are copied into locals so that nothing after closeDialog reads the
    // page or its field.
    const QString text = field()->text();
    // The board closes first (with the text, for whoever awaits it): the
    // callback may open the next screen.
    const auto onSubmit = options_.onSubmit;
    closeDialog(text);
    if (onSubmit)
        onSubmit(text);
}

} // namespace checkout
