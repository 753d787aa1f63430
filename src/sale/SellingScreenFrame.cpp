/*
 * Ties a selling screen's buttons, hotkeys and member panel to its bill, which business() holds.
 * Taps and keys end in the same methods, which either start a task on the submission, held bills,
 * gifts or quick scan pay, or call an opener set from outside, with a built-in dialog in place of
 * some missing openers. rebuild goes the other way and brings captions, visibility and greying in
 * line with the bill, the member, the permissions and the offline state. Construction and teardown
 * are ordered, because scan pay and held bills work through the submission and the gift rules
 * refer to their choice.
 */
#include "sale/SellingScreenFrame.h"

#include "backend/OfflineMode.h"
#include "backend/OfflineModeChanges.h"
#include "checkout/RemarkDialog.h"
#include "core/Alive.h"
#include "goods/CouponGiftSelect.h"
#include "goods/PromotionGiftDialogs.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/VipPanel.h"
#include "member/VipUtil.h"
#include "pricing/points/ScoreDiscountUtil.h"
#include "pricing/promotion/PromotionUtil.h"
#include "sale/BillActions.h"
#include "sale/BillGifts.h"
#include "sale/BillSubmit.h"
#include "sale/BillTool.h"
#include "sale/HeldBill.h"
#include "sale/SaleBenefitDialogs.h"
#include "sale/SaleHotkeys.h"
#include "sale/SaleScanUi.h"
#include "sale/ScanPay.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>

