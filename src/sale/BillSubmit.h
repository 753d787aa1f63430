#pragma once

#include "backend/RequestError.h"
#include "checkout/PendingPayment.h"
#include "model/bill/BillSaveResultDto.h"
#include "model/calls/PaymentGoodsBillDto.h"
#include "model/enums/BillEnums.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/pay/PayResult.h"
#include "sale/BillInFlight.h"
#include "sale/SaleBusiness.h"
#include "settings/StoreInfo.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace sale {

class PaymentsInFlightCheck;

// One entry of the exception list of a validation dialog: a title the
// cashier sees and a detail text shown when the entry is expanded.
struct SaveExceptionEntry {
    QString title;
    QString detail;
    bool operator==(const SaveExceptionEntry&) const = default;
};

// What closing a bill asks of the screen. Dialogs are awaited; the defaults
// show nothing and answer as a cashier who closes every dialog would. The
// toasts and the questions about a payment left in flight come from
// PaymentsInFlightUi.
class SubmitUi : public checkout::PaymentWaitingUi, public PaymentsInFlightUi {
public:
    virtual ~SubmitUi() = default;
    // Whether the sale page is still on screen (some toasts only show then).
    virtual bool pageShown() { return true; }
    // An alert with the single button "确定"; the list may be empty.
    virtual QCoro::Task<void> alert(QString title, QString content, std::vector<SaveExceptionEntry> exceptions);
    // A confirmation with "取消" and "继续"; true for "继续".
    virtual QCoro::Task<bool> confirmContinue(QString title, std::vector<SaveExceptionEntry> exceptions);
    // The notice that a bill was kept offline for a later upload.
    virtual QCoro::Task<void> showSyncBillDialog();

    // ---- quick scan pay
    // The payment-code scan: the code read (one trailing line break already
    // removed), or none when the cashier closed it.
    virtual QCoro::Task<std::optional<QString>> scanPaymentCode();
    // The waiting dialog while a pending payment is asked about again; its
    // `leave` stops the asking.
    void showPaymentWaiting(std::function<void()> /*leave*/, checkout::PayDirection /*direction*/) override {}
    void hidePaymentWaiting() override {}
    enum class FailedPayment { Received, Cancel };
    // The failure dialog ("交易失败") with the buttons `received`
    // ("已收到钱款") and "取消".
    virtual QCoro::Task<FailedPayment> paymentFailed(QString title, QString content, QString received);
    // The second confirmation before a failed payment counts as received.
    virtual QCoro::Task<bool> confirmPaymentReceived(QString text);

    // ---- the checkout
    // The set-password dialog of the member's stored value: the digest of
    // the password the back end took, or none when it closed otherwise.
    virtual QCoro::Task<std::optional<QString>> setStorePassword(QString vipId);
    // The password dialog: true when the password was right; none when it
    // closed without an answer (cancelled, or the password was reset).
    virtual QCoro::Task<std::optional<bool>> validStorePassword(QString vipId, QString phone);
    // The SMS check: true when the typed code matched.
    virtual QCoro::Task<bool> smsCheck(QString phone, QString title);
    // The confirmation of a failed promotion check: "更新促销" (true) or
    // "继续" (false).
    virtual QCoro::Task<bool> confirmUpdatePromotion(QString title);
    // Brings the promotions up to date (the sync dialog of the promotions
    // alone); true when it finished cleanly.
    virtual QCoro::Task<bool> updatePromotions();
};

