/*
 * Lets a cashier choose how many points go toward a bill: UseScore holds the choice and its
 * limits, and UseScoreDialog shows them. A widget event goes to a UseScore method first, and
 * refresh() then writes the resulting state back to the widgets, so the screen follows the rules
 * object. inputsOf() collects the figures UseScore works from. Confirming passes the final choice
 * to the callback before the dialog closes.
 */
#include "checkout/UseScoreDialog.h"

#include "core/NumberText.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/ZeltoNumberTextField.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/BillPreferential.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/points/ScoreDiscountUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

using core::Decimal;
using kit::ScreenAdapter;

// ---- rules

UseScore::UseScore(Inputs inputs, Choice previous) : inputs_(std::move(inputs)), choice_(previous)
{
    // The maximum comes first, because a restored "all" choice takes it in place of the points
    // that were passed in.
    max_ = computeMax();
    if (choice_.all)
        choice_.points = max_;
    field_ = choice_.all ? QString() : QString::number(choice_.points);
}

// The result depends on choice_.use, so the switch has to be set before this is called.
long long UseScore::computeMax() const
{
    // Absent rules become a null pointer. Otherwise the pointer refers into inputs_, so nothing is
    // copied for the call.
    const settings::ScoreConfiguration* config = inputs_.config ? &*inputs_.config : nullptr;
    return pricing::ScoreDiscountUtil::getMaxUsableScore(choice_.use, inputs_.billAmount, config,
                                                         inputs_.availableScore);
}

// Switching off zeroes the points but keeps the all/part choice. Switching on again with 0 points
// goes through setAll(), which takes the maximum again under "all" and stays at 0 under "part".
void UseScore::setUse(bool on)
{
    // Set before setAll() runs, since computeMax() reads it.
    choice_.use = on;
    if (!on)
        choice_.points = 0;
    else if (choice_.points == 0)
        setAll(choice_.all);
    if (!on)
        field_ = choice_.all ? QString() : QStringLiteral("0");
}

// Recomputes the maximum and replaces the points either way; a number typed earlier is not kept.
// With a maximum of 500, true gives 500 points and an empty field, false gives 0 points and "0".
void UseScore::setAll(bool all)
{
    choice_.all = all;
    max_ = computeMax();
    choice_.points = all ? max_ : 0;
    field_ = all ? QString() : QString::number(choice_.points);
}

bool UseScore::typePoints(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Starts true because empty text skips the conversion and has to count as a valid 0;
    // toLongLong would report it as a failure.
    bool ok = true;
    const long long value = trimmed.isEmpty() ? 0 : trimmed.toLongLong(&ok);
    // Returns before a member is written, so the last accepted points and text survive. With a
    // maximum of 500, "500" passes and "501" is refused; digits too long for the type fail through
    // ok.
    if (!ok || value < 0 || value > max_)
        return false;
    choice_.points = value;
    // Kept exactly as typed, not rebuilt from the number: "007" stores 7 points but stays "007",
    // so refresh() finds equal text and leaves the field alone.
    field_ = text;
    return true;
}

Decimal UseScore::money() const
{
    const settings::ScoreConfiguration* config = inputs_.config ? &*inputs_.config : nullptr;
    return pricing::ScoreDiscountUtil::getMoneyByScore(choice_.points, config, inputs_.totalPlaces);
}

QString UseScore::moneyText() const { return core::NumberText::qOfDouble(money().toDouble()); }

QString UseScore::useText() const
{
    return QStringLiteral("使用") + QString::number(choice_.points) + QStringLiteral("积分抵用");
}

// A missing balance counts as 0. With 500 available and 300 chosen, the line shows 200.
QString UseScore::leftText() const
{
    return QStringLiteral("剩余积分：") + QString::number(inputs_.availableScore.value_or(0) - choice_.points);
}

UseScore::Choice UseScore::confirmed() const
{
    return Choice{choice_.use, choice_.all, choice_.use ? choice_.points : 0};
}

// ---- the dialog

UseScoreDialog::UseScoreDialog(UseScore rules, Confirm onConfirm, QWidget* parent)
    : kit::BaseGoodsDialog(parent), rules_(std::move(rules)), onConfirm_(std::move(onConfirm))
{
    setObjectName(QStringLiteral("UseScoreDialog"));
}

UseScore::Inputs UseScoreDialog::inputsOf(const model::GoodsBillDto& bill, std::optional<long long> availableScore,
                                          std::optional<settings::ScoreConfiguration> config)
{
    UseScore::Inputs in;
    // Asks for the total before the points discount, so that a points discount already on the bill
    // does not shrink the amount the new choice is measured against.
    in.billAmount = pricing::BillPreferentialTool::getBillTotalBeforeBillPreferential(bill,
                                                                                      model::Preferential::scoreDiscount);
    in.availableScore = availableScore;
    in.config = std::move(config);
    in.totalPlaces = pricing::DecimalDisplayHelper::totalPlaces();
    return in;
}

UseScoreDialog* UseScoreDialog::show(const QWidget* context, UseScore rules, Confirm onConfirm)
{
    auto* dialog = new UseScoreDialog(std::move(rules), std::move(onConfirm));
    // The base class is named because the static show() here hides the inherited one. The dialog's
    // result is ignored, as the choice travels through onConfirm.
    dialog->BaseCommonDialog::show(context).then([](const QVariant&) {});
    return dialog;
}

double UseScoreDialog::dialogWidth() const { return ScreenAdapter::w(674); }
double UseScoreDialog::dialogHeight() const { return ScreenAdapter::h(420); }

