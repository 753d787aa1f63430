#pragma once

#include "checkout/PaymentLine.h"
#include "model/enums/BillEnums.h"

#include <functional>
#include <optional>

namespace checkout {

// What the payment panel is given by its owner: the checkout dialog or a
// member payment page. The first eight are what every owner passes; the
// rest have the defaults of the member pages.
struct PaymentPanelInputs {
    bool isCombiPay = false;
    std::function<void()> onSubmit;
    std::function<void()> onTips;
    core::Decimal payTotal{0};
    std::function<void(const PaymentEditChange&)> onChange;
    PaymentLines paymentList;
    core::Decimal pettyCash{0};
    bool isPrint = false;
    model::BillType billType = model::BillType::SaleBill;
    bool changeBillBack = false; // an exchange bill that pays money back
    bool isCombi = true;         // the combined-payment switch is offered
    bool showEtypeView = false;
    core::Decimal storeTotal{0}; // the member's stored-value balance
};

// The company's number settings the panel needs.
struct PaymentPanelConfig {
    int totalPlaces = 2;
    // The largest number a field accepts; none: no limit.
    std::optional<core::Decimal> globalMax;

    static PaymentPanelConfig fromSystemConfig();
};

// The payment panel's rules, without widgets: which ways are chosen, what
// each line carries and may take, the combined-payment switch and the
// confirm key. The panel widget draws what these say and passes taps and
// typed amounts in.
class PaymentPanelRules {
public:
    // The messages and focus changes the panel shows.
    struct Hooks {
        std::function<void(const QString&)> toast;    // a plain toast
        std::function<void(const QString&)> toastMsg; // the dark message toast
        // Give the amount field of a line the focus; none: no field keeps it.
        std::function<void(std::optional<int>)> focus;
    };

    PaymentPanelRules(PaymentPanelInputs inputs, settings::StoreEtype etype, PaymentPanelConfig config = {},
                      Hooks hooks = {});

    // The owner rebuilt the panel with new values and lines. The salesman,
    // the refund flag and the line remembered by the combined-payment
    // switch stay; after a switch-off the first chosen line takes the focus.
    void update(PaymentPanelInputs inputs);

    const PaymentLines& lines() const { return inputs_.paymentList; }
    const PaymentPanelInputs& inputs() const { return inputs_; }
    bool isCombiPay() const { return inputs_.isCombiPay; }
    bool isRefund() const { return isRefund_; }
    const settings::StoreEtype& etype() const { return etype_; }
    const PaymentPanelConfig& config() const { return config_; }

    // The line whose field takes the focus when the panel first shows.
    std::optional<int> initialFocus() const;

    // A tap on the button of a way.
    void tapWay(int index);
    // Chooses or unchooses a way; `editing` false keeps the focus away.
    void onButtonTap(int index, bool editing = true);
    // The largest value the line's field accepts; none: no limit. `max`
    // (when given) caps it further.
    std::optional<core::Decimal> maxValue(int index, const std::optional<core::Decimal>& max = std::nullopt) const;
    // A new text in the line's field. A text that is no number counts as 0;
    // a value above the line's maximum is cut to it. Returns the value kept.
    core::Decimal editChanged(int index, const QString& text);
    void doCombiPay();
    void chooseEtype(const settings::StoreEtype& etype);
    // The keypad's confirm key.
    void confirm();
    void remark();

    // The lines shown in the amount grid, in order: the chosen ones that are
    // not stored value, then the first chosen stored-value line.
    std::vector<int> amountRows() const;
    std::optional<int> storedValueRow() const;
    // Where the keypad types while no field that takes input holds the
    // focus: the cash line's row, when it is shown and takes input.
    std::optional<int> keypadFallback() const;
    // The stored-value field: whether it takes input, its maximum and the
    // balance shown beside it for the field's text.
    bool storedValueEditable(int index) const;
    std::optional<core::Decimal> storedValueMax(int index) const;
    core::Decimal balanceAfter(const core::Decimal& typed) const;
    // The largest value of a line's field, as the panel caps it.
    std::optional<core::Decimal> fieldMax(int index) const;

    // The name of a kind in the combined-payment message.
    static QString kindName(int paywayType);

private:
    void report();
    bool sameWay(const AtypeInfoBean& a, const AtypeInfoBean& b) const;
    bool valid(int index) const { return index >= 0 && index < static_cast<int>(inputs_.paymentList.size()); }

    PaymentPanelInputs inputs_;
    settings::StoreEtype etype_;
    PaymentPanelConfig config_;
    Hooks hooks_;
    bool isRefund_ = false;
    std::optional<int> remembered_;
    bool refocus_ = false;
};

} // namespace checkout
