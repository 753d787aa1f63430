#pragma once

#include "model/order/OrderBillList.h"
#include "sale/BillEditSaleTableSelect.h"
#include "sale/ReturnScreenFrame.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

class QGridLayout;

namespace sale {

// The return screen: the lines of one earlier sale, each at what is still
// returnable, ticked off and on or set to a smaller quantity; the sold bill's
// payment ways; and "退款", which gives the return with the member's
// give-back to the checkout in refund mode. Nothing here reprices a line.
// The sold bill, its member and the submission are the frame's
// (ReturnScreenFrame). Opened for a row the return-source picker gave:
// `new BillEditSaleBackPage(row)`, pushed as a full-screen page.
class BillEditSaleBackPage : public ReturnScreenFrame {
    Q_OBJECT
public:
    explicit BillEditSaleBackPage(model::OrderBillItem source, QWidget* parent = nullptr);

    // Whether the last submission returned every line whole.
    bool wholeReturn() const { return wholeReturn_; }

    BillEditSaleTableSelect* billTable() const { return table_; }
    QLabel* summaryLabel() const { return summary_; }
    QAbstractButton* totalButton() const { return totalButton_; }
    // The "原单支付方式" entries as shown.
    QStringList sourcePaymentTexts() const;

    static inline const QString noRightText = QStringLiteral("此账号没有退货单权限");

protected:
    QString getActionBarTitle() override { return QStringLiteral("退货单"); }
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

    void rebuildBody() override;
    core::Decimal sourceStoredValueScale(const model::GoodsBillDto& sold) const override;
    std::vector<model::PaymentDto> sourcePayments(const model::GoodsBillDto& sold) const override;
    void sourceLoaded() override;
    QCoro::Task<bool> checkBeforeCheckout() override;

private:
    bool wholeReturn_ = true;
    // Without the return right the goods area is a refusal.
    bool hasBackRight_ = false;

    QPointer<BillEditSaleTableSelect> table_;
    QPointer<QLabel> summary_;
    QPointer<QAbstractButton> totalButton_;
    QPointer<QLabel> totalAmount_;
    QPointer<QWidget> payPanel_;
    QPointer<QGridLayout> payGrid_;
};

} // namespace sale
