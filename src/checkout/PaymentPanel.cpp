#include "checkout/PaymentPanel.h"

#include "checkout/SettlementKeypad.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/DecimalScaleInputFormatter.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/pages/EtypeSelector.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "pricing/DecimalDisplayHelper.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace checkout {

namespace {

QString iconOfKind(int paywayType)
{
    switch (static_cast<PaywayKind>(paywayType)) {
    case PaywayKind::Bank:
        return QStringLiteral("yinhangka");
    case PaywayKind::Aggregated:
        return QStringLiteral("juhe");
    case PaywayKind::StoredValue:
        return QStringLiteral("chuzhi");
    default:
        return QStringLiteral("xianjin");
    }
}

QString panelAmountText(const core::Decimal& value)
{
    return pricing::DecimalDisplayHelper::getTotalFixed(value);
}

// What a field's text stands for; "12." is 12, what is no number 0.
core::Decimal fieldValue(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    return core::Decimal::parseOr0(text);
}

settings::StoreEtype savedEtype()
{
    settings::StoreEtype etype;
    etype.etypeId = settings::SpTool::getEtypeId();
    etype.etypeName = settings::SpTool::getEtypeName();
    return etype;
}

// A box that runs a callback when clicked.
class EtypeTapBox : public QWidget {
public:
    explicit EtypeTapBox(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// A press anywhere on an amount row (its way's name, "¥", the note) puts
// the keyboard into the row's field, as a press on its digits does.
class RowPress : public QObject {
public:
    RowPress(kit::ZeltoTextField* field, QObject* parent) : QObject(parent), field_(field) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) && field_
            && !field_->hasFocus()) {
            field_->setFocus(Qt::MouseFocusReason);
            field_->setCursorPosition(static_cast<int>(field_->text().size()));
        }
        return false;
    }

private:
    QPointer<kit::ZeltoTextField> field_;
};

// Sizes are 1920 x 1080 design units, scaled by the screen width (heights
// of rows by the screen height), in proportion with the keypad's keys.
constexpr double kAmountRowHeight = 64;
constexpr double kCaptionFont = 26;  // way names, row captions, "¥"
constexpr double kAmountFont = 28;   // the amount fields
constexpr double kNoteFont = 24;     // change and balance notes, "组合支付"
constexpr double kTitleFont = 28;    // "支付方式", "业务员"

int panelFontPx(double units, const QWidget* context) { return std::max(1, qRound(kit::ScreenAdapter::sp(units, context))); }

QString panelFontCss(double units, const QWidget* context, bool bold = false)
{
    return QStringLiteral("font-size:%1px;%2").arg(panelFontPx(units, context)).arg(bold ? QStringLiteral("font-weight:bold;") : QString());
}

} // namespace

PaymentPanel::PaymentPanel(PaymentPanelInputs inputs, QWidget* parent, PaymentPanelConfig config,
                           KeypadTimerFactory timers)
    : QWidget(parent),
      rules_(std::move(inputs), savedEtype(), std::move(config),
             PaymentPanelRules::Hooks{
                 [this](const QString& text) { kit::ZeltoToast::show(this, text); },
                 [this](const QString& text) { kit::ZeltoToast::showMsg(this, text); },
                 [this](std::optional<int> line) { focusLine(line); },
             }),
      timers_(std::move(timers))
{
    build();
    refresh();
    // A press on the keypad's keys (which take no focus) hands the focus to
    // the first widget above them that takes it, the checkout itself: the
    // amount field that had the keyboard must keep it for the keys.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now)
            return; // the window was left: the field keeps the keyboard
        for (const auto& [line, row] : rows_) {
            if (row.field == now) {
                keyLine_ = line;
                return;
            }
        }
        if (!now->isAncestorOf(this))
            keyLine_.reset();
    });
}

PaymentPanel::~PaymentPanel() = default;