namespace sale {

using settings::PermissionDto;

// The base class is built first because the submission asks it for business() at once; scan pay
// and the held bills made in the body then need the finished submission.
SellingScreenFrame::SellingScreenFrame(SaleScreen screen, QWidget* parent)
    : SaleBusinessPage(screen, parent)
    , submission_(*this, std::make_unique<ScreenSubmitUi>(*this))
    , scanUi_(std::make_unique<SaleScanUi>(this))
{
    // A gift coupon's goods are chosen on the gift coupon page over the screen.
    couponGifts_ = std::make_unique<goods::CouponGiftDialogChooser>(
        this, [](QObject* context, std::vector<model::GoodsDetailDto>& lines) { return BillTool::getPtypePrice(context, lines); });
    giftRightsView_ = std::make_unique<ScreenGiftRights>(*this);
    // Takes a bare pointer to the coupon chooser, which therefore has to exist by now.
    actions_ = std::make_unique<BillActions>(business(), couponGifts_.get(), this);
    scanPay_ = new ScanPay(submission_.submit(), ScanPayServices::fromTill(), this);
    scanPay_->setScanPaySuccess();
    // The button follows the flow itself: one that ends while nothing else
    // refreshes the screen must not leave it greyed.
    scanPay_->onRunningChanged = [this] {
        // Looked up when the flow changes, not now, since the button may not be built yet or the
        // screen may have none.
        if (buttons.scanPay)
            buttons.scanPay->setEnabled(!scanPay_->running());
    };
    // Starts from the back-end hooks and replaces two: messages show on this screen, and the
    // held-bill list opens through the submission's forwarder, so an opener set later is still
    // found.
    HeldBillHooks heldHooks = HeldBillHooks::backend(submission_.submit());
    heldHooks.toast = [this](const QString& text) { kit::ZeltoToast::showInfo(this, text); };
    heldHooks.opener = submission_.heldBills();
    held_ = std::make_unique<HeldBill>(business(), std::move(heldHooks));
    // Null selects the default gift dialogs. The call also creates gifts_, which the gift actions
    // use.
    setGiftChoice(nullptr);
    // Read while the screen is made, unlike the button permissions, which rebuild reads at each
    // refresh.
    hasSaleRight_ = PermissionDto::granted(settings::SpTool::getPermission().recordsheetSaleBillcreate);
    // The buttons that work only online follow the offline switch.
    connect(&backend::OfflineModeChanges::instance(), &backend::OfflineModeChanges::changed, this, [this] { rebuild(); });
    // A scanner's code typed anywhere on the screen (a quantity field, the
    // weighed screen with no field focused) is a scan.
    watchScans();
}

SellingScreenFrame::~SellingScreenFrame()
{
    // The keys go first: no callback may reach a screen that is ending. Quick
    // scan pay holds the submission, which goes with the frame's members,
    // before the screen's children.
    delete hotkeys_;
    hotkeys_ = nullptr;
    delete scanPay_;
    // Cleared because quickScanPay tests this pointer before using it.
    scanPay_ = nullptr;
}

void SellingScreenFrame::installHotkeys(std::function<void()> selectGoods)
{
    SaleHotkeyTargets keys;
    keys.isCurrent = [this] { return isCurrentScreen(); };
    keys.hasLines = [this] { return hasLines(); };
    keys.hasMember = [this] { return business().vip.has_value(); };
    // Has to be read before the move below, after which the function object's content is no longer
    // defined.
    const bool withSelectGoods = bool(selectGoods);
    keys.selectGoods = std::move(selectGoods);
    keys.endEdit = [this] { endEdit(); };
    keys.saveDraft = [this] { doSaveDraft(); };
    keys.getDraft = [this] { doGetDraft(); };
    // The opener is looked up when the key is pressed, so one set after this call works and a
    // missing one makes the key do nothing. The other opener keys follow the same rule.
    keys.openCashBox = [this] {
        if (openers_.openCashBox)
            openers_.openCashBox(this);
    };
    keys.shiftChange = [this] {
        if (openers_.shiftChange)
            openers_.shiftChange(this);
    };
    // An outside opener comes first. Without one the key goes to the member panel, provided the
    // panel set is a VipPanel.
    keys.selectVip = [this] {
        if (openers_.selectVip)
            openers_.selectVip(*this);
        else if (auto* panel = qobject_cast<member::VipPanel*>(memberPanel_.data()))
            panel->selectVipHotkey();
    };
    keys.stockQuery = [this] {
        if (openers_.stockQuery)
            openers_.stockQuery(this);
    };
    keys.orderPreferential = [this] { showManualPreferentialDialog(); };
    keys.orderMemo = [this] { showRemarkDialog(); };
    keys.channel = [this] {
        if (openers_.channelOrders)
            openers_.channelOrders(this);
    };
    keys.scanPay = [this] { quickScanPay(); };
    // Within this frame the keys are started by the first showEvent, so they must be installed
    // before the screen is first shown.
    hotkeys_ = new SaleHotkeys(std::move(keys), withSelectGoods, this);
}

member::VipPanel* SellingScreenFrame::showSaleMember()
{
    // Made without a parent; it gets one when setMemberPanel puts it into the slot. Its signals go
    // to the bill, and the new member comes back to it through rebuild.
    auto* vipPanel = new member::VipPanel(member::VipPanelHost::Sale);
    connect(vipPanel, &member::VipPanel::memberChosen, this,
            [this](const member::VipRecord& vip) { detach(business().changeVip(vip)); });
    connect(vipPanel, &member::VipPanel::clearRequested, this, [this] { business().cleanVip(); });
    connect(vipPanel, &member::VipPanel::refreshRequested, this, [this] { detach(business().refreshVipInfo()); });
    setMemberPanel(vipPanel);
    return vipPanel;
}

void SellingScreenFrame::buildMemberSlot(QHBoxLayout* slot, double placeholderHeight)
{
    memberSlot_ = slot;
    kit::ZeltoButtonOptions o;
    o.text = memberPlaceholderText;
    o.fontSize = 26;
    // Zero or less leaves the button's default height.
    if (placeholderHeight > 0)
        o.height = kit::ScreenAdapter::h(placeholderHeight);
    o.textColor = QColor("#666666");
    o.foregroundColor = QColor("#666666");
    o.backgroundColor = QColor("#F5F5F5");
    o.onPressed = [this] { openMemberSearch(); };
    memberPlaceholder_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, o);
    memberPlaceholder_->setObjectName(QStringLiteral("memberPlaceholder"));
    slot->addWidget(memberPlaceholder_);
    // A panel may have been set before the slot existed. setMemberPanel only remembered it then,
    // so it is placed now and hides the placeholder.
    if (memberPanel_)
        setMemberPanel(memberPanel_);
}

