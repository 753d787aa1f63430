#pragma once

#include "core/Decimal.h"
#include "model/enums/BillEnums.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/order/OrderBillList.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace sale {

// What a return or exchange gives back to the member's stored value: the
// stored value and the gift stored value, as the two lines of the member
// asset change bill that the checkout sends with the bill.
class VipGiveBack {
public:
    struct Result {
        bool wholeReturn = true;
        model::VipAssertsBillDtoBean vipAssertsBill;
        core::Decimal stored; // what the stored-value line gives back
        core::Decimal gift;   // what the gift line gives back
    };

    // The return's give-back. Sets the bill's lastSaleBackBill and the
    // returned lines' gift shares ("giftStore").
    static Result forReturn(model::GoodsBillDto& bill, const model::BillSaleBillDetailDto& sold,
                            const core::Decimal& storedValueScale);
    // The exchange's give-back: as a return while the store refunds
    // (sumPosTotal below 0), nothing while the customer pays; the gift share
    // of the goods coming back that the member does not get back goes onto
    // the new goods.
    static Result forExchange(model::GoodsBillDto& bill, const model::BillSaleBillDetailDto& sold,
                              const core::Decimal& storedValueScale, const core::Decimal& sumPosTotal);
    // The last exchange of a sold bill gives back what earlier bills left of
    // the sale's stored value and gift stored value (not past an earlier
    // exchange).
    static void handleLastBack(const model::GoodsBillDto& bill, const model::BillSaleBillDetailDto& sold,
                               core::Decimal& stored, core::Decimal& gift);

    // The line kinds, the amount texts and the memos.
    static inline const QString kStoredTyped = QStringLiteral("1");
    static inline const QString kGiftTyped = QStringLiteral("2");
    static QString amountText(const core::Decimal& amount); // "50", "12.5"
};

// ---- the return screen

// The share of member money (stored value and gift stored value) in what the
// sold bill cost; 0 for a sale without either.
core::Decimal returnStoredValueScale(const model::GoodsBillDto& sold);
// The sold payments as the return shows and refunds them: copies whose
// refundable amount is the amount, a stored-value payment's with the sold
// bill's gift stored value added.
std::vector<model::PaymentDto> returnSourcePayments(const model::GoodsBillDto& sold,
                                                    const core::Decimal& originalGift);
// Whether the sold bill took member money: stored value paid in or its
// gift part. Such a sale can only be taken back through its member.
bool soldWithStoredValue(const model::GoodsBillDto& sold);
// Whether a member found by the sale's phone is the sale's own member: the
// one the sold bill names (any member, when it names none).
bool isSaleMember(const std::optional<QString>& foundId, const model::GoodsBillDto& sold);
// Why the member of a sale paid with stored value cannot be given it back:
// the back end's answer named no member, nobody has the sale's phone any
// more (or the look-up failed), or the member of that phone is another one.
enum class SourceMemberProblem { NotAnswered, NotFound, NotTheSaleMember };
// What the cashier is told, title kStoredValueBackTitle: what happened and
// what to do. Nothing can be refunded from the screen then.
QString sourceMemberWords(SourceMemberProblem problem, const QString& phone);
inline const QString kStoredValueBackTitle = QStringLiteral("无法退回会员储值");
// One entry of the "原单支付方式" panel: the way's name, ":" and the amount.
QString sourcePaymentText(const model::PaymentDto& payment);
// "共计<qty>件，退款金额¥<total> ".
QString returnSummary(const QString& sumQty, const QString& sumPosTotal);

// The checks before a return goes to the checkout; the first refusal's text,
// or none. When the bill's full reduction reaches the subtotal of the lines
// that take part in it, the reduction is dropped from the bill and `alert`
// is set (the screen shows kFullReductionAlert and stops).
std::optional<QString> checkReturnNextStep(model::GoodsBillDto& bill, bool* alert = nullptr);
// A copy of the bill for the checkout: without the in-lines of quantity 0.
model::GoodsBillDto returnSubmitCopy(const model::GoodsBillDto& bill);

inline const QString kNothingToReturn = QStringLiteral("无可退商品");
inline const QString kRefundBelowZero = QStringLiteral("退款必须大于0");
inline const QString kFullReductionAlert =
    QStringLiteral("订单满减优惠金额大于等于参与订单满减商品明细小计，不会执行订单满减，请确认？");

// ---- the exchange screen

// The total button: "收银" while the customer pays (0 or more), else
// "退款"; the amount is "¥" with the absolute value.
struct ExchangeTotalButton {
    QString title;
    QString amount;
};
ExchangeTotalButton exchangeTotalButton(const core::Decimal& sumPosTotal);
// The gift records of a sold bill (preferential type 6) and the sold bill's
// share of member money: (stored value + gift) / (goods + gift).
core::Decimal exchangeStoredValueScale(const model::BillSaleBillDetailDto& sold);
// The store's stored-value account, which names the one stored-value line
// of an exchange.
struct StoredMoneyAccount {
    std::optional<QString> atypeId;
    std::optional<QString> atypeName;
};
// The sold payments an exchange refunds from: a copy of each, nothing yet
// refunded. When the sale had a gift record of some amount, its stored-value
// lines become one line of the store's account holding the stored value paid
// plus the gift (the gift only when the record has an id); a line of 0 is
// left out. Without a known account nothing is merged.
std::vector<model::PaymentDto> exchangeSourcePayments(const model::BillSaleBillDetailDto& sold,
                                                      const StoredMoneyAccount& account);

// ---- the return-source picker

struct PickerWindow {
    QDateTime start; // seven days back, at 00:00:00
    QDateTime end;   // today at 23:59:59
};
PickerWindow pickerWindow(const QDate& today);
inline const QString kPickerTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The refusal of a chosen row for a return (SaleBackBill) or an exchange;
// none when it may be taken. No row: "没有选中单据!".
std::optional<QString> pickerRefusal(const model::OrderBillItem* chosen, model::BillType kind);
// The badges after a row's bill number, as the bill lists show them: marks
// other than a normal bill are badged by their kind ("积分兑换", "充值赠品");
// without such marks the memo names a points exchange or a gift coupon.
struct PickerBadge {
    QString text;
    QString color;
    bool operator==(const PickerBadge&) const = default;
};
std::vector<PickerBadge> pickerBadges(const model::OrderBillItem& row);
// A row's time as the lists show times: local, in kPickerTimeFormat. The
// back end writes its own bills' times in local time without a zone, the
// till's sales carry theirs in UTC with a zone; a text that reads as no time
// is shown as it came.
QString pickerDateText(const std::optional<QString>& billDate);

} // namespace sale
