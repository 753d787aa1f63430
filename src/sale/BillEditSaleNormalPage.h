#pragma once

#include "model/item/PtypeListModel.h"
#include "sale/BillEditSaleTable.h"
#include "sale/SaleBusinessPage.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace pricing {
class CouponGiftChooser;
class PromotionGiftChoice;
} // namespace pricing

namespace sale {

class ForwardingOpeners;
class ScreenSubmitUi;

class BillActions;
class BillGifts;
class GiftRightsView;
class BillSubmit;
class CheckoutOpener;
class HeldBill;
class HeldBillOpener;
class SaleHotkeys;
class SaleScanUi;
class SubmitUi;
class ScanPay;
class BillEditSaleNormalPage;

// What the normal sale screen opens in other folders or screens not built
// into it. An opener left empty leaves its button or key without effect.
struct NormalSaleOpeners {
    // The goods and combo choice ("选择商品", the goods choice key): the
    // record chosen, none when it closed without one.
    std::function<QCoro::Task<std::optional<model::PtypeListModel>>(QWidget* context)> selectGoods;
    // Several goods match a scanned code: the cashier picks one.
    std::function<QCoro::Task<std::optional<model::PtypeListModel>>(QWidget* context, QString code,
                                                                   std::vector<model::PtypeListModel> records)>
        chooseGoods;
    // The member search, as a tap on the member box ("点击选择会员").
    std::function<void(BillEditSaleNormalPage&)> selectVip;
    // The member's coupon choice ("优惠券") and the points dialog ("积分抵现").
    std::function<void(BillEditSaleNormalPage&)> showCouponCards;
    std::function<void(BillEditSaleNormalPage&)> showScore;
    // The preferential detail of the lines ("优惠明细 >").
    std::function<void(BillEditSaleNormalPage&)> showPreferentialDetail;
    // The return flow after its rights were checked: the source bill picker
    // and the return screen ("退货").
    std::function<void(BillEditSaleNormalPage&)> saleBack;
    // Keys of the home frame's menu.
    std::function<void(QWidget* context)> openCashBox;
    std::function<void(QWidget* context)> shiftChange;
    std::function<void(QWidget* context)> stockQuery;
    std::function<void(QWidget* context)> channelOrders;
};

// The normal sale screen: the scan field on top keeps the focus (a keyboard
// wedge scanner types a code and Enter), the bill table in the middle, and
// at the bottom the summary, the member box, the benefit buttons and the
// total with the checkout; hold and retrieve, return, clear and reprint sit
// on top. The home frame shows it in its body:
// `new BillEditSaleNormalPage(parent)`.
class BillEditSaleNormalPage : public SaleBusinessPage {
    Q_OBJECT
public:
    explicit BillEditSaleNormalPage(QWidget* parent = nullptr);
    ~BillEditSaleNormalPage() override;

    // The field a scanner types into; it takes the focus back after every
    // change of the bill.
    QLineEdit* scanField() const;

    // The member box: the member panel replaces the "点击选择会员"
    // placeholder (the page takes ownership; nullptr restores it).
    void setMemberPanel(QWidget* panel);
    QWidget* memberPanel() const;

    // The checkout: none leaves the bill on the screen after the checks.
    void setCheckoutOpener(CheckoutOpener* opener);
    // The same, kept by the page.
    void setCheckoutOpener(std::unique_ptr<CheckoutOpener> opener);
    // The held-bill list of "取单": none lists nothing.
    void setHeldBillOpener(HeldBillOpener* opener);
    void setOpeners(NormalSaleOpeners openers);
    const NormalSaleOpeners& openers() const { return openers_; }
    // Who picks the gifts of "选择赠品" (the page keeps it); none: the gift
    // choice dialog over this screen.
    void setGiftChoice(std::unique_ptr<pricing::PromotionGiftChoice> choice);

    // ---- the member's benefits: the dialogs behind "优惠券", "积分抵现" and
    // "新获得卡券" (an opener set for the first two replaces its dialog)
    QCoro::Task<void> showCouponCardDialog();
    void showScoreDialog();
    void showGiftRights();

    // ---- the actions behind the buttons and keys
    // A scanned or typed code onto the bill.
    QCoro::Task<void> doAddGoods(QString code);
    // The goods choice, its record onto the bill.
    QCoro::Task<void> selectGoods();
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
    BillSubmit& submit() { return *submit_; }
    // What closing a bill shows on this screen (toasts and alerts over it).
    SubmitUi& submitUi();
    HeldBill& heldBill() { return *held_; }
    ScanPay& scanPay() { return *scanPay_; }
    BillGifts& gifts() { return *gifts_; }
    SaleHotkeys& hotkeys() { return *hotkeys_; }
    SaleScanUi& scanUi() { return *scanUi_; }

