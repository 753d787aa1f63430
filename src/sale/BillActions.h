#pragma once

#include "pricing/CouponUtil.h"
#include "sale/SaleBusiness.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace sale {

// The cashier's actions on the bill as a whole: the manual amount off the
// bill, the whole-bill discount, the points and the member's coupons. Each
// stores the choice in the sale core and reruns the part of the preferential
// chain it affects. The dialogs belong to the page; these take their answers.
class BillActions {
public:
    // `gifts` answers the gift choice of a gift coupon (none: no gifts are
    // chosen); `hooks` gets the focus back after a bill-level rerun.
    explicit BillActions(SaleBusiness& sale, pricing::CouponGiftChooser* gifts = nullptr,
                         SalePageHooks* hooks = nullptr);

    // ---- manual amount off the bill ("总额优惠")
    // The board's initial text: 12.50 reads "12.5", 10.0 reads "10".
    QString manualPreferentialText() const;
    // The most the amount may be: the bill's total before it.
    core::Decimal manualPreferentialMaximum() const;
    // A text that is no number clears the amount.
    void onBillPreferentialChange(const QString& text);
    // The bill-level chain with the stored choices, then the statistics.
    void startBillPreferential();

    // ---- whole-bill discount ("整单折扣"), in tenths: 8.5 is 85 %
    static bool billDiscountPermission();
    QString billDiscountText() const;
    // Keeps the typed tenths (10 for a text that is no number), gives the
    // lines the rate tenths / 10 and reprices the whole bill.
    void onBillDiscountChange(const QString& text);

    // ---- points ("积分抵现")
    // The points dialog's confirmation; points are 0 when switched off.
    void onScoreConfirmed(long long points, bool enabled, bool useAll);

    // ---- coupons ("优惠券")
    // The coupon dialog's answer: the cards chosen and the number of cards it
    // listed; none when it was cancelled.
    QCoro::Task<void> onCardDialogAnswer(std::optional<Cards> chosen, std::optional<long long> listed);
    // A new choice of cards: the gift goods of a new gift coupon are chosen
    // (when `chooseGift`), then the smallest rerun the change needs.
    QCoro::Task<void> onCardChanged(Cards cards, bool chooseGift = true);
    // The coupon view dropped the chosen card at `index`: no gift choice.
    QCoro::Task<void> removeCard(size_t index);
    // The coupon button's badge: "", the count, or "9+".
    QString couponCardCount();

    // What the last card change reran, for the page's log and the tests.
    enum class Rerun { none, wholeChain, billLevel, collectOnly };
    Rerun lastRerun = Rerun::none;

    static inline const QString manualPreferentialTitle = QStringLiteral("总额优惠");
    static inline const QString billDiscountTitle = QStringLiteral("整单折扣");
    static inline const QString billDiscountTips = QStringLiteral("说明:整单折扣不执行其他折扣促销");

private:
    SaleBusiness& sale_;
    pricing::CouponGiftChooser* gifts_;
    SalePageHooks* hooks_;
};

} // namespace sale
