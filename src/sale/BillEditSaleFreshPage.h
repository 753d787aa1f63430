#pragma once

#include "goods/BillGoodsAndKeyboardWidget.h"
#include "model/item/PtypeListModel.h"
#include "sale/BillEditSaleFreshTable.h"
#include "sale/SaleBusinessPage.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
#include <QLabel>
class QHBoxLayout;

namespace devices {
class ScaleController;
}
namespace pricing {
class CouponGiftChooser;
class PromotionGiftChoice;
}

namespace sale {

class ForwardingOpeners;
class ScreenSubmitUi;

class BillActions;
class BillGifts;
class GiftRightsView;
class BillSubmit;
class CheckoutOpener;
class SubmitUi;
class HeldBill;
class HeldBillOpener;
class SaleHotkeys;
class SaleScanUi;
class ScanPay;

// What the weighed-goods screen opens in other folders or screens. An
// opener left empty leaves its button without effect.
struct FreshSaleOpeners {
    std::function<void(SaleBusinessPage&)> selectVip;
    std::function<void(SaleBusinessPage&)> showCouponCards;
    std::function<void(SaleBusinessPage&)> showScore;
    std::function<void(SaleBusinessPage&)> showPreferentialDetail;
    // The return flow after its rights were checked ("退货").
    std::function<void(SaleBusinessPage&)> saleBack;
    std::function<void(QWidget* context)> openCashBox;
    std::function<void(QWidget* context)> shiftChange;
    std::function<void(QWidget* context)> stockQuery;
    std::function<void(QWidget* context)> channelOrders;
};

// The sale screen of shops that sell by weight: goods are picked on the goods
// panel at the right instead of scanned, the scale panel shows the weight,
// and every picked goods that is not part of a combo is weighed into its
// quantity before it goes on the bill. The bill's cards, the member and the
// totals sit at the left with the button panel beside them. The home frame
// shows it as its body for the scan-and-select page kind:
// `new BillEditSaleFreshPage(parent)`.
class BillEditSaleFreshPage : public SaleBusinessPage {
    Q_OBJECT
public:
    // Sets a picked line's quantity from the scale (ScaleTool by default).
    using Weighing = std::function<void(model::GoodsDetailDto& line)>;

    explicit BillEditSaleFreshPage(QWidget* parent = nullptr);
    ~BillEditSaleFreshPage() override;

    devices::ScaleController* scaleController() const { return scale_; }
    void setWeighing(Weighing weighing);
    void setOpeners(FreshSaleOpeners openers);
    void setCheckoutOpener(CheckoutOpener* opener);
    // The same, kept by the screen.
    void setCheckoutOpener(std::unique_ptr<CheckoutOpener> opener);
    void setHeldBillOpener(HeldBillOpener* opener);
    // Who picks the gifts of "选择赠品" (the screen keeps it); none: the gift
    // choice dialog over this screen.
    void setGiftChoice(std::unique_ptr<pricing::PromotionGiftChoice> choice);
    // The member box: the member panel replaces the "点击选择会员"
    // placeholder (the page takes ownership; nullptr restores it).
    void setMemberPanel(QWidget* panel);
    // What the checkout opener asks of the screen.
    SubmitUi& submitUi();

    // A goods record picked on the goods panel onto the bill.
    QCoro::Task<void> onGoodsSelected(model::PtypeListModel record);
    void doDraft();
    void doClear();
    void doBeforeBill();
    void doSubmit();
    void doSaleBack();
    void quickScanPay();
    void showManualPreferentialDialog();
    void showBillDiscountDialog();
    void printPreview();

    BillSubmit& submit() { return *submit_; }
    HeldBill& heldBill() { return *held_; }
    BillGifts& gifts() { return *gifts_; }
    SaleScanUi& scanUi() { return *scanUi_; }
    ScanPay& scanPay() { return *scanPay_; }

    // ---- what the screen shows (for the home frame and the tests)
    goods::BillGoodsAndKeyboardWidget* goodsPanel() const { return goodsPanel_; }
    BillEditSaleFreshTable* billTable() const { return table_; }
    QWidget* scalePanel() const { return scalePanel_; }
    QLabel* weightLabel() const { return weight_; }
    QLabel* scaleStateLabel() const { return scaleState_; }
    QLabel* weightStateLabel() const { return weightState_; }
    QString draftText() const;
    QAbstractButton* button(const QString& text) const;
    QLabel* preferentialLabel() const { return preferential_; }
    QLabel* totalLabel() const { return total_; }

    // SalePageHooks
    void rebuild() override;
    QCoro::Task<bool> confirm(QString message) override;

    bool isCurrentScreen() const;

    static inline const QString noSaleRightText = QStringLiteral("此账号没有开单权限");
    static inline const QString memberPlaceholderText = QStringLiteral("点击选择会员");

protected:
    std::optional<QCoro::Task<void>> onInitState() override;
    QString getActionBarTitle() override { return QStringLiteral("开单"); }
    int getLeftFlex() override { return 11; }
    int getRightFlex() override { return 9; }
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;
    void showEvent(QShowEvent* event) override;

private:

    QWidget* buildScalePanel();
    QWidget* buildButtons();
    QWidget* buildMemberBox();
    QWidget* buildLeftBottom();
    void showScale();
    void showToast(const QString& text);
    bool hasLines();

    FreshSaleOpeners openers_;
    Weighing weighing_;
    devices::ScaleController* scale_ = nullptr;
    std::unique_ptr<ScreenSubmitUi> submitUi_;
    std::unique_ptr<CheckoutOpener> ownedCheckout_;
    std::unique_ptr<ForwardingOpeners> forward_;
    std::unique_ptr<SaleScanUi> scanUi_;
    std::unique_ptr<pricing::PromotionGiftChoice> giftChoice_;
    std::unique_ptr<pricing::CouponGiftChooser> couponGifts_;
    std::unique_ptr<BillActions> actions_;
    std::unique_ptr<HeldBill> held_;
    std::unique_ptr<BillGifts> gifts_;
    std::unique_ptr<GiftRightsView> giftRightsView_;
    BillSubmit* submit_ = nullptr;
    ScanPay* scanPay_ = nullptr;
    SaleHotkeys* hotkeys_ = nullptr;
    bool hasSaleRight_ = false;
    bool openFreshWight_ = false;
    bool searchByPtype_ = false;

    QPointer<goods::BillGoodsAndKeyboardWidget> goodsPanel_;
    QPointer<BillEditSaleFreshTable> table_;
    QPointer<QWidget> scalePanel_;
    QPointer<QLabel> weight_;
    QPointer<QLabel> scaleState_;
    QPointer<QLabel> weightState_;
    QPointer<QLabel> scaleLight_;
    QPointer<QLabel> weightLight_;
    QPointer<QLabel> preferential_;
    QPointer<QLabel> total_;
    QPointer<QLabel> couponBadge_;
    QPointer<QLabel> draftCaption_;
    QPointer<QWidget> buttons_;
    QPointer<QHBoxLayout> memberSlot_;
    QPointer<QWidget> memberPanel_;
    QPointer<QWidget> memberPlaceholder_;
};

} // namespace sale