// What the checkout is handed. The bill is the page's copy, which the page
// keeps fixed while the checkout is open and takes back when it closes
// without saving: the checkout fills its payments and the back end's
// identity into it. The copy is shared, not lent: a save under way keeps it
// until its answer is written into it, whether or not the page, its task
// or the checkout are still there by then.
struct CheckoutRequest {
    model::BillType billType = model::BillType::SaleBill;
    std::shared_ptr<model::GoodsBillDto> bill;
    std::vector<settings::StorePayway> payways;
    std::optional<Member> vip;
    long long scoreNum = 0;
    std::vector<QString> usedCouponIds;
    std::optional<settings::ScoreConfiguration> scoreConfiguration;
    // A return or exchange: the member asset lines it gives back and the
    // earlier returns of its source bill (what is left to refund per way).
    std::optional<model::VipAssertsBillDtoBean> vipAssertsBill;
    std::optional<std::vector<model::BackGoodsBillListBean>> backGoodsBillList;
};

// Opens the checkout dialog (the checkout screen fills it in). Answers true
// once the bill was saved - on the back end, or offline into the local bill
// store (OfflineBillSaver, awaited) - and the checkout closed; false when it
// was closed without saving.
class CheckoutOpener {
public:
    virtual ~CheckoutOpener() = default;
    virtual QCoro::Task<bool> openCheckout(CheckoutRequest request) = 0;
};

// Keeps a bill for the later upload while the till is offline. The bill is
// taken by value (its JSON form is what is stored), so nothing done to the
// page's bill afterwards reaches the stored one; the result comes only once
// the row is committed, and only then may the cashier be told.
class OfflineBillSaver {
public:
    // Into the local database of the logged-in user's profile.
    static backend::Result<qint64> save(model::GoodsBillDto bill);
    static backend::Result<qint64> save(model::GoodsBillDto bill, const QString& profileId);
    // The notice shown once the bill is stored.
    static inline const QString savedNotice = QStringLiteral("已保存为离线单据，网络恢复后\n可手动同步到系统");
};

// The answer of a validation, as the flow acts on it.
enum class ValidationOutcome { Proceed, Stopped, Failed };

// The captions of the payment lines of a bill kind; a return, or an
// exchange paying money back, turns the bill's balance round.
std::map<QString, QString> getAtypeMessage(model::GoodsBillDto& bill, model::BillType kind);
// The detail text of one save exception: one row per line, the goods name,
// property text and message separated by blanks.
QString createSaveExceptionMessage(const std::vector<model::BillSaveExceptionDetailDTO>& rows);
std::vector<SaveExceptionEntry> saveExceptionEntries(const model::BillSaveResultDto& answer);
// Copies the saved bill's number, code, date and invoice sign into both
// bills; nothing without an answer carrying a save result.
void backFillBillAfterSubmit(const std::optional<model::PayResult>& answer, model::GoodsBillDto& saved,
                             model::GoodsBillDto& bill);
// True when there is no line or every line has quantity 0.
bool checkDetailIsEmpty(const std::vector<model::GoodsDetailDto>& lines);
// Sets the bill's payments to one line with the whole total for each scan
// payment way (type 2) of the list, in list order.
void setScanPayment(model::GoodsBillDto& bill, const std::vector<settings::StorePayway>& ways);

// The payment ways the checkout may offer and the way that proves there is
// one: offline without scan pay (2) and stored value (3), online the whole
// list with the first way that is not stored value.
struct CheckoutPayways {
    std::vector<settings::StorePayway> offered;
    std::optional<settings::StorePayway> reference;
    bool usable() const { return !offered.empty() && reference && reference->id.has_value(); }
};
CheckoutPayways choosePayways(std::vector<settings::StorePayway> storeWays, bool offline);

// The sale pages' side of closing a bill: the checks before settling, the
// hand-over to the checkout, the back end's validation and the reprint of
// the last bill.
class BillSubmit : public QObject {
public:
    // Both live at least as long as this object (the page owns all three).
    BillSubmit(SaleBusiness& sale, SubmitUi& ui, CheckoutOpener* checkout = nullptr, QObject* parent = nullptr);

