/*
 * Puts the current bill aside on the back end and brings a held one back into the sale. Holding
 * runs the permission and submission checks, reshapes a copy with setDraftInfo, saves it and
 * starts a new bill only on success. Retrieving lets the opener choose a bill, swaps it into
 * sale_, stamps it with the current store and user, then restores member, prices and discounts in
 * that order. The steps are coroutines sharing sale_, so after a wait they check that it still
 * exists before touching it again.
 */
#include "sale/HeldBill.h"

#include "core/Alive.h"
#include "sale/BillPayments.h"
#include "sale/BillSubmit.h"
#include "member/VipModel.h"
#include "model/calls/BillModel.h"
#include "pricing/ComboShares.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/ManualPriceUtil.h"
#include "pricing/lines/LineKinds.h"
#include "pricing/promotion/PromotionUtil.h"
#include "sale/BillTool.h"
#include "sale/LineMerge.h"
#include "settings/LoginUserModel.h"
#include "settings/SpTool.h"

#include <set>

namespace sale {

using core::Decimal;
using model::GoodsDetailDto;

HeldBillHooks HeldBillHooks::backend()
{
    HeldBillHooks h;
    h.findMember = [](QObject* context, QString phone) -> QCoro::Task<std::optional<Member>> {
        auto found = co_await member::VipModel::getVipWithLevelScoreRightsCardByCode(context, std::move(phone), false);
        // A failed request, a missing list and an empty list all count as no member found;
        // otherwise the first match is taken.
        if (!found || !found.value() || found.value()->empty())
            co_return std::nullopt;
        co_return found.value()->front();
    };
    // Taken back, the lines get the store's prices of today; discounts and
    // manual prices stay as held.
    h.reloadPrices = [](QObject* context, std::vector<model::GoodsDetailDto>& lines) {
        return BillTool::getPtypePrice(context, lines, false);
    };
    h.save = [](QObject* context, model::GoodsBillDto bill) -> QCoro::Task<backend::Result<model::PayResult>> {
        co_return co_await model::BillModel::saveGoodsBill(context, std::move(bill), model::PaySaveBillEnum::COMMON);
    };
    return h;
}

HeldBillHooks HeldBillHooks::backend(BillSubmit& submit)
{
    HeldBillHooks h = backend();
    // These lambdas only pass on the submission's own task and are not coroutines themselves, so
    // their captured reference is not needed once the call has returned.
    h.checkNextStep = [&submit](SaleBusiness& sale) { return submit.checkNextStep(sale.goodsBillDto); };
    h.clearToSettle = [&submit] { return submit.clearToSettle(); };
    return h;
}

HeldBill::HeldBill(SaleBusiness& sale, HeldBillHooks hooks)
    : sale_(sale)
    , hooks_(std::move(hooks))
{
}

void HeldBill::toast(const QString& text) const
{
    if (hooks_.toast)
        hooks_.toast(text);
}

bool HeldBill::heldOnBackEnd(const model::GoodsBillDto& bill)
{
    return !bill.vchcode.value_or(QString()).isEmpty() && bill.payState == QStringLiteral("UnPay");
}

// Uses the same test as doDraft, so the button's text matches what pressing it does.
QString HeldBill::draftString() const { return sale_.goodsBillDto.outDetail.empty() ? retrieveText : holdText; }

QCoro::Task<void> HeldBill::doDraft()
{
    if (sale_.goodsBillDto.outDetail.empty())
        co_await doGetDraft();
    else
        co_await doSaveDraft();
}

model::GoodsBillDto HeldBill::setDraftInfo(model::GoodsBillDto bill, const std::optional<Member>& member)
{
    bill.preferentialHelp.clear();
    bill.promotionHints.reset();
    bill.giftCouponList.clear();
    // The bill's lines are passed as both target and new lines, which merges equal lines within
    // the list itself.
    sale::addGoodsDetails(bill, bill.outDetail, bill.outDetail, true);

    // Gifts are priced again by the promotions when the bill comes back; a
    // combo gift leaves with its details.
    std::set<QString> droppedRows;
    std::vector<GoodsDetailDto> kept;
    for (auto& line : bill.outDetail) {
        line.memo.clear();
        const bool detail = pricing::GoodsTool::isComboDetail(line) && !pricing::GoodsTool::isComboRow(line);
        // Relies on a combo header standing before its details. If a gift header with comboRowId
        // "A" was dropped, each later detail whose comboRowParId is "A" goes too, even when that
        // detail is not marked as a gift.
        if (detail && droppedRows.count(line.comboRowParId))
            continue;
        if (line.gift && !line.manualPrice) {
            if (pricing::GoodsTool::isComboRow(line))
                droppedRows.insert(line.comboRowId);
            continue;
        }
        pricing::PromotionUtil::cleanGoodsPromotion(line);
        kept.push_back(std::move(line));
    }
    // The map holds pointers into kept, so kept must not grow or be reordered until the loop below
    // is done.
    std::map<QString, pricing::Lines> details;
    for (auto& line : kept)
        if (pricing::GoodsTool::isComboDetail(line) && !pricing::GoodsTool::isComboRow(line))
            details[line.comboRowParId].push_back(&line);
    for (auto& line : kept) {
        // Details are not priced on their own here; they are handed over with their header as
        // mine.
        if (pricing::GoodsTool::isComboDetail(line) && !pricing::GoodsTool::isComboRow(line))
            continue;
        const bool row = pricing::GoodsTool::isComboRow(line);
        const pricing::Lines mine = row && details.count(line.comboRowId) ? details[line.comboRowId] : pricing::Lines{};
        if (!line.manualPrice) {
            line.discount = Decimal(1);
            // The quantity stays the same; the call is made so that the line's amounts are worked
            // out again after the discount went back to 1. A combo header then passes its new
            // total on to its details.
            pricing::GoodsQtyUtil::onQtyChange(line, line.unitQty);
            if (line.comboRow)
                pricing::ComboPreferentialTool::handleComboDetail(
                    line, mine, [](const GoodsDetailDto& l) { return l.currencyTotal; },
                    [](GoodsDetailDto& l, const Decimal& share) { pricing::GoodsTotalUtil::onCurrencyTotalChange(l, share); });
        } else {
            pricing::ManualPriceMarks marks;
            // The manual price is applied again without writing a preferential entry, since the
            // held form carries none.
            marks.setPreferential = false;
            pricing::ManualPriceUtil::setManualPrice(line, mine, marks);
        }
    }
    bill.outDetail = std::move(kept);
    pricing::BillTool::reCalcStatisticSaleOrSaleBack(bill, model::BillType::SaleBill);
    bill.postState = QStringLiteral("UNCONFIRMED");
    if (member && member->vip && member->vip->id)
        bill.vipCardId = member->vip->id;
    else
        bill.vipCardId.reset();
    return bill;
}

QCoro::Task<bool> HeldBill::doSaveDraft()
{
    if (!settings::SpTool::getPermission().canSaveGraft()) {
        toast(noHoldRight);
        co_return false;
    }
    if (hooks_.clearToSettle) {
        // The page may close while the task is waiting; alive is tested after the wait and before
        // sale_ is used again.
        const core::Alive alive(&sale_);
        auto clearing = hooks_.clearToSettle();
        if (!co_await clearing || !alive)
            co_return false;
    }
    if (hooks_.checkNextStep) {
        const core::Alive alive(&sale_);
        auto checked = hooks_.checkNextStep(sale_);
        if (!co_await checked)
            co_return false;
        if (!alive)
            co_return false;
    }
    // All on a copy. A taken-back bill has its code already and keeps it, so
    // holding it again saves the same bill.
    model::GoodsBillDto held = sale_.goodsBillDto;
    QString error;
    // Works on the copy, so a refusal here leaves the page's bill as it was and only shows the
    // error.
    if (!BillTool::setGoodsBill(held, model::BillType::SaleBill, &error)) {
        toast(error);
        co_return false;
    }
    held = setDraftInfo(std::move(held), sale_.vip);
    BillTool::setGoodsBillDate(held);
    // The held form carries the cashier's tips in memo; onGetDraftData moves them back to tips and
    // empties memo.
    held.memo = held.tips;
    held.payState = QStringLiteral("UnPay");
    held.postState = QStringLiteral("UNCONFIRMED");

    // Checked on the finished form, just before saving, because the steps above may have changed
    // lines and amounts.
    if (const auto refused = BillPayments::heldRefusal(held)) {
        toast(*refused);
        co_return false;
    }
    const core::Alive alive(&sale_);
    // What is held is what the bill is now: nothing joins it while it is saved.
    BillFix fixed = sale_.fix();
    const auto saved = co_await hooks_.save(&sale_, std::move(held));
    if (!alive)
        co_return false;
    // A reply alone is not enough: it must carry a result and that result must be SUCCESS. A reply
    // without resultDTO therefore counts as a failed hold.
    const bool ok = saved && saved.value().resultDTO
                    && saved.value().resultDTO->resultType == model::BillSaveResultType::SUCCESS;
    if (!ok) {
        // The plain save shows nothing itself: the reason is kept for the page.
        if (!saved)
            sale_.lastError = saved.error().message;
        else if (saved.value().resultDTO)
            sale_.lastError = saved.value().resultDTO->message.value_or(QString());
        toast(holdFailed);
        co_return false;
    }
    // Reached only after a successful save, so the bill on screen is not given up before the back
    // end has it.
    sale_.manualPreferentialTotal = Decimal(0);
    sale_.loadData();
    co_return true;
}

QCoro::Task<void> HeldBill::doGetDraft()
{
    if (!settings::PermissionDto::notRefused(settings::SpTool::getPermission().shopsalesalesettinggetGraft)) {
        toast(noRetrieveRight);
        co_return;
    }
    if (!hooks_.opener)
        co_return;
    // Declared before both waits, the settling check and the open list, so one guard covers them.
    const core::Alive alive(&sale_);
    if (hooks_.clearToSettle) {
        auto clearing = hooks_.clearToSettle();
        if (!co_await clearing || !alive)
            co_return;
    }
    const auto store = settings::SpTool::getStoreInfo();
    // Without store info, or with the setting absent, the list is opened without the other
    // cashiers' bills.
    const bool cross = store && store->crossCashBill.value_or(false);
    auto chosen = co_await hooks_.opener->openHeldBills(cross);
    if (!alive || !chosen)
        co_return;
    co_await onGetDraftData(std::move(*chosen));
}

QCoro::Task<void> HeldBill::onGetDraftData(model::GoodsBillDto bill)
{
    // The previous customer's member is removed before the swap, so that it cannot carry over to
    // the bill taken back.
    sale_.cleanVip(false);
    sale_.goodsBillDto = std::move(bill);
    sale_.billReplaced();
    auto& b = sale_.goodsBillDto;
    b.tips = b.memo;
    b.memo.clear();

    const auto store = settings::SpTool::getStoreInfo();
    const auto user = settings::SpTool::getLoginUser();
    // The bill now belongs to the store and user taking it back, not to those who held it. Without
    // store info these fields are cleared rather than left at their old values.
    b.ktypeId = store ? store->ktypeId : std::nullopt;
    b.kfullname = store ? store->ktypeName : std::nullopt;
    b.btypeId = store ? store->btypeId : std::nullopt;
    b.bfullname = store ? store->btypeName : std::nullopt;
    b.otypeId = store ? store->otypeId : std::nullopt;
    b.ofullname = store ? store->otypeFullname : std::nullopt;
    b.createEtypeId = user.employeeId;
    b.createEfullname = user.etypeName;
    b.createUserCode = user.userCode.value_or(QString());

    const core::Alive alive(&sale_);
    std::optional<Member> found;
    // Phone and id are copied out first, so the lookups do not depend on the bill staying
    // unchanged while they wait.
    const QString phone = b.vipBillInfo ? b.vipBillInfo->phone.value_or(QString()) : QString();
    const QString memberId = b.vipCardId.value_or(QString());
    if (b.vipBillInfo && hooks_.findMember) {
        found = co_await hooks_.findMember(&sale_, phone);
        if (!alive)
            co_return;
    }
    // The id is a fallback for a bill that carries no phone. If a phone is present but finds
    // nobody, the id is not tried.
    if (!found && phone.isEmpty() && !memberId.isEmpty() && hooks_.findMemberById) {
        found = co_await hooks_.findMemberById(&sale_, memberId);
        if (!alive)
            co_return;
    }
    if (hooks_.reloadPrices) {
        co_await hooks_.reloadPrices(&sale_, sale_.goodsBillDto.outDetail);
        if (!alive)
            co_return;
    }

    auto& lines = sale_.goodsBillDto.outDetail;
    // Collected only after the last wait that works on the lines, because the map points straight
    // into the bill's list.
    std::map<QString, pricing::Lines> details;
    for (auto& line : lines)
        if (pricing::GoodsTool::isComboDetail(line) && !pricing::GoodsTool::isComboRow(line))
            details[line.comboRowParId].push_back(&line);
    for (auto& line : lines) {
        // Runs after the prices were read again, so amounts follow the new prices. A held discount
        // such as 0.8 is then applied through setManualPrice, while a line at 1 needs no further
        // step.
        pricing::GoodsQtyUtil::onQtyChange(line, line.unitQty);
        if (line.discount != Decimal(1)) {
            const bool row = pricing::GoodsTool::isComboRow(line);
            const pricing::Lines mine = row && details.count(line.comboRowId) ? details[line.comboRowId] : pricing::Lines{};
            pricing::ManualPriceUtil::setManualPrice(line, mine);
        }
    }
    // Called even when no member was found, with an empty value, so the bill ends up without one.
    co_await sale_.changeVip(std::move(found), true);
}

} // namespace sale
