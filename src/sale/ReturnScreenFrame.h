#pragma once

#include "core/Decimal.h"
#include "model/calls/PaymentGoodsBillDto.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/order/OrderBillList.h"
#include "sale/SaleBusinessPage.h"
#include "sale/ScreenSubmission.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace sale {

class BillSubmit;
class CheckoutOpener;
struct CheckoutRequest;
class SubmitUi;

// The sale's member, found by its phone exactly, without the expired-member
// question.
QCoro::Task<std::optional<Member>> findSourceMember(QWidget* context, QString phone);

// The frame of the screens that start from an earlier sale, the return and
// the exchange: the sold bill loaded by its code with its member (looked up
// by phone, shown without a clear button, "无会员" without one), its
// payments and the lines still returnable; and the submission, which runs
// the screen's checks, asks for the payment ways, hands a copy of the bill
// to the checkout and leaves the screen once it was saved. No quick scan
// pay, held bills, gifts or benefit dialogs: none of them applies to money
// going back. Each screen adds its body (return lines; exchange in and out)
// and what differs in the steps below.
class ReturnScreenFrame : public SaleBusinessPage {
    Q_OBJECT
public:
    ~ReturnScreenFrame() override;

    // The checkout; without one the bill stays on the screen after the checks.
    void setCheckoutOpener(CheckoutOpener* opener) { submission_.setCheckoutOpener(opener); }
    // The member of the sale by its phone (exactly); none leaves the bill
    // without a member.
    std::function<QCoro::Task<std::optional<Member>>(QWidget* context, QString phone)> searchVip;
    // The member panel ("无会员" without a member); the page takes ownership
    // (and drops it when the page has no bottom area).
    void setMemberPanel(QWidget* panel);
    QWidget* memberPanel() const { return memberPanel_; }
    // What the checks and the checkout show over this screen (the promotion
    // update among it).
    SubmitUi& submitUi() { return submission_.ui(); }

    // Loads the sold bill and builds the lines.
    QCoro::Task<void> loadData();
    // The total button: the checks, the give-back, the payment ways, the
    // checkout; once saved the screen closes.
    QCoro::Task<void> submit();
    void doSubmit();

    const model::OrderBillItem& sourceBillItem() const { return source_; }
    const model::BillSaleBillDetailDto& billDetailDto() const { return billDetailDto_; }
    core::Decimal storedValueScale() const { return storedValueScale_; }
    const std::optional<model::VipAssertsBillDtoBean>& vipAssertsBill() const { return vipAssertsBill_; }
    // Why the sale's stored value cannot go back to its member (the sale
    // took stored value and its member could not be read): shown when the
    // bill is loaded and at every submission, which it stops. None when the
    // bill can be refunded.
    const std::optional<QString>& memberProblem() const { return memberProblem_; }

    // The member panel follows the bill's member; the body the rest.
    void rebuild() final;

    static inline const QString memberNoneText = QStringLiteral("无会员");

protected:
    // `noMemberName` names the "无会员" text of this screen.
    ReturnScreenFrame(SaleScreen screen, model::OrderBillItem source, QString noMemberName, QWidget* parent);

    // After the body was built (the end of the screen's constructor): the
    // sale's member box and the first rebuild.
    void showSourceMember();
    std::optional<QCoro::Task<void>> onInitState() override { return loadData(); }
    // The member's place in the bottom area ("无会员" until a panel is set).
    QWidget* buildMemberBox();
    // Without the sale right there is no bottom area: nothing can be submitted.
    bool hasSaleRight() const { return hasSaleRight_; }
    BillSubmit& billSubmit() { return submission_.submit(); }
    void showToast(const QString& text);

    // ---- what each screen adds
    virtual void rebuildBody() {}
    // The sold bill's share of member money.
    virtual core::Decimal sourceStoredValueScale(const model::GoodsBillDto& sold) const = 0;
    // The sold payments as the screen shows and refunds them.
    virtual std::vector<model::PaymentDto> sourcePayments(const model::GoodsBillDto& sold) const = 0;
    // The sold bill is on the screen's bill: the body shows it.
    virtual void sourceLoaded() = 0;
    // The checks before the checkout, shown when they refuse, and the
    // member's give-back (into vipAssertsBill_); false stops the submission.
    virtual QCoro::Task<bool> checkBeforeCheckout() = 0;
    // The payment ways of the back end's answer; none stops the submission
    // (the return: the answer had none, which was told).
    virtual std::optional<std::vector<settings::StorePayway>> offeredPayways(
        const std::optional<model::PaymentGoodsBillDto>& answer) const;
    // Whether the offered ways can pay the bill; a refusal is shown.
    virtual bool paywaysUsable(const std::vector<settings::StorePayway>& /*offered*/) { return true; }
    // What the screen adds to the checkout's request.
    virtual void completeRequest(CheckoutRequest& /*request*/) const {}

    std::optional<model::VipAssertsBillDtoBean> vipAssertsBill_;

private:
    model::OrderBillItem source_;
    model::BillSaleBillDetailDto billDetailDto_;
    core::Decimal storedValueScale_;
    ScreenSubmission submission_;
    QString noMemberName_;
    std::optional<QString> memberProblem_;
    bool submitting_ = false;
    bool hasSaleRight_ = false;

    QPointer<QHBoxLayout> memberSlot_;
    QPointer<QWidget> memberPanel_;
};

} // namespace sale
