#pragma once

#include "sale/SaleBusinessPage.h"

#include <QPointer>
#include <functional>

class QLineEdit;

namespace sale {

class CheckoutOpener;
class HeldBillOpener;

// The normal sale screen: the scan field on top keeps the focus (a keyboard
// wedge scanner types a code and Enter), the bill table in the middle, and
// at the bottom the summary, the member box, the benefit buttons, hold and
// retrieve and the total with the checkout. The home frame shows it in its
// body: `new BillEditSaleNormalPage(parent)`.
class BillEditSaleNormalPage : public SaleBusinessPage {
    Q_OBJECT
public:
    explicit BillEditSaleNormalPage(QWidget* parent = nullptr);
    ~BillEditSaleNormalPage() override;

    // The field a scanner types into; it takes the focus back after every
    // change of the bill.
    QLineEdit* scanField() const;

    // The member box: the member panel replaces the "点击选择会员"
    // placeholder (the page takes ownership; nullptr restores it).
    void setMemberPanel(QWidget* panel);
    QWidget* memberPanel() const;

    // Openers of what lives in later folders; none: the checkout dialog of
    // the checkout folder, and "取单" does nothing.
    void setCheckoutOpener(CheckoutOpener* opener);
    void setHeldBillOpener(HeldBillOpener* opener);
};

// The name the other screens use for it.
using NormalSalePage = BillEditSaleNormalPage;

} // namespace sale
