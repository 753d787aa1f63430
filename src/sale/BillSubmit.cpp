/*
 * Takes the bill on the sale page from the press of a button to a saved bill, and holds the
 * helpers that prepare payments, captions and exception texts for it. A submit passes the gate in
 * passGate, then the line checks, then opens the checkout on a copy of the bill; a saved bill is
 * followed by a new one, an unsaved one is copied back to the page. The methods share the page's
 * bill through sale_. Since they are coroutines, they test an Alive guard after a wait before
 * touching members again.
 */
#include "sale/BillSubmit.h"

#include "backend/OfflineMode.h"
#include "core/Alive.h"
#include "core/StringUtil.h"
#include "devices/receipt/BillPrintJob.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseHelper.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "pricing/CouponUtil.h"
#include "sale/BillTool.h"
#include "sale/HeldBill.h"
#include "sale/PaymentsInFlightCheck.h"
#include "settings/SpTool.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>

namespace sale {

using model::BillType;
using model::GoodsBillDto;
using model::GoodsDetailDto;

// The defaults answer as if every question were declined, so a user interface that overrides
// nothing cannot push a bill through: confirmContinue gives false, and onLineSubmitBill then ends
// in Stopped. An empty optional means no answer was given, which differs from an answered false in
// validStorePassword.
QCoro::Task<void> SubmitUi::alert(QString, QString, std::vector<SaveExceptionEntry>) { co_return; }
QCoro::Task<bool> SubmitUi::confirmContinue(QString, std::vector<SaveExceptionEntry>) { co_return false; }
QCoro::Task<void> SubmitUi::showSyncBillDialog() { co_return; }
QCoro::Task<std::optional<QString>> SubmitUi::scanPaymentCode() { co_return std::nullopt; }
QCoro::Task<SubmitUi::FailedPayment> SubmitUi::paymentFailed(QString, QString, QString)
{
    co_return FailedPayment::Cancel;
}
QCoro::Task<bool> SubmitUi::confirmPaymentReceived(QString) { co_return false; }
QCoro::Task<std::optional<QString>> SubmitUi::setStorePassword(QString) { co_return std::nullopt; }
QCoro::Task<std::optional<bool>> SubmitUi::validStorePassword(QString, QString) { co_return std::nullopt; }
QCoro::Task<bool> SubmitUi::smsCheck(QString, QString) { co_return false; }
QCoro::Task<bool> SubmitUi::confirmUpdatePromotion(QString) { co_return false; }
QCoro::Task<bool> SubmitUi::updatePromotions() { co_return false; }

// Stores under the profile of the logged-in user; without a profile id the empty string is passed
// on as the profile.
backend::Result<qint64> OfflineBillSaver::save(GoodsBillDto bill)
{
    return save(std::move(bill), settings::SpTool::getLoginUser().profileId.value_or(QString()));
}

// A DatabaseError, whether from opening the database or from the insert, becomes a failed result,
// so callers test ok() instead of catching. Exceptions of other types still pass through.
backend::Result<qint64> OfflineBillSaver::save(GoodsBillDto bill, const QString& profileId)
{
    try {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database(profileId);
        return localdb::BillDBManager::insertSaleBill(db, bill, profileId);
    } catch (const localdb::DatabaseError& e) {
        return backend::RequestError::fromException(e, backend::RequestError::Kind::Other);
    }
}

// Besides choosing the captions this writes to the bill: balanceReverse is set to true when money
// goes back to the customer, and it is not reset to false otherwise. An exchange is decided by the
// sign of its total: -20 gives the paying captions and the reverse flag, while 0 or 20 gives the
// collecting ones. Both keys are present for every kind, with empty texts in the default case, so
// a lookup with at() does not throw.
std::map<QString, QString> getAtypeMessage(GoodsBillDto& bill, BillType kind)
{
    const QString collectName = QStringLiteral("收款金额：");
    const QString collectInfo = QStringLiteral("收款信息：");
    const QString payName = QStringLiteral("付款金额：");
    const QString payInfo = QStringLiteral("付款信息：");
    auto captions = [](const QString& name, const QString& info) {
        return std::map<QString, QString>{{QStringLiteral("afullnameCation"), name},
                                          {QStringLiteral("atypeTotalCation"), info}};
    };
    switch (kind) {
    case BillType::SaleBill:
        return captions(collectName, collectInfo);
    case BillType::SaleBackBill:
        bill.balanceReverse = true;
        return captions(payName, payInfo);
    case BillType::SaleChangeBill:
        if (bill.currencyBillTotalValue() < core::Decimal(0)) {
            bill.balanceReverse = true;
            return captions(payName, payInfo);
        }
        return captions(collectName, collectInfo);
    default:
        return captions(QString(), QString());
    }
}

// Gives one line of text per row: name, properties and message parted by single spaces. An absent
// field counts as empty but its space stays. No rows give an empty text.
QString createSaveExceptionMessage(const std::vector<model::BillSaveExceptionDetailDTO>& rows)
{
    QString text;
    for (const auto& row : rows) {
        if (!core::StringUtil::isEmpty(text))
            text += u'\n';
        text += row.pfullname.value_or(QString()) + u' ' + row.propValues.value_or(QString()) + u' '
              + row.message.value_or(QString());
    }
    return text;
}

// Turns the exceptions of an answer into entries of a title and a text. An absent message is
// replaced by the general save failure, but one that is present and empty is kept; an absent
// detail list gives an empty text, and an absent exception list gives no entries.
std::vector<SaveExceptionEntry> saveExceptionEntries(const model::BillSaveResultDto& answer)
{
    std::vector<SaveExceptionEntry> entries;
    for (const auto& e : answer.exceptionInfo.value_or(std::vector<model::BillSaveExceptionDto>{}))
        entries.push_back({e.message ? *e.message : model::kSaveFailedMessage,
                           createSaveExceptionMessage(e.detailList.value_or(std::vector<model::BillSaveExceptionDetailDTO>{}))});
    return entries;
}

// Copies the identity the back end gave the bill onto both the posted copy and the page's own
// bill, so that the two keep naming the same bill. Without an answer, or with one lacking
// resultDTO, both stay untouched.
void backFillBillAfterSubmit(const std::optional<model::PayResult>& answer, GoodsBillDto& saved, GoodsBillDto& bill)
{
    if (!answer || !answer->resultDTO)
        return;
    const model::BillSaveResultDto& r = *answer->resultDTO;
    for (GoodsBillDto* b : {&saved, &bill}) {
        b->number = r.billNumber;
        b->vchcode = r.vchcode;
        b->date = r.billDate;
        b->invoiceSign = r.invoiceSign;
    }
}

// True for an empty list too, as all_of holds when there is nothing to test. A negative quantity
// counts as goods.
bool checkDetailIsEmpty(const std::vector<GoodsDetailDto>& lines)
{
    return std::all_of(lines.begin(), lines.end(), [](const GoodsDetailDto& l) { return l.unitQty == core::Decimal(0); });
}

// Replaces whatever payments the bill had with the scan payment, which carries the bill's whole
// total. The total must therefore be final before the call. If the store has no way of paywayType
// 2, the bill is left without payments.
void setScanPayment(GoodsBillDto& bill, const std::vector<settings::StorePayway>& ways)
{
    const auto captions = getAtypeMessage(bill, BillType::SaleBill);
    bill.payment.clear();
    for (const auto& way : ways) {
        if (way.paywayType != 2)
            continue;
        model::PaymentDto p;
        p.currencyAtypeTotal = bill.currencyBillTotal;
        p.posCurrencyAtypeTotal = QStringLiteral("0");
        p.afullnameCation = captions.at(QStringLiteral("afullnameCation"));
        p.atypeTotalCation = captions.at(QStringLiteral("atypeTotalCation"));
        p.atypeId = way.atypeId;
        p.atypeFullName = way.atypeFullname;
        p.paywayId = way.paywayId;
        p.paywayType = way.paywayType;
        bill.payment.push_back(std::move(p));
    }
}

// Splits the store's ways into those offered and one reference way. Offline, types 2 and 3 are
// taken out altogether; online everything is offered, but type 3 is passed over as the reference.
// With ways of types 3, 2 in that order, online offers both and refers to the 2, while offline
// offers none and sets no reference.
CheckoutPayways choosePayways(std::vector<settings::StorePayway> storeWays, bool offline)
{
    CheckoutPayways out;
    if (offline) {
        std::erase_if(storeWays, [](const settings::StorePayway& w) { return w.paywayType == 2 || w.paywayType == 3; });
        if (!storeWays.empty())
            out.reference = storeWays.front();
    } else {
        auto it = std::find_if(storeWays.begin(), storeWays.end(),
                               [](const settings::StorePayway& w) { return w.paywayType != 3; });
        if (it != storeWays.end())
            out.reference = *it;
    }
    // Moved last, since the reference above is copied out of the same list.
    out.offered = std::move(storeWays);
    return out;
}

namespace {

// An absent store and a store without a list both come back as an empty list, which the checks
// below refuse with kNoAccount.
std::vector<settings::StorePayway> storePayways()
{
    const auto store = settings::SpTool::getStoreInfo();
    return store && store->paywayList ? *store->paywayList : std::vector<settings::StorePayway>{};
}

// A line total of exactly zero passes; one below zero is enough to refuse the bill.
bool hasNegativeLine(const std::vector<GoodsDetailDto>& lines)
{
    return std::any_of(lines.begin(), lines.end(),
                       [](const GoodsDetailDto& l) { return l.currencyDisedTotal < core::Decimal(0); });
}

void dropZeroQuantityLines(std::vector<GoodsDetailDto>& lines)
{
    std::erase_if(lines, [](const GoodsDetailDto& l) { return l.unitQty == core::Decimal(0); });
}

} // namespace

BillSubmit::BillSubmit(SaleBusiness& sale, SubmitUi& ui, CheckoutOpener* checkout, QObject* parent)
    : QObject(parent)
    , printBillByVchcode([](QObject* context, QString vchcode) {
        return devices::BillPrintJob::printBillByVchcode(context, std::move(vchcode));
    })
    , sale_(sale)
    , ui_(ui)
    , checkout_(checkout)
    , flights_(new PaymentsInFlightCheck(ui, PaymentsInFlightCheck::Services::fromTill(), this))
{
    // "doClear" from elsewhere (a goods sync) passes the same gate as "清空".
    const QPointer<BillSubmit> self(this);
    // The callback is kept by sale_, which may outlive this object; the QPointer turns a late call
    // into nothing. The task is not awaited, so the caller may get control back before the bill is
    // cleared.
    sale_.clearRequested = [self] {
        if (self)
            self->clearBill().then([] {});
    };
}

QCoro::Task<void> BillSubmit::doSubmit()
{
    const core::Alive alive(this);
    if (!co_await clearToSettle() || !alive)
        co_return;
    const bool ok = co_await checkNextStep(sale_.goodsBillDto);
    if (ok && alive)
        co_await submitBill();
}

// Answers with a Gate value as an int. Blocked means the cashier has to stay on this bill, Clear
// that it may go on, and Settled that it turned out to be paid and saved, in which case the page
// has already been given a new bill. The two methods below differ in how they read Settled.
QCoro::Task<int> BillSubmit::passGate()
{
    using Gate = PaymentsInFlightCheck::Gate;
    // The one gate before money and state: the edit in progress ends (a
    // quantity still being typed goes onto its line, priced) before anything
    // reads the bill.
    sale_.endEdit();
    // Tested before the payments in flight are asked about, so a second press during a payment
    // ends here with a toast.
    if (paying_ || sale_.fixed()) {
        ui_.toast(kPaying);
        co_return int(Gate::Blocked);
    }
    const core::Alive alive(this);
    const QString code = sale_.goodsBillDto.vchcode.value_or(QString());
    const Gate gate = co_await flights_->beforeSettling(code);
    if (!alive)
        co_return int(Gate::Blocked);
    // Saved and paid after all: this bill is done.
    if (gate == Gate::Settled)
        startNewBill();
    co_return int(gate);
}

// For steps that work on the present bill: Settled counts as false, since that bill has been
// replaced and going on would act on the new one.
QCoro::Task<bool> BillSubmit::clearToSettle()
{
    const int gate = co_await passGate();
    co_return gate == int(PaymentsInFlightCheck::Gate::Clear);
}

// For steps that put another bill in place of this one: Settled counts as true, since the old bill
// no longer needs keeping.
QCoro::Task<bool> BillSubmit::clearToReplace()
{
    const int gate = co_await passGate();
    co_return gate != int(PaymentsInFlightCheck::Gate::Blocked);
}

// Lines of zero quantity are removed from the caller's bill itself, and stay removed even when a
// later check refuses it. The checks run in order and the first failure is the one reported.
QCoro::Task<bool> BillSubmit::checkNextStep(GoodsBillDto& bill)
{
    dropZeroQuantityLines(bill.outDetail);
    if (storePayways().empty()) {
        const QString none;
        const std::vector<SaveExceptionEntry> noEntries;
        co_await ui_.alert(none, kNoAccount, noEntries);
        co_return false;
    }
    if (checkDetailIsEmpty(bill.outDetail)) {
        ui_.toast(kNoGoods);
        co_return false;
    }
    if (hasNegativeLine(bill.outDetail)) {
        ui_.toast(kNegativePrice);
        co_return false;
    }
    co_return true;
}

// The same checks for an exchange, where both sides must hold goods. Zero lines are dropped from
// the outgoing side alone; on the incoming side they stay, and refuse the bill when no other line
// is there.
QCoro::Task<bool> BillSubmit::checkNextStepChange(GoodsBillDto& bill)
{
    dropZeroQuantityLines(bill.outDetail);
    if (storePayways().empty()) {
        const QString none;
        const std::vector<SaveExceptionEntry> noEntries;
        co_await ui_.alert(none, kNoAccount, noEntries);
        co_return false;
    }
    if (checkDetailIsEmpty(bill.inDetail)) {
        ui_.toast(QStringLiteral("换入商品为空"));
        co_return false;
    }
    if (checkDetailIsEmpty(bill.outDetail)) {
        ui_.toast(QStringLiteral("换出商品为空"));
        co_return false;
    }
    if (hasNegativeLine(bill.inDetail) || hasNegativeLine(bill.outDetail)) {
        ui_.toast(kNegativePrice);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> BillSubmit::submitBill()
{
    const core::Alive alive(this);
    const bool offline = backend::OfflineMode::isOffline();
    CheckoutPayways ways = choosePayways(storePayways(), offline);
    QString error;
    // Has to come before the copy for the checkout is taken, so that the copy holds the prepared
    // bill.
    if (!BillTool::setGoodsBill(sale_.goodsBillDto, BillType::SaleBill, &error)) {
        ui_.errorToast(error);
        co_return;
    }
    if (!ways.usable()) {
        ui_.errorToast(kBadPayways);
        co_return;
    }
    if (!checkout_)
        co_return;
    // The checkout works on its own copy of the bill, and the page's bill is
    // fixed while it is open: what the customer pays for is what the
    // checkout shows, whatever answer or refresh comes meanwhile.
    // Shared with the checkout: a save still running when the page or this
    // task is gone writes its answer into a bill that is still there.
    const auto paying = std::make_shared<GoodsBillDto>(sale_.goodsBillDto);
    // Held in a local until this coroutine ends, so the page's bill stays fixed throughout the
    // wait for the checkout and passGate turns other actions away.
    BillFix fixed = sale_.fix();
    CheckoutRequest request;
    request.billType = BillType::SaleBill;
    request.bill = paying;
    request.payways = std::move(ways.offered);
    request.vip = sale_.vip;
    request.scoreNum = sale_.scoreNum;
    request.usedCouponIds = pricing::CouponUtil::getUsedCouponIds(sale_.goodsBillDto, sale_.selectedCards);
    request.scoreConfiguration = sale_.scoreConfiguration;
    const bool saved = co_await checkout_->openCheckout(std::move(request));
    if (!alive)
        co_return;
    if (!saved) {
        // Closed without saving: the bill is as the checkout left it (its
        // code once it went to the back end, the remark, the change).
        sale_.goodsBillDto = *paying;
        co_return;
    }
    // The checkout stored an offline bill before it answered; only now is
    // the cashier told so.
    if (offline) {
        co_await ui_.showSyncBillDialog();
        if (!alive)
            co_return;
    }
    startNewBill();
}

// The gate comes first, as for a submit. When it finds the bill settled there is nothing left to
// clear: passGate has started a new bill by then.
QCoro::Task<void> BillSubmit::clearBill()
{
    const core::Alive alive(this);
    const bool clear = co_await clearToSettle();
    if (!alive || !clear)
        co_return;
    // Read before doClear, which would leave no held bill to ask about.
    const bool held = HeldBill::heldOnBackEnd(sale_.goodsBillDto);
    sale_.doClear();
    sale_.reCalcStatisticAndResetSecondaryScreen();
    if (held)
        ui_.toast(HeldBill::heldStaysListed);
}

// Asks nothing and passes no gate, unlike clearBill, so it belongs after a bill is known to be
// saved or settled.
void BillSubmit::startNewBill()
{
    sale_.goodsBillDto.outDetail.clear();
    sale_.goodsBillDto.giftCouponListOld.clear();
    sale_.manualPreferentialTotal = core::Decimal(0);
    sale_.loadData();
}

// Has the back end validate the bill and turns its answer into an outcome. The lines come from the
// copy, but coupons, amount, score and member are read from the page, so the copy must be of the
// bill the page still shows. Failed means no usable answer came; Stopped means the answer, the
// cashier or the closing of the page ended it.
QCoro::Task<ValidationOutcome> BillSubmit::onLineSubmitBill(GoodsBillDto copy)
{
    const core::Alive alive(this);
    core::Json billMap = copy.toJson();
    QStringList couponIds;
    for (const QString& id : pricing::CouponUtil::getUsedCouponIds(sale_.goodsBillDto, sale_.selectedCards))
        couponIds << id;
    const QString payMoney = sale_.goodsBillDto.currencyBillTotal;
    const long long score = sale_.scoreNum;
    std::optional<QString> vipId;
    if (sale_.vip && sale_.vip->vip)
        vipId = sale_.vip->vip->id;
    model::BillModel::ValidateExtras extras;
    auto answer = co_await model::BillModel::validaGoodsBill(this, billMap, couponIds, payMoney, score, vipId, extras);
    if (!alive)
        co_return ValidationOutcome::Stopped;
    if (!answer.ok()) {
        // A reply that cannot be read is not shown by the request layer.
        if (!answer.error().reported)
            ui_.errorToast(answer.error().message);
        co_return ValidationOutcome::Failed;
    }
    const model::BillSaveResultDto& result = answer.value();
    const QString title = result.message.value_or(QString());
    const std::vector<SaveExceptionEntry> entries = saveExceptionEntries(result);
    // An answer without a result type is taken as INIOVER and lands in the default branch: it is
    // shown as a failure and does not proceed.
    switch (result.resultType.value_or(model::BillSaveResultType::INIOVER)) {
    case model::BillSaveResultType::SUCCESS:
        co_return ValidationOutcome::Proceed;
    case model::BillSaveResultType::ERROR: {
        const QString noContent;
        co_await ui_.alert(title, noContent, entries);
        co_return ValidationOutcome::Stopped;
    }
    case model::BillSaveResultType::CONFIRM: {
        const bool go = co_await ui_.confirmContinue(title, entries);
        // The cashier's yes counts only while this object still exists; otherwise the caller is
        // told to stop.
        co_return go && alive ? ValidationOutcome::Proceed : ValidationOutcome::Stopped;
    }
    default:
        // The first exception's message; without one the answer's own
        // message or the general save failure, so the toast is never blank.
        ui_.errorToast(result.failureMessage());
        co_return ValidationOutcome::Stopped;
    }
}

// A failed request and an empty list of ways come to the same: no value for the caller. The
// message is shown only if the page is still there and visible, and alive is tested first because
// ui_ must not be reached through a destroyed object.
QCoro::Task<std::optional<model::PaymentGoodsBillDto>> BillSubmit::getPaywayList(QString vchcode, QString vchtype,
                                                                                QString businessType)
{
    const core::Alive alive(this);
    const auto store = settings::SpTool::getStoreInfo();
    const QString otypeId = store ? store->otypeId.value_or(QString()) : QString();
    auto answer = co_await model::BillModelOther::getPaymentListByOtypeId(this, otypeId, vchcode, vchtype, businessType);
    if (answer.ok() && !answer.value().storePaywayList.empty())
        co_return answer.value();
    if (alive && ui_.pageShown())
        ui_.errorToast(QStringLiteral("无支付方式或支付方式获取失败！"));
    co_return std::nullopt;
}

// Shows the reason itself when storing fails, so a caller needs only the returned flag to decide
// whether the bill may be treated as saved.
bool BillSubmit::saveOfflineBill(const GoodsBillDto& bill)
{
    const auto stored = OfflineBillSaver::save(bill);
    if (!stored.ok())
        ui_.errorToast(kOfflineSaveFailed + stored.error().message);
    return stored.ok();
}

// Prints the last bill again from its remembered code. An empty code or a zero one such as "0"
// means there is none, and nothing is sent to the printer.
QCoro::Task<void> BillSubmit::doBeforeBill()
{
    const QString code = settings::SpTool::getLastVchCode();
    if (core::StringUtil::isZeroOrEmpty(code)) {
        ui_.toast(QStringLiteral("不存在上单"));
        co_return;
    }
    co_await printBillByVchcode(this, code);
}

} // namespace sale