void PaymentPanel::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kit::ScreenAdapter::hi(12, this));

    QHBoxLayout* etypeRow = nullptr;
    if (rules_.inputs().showEtypeView) {
        auto* row = etypeRow = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("业务员"), this);
        label->setStyleSheet(panelFontCss(kTitleFont, this, true) + QStringLiteral("color:#333333;"));
        row->addWidget(label);
        etypeBox_ = new EtypeTapBox([this] { openEtypeSelector(); }, this);
        etypeBox_->setObjectName(QStringLiteral("etypeBox"));
        etypeBox_->setStyleSheet(QStringLiteral("#etypeBox{background:white;border:1px solid #DDDDDD;border-radius:4px;}"));
        auto* boxRow = new QHBoxLayout(etypeBox_);
        etypeBox_->setMinimumHeight(kit::ScreenAdapter::hi(kAmountRowHeight, this));
        etypeName_ = new QLabel(etypeBox_);
        boxRow->addWidget(etypeName_, 1);
        boxRow->addWidget(new kit::IconFont(QStringLiteral("guolvxiala"), kit::ScreenAdapter::w(22, this),
                                            QStringLiteral("#999999"), etypeBox_));
        row->addWidget(etypeBox_, 1);
        column->addLayout(row);
    }

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("paymentCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#paymentCard{background:white;border-radius:8px;}"));
    auto* cardColumn = new QVBoxLayout(card);
    // "业务员" starts where the card's "支付方式" does, not on the panel's
    // very edge, where it met whatever lies left of the panel.
    if (etypeRow)
        etypeRow->setContentsMargins(cardColumn->contentsMargins().left(), 0, 0, 0);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("支付方式"), card);
    title->setStyleSheet(panelFontCss(kTitleFont, this, true) + QStringLiteral("color:#333333;"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    if (rules_.inputs().isCombi) {
        auto* combi = new QLabel(QStringLiteral("组合支付"), card);
        combi->setStyleSheet(panelFontCss(kNoteFont, this) + QStringLiteral("color:#333333;"));
        titleRow->addWidget(combi);
        combiSwitch_ = new kit::ZeltoPosSwitch(rules_.isCombiPay(), [this](bool) { toggleCombiPay(); },
                                               kit::ScreenAdapter::w(73, this), kit::ScreenAdapter::h(40, this), card);
        titleRow->addWidget(combiSwitch_);
    }
    cardColumn->addLayout(titleRow);

    auto* scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kit::ScreenAdapter::hi(100, this));
    auto* strip = new QWidget(scroll);
    buttonRow_ = new QHBoxLayout(strip);
    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->addStretch(1);
    scroll->setWidget(strip);
    cardColumn->addWidget(scroll);

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(kit::ScreenAdapter::wi(24, this));
    grid_->setVerticalSpacing(kit::ScreenAdapter::hi(12, this));
    cardColumn->addLayout(grid_);
    cardColumn->addStretch(1);
    column->addWidget(card, 1);

    keypad_ = new SettlementKeypad([this] { rules_.confirm(); }, [this] { rules_.remark(); }, this, timers_);
    connect(keypad_, &SettlementKeypad::keyText, this, &PaymentPanel::applyKey);
    column->addWidget(keypad_);
}

void PaymentPanel::update(PaymentPanelInputs inputs)
{
    rules_.update(std::move(inputs));
    refresh();
}

void PaymentPanel::refresh()
{
    if (etypeName_) {
        const QString name = rules_.etype().etypeName.value_or(QString());
        etypeName_->setText(name.isEmpty() ? QStringLiteral("选择业务员") : name);
        etypeName_->setStyleSheet(panelFontCss(kNoteFont, this)
                                  + (name.isEmpty() ? QStringLiteral("color:#BBBBBB;") : QStringLiteral("color:#333333;")));
    }
    if (combiSwitch_)
        combiSwitch_->setValue(rules_.isCombiPay());
    refreshButtons();
    refreshRows();
}

