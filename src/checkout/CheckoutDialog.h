#pragma once

#include "checkout/CheckoutDialogRules.h"
#include "kit/nav/Navigator.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace checkout {

class PaymentPanel;

// The checkout of a sale, return or exchange bill: a transparent page over the
// whole window whose right two thirds hold the payment panel. A touch on the
// empty left third (or the margin above) or the back key closes it without
// checkout; the bill keeps what the checkout wrote into it (statistics, change,
// remark). While the submit step runs (a save, a scan payment and the
// questions about it) neither closes it: the back end may have saved the
// bill, and only the submit knows how it ended. The panel reports each change
// to the rules, which recompute what was received and the change.
class CheckoutDialog : public QWidget, public kit::RouteBackHandler {
    Q_OBJECT
public:
    // The submit step ("确定" on the keypad): checks, saves and pays the bill;
    // answers true when it is settled, and the dialog then closes as such.
    // Without one the dialog only announces submitRequested().
    using Submit = std::function<QCoro::Task<bool>(CheckoutDialog&)>;

    CheckoutDialog(CheckoutRequest request, Submit submit = {}, QWidget* parent = nullptr,
                   std::optional<PaymentPanelConfig> panelConfig = std::nullopt);

    // Opens the checkout for the bill of `request` over the window of
    // `context` and answers, once it has closed, whether the bill was settled.
    // The opener runs its follow-up (a new bill) only then.
    static QCoro::Task<bool> open(QWidget* context, CheckoutRequest request, Submit submit = {});

    CheckoutRules& rules() { return rules_; }
    // Where the payment panel lies: the right two thirds below the top margin.
    QWidget* panelArea() const { return panelArea_; }
    PaymentPanel* panel() const { return panel_; }

    // Runs the submit step; closes the dialog as settled when it says so.
    void submit();
    // True while the submit step runs.
    bool submitting() const { return submitting_; }
    // Closes without checkout (the submit step's own way out).
    void dismiss();
    // The touch outside the panel and the back key: closes without checkout
    // unless the submit step runs.
    void handleBack() override;
    // Closes after a finished checkout.
    void settle();

    // The top margin above the panel, in design units of a 1920 wide screen.
    static constexpr double kTopMargin = 70;

    QSize sizeHint() const override;

signals:
    void submitRequested();
    // The keypad's remark key: the opener edits the bill's remark ("tips").
    void remarkRequested();
    // After every change of the lines, with the amounts recomputed.
    void amountsChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> runSubmit();
    void closeWith(bool settled);
    PaymentPanelInputs panelInputs();
    void onPanelChange(const PaymentEditChange& change);

    CheckoutRules rules_;
    Submit submit_;
    QWidget* panelArea_ = nullptr;
    PaymentPanel* panel_ = nullptr;
    bool submitting_ = false;
};

} // namespace checkout
