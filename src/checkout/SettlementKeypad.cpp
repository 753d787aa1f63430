/*
 * Draws the amount keypad and holds the rule by which a key text changes an amount field. The two
 * halves meet only through the keyText signal: the widget emits a text, with the empty text for
 * delete, and applyKeyText works out the new content from the field's text and cursor without
 * touching a widget. Digits, the point and the quick amounts go out on a click, while delete runs
 * on press and release with two timers. The confirm and remark keys call their callbacks instead
 * of emitting.
 */
#include "checkout/SettlementKeypad.h"

#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace checkout {

namespace {

// The value of a field text; "12." counts as 12. No value for what is no number.
std::optional<core::Decimal> keyedValue(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    // Reached by a lone "." as well, which therefore counts as 0 like an empty field.
    if (text.isEmpty())
        return core::Decimal(0);
    return core::Decimal::parse(text);
}

// "00" is "0" and "050" is "50"; "0.5" stays.
QString dropLeadingZeros(QString text, int& cursor)
{
    // Stops at the last character and before a point, so "0" and "0.5" keep their zero. The cursor
    // moves left with each zero removed: "050" with the cursor at 3 becomes "50" with the cursor
    // at 2.
    while (text.size() > 1 && text.front() == u'0' && text.at(1) != u'.') {
        text.remove(0, 1);
        if (cursor > 0)
            --cursor;
    }
    return text;
}

// The KeypadTimer used when no factory is given, built on a QTimer.
class QtKeypadTimer : public KeypadTimer {
public:
    void start(int intervalMs, bool repeating, std::function<void()> onTimeout) override
    {
        // Removes the callback of the previous start; otherwise the old and the new one would both
        // run on each timeout.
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

// 1920 x 1080 design units: the block's height by the screen height, the
// keys' text by the width.
constexpr double kKeypadHeight = 390;
// The lower bound of 1 keeps the font size in the style sheet positive when the scaled value
// rounds to 0.
constexpr double kKeyFont = 32;

int keypadFontPx(const QWidget* context) { return std::max(1, qRound(kit::ScreenAdapter::sp(kKeyFont, context))); }

QPushButton* makeKey(const QString& label, QWidget* parent)
{
    auto* key = new QPushButton(label, parent);
    // The object name is what key() searches for, so it must stay "key_" followed by the label.
    key->setObjectName(QStringLiteral("key_") + label);
    key->setFocusPolicy(Qt::NoFocus);
    key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    key->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#333333;font-weight:bold;font-size:%1px;"
                                      "border:1px solid #EEEEEE;border-radius:4px;}"
                                      "QPushButton:pressed{background:#F5F5F5;}")
                           .arg(keypadFontPx(parent)));
    return key;
}

} // namespace

// Builds the candidate text first and checks it afterwards; a failed check returns the old text,
// so a key text is taken whole or not at all. Cursor and anchor are clamped to the text, so
// positions beyond its end do no harm to the slicing.
KeyEdit applyKeyText(const KeyEdit& field, const QString& key, int places, const std::optional<core::Decimal>& max)
{
    const int size = static_cast<int>(field.text.size());
    const int cursor = std::clamp(field.cursor, 0, size);
    // A negative anchor counts as the cursor and makes the range empty; otherwise the characters
    // between the two are replaced or deleted.
    const int anchor = field.anchor < 0 ? cursor : std::clamp(field.anchor, 0, size);
    const int start = std::min(cursor, anchor);
    const int end = std::max(cursor, anchor);
    const KeyEdit unchanged{field.text, cursor};

    QString text;
    int newCursor = 0;
    if (key.isEmpty()) {
        if (start == end && start == 0)
            return unchanged;
        // Without a range the one character before the cursor goes. A field emptied this way shows
        // "0" with the cursor behind it, so deleting in "5" gives "0".
        const int from = start == end ? start - 1 : start;
        text = field.text;
        text.remove(from, end - from);
        newCursor = from;
        if (text.isEmpty()) {
            text = QStringLiteral("0");
            newCursor = 1;
        }
        return {text, newCursor};
    }

    const auto current = keyedValue(field.text);
    // A zero without a point is a placeholder that the key replaces. The point is excepted, so "."
    // typed behind "0" gives "0." and decimals can follow. A zero that already has a point, such
    // as "0.0", is being typed and is kept.
    const bool replace = field.text.isEmpty()
        || (current && current->isZero() && !field.text.contains(u'.') && key != QStringLiteral("."));
    if (replace) {
        text = key;
        newCursor = static_cast<int>(key.size());
    } else {
        text = field.text.left(start) + key + field.text.mid(end);
        newCursor = start + static_cast<int>(key.size());
    }
    // "." into an empty field becomes "0." with the cursor at 2.
    if (text.startsWith(u'.')) {
        text.prepend(u'0');
        ++newCursor;
    }
    // Also settles "00" typed into "0", which ends as "0" with the cursor at 1.
    text = dropLeadingZeros(text, newCursor);

    // With places at 0 or below even a first point is refused.
    if (text.count(u'.') > (places > 0 ? 1 : 0))
        return unchanged;
    // Counts the digits behind the point. With places 2, "00" typed behind "1.5" would give
    // "1.500", three digits, so the field stays "1.5" and is not filled up to "1.50".
    if (const auto point = text.indexOf(u'.'); point >= 0 && text.size() - point - 1 > std::max(places, 0))
        return unchanged;
    const auto value = keyedValue(text);
    if (!value)
        return unchanged;
    // Only a value above the limit is cut: with max 50, "0" typed behind "10" makes 100 and gives
    // "50", while exactly 50 passes as typed.
    if (max && *value > *max) {
        const QString capped = max->toQString();
        return {capped, static_cast<int>(capped.size()), -1, true};
    }
    return {text, newCursor};
}

