/*
 * Settles a bill from the open checkout, by storing it offline, saving it on the back end, or
 * sending the save together with a scan payment. submit checks the amounts, open payments and the
 * stored-value password, then works on a copy of the page's bill, so the page's bill gets its
 * saved identity only once an answer comes. Online, the copy is validated first; checkPay then
 * either takes over with a scan payment or leaves the bill to saveGoodsBill. A scan payment ends
 * in paid, pollPending or showErrorInfo. These steps share payInfo, rules.isPaying and the flight_
 * record, which is begun before a save goes out and ended or marked unknown by its outcome. After
 * a wait, the screen and this object are tested before they are used again, because either may
 * have gone.
 */
#include "sale/BillSubmitCheckout.h"

#include "backend/OfflineMode.h"
#include "checkout/CashBox.h"
#include "checkout/CheckoutDialog.h"
#include "checkout/PaymentResult.h"
#include "checkout/StoredValueCheck.h"
#include "core/Alive.h"
#include "core/StringUtil.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/ScanPayDialogs.h"
#include "devices/PrintTool.h"
#include "goods/PtypeModel.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseHelper.h"
#include "model/calls/BillModel.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/ComboShares.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/PriceCompute.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillPayments.h"
#include "sale/BillTool.h"
#include "sale/OpenPaymentsDialog.h"
#include "sale/PaymentsInFlightCheck.h"
#include "sale/SaleEventBus.h"
#include "sale/SalePageParts.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace sale {

using checkout::AtypeInfoBean;
using checkout::CheckoutRules;
using checkout::PaywayKind;
using core::Decimal;
using model::BillType;
using model::GoodsBillDto;

// Wires the submit to the real till. Printer, drawer, offline state, local store and stock are
// reached through these functions, so whoever builds a CheckoutSubmit can hand it others.
CheckoutServices CheckoutServices::fromTill()
{
    CheckoutServices s;
    s.scan = ScanPayServices::fromTill();
    s.print = [](QObject* context, BillType kind, GoodsBillDto bill, devices::BillPrintJob::Options options) {
        return devices::BillPrintJob::printBillImmediately(context, kind, std::move(bill), options);
    };
    s.openCashBox = [](QObject* context) -> QCoro::Task<void> {
        co_await devices::PrintTool::openCashBox(context);
    };
    s.offline = [] { return backend::OfflineMode::isOffline(); };
    // The answer is that of the save alone. It is passed on unchanged whether or not the log below
    // could be written.
    s.storeOffline = [](const GoodsBillDto& bill, const QString& profileId) {
        const backend::Result<qint64> stored = OfflineBillSaver::save(bill, profileId);
        if (stored.ok()) {
            // Only the number and the codes of the profile's offline bills are
            // logged, never their content.
            try {
                // Reading the stored bills back serves the log alone. A DatabaseError here is
                // swallowed, so a bill that is already committed is not reported as failed because
                // the reading went wrong.
                QSqlDatabase db = localdb::DatabaseHelper::instance().database(profileId);
                if (auto kept = localdb::BillDBManager::selectSaleBill(db, profileId); kept.ok()) {
                    QStringList codes;
                    for (const GoodsBillDto& b : kept.value())
                        codes << b.vchcode.value_or(QString());
                    qDebug().noquote() << "offline bills:" << kept.value().size() << codes.join(u',');
                }
            } catch (const localdb::DatabaseError&) {
            }
        }
        return stored;
    };
    // Both lists are handed over, because an exchange has goods coming in and goods going out.
    s.changeStock = [](const GoodsBillDto& bill) {
        goods::PtypeModel::changePtypeStockQtyByGoodsBill(bill.inDetail, bill.outDetail);
    };
    return s;
}

// ---- the steps

namespace {

const Decimal kZero(0);

// A return counts as a refund whatever its total, an exchange only when its total is below 0; an
// exchange that comes out at exactly 0 does not. payAndSaveGoods and pollPending both ask here, so
// the save mode and the trade number asked about later agree.
bool isRefundBill(const CheckoutRules& rules)
{
    const BillType type = rules.request().billType;
    return type == BillType::SaleBackBill
        || (type == BillType::SaleChangeBill && rules.bill().currencyBillTotalValue() < kZero);
}

// A decimal as the back end reads a floating-point number: whole numbers
// with ".0" (30 is "30.0"), others in their shortest form.
QString doubleText(const Decimal& d)
{
    // Stripping comes first so that the whole-number test sees the value and not its trailing
    // zeros: 30.00 becomes "30" and then "30.0", while 12.50 becomes "12.5".
    const Decimal s = d.stripped();
    const QString plain = QString::fromStdString(s.toPlainString());
    return s.isInteger() ? plain + QStringLiteral(".0") : plain;
}

QString plainText(const Decimal& d) { return d.toQString(); }

// The lines over which a stored-value gift is shared. On a return these are the goods coming in;
// for a sale and an exchange they are the goods going out.
std::vector<model::GoodsDetailDto>& mainLines(GoodsBillDto& bill, BillType kind)
{
    return kind == BillType::SaleBackBill ? bill.inDetail : bill.outDetail;
}

// None without a member, and also when the card record carries no member or the member has no id.
std::optional<QString> memberId(const CheckoutRules& rules)
{
    const auto& vip = rules.request().vipInfo;
    if (vip && vip->vip)
        return vip->vip->id;
    return std::nullopt;
}

// Keeps what stands before the first line break of either kind, so "1234\r\n" gives "1234". A code
// without a break comes back as it was.
QString cutAtLineBreak(QString code)
{
    const qsizetype at = code.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (at >= 0)
        code.truncate(at);
    return code;
}

} // namespace

// Answers the text of the refusal, or none when the submit may go on. The amount due is payTotal
// and the amount entered is inputTotal. A refund has to match exactly: for 50 due, both 49.99 and
// 50.01 are refused. A payment is refused only when it falls short, so 60 entered for 50 due
// passes.
std::optional<QString> checkNext(const CheckoutRules& rules)
{
    if (rules.isBack) {
        if (Decimal::compare(rules.payTotal, rules.inputTotal) != 0)
            return CheckoutSubmit::kRefundMismatch;
    } else if (rules.payTotal > rules.inputTotal) {
        return CheckoutSubmit::kShort;
    }
    // The size limit is tested last and on the amount due, so a mismatch is reported before a
    // total that is too large.
    QString message;
    if (!BillTool::checkBillTotalIsTooLarge(rules.payTotal.toQString(), &message))
        return message;
    return std::nullopt;
}

// Finds the first selected line of a kind, or null. The pointer leads into rules.paymentList, so
// look the line up again after a wait instead of keeping it, as the callers here do.
const AtypeInfoBean* selectedLineOf(const CheckoutRules& rules, PaywayKind kind)
{
    for (const AtypeInfoBean& line : rules.paymentList)
        if (line.isSelected && line.isKind(kind))
            return &line;
    return nullptr;
}

// A selected stored-value line without a payment way id counts as not selected. submit then skips
// the password and takes the gift out of the copy.
const AtypeInfoBean* selectedStoredValueLine(const CheckoutRules& rules)
{
    const AtypeInfoBean* line = selectedLineOf(rules, PaywayKind::StoredValue);
    return line && !line->paywayId().isEmpty() ? line : nullptr;
}

// The part of the member's balance that was paid in, as a fraction with up to 8 decimal places: 80
// paid in out of a balance of 100 gives 0.8. A missing record or a balance of 0 gives 0, which
// also keeps the division from meeting a zero.
core::Decimal storeProportion(const std::optional<member::VipWithLevelAssertsRightsCardDTO>& vip)
{
    if (!vip || !vip->ssVipAsserts)
        return kZero;
    const Decimal total = vip->ssVipAsserts->totalDecimal();
    if (total.isZero())
        return kZero;
    return vip->ssVipAsserts->chargeTotal.value_or(kZero).divide(total, 8);
}