void PaymentPanel::refreshButtons()
{
    const auto& lines = rules_.lines();
    // Buttons are remade only when the ways change: a tap's own button may
    // still be on the stack when the owner rebuilds.
    bool same = buttons_.size() == lines.size();
    for (size_t i = 0; same && i < lines.size(); ++i)
        same = buttons_[i]->property("paywayId").toString() == lines[i].paywayId();
    if (!same) {
        for (auto* button : buttons_) {
            button->hide();
            button->deleteLater();
        }
        buttons_.clear();
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            auto* button = new QPushButton(buttonRow_->parentWidget());
            button->setObjectName(QStringLiteral("wayButton"));
            button->setProperty("paywayId", lines[i].paywayId());
            button->setFocusPolicy(Qt::NoFocus);
            button->setMinimumSize(kit::ScreenAdapter::wi(210, this), kit::ScreenAdapter::hi(80, this));
            auto* inner = new QHBoxLayout(button);
            auto* icon = new kit::IconFont(iconOfKind(lines[i].paywayType()), kit::ScreenAdapter::w(40, this), QString(), button);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* name = new QLabel(lines[i].paywayName(), button);
            name->setObjectName(QStringLiteral("wayName"));
            name->setStyleSheet(panelFontCss(kCaptionFont, this) + QStringLiteral("color:#333333;"));
            name->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(icon);
            inner->addWidget(name, 1);
            connect(button, &QPushButton::clicked, this, [this, i] { tapWay(i); });
            buttonRow_->insertWidget(i, button);
            buttons_.push_back(button);
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool chosen = lines[i].isSelected;
        buttons_[i]->setProperty("chosen", chosen);
        buttons_[i]->setStyleSheet(chosen ? QStringLiteral("#wayButton{background:#EEF3FF;border:2px solid #2869FD;border-radius:6px;}")
                                          : QStringLiteral("#wayButton{background:#F7F7F7;border:1px solid #EEEEEE;border-radius:6px;}"));
    }
}

