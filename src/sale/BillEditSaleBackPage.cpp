/*
 * Turns one sold bill into a refund by filling in the steps that the shared return frame leaves
 * open. Once the sold bill is loaded, the totals are recalculated, the table gets the bill and a
 * rebuild redraws the texts and payment entries from business(). Before checkout, the return rules
 * can refuse with a dialog or a toast; if they pass, the member's give-back is worked out and kept
 * for the submission. Widgets exist only where the matching right is granted, so the code that
 * refreshes them tests each pointer.
 */
#include "sale/BillEditSaleBackPage.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "sale/BillEditSaleTableSelect.h"
#include "sale/ReturnLines.h"
#include "sale/ReturnRules.h"
#include "settings/PermissionDto.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sale {

using kit::ScreenAdapter;

BillEditSaleBackPage::BillEditSaleBackPage(model::OrderBillItem source, QWidget* parent)
    : ReturnScreenFrame(SaleScreen::back, std::move(source), QStringLiteral("saleBackNoMember"), parent)
{
    setObjectName(QStringLiteral("BillEditSaleBackPage"));
    // The right must be known before ensureBuilt(), because buildLeftBody chooses between the
    // table and the refusal text by it.
    hasBackRight_ = settings::PermissionDto::granted(settings::SpTool::getPermission().recordsheetSaleBackBillcreate);
    // Building belongs in this constructor's body: during the frame's constructor, virtual calls
    // would not yet reach the build methods of this class.
    ensureBuilt();
    showSourceMember();
}

core::Decimal BillEditSaleBackPage::sourceStoredValueScale(const model::GoodsBillDto& sold) const
{
    return returnStoredValueScale(sold);
}

std::vector<model::PaymentDto> BillEditSaleBackPage::sourcePayments(const model::GoodsBillDto& sold) const
{
    // This override is const, so business() is reached through a const_cast just to pass the
    // bill's given amount along with the sold bill.
    return returnSourcePayments(sold, const_cast<BillEditSaleBackPage*>(this)->business().goodsBillDto
                                          .originalCurrencyGivePreferentialTotal);
}

void BillEditSaleBackPage::sourceLoaded()
{
    // The sums come first, since the redraw at the end shows sumQty and sumPosTotal.
    business().reCalcStatisticAndResetSecondaryScreen();
    if (table_)
        table_->setBill(business().goodsBillDto);
    rebuild();
}

QCoro::Task<bool> BillEditSaleBackPage::checkBeforeCheckout()
{
    model::GoodsBillDto& bill = business().goodsBillDto;
    bool alert = false;
    // The check sets `alert` to choose how its refusal is shown: a dialog with no cancel button
    // that must be closed, or a passing toast. Both end the submission.
    if (const auto refusal = checkReturnNextStep(bill, &alert)) {
        if (alert) {
            kit::PosAlertOptions o;
            o.showCancel = false;
            const std::optional<QString> text = *refusal;
            // The page could close during this wait. Code added after it that uses a member would
            // need a core::Alive guard first.
            co_await kit::ZeltoPosAlertDialog::showAlertDialog(this, text, o);
        } else {
            showToast(*refusal);
        }
        co_return false;
    }
    // Worked out only after the rules have passed, from the quantities as they stand now, so a
    // later change of the lines needs a new pass through here.
    const VipGiveBack::Result given = VipGiveBack::forReturn(bill, billDetailDto(), storedValueScale());
    wholeReturn_ = given.wholeReturn;
    vipAssertsBill_ = given.vipAssertsBill;
    co_return true;
}

// ---- the screen

QWidget* BillEditSaleBackPage::buildLeftBody()
{
    // In this case table_ stays null, which is why sourceLoaded and rebuildBody test it.
    if (!hasBackRight_)
        return refusalLabel(noRightText, QStringLiteral("noBackRightText"));
    auto* table = new BillEditSaleTableSelect(business(), tableScrollController());
    table->setObjectName(QStringLiteral("saleBackTable"));
    table->rules().backQtyChange = [](model::GoodsDetailDto& line, const std::vector<model::GoodsDetailDto*>& details) {
        BackBillUtil::onQtyChange(line, details);
    };
    table->rules().toast = [this](const QString& text) { showToast(text); };
    table_ = table;
    return table;
}

QWidget* BillEditSaleBackPage::buildBottomBody()
{
    // Without the sale right there is no bottom area; the summary, amount and payment grid stay
    // null and rebuildBody passes over them.
    if (!hasSaleRight())
        return nullptr;
    auto* bottom = new QWidget;
    auto* column = new QVBoxLayout(bottom);
    column->setContentsMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), ScreenAdapter::h(10));
    summary_ = screenLabel(QString(), 24, QStringLiteral("#333333"));
    summary_->setObjectName(QStringLiteral("saleBackSummary"));
    summary_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(summary_);

    auto* row = new QHBoxLayout;
    column->addLayout(row);
    row->addWidget(buildMemberBox(), 2);

    payPanel_ = new QWidget;
    auto* payColumn = new QVBoxLayout(payPanel_);
    payColumn->addWidget(screenLabel(QStringLiteral("原单支付方式"), 24, QStringLiteral("#666666")));
    payGrid_ = new QGridLayout;
    payColumn->addLayout(payGrid_);
    row->addWidget(payPanel_, 3);

    kit::ZeltoButtonOptions o;
    o.text = QStringLiteral("退款");
    o.fontSize = 30;
    o.height = ScreenAdapter::h(90);
    o.backgroundColor = QColor("#3478FF");
    o.textColor = QColor("#FFFFFF");
    o.foregroundColor = QColor("#FFFFFF");
    o.onPressed = [this] { doSubmit(); };
    auto* total = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, o);
    total->setObjectName(QStringLiteral("saleBackTotal"));
    totalButton_ = total;
    totalAmount_ = screenLabel(QStringLiteral("¥0"), 30, QStringLiteral("#FF2626"), true);
    row->addWidget(totalAmount_);
    row->addWidget(total);
    return bottom;
}

void BillEditSaleBackPage::rebuildBody()
{
    SaleBusiness& sale = business();
    if (summary_)
        summary_->setText(returnSummary(sale.sumQty, sale.sumPosTotal));
    if (totalAmount_)
        totalAmount_->setText(QStringLiteral("¥") + sale.sumPosTotal);
    if (table_)
        table_->refresh();
    if (!payGrid_)
        return;
    // Taking item 0 moves the rest down, so the loop ends when the grid is empty. A taken item
    // belongs to the caller and does not own its widget, so both are deleted, the widget once
    // control is back in the event loop.
    while (QLayoutItem* item = payGrid_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    int i = 0;
    for (const auto& p : sale.goodsBillDto.sourcePayment) {
        auto* entry = screenLabel(sourcePaymentText(p), 22, QStringLiteral("#333333"));
        entry->setObjectName(QStringLiteral("sourcePayment"));
        // Two entries go side by side: the third, i = 2, lands in row 1, column 0.
        payGrid_->addWidget(entry, i / 2, i % 2);
        ++i;
    }
}

QStringList BillEditSaleBackPage::sourcePaymentTexts() const
{
    QStringList out;
    // Uses the same list and wording as rebuildBody, so the texts can be had even when no payment
    // grid was built.
    for (const auto& p : const_cast<BillEditSaleBackPage*>(this)->business().goodsBillDto.sourcePayment)
        out << sourcePaymentText(p);
    return out;
}

} // namespace sale