// Puts the stored-value gift on the bill and shares it over its lines. A gift of 0 or less removes
// the bill's entry, but the sharing still runs, so that the lines are worked out again for a bill
// without the gift.
void setStoreTotalGiftTotal(GoodsBillDto& bill, const Decimal& gift, BillType kind, const Decimal& backSumGiveTotal)
{
    if (gift > kZero) {
        model::PreferentialDto& entry =
            model::PreferentialHelper::setBillPreferential(bill, model::Preferential::giftStore, gift, QStringLiteral("0"));
        entry.type = 6;
        entry.discount = Decimal(Decimal::BigInt(10), 1);
        entry.value = kZero;
    } else {
        bill.preferentialHelp.remove(model::Preferential::giftStore);
    }
    // Without a helper the entry set or removed above stands, and the lines keep the shares they
    // had.
    const auto helper = pricing::BillPriceComputeHelper::create();
    if (!helper)
        return;
    // These are pointers to the bill's own lines, so the sharing writes straight into the bill. No
    // line may be added or removed while they are in use, since that could move the others.
    pricing::Lines lines;
    for (auto& line : mainLines(bill, kind))
        lines.push_back(&line);
    pricing::GiftStoreShare(*helper).giftTotalPreferentialShareCalculate(bill, lines, kind, backSumGiveTotal);
}

// Splits a stored-value payment into principal and gift. The principal is returned as text; the
// gift goes into the copy, and for a payment into the page's bill too. setPayment and the
// validation both use the returned text, so this has to run before them.
QString calculateStoreMoney(CheckoutRules& rules, GoodsBillDto& copy, const AtypeInfoBean* line)
{
    const auto& vip = rules.request().vipInfo;
    const BillType kind = rules.request().billType;
    // The balance is the member's total, or principal plus gift when the
    // record carries no total (as the checkout offered it): a member with a
    // balance is never let off with a stored-value payment of 0.
    if (!vip || !vip->ssVipAsserts)
        return QStringLiteral("0");
    const member::VipAsserts& asserts = *vip->ssVipAsserts;
    // A record that carries none of the three amounts says nothing about a balance, so there is
    // nothing to split.
    if (!asserts.total && !asserts.chargeTotal && !asserts.giftTotal)
        return QStringLiteral("0");
    // No stored value is being used. If the goods coming in carry a gift, the sharing still has to
    // run for it, with a gift of 0 for the bill itself.
    if (!line || line->paywayId().isEmpty() || !line->isSelected) {
        if (copy.sumInDetailGiveTotal > kZero)
            setStoreTotalGiftTotal(copy, kZero, kind, copy.sumInDetailGiveTotal);
        return QStringLiteral("0");
    }
    if (rules.isBack) {
        if (kind == BillType::SaleChangeBill) {
            // The give-back left on the new goods only the gift of the goods
            // coming back that the member does not get back (the bill's
            // "giftStore"); the rest goes back on the stored-value line.
            // Sharing the whole gift of the goods coming back again would take
            // what the member gets back off the new goods as well, and the
            // payments would no longer add up to the bill.
            const model::PreferentialDto* carried = copy.preferentialHelp.find(model::Preferential::giftStore);
            setStoreTotalGiftTotal(copy, carried ? carried->total : kZero, kind, kZero);
            // Money going back is not split by proportion: the whole amount of the line is
            // answered, and the gift has been dealt with separately above.
            return line->total.toQString();
        }
        // A refund gives back the gift the bill carries.
        const Decimal gift = copy.currencyGivePreferentialTotal;
        // The bill's entry is written without sharing it over the lines again. The value comes
        // from the copy, because a refund repeats the gift the bill already has and does not work
        // out a new one.
        model::PreferentialDto& entry =
            model::PreferentialHelper::setBillPreferential(copy, model::Preferential::giftStore, gift, QStringLiteral("0"));
        entry.type = 6;
        return line->total.toQString();
    }
    const Decimal charge = asserts.chargeTotal.value_or(kZero);
    const Decimal giftHeld = asserts.giftTotal.value_or(kZero);
    const Decimal amount = line->realTotal;
    // The principal is the paid-in share of the amount, rounded to the places used for totals, and
    // the gift is the rest. With 80 paid in and 20 given, a payment of 50 takes 40 from the
    // principal and 10 from the gift.
    Decimal principal = (amount * storeProportion(vip)).round(pricing::DecimalDisplayHelper::totalPlaces());
    // Neither part may take more than the member holds of it. Here the principal is cut to the
    // amount paid in, and what is cut off falls to the gift.
    if (principal > charge)
        principal = charge;
    Decimal gift = amount - principal;
    // A gift above what is held goes back to the principal, so the two still add up to the amount.
    // With a recorded total of 100, 80 paid in and a gift of 10, a payment of 60 first splits into
    // 48 and 12, then becomes 50 and 10.
    if (gift > giftHeld) {
        gift = giftHeld;
        principal = amount - giftHeld;
    }
    // The gift is written into the page's bill as well as the copy. setPayment reads it from the
    // copy to work out the stored-value line, so it has to be set by then.
    rules.bill().currencyGivePreferentialTotal = gift;
    copy.currencyGivePreferentialTotal = gift;
    setStoreTotalGiftTotal(copy, gift, kind, copy.sumInDetailGiveTotal);
    return doubleText(principal);
}

// Rebuilds the payments of the copy from the selected lines of the checkout; what the copy listed
// before is dropped. It needs the principal from calculateStoreMoney and the gift that method left
// in the copy, and the later steps read the payments it makes.
void setPayment(const CheckoutRules& rules, GoodsBillDto& copy, const QString& principal)
{
    const BillType kind = rules.request().billType;
    // Both captions are read with at(), which throws on a missing key, so getAtypeMessage has to
    // supply both for every bill kind.
    const auto captions = getAtypeMessage(copy, kind);
    // The sign of the bill's total decides the sign of the stored-value line, and on an exchange
    // that of the other lines. A total of 0 is treated like money going back.
    const bool positive = copy.currencyBillTotalValue() > kZero;
    const auto store = settings::SpTool::getStoreInfo();
    const Decimal pettyCash = Decimal::parseOr0(copy.pettyCash);
    copy.payment.clear();
    for (const AtypeInfoBean& line : rules.paymentList) {
        if (!line.isSelected)
            continue;
        model::PaymentDto p;
        p.afullnameCation = captions.at(QStringLiteral("afullnameCation"));
        p.atypeTotalCation = captions.at(QStringLiteral("atypeTotalCation"));
        p.paywayFullname = line.storePayway.paywayName;
        p.atypeId = line.storePayway.atypeId;
        p.atypeFullName = line.storePayway.atypeFullname;
        p.paywayId = line.storePayway.paywayId;
        p.paywayType = line.storePayway.paywayType;
        // Petty cash comes off the cash line alone: a cash line of 100 with petty cash of 20 is
        // recorded as 80.
        const Decimal amount = line.isKind(PaywayKind::Cash) ? line.total - pettyCash : line.total;
        p.currencyAtypeTotal = amount.toQString();
        if (line.isKind(PaywayKind::StoredValue)) {
            // A stored-value line carries two amounts: currencyAtypeTotal is the principal alone,
            // posCurrencyAtypeTotal the principal plus the gift. A principal of 40 with a gift of
            // 10 gives 40 and 50.
            const Decimal paidIn = Decimal::parseOr0(principal);
            const QString text = doubleText(paidIn);
            const Decimal gift = copy.currencyGivePreferentialTotal;
            if (positive) {
                p.currencyAtypeTotal = text;
                p.posCurrencyAtypeTotal = plainText(paidIn + gift);
            } else {
                // The minus is put in front as text, so the principal has to come in without a
                // sign. The gift may carry one and loses it here: 30 back with a gift of 5 gives
                // -30 and -35.
                p.currencyAtypeTotal = QStringLiteral("-") + text;
                p.posCurrencyAtypeTotal = QStringLiteral("-") + plainText(paidIn + gift.abs());
            }
            // Stored value is booked on the store's own account for it and not on the account of
            // the payment way, which stays in place when there is no store information.
            if (store) {
                p.atypeId = store->storedMoneyAtypeId;
                p.atypeFullName = store->storedMoneyAtypeName;
            }
            p.accountDetailType = QStringLiteral("ADVANCE_ACCOUNTS");
            // The bill's advance total repeats the signed principal, without the gift.
            copy.currencyAdvanceTotal = Decimal::parseOr0(p.currencyAtypeTotal);
        } else if (kind == BillType::SaleChangeBill) {
            // On an exchange the entered amount says how much and the bill's balance says which
            // way: 25 stays 25 when the customer pays and becomes -25 when money goes back. A line
            // of 0 is written without a sign.
            const QString a = amount.abs().toQString();
            p.currencyAtypeTotal = line.total.isZero() ? QStringLiteral("0") : positive ? a : QStringLiteral("-") + a;
        }
        copy.payment.push_back(std::move(p));
    }
}

