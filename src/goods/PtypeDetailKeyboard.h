#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractButton;

namespace goods {

struct PtypeDetailKeyboardOptions {
    double width = 604;
    double height = 300;
    double horizontalInset = 24;
    bool enable = true; // false (a gift line): the keys send nothing
};

// The 12-key pad of the goods-line detail: 1-9, then delete, "." and "0".
// Each key goes on the keypad bus, where the focused number field takes it;
// the keys never take the focus themselves. Holding delete repeats it every
// 200 ms once the long press is recognised, until the press ends.
class PtypeDetailKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit PtypeDetailKeyboard(PtypeDetailKeyboardOptions options = {}, QWidget* parent = nullptr);

    void setEnable(bool enable) { options_.enable = enable; }
    // The key at a row (0-3) and column (0-2), for tests and hints.
    QAbstractButton* key(int row, int column) const;
    QAbstractButton* deleteKey() const { return key(3, 0); }
    bool repeating() const { return timer_ && timer_->isActive(); }

    static constexpr int repeatMs = 200;
    static constexpr int longPressMs = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textInput(const QString& text);
    void onLongPress();
    void endLongPress();

    PtypeDetailKeyboardOptions options_;
    QList<QAbstractButton*> keys_;
    QTimer longPress_;
    QPointer<QTimer> timer_; // the repeat timer, made at the first long press
    bool repeatedSinceTap_ = false;
};

} // namespace goods