    // The settle action: the checks, then the checkout.
    QCoro::Task<void> doSubmit();
    // Whether another settling action (a payment, the checkout, a clear, a
    // hold or a take-back) may replace or close the bill now. First the edit
    // in progress ends (SaleBusiness::endEdit). Not while quick scan pay runs
    // or the bill is fixed under a payment ("正在支付，请稍候"); a payment of the bill left in flight
    // is asked about first, and while it stays open the action does not run.
    // A bill found saved meanwhile makes way for a new one.
    QCoro::Task<bool> clearToSettle();
    // Whether something that replaces the bill without settling it (a sync
    // that starts the sale screen over, a setting that rebuilds it) may go
    // on: the same gate, and a bill found saved meanwhile lets it go on too.
    QCoro::Task<bool> clearToReplace();
    // "清空": the page's bill emptied, once clearToSettle allows it.
    QCoro::Task<void> clearBill();
    // Quick scan pay marks its run, from its start until it is idle again;
    // the bill is fixed meanwhile.
    void setPaying(bool paying)
    {
        if (paying == paying_)
            return;
        paying_ = paying;
        if (paying)
            payingFix_ = sale_.fix();
        else
            payingFix_.release();
    }
    bool paying() const { return paying_; }
    // The check of payments in flight of this page's bills.
    PaymentsInFlightCheck& flights() { return *flights_; }
    // Drops zero-quantity lines, then refuses a bill without payment ways,
    // without lines or with a line below 0. The refusal is shown.
    // The bill must outlive the task.
    QCoro::Task<bool> checkNextStep(model::GoodsBillDto& bill);
    // The same for an exchange (on a copy of its bill).
    QCoro::Task<bool> checkNextStepChange(model::GoodsBillDto& bill);
    // Gives the page bill its code and opens the checkout; a saved bill
    // makes way for a new one.
    QCoro::Task<void> submitBill();
    // Asks the back end to check a copy of the page's bill before it is paid
    // and shows what it found. Proceed for SUCCESS or CONFIRM answered
    // "继续"; Stopped when the cashier was shown why not; Failed when the
    // request failed (shown by the request layer).
    QCoro::Task<ValidationOutcome> onLineSubmitBill(model::GoodsBillDto copy);
    // The payment ways of a return or exchange bill from the back end; none
    // (and the toast) when it has none.
    QCoro::Task<std::optional<model::PaymentGoodsBillDto>> getPaywayList(QString vchcode, QString vchtype,
                                                                       QString businessType);
    // The checkout's offline save: stores the bill as it is now and answers
    // only after the row is committed; a failure is shown and the bill stays
    // as it was, so the checkout stays open instead of telling the cashier
    // the bill was kept.
    bool saveOfflineBill(const model::GoodsBillDto& bill);
    // Reprints the last saved bill; "不存在上单" when there is none.
    QCoro::Task<void> doBeforeBill();

    // Loads and prints a saved bill by its code (the receipt printer by
    // default; tests replace it).
    std::function<QCoro::Task<void>(QObject*, QString)> printBillByVchcode;

    // Empties the settled bill and starts a new one with no member.
    void startNewBill();

    SaleBusiness& sale() { return sale_; }
    SubmitUi& ui() { return ui_; }

    static inline const QString kNoAccount = QStringLiteral("没有配置账户");
    static inline const QString kNoGoods = QStringLiteral("销售商品为空");
    static inline const QString kNegativePrice = QStringLiteral("有商品价格为负");
    static inline const QString kBadPayways = QStringLiteral("支付方式设置有误");
    static inline const QString kOfflineSaveFailed = QStringLiteral("离线单据保存失败：");
    static inline const QString kPaying = QStringLiteral("正在支付，请稍候");

private:
    // The gate before the bill is settled, cleared or replaced; a bill found
    // saved has made way for a new one when it answers Settled.
    QCoro::Task<int> passGate();

    SaleBusiness& sale_;
    SubmitUi& ui_;
    CheckoutOpener* checkout_;
    PaymentsInFlightCheck* flights_ = nullptr;
    bool paying_ = false;
    BillFix payingFix_;
};

} // namespace sale
