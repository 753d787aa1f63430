#pragma once

#include "model/item/PtypeListModel.h"
#include "sale/SaleBusinessPage.h"
#include "sale/ScanTool.h"
#include "sale/ScreenSubmission.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;

namespace member {
class VipPanel;
}
namespace pricing {
class CouponGiftChooser;
class PromotionGiftChoice;
} // namespace pricing

namespace sale {

class BillActions;
class BillGifts;
class GiftRightsView;
class HeldBill;
class SaleHotkeys;
class SaleScanUi;
class ScanPay;

// What a selling screen opens in other folders or screens not built into it;
// `Page` is the screen the openers are handed. An opener left empty leaves its
// button or key without effect.
template <class Page>
struct SellingOpeners {
    // The member search, as a tap on the member box ("点击选择会员") or its key.
    std::function<void(Page&)> selectVip;
    // The member's coupon choice ("优惠券") and the points dialog ("积分抵现");
    // set, they replace the screen's own dialogs.
    std::function<void(Page&)> showCouponCards;
    std::function<void(Page&)> showScore;
    // The preferential detail of the lines ("优惠明细 >").
    std::function<void(Page&)> showPreferentialDetail;
    // The return flow after its rights were checked: the source bill picker
    // and the return screen ("退货").
    std::function<void(Page&)> saleBack;
    // Keys of the home frame's menu.
    std::function<void(QWidget* context)> openCashBox;
    std::function<void(QWidget* context)> shiftChange;
    std::function<void(QWidget* context)> stockQuery;
    std::function<void(QWidget* context)> channelOrders;

    // The same openers as the frame calls them, on any selling screen (the
    // screen is a `Page`).
    SellingOpeners<SaleBusinessPage> onFrame() const;
};

// The frame of the screens that sell: the normal screen and the weighed-goods
// screen. It holds what both do with the bill under work: the submission and
// quick scan pay, hold and retrieve ("挂单"/"取单"), clear, the reprint of the
// last bill, the return flow's start, the gift choice and the coupons
// granted with the bill, the member box and the member's benefits (coupons,
// points, "整单折扣", "总额优惠"), the remark, the preview receipt, the
// hotkeys, and the state of the buttons that follow the bill. Each screen
// builds its body (goods table or goods panel and scale) and hands the
// frame the buttons it placed (SellingButtons).
class SellingScreenFrame : public SaleBusinessPage {
    Q_OBJECT
public:
    ~SellingScreenFrame() override;

    // The checkout: none leaves the bill on the screen after the checks.
    void setCheckoutOpener(CheckoutOpener* opener) { submission_.setCheckoutOpener(opener); }
    // The same, kept by the screen.
    void setCheckoutOpener(std::unique_ptr<CheckoutOpener> opener) { submission_.setCheckoutOpener(std::move(opener)); }
    // The held-bill list of "取单": none lists nothing.
    void setHeldBillOpener(HeldBillOpener* opener) { submission_.setHeldBillOpener(opener); }
    // What closing a bill shows on this screen (toasts and alerts over it).
    SubmitUi& submitUi() { return submission_.ui(); }
    // Who picks the gifts of "选择赠品" (the screen keeps it); none: the gift
    // choice dialog over this screen.
    void setGiftChoice(std::unique_ptr<pricing::PromotionGiftChoice> choice);
    // The member box: the member panel replaces the "点击选择会员"
    // placeholder (the page takes ownership; nullptr restores it).
    void setMemberPanel(QWidget* panel);
    QWidget* memberPanel() const { return memberPanel_; }

    // ---- the member's benefits: the dialogs behind "优惠券", "积分抵现" and
    // "新获得卡券" (an opener set for the first two replaces its dialog)
    QCoro::Task<void> showCouponCardDialog();
    void showScoreDialog();
    void showGiftRights();

    // ---- the actions behind the buttons and keys
    // "挂单" with lines, "取单" without.
    void doDraft();
    void doSaveDraft();
    void doGetDraft();
    void doClear();
    void doBeforeBill();
    void doSubmit();
    void doSaleBack();
    void quickScanPay();
    void showManualPreferentialDialog();
    void showBillDiscountDialog();
    void showRemarkDialog();
    // The bill as a preview receipt ("打印预结单"); nothing without lines.
    void printPreview();

    BillActions& billActions() { return *actions_; }
    BillSubmit& submit() { return submission_.submit(); }
    HeldBill& heldBill() { return *held_; }
    ScanPay& scanPay() { return *scanPay_; }
    BillGifts& gifts() { return *gifts_; }
    SaleHotkeys& hotkeys() { return *hotkeys_; }
    SaleScanUi& scanUi() { return *scanUi_; }

    // The caption of the draft button: "挂单" with lines, "取单" without.
    QString draftText() const;