// Answers why a bill cannot be kept offline, or none. Promotions are looked for on the goods going
// out and then among the bill's entries, where an entry with a total of 0 does not count. The
// member comes last, so a bill with both is refused for its promotion.
std::optional<QString> offlineRefusal(const GoodsBillDto& copy, bool hasMember)
{
    for (const auto& line : copy.outDetail)
        if (!core::StringUtil::isZeroOrEmpty(line.promotionId))
            return CheckoutSubmit::kOfflinePromotion;
    for (const auto kind : {model::Preferential::billPromotion, model::Preferential::goodsPromotion}) {
        const model::PreferentialDto* entry = copy.preferentialHelp.find(kind);
        if (entry && !entry->total.isZero())
            return CheckoutSubmit::kOfflinePromotion;
    }
    if (hasMember)
        return CheckoutSubmit::kOfflineMember;
    return std::nullopt;
}

// Answers true for failure. Without a selected cash line there is nothing to record and the answer
// is false. Otherwise the cash record is put on the copy, so this has to run before the copy is
// sent or stored.
bool setCashPaymentFail(const CheckoutRules& rules, GoodsBillDto& copy, QString* message)
{
    const AtypeInfoBean* cash = selectedLineOf(rules, PaywayKind::Cash);
    if (!cash)
        return false;
    // The cash line's full amount and the petty cash are handed over separately here, not as the
    // difference that setPayment records.
    const auto record = checkout::CashBox::forBill(cash->total, Decimal::parseOr0(copy.pettyCash), rules.request().billType,
                                                   copy.currencyBillTotalValue(), checkout::CashBoxOwner::current());
    // No record came back, so the bill must not go on with a cash payment that lacks one. The
    // reason reaches the caller through message.
    if (!record) {
        if (message)
            *message = checkout::CashBox::missingIds;
        return true;
    }
    copy.cashBoxPayment = record;
    return false;
}

// Brings the copy's member details up to the state after the save, for the receipt printed from
// it. With 100 points held, 12 earned and 50 used, the copy shows 62. It does nothing without a
// save result or member details, and a missing figure counts as 0.
void updateInvoiceAndScoreInfo(const std::optional<model::BillSaveResultDto>& result, GoodsBillDto& copy,
                               const std::optional<member::VipWithLevelAssertsRightsCardDTO>& vip)
{
    if (!result || !copy.vipBillInfo)
        return;
    const long long earned = result->saleScore.value_or(0);
    long long used = 0;
    if (const model::PreferentialDto* entry = copy.preferentialHelp.find(model::Preferential::scoreDiscount))
        used = entry->value.toLongLong();
    const long long held = vip && vip->ssVipAsserts ? vip->ssVipAsserts->score.value_or(0) : 0;
    copy.vipBillInfo->saleScore = result->saleScore;
    copy.vipBillInfo->scoreTotal = held + earned - used;
}

// Reads the stored-value amounts back from the finished payments, so it has to run after
// setPayment. The first line of type 3 counts and its sign is dropped: -30 gives "30". Without
// such a line the amount is "0", while the gift stays none when the bill has no gift entry.
StoreTexts storeTextsOf(const GoodsBillDto& copy)
{
    StoreTexts t;
    t.storedValue = QStringLiteral("0");
    for (const model::PaymentDto& p : copy.payment)
        if (p.paywayType == 3) {
            t.storedValue = p.currencyAtypeTotalValue().abs().toQString();
            break;
        }
    if (const model::PreferentialDto* gift = copy.preferentialHelp.find(model::Preferential::giftStore))
        t.giveStoredValue = gift->total.toQString();
    return t;
}

// The payment part of a scan-pay save. pollPending reads outNo and paywayId back under these same
// keys, so a renamed key has to be changed there too.
core::Json salePayInfo(const QString& paywayId, const QString& amount, const QString& authCode, const QString& outNo)
{
    core::Json j = core::Json::object();
    j["paywayId"] = paywayId.toStdString();
    j["tradeAmount"] = amount.toStdString();
    j["authCode"] = authCode.toStdString();
    j["outNo"] = outNo.toStdString();
    return j;
}

// For a refund, outNo names the trade being refunded and refundOutNo the refund itself. Mixing
// them up would make pollPending ask about the old sale, which is paid in any case.
core::Json refundPayInfo(const QString& amount, const QString& sourceOutNo, const QString& paywayId,
                         const QString& refundOutNo)
{
    core::Json j = core::Json::object();
    j["refundAmount"] = amount.toStdString();
    j["outNo"] = sourceOutNo.toStdString();
    j["paywayId"] = paywayId.toStdString();
    j["refundOutNo"] = refundOutNo.toStdString();
    return j;
}

// ---- the submit

CheckoutSubmit::CheckoutSubmit(SubmitUi& ui, CheckoutServices services, QObject* parent)
    : QObject(parent), ui_(ui), services_(std::move(services))
    , poller_(new checkout::PendingPaymentPoller(services_.scan.pace(), this))
{
    // The check for open payments starts from the till's own services and then gets this
    // checkout's printing, log, clock and drawer, so that both use the same ones.
    PaymentsInFlightCheck::Services flights = PaymentsInFlightCheck::Services::fromTill();
    // Copied so that the function below holds the print service itself and does not depend on this
    // object.
    const auto print = services_.print;
    flights.print = [print](QObject* context, GoodsBillDto bill) {
        // The check hands over a bill without its kind, so the kind is read back from the bill.
        // Text that matches no kind is printed as a sale.
        const BillType kind = model::fromWire<BillType>(bill.vchtype).value_or(BillType::SaleBill);
        return print(context, kind, std::move(bill), devices::BillPrintJob::Options{});
    };
    flights.log = services_.scan.log;
    flights.nowMs = services_.scan.nowMs;
    flights.openCashBox = services_.openCashBox;
    flights_ = new PaymentsInFlightCheck(ui_, std::move(flights), this);
}