QWidget* UseScoreDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenAdapter::wi(30), ScreenAdapter::hi(16), ScreenAdapter::wi(30), ScreenAdapter::hi(16));
    column->setSpacing(ScreenAdapter::hi(14));

    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(new QLabel(QStringLiteral("使用积分抵现")));
    switch_ = new kit::ZeltoPosSwitch(rules_.choice().use, [this](bool on) {
        rules_.setUse(on);
        refresh();
    }, ScreenAdapter::w(60), ScreenAdapter::h(30));
    switch_->setObjectName(QStringLiteral("scoreSwitch"));
    switchRow->addWidget(switch_);
    switchRow->addStretch(1);
    column->addLayout(switchRow);

    auto* choiceRow = new QHBoxLayout;
    // Picking the option that is already selected is ignored; otherwise a second click on "part"
    // would go through setAll(false) and wipe the typed points.
    const auto pick = [this](const bool& all) {
        if (all != rules_.choice().all)
            chooseAll(all);
    };
    kit::RadioLook allLook;
    allLook.title = QStringLiteral("全部抵现");
    auto* all = new kit::ZeltoRadio<bool>(true, rules_.choice().all, pick, allLook);
    all->setObjectName(QStringLiteral("scoreAll"));
    kit::RadioLook partLook;
    partLook.title = QStringLiteral("部分抵现");
    auto* part = new kit::ZeltoRadio<bool>(false, rules_.choice().all, pick, partLook);
    part->setObjectName(QStringLiteral("scorePart"));
    allRadio_ = all;
    partRadio_ = part;
    choiceRow->addWidget(all);
    choiceRow->addWidget(part);
    kit::ZeltoNumberTextFieldOptions fo;
    // Points are whole numbers, and typePoints() refuses text with a decimal point.
    fo.decimalCount = 0;
    field_ = new kit::ZeltoNumberTextField(ScreenAdapter::sp(20), double(rules_.maxPoints()), [this](const QString& text) {
        // Text written by refresh() must not be handled as typing, or the two would call each
        // other.
        if (refreshing_)
            return;
        if (!rules_.typePoints(text)) {
            refresh(); // the field takes back the last accepted text
            return;
        }
        refresh();
    }, fo);
    field_->setObjectName(QStringLiteral("scoreField"));
    field_->setFixedWidth(ScreenAdapter::wi(160));
    choiceRow->addWidget(field_);
    choiceRow->addWidget(new QLabel(QStringLiteral("积分")));
    choiceRow->addStretch(1);
    column->addLayout(choiceRow);

    // The line has its own widget so that refresh() can hide label and amount together.
    useRow_ = new QWidget;
    auto* useLine = new QHBoxLayout(useRow_);
    useLine->setContentsMargins(0, 0, 0, 0);
    useLabel_ = new QLabel;
    useLabel_->setObjectName(QStringLiteral("scoreUseText"));
    money_ = new QLabel;
    money_->setObjectName(QStringLiteral("scoreMoney"));
    money_->setStyleSheet(QStringLiteral("color: #FF5A1F;"));
    useLine->addWidget(useLabel_);
    useLine->addWidget(money_);
    useLine->addStretch(1);
    column->addWidget(useRow_);

    left_ = new QLabel;
    left_->setObjectName(QStringLiteral("scoreLeft"));
    column->addWidget(left_);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("scoreConfirm"));
    ok->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:4px;padding:8px 32px;}"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("scoreCancel"));
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#333333;border:1px solid #CCCCCC;border-radius:4px;padding:8px 32px;}"));
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Has to come last: refresh() uses the radios, the row and the labels without a null check.
    refresh();
    return content;
}

// Unlike the radio handler, this applies an unchanged choice too, so passing false while already
// on "part" puts the points back to 0.
void UseScoreDialog::chooseAll(bool all)
{
    rules_.setAll(all);
    refresh();
}

void UseScoreDialog::refresh()
{
    refreshing_ = true;
    const auto& c = rules_.choice();
    if (switch_)
        switch_->setValue(c.use);
    // The pointers are held as plain QWidget. The cast holds because buildContent() stores only
    // ZeltoRadio<bool> objects in them.
    static_cast<kit::ZeltoRadio<bool>*>(allRadio_.data())->setGroupValue(c.all);
    static_cast<kit::ZeltoRadio<bool>*>(partRadio_.data())->setGroupValue(c.all);
    if (field_) {
        // Starts from the field's current options, so settings made in buildContent(), such as
        // zero decimals, carry over.
        kit::ZeltoNumberTextFieldOptions fo = field_->numberOptions();
        fo.enabled = rules_.fieldEnabled();
        fo.backgroundColor = c.all ? QColor("#EEEEEE") : QColor(Qt::white);
        field_->setNumberOptions(double(rules_.maxPoints()), fo);
        field_->setEnabled(rules_.fieldEnabled());
        // Writes only a differing text, so an accepted keystroke is not followed by a rewrite of
        // the same text.
        if (field_->text() != rules_.fieldText())
            field_->setText(rules_.fieldText());
    }
    useRow_->setVisible(c.use);
    useLabel_->setText(rules_.useText());
    money_->setText(QStringLiteral("￥") + rules_.moneyText());
    left_->setText(rules_.leftText());
    refreshing_ = false;
}

void UseScoreDialog::confirm()
{
    const auto c = rules_.confirmed();
    // The callback runs before closeDialog(), so it must leave this dialog alive. An empty
    // callback is skipped and the dialog still closes.
    const auto callback = onConfirm_;
    if (callback)
        callback(c.points, c.use, c.all);
    closeDialog();
}

} // namespace checkout
