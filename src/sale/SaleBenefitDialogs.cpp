/*
 * Opens the dialogs behind a sale screen's member benefits, the preview receipt and the granted
 * coupons. The functions read the page's bill to fill a dialog, and the coupon, points and amount
 * choices go back through BillActions rather than being written to the bill here. Removing a
 * granted coupon is the exception: it edits the bill's list directly. The coupon, points and gift
 * paths check that the page still exists before they use it after a dialog.
 */
#include "sale/SaleBenefitDialogs.h"

#include "checkout/AmountDialog.h"
#include "checkout/CardSelectDialog.h"
#include "checkout/PreferentialDetailDialog.h"
#include "checkout/UseScoreDialog.h"
#include "core/Alive.h"
#include "devices/receipt/BillPrintJob.h"
#include "goods/GiftRightsDialog.h"
#include "pricing/DecimalDisplayHelper.h"
#include "sale/BillActions.h"
#include "sale/SaleBusinessPage.h"
#include "settings/SpTool.h"

#include <QPointer>

namespace sale {

QCoro::Task<void> chooseCouponCards(SaleBusinessPage* page, BillActions& actions, std::function<void()> done)
{
    SaleBusiness& sale = page->business();
    // Without a member the id is empty and the dialog opens all the same.
    const QString vipId = sale.vip && sale.vip->vip ? sale.vip->vip->id.value_or(QString()) : QString();
    const core::Alive alive(page);
    auto opening = checkout::CardSelectDialog::open(page, sale.selectedCards, vipId);
    auto answer = co_await std::move(opening);
    // A closed page or a dialog left without an answer ends here, so done is not run and the
    // chosen cards stay as they were.
    if (!alive || !answer)
        co_return;
    auto applying = actions.onCardDialogAnswer(std::move(answer->chosen), answer->listed);
    co_await std::move(applying);
    if (alive && done)
        done();
}

void chooseScore(SaleBusinessPage* page, BillActions& actions, std::function<void()> done)
{
    SaleBusiness& sale = page->business();
    // Stays empty, which is not the same as zero points, when there is no member or his record
    // carries no ssVipAsserts.
    std::optional<long long> available;
    if (sale.vip && sale.vip->ssVipAsserts)
        available = sale.vip->ssVipAsserts->availableScore;
    // No points rules: an empty record, with which nothing can be used.
    const settings::ScoreConfiguration rules = sale.scoreConfiguration.value_or(settings::ScoreConfiguration{});
    // Starts from the current setting, so a reopened dialog begins with the points set earlier.
    checkout::UseScore score(checkout::UseScoreDialog::inputsOf(sale.goodsBillDto, available, rules),
                             {sale.scoreEnabled, sale.scoreUseAll, sale.scoreNum});
    QPointer<SaleBusinessPage> alive(page);
    // The actions are held by reference and reached only behind the page check, so they must live
    // as long as the page.
    checkout::UseScoreDialog::show(page, std::move(score),
                                   [alive, &actions, done = std::move(done)](long long points, bool use, bool all) {
                                       if (!alive)
                                           return;
                                       actions.onScoreConfirmed(points, use, all);
                                       if (done)
                                           done();
                                   });
}

QCoro::Task<void> showPreferentialDetail(SaleBusinessPage* page)
{
    // The dialog gets its own copy of the lines, so the bill can change while it is open.
    std::vector<model::GoodsDetailDto> lines = page->business().goodsBillDto.outDetail;
    co_await checkout::PreferentialDetailDialog::open(page, std::move(lines));
}

void openManualPreferential(SaleBusinessPage* page, BillActions& actions)
{
    checkout::InputBoardPage::Options o;
    o.initialText = actions.manualPreferentialText();
    o.max = actions.manualPreferentialMaximum();
    o.decimalPlaces = pricing::DecimalDisplayHelper::config().sysDigitalTotal;
    o.title = BillActions::manualPreferentialTitle;
    o.onSubmit = [&actions](const QString& text) { actions.onBillPreferentialChange(text); };
    checkout::InputBoardPage::showAlertDialog(page, std::move(o));
}

void openBillDiscount(SaleBusinessPage* page, BillActions& actions)
{
    checkout::InputBoardPage::Options o;
    o.initialText = actions.billDiscountText();
    o.max = core::Decimal(10);
    o.decimalPlaces = pricing::DecimalDisplayHelper::config().sysDigitalTotal;
    o.title = BillActions::billDiscountTitle;
    o.tips = BillActions::billDiscountTips;
    o.onSubmit = [&actions](const QString& text) { actions.onBillDiscountChange(text); };
    checkout::InputBoardPage::showAlertDialog(page, std::move(o));
}

std::optional<QString> saleBackRefusal()
{
    using settings::PermissionDto;
    const PermissionDto rights = settings::SpTool::getPermission();
    // View right first: a user lacking both rights is told only about viewing.
    if (!PermissionDto::granted(rights.recordsheetSaleBillview))
        return QStringLiteral("没有销售单查看权限!");
    if (!PermissionDto::granted(rights.recordsheetSaleBackBillcreate))
        return QStringLiteral("没有退货单开单权限!");
    return std::nullopt;
}

QCoro::Task<void> printBillPreview(SaleBusinessPage* page)
{
    const model::GoodsBillDto& bill = page->business().goodsBillDto;
    if (bill.outDetail.empty())
        co_return;
    // A copy through the bill's JSON form: the bill under work stays as it is.
    model::GoodsBillDto copy = model::GoodsBillDto::fromMap(bill.toJson());
    // The copy is typed as a sale bill whatever kind the page works on, to match the type handed
    // to the printer below.
    copy.vchtype = model::wireText(model::BillType::SaleBill);
    devices::BillPrintJob::Options o;
    o.preview = true;
    o.printCount = 1;
    co_await devices::BillPrintJob::printBillImmediately(page, model::BillType::SaleBill, std::move(copy), o);
}

ScreenGiftRights::ScreenGiftRights(SaleBusinessPage& page)
    : page_(&page)
{
}

void ScreenGiftRights::showGiftRights(std::vector<member::CardCouponCardTemplate> templates, bool rebuildOnChange)
{
    if (!page_)
        return;
    QPointer<SaleBusinessPage> page = page_;
    // The index is a position in the bill's current list, not in the copy the dialog got. With A,
    // B and C, removing 0 moves B to 0, so the dialog has to count what is left.
    auto onRemove = [page, rebuildOnChange](size_t index) {
        if (!page)
            return;
        auto& list = page->business().goodsBillDto.giftCouponList;
        if (index < list.size())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        if (rebuildOnChange)
            page->rebuild();
    };
    auto gifts = page_->business().goodsBillDto.giftCouponList;
    goods::GiftRightsDialog::open(page_, std::move(gifts), std::move(templates), std::move(onRemove)).then([] {});
}

} // namespace sale