// Answers true when the bill is settled and the checkout may close; false leaves it open, with the
// reason shown or the cashier having backed out. The order matters: amounts first, then payments
// still open, then the password, and only then is the copy built and sent.
QCoro::Task<bool> CheckoutSubmit::submit(QObject* screen, CheckoutRules& rules)
{
    // The rules belong to the dialog, so they may be touched after a wait only while the screen is
    // still there; the members need this object.
    const core::Alive alive(screen);
    const core::Alive self(this);
    if (const auto refused = checkNext(rules)) {
        ui_.toast(*refused);
        co_return false;
    }
    // A payment or save of this bill still in flight is settled before any
    // other: a bill found saved closes the checkout as settled, one that
    // stays open takes no other payment.
    const PaymentsInFlightCheck::Gate gate =
        co_await flights_->beforeSettling(rules.bill().vchcode.value_or(QString()));
    if (!alive || !self || gate == PaymentsInFlightCheck::Gate::Blocked)
        co_return false;
    if (gate == PaymentsInFlightCheck::Gate::Settled)
        co_return true;
    // This pointer is used before the password is asked for and not after. The lines below look
    // the stored-value line up again.
    const AtypeInfoBean* storedLine = selectedStoredValueLine(rules);
    const BillType kind = rules.request().billType;
    // A password is asked for when stored value is spent: on a sale, or on an exchange whose total
    // is above 0. Stored value going back to the member needs none.
    if (storedLine
        && (kind == BillType::SaleBill
            || (kind == BillType::SaleChangeBill && rules.bill().currencyBillTotalValue() > kZero))) {
        // Three results are possible: passed means go on, not passed with again set means run the
        // submit once more, and neither means the cashier gave up. The second run finds
        // isPwdChecked set, so it does not ask again.
        bool again = false;
        const bool pass = co_await checkPassword(screen, rules, &again);
        if (!alive || !self)
            co_return false;
        if (!pass && !again)
            co_return false;
        if (!pass) {
            // The check passed in its dialog: the submit runs again.
            const bool settled = co_await submit(screen, rules);
            co_return settled;
        }
    }

    GoodsBillDto& own = rules.bill();
    const std::optional<settings::StoreEtype> etype = rules.etype;
    // The defaults go into the page's bill before the copy is made, so that both have them.
    BillTool::setGoodsBillDefaultValue(own, etype);
    // Going through JSON gives a bill that shares nothing with the page's. Payments, dates and
    // states set below stay in the copy, and a failed submit leaves them out of the page's bill.
    GoodsBillDto copy = GoodsBillDto::fromMap(own.toJson());
    copy.vipCardId = memberId(rules);
    // The total and the score money are taken here, before the stored value is worked into the
    // copy, and travel separately to the validation and the save.
    const QString payMoney = copy.currencyBillTotal;
    const auto& scoreRules = rules.request().scoreConfiguration;
    const Decimal giveScoreMoney =
        pricing::BillTool::getGiveScoreMoney(kind, copy, scoreRules ? &*scoreRules : nullptr);
    copy.memo = BillTool::buildMemo(copy, rules.request().vipInfo);
    const QString storedValue = calculateStoreMoney(rules, copy, selectedStoredValueLine(rules));
    // Without stored value no gift may be left in what is sent, neither on the bill nor on the
    // goods coming in. This comes before setPayment, which reads the gift from the copy.
    if (!selectedStoredValueLine(rules)) {
        copy.currencyGivePreferentialTotal = kZero;
        copy.preferentialHelp.remove(model::Preferential::giftStore);
        for (auto& line : copy.inDetail) {
            line.currencyGivePreferentialTotal = kZero;
            line.givePreferentialTotal = kZero;
        }
    }
    setPayment(rules, copy, storedValue);
    BillTool::setGoodsBillDate(copy);
    // Asked at the last moment, so a checkout opened online still takes the offline way when the
    // connection has gone since.
    if (services_.offline())
        co_return co_await offLineSubmitBill(screen, rules, std::move(copy));
    co_return co_await onLineSubmitBill(screen, rules, std::move(copy), storedValue, payMoney, giveScoreMoney);
}

// Answers true when no password is needed or it was checked before. After a dialog the answer is
// false even if the password was right; again then tells submit to start over. The caller has to
// pass again as false, since it is set here but not cleared.
QCoro::Task<bool> CheckoutSubmit::checkPassword(QObject* screen, CheckoutRules& rules, bool* again)
{
    const core::Alive alive(screen);
    const auto store = settings::SpTool::getStoreInfo();
    // Refers to the member inside the request and not to a copy. The digest stored below has to be
    // there when the submit runs again, or the member would be asked to set a password once more.
    auto& vip = const_cast<std::optional<member::VipWithLevelAssertsRightsCardDTO>&>(rules.request().vipInfo);
    if (!store || !store->openStoreValuePassword || !vip)
        co_return true;
    const QString vipId = vip->vip ? vip->vip->id.value_or(QString()) : QString();
    // A member without a password sets one first (a missing password is not
    // an empty one).
    if (vip->vip && vip->vip->password && vip->vip->password->isEmpty() && store->passwordType == 0) {
        const std::optional<QString> digest = co_await ui_.setStorePassword(vipId);
        if (!alive)
            co_return false;
        if (digest) {
            // Setting a password counts as having passed the check. The rerun needs both changes:
            // the digest gets it past the empty-password test, and isPwdChecked past the question
            // itself.
            vip->vip->password = *digest;
            rules.isPwdChecked = true;
            *again = true;
        }
        co_return false;
    }
    if (rules.isPwdChecked)
        co_return true;
    const QString phone = vip->vip ? vip->vip->phone.value_or(QString()) : QString();
    bool passed = false;
    // passwordType 0 asks for the member's password; any other value sends the check by SMS.
    if (store->passwordType != 0) {
        passed = co_await ui_.smsCheck(phone, kSmsTitle);
    } else {
        const std::optional<bool> answer = co_await ui_.validStorePassword(vipId, phone);
        // A dialog closed without an answer counts as a wrong password, so the submit ends and the
        // checkout stays open.
        passed = answer.value_or(false);
    }
    if (!alive)
        co_return false;
    if (passed) {
        rules.isPwdChecked = true;
        *again = true;
    }
    co_return false;
}

// Checks the copy against what can be done offline and stores it. Nothing is awaited here, so the
// screen cannot go away in between and is not tested.
QCoro::Task<bool> CheckoutSubmit::offLineSubmitBill(QObject*, CheckoutRules& rules, GoodsBillDto copy)
{
    // The checkout may have opened online: a way that cannot be taken
    // offline is refused rather than kept as paid.
    const bool untakeable = std::any_of(copy.payment.begin(), copy.payment.end(), [](const model::PaymentDto& p) {
        // A line of type 2 or 3 with an amount of 0 pays nothing and does not stand in the way.
        return (p.paywayType == 2 || p.paywayType == 3) && !p.currencyAtypeTotalValue().isZero();
    });
    if (untakeable) {
        ui_.toast(kOfflineWays);
        co_return false;
    }
    if (const auto refused = offlineRefusal(copy, rules.hasMember())) {
        ui_.toast(*refused);
        co_return false;
    }
    QString message;
    if (setCashPaymentFail(rules, copy, &message)) {
        ui_.errorToast(message);
        co_return false;
    }
    // The states are set before storing because the row keeps the bill as it is at that moment.
    copy.postState = QStringLiteral("PROCESS_COMPLETED");
    copy.payState = QStringLiteral("Paied");
    const auto store = settings::SpTool::getStoreInfo();
    copy.storeManagerId = store ? store->ownerId.value_or(QString()) : QString();
    // The profile decides which local database takes the bill, so without one it cannot be stored.
    const QString profileId = settings::SpTool::getLoginUser().profileId.value_or(QString());
    if (profileId.isEmpty()) {
        ui_.toast(kOfflineUser);
        co_return false;
    }
    if (const auto refused = BillPayments::refusal(copy, rules.request().billType)) {
        ui_.errorToast(*refused);
        co_return false;
    }
    // Stored first: only a committed row closes the checkout and starts a
    // new bill; a failed store keeps the checkout open with the reason.
    const backend::Result<qint64> stored = services_.storeOffline(copy, profileId);
    if (!stored.ok()) {
        ui_.errorToast(BillSubmit::kOfflineSaveFailed + stored.error().message);
        co_return false;
    }
    co_return true;
}

