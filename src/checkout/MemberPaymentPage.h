#pragma once

#include "checkout/MemberPayment.h"
#include "checkout/PaymentPanelRules.h"
#include "kit/pages/BaseStatefulPage.h"

#include <QCoro/QCoroTask>

class QAbstractButton;
class QLabel;

namespace checkout {

class PaymentPanel;

// The paid-membership payment page ("收银机"): the member and the membership
// bought on the left, the payment panel on the right, the salesman in the
// app bar. It closes with true after a recorded save, and without a result
// by the back arrow.
class MemberPaymentPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    // Empty services (no scan) stand for the till's own.
    MemberPaymentPage(member::MemberPaymentRequest request, MemberPaymentServices services,
                      QWidget* parent = nullptr);

    // The member payment opener's filling: pushes the page over `from`.
    static QCoro::Task<bool> open(QWidget* from, member::MemberPaymentRequest request);

    MemberPayment& payment() { return *payment_; }
    PaymentPanel* panel() const { return panel_; }
    // The left side's values, in order, for tests.
    QStringList infoTexts() const;
    QLabel* salesmanLabel() const { return salesman_; }

    QCoro::Task<bool> submit();

    QAbstractButton* backButton() const { return back_; }

protected:
    QWidget* buildAppBar() override;
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;
    // The back arrow and the back key: refused while a payment or its save
    // runs; a scan payment that went through and is not saved yet, or whose
    // outcome is not known, makes the cashier confirm leaving, and is logged
    // (its record stays open).
    QCoro::Task<bool> backWillPop() override;

private:
    PaymentPanelInputs panelInputs();
    void refresh();
    void chooseSalesman();

    MemberPayment* payment_ = nullptr;
    PaymentPanel* panel_ = nullptr;
    QLabel* salesman_ = nullptr;
    QAbstractButton* back_ = nullptr;
    std::vector<QLabel*> info_;
};

// Fills the member folder's openers that need the checkout: the payment of a
// paid membership (and of a recharge), the registration page, the renewal
// page (which hides the customer display while it is up) and the recharge's
// set-password dialog. Run once at start-up.
void installMemberOpeners();

} // namespace checkout