void SellingScreenFrame::setMemberPanel(QWidget* panel)
{
    // The same panel may be passed again, as buildMemberSlot does, and must not be deleted then.
    // deleteLater lets a panel that is replaced from within its own signal finish that call first.
    if (memberPanel_ && memberPanel_ != panel)
        memberPanel_->deleteLater();
    memberPanel_ = panel;
    // Without a slot the panel is only remembered, until buildMemberSlot places it.
    if (!memberSlot_)
        return;
    if (panel) {
        if (memberPlaceholder_)
            memberPlaceholder_->hide();
        memberSlot_->addWidget(panel);
        panel->show();
    } else if (memberPlaceholder_) {
        // Setting no panel brings the search placeholder back, so the slot does not stay empty.
        memberPlaceholder_->show();
    }
}

void SellingScreenFrame::setGiftChoice(std::unique_ptr<pricing::PromotionGiftChoice> choice)
{
    if (!choice)
        choice = std::make_unique<goods::PromotionGiftDialogChoice>(this);
    // The gift rules hold the choice by reference: they go before it.
    gifts_.reset();
    giftChoice_ = std::move(choice);
    // Made anew for each choice, since the rules stay bound to the one they were built with.
    gifts_ = std::make_unique<BillGifts>(business(), *giftChoice_,
                                         [this](const QString& text) { kit::ZeltoToast::show(this, text); }, this);
}

std::optional<QCoro::Task<void>> SellingScreenFrame::onInitState()
{
    // Subscribed before loadData, so that events raised while the bill loads already reach the
    // screen.
    subscribeSaleEvents();
    startBody();
    business().loadData();
    return std::nullopt;
}

void SellingScreenFrame::showEvent(QShowEvent* event)
{
    // Taken before the base class handles the event, as that may start the screen and change the
    // answer.
    const bool first = !started();
    SaleBusinessPage::showEvent(event);
    // Started on the first show alone; later shows would start the keys again.
    if (first && hotkeys_)
        hotkeys_->start();
    if (first) {
        // A dialog or page over the screen closed (the privacy notice of a
        // start among them): the scanner types into the scan field again.
        if (kit::Navigator* nav = kit::Navigator::of(this))
            connect(nav, &kit::Navigator::routesChanged, this, [this] {
                // Put off to the next turn of the event loop, so the route change is complete when
                // isCurrentScreen is asked. A route that has just opened over the screen then
                // keeps the focus. With this as context, the call is dropped if the screen is
                // destroyed first.
                QTimer::singleShot(0, this, [this] {
                    if (isCurrentScreen())
                        requestSearchFocus();
                });
            });
    }
    // Asked on every show, not just the first, so a screen that comes back is ready for the
    // scanner.
    requestSearchFocus();
}

bool SellingScreenFrame::isCurrentScreen() const { return shownOnTop(); }

bool SellingScreenFrame::hasLines() const
{
    // The cast serves only to reach business() from a const method; the bill is read, not changed.
    return !const_cast<SellingScreenFrame*>(this)->business().goodsBillDto.outDetail.empty();
}

void SellingScreenFrame::showToast(const QString& text) { kit::ZeltoToast::show(this, text); }

QCoro::Task<std::optional<GoodsLines>> SellingScreenFrame::chosenLines(model::PtypeListModel record)
{
    const core::Alive alive(this);
    ScanTool::Found found = std::move(record);
    // A copy, because the dialogs may stay open for a while and the handling needs lines that do
    // not change under it. They serve to find serial numbers already in use.
    GoodsLines onBill = business().goodsBillDto.outDetail;
    auto handling = ScanTool::handleScanResult(this, *scanUi_, std::move(found), std::move(onBill),
                                               model::BillType::SaleBill);
    auto lines = co_await std::move(handling);
    // An empty list is turned into nullopt as well, so a caller that gets lines has at least one.
    if (!alive || !lines || lines->empty())
        co_return std::nullopt;
    // Stamps every line as a sale, the details of an expanded combo included.
    for (auto& line : *lines)
        line.vchtype = model::wireText(model::BillType::SaleBill);
    co_return lines;
}