// Has the back end check the bill before any money is taken. SUCCESS, or a question the cashier
// answers with going on, leads to checkPay; when that takes no scan payment, the bill goes to
// saveGoodsBill. The other outcomes leave the checkout open.
QCoro::Task<bool> CheckoutSubmit::onLineSubmitBill(QObject* screen, CheckoutRules& rules, GoodsBillDto copy,
                                                  QString storedValue, QString payMoney, Decimal giveScoreMoney)
{
    const core::Alive alive(screen);
    const core::Alive self(this);
    // Set before the JSON is made, since the validation is sent that JSON and not the copy.
    copy.payState = QStringLiteral("UnPay");
    core::Json billMap = copy.toJson();
    QStringList cardIds;
    for (const QString& id : rules.request().cardDetailIds)
        cardIds << id;
    model::BillModel::ValidateExtras extras;
    extras.storedValue = storedValue;
    extras.giveStoredValue = storeTextsOf(copy).giveStoredValue;
    extras.vipAssertsBillDtoBean = rules.request().vipAssertsBillDtoBean;
    const long long scoreDiscount = rules.request().scoreDiscount;
    const std::optional<QString> vipId = memberId(rules);
    auto answer = co_await model::BillModel::validaGoodsBill(screen, billMap, cardIds, payMoney, scoreDiscount, vipId,
                                                            extras);
    if (!alive || !self)
        co_return false;
    if (!answer.ok()) {
        // A reply that cannot be read is not shown by the request layer.
        if (!answer.error().reported)
            ui_.errorToast(answer.error().message);
        co_return false;
    }
    const model::BillSaveResultDto& result = answer.value();
    const QString title = result.message.value_or(QString());
    const std::vector<SaveExceptionEntry> entries = saveExceptionEntries(result);
    // An answer without a result type is treated as INIOVER, which has no case of its own here and
    // so ends in the failure toast.
    switch (result.resultType.value_or(model::BillSaveResultType::INIOVER)) {
    case model::BillSaveResultType::SUCCESS:
        break;
    case model::BillSaveResultType::ERROR: {
        const QString noContent;
        co_await ui_.alert(title, noContent, entries);
        co_return false;
    }
    case model::BillSaveResultType::CONFIRM: {
        // A question about promotions gets its own dialog. Choosing the update ends this submit
        // whatever comes of it, because the bill was priced with the old promotions; choosing to
        // go on leads to the payment below.
        if (title.contains(kPromotionCheck)) {
            const bool update = co_await ui_.confirmUpdatePromotion(title);
            if (!alive || !self)
                co_return false;
            if (update) {
                const bool synced = co_await ui_.updatePromotions();
                if (!alive || !self)
                    co_return false;
                // The sale page is told to refresh its goods before the checkout closes. After an
                // update that did not finish cleanly the checkout stays open.
                if (synced) {
                    SaleEventBus::fire(QStringLiteral("updateGoodsDetail"));
                    if (dismiss)
                        dismiss();
                }
                co_return false;
            }
        } else {
            const bool go = co_await ui_.confirmContinue(title, entries);
            if (!alive || !self || !go)
                co_return false;
        }
        // A value means that scan pay took over and its result is final, while none leaves the
        // saving to this method.
        const std::optional<bool> taken = co_await checkPay(screen, rules, copy, giveScoreMoney);
        if (!alive || !self)
            co_return false;
        if (taken)
            co_return *taken;
        // Tells the back end that the cashier has answered its question. The scan payment above
        // does not need this line, because payAndSaveGoods sets the mark itself.
        copy.confirm = true;
        co_return co_await saveGoodsBill(screen, rules, std::move(copy), giveScoreMoney);
    }
    default:
        ui_.errorToast(result.failureMessage());
        co_return false;
    }
    const std::optional<bool> taken = co_await checkPay(screen, rules, copy, giveScoreMoney);
    if (!alive || !self)
        co_return false;
    if (taken)
        co_return *taken;
    co_return co_await saveGoodsBill(screen, rules, std::move(copy), giveScoreMoney);
}

// Does nothing when printing is switched off in the checkout. It takes its own copy of the bill,
// so the caller's stays usable afterwards.
QCoro::Task<void> CheckoutSubmit::printBill(QObject* screen, CheckoutRules& rules, GoodsBillDto copy)
{
    if (!rules.isPrint)
        co_return;
    // Read while the copy is still whole, as it is moved into the print call below.
    const StoreTexts texts = storeTextsOf(copy);
    devices::BillPrintJob::Options options;
    options.storedValue = Decimal::parseOr0(texts.storedValue);
    options.giveStoredValue = Decimal::parseOr0(texts.giveStoredValue.value_or(QStringLiteral("0")));
    const auto& vip = rules.request().vipInfo;
    options.vipStore = vip && vip->ssVipAsserts ? vip->ssVipAsserts->totalDecimal() : kZero;
    co_await services_.print(screen, rules.request().billType, std::move(copy), options);
}

// Saves a bill without a scan payment. The checks come first, then the flight record, then the
// request, so a refused bill leaves no open record behind. When the back end asks a question and
// the cashier goes on, the whole method runs again with confirm set and begins a new record.
QCoro::Task<bool> CheckoutSubmit::saveGoodsBill(QObject* screen, CheckoutRules& rules, GoodsBillDto copy,
                                               Decimal giveScoreMoney)
{
    const core::Alive alive(screen);
    const core::Alive self(this);
    const BillType kind = rules.request().billType;
    copy.postState = QStringLiteral("PROCESS_COMPLETED");
    copy.payState = QStringLiteral("Paied");
    // The figures are worked out again before the cash record and the sent bill are taken from the
    // copy.
    pricing::BillTool::reCalcStatistic(copy, kind);
    QString message;
    if (setCashPaymentFail(rules, copy, &message)) {
        ui_.errorToast(message);
        co_return false;
    }
    const StoreTexts texts = storeTextsOf(copy);
    model::BillModel::SaveExtras extras;
    extras.storedValue = texts.storedValue;
    extras.giveStoredValue = texts.giveStoredValue;
    extras.vipAssertsBillDtoBean = rules.request().vipAssertsBillDtoBean;
    extras.scoreDiscount = rules.request().scoreDiscount;
    extras.printTimes = rules.isPrint ? settings::SpTool::getSetting().printPaperCount : 0;
    // The score money is brought to the places used for totals before it is sent.
    extras.giveScoreMoney = Decimal::parseOr0(pricing::DecimalDisplayHelper::getTotalFixed(giveScoreMoney));
    QStringList cardIds;
    for (const QString& id : rules.request().cardDetailIds)
        cardIds << id;
    extras.cardDetailIds = cardIds;
    if (const auto refused = BillPayments::refusal(copy, kind)) {
        ui_.errorToast(*refused);
        co_return false;
    }
    // The record and the request both get this one bill, so what is looked up later is what was
    // sent. The copy is free to change once the answer is in.
    const GoodsBillDto sent = copy;
    const model::PaySaveBillEnum mode = model::PaySaveBillEnum::COMMON;
    // On record before it goes, cash included: a till that goes down before
    // the answer finds out at its next start whether the bill was saved.
    if (const auto recorded = flight_.begin(sent, mode, core::Json::object()); !recorded) {
        ui_.errorToast(ScanPay::kNotRecorded + recorded.error().message);
        co_return false;
    }
    auto answer = co_await model::BillModel::saveGoodsBill(screen, sent, mode, extras);
    if (!alive || !self)
        co_return false;
    if (!answer.ok()) {
        // The back end's refusal saved nothing; without an answer the bill's
        // fate is not known, and the next try looks it up first.
        const auto& reply = answer.error().reply;
        if (reply && reply->status == 200)
            flight_.end(localdb::FlightState::Failed, QStringLiteral("refused: ") + answer.error().message);
        else
            flight_.unknown();
        if (!answer.error().reported)
            ui_.errorToast(answer.error().message);
        co_return false;
    }
    const model::PayResult& payResult = answer.value();
    const std::optional<model::BillSaveResultDto> result = payResult.resultDTO;
    const QString title = result ? result->message.value_or(QString()) : QString();
    const std::vector<SaveExceptionEntry> entries = result ? saveExceptionEntries(*result) : std::vector<SaveExceptionEntry>{};
    // An answer without a save result, or without a type, is treated like one that did not save:
    // the record ends as failed and the failure is shown.
    const auto type = result ? result->resultType.value_or(model::BillSaveResultType::INIOVER)
                             : model::BillSaveResultType::INIOVER;
    // Any type but SUCCESS saved nothing, so the record is closed before the cashier is asked or
    // told. A confirmed retry below then starts with a record of its own.
    if (type != model::BillSaveResultType::SUCCESS)
        flight_.end(localdb::FlightState::Failed,
                    QStringLiteral("not saved: %1 %2").arg(model::wireText(type), title));
    switch (type) {
    case model::BillSaveResultType::SUCCESS:
        break;
    case model::BillSaveResultType::ERROR: {
        const QString noContent;
        co_await ui_.alert(title, noContent, entries);
        co_return false;
    }
    case model::BillSaveResultType::CONFIRM: {
        const bool go = co_await ui_.confirmContinue(title, entries);
        if (!alive || !self || !go)
            co_return false;
        copy.confirm = true;
        co_return co_await saveGoodsBill(screen, rules, std::move(copy), giveScoreMoney);
    }
    default:
        ui_.errorToast(result ? result->failureMessage() : model::kSaveFailedMessage);
        co_return false;
    }
    const std::optional<model::PayResult> backFill = payResult;
    // The saved number and code go into the copy and the page's bill before printing, so the
    // receipt shows them.
    backFillBillAfterSubmit(backFill, copy, rules.bill());
    // Only a plain sale updates the points on the copy and becomes the last bill; returns and
    // exchanges leave the remembered code alone.
    if (copy.vchtype == QStringLiteral("SaleBill")) {
        updateInvoiceAndScoreInfo(result, copy, rules.request().vipInfo);
        const QString lastCode = copy.vchcode.value_or(QString());
        co_await settings::SpTool::saveLastVchCode(lastCode);
        if (!alive || !self)
            co_return false;
    }
    co_await printBill(screen, rules, copy);
    if (!alive || !self)
        co_return false;
    // The drawer opens once the bill is saved, and only when cash was taken.
    if (selectedLineOf(rules, PaywayKind::Cash)) {
        co_await services_.openCashBox(screen);
        if (!alive || !self)
            co_return false;
    }
    services_.changeStock(copy);
    // Ended once the cashier has the receipt and the drawer: a crash before
    // leaves it to the next start, which finds the bill saved and says so.
    flight_.end(localdb::FlightState::Saved, QStringLiteral("saved"));
    co_return true;
}

