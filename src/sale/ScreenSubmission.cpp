#include "sale/ScreenSubmission.h"

#include "sale/BillSubmit.h"
#include "sale/SaleBusinessPage.h"

namespace sale {

ScreenSubmission::ScreenSubmission(SaleBusinessPage& page, std::unique_ptr<ScreenSubmitUi> ui)
    : ui_(std::move(ui))
    , submit_(new BillSubmit(page.business(), *ui_, &forward_, &page))
{
}

ScreenSubmission::~ScreenSubmission()
{
    // The submission holds the dialogs and openers kept here: it goes before
    // them (and so before the screen's children).
    delete submit_;
    submit_ = nullptr;
}

void ScreenSubmission::setCheckoutOpener(CheckoutOpener* opener) { forward_.checkout = opener; }

void ScreenSubmission::setCheckoutOpener(std::unique_ptr<CheckoutOpener> opener)
{
    forward_.checkout = opener.get();
    ownedCheckout_ = std::move(opener);
}

} // namespace sale
