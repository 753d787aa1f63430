#pragma once

#include "core/Decimal.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/order/OrderBillList.h"
#include "sale/BillEditSaleTableSelect.h"
#include "sale/SaleBusinessPage.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QHBoxLayout;

namespace sale {

class BillSubmit;
class CheckoutOpener;
class ReturnScreenSubmitUi;
class SubmitUi;

// The return screen: the lines of one earlier sale, each at what is still
// returnable, ticked off and on or set to a smaller quantity; the sold bill's
// payment ways; and "退款", which gives the return with the member's
// give-back to the checkout in refund mode. Nothing here reprices a line.
// Opened for a row the return-source picker gave:
// `new BillEditSaleBackPage(row)`, pushed as a full-screen page.
class BillEditSaleBackPage : public SaleBusinessPage {
    Q_OBJECT
public:
    explicit BillEditSaleBackPage(model::OrderBillItem source, QWidget* parent = nullptr);
    ~BillEditSaleBackPage() override;

    // The checkout; without one the bill stays on the screen after the checks.
    void setCheckoutOpener(CheckoutOpener* opener) { checkout_ = opener; }
    // The member of the sale, looked up by its phone (exactly); none leaves
    // the return without a member.
    std::function<QCoro::Task<std::optional<Member>>(QWidget* context, QString phone)> searchVip;
    // The member panel ("无会员" without a member); the page takes ownership
    // (and drops it when the page has no bottom area).
    void setMemberPanel(QWidget* panel);
    // What the return's checkout shows over this screen (its promotion
    // update among it).
    SubmitUi& submitUi();

    // Loads the sold bill and builds the return lines.
    QCoro::Task<void> loadData();
    // "退款": the checks, the give-back, the payment ways, the checkout.
    QCoro::Task<void> submit();
    void doSubmit();

    const model::OrderBillItem& sourceBillItem() const { return source_; }
    const model::BillSaleBillDetailDto& billDetailDto() const { return billDetailDto_; }
    core::Decimal storedValueScale() const { return storedValueScale_; }
    bool wholeReturn() const { return wholeReturn_; }
    const std::optional<model::VipAssertsBillDtoBean>& vipAssertsBill() const { return vipAssertsBill_; }

    BillEditSaleTableSelect* billTable() const { return table_; }
    QLabel* summaryLabel() const { return summary_; }
    QAbstractButton* totalButton() const { return totalButton_; }
    // The "原单支付方式" entries as shown.
    QStringList sourcePaymentTexts() const;
    QWidget* memberPanel() const { return memberPanel_; }

    void rebuild() override;

    static inline const QString memberNoneText = QStringLiteral("无会员");
    static inline const QString noRightText = QStringLiteral("此账号没有退货单权限");

protected:
    std::optional<QCoro::Task<void>> onInitState() override;
    QString getActionBarTitle() override { return QStringLiteral("退货单"); }
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

private:
    void showToast(const QString& text);

    model::OrderBillItem source_;
    model::BillSaleBillDetailDto billDetailDto_;
    core::Decimal storedValueScale_;
    bool wholeReturn_ = true;
    std::optional<model::VipAssertsBillDtoBean> vipAssertsBill_;
    std::unique_ptr<ReturnScreenSubmitUi> ui_;
    BillSubmit* submit_ = nullptr;
    CheckoutOpener* checkout_ = nullptr;
    bool submitting_ = false;
    // Without the return right the goods area is a refusal; without the
    // sale right there is no bottom area, so nothing can be submitted.
    bool hasBackRight_ = false;
    bool hasSaleRight_ = false;

    QPointer<BillEditSaleTableSelect> table_;
    QPointer<QLabel> summary_;
    QPointer<QAbstractButton> totalButton_;
    QPointer<QLabel> totalAmount_;
    QPointer<QWidget> payPanel_;
    QPointer<QGridLayout> payGrid_;
    QPointer<QHBoxLayout> memberSlot_;
    QPointer<QWidget> memberPanel_;
};

} // namespace sale