// Takes over when part of the bill is paid by scan. None means there is no such payment and the
// caller saves the bill itself; true means paid and saved; false means the submit is over without
// settling. The trade number is written into the caller's copy, which outlives this call because
// the caller waits for it.
QCoro::Task<std::optional<bool>> CheckoutSubmit::checkPay(QObject* screen, CheckoutRules& rules, GoodsBillDto& copy,
                                                         Decimal giveScoreMoney)
{
    const core::Alive alive(screen);
    const core::Alive self(this);
    if (!selectedLineOf(rules, PaywayKind::Aggregated))
        co_return std::nullopt;
    auto payment = std::find_if(copy.payment.begin(), copy.payment.end(),
                                [](const model::PaymentDto& p) { return p.paywayType == 2; });
    // A scan line without a payment way id or with nothing to pay is left to the ordinary save.
    if (payment == copy.payment.end() || !payment->paywayId || payment->currencyAtypeTotal == QStringLiteral("0"))
        co_return std::nullopt;
    const size_t index = size_t(payment - copy.payment.begin());
    const QString paywayId = *payment->paywayId;
    const QString amount = payment->currencyAtypeTotal;
    // The bill code followed by the time in milliseconds: code 8801 at 1700000000000 gives
    // 88011700000000000. A later attempt for the same bill gets a different number, so its outcome
    // is not mixed up with that of an earlier one.
    const QString outNo = copy.vchcode.value_or(QString()) + QString::number(services_.scan.nowMs());
    const BillType kind = rules.request().billType;
    // On an exchange the sign of the scan line decides, and setPayment gave it that sign from the
    // bill's balance.
    const bool refund = kind == BillType::SaleBackBill
                     || (kind == BillType::SaleChangeBill && payment->currencyAtypeTotalValue() < kZero);
    if (refund) {
        // The provider refunds against the original trade, so the first source payment with a
        // trade number is looked for. Without one nothing is sent.
        auto source = std::find_if(copy.sourcePayment.begin(), copy.sourcePayment.end(), [](const model::PaymentDto& p) {
            return p.outNo && !p.outNo->isEmpty();
        });
        if (source == copy.sourcePayment.end()) {
            ui_.toast(kNoRefundTrade);
            co_return std::optional<bool>(false); // taken over: the checkout stays open
        }
        // The refund goes out without its sign: a line of -25 asks for 25 back. The line in the
        // bill keeps the minus.
        const QString refundAmount = payment->currencyAtypeTotalValue().abs().toQString();
        payInfo = refundPayInfo(refundAmount, *source->outNo, paywayId, outNo);
        copy.payment[index].outNo = outNo;
        const bool settled = co_await payAndSaveGoods(screen, rules, copy, giveScoreMoney);
        co_return settled;
    }
    const std::optional<QString> scanned = co_await ui_.scanPaymentCode();
    if (!alive || !self)
        co_return false;
    // A second code while one is being paid, or a code after the aggregated
    // line was dropped, is ignored; a closed scan ends the submit.
    if (!scanned || scanned->isEmpty() || rules.isPaying || !selectedLineOf(rules, PaywayKind::Aggregated))
        co_return false;
    // Set before anything is sent and cleared again by payAndSaveGoods, on its early refusals as
    // well as after the answer. A new way out added there has to clear it too, or the checkout
    // would take no further code.
    rules.isPaying = true;
    payInfo = salePayInfo(paywayId, amount, cutAtLineBreak(*scanned), outNo);
    // The bill and payInfo carry the same trade number, so the saved payment can be matched with
    // the provider's trade.
    copy.payment[index].outNo = outNo;
    const bool settled = co_await payAndSaveGoods(screen, rules, copy, giveScoreMoney);
    co_return settled;
}