SettlementKeypad::SettlementKeypad(std::function<void()> onConfirm, std::function<void()> onRemark, QWidget* parent,
                                   KeypadTimerFactory timers)
    : QWidget(parent), onConfirm_(std::move(onConfirm)), onRemark_(std::move(onRemark))
{
    if (!timers)
        timers = [] { return std::make_unique<QtKeypadTimer>(); };
    // The factory runs twice because the wait for a long press and the repeating are timed
    // separately. The keypad owns both timers, whose callbacks use this.
    holdTimer_ = timers();
    repeatTimer_ = timers();

    setFixedHeight(kit::ScreenAdapter::hi(kKeypadHeight, this));
    const int gap = std::max(1, kit::ScreenAdapter::wi(8, this));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);

    auto* grid = new QGridLayout;
    grid->setSpacing(gap);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QString label = QString::fromUtf8(kKeyRows[r][c]);
            auto* key = makeKey(label, this);
            connect(key, &QPushButton::clicked, this, [this, label] { pressKey(label); });
            grid->addWidget(key, r, c);
        }
    }
    // Four parts for the four grid columns and one for the delete column, so the keys come out
    // about equally wide. In that column delete takes one part and confirm three.
    row->addLayout(grid, 4);

    auto* column = new QVBoxLayout;
    column->setSpacing(gap);
    deleteKey_ = makeKey(QString(), this);
    // makeKey with an empty label names the key just "key_"; this name lets key("delete") find it.
    deleteKey_->setObjectName(QStringLiteral("key_delete"));
    deleteKey_->setAccessibleName(QStringLiteral("delete"));
    auto* icon = new kit::IconFont(QStringLiteral("tuige"), kit::ScreenAdapter::w(44, this), QStringLiteral("#333333"), deleteKey_);
    auto* iconRow = new QHBoxLayout(deleteKey_);
    iconRow->addWidget(icon, 0, Qt::AlignCenter);
    // Lets presses on the icon fall through to the button beneath, which would otherwise miss
    // them.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(deleteKey_, &QPushButton::pressed, this, &SettlementKeypad::deletePressed);
    connect(deleteKey_, &QPushButton::released, this, &SettlementKeypad::deleteReleased);
    column->addWidget(deleteKey_, 1);

    auto* confirm = makeKey(QStringLiteral("确定"), this);
    // Replaces the whole style sheet set by makeKey, which is why the font size is given again.
    confirm->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;font-weight:bold;font-size:%1px;"
                                          "border:none;border-radius:4px;}")
                               .arg(keypadFontPx(this)));
    connect(confirm, &QPushButton::clicked, this, [this] { pressKey(QStringLiteral("确定")); });
    column->addWidget(confirm, 3);
    row->addLayout(column, 1);
}

SettlementKeypad::~SettlementKeypad() = default;

// Only the two action labels are singled out; any other label goes out unchanged, so "100" arrives
// at the field as one key text.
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

// Emits nothing yet: whether this is a tap or a hold is known only at the release or when the hold
// timer fires.
void SettlementKeypad::deletePressed()
{
    repeatTimer_->stop();
    repeating_ = false;
    holdTimer_->start(kLongPressMs, false, [this] { startRepeat(); });
}

// Runs 500 ms after the press, and the first delete follows one interval later. A key held for
// 1200 ms deletes at about 700, 900 and 1100 ms.
void SettlementKeypad::startRepeat()
{
    repeating_ = true;
    repeatTimer_->start(kRepeatMs, true, [this] { emit keyText(QString()); });
}

void SettlementKeypad::deleteReleased()
{
    // Read before the reset below, as it decides whether this release still owes the single delete
    // of a short tap. After a hold the release adds none.
    const bool wasHeld = repeating_;
    holdTimer_->stop();
    repeatTimer_->stop();
    repeating_ = false;
    if (!wasHeld)
        emit keyText(QString());
}

// Gives null for a label that no key carries.
QPushButton* SettlementKeypad::key(const QString& label) const
{
    return findChild<QPushButton*>(QStringLiteral("key_") + label);
}

} // namespace checkout