// ---- following the bill

QString SellingScreenFrame::draftText() const { return buttons.draftCaption ? buttons.draftCaption->text() : QString(); }

// Safe to call before the body is complete and on screens with fewer buttons, as each button is
// tested before use. It sets everything from the current state, so calling it twice changes
// nothing more.
void SellingScreenFrame::rebuild()
{
    SaleBusiness& sale = business();
    if (auto* panel = qobject_cast<member::VipPanel*>(memberPanel_.data()))
        panel->setMember(sale.vip);
    if (buttons.draftCaption)
        buttons.draftCaption->setText(held_->draftString());
    if (buttons.gift) {
        // Grey, and no tap, while the bill's promotions allow no more gifts.
        const bool canSelect = pricing::PromotionUtil::canSelectGift(sale.goodsBillDto);
        buttons.gift->setEnabled(canSelect);
        if (buttons.giftCaption)
            buttons.giftCaption->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                                   .arg(canSelect ? QStringLiteral("#FF2626") : QStringLiteral("#bbbbbb")));
    }
    // A button's gap is hidden together with it, so that no blank space is left in the row.
    const auto showWith = [](QWidget* gap, bool shown) {
        if (gap)
            gap->setVisible(shown);
    };
    if (buttons.scanPay) {
        const bool offline = backend::OfflineMode::isOffline();
        buttons.scanPay->setVisible(!offline);
        showWith(buttons.scanPayGap, !offline);
        // The same rule as in onRunningChanged; without it, a refresh during a payment could
        // enable the button again.
        buttons.scanPay->setEnabled(!scanPay_->running());
    }
    const bool member = sale.vip.has_value();
    // Two levels: any member makes the coupon and score buttons visible, but only a valid one
    // enables them. A member who is not valid sees them grey.
    const bool valid = member && member::isValidVip(sale.vip);
    if (buttons.coupon) {
        buttons.coupon->setVisible(member);
        showWith(buttons.couponGap, member);
        buttons.coupon->setEnabled(valid);
    }
    if (buttons.couponBadge) {
        // The count is asked for only when there is a member, and an empty text hides the badge.
        // The badge is resized because 10 needs more room than 9.
        const QString count = member ? actions_->couponCardCount() : QString();
        buttons.couponBadge->setText(count);
        buttons.couponBadge->setVisible(!count.isEmpty());
        buttons.couponBadge->adjustSize();
    }
    if (buttons.score) {
        // Without a score configuration the discount is not allowed, and the test stops before the
        // configuration is dereferenced.
        const bool allowed = sale.scoreConfiguration &&
                             pricing::ScoreDiscountUtil::allowScoreDiscount(sale.goodsBillDto, &*sale.scoreConfiguration);
        buttons.score->setVisible(member);
        showWith(buttons.scoreGap, member);
        buttons.score->setEnabled(valid && allowed);
    }
    if (buttons.billDiscount)
        buttons.billDiscount->setVisible(BillActions::billDiscountPermission());
    if (buttons.manualPreferential)
        buttons.manualPreferential->setVisible(
            PermissionDto::granted(settings::SpTool::getPermission().shopsalesalesettingeditOrderPreferential));
    // Comes last, so the screen's own body is refreshed after the shared buttons are set.
    rebuildBody();
}

QCoro::Task<bool> SellingScreenFrame::confirm(QString message)
{
    // Starts as false and is set by the submit button alone, so closing the dialog in another way
    // counts as a refusal. Shared ownership keeps the flag valid for as long as the callback
    // exists.
    auto accepted = std::make_shared<bool>(false);
    kit::PosAlertOptions o;
    o.onSubmitCallBack = [accepted] { *accepted = true; };
    // After a cancel the scanner should type into the scan field again; on submit the focus is
    // left to whatever follows.
    o.onCancelCallBack = [this] { requestSearchFocus(); };
    co_await kit::ZeltoPosAlertDialog::showAlertDialog(this, message, o);
    co_return *accepted;
}