// Sends the bill and its scan payment or refund in one request, then follows the payment's status:
// paid, still pending, or gone wrong. payInfo has to be filled first, which checkPay does.
QCoro::Task<bool> CheckoutSubmit::payAndSaveGoods(QObject* screen, CheckoutRules& rules, GoodsBillDto copy,
                                                 Decimal giveScoreMoney)
{
    const core::Alive alive(screen);
    const core::Alive self(this);
    const BillType kind = rules.request().billType;
    const bool refund = isRefundBill(rules);
    copy.postState = QStringLiteral("PROCESS_COMPLETED");
    // Unlike in saveGoodsBill the bill goes out as unpaid, since the money has not been taken when
    // it is sent.
    copy.payState = QStringLiteral("UnPay");
    pricing::BillTool::reCalcStatistic(copy, kind);
    QString message;
    if (setCashPaymentFail(rules, copy, &message)) {
        rules.isPaying = false;
        ui_.errorToast(message);
        co_return false;
    }
    const StoreTexts texts = storeTextsOf(copy);
    // Sent as already confirmed, because this way of saving has no step that puts a question from
    // the back end to the cashier.
    copy.confirm = true;
    model::BillModel::SaveExtras extras;
    extras.payInfo = payInfo;
    extras.storedValue = texts.storedValue;
    extras.giveStoredValue = texts.giveStoredValue;
    extras.vipAssertsBillDtoBean = rules.request().vipAssertsBillDtoBean;
    extras.scoreDiscount = rules.request().scoreDiscount;
    extras.printTimes = rules.isPrint ? settings::SpTool::getSetting().printPaperCount : 0;
    extras.giveScoreMoney = Decimal::parseOr0(pricing::DecimalDisplayHelper::getTotalFixed(giveScoreMoney));
    QStringList cardIds;
    for (const QString& id : rules.request().cardDetailIds)
        cardIds << id;
    extras.cardDetailIds = cardIds;
    if (const auto refused = BillPayments::refusal(copy, kind)) {
        rules.isPaying = false;
        ui_.errorToast(*refused);
        co_return false;
    }
    const GoodsBillDto sent = copy;
    const model::PaySaveBillEnum mode = refund ? model::PaySaveBillEnum::SCANREFUND : model::PaySaveBillEnum::SCANPAY;
    // On record before it goes (a refund with its own trade number).
    if (const auto recorded = flight_.begin(sent, mode, payInfo); !recorded) {
        rules.isPaying = false;
        ui_.errorToast(ScanPay::kNotRecorded + recorded.error().message);
        co_return false;
    }
    auto answer = co_await model::BillModel::saveGoodsBill(screen, sent, mode, extras);
    if (!alive || !self)
        co_return false;
    rules.isPaying = false;
    if (!answer.ok()) {
        // The body of a refused save may still carry the save's outcome.
        const checkout::PaymentResult::FailedSave failed = checkout::PaymentResult::readFailedSave(answer.error());
        if (!failed.unreadableData.isEmpty())
            services_.scan.log(QStringLiteral("unreadable pay answer: ") + failed.unreadableData);
        // Even a failed answer may carry the saved bill's number and code. They are taken over
        // before the next step, so that polling and the dialog work with a bill that has them.
        backFillBillAfterSubmit(failed.carried, copy, rules.bill());
        flight_.unknown();
        if (!failed.answered) {
            // No answer at all (a time-out): the money may have been taken,
            // so the provider is asked about the payment's own trade number.
            co_return co_await pollPending(screen, rules, std::move(copy));
        }
        // The back end answered but the payment's fate is not known, so the cashier is asked. No
        // note of failure is passed along, unlike for a payment known to have failed.
        const FailedScanPayment unknown{failed.message, false, false};
        co_return co_await showErrorInfo(screen, rules, unknown, std::move(copy));
    }
    const std::optional<model::PayResult> result = answer.value();
    backFillBillAfterSubmit(result, copy, rules.bill());
    // A refund leaves the points on the copy untouched, but a sale bill is remembered as the last
    // one either way.
    if (copy.vchtype == QStringLiteral("SaleBill")) {
        if (!refund)
            updateInvoiceAndScoreInfo(result->resultDTO, copy, rules.request().vipInfo);
        const QString lastCode = copy.vchcode.value_or(QString());
        co_await settings::SpTool::saveLastVchCode(lastCode);
        if (!alive || !self)
            co_return false;
    }
    const QString shown = checkout::PaymentResult::failureText(*result);
    switch (checkout::PaymentResult::outcomeOf(result->status)) {
    case checkout::PayOutcome::Paid:
        co_return co_await paid(screen, rules, std::move(copy), refund);
    case checkout::PayOutcome::Pending:
        flight_.unknown();
        co_return co_await pollPending(screen, rules, std::move(copy));
    case checkout::PayOutcome::Cancelled:
    case checkout::PayOutcome::Failed:
        break;
    }
    // Cancelled and failed payments share the rest of the way; the dialog is merely told which of
    // the two it was. Passing a note lets showErrorInfo close the record as failed.
    const bool cancelled = checkout::PaymentResult::outcomeOf(result->status) == checkout::PayOutcome::Cancelled;
    const FailedScanPayment failed{shown, cancelled, true};
    co_return co_await showErrorInfo(screen, rules, failed, std::move(copy),
                                     QStringLiteral("did not go through: ") + shown);
}

// Asks about a payment without a final status until the poller gives an answer, then goes the same
// ways as payAndSaveGoods. It reads the trade from payInfo, so payInfo must still be that of the
// payment just sent.
QCoro::Task<bool> CheckoutSubmit::pollPending(QObject* screen, CheckoutRules& rules, GoodsBillDto copy)
{
    const core::Alive alive(screen);
    const core::Alive self(this);
    // A refund is asked about by its own number: the sale it refunds is paid
    // whatever became of the refund.
    const bool refund = isRefundBill(rules);
    const QString outNo = core::qstr(payInfo.value(refund ? "refundOutNo" : "outNo", std::string()));
    const QString paywayId = core::qstr(payInfo.value("paywayId", std::string()));
    // Set again while waiting, because payAndSaveGoods cleared it when its own request ended. A
    // second code stays ignored meanwhile.
    rules.isPaying = true;
    const checkout::PendingPaymentPoller::Answer answer =
        co_await poller_->poll(&ui_, outNo, paywayId, copy.toJson(),
                               refund ? checkout::PayDirection::Refund : checkout::PayDirection::Payment);
    if (!alive || !self)
        co_return false;
    rules.isPaying = false;
    switch (answer.outcome()) {
    case checkout::PayOutcome::Paid:
        co_return co_await paid(screen, rules, std::move(copy), refund);
    case checkout::PayOutcome::Cancelled:
    case checkout::PayOutcome::Failed: {
        const bool cancelled = answer.outcome() == checkout::PayOutcome::Cancelled;
        const FailedScanPayment failed{checkout::PaymentResult::failureText(*answer.last), cancelled, true};
        co_return co_await showErrorInfo(screen, rules, failed, std::move(copy),
                                         QStringLiteral("did not go through after waiting: ") + failed.message);
    }
    case checkout::PayOutcome::Pending:
        break;
    }
    // Still pending, or never answered: the money may yet arrive, so the
    // saved bill is kept on "取消" and the record stays open: no other
    // payment is taken for this bill until it is resolved.
    const bool told = answer.last && answer.last->tradeResult;
    const FailedScanPayment unknown{told ? answer.last->tradeResult->error_msg : QString(), false, false,
                                    answer.backEndSaid};
    co_return co_await showErrorInfo(screen, rules, unknown, std::move(copy));
}

// The common end of a scan payment, whether the first answer said so or the polling did. The
// record is ended after printing, so a till that goes down in between still finds the bill at its
// next start.
QCoro::Task<bool> CheckoutSubmit::paid(QObject* screen, CheckoutRules& rules, GoodsBillDto copy, bool refund)
{
    const core::Alive alive(screen);
    const core::Alive self(this);
    co_await printBill(screen, rules, copy);
    if (!alive || !self)
        co_return false;
    flight_.end(localdb::FlightState::Saved, refund ? QStringLiteral("refunded") : QStringLiteral("paid"));
    ui_.toast(refund ? QStringLiteral("退款成功") : QStringLiteral("支付成功"));
    services_.scan.sound(true);
    co_return true;
}

// Lets the cashier decide about a payment that did not go through. Received settles the bill as if
// it had been paid; otherwise the checkout stays open, and the record is closed only if failedNote
// says the payment really failed.
QCoro::Task<bool> CheckoutSubmit::showErrorInfo(QObject* screen, CheckoutRules& rules, FailedScanPayment failed,
                                               GoodsBillDto copy, QString failedNote)
{
    const core::Alive alive(screen);
    const core::Alive self(this);
    rules.isPaying = false;
    const FailedPaymentEnd end = co_await askAboutFailedPayment(screen, ui_, services_.scan, failed, copy);
    // Only this object is tested at first: the record belongs to it and can still be closed when
    // the screen has gone. The screen matters further down, for printing.
    if (!self)
        co_return false;
    if (end != FailedPaymentEnd::Received) {
        if (!failedNote.isEmpty())
            flight_.end(localdb::FlightState::Failed, failedNote);
        co_return false;
    }
    if (!alive)
        co_return false;
    // Ended before printing, so that the cashier's decision is on record even if the screen goes
    // away while the receipt prints.
    flight_.end(localdb::FlightState::Saved, QStringLiteral("marked received by hand"));
    co_await printBill(screen, rules, copy);
    if (!alive || !self)
        co_return false;
    ui_.toast(QStringLiteral("支付成功"));
    services_.scan.sound(true);
    co_return true;
}

// ---- the opener

CheckoutDialogOpener::CheckoutDialogOpener(QWidget* context, SubmitUi* page, CheckoutServices services)
    : context_(context), page_(page), services_(std::move(services))
{
}

