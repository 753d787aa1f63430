#pragma once

// The checkout's submit: what happens when the cashier confirms the payment in
// the checkout dialog. The amounts are checked, the member's stored-value
// password or SMS code asked where the store wants it, a copy of the bill gets
// its payment records, and the copy is validated and saved by the back end
// (plainly, or with the aggregated scan payment or refund), or stored locally
// while the till works offline.

#include "checkout/CheckoutDialogRules.h"
#include "core/Decimal.h"
#include "core/Json.h"
#include "devices/receipt/BillPrintJob.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "sale/BillSubmit.h"
#include "sale/ScanPay.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace checkout {
class CheckoutDialog;
}

namespace sale {

class PaymentsInFlightCheck;

// What the checkout's submit uses of the till besides the back end; tests
// replace single members.
struct CheckoutServices {
    // Speech, sounds, the clock, the pause between payment-state queries and
    // the log (its print member is not used here).
    ScanPayServices scan;
    // The receipt of a saved bill, awaited.
    std::function<QCoro::Task<void>(QObject* context, model::BillType kind, model::GoodsBillDto bill,
                                    devices::BillPrintJob::Options options)>
        print;
    // Opens the cash drawer.
    std::function<QCoro::Task<void>(QObject* context)> openCashBox;
    std::function<bool()> offline;
    // Stores a bill in the offline bill store; answers once the row is committed.
    std::function<backend::Result<qint64>(const model::GoodsBillDto& bill, const QString& profileId)> storeOffline;
    // Applies a saved bill to the local stock.
    std::function<void(const model::GoodsBillDto& bill)> changeStock;

    static CheckoutServices fromTill();
};

// ---- the steps, without back end or screen

// The amount checks before a submit: the message that refuses it, or none.
std::optional<QString> checkNext(const checkout::CheckoutRules& rules);

// The first selected stored-value line that names its way; none without one.
const checkout::AtypeInfoBean* selectedStoredValueLine(const checkout::CheckoutRules& rules);
const checkout::AtypeInfoBean* selectedLineOf(const checkout::CheckoutRules& rules, checkout::PaywayKind kind);

// The share of paid-in money in the member's stored value (8 places); 0
// without member, assets or balance.
core::Decimal storeProportion(const std::optional<member::VipWithLevelAssertsRightsCardDTO>& vip);

// Files the gift stored value of a bill under "giftStore" (removes the entry
// for 0) and shares it over the bill's goods lines.
void setStoreTotalGiftTotal(model::GoodsBillDto& bill, const core::Decimal& gift, model::BillType kind,
                            const core::Decimal& backSumGiveTotal);

// Splits a stored-value payment into paid-in money and gift: records the gift
// on both bills and answers the paid-in part as the back end reads it (a
// whole number with ".0").
QString calculateStoreMoney(checkout::CheckoutRules& rules, model::GoodsBillDto& copy,
                            const checkout::AtypeInfoBean* line);

// Replaces the copy's payments with one record per selected line.
void setPayment(const checkout::CheckoutRules& rules, model::GoodsBillDto& copy, const QString& principal);

// Why an offline bill may not be kept: a promotion, or a member. None when it may.
std::optional<QString> offlineRefusal(const model::GoodsBillDto& copy, bool hasMember);

// The cash-drawer record of the copy's cash line: true when the submit must
// stop (an id is missing; the message is given back).
bool setCashPaymentFail(const checkout::CheckoutRules& rules, model::GoodsBillDto& copy, QString* message);

// Points on the receipt: earned by the bill, and the balance after it.
void updateInvoiceAndScoreInfo(const std::optional<model::BillSaveResultDto>& result, model::GoodsBillDto& copy,
                               const std::optional<member::VipWithLevelAssertsRightsCardDTO>& vip);

// The stored-value texts sent with a save: the paid-in part (without sign,
// "0" without a stored-value payment) and the gift part (none without one).
struct StoreTexts {
    QString storedValue;
    std::optional<QString> giveStoredValue;
};
StoreTexts storeTextsOf(const model::GoodsBillDto& copy);

// The scan request of the aggregated payment: the sale form, or the refund
// form against the trade of the source payment.
core::Json salePayInfo(const QString& paywayId, const QString& amount, const QString& authCode, const QString& outNo);
core::Json refundPayInfo(const QString& amount, const QString& sourceOutNo, const QString& paywayId,
                         const QString& refundOutNo);

// The submit of one checkout dialog. One object per dialog: the scan guard
// and the request of the current scan payment live here.
class CheckoutSubmit : public QObject {
public:
    // The screen outlives this object.
    explicit CheckoutSubmit(SubmitUi& ui, CheckoutServices services = CheckoutServices::fromTill(),
                            QObject* parent = nullptr);