    // SalePageHooks: the member box and the buttons follow the bill, then
    // the screen's body.
    void rebuild() final;
    QCoro::Task<bool> confirm(QString message) override;

    // Whether the keys may reach the screen: shown, no dialog or other page
    // above it.
    bool isCurrentScreen() const;

    static inline const QString noSaleRightText = QStringLiteral("此账号没有开单权限");
    static inline const QString memberPlaceholderText = QStringLiteral("点击选择会员");

protected:
    SellingScreenFrame(SaleScreen screen, QWidget* parent);

    // The buttons whose state follows the bill, where the body placed them
    // (none that a body does not show). A gap beside a button shows with it.
    struct SellingButtons {
        QPointer<QLabel> draftCaption;
        QPointer<QAbstractButton> gift;
        // Red while gifts may be chosen, grey otherwise.
        QPointer<QLabel> giftCaption;
        QPointer<QAbstractButton> scanPay;
        QPointer<QWidget> scanPayGap;
        QPointer<QAbstractButton> coupon;
        QPointer<QWidget> couponGap;
        QPointer<QLabel> couponBadge;
        QPointer<QAbstractButton> score;
        QPointer<QWidget> scoreGap;
        QPointer<QAbstractButton> billDiscount;
        QPointer<QAbstractButton> manualPreferential;
    };
    SellingButtons buttons;

    void setFrameOpeners(SellingOpeners<SaleBusinessPage> openers) { openers_ = std::move(openers); }
    // The keys of the screen; `selectGoods` is the goods choice key's action
    // (none: the screen takes no goods choice key).
    void installHotkeys(std::function<void()> selectGoods);
    // The member panel of a sale: the cashier's choice goes onto the bill.
    // Made after the body was built; the panel is returned for what a
    // screen adds to it.
    member::VipPanel* showSaleMember();
    // The member box's place: the "点击选择会员" placeholder (of
    // `placeholderHeight` design pixels; 0: the layout's) until a panel.
    void buildMemberSlot(QHBoxLayout* slot, double placeholderHeight = 0);

    // The goods lines of a record chosen on a goods choice or panel, for the
    // bill (none when nothing is to be added or the screen ended).
    QCoro::Task<std::optional<GoodsLines>> chosenLines(model::PtypeListModel record);

    // The start: the sale events, the body's own start, the bill's data.
    std::optional<QCoro::Task<void>> onInitState() final;
    virtual void startBody() {}
    virtual void rebuildBody() {}
    void showEvent(QShowEvent* event) override;

    // The selling right: without it the screen shows a refusal.
    bool hasSaleRight() const { return hasSaleRight_; }
    bool hasLines() const;
    void showToast(const QString& text);
    // "选择赠品" of the button: only while the bill's promotions allow gifts.
    void selectGiftFromButton();
    // The gift choice of one promotion's line in the table.
    void selectPromotionGift(const QString& promotionId);
    // The opener, or the screen's own dialog.
    void openCouponCards();
    void openScore();
    void openPreferentialDetail();
    void openMemberSearch();

private:
    SellingOpeners<SaleBusinessPage> openers_;
    // The submission first: what follows holds it.
    ScreenSubmission submission_;
    std::unique_ptr<SaleScanUi> scanUi_;
    std::unique_ptr<pricing::PromotionGiftChoice> giftChoice_;
    std::unique_ptr<pricing::CouponGiftChooser> couponGifts_;
    std::unique_ptr<GiftRightsView> giftRightsView_;
    std::unique_ptr<BillActions> actions_;
    std::unique_ptr<HeldBill> held_;
    std::unique_ptr<BillGifts> gifts_;
    ScanPay* scanPay_ = nullptr;
    SaleHotkeys* hotkeys_ = nullptr;
    bool hasSaleRight_ = false;

    QPointer<QHBoxLayout> memberSlot_;
    QPointer<QWidget> memberPanel_;
    QPointer<QWidget> memberPlaceholder_;
};

template <class Page>
SellingOpeners<SaleBusinessPage> SellingOpeners<Page>::onFrame() const
{
    const auto onPage = [](const std::function<void(Page&)>& opener) -> std::function<void(SaleBusinessPage&)> {
        if (!opener)
            return {};
        return [opener](SaleBusinessPage& page) { opener(static_cast<Page&>(page)); };
    };
    SellingOpeners<SaleBusinessPage> o;
    o.selectVip = onPage(selectVip);
    o.showCouponCards = onPage(showCouponCards);
    o.showScore = onPage(showScore);
    o.showPreferentialDetail = onPage(showPreferentialDetail);
    o.saleBack = onPage(saleBack);
    o.openCashBox = openCashBox;
    o.shiftChange = shiftChange;
    o.stockQuery = stockQuery;
    o.channelOrders = channelOrders;
    return o;
}

} // namespace sale