PaymentPanel::Row PaymentPanel::makeRow(int line)
{
    const auto& payment = rules_.lines()[line];
    Row row;
    row.box = new QWidget(this);
    row.box->setProperty("paywayId", payment.paywayId());
    auto* column = new QVBoxLayout(row.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* boxRow = new QHBoxLayout;
    const QString captionCss = panelFontCss(kCaptionFont, this) + QStringLiteral("color:#333333;");
    row.name = new QLabel(payment.paywayName(), row.box);
    row.name->setObjectName(QStringLiteral("amountCaption"));
    row.name->setStyleSheet(captionCss);
    boxRow->addWidget(row.name);
    auto* yen = new QLabel(QStringLiteral("¥"), row.box);
    yen->setStyleSheet(captionCss);
    boxRow->addWidget(yen);
    kit::ZeltoTextFieldOptions options;
    options.keyboardType = kit::KeyboardType::decimal;
    // The panel cuts a value above the line's maximum itself: the maximum
    // moves with every other line.
    options.inputFormatters = {kit::DecimalScaleInputFormatter{std::max(rules_.config().totalPlaces, 0), true, -1}};
    options.onChanged = [this, line](const QString& text) { onFieldEdited(line, text); };
    row.field = new kit::ZeltoTextField(0, panelFontPx(kAmountFont, this), options, row.box);
    row.field->setObjectName(QStringLiteral("amountField"));
    // A scanner's code here would be taken for money (change of millions):
    // it is refused and the field keeps what was typed.
    kit::declareCodes(row.field, kit::ScannedCode::refused);
    row.field->setMinimumHeight(kit::ScreenAdapter::hi(kAmountRowHeight, this));
    boxRow->addWidget(row.field, 1);
    row.note = new QLabel(row.box);
    row.note->setStyleSheet(panelFontCss(kNoteFont, this) + QStringLiteral("color:#666666;"));
    boxRow->addWidget(row.note);
    column->addLayout(boxRow);
    row.hint = new QLabel(QStringLiteral("聚合支付退款时，退款金额将自动退回到原支付账户中"), row.box);
    row.hint->setStyleSheet(panelFontCss(20, this) + QStringLiteral("color:red;"));
    row.hint->setWordWrap(true);
    column->addWidget(row.hint);
    // The labels take no press: it reaches the row.
    row.box->installEventFilter(new RowPress(row.field, row.box));
    return row;
}

void PaymentPanel::refreshRows()
{
    const auto shownLines = rules_.amountRows();
    const auto& lines = rules_.lines();
    for (auto it = rows_.begin(); it != rows_.end();) {
        const int line = it->first;
        const bool keep = std::find(shownLines.begin(), shownLines.end(), line) != shownLines.end()
            && it->second.box->property("paywayId").toString() == lines[line].paywayId();
        if (keep) {
            ++it;
            continue;
        }
        grid_->removeWidget(it->second.box);
        it->second.box->hide();
        it->second.box->deleteLater();
        it = rows_.erase(it);
    }

    const auto stored = rules_.storedValueRow();
    for (size_t position = 0; position < shownLines.size(); ++position) {
        const int line = shownLines[position];
        auto found = rows_.find(line);
        if (found == rows_.end())
            found = rows_.emplace(line, makeRow(line)).first;
        Row& row = found->second;
        grid_->removeWidget(row.box); // a kept row may move to another cell
        grid_->addWidget(row.box, static_cast<int>(position / 2), static_cast<int>(position % 2));
        row.box->show();

        const auto& payment = lines[line];
        const bool isStored = stored && *stored == line;
        const core::Decimal value = isStored ? payment.realTotal : payment.total;
        // The field being typed into keeps its text ("12." stays) while it
        // stands for the line's value.
        if (!(holdsFocus(row.field) && fieldValue(row.field->text()) == value))
            row.field->setText(panelAmountText(value));
        row.field->setReadOnly(isStored ? !rules_.storedValueEditable(line) : !payment.isEditable);

        if (isStored) {
            row.note->setText(QStringLiteral("余额: ¥ ") + panelAmountText(rules_.balanceAfter(fieldValue(row.field->text()))));
        } else if (payment.isKind(PaywayKind::Cash) && !rules_.isRefund()) {
            row.note->setText(changeNote(rules_.inputs().pettyCash));
        } else {
            row.note->clear();
        }
        row.note->setVisible(!row.note->text().isEmpty());
        row.hint->setVisible(rules_.isRefund() && payment.isKind(PaywayKind::Aggregated));
    }
}

QString PaymentPanel::changeNote(const core::Decimal& pettyCash)
{
    // Cash short of the amount is no change: what is still owed.
    if (pettyCash.isNegative())
        return QStringLiteral("还差 ¥ ") + panelAmountText(-pettyCash);
    return QStringLiteral("找 ¥ ") + panelAmountText(pettyCash);
}

QWidget* PaymentPanel::wayButton(int line) const
{
    return line >= 0 && line < static_cast<int>(buttons_.size()) ? buttons_[line] : nullptr;
}

kit::ZeltoTextField* PaymentPanel::amountField(int line) const
{
    const auto found = rows_.find(line);
    return found == rows_.end() ? nullptr : found->second.field;
}

QLabel* PaymentPanel::rowNote(int line) const
{
    const auto found = rows_.find(line);
    return found == rows_.end() ? nullptr : found->second.note;
}

QLabel* PaymentPanel::refundHint(int line) const
{
    const auto found = rows_.find(line);
    return found == rows_.end() ? nullptr : found->second.hint;
}

// The window's focus widget, not the application's: a window that is not
// active (a desktop without a window manager never activates the till) has
// no widget with focus, yet the field it will focus is the one served.
bool PaymentPanel::holdsFocus(const QWidget* field)
{
    return field->window()->focusWidget() == field;
}

std::optional<int> PaymentPanel::focusedLine() const
{
    for (const auto& [line, row] : rows_)
        if (holdsFocus(row.field))
            return line;
    return std::nullopt;
}

void PaymentPanel::tapWay(int line)
{
    rules_.tapWay(line);
    refresh();
}

void PaymentPanel::toggleCombiPay()
{
    rules_.doCombiPay();
    refresh();
}

void PaymentPanel::chooseEtype(const settings::StoreEtype& etype)
{
    rules_.chooseEtype(etype);
    // The choice outlasts the panel: the next checkout starts with it.
    settings::SpTool::saveEtypeInfo(etype.etypeId.value_or(QString()), etype.etypeName.value_or(QString()))
        .then([](bool) {});
    refresh();
}

void PaymentPanel::openEtypeSelector()
{
    kit::ZeltoDialog dialog(this);
    dialog.child = new kit::EtypeSelector([this](const QWidget* context, const settings::StoreEtype& etype) {
        chooseEtype(etype);
        kit::ZeltoDialog::closeDialogOf(const_cast<QWidget*>(context));
    });
    dialog.showDetached();
}

void PaymentPanel::focusLine(std::optional<int> line)
{
    // The row of a newly chosen line is made by the refresh that follows
    // the rule's action: the focus goes there once the event loop is back.
    QTimer::singleShot(0, this, [this, line] {
        if (!line) {
            keyLine_.reset();
            if (const auto current = focusedLine())
                rows_.at(*current).field->clearFocus();
            return;
        }
        if (auto* field = amountField(*line)) {
            field->setFocus(Qt::OtherFocusReason);
            field->setCursorPosition(static_cast<int>(field->text().size()));
        }
    });
}

void PaymentPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (focusedOnce_)
        return;
    focusedOnce_ = true;
    focusLine(rules_.initialFocus());
}

