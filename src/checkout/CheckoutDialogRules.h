#pragma once

#include "checkout/PaymentLine.h"
#include "checkout/PaymentPanelRules.h"
#include "core/Decimal.h"
#include "member/VipRecord.h"
#include "model/enums/BillEnums.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "settings/ScoreConfiguration.h"
#include "settings/StoreInfo.h"

#include <QString>
#include <optional>
#include <vector>

namespace checkout {

// What the opener hands the checkout: the bill under work (the checkout works
// on that very object), the payment ways to offer (the store's own for a
// sale, those answered with the bill for a return or exchange), the earlier
// returns of the source bill, the member and the benefits used.
struct CheckoutRequest {
    model::BillType billType = model::BillType::SaleBill;
    model::GoodsBillDto* goodsBill = nullptr;
    std::vector<settings::StorePayway> paywayList;
    std::optional<std::vector<model::BackGoodsBillListBean>> backGoodsBillList;
    std::optional<settings::ScoreConfiguration> scoreConfiguration;
    std::optional<member::VipWithLevelAssertsRightsCardDTO> vipInfo;
    std::optional<model::VipAssertsBillDtoBean> vipAssertsBillDtoBean;
    long long scoreDiscount = 0;
    std::vector<QString> cardDetailIds;
};

// The checkout's rules without a window: which ways it offers, which lines it
// preselects with which amounts, and what was received and what is given back
// after every change of the payment panel. The amount due is always without
// sign; in refund mode (a return, or an exchange whose total is 0 or less) the
// money goes back to the customer and no line is given more than is left to
// refund on its way.
class CheckoutRules {
public:
    explicit CheckoutRules(CheckoutRequest request);

    // The opening work, once: the salesman and the print flag as the till
    // keeps them, the amount due, the bill's statistics, the lines with their
    // defaults, and what they add up to. An exchange never starts printing.
    void start(const settings::StoreEtype& savedEtype, bool printPreference);

    // The panel's change report: takes over its four fields and recomputes.
    void takeChange(const PaymentEditChange& change);

    // Sums the counted amounts of the selected lines into inputTotal and
    // writes the bill's pettyCash: the change on a sale (negative while money
    // is missing), what is still to refund in refund mode.
    void calculateInputTotalAndPettyCash();

    // What may still go back to one payment way: what the source bill paid on
    // it (with the given stored value) less every earlier refund on it, by
    // returns and by exchanges that paid money back alike; an exchange the
    // customer paid extra for gave nothing back. "0" when the source never
    // paid on it.
    core::Decimal leftToRefund(const QString& paywayId) const;

    // The panel's inputs that follow from the bill and the member.
    bool changeBillBack() const; // an exchange that pays money back
    bool isCombi() const;        // the combined-payment switch is offered
    QString storeTotalText() const; // the member's balance, "0" without one
    core::Decimal memberBalance() const;
    bool hasMember() const;

    // What the payment panel is given now: the lines, the amounts, the
    // switches and the member's balance, with the owner's three callbacks.
    PaymentPanelInputs panelInputs(std::function<void()> onSubmit, std::function<void()> onTips,
                                   std::function<void(const PaymentEditChange&)> onChange) const;

    const CheckoutRequest& request() const { return request_; }
    model::GoodsBillDto& bill() const { return *request_.goodsBill; }

    // State the dialog shows and the submit steps read.
    bool isPrint = false;
    bool isCombiPay = false;
    bool isPaying = false;     // a scan payment is under way
    bool isPwdChecked = false; // the stored-value password passed in this checkout
    bool isBack = false;       // refund mode
    settings::StoreEtype etype;
    core::Decimal payTotal{0};   // the amount due, without sign
    core::Decimal inputTotal{0}; // received (or refunded): the selected lines' counted amounts
    std::vector<settings::StorePayway> paywayList;
    PaymentLines paymentList;

private:
    void initPayment();
    PaymentLines linesFor(const std::vector<settings::StorePayway>& ways) const;
    void initStorePayment();
    void updateSinglePay();
    std::vector<settings::StorePayway> availableRefundWays();
    void initBackOrChangePayment();
    void buildPaymentTotal();
    core::Decimal takeShare(const core::Decimal& left, AtypeInfoBean& line) const;
    core::Decimal exchangeTotal() const;

    CheckoutRequest request_;
};

} // namespace checkout
