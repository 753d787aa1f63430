#include "checkout/SettlementKeypad.h"

#include "kit/icons/IconFont.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace checkout {

namespace {

// The value of a field text; "12." counts as 12. No value for what is no number.
std::optional<core::Decimal> keyedValue(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text.isEmpty())
        return core::Decimal(0);
    return core::Decimal::parse(text);
}

// "00" is "0" and "050" is "50"; "0.5" stays.
QString dropLeadingZeros(QString text, int& cursor)
{
    while (text.size() > 1 && text.front() == u'0' && text.at(1) != u'.') {
        text.remove(0, 1);
        if (cursor > 0)
            --cursor;
    }
    return text;
}

class QtKeypadTimer : public KeypadTimer {
public:
    void start(int intervalMs, bool repeating, std::function<void()> onTimeout) override
    {
        timer_.disconnect();
        timer_.setSingleShot(!repeating);
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTimeout));
        timer_.start(intervalMs);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

const char* const kKeyRows[4][4] = {
    {"1", "2", "3", "50"},
    {"4", "5", "6", "100"},
    {"7", "8", "9", "200"},
    {"00", "0", ".", "备注"},
};

constexpr int kKeypadHeight = 390;

QPushButton* makeKey(const QString& label, QWidget* parent)
{
    auto* key = new QPushButton(label, parent);
    key->setObjectName(QStringLiteral("key_") + label);
    key->setFocusPolicy(Qt::NoFocus);
    key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    key->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#333333;font-weight:bold;font-size:22px;"
                                      "border:1px solid #EEEEEE;border-radius:4px;}"
                                      "QPushButton:pressed{background:#F5F5F5;}"));
    return key;
}

} // namespace

KeyEdit applyKeyText(const KeyEdit& field, const QString& key, int places, const std::optional<core::Decimal>& max)
{
    const int cursor = std::clamp(field.cursor, 0, static_cast<int>(field.text.size()));
    if (key.isEmpty()) {
        if (cursor == 0)
            return {field.text, cursor};
        QString text = field.text;
        text.remove(cursor - 1, 1);
        return {text, cursor - 1};
    }

    const auto current = keyedValue(field.text);
    const bool replace = field.text.isEmpty() || (current && current->isZero() && !field.text.contains(u'.'));
    QString text;
    int newCursor = 0;
    if (replace) {
        text = key;
        newCursor = static_cast<int>(key.size());
    } else {
        text = field.text;
        text.insert(cursor, key);
        newCursor = cursor + static_cast<int>(key.size());
    }
    if (text.startsWith(u'.')) {
        text.prepend(u'0');
        ++newCursor;
    }
    text = dropLeadingZeros(text, newCursor);

    if (text.count(u'.') > (places > 0 ? 1 : 0))
        return {field.text, cursor};
    if (const auto point = text.indexOf(u'.'); point >= 0 && text.size() - point - 1 > std::max(places, 0))
        return {field.text, cursor};
    const auto value = keyedValue(text);
    if (!value)
        return {field.text, cursor};
    if (max && *value > *max) {
        const QString capped = max->toQString();
        return {capped, static_cast<int>(capped.size())};
    }
    return {text, newCursor};
}

SettlementKeypad::SettlementKeypad(std::function<void()> onConfirm, std::function<void()> onRemark, QWidget* parent,
                                   KeypadTimerFactory timers)
    : QWidget(parent), onConfirm_(std::move(onConfirm)), onRemark_(std::move(onRemark))
{
    if (!timers)
        timers = [] { return std::make_unique<QtKeypadTimer>(); };
    holdTimer_ = timers();
    repeatTimer_ = timers();

    setFixedHeight(kKeypadHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QString label = QString::fromUtf8(kKeyRows[r][c]);
            auto* key = makeKey(label, this);
            connect(key, &QPushButton::clicked, this, [this, label] { pressKey(label); });
            grid->addWidget(key, r, c);
        }
    }
    row->addLayout(grid, 4);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    deleteKey_ = makeKey(QString(), this);
    deleteKey_->setObjectName(QStringLiteral("key_delete"));
    deleteKey_->setAccessibleName(QStringLiteral("delete"));
    auto* icon = new kit::IconFont(QStringLiteral("tuige"), 36, QStringLiteral("#333333"), deleteKey_);
    auto* iconRow = new QHBoxLayout(deleteKey_);
    iconRow->addWidget(icon, 0, Qt::AlignCenter);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(deleteKey_, &QPushButton::pressed, this, &SettlementKeypad::deletePressed);
    connect(deleteKey_, &QPushButton::released, this, &SettlementKeypad::deleteReleased);
    column->addWidget(deleteKey_, 1);

    auto* confirm = makeKey(QStringLiteral("确定"), this);
    confirm->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;font-weight:bold;font-size:22px;"
                                          "border:none;border-radius:4px;}"));
    connect(confirm, &QPushButton::clicked, this, [this] { pressKey(QStringLiteral("确定")); });
    column->addWidget(confirm, 3);
    row->addLayout(column, 1);
}

SettlementKeypad::~SettlementKeypad() = default;

void SettlementKeypad::pressKey(const QString& label)
{
    if (label == QStringLiteral("确定")) {
        if (onConfirm_)
            onConfirm_();
    } else if (label == QStringLiteral("备注")) {
        if (onRemark_)
            onRemark_();
    } else {
        emit keyText(label);
    }
}

void SettlementKeypad::deletePressed()
{
    repeatTimer_->stop();
    repeating_ = false;
    holdTimer_->start(kLongPressMs, false, [this] { startRepeat(); });
}

void SettlementKeypad::startRepeat()
{
    repeating_ = true;
    repeatTimer_->start(kRepeatMs, true, [this] { emit keyText(QString()); });
}

void SettlementKeypad::deleteReleased()
{
    const bool wasHeld = repeating_;
    holdTimer_->stop();
    repeatTimer_->stop();
    repeating_ = false;
    if (!wasHeld)
        emit keyText(QString());
}

QPushButton* SettlementKeypad::key(const QString& label) const
{
    return findChild<QPushButton*>(QStringLiteral("key_") + label);
}

} // namespace checkout
