#pragma once

#include "model/item/PtypeListModel.h"
#include "sale/BillEditSaleTable.h"
#include "sale/SellingScreenFrame.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace kit {
class ScannerKeys;
}

namespace sale {

class BillEditSaleNormalPage;

// What the normal sale screen opens in other folders or screens not built
// into it: the openers of every selling screen, handed this screen, and the
// goods choice its scan field offers. An opener left empty leaves its button
// or key without effect.
struct NormalSaleOpeners : SellingOpeners<BillEditSaleNormalPage> {
    // The goods and combo choice ("选择商品", the goods choice key): the
    // record chosen, none when it closed without one.
    std::function<QCoro::Task<std::optional<model::PtypeListModel>>(QWidget* context)> selectGoods;
    // Several goods match a scanned code: the cashier picks one.
    std::function<QCoro::Task<std::optional<model::PtypeListModel>>(QWidget* context, QString code,
                                                                   std::vector<model::PtypeListModel> records)>
        chooseGoods;
};

// The normal sale screen: the scan field on top keeps the focus (a keyboard
// wedge scanner types a code and Enter), the bill table in the middle, and
// at the bottom the summary, the member box, the benefit buttons and the
// total with the checkout; hold and retrieve, return, clear and reprint sit
// on top. What it does with the bill is its frame's (SellingScreenFrame);
// this is its body. The home frame shows it in its body:
// `new BillEditSaleNormalPage(parent)`.
class BillEditSaleNormalPage : public SellingScreenFrame {
    Q_OBJECT
public:
    explicit BillEditSaleNormalPage(QWidget* parent = nullptr);
    ~BillEditSaleNormalPage() override;

    // The field a scanner types into; it takes the focus back after every
    // change of the bill.
    QLineEdit* scanField() const;

    void setOpeners(NormalSaleOpeners openers);
    const NormalSaleOpeners& openers() const { return openers_; }

    // A scanned or typed code onto the bill.
    QCoro::Task<void> doAddGoods(QString code);
    // The goods choice, its record onto the bill.
    QCoro::Task<void> selectGoods();

    // ---- what the screen shows (for the home frame and the tests)
    QWidget* topBar() const { return topBar_; }
    BillEditSaleTable* billTable() const { return table_; }
    QLabel* summaryLabel() const { return summary_; }
    QLabel* summaryPreferentialLabel() const { return summaryPreferential_; }
    QAbstractButton* draftButton() const { return draftButton_; }
    QAbstractButton* giftButton() const { return buttons.gift; }
    QAbstractButton* scanPayButton() const { return buttons.scanPay; }
    QAbstractButton* couponButton() const { return buttons.coupon; }
    QLabel* couponBadge() const { return buttons.couponBadge; }
    // The coupons the bill uses, beside the member box (none while it uses none).
    QWidget* couponView() const { return couponView_; }
    // "新获得卡券": shown with a member and coupons granted with the bill.
    QAbstractButton* giftRightsButton() const { return giftRightsButton_; }
    QAbstractButton* scoreButton() const { return buttons.score; }
    QAbstractButton* billDiscountButton() const { return buttons.billDiscount; }
    QAbstractButton* manualPreferentialButton() const { return buttons.manualPreferential; }
    QAbstractButton* totalButton() const { return totalButton_; }
    QLabel* totalLabel() const { return totalAmount_; }
    // The whole summary row as one text.
    QString summaryText() const;

    static inline const QString scanHint = QStringLiteral("扫描商品条码");

protected:
    QString getActionBarTitle() override { return QStringLiteral("开单"); }
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;
    void rebuildBody() override;

private:
    QWidget* buildSearch();
    QWidget* buildVipBottom();

    NormalSaleOpeners openers_;

    QLineEdit* scanField_ = nullptr;
    kit::ScannerKeys* scannerKeys_ = nullptr;
    QPointer<QWidget> topBar_;
    QPointer<QWidget> bottom_;
    QPointer<BillEditSaleTable> table_;
    QPointer<QLabel> summary_;
    QPointer<QLabel> summaryPreferential_;
    QPointer<QAbstractButton> draftButton_;
    QPointer<QHBoxLayout> couponSlot_;
    QPointer<QWidget> couponView_;
    QPointer<QAbstractButton> giftRightsButton_;
    QPointer<QAbstractButton> totalButton_;
    QPointer<QLabel> totalAmount_;
};

// The name the other screens use for it.
using NormalSalePage = BillEditSaleNormalPage;

} // namespace sale
