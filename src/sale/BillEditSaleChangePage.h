#pragma once

#include "core/Decimal.h"
#include "model/item/PtypeListModel.h"
#include "model/order/OrderBillList.h"
#include "sale/BillEditSaleTableSelect.h"
#include "sale/ReturnScreenFrame.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class ScannerKeys;
}

namespace sale {

class SaleScanUi;

// The exchange screen: the goods of one earlier sale coming back (换入, each
// at what is still returnable, ticked off and on as on the return screen)
// and the new goods going out (换出, scanned). The new goods get no member
// price, rights, coupons or promotions; only "总额优惠" and the erase-zero
// apply. The total button reads "退款" while the store pays back and "收银"
// while the customer pays the difference. The sold bill, its member and the
// submission are the frame's (ReturnScreenFrame). Opened for a row the source
// picker gave: `new BillEditSaleChangePage(row)`, pushed as a full-screen page.
class BillEditSaleChangePage : public ReturnScreenFrame {
    Q_OBJECT
public:
    explicit BillEditSaleChangePage(model::OrderBillItem source, QWidget* parent = nullptr);
    ~BillEditSaleChangePage() override;

    // "选择商品": the goods and combo choice for the new goods (also goods
    // without a barcode); the record chosen, none when closed without one.
    std::function<QCoro::Task<std::optional<model::PtypeListModel>>(QWidget* context)> selectGoods;

    // A scanned or typed code onto the new goods.
    QCoro::Task<void> doAddGoods(QString code);
    // "选择商品": the chosen goods onto the new goods.
    QCoro::Task<void> chooseGoods();
    // "总额优惠": the manual amount off the new goods (a text that is no
    // number counts 0).
    void setManualPreferential(const QString& text);

    // The bill's pos total: below 0 while the store pays back.
    core::Decimal sumPosTotalValue() const;

    QLineEdit* scanField() const { return scanField_; }
    QAbstractButton* selectGoodsButton() const { return selectGoodsButton_; }
    BillEditSaleTableSelect* inTable() const { return inTable_; }
    BillEditSaleTable* outTable() const { return outTable_; }
    QAbstractButton* totalButton() const { return totalButton_; }
    QString totalTitle() const;
    QString totalAmount() const;
    QAbstractButton* foldButton() const { return foldButton_; }
    void toggleInDetail();
    bool inDetailExpanded() const { return inDetailExpanded_; }

    static inline const QString noRightText = QStringLiteral("此账号没有换货单权限");
    static inline const QString selectGoodsTitle = QStringLiteral("选择商品");

protected:
    QString getActionBarTitle() override { return QStringLiteral("换货单"); }
    void showEvent(QShowEvent* event) override;
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

    void rebuildBody() override;
    core::Decimal sourceStoredValueScale(const model::GoodsBillDto& sold) const override;
    std::vector<model::PaymentDto> sourcePayments(const model::GoodsBillDto& sold) const override;
    void sourceLoaded() override;
    QCoro::Task<bool> checkBeforeCheckout() override;
    // An answer without ways still goes on to the bill's own checks; the
    // ways must hold one that is not stored value ("支付方式设置有误").
    std::optional<std::vector<settings::StorePayway>> offeredPayways(
        const std::optional<model::PaymentGoodsBillDto>& answer) const override;
    bool paywaysUsable(const std::vector<settings::StorePayway>& offered) override;
    // The member's points rules go along.
    void completeRequest(CheckoutRequest& request) const override;

private:
    // Reprices the new goods (manual amount and erase-zero only) and
    // recomputes the exchange totals; the scan field takes the keyboard
    // unless the change came from a field the cashier is still in.
    void startChangePreferential(bool requestFocus = true);
    void recalc();
    // New goods onto the bill: merged, shown, repriced.
    void addNewGoods(std::vector<model::GoodsDetailDto> lines);

    std::unique_ptr<SaleScanUi> scanUi_;
    bool inDetailExpanded_ = true;
    bool hasRight_ = false;

    QLineEdit* scanField_ = nullptr;
    kit::ScannerKeys* scannerKeys_ = nullptr;
    QPointer<QAbstractButton> selectGoodsButton_;
    QPointer<BillEditSaleTableSelect> inTable_;
    QPointer<BillEditSaleTable> outTable_;
    QPointer<QLabel> inSummary_;
    QPointer<QLabel> outSummary_;
    QPointer<QAbstractButton> foldButton_;
    QPointer<QAbstractButton> totalButton_;
    QPointer<QLabel> totalTitle_;
    QPointer<QLabel> totalAmount_;
};

} // namespace sale
