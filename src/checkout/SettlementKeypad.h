#pragma once

#include "core/Decimal.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace checkout {

// A field's text and cursor as a key press sees them.
struct KeyEdit {
    QString text;
    int cursor = 0;
};

// How an amount field takes one key text from the keypad. The empty text
// deletes the character before the cursor. On an empty field, or one holding
// zero without a decimal point, the text replaces the content; elsewhere it
// is inserted at the cursor, so "50" into "0" gives "50" and into "1" with
// the cursor at the end "150". A second point, a digit beyond `places`
// decimals or a text that is no number leaves the field as it was; a value
// above `max` (when given) is cut to `max`.
KeyEdit applyKeyText(const KeyEdit& field, const QString& key, int places,
                     const std::optional<core::Decimal>& max = std::nullopt);

// A timer the keypad starts; tests give it a clock of their own.
class KeypadTimer {
public:
    virtual ~KeypadTimer() = default;
    virtual void start(int intervalMs, bool repeating, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};
using KeypadTimerFactory = std::function<std::unique_ptr<KeypadTimer>()>;

// The settlement keypad under the payment panel: digits, "00", ".", the quick
// amounts 50, 100 and 200, delete (repeating while held), "备注" and "确定".
// It knows nothing of the fields: each key text goes out through keyText and
// the panel applies it to the field that holds the focus. The keys never
// take the focus themselves.
class SettlementKeypad : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    static constexpr int kRepeatMs = 200;

    SettlementKeypad(std::function<void()> onConfirm, std::function<void()> onRemark, QWidget* parent = nullptr,
                     KeypadTimerFactory timers = {});
    ~SettlementKeypad() override;

    // What a tap on the key labelled `label` does ("确定", "备注" or a text key).
    void pressKey(const QString& label);
    // The delete key: a press, then its release. A press held past
    // kLongPressMs publishes one delete every kRepeatMs until released; a
    // shorter one publishes a single delete on release.
    void deletePressed();
    void deleteReleased();

    QPushButton* key(const QString& label) const;
    QPushButton* deleteKey() const { return deleteKey_; }

signals:
    // One key text for the focused field; the empty text deletes.
    void keyText(const QString& text);

private:
    void startRepeat();

    std::function<void()> onConfirm_;
    std::function<void()> onRemark_;
    std::unique_ptr<KeypadTimer> holdTimer_;
    std::unique_ptr<KeypadTimer> repeatTimer_;
    bool repeating_ = false;
    QPushButton* deleteKey_ = nullptr;
};

} // namespace checkout
