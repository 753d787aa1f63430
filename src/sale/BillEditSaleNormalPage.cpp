#include "sale/BillEditSaleNormalPage.h"

#include "sale/BillSubmit.h"
#include "sale/HeldBill.h"

#include <QLineEdit>

namespace sale {

BillEditSaleNormalPage::BillEditSaleNormalPage(QWidget* parent)
    : SaleBusinessPage(SaleScreen::normal, parent)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("saleScanField"));
    scanFocusNode = field;
}

BillEditSaleNormalPage::~BillEditSaleNormalPage() = default;

QLineEdit* BillEditSaleNormalPage::scanField() const { return qobject_cast<QLineEdit*>(scanFocusNode.data()); }

void BillEditSaleNormalPage::setMemberPanel(QWidget* panel)
{
    if (panel)
        panel->setParent(this);
}

QWidget* BillEditSaleNormalPage::memberPanel() const { return nullptr; }

void BillEditSaleNormalPage::setCheckoutOpener(CheckoutOpener*) {}
void BillEditSaleNormalPage::setHeldBillOpener(HeldBillOpener*) {}

} // namespace sale