// Translates between the two request types, where scoreNum becomes scoreDiscount and usedCouponIds
// becomes cardDetailIds. The bill is passed as a plain pointer, so the caller has to keep the
// shared one for as long as the dialog is open.
checkout::CheckoutRequest CheckoutDialogOpener::checkoutRequestOf(const CheckoutRequest& request)
{
    checkout::CheckoutRequest r;
    r.billType = request.billType;
    r.goodsBill = request.bill.get();
    r.paywayList = request.payways;
    r.scoreConfiguration = request.scoreConfiguration;
    r.vipInfo = request.vip;
    r.scoreDiscount = request.scoreNum;
    r.cardDetailIds = request.usedCouponIds;
    r.vipAssertsBillDtoBean = request.vipAssertsBill;
    r.backGoodsBillList = request.backGoodsBillList;
    return r;
}

namespace {

// The screen of an open checkout: every dialog of the submit opens over the
// checkout itself; the page is asked only whether it is shown and for the
// promotion update.
class CheckoutScreenUi : public SubmitUi {
public:
    // `page` belongs to `pageWidget`: once that is gone, so is the page's
    // side, and a save that outlives it asks nothing of it.
    CheckoutScreenUi(SubmitUi* page, QWidget* pageWidget) : page_(page), pageWidget_(pageWidget) {}
    // The checkout dialog, set anew at the start of each submit. It turns null by itself when the
    // dialog is destroyed.
    QPointer<QWidget> over;

    bool pageShown() override
    {
        if (!page_)
            return true;
        // The widget is tested first, so a page that went with it is not called. Without any page
        // the answer is true; with a page that has gone it is false.
        return pageWidget_ && page_->pageShown();
    }
    void toast(const QString& text) override { kit::ZeltoToast::show(over, text); }
    void errorToast(const QString& text) override { kit::ZeltoToast::showError(over, text); }
    QCoro::Task<void> alert(QString title, QString content, std::vector<SaveExceptionEntry> entries) override
    {
        co_await showSaveAlert(over, std::move(title), std::move(content), std::move(entries));
    }
    QCoro::Task<bool> confirmContinue(QString title, std::vector<SaveExceptionEntry> entries) override
    {
        co_return co_await askSaveContinue(over, std::move(title), std::move(entries));
    }
    QCoro::Task<std::optional<QString>> scanPaymentCode() override
    {
        co_return co_await checkout::showScannerDialog(over);
    }
    void showPaymentWaiting(std::function<void()> leave, checkout::PayDirection direction) override
    {
        // The waiting dialog opens over the checkout that is current now, since the checkout is
        // not known yet when this object is made.
        waiting_.setOver(over);
        waiting_.showPaymentWaiting(std::move(leave), direction);
    }
    void hidePaymentWaiting() override { waiting_.hidePaymentWaiting(); }
    void paymentAsked(int times, const QString& backEndSaid) override { waiting_.paymentAsked(times, backEndSaid); }
    QCoro::Task<FailedPayment> paymentFailed(QString title, QString content, QString received) override
    {
        const bool seen =
            co_await checkout::askFailedScanPayment(over, std::move(title), std::move(content), std::move(received));
        co_return seen ? FailedPayment::Received : FailedPayment::Cancel;
    }
    QCoro::Task<bool> confirmPaymentReceived(QString text) override
    {
        co_return co_await checkout::confirmMoneyReceived(over, std::move(text));
    }
    QCoro::Task<ChosenFlight> chooseOpenPayment(std::vector<localdb::PaymentInFlight> open) override
    {
        co_return co_await OpenPaymentsDialog::choose(over, std::move(open));
    }
    QCoro::Task<bool> confirmFlightChoice(QString text) override
    {
        co_return co_await checkout::confirmMoneyReceived(over, std::move(text));
    }
    QCoro::Task<bool> tellBillSaved(QString text) override { co_return co_await tellBillSavedOver(over, std::move(text)); }
    QCoro::Task<bool> offerBillBack(QString text) override { co_return co_await offerBillBackOver(over, std::move(text)); }
    QCoro::Task<std::optional<QString>> setStorePassword(QString vipId) override
    {
        co_return co_await checkout::StorePayDialog::showStorePageSet(over, std::move(vipId));
    }
    QCoro::Task<std::optional<bool>> validStorePassword(QString vipId, QString phone) override
    {
        co_return co_await checkout::StorePayDialog::showStorePageValid(over, std::move(vipId), std::move(phone));
    }
    QCoro::Task<bool> smsCheck(QString phone, QString title) override
    {
        const std::optional<QString> shownTitle = title;
        co_return co_await checkout::SMSDialog::showSMSDialog(over, std::move(phone), shownTitle);
    }
    QCoro::Task<bool> confirmUpdatePromotion(QString title) override
    {
        kit::AlertDialogOptions o;
        o.title = title;
        o.actionLabels = QStringList{QStringLiteral("更新促销"), QStringLiteral("继续")};
        o.dismissOnTouchOutside = false;
        const QVariant chosen = co_await kit::DialogUtil::showAlertDialog(over, o);
        // The buttons count from 0 in the order given above, so 0 is the update. A dialog that
        // gives no valid answer counts as going on without it.
        co_return chosen.isValid() && chosen.toInt() == 0;
    }
    QCoro::Task<bool> updatePromotions() override
    {
        // With the page gone nobody can run the update. The false answer makes the submit end with
        // the checkout left open.
        if (!page_ || !pageWidget_)
            co_return false;
        co_return co_await page_->updatePromotions();
    }

private:
    SubmitUi* page_;
    QPointer<QWidget> pageWidget_;
    checkout::ScreenPaymentWaiting waiting_;
};

// What one open checkout's submit works with. The checkout's rules point
// into `bill`; the dialog's submit step and every submit under way hold
// this, so a save whose answer comes after its page, the page's task or the
// dialog itself went still writes into a bill that exists.
struct OpenCheckout {
    // The order of the members matters. They are destroyed from the last to the first, so the
    // submit goes before the screen it refers to, and the bill goes last.
    std::shared_ptr<model::GoodsBillDto> bill;
    std::unique_ptr<CheckoutScreenUi> ui;
    std::unique_ptr<CheckoutSubmit> submit;
};

// The submit of one open checkout; the objects live as long as the task.
QCoro::Task<bool> runCheckoutSubmit(std::shared_ptr<OpenCheckout> open, QPointer<checkout::CheckoutDialog> dialog)
{
    // The dialog may already have gone when the task starts; then there are no rules to submit.
    if (!dialog)
        co_return false;
    open->ui->over = dialog.data();
    // Holds the dialog alone and not `open`. The submit belongs to `open`, so holding that here
    // would keep the two alive through each other for good.
    open->submit->dismiss = [dialog] {
        if (dialog)
            dialog->dismiss();
    };
    co_return co_await open->submit->submit(dialog.data(), dialog->rules());
}

} // namespace

// Builds the screen and the submit for one checkout, opens the dialog and waits for it to close.
// Without a widget to open over, or without a bill, it answers false and shows nothing.
QCoro::Task<bool> CheckoutDialogOpener::openCheckout(CheckoutRequest request)
{
    if (!context_)
        co_return false;
    if (!request.bill)
        co_return false;
    auto open = std::make_shared<OpenCheckout>();
    open->bill = request.bill;
    open->ui = std::make_unique<CheckoutScreenUi>(page_, context_.data());
    open->submit = std::make_unique<CheckoutSubmit>(*open->ui, services_);
    // The dialog runs this step each time it submits. The step shares `open`, so the screen and
    // the submit are the same for every try, and an open payment record is still known at the next
    // one.
    checkout::CheckoutDialog::Submit step = [open](checkout::CheckoutDialog& dialog) {
        return runCheckoutSubmit(open, QPointer<checkout::CheckoutDialog>(&dialog));
    };
    // Holds a plain pointer to the bill. The request and `open` both keep that bill while this
    // task waits for the dialog.
    const checkout::CheckoutRequest opened = checkoutRequestOf(request);
    const bool settled = co_await checkout::CheckoutDialog::open(context_, opened, step);
    // The SMS countdown ends with the checkout.
    checkout::SmsCountdown::instance().reset();
    co_return settled;
}

} // namespace sale
