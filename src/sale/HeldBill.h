#pragma once

#include "backend/RequestError.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/pay/PayResult.h"
#include "sale/SaleBusiness.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace sale {

class BillSubmit;

// Opens the held-bill list of the bill query; the bill query screen fills it.
class HeldBillOpener {
public:
    virtual ~HeldBillOpener() = default;
    // The held bill the cashier took, or none when the list closed without
    // one. With `crossCashBill` the held bills of every cashier are listed.
    virtual QCoro::Task<std::optional<model::GoodsBillDto>> openHeldBills(bool crossCashBill) = 0;
};

// What holding and retrieving need from around them; the defaults use the
// back end, tests answer them.
struct HeldBillHooks {
    std::function<void(const QString&)> toast;
    // The submission's checks before a bill leaves the till (they show their
    // own message); none accepts every bill. `checkedBy` fills it from the
    // page's submission.
    std::function<QCoro::Task<bool>(SaleBusiness&)> checkNextStep;
    HeldBillOpener* opener = nullptr;
    // The member whose phone is exactly this; none when not found.
    std::function<QCoro::Task<std::optional<Member>>(QObject*, QString phone)> findMember;
    // The member of this id, for a bill taken back that carries its member's
    // id but no phone; none (the default) leaves such a bill without
    // member.
    std::function<QCoro::Task<std::optional<Member>>(QObject*, QString id)> findMemberById;
    // Reads the store prices of the lines again, discounts left as they are
    // (the back end's or the local prices by default); none leaves the prices
    // as held.
    std::function<QCoro::Task<void>(QObject*, std::vector<model::GoodsDetailDto>&)> reloadPrices;
    // Whether the page's bill may be held or replaced now (no payment under
    // way, none of it left in flight); none: always. `backend(submit)` fills
    // it from the page's submission.
    std::function<QCoro::Task<bool>()> clearToSettle;
    // Saves the held form; the plain bill save by default.
    std::function<QCoro::Task<backend::Result<model::PayResult>>(QObject*, model::GoodsBillDto)> save;

    static HeldBillHooks backend();
    // The same, with the checks of the page's submission, which must outlive
    // the hooks.
    static HeldBillHooks backend(BillSubmit& submit);
};

// Holding the bill under work on the back end ("挂单") and taking a held bill
// back ("取单"). The held form is built on a copy: a hold that fails leaves
// the page's bill exactly as it was.
class HeldBill {
public:
    HeldBill(SaleBusiness& sale, HeldBillHooks hooks);

    // The bill-order button: "挂单" with lines, "取单" without.
    QString draftString() const;
    QCoro::Task<void> doDraft();
    // True when the bill was held and a new bill started.
    QCoro::Task<bool> doSaveDraft();
    QCoro::Task<void> doGetDraft();
    QCoro::Task<void> onGetDraftData(model::GoodsBillDto bill);

    // The form a bill is held in: no preferential entries, hints or gift
    // coupons; equal lines merged; gifts without a manual price left out;
    // line memos and promotion marks gone; lines without a manual price back
    // at discount 1, manual ones keeping their price without an entry;
    // unconfirmed, with the member's id.
    static model::GoodsBillDto setDraftInfo(model::GoodsBillDto bill, const std::optional<Member>& member);

    static inline const QString holdText = QStringLiteral("挂单");
    static inline const QString retrieveText = QStringLiteral("取单");
    static inline const QString noHoldRight = QStringLiteral("没有挂单权限");
    static inline const QString noRetrieveRight = QStringLiteral("没有取单权限");
    static inline const QString holdFailed = QStringLiteral("挂单失败");

    // Whether the bill is a held bill as the back end keeps it (taken back
    // from "取单", unpaid under its own code). The back end lists it under
    // "取单" until it is sold under that code or deleted there: clearing the
    // screen leaves it listed, and the cashier is told so (heldStaysListed).
    static bool heldOnBackEnd(const model::GoodsBillDto& bill);
    static inline const QString heldStaysListed =
        QStringLiteral("已清空。该挂单仍保留在“取单”中，如不再需要，请在“取单”中删除");

private:
    void toast(const QString& text) const;

    SaleBusiness& sale_;
    HeldBillHooks hooks_;
};

} // namespace sale
