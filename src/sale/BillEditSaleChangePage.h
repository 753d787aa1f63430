#pragma once

#include "core/Decimal.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/item/PtypeListModel.h"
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
#include <vector>

class QHBoxLayout;

namespace sale {

class BillSubmit;
class CheckoutOpener;
class ReturnScreenSubmitUi;
class SaleScanUi;
class SubmitUi;

// The exchange screen: the goods of one earlier sale coming back (换入, each
// at what is still returnable, ticked off and on as on the return screen)
// and the new goods going out (换出, scanned). The new goods get no member
// price, rights, coupons or promotions; only "总额优惠" and the erase-zero
// apply. The total button reads "退款" while the store pays back and "收银"
// while the customer pays the difference. Opened for a row the source picker
// gave: `new BillEditSaleChangePage(row)`, pushed as a full-screen page.
class BillEditSaleChangePage : public SaleBusinessPage {
    Q_OBJECT
public:
    explicit BillEditSaleChangePage(model::OrderBillItem source, QWidget* parent = nullptr);
    ~BillEditSaleChangePage() override;

    void setCheckoutOpener(CheckoutOpener* opener) { checkout_ = opener; }
    // The member of the sale by its phone; none leaves the exchange without one.
    std::function<QCoro::Task<std::optional<Member>>(QWidget* context, QString phone)> searchVip;
    // The member panel ("无会员" without a member); the page takes ownership
    // (and drops it when the page has no bottom area).
    void setMemberPanel(QWidget* panel);
    // What the exchange's checks and checkout show over this screen ("没有
    // 配置账户", the promotion update among it).
    SubmitUi& submitUi();

    // "选择商品": the goods and combo choice for the new goods (also goods
    // without a barcode); the record chosen, none when closed without one.
    std::function<QCoro::Task<std::optional<model::PtypeListModel>>(QWidget* context)> selectGoods;

    QCoro::Task<void> loadData();
    // A scanned or typed code onto the new goods.
    QCoro::Task<void> doAddGoods(QString code);
    // "选择商品": the chosen goods onto the new goods.
    QCoro::Task<void> chooseGoods();
    // "总额优惠": the manual amount off the new goods (a text that is no
    // number counts 0).
    void setManualPreferential(const QString& text);
    QCoro::Task<void> submit();
    void doSubmit();

    const model::BillSaleBillDetailDto& billDetailDto() const { return billDetailDto_; }
    core::Decimal storedValueScale() const { return storedValueScale_; }
    const std::optional<model::VipAssertsBillDtoBean>& vipAssertsBill() const { return vipAssertsBill_; }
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
    QWidget* memberPanel() const { return memberPanel_; }
    void toggleInDetail();
    bool inDetailExpanded() const { return inDetailExpanded_; }

    void rebuild() override;

    static inline const QString noRightText = QStringLiteral("此账号没有换货单权限");
    static inline const QString selectGoodsTitle = QStringLiteral("选择商品");

protected:
    std::optional<QCoro::Task<void>> onInitState() override;
    QString getActionBarTitle() override { return QStringLiteral("换货单"); }
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

private:
    void showToast(const QString& text);
    // Reprices the new goods (manual amount and erase-zero only) and
    // recomputes the exchange totals.
    void startChangePreferential();
    void recalc();
    // New goods onto the bill: merged, shown, repriced.
    void addNewGoods(std::vector<model::GoodsDetailDto> lines);

    model::OrderBillItem source_;
    model::BillSaleBillDetailDto billDetailDto_;
    core::Decimal storedValueScale_;
    std::optional<model::VipAssertsBillDtoBean> vipAssertsBill_;
    std::unique_ptr<ReturnScreenSubmitUi> ui_;
    std::unique_ptr<SaleScanUi> scanUi_;
    BillSubmit* submit_ = nullptr;
    CheckoutOpener* checkout_ = nullptr;
    bool submitting_ = false;
    bool inDetailExpanded_ = true;
    bool hasRight_ = false;
    // Without the sale right there is no bottom area: nothing can be submitted.
    bool hasSaleRight_ = false;

    QLineEdit* scanField_ = nullptr;
    QPointer<QAbstractButton> selectGoodsButton_;
    QPointer<BillEditSaleTableSelect> inTable_;
    QPointer<BillEditSaleTable> outTable_;
    QPointer<QLabel> inSummary_;
    QPointer<QLabel> outSummary_;
    QPointer<QAbstractButton> foldButton_;
    QPointer<QAbstractButton> totalButton_;
    QPointer<QLabel> totalTitle_;
    QPointer<QLabel> totalAmount_;
    QPointer<QHBoxLayout> memberSlot_;
    QPointer<QWidget> memberPanel_;
};

} // namespace sale