std::optional<int> PaymentPanel::keypadLine() const
{
    if (const auto line = focusedLine())
        return line;
    // The press on a key took the focus up to the checkout: the field that
    // held the keyboard before it still does.
    const QWidget* focus = window()->focusWidget();
    if (keyLine_ && rows_.count(*keyLine_) && (!focus || focus->isAncestorOf(this)))
        return keyLine_;
    return std::nullopt;
}

void PaymentPanel::applyKey(const QString& text)
{
    auto line = keypadLine();
    if (line && !rows_.at(*line).field->hasFocus()) {
        auto* field = rows_.at(*line).field;
        const int cursor = field->cursorPosition();
        field->setFocus(Qt::OtherFocusReason);
        field->setCursorPosition(cursor);
    }
    if (!line || rows_.at(*line).field->isReadOnly()) {
        // No field that takes the key holds the focus: the cash line's does.
        line = rules_.keypadFallback();
        if (!line || !rows_.count(*line))
            return;
        auto* cash = rows_.at(*line).field;
        cash->setFocus(Qt::OtherFocusReason);
        cash->setCursorPosition(static_cast<int>(cash->text().size()));
    }
    auto* field = rows_.at(*line).field;
    if (field->isReadOnly())
        return;
    KeyEdit before{field->text(), field->cursorPosition()};
    if (field->hasSelectedText()) {
        const int from = field->selectionStart();
        const int to = field->selectionEnd();
        before.anchor = before.cursor == from ? to : from;
    }
    const KeyEdit edit = applyKeyText(before, text, rules_.config().totalPlaces, rules_.fieldMax(*line));
    if (edit.overMax)
        kit::ZeltoToast::show(this, QStringLiteral("已达最大值!"));
    if (edit.text == field->text() && !field->hasSelectedText())
        return;
    field->setText(edit.text);
    field->setCursorPosition(edit.cursor);
    onFieldEdited(*line, edit.text);
}

void PaymentPanel::onFieldEdited(int line, const QString& text)
{
    const core::Decimal kept = rules_.editChanged(line, text);
    // A value above the line's maximum was cut: the field shows the maximum.
    if (auto* field = amountField(line); field && kept != fieldValue(field->text())) {
        field->setText(panelAmountText(kept));
        field->setCursorPosition(static_cast<int>(field->text().size()));
    }
    refresh();
}

} // namespace checkout
