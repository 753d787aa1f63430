#pragma once

#include "sale/SalePageParts.h"

#include <memory>

namespace sale {

class BillSubmit;
class CheckoutOpener;
class HeldBillOpener;
class SaleBusinessPage;

// What every sale screen closes its bill with: what closing shows over the
// screen (its SubmitUi), the bill's submission (BillSubmit, with the check of
// payments left in flight) and the checkout and held-bill list it opens,
// forwarded to what is set at the time of the tap so that the openers may be
// set after the screen was made. The screen's frame keeps one and hands out
// what it needs; the submission is a child of the screen that goes first
// when this ends.
class ScreenSubmission {
public:
    ScreenSubmission(SaleBusinessPage& page, std::unique_ptr<ScreenSubmitUi> ui);
    ~ScreenSubmission();
    ScreenSubmission(const ScreenSubmission&) = delete;
    ScreenSubmission& operator=(const ScreenSubmission&) = delete;

    SubmitUi& ui() { return *ui_; }
    BillSubmit& submit() { return *submit_; }

    // The checkout: none leaves the bill on the screen after the checks.
    void setCheckoutOpener(CheckoutOpener* opener);
    // The same, kept here.
    void setCheckoutOpener(std::unique_ptr<CheckoutOpener> opener);
    // The checkout set now (none: the bill stays on the screen).
    CheckoutOpener* checkout() const { return forward_.checkout; }
    // The held-bill list of "取单": none lists nothing.
    void setHeldBillOpener(HeldBillOpener* opener) { forward_.held = opener; }
    // The held-bill list as the held-bill rules open it.
    HeldBillOpener* heldBills() { return &forward_; }

private:
    std::unique_ptr<ScreenSubmitUi> ui_;
    ForwardingOpeners forward_;
    std::unique_ptr<CheckoutOpener> ownedCheckout_;
    BillSubmit* submit_ = nullptr;
};

} // namespace sale
