#include "sale/SalePageParts.h"

#include "checkout/PayCodeDialog.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "login/offline/OfflineDialog.h"
#include "login/sync/InfoSyncDialog.h"
#include "kit/dialogs/ZeltoToast.h"

#include <QStringList>

namespace sale {

namespace {

QString joinedSaveEntries(const QString& head, const std::vector<SaveExceptionEntry>& entries)
{
    QStringList parts;
    if (!head.isEmpty())
        parts << head;
    for (const auto& e : entries)
        parts << (e.detail.isEmpty() ? e.title : e.title + QLatin1Char('\n') + e.detail);
    return parts.join(QLatin1Char('\n'));
}

} // namespace

void ScreenSubmitUi::toast(const QString& text) { kit::ZeltoToast::show(&page_, text); }
void ScreenSubmitUi::errorToast(const QString& text) { kit::ZeltoToast::showError(&page_, text); }

QCoro::Task<void> ScreenSubmitUi::alert(QString title, QString content, std::vector<SaveExceptionEntry> exceptions)
{
    kit::PosAlertOptions o;
    o.showCancel = false;
    const QString text = joinedSaveEntries(title.isEmpty() ? content : title + QLatin1Char('\n') + content, exceptions);
    co_await kit::ZeltoPosAlertDialog::showAlertDialog(&page_, text, o);
}

QCoro::Task<bool> ScreenSubmitUi::confirmContinue(QString title, std::vector<SaveExceptionEntry> exceptions)
{
    auto chosen = std::make_shared<bool>(false);
    kit::PosAlertOptions o;
    o.button1Text = QStringLiteral("继续");
    o.onSubmitCallBack = [chosen] { *chosen = true; };
    const QString text = joinedSaveEntries(title, exceptions);
    co_await kit::ZeltoPosAlertDialog::showAlertDialog(&page_, text, o);
    co_return *chosen;
}

QCoro::Task<std::optional<QString>> ScreenSubmitUi::scanPaymentCode()
{
    co_return co_await checkout::showScannerDialog(&page_);
}

QCoro::Task<SubmitUi::FailedPayment> ScreenSubmitUi::paymentFailed(QString title, QString content)
{
    const bool received = co_await checkout::askFailedScanPayment(&page_, std::move(title), std::move(content));
    co_return received ? FailedPayment::Received : FailedPayment::Cancel;
}

QCoro::Task<bool> ScreenSubmitUi::confirmPaymentReceived(QString text)
{
    co_return co_await checkout::confirmMoneyReceived(&page_, std::move(text));
}

QCoro::Task<void> ScreenSubmitUi::showSyncBillDialog()
{
    login::OfflineDialogTool::showSyncBillDialog(&page_);
    co_return;
}

QCoro::Task<bool> ScreenSubmitUi::updatePromotions()
{
    const std::vector<login::SyncInfoType> promotionsOnly{login::SyncInfoType::promotion};
    co_return co_await login::runInfoSyncDialog(&page_, promotionsOnly);
}

QCoro::Task<bool> ForwardingOpeners::openCheckout(CheckoutRequest request)
{
    if (!checkout)
        co_return false;
    auto opened = checkout->openCheckout(std::move(request));
    co_return co_await std::move(opened);
}

QCoro::Task<std::optional<model::GoodsBillDto>> ForwardingOpeners::openHeldBills(bool crossCashBill)
{
    if (!held)
        co_return std::nullopt;
    co_return co_await held->openHeldBills(crossCashBill);
}

} // namespace sale
