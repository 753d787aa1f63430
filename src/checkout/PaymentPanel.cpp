#include "checkout/PaymentPanel.h"

#include "checkout/SettlementKeypad.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/ZeltoNumberTextField.h"
#include "kit/icons/IconFont.h"
#include "kit/pages/EtypeSelector.h"
#include "pricing/DecimalDisplayHelper.h"
#include "settings/SpTool.h"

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

QString shown(const core::Decimal& value)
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
class TapBox : public QWidget {
public:
    explicit TapBox(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), onTap_(std::move(onTap))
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

constexpr int kRowHeight = 56;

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
}

PaymentPanel::~PaymentPanel() = default;

void PaymentPanel::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    if (rules_.inputs().showEtypeView) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("业务员"), this);
        label->setStyleSheet(QStringLiteral("font-weight:bold;font-size:18px;color:#333333;"));
        row->addWidget(label);
        etypeBox_ = new TapBox([this] { openEtypeSelector(); }, this);
        etypeBox_->setObjectName(QStringLiteral("etypeBox"));
        etypeBox_->setStyleSheet(QStringLiteral("#etypeBox{background:white;border:1px solid #DDDDDD;border-radius:4px;}"));
        auto* boxRow = new QHBoxLayout(etypeBox_);
        etypeName_ = new QLabel(etypeBox_);
        boxRow->addWidget(etypeName_, 1);
        boxRow->addWidget(new kit::IconFont(QStringLiteral("guolvxiala"), 16, QStringLiteral("#999999"), etypeBox_));
        row->addWidget(etypeBox_, 1);
        column->addLayout(row);
    }

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("paymentCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#paymentCard{background:white;border-radius:8px;}"));
    auto* cardColumn = new QVBoxLayout(card);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("支付方式"), card);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:20px;color:#333333;"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    if (rules_.inputs().isCombi) {
        titleRow->addWidget(new QLabel(QStringLiteral("组合支付"), card));
        combiSwitch_ = new kit::ZeltoPosSwitch(rules_.isCombiPay(), [this](bool) { toggleCombiPay(); }, 48, 28, card);
        titleRow->addWidget(combiSwitch_);
    }
    cardColumn->addLayout(titleRow);

    auto* scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(72);
    auto* strip = new QWidget(scroll);
    buttonRow_ = new QHBoxLayout(strip);
    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->addStretch(1);
    scroll->setWidget(strip);
    cardColumn->addWidget(scroll);

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(8);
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
        etypeName_->setStyleSheet(name.isEmpty() ? QStringLiteral("color:#BBBBBB;") : QStringLiteral("color:#333333;"));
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
            button->setMinimumSize(150, 60);
            auto* inner = new QHBoxLayout(button);
            auto* icon = new kit::IconFont(iconOfKind(lines[i].paywayType()), 28, QString(), button);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* name = new QLabel(lines[i].paywayName(), button);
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
    row.name = new QLabel(payment.paywayName(), row.box);
    boxRow->addWidget(row.name);
    boxRow->addWidget(new QLabel(QStringLiteral("¥"), row.box));
    kit::ZeltoNumberTextFieldOptions options;
    options.decimalCount = std::max(rules_.config().totalPlaces, 0);
    // The panel cuts a value above the line's maximum itself (no field maximum).
    row.field = new kit::ZeltoNumberTextField(20, 0, [this, line](const QString& text) { onFieldEdited(line, text); },
                                              options, row.box);
    row.field->setObjectName(QStringLiteral("amountField"));
    row.field->setMinimumHeight(kRowHeight - 16);
    boxRow->addWidget(row.field, 1);
    row.note = new QLabel(row.box);
    row.note->setStyleSheet(QStringLiteral("color:#666666;"));
    boxRow->addWidget(row.note);
    column->addLayout(boxRow);
    row.hint = new QLabel(QStringLiteral("聚合支付退款时，退款金额将自动退回到原支付账户中"), row.box);
    row.hint->setStyleSheet(QStringLiteral("color:red;font-size:12px;"));
    row.hint->setWordWrap(true);
    column->addWidget(row.hint);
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
        grid_->addWidget(row.box, static_cast<int>(position / 2), static_cast<int>(position % 2));
        row.box->show();

        const auto& payment = lines[line];
        const bool isStored = stored && *stored == line;
        const core::Decimal value = isStored ? payment.realTotal : payment.total;
        // The field being typed into keeps its text ("12." stays) while it
        // stands for the line's value.
        if (!(row.field->hasFocus() && fieldValue(row.field->text()) == value))
            row.field->setText(shown(value));
        row.field->setReadOnly(isStored ? !rules_.storedValueEditable(line) : !payment.isEditable);

        if (isStored) {
            row.note->setText(QStringLiteral("余额: ¥ ") + shown(rules_.balanceAfter(fieldValue(row.field->text()))));
        } else if (payment.isKind(PaywayKind::Cash) && !rules_.isRefund()) {
            row.note->setText(QStringLiteral("找 ¥ ") + shown(rules_.inputs().pettyCash));
        } else {
            row.note->clear();
        }
        row.note->setVisible(!row.note->text().isEmpty());
        row.hint->setVisible(rules_.isRefund() && payment.isKind(PaywayKind::Aggregated));
    }
}

QWidget* PaymentPanel::wayButton(int line) const
{
    return line >= 0 && line < static_cast<int>(buttons_.size()) ? buttons_[line] : nullptr;
}

kit::ZeltoNumberTextField* PaymentPanel::amountField(int line) const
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

std::optional<int> PaymentPanel::focusedLine() const
{
    for (const auto& [line, row] : rows_)
        if (row.field->hasFocus())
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

void PaymentPanel::applyKey(const QString& text)
{
    const auto line = focusedLine();
    if (!line)
        return;
    auto* field = rows_.at(*line).field;
    if (field->isReadOnly())
        return;
    const KeyEdit edit = applyKeyText({field->text(), field->cursorPosition()}, text, rules_.config().totalPlaces,
                                      rules_.fieldMax(*line));
    if (edit.text == field->text())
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
        field->setText(shown(kept));
        field->setCursorPosition(static_cast<int>(field->text().size()));
    }
    refresh();
}

} // namespace checkout
