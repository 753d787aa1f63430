#pragma once

#include "checkout/PaymentPanelRules.h"
#include "checkout/SettlementKeypad.h"
#include "kit/hotkeys/ScannedCode.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace kit {
class ZeltoTextField;
class ZeltoPosSwitch;
} // namespace kit

namespace checkout {


// The right-hand half of the screens that take money: the salesman row (on
// request), a button per payment way, an amount row per chosen way, the
// combined-payment switch and the settlement keypad. It owns no totals: the
// owner passes the amount due, the change and the lines, takes over each
// PaymentEditChange and calls update with the new values.
class PaymentPanel : public QWidget {
    Q_OBJECT
public:
    explicit PaymentPanel(PaymentPanelInputs inputs, QWidget* parent = nullptr,
                          PaymentPanelConfig config = PaymentPanelConfig::fromSystemConfig(),
                          KeypadTimerFactory timers = {});
    ~PaymentPanel() override;

    // The owner's rebuild with new values and lines.
    void update(PaymentPanelInputs inputs);

    const PaymentPanelRules& rules() const { return rules_; }
    SettlementKeypad* keypad() const { return keypad_; }
    QWidget* wayButton(int line) const;
    // The amount field of a chosen line; null when the line has no row.
    kit::ZeltoTextField* amountField(int line) const;
    // The note beside a row: the change on a cash line, the balance on the
    // stored-value line, the refund hint under an aggregated line.
    QLabel* rowNote(int line) const;
    // The cash line's note: the change, or what is still owed while the cash is
    // short ("还差 ¥ 340.5").
    static QString changeNote(const core::Decimal& pettyCash);
    QLabel* refundHint(int line) const;
    kit::ZeltoPosSwitch* combiSwitch() const { return combiSwitch_; }
    QWidget* etypeBox() const { return etypeBox_; }
    // The line whose field holds the keyboard focus (or will, once the
    // window is active); the keypad types into it.
    std::optional<int> focusedLine() const;

    // A scanner's code typed into an amount field: refused, the field keeps
    // what the cashier typed, with the till's word for a refused code.
    static inline const QString kScanRefused = kit::kCodeRefused;

    // Ways are tapped, the switch flipped and a salesman chosen through
    // these, as the widgets do.
    void tapWay(int line);
    void toggleCombiPay();
    void chooseEtype(const settings::StoreEtype& etype);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QWidget* box = nullptr;
        kit::ZeltoTextField* field = nullptr;
        QLabel* note = nullptr;
        QLabel* hint = nullptr;
        QLabel* name = nullptr;
    };

    void build();
    void refresh();
    void refreshButtons();
    void refreshRows();
    Row makeRow(int line);
    // The line the keypad types into: the focused one, or the one that held
    // the keyboard until a press on the keypad took the focus up.
    std::optional<int> keypadLine() const;
    void applyKey(const QString& text);
    static bool holdsFocus(const QWidget* field);
    void focusLine(std::optional<int> line);
    void onFieldEdited(int line, const QString& text);
    void openEtypeSelector();

    PaymentPanelRules rules_;
    KeypadTimerFactory timers_;
    bool focusedOnce_ = false;
    // The line whose field last held the keyboard, until the focus goes to
    // a widget outside the panel's own parents.
    std::optional<int> keyLine_;
    QWidget* etypeBox_ = nullptr;
    QLabel* etypeName_ = nullptr;
    kit::ZeltoPosSwitch* combiSwitch_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    std::vector<QPushButton*> buttons_;
    QGridLayout* grid_ = nullptr;
    std::map<int, Row> rows_;
    SettlementKeypad* keypad_ = nullptr;
};

} // namespace checkout
