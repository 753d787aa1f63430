#pragma once

#include "checkout/ScanPayDialogs.h"
#include "sale/BillSubmit.h"
#include "sale/HeldBill.h"

#include <QPointer>
#include <QWidget>

namespace sale {

// The dialogs of a validation or save answer that carries exceptions, over
// `over`: titled with the answer's message, holding the exception list (one
// entry per exception, its details behind "展开"). The alert has "确定";
// the confirmation "取消" and "继续" and answers true for "继续".
QCoro::Task<void> showSaveAlert(QWidget* over, QString title, QString content,
                                std::vector<SaveExceptionEntry> exceptions);
QCoro::Task<bool> askSaveContinue(QWidget* over, QString title, std::vector<SaveExceptionEntry> exceptions);

// What closing a bill shows on a sale screen: toasts, the save's alerts and
// questions with their exception entries, the offline bill notice, the
// promotion update, quick scan pay's payment-code scan, waiting dialog and
// "交易失败" dialog, and "未完成的支付" with its questions, over the screen
// (the start-up check shows them over the home frame through the same class).
class ScreenSubmitUi : public SubmitUi {
public:
    explicit ScreenSubmitUi(QWidget& page) : page_(page), waiting_(&page) {}
    bool pageShown() override { return page_.isVisible(); }
    void toast(const QString& text) override;
    void errorToast(const QString& text) override;
    QCoro::Task<void> alert(QString title, QString content, std::vector<SaveExceptionEntry> exceptions) override;
    QCoro::Task<bool> confirmContinue(QString title, std::vector<SaveExceptionEntry> exceptions) override;

    QCoro::Task<std::optional<QString>> scanPaymentCode() override;
    void showPaymentWaiting(std::function<void()> leave, checkout::PayDirection direction) override
    {
        waiting_.showPaymentWaiting(std::move(leave), direction);
    }
    void hidePaymentWaiting() override { waiting_.hidePaymentWaiting(); }
    void paymentAsked(int times, const QString& backEndSaid) override { waiting_.paymentAsked(times, backEndSaid); }
    QCoro::Task<FailedPayment> paymentFailed(QString title, QString content, QString received) override;
    QCoro::Task<bool> confirmPaymentReceived(QString text) override;

    // Payments left in flight: "未完成的支付" and its questions.
    QCoro::Task<ChosenFlight> chooseOpenPayment(std::vector<localdb::PaymentInFlight> open) override;
    QCoro::Task<bool> confirmFlightChoice(QString text) override;
    QCoro::Task<bool> tellBillSaved(QString text) override;
    QCoro::Task<bool> offerBillBack(QString text) override;

    // The notice that an offline bill was kept for the later upload.
    QCoro::Task<void> showSyncBillDialog() override;
    // The data sync dialog of the promotions alone, after a failed promotion
    // check in the checkout.
    QCoro::Task<bool> updatePromotions() override;

protected:
    QWidget& page_;

private:
    checkout::ScreenPaymentWaiting waiting_;
};

// What closing a return or an exchange shows over its screen: the same
// dialogs (the save's alerts, the promotion update after a failed
// promotion check), with information toasts.
class ReturnScreenSubmitUi : public ScreenSubmitUi {
public:
    using ScreenSubmitUi::ScreenSubmitUi;
    void toast(const QString& text) override;
};

// The checkout and the held-bill list of a sale screen go to what is set at
// the time of the tap, so that the openers may be set after the screen was
// made.
class ForwardingOpeners : public CheckoutOpener, public HeldBillOpener {
public:
    QCoro::Task<bool> openCheckout(CheckoutRequest request) override;
    QCoro::Task<std::optional<model::GoodsBillDto>> openHeldBills(bool crossCashBill) override;

    CheckoutOpener* checkout = nullptr;
    HeldBillOpener* held = nullptr;
};

} // namespace sale