    // ---- what the screen shows (for the home frame and the tests)
    QWidget* topBar() const { return topBar_; }
    BillEditSaleTable* billTable() const { return table_; }
    QLabel* summaryLabel() const { return summary_; }
    QLabel* summaryPreferentialLabel() const { return summaryPreferential_; }
    QAbstractButton* draftButton() const { return draftButton_; }
    // "挂单" with lines, "取单" without.
    QString draftText() const;
    QAbstractButton* giftButton() const { return giftButton_; }
    QAbstractButton* scanPayButton() const { return scanPayButton_; }
    QAbstractButton* couponButton() const { return couponButton_; }
    QLabel* couponBadge() const { return couponBadge_; }
    // The coupons the bill uses, beside the member box (none while it uses none).
    QWidget* couponView() const { return couponView_; }
    // "新获得卡券": shown with a member and coupons granted with the bill.
    QAbstractButton* giftRightsButton() const { return giftRightsButton_; }
    QAbstractButton* scoreButton() const { return scoreButton_; }
    QAbstractButton* billDiscountButton() const { return billDiscountButton_; }
    QAbstractButton* manualPreferentialButton() const { return manualPreferentialButton_; }
    QAbstractButton* totalButton() const { return totalButton_; }
    QLabel* totalLabel() const { return totalAmount_; }
    // The whole summary row as one text.
    QString summaryText() const;

    // SalePageHooks
    void rebuild() override;
    QCoro::Task<bool> confirm(QString message) override;

    // Whether the keys may reach the screen: shown, no dialog or other page
    // above it.
    bool isCurrentScreen() const;

    static inline const QString noSaleRightText = QStringLiteral("此账号没有开单权限");
    static inline const QString scanHint = QStringLiteral("扫描商品条码");
    static inline const QString memberPlaceholderText = QStringLiteral("点击选择会员");

protected:
    std::optional<QCoro::Task<void>> onInitState() override;
    QString getActionBarTitle() override { return QStringLiteral("开单"); }
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;
    void showEvent(QShowEvent* event) override;

private:

    QWidget* buildSearch();
    QWidget* buildVipBottom();
    QWidget* buildMemberPlaceholder();
    void showToast(const QString& text);
    bool hasLines();

    NormalSaleOpeners openers_;
    std::unique_ptr<ScreenSubmitUi> submitUi_;
    std::unique_ptr<ForwardingOpeners> forward_;
    std::unique_ptr<CheckoutOpener> ownedCheckout_;
    std::unique_ptr<SaleScanUi> scanUi_;
    std::unique_ptr<pricing::PromotionGiftChoice> giftChoice_;
    std::unique_ptr<pricing::CouponGiftChooser> couponGifts_;
    std::unique_ptr<GiftRightsView> giftRightsView_;
    std::unique_ptr<BillActions> actions_;
    std::unique_ptr<HeldBill> held_;
    std::unique_ptr<BillGifts> gifts_;
    BillSubmit* submit_ = nullptr;
    ScanPay* scanPay_ = nullptr;
    SaleHotkeys* hotkeys_ = nullptr;
    bool hasSaleRight_ = false;

    QLineEdit* scanField_ = nullptr;
    QPointer<QWidget> topBar_;
    QPointer<QWidget> bottom_;
    QPointer<BillEditSaleTable> table_;
    QPointer<QLabel> summary_;
    QPointer<QLabel> summaryPreferential_;
    QPointer<QAbstractButton> draftButton_;
    QPointer<QLabel> draftCaption_;
    QPointer<QAbstractButton> giftButton_;
    QPointer<QLabel> giftCaption_;
    QPointer<QAbstractButton> scanPayButton_;
    QPointer<QWidget> scanPayGap_;
    QPointer<QAbstractButton> couponButton_;
    QPointer<QLabel> couponBadge_;
    QPointer<QWidget> couponGap_;
    QPointer<QHBoxLayout> couponSlot_;
    QPointer<QWidget> couponView_;
    QPointer<QAbstractButton> giftRightsButton_;
    QPointer<QAbstractButton> scoreButton_;
    QPointer<QWidget> scoreGap_;
    QPointer<QAbstractButton> billDiscountButton_;
    QPointer<QAbstractButton> manualPreferentialButton_;
    QPointer<QAbstractButton> totalButton_;
    QPointer<QLabel> totalAmount_;
    QPointer<QHBoxLayout> memberSlot_;
    QPointer<QWidget> memberPanel_;
    QPointer<QWidget> memberPlaceholder_;
};

// The name the other screens use for it.
using NormalSalePage = BillEditSaleNormalPage;

} // namespace sale