    // Runs the submit for the rules of a checkout whose window is `screen`;
    // true once the bill is saved (the dialog then closes as settled). After
    // each wait nothing is touched once `screen` is gone.
    QCoro::Task<bool> submit(QObject* screen, checkout::CheckoutRules& rules);

    // Set when the checkout must close without settling (the promotions
    // were updated).
    std::function<void()> dismiss;

    // The scan request of the current payment.
    core::Json payInfo = core::Json::object();

    static inline const QString kShort = QStringLiteral("还未收齐款项，请检查付款金额");
    static inline const QString kRefundMismatch = QStringLiteral("应退金额和输入金额不符，请检查退款金额");
    static inline const QString kOfflinePromotion = QStringLiteral("离线开单失败，离线开单不能使用促销");
    static inline const QString kOfflineMember = QStringLiteral("离线开单失败，离线开单不能有会员信息");
    static inline const QString kOfflineUser = QStringLiteral("离线开单失败，离线用户错误");
    static inline const QString kOfflineWays = QStringLiteral("离线开单失败，离线开单不能使用扫码支付或储值支付");
    static inline const QString kNoRefundTrade = QStringLiteral("没有可退的聚合支付！");
    static inline const QString kPromotionCheck = QStringLiteral("促销核验不通过");
    static inline const QString kSmsTitle = QStringLiteral("短信验证");

private:
    QCoro::Task<bool> checkPassword(QObject* screen, checkout::CheckoutRules& rules, bool* again);
    QCoro::Task<bool> offLineSubmitBill(QObject* screen, checkout::CheckoutRules& rules, model::GoodsBillDto copy);
    QCoro::Task<bool> onLineSubmitBill(QObject* screen, checkout::CheckoutRules& rules, model::GoodsBillDto copy,
                                       QString storedValue, QString payMoney, core::Decimal giveScoreMoney);
    QCoro::Task<bool> saveGoodsBill(QObject* screen, checkout::CheckoutRules& rules, model::GoodsBillDto copy,
                                    core::Decimal giveScoreMoney);
    // None: the aggregated way does not take the bill; else whether it was settled.
    QCoro::Task<std::optional<bool>> checkPay(QObject* screen, checkout::CheckoutRules& rules,
                                              model::GoodsBillDto& copy, core::Decimal giveScoreMoney);
    QCoro::Task<bool> payAndSaveGoods(QObject* screen, checkout::CheckoutRules& rules, model::GoodsBillDto copy,
                                      core::Decimal giveScoreMoney);
    // Asks about a payment whose outcome is not known until it is, the
    // cashier leaves or the time is up.
    QCoro::Task<bool> pollPending(QObject* screen, checkout::CheckoutRules& rules, model::GoodsBillDto copy);
    QCoro::Task<bool> paid(QObject* screen, checkout::CheckoutRules& rules, model::GoodsBillDto copy, bool refund);
    // A payment known failed (`failedNote`) ends its record failed only once
    // the cashier did not mark the money received.
    QCoro::Task<bool> showErrorInfo(QObject* screen, checkout::CheckoutRules& rules, FailedScanPayment failed,
                                    model::GoodsBillDto copy, QString failedNote = {});
    QCoro::Task<void> printBill(QObject* screen, checkout::CheckoutRules& rules, model::GoodsBillDto copy);

    SubmitUi& ui_;
    CheckoutServices services_;
    checkout::PendingPaymentPoller* poller_ = nullptr;
    // The record of the save or payment under way.
    BillFlight flight_;
    // The bill's payment left in flight, asked about before another one.
    PaymentsInFlightCheck* flights_ = nullptr;
};

// The sale screen's way into the checkout: opens the checkout dialog over
// `context` with the submit above; every dialog of the submit opens over the
// checkout. The page's screen (optional) says whether the page is shown and
// runs the promotion update after a failed promotion check. Plugged as
//     page->setCheckoutOpener(new sale::CheckoutDialogOpener(page));
// (the opener must live as long as the page; make it a child's member or own it).
class CheckoutDialogOpener : public CheckoutOpener {
public:
    explicit CheckoutDialogOpener(QWidget* context, SubmitUi* page = nullptr,
                                  CheckoutServices services = CheckoutServices::fromTill());
    QCoro::Task<bool> openCheckout(CheckoutRequest request) override;

    // The request the checkout is given for a sale page's request.
    static checkout::CheckoutRequest checkoutRequestOf(const CheckoutRequest& request);

private:
    QPointer<QWidget> context_;
    SubmitUi* page_;
    CheckoutServices services_;
};

} // namespace sale
