#pragma once

#include "sale/BillGifts.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace sale {

class BillActions;
class SaleBusinessPage;

// The member benefits a sale screen opens from its buttons when no opener
// replaces them. Each dialog works on the screen's bill under work; `done`
// runs after a choice changed the bill, while the screen still exists.

// "选择优惠券": the member's coupons of the store; the choice reprices the bill.
QCoro::Task<void> chooseCouponCards(SaleBusinessPage* page, BillActions& actions, std::function<void()> done);
// "积分抵现": the points the bill is paid with.
void chooseScore(SaleBusinessPage* page, BillActions& actions, std::function<void()> done);
// The preferential detail of the bill's lines.
QCoro::Task<void> showPreferentialDetail(SaleBusinessPage* page);
// "总额优惠" and "整单折扣": the amount boards of the bill-level benefits.
void openManualPreferential(SaleBusinessPage* page, BillActions& actions);
void openBillDiscount(SaleBusinessPage* page, BillActions& actions);
// "退货" may start: the user may view sale bills and create returns; the
// refusal text otherwise.
std::optional<QString> saleBackRefusal();
// "打印预结单": a preview receipt of a copy of the bill (nothing without lines).
QCoro::Task<void> printBillPreview(SaleBusinessPage* page);

// "新获得卡券": the coupons granted with the bill, shown over the screen; a
// coupon removed there leaves the screen's bill at once.
class ScreenGiftRights : public GiftRightsView {
public:
    explicit ScreenGiftRights(SaleBusinessPage& page);
    void showGiftRights(std::vector<member::CardCouponCardTemplate> templates, bool rebuildOnChange) override;

private:
    QPointer<SaleBusinessPage> page_;
};

} // namespace sale
