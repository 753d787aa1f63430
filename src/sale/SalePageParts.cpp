/*
 * Carries the questions and messages of saving and paying a bill to dialogs and toasts over the
 * screen. Each ScreenSubmitUi method passes its texts on with page_ as the widget to show over,
 * and those that ask something return the answer to the waiting caller. ForwardingOpeners does the
 * same for the checkout and held bills, with a fallback answer while its target is unset.
 */
#include "sale/SalePageParts.h"

#include "checkout/CheckoutSide.h"
#include "checkout/PayCodeDialog.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "login/offline/OfflineDialog.h"
#include "login/sync/InfoSyncDialog.h"
#include "sale/ExceptionItemWidget.h"
#include "sale/OpenPaymentsDialog.h"

#include <QStringList>

namespace sale {

namespace {

// The exception list of a save answer; none without exceptions.
QWidget* saveExceptionList(const std::vector<SaveExceptionEntry>& entries)
{
    // The null goes straight into childContent, so a dialog without exceptions gets no empty list
    // widget.
    if (entries.empty())
        return nullptr;
    std::vector<QWidget*> rows;
    for (const SaveExceptionEntry& e : entries)
        rows.push_back(new ExceptionItemWidget(e.title, e.detail));
    // Neither the rows nor the list gets a parent here; the caller must hand the list to a dialog.
    auto* list = new checkout::ExceptionWidget(std::move(rows));
    list->setContentsMargins(0, kit::ScreenAdapter::hi(10), 0, 0); // below the title
    return list;
}

} // namespace

// Texts and exceptions are taken by value because a coroutine can outlive the caller's variables;
// a reference could dangle after the first wait. The widget is only a pointer and has to stay
// alive by itself.
QCoro::Task<void> showSaveAlert(QWidget* over, QString title, QString content, std::vector<SaveExceptionEntry> exceptions)
{
    kit::AlertDialogOptions o;
    o.title = std::move(title);
    o.content = std::move(content);
    o.childContent = saveExceptionList(exceptions);
    co_await kit::DialogUtil::showAlertDialog(over, std::move(o));
}

QCoro::Task<bool> askSaveContinue(QWidget* over, QString title, std::vector<SaveExceptionEntry> exceptions)
{
    kit::ConfirmDialogOptions o;
    o.title = std::move(title);
    o.childContent = saveExceptionList(exceptions);
    // The order matters: the answer is the index of the chosen label, 0 for cancel and 1 for
    // continue.
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("继续")};
    const QVariant chosen = co_await kit::DialogUtil::showConfirmDialog(over, labels, std::move(o));
    // Only index 1 continues. An invalid answer, one that carries no choice, counts as a cancel,
    // as does index 0.
    co_return chosen.isValid() && chosen.toInt() == 1;
}

void ScreenSubmitUi::toast(const QString& text) { kit::ZeltoToast::show(&page_, text); }
// The return screen differs from the others only in the toast style used here.
void ReturnScreenSubmitUi::toast(const QString& text) { kit::ZeltoToast::showInfo(&page_, text); }
void ScreenSubmitUi::errorToast(const QString& text) { kit::ZeltoToast::showError(&page_, text); }

QCoro::Task<void> ScreenSubmitUi::alert(QString title, QString content, std::vector<SaveExceptionEntry> exceptions)
{
    co_await showSaveAlert(&page_, std::move(title), std::move(content), std::move(exceptions));
}

QCoro::Task<bool> ScreenSubmitUi::confirmContinue(QString title, std::vector<SaveExceptionEntry> exceptions)
{
    co_return co_await askSaveContinue(&page_, std::move(title), std::move(exceptions));
}

QCoro::Task<std::optional<QString>> ScreenSubmitUi::scanPaymentCode()
{
    co_return co_await checkout::showScannerDialog(&page_);
}

QCoro::Task<SubmitUi::FailedPayment> ScreenSubmitUi::paymentFailed(QString title, QString content, QString received)
{
    // The dialog answers with a bool: true becomes Received, false becomes Cancel, so anything
    // short of a yes does not count as money received.
    const bool seen = co_await checkout::askFailedScanPayment(&page_, std::move(title), std::move(content),
                                                              std::move(received));
    co_return seen ? FailedPayment::Received : FailedPayment::Cancel;
}

QCoro::Task<bool> ScreenSubmitUi::confirmPaymentReceived(QString text)
{
    co_return co_await checkout::confirmMoneyReceived(&page_, std::move(text));
}

QCoro::Task<PaymentsInFlightUi::ChosenFlight> ScreenSubmitUi::chooseOpenPayment(
    std::vector<localdb::PaymentInFlight> open)
{
    co_return co_await OpenPaymentsDialog::choose(&page_, std::move(open));
}

QCoro::Task<bool> ScreenSubmitUi::confirmFlightChoice(QString text)
{
    // Uses the same dialog as confirmPaymentReceived; only the text tells the two questions apart.
    co_return co_await checkout::confirmMoneyReceived(&page_, std::move(text));
}

QCoro::Task<bool> ScreenSubmitUi::tellBillSaved(QString text)
{
    co_return co_await tellBillSavedOver(&page_, std::move(text));
}

QCoro::Task<bool> ScreenSubmitUi::offerBillBack(QString text)
{
    co_return co_await offerBillBackOver(&page_, std::move(text));
}

QCoro::Task<void> ScreenSubmitUi::showSyncBillDialog()
{
    login::OfflineDialogTool::showSyncBillDialog(&page_);
    // Nothing is awaited, so the task is finished as soon as the dialog call returns. The
    // co_return is what makes this function a coroutine; without it a Task would have to be built
    // and returned by hand.
    co_return;
}

QCoro::Task<bool> ScreenSubmitUi::updatePromotions()
{
    // Limits the sync to promotions, leaving the other kinds of data alone; the dialog's result
    // goes back unchanged.
    const std::vector<login::SyncInfoType> promotionsOnly{login::SyncInfoType::promotion};
    co_return co_await login::runInfoSyncDialog(&page_, promotionsOnly);
}

QCoro::Task<bool> ForwardingOpeners::openCheckout(CheckoutRequest request)
{
    // Here checkout is the member pointer, not the namespace of the same name used above. While it
    // is unset the answer is false, which the caller cannot tell from a checkout that itself
    // answered false.
    if (!checkout)
        co_return false;
    // The request is moved out here and must not be read afterwards. The task is kept in a local
    // variable, so it lives in this coroutine's frame for the whole wait.
    auto opened = checkout->openCheckout(std::move(request));
    co_return co_await std::move(opened);
}

QCoro::Task<std::optional<model::GoodsBillDto>> ForwardingOpeners::openHeldBills(bool crossCashBill)
{
    // Without a target the answer is nullopt, so the caller gets no bill and held is not
    // dereferenced.
    if (!held)
        co_return std::nullopt;
    co_return co_await held->openHeldBills(crossCashBill);
}

} // namespace sale
