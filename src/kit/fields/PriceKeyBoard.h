#pragma once

#include "core/MathUtil.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace kit {

enum class KeyType { number, dot, back, clear, custom };

// One key of the pad: the text it inserts (number, dot) and shows, its kind
// and optional colours.
struct Key {
    QString text;
    KeyType type = KeyType::number;
    std::optional<QColor> textColor;
    std::optional<QColor> backgroundColor;
};

using KeyRows = std::vector<std::vector<Key>>;

struct PriceKeyBoardOptions {
    KeyRows keyList = defaultKeyList();
    core::PrintedValue max = -1; // a negative value: no maximum
    bool isPhone = false;        // keeps leading zeros
    bool allowEmpty = false;     // false puts "0" into a field that becomes empty
    std::function<void(const QString&)> numberChangeCallback;
    std::function<void(const Key&, const QString&)> customCallback;

    // 1-9 in three rows, then back, ".", "0".
    static KeyRows defaultKeyList();
    // 1-9, then back, "0" and a "清空" key.
    static KeyRows clearKeyList();
    // 1-9, then back, "0" and a white "确定" custom key on blue (for typing
    // a phone number with isPhone and allowEmpty).
    static KeyRows confirmKeyList();
};

// The till's on-screen digit pad. It edits a field of the calling screen at
// the field's cursor: digits and a point are inserted (leading zeros dropped
// unless isPhone), the value is capped at `max`, the whole part holds at
// most 12 digits and the fraction at most the company's total places (read
// from the system configuration at each press). Every change is reported
// through numberChangeCallback. The keys never take the focus, so the field
// keeps its cursor while the cashier taps.
class PriceKeyBoard : public QWidget {
    Q_OBJECT
public:
    PriceKeyBoard(QLineEdit* controller, PriceKeyBoardOptions options = {}, QWidget* parent = nullptr);

    const PriceKeyBoardOptions& options() const { return options_; }
    // The key widget at a row and column (for placing hints and for tests).
    QWidget* keyWidget(int row, int column) const;
    // What a tap on `key` does.
    void press(const Key& key);

private:
    void insertKey(const Key& key);
    void afterRemoval();

    QPointer<QLineEdit> field_;
    PriceKeyBoardOptions options_;
    std::vector<std::vector<QWidget*>> keys_;
};

} // namespace kit