// ---- the member's benefits

QCoro::Task<void> SellingScreenFrame::showCouponCardDialog()
{
    return chooseCouponCards(this, *actions_, [this] { rebuild(); });
}

void SellingScreenFrame::showScoreDialog() { chooseScore(this, *actions_, [this] { rebuild(); }); }

void SellingScreenFrame::showGiftRights()
{
    // Both parts are tested because the gift rules are taken down and rebuilt whenever the gift
    // choice changes.
    if (gifts_ && giftRightsView_)
        detach(gifts_->checkGiftCoupon(*giftRightsView_));
}

void SellingScreenFrame::openCouponCards()
{
    // An opener set by the surrounding screen replaces the built-in dialog. openScore and
    // openPreferentialDetail choose in the same way.
    if (openers_.showCouponCards)
        openers_.showCouponCards(*this);
    else
        detach(showCouponCardDialog());
}

void SellingScreenFrame::openScore()
{
    if (openers_.showScore)
        openers_.showScore(*this);
    else
        showScoreDialog();
}

void SellingScreenFrame::openPreferentialDetail()
{
    if (openers_.showPreferentialDetail)
        openers_.showPreferentialDetail(*this);
    else
        detach(showPreferentialDetail(this));
}

void SellingScreenFrame::openMemberSearch()
{
    // There is no fallback here: without an opener the placeholder does nothing, whereas the
    // hotkey then tries the member panel.
    if (openers_.selectVip)
        openers_.selectVip(*this);
}

void SellingScreenFrame::selectGiftFromButton()
{
    // Asked again at the tap, although rebuild greys the button, because the bill may have changed
    // since the last refresh.
    if (pricing::PromotionUtil::canSelectGift(business().goodsBillDto))
        detach(gifts_->selectPromotionGift());
}

void SellingScreenFrame::selectPromotionGift(const QString& promotionId)
{
    detach(gifts_->selectPromotionGift(promotionId));
}

// ---- actions

void SellingScreenFrame::doDraft()
{
    // One button serves both ways: a bill with lines is put on hold, and an empty one fetches a
    // held bill.
    if (hasLines())
        doSaveDraft();
    else
        doGetDraft();
}

void SellingScreenFrame::doSaveDraft() { detach(held_->doSaveDraft()); }
void SellingScreenFrame::doGetDraft() { detach(held_->doGetDraft()); }

void SellingScreenFrame::doClear()
{
    // detach does not wait for the task, so the focus request below may run while the bill is
    // still being cleared.
    detach(submit().clearBill());
    requestSearchFocus();
}

void SellingScreenFrame::doBeforeBill() { detach(submit().doBeforeBill()); }
void SellingScreenFrame::doSubmit() { detach(submit().doSubmit()); }

void SellingScreenFrame::doSaleBack()
{
    // A refusal is shown as its own text and ends here, before the opener is even looked at.
    if (const auto refusal = saleBackRefusal()) {
        showToast(*refusal);
        return;
    }
    if (openers_.saleBack)
        openers_.saleBack(*this);
}

// The running test is needed besides the greyed button, because the hotkey comes here without
// passing the button; a second press must not start a second payment.
void SellingScreenFrame::quickScanPay()
{
    // Offline the flow itself says why it is not offered.
    if (!scanPay_ || scanPay_->running())
        return;
    detach(scanPay_->quickScanPayBill());
}

void SellingScreenFrame::showManualPreferentialDialog() { openManualPreferential(this, *actions_); }

void SellingScreenFrame::showBillDiscountDialog() { openBillDiscount(this, *actions_); }

void SellingScreenFrame::showRemarkDialog()
{
    // The dialog opens with the bill's present remark. Its callback writes the new text to the
    // bill that business() holds at that moment, so a cancelled dialog that never calls it leaves
    // the remark alone.
    const QString tips = business().goodsBillDto.tips;
    checkout::AddTipsPage::show(this, tips, [this](const QString& text) { business().goodsBillDto.tips = text; });
}

void SellingScreenFrame::printPreview() { detach(printBillPreview(this)); }

} // namespace sale
