/*
 * Loads an earlier sale onto the screen's own bill and carries that bill through checks, payment
 * ways and checkout. loadData fetches the sold bill by its code, looks the member up by phone,
 * fills the bill and then lets the derived screen show it through sourceLoaded. submit later works
 * on the same bill, so it depends on what loadData left there, including memberProblem_, which
 * stops it. Both are coroutines that can outlast the screen, so they test a core::Alive guard
 * after a wait before touching members again. The member box is a separate slot whose panel is
 * replaced through setMemberPanel.
 */
#include "sale/ReturnScreenFrame.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "model/calls/BillModelOther.h"
#include "sale/BillSubmit.h"
#include "sale/BillTool.h"
#include "sale/ReturnLines.h"
#include "sale/ReturnRules.h"
#include "settings/PermissionDto.h"
#include "settings/SpTool.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>

namespace sale {

QCoro::Task<std::optional<Member>> findSourceMember(QWidget* context, QString phone)
{
    member::VipSearchOptions options;
    options.phone = std::move(phone);
    options.fuzzyQuery = false;
    options.showExpiredDialog = false;
    member::VipLookups lookups = member::VipLookups::backend();
    co_return co_await member::searchVip(context, options, lookups);
}

// The sale right is read once here, so a permission changed later does not reach an open screen.
// searchVip starts as the back-end lookup and can be replaced, or emptied, before loadData runs;
// loadData skips an empty one.
ReturnScreenFrame::ReturnScreenFrame(SaleScreen screen, model::OrderBillItem source, QString noMemberName,
                                     QWidget* parent)
    : SaleBusinessPage(screen, parent)
    , searchVip(&findSourceMember)
    , source_(std::move(source))
    , submission_(*this, std::make_unique<ReturnScreenSubmitUi>(*this))
    , noMemberName_(std::move(noMemberName))
    , hasSaleRight_(settings::PermissionDto::granted(settings::SpTool::getPermission().recordsheetSaleBillcreate))
{
}

ReturnScreenFrame::~ReturnScreenFrame() = default;

void ReturnScreenFrame::showSourceMember()
{
    // The sale's member without the clear button; a refresh reloads it and
    // rebuilds the screen (while it exists).
    auto* panel = new member::VipPanel(member::VipPanelHost::BackOrChange);
    connect(panel, &member::VipPanel::refreshRequested, this, [this] {
        std::move(business().refreshVipInfo()).then([this, alive = core::Alive(this)] {
            if (alive)
                rebuild();
        });
    });
    // buildMemberBox must have run by now: without its slot the new panel would be deleted
    // straight away.
    setMemberPanel(panel);
    rebuild();
}

QWidget* ReturnScreenFrame::buildMemberBox()
{
    auto* memberBox = new QWidget;
    memberSlot_ = new QHBoxLayout(memberBox);
    memberSlot_->setContentsMargins(0, 0, 0, 0);
    setMemberPanel(nullptr);
    return memberBox;
}

void ReturnScreenFrame::setMemberPanel(QWidget* panel)
{
    // The panel belongs to this method from the call on, so without a slot it is deleted rather
    // than leaked. Deleting a null panel does nothing.
    if (!memberSlot_) {
        delete panel;
        return;
    }
    if (memberPanel_) {
        // Out of the row at once; deleted on the next turn of the event loop.
        memberSlot_->removeWidget(memberPanel_);
        memberPanel_->hide();
        memberPanel_->deleteLater();
    }
    // Null asks for the text shown without a member. It is a plain label, so the cast in rebuild
    // skips it.
    if (!panel) {
        panel = screenLabel(memberNoneText, 26, QStringLiteral("#666666"));
        panel->setObjectName(noMemberName_);
    }
    memberPanel_ = panel;
    memberSlot_->addWidget(panel);
}

void ReturnScreenFrame::rebuild()
{
    if (auto* panel = qobject_cast<member::VipPanel*>(memberPanel_.data()))
        panel->setMember(business().vip);
    rebuildBody();
}

void ReturnScreenFrame::showToast(const QString& text) { kit::ZeltoToast::showInfo(this, text); }

QCoro::Task<void> ReturnScreenFrame::loadData()
{
    const core::Alive alive(this);
    business().loadData();
    const QString vchcode = source_.vchcode;
    auto answer = co_await model::BillModelOther::getGoodsDetailsAndPreferential(this, vchcode);
    if (!alive || !answer.ok())
        co_return; // the request layer showed why; the bill stays empty
    billDetailDto_ = std::move(answer.value());
    model::GoodsBillDto& bill = business().goodsBillDto;
    // A reply without a bill detail counts as an empty bill, so the steps below need no null
    // checks.
    const model::GoodsBillDto sold = billDetailDto_.billDetail.value_or(model::GoodsBillDto());
    const QString phone = billDetailDto_.vipBillInfo ? billDetailDto_.vipBillInfo->phone.value_or(QString()) : QString();
    std::optional<SourceMemberProblem> problem;
    if (billDetailDto_.vipBillInfo) {
        bill.vipBillInfo = billDetailDto_.vipBillInfo;
        storedValueScale_ = sourceStoredValueScale(sold);
        if (searchVip && !phone.isEmpty()) {
            auto found = co_await searchVip(this, phone);
            if (!alive)
                co_return;
            // Whoever has the sale's phone now gets nothing of the sale
            // unless he is the member the sale names.
            if (found && !isSaleMember(found->vip ? found->vip->id : std::nullopt, sold)) {
                found.reset();
                problem = SourceMemberProblem::NotTheSaleMember;
            }
            business().vip = std::move(found);
        }
    }
    // A missing member matters only if the sale took stored value; other sales go on without one.
    // A found stranger has already set NotTheSaleMember. Otherwise a reply with member and phone
    // means the lookup gave nobody, NotFound, while a reply lacking either gives NotAnswered.
    if (soldWithStoredValue(sold) && !business().vip) {
        if (!problem)
            problem = billDetailDto_.vipBillInfo && !phone.isEmpty() ? SourceMemberProblem::NotFound
                                                                      : SourceMemberProblem::NotAnswered;
        memberProblem_ = sourceMemberWords(*problem, phone);
        qWarning().noquote() << "sold bill" << vchcode << "took stored value; its member cannot be given it back:"
                             << static_cast<int>(*problem);
    }
    // payOutNo arrives as raw JSON; a null or a number leaves the bill's own value alone.
    if (billDetailDto_.payOutNo.is_string())
        bill.payOutNo = QString::fromStdString(billDetailDto_.payOutNo.get<std::string>());
    BackBillUtil::setSaleBackGoodsBill(bill, billDetailDto_, source_);
    // Set after setSaleBackGoodsBill so that these values stand, and before sourceLoaded, which
    // shows the filled bill.
    bill.payment = sold.payment;
    bill.sourcePayment = sourcePayments(sold);
    sourceLoaded();
    // Detached, so loading ends without waiting for the user to close the message.
    if (memberProblem_)
        detach(submission_.ui().alert(kStoredValueBackTitle, *memberProblem_, {}));
}

void ReturnScreenFrame::doSubmit() { detach(submit()); }

std::optional<std::vector<settings::StorePayway>> ReturnScreenFrame::offeredPayways(
    const std::optional<model::PaymentGoodsBillDto>& answer) const
{
    if (!answer)
        return std::nullopt;
    return answer->storePaywayList;
}

QCoro::Task<void> ReturnScreenFrame::submit()
{
    // A second tap during a running submission ends here; otherwise two checkouts could open for
    // one bill.
    if (submitting_)
        co_return;
    const core::Alive alive(this);
    submitting_ = true;
    // Clears the flag on every way out of the coroutine. The flag lives in the screen, so it is
    // written only while the screen still exists.
    struct Reset {
        core::Alive alive;
        bool* flag;
        ~Reset()
        {
            if (alive)
                *flag = false;
        }
    } reset{alive, &submitting_};

    // The gate before the bill is read: a quantity still being typed goes
    // onto its line first.
    business().endEdit();
    // A sale's stored value goes back to its member or not at all.
    if (memberProblem_) {
        co_await submission_.ui().alert(kStoredValueBackTitle, *memberProblem_, {});
        co_return;
    }
    const bool checked = co_await checkBeforeCheckout();
    if (!alive || !checked)
        co_return;
    const model::BillType kind = settings().billType;
    model::GoodsBillDto& bill = business().goodsBillDto;
    const QString vchcode = bill.vchcode.value_or(QString());
    const auto answer = co_await submission_.submit().getPaywayList(vchcode, model::wireText(kind),
                                                                    QStringLiteral("SaleNormal"));
    if (!alive)
        co_return;
    const auto offered = offeredPayways(answer);
    if (!offered)
        co_return;
    QString error;
    if (!BillTool::setGoodsBill(bill, kind, &error)) {
        showToast(error);
        co_return;
    }
    // Shared with the checkout: a save still running when this screen or
    // this task is gone writes its answer into a bill that is still there.
    const auto copy = std::make_shared<model::GoodsBillDto>(returnSubmitCopy(bill));
    if (!paywaysUsable(*offered))
        co_return;
    CheckoutOpener* checkout = submission_.checkout();
    if (!checkout)
        co_return;
    CheckoutRequest request;
    request.billType = kind;
    request.bill = copy;
    request.payways = *offered;
    request.vip = business().vip;
    request.vipAssertsBill = vipAssertsBill_;
    request.backGoodsBillList = billDetailDto_.backGoodsBillList;
    completeRequest(request);
    // Nothing joins the bill while its checkout is open.
    BillFix fixed = business().fix();
    const bool saved = co_await checkout->openCheckout(std::move(request));
    if (!alive)
        co_return;
    // The checkout worked on the copy, so its tips are carried back by hand, also when nothing was
    // saved; then they are still there at the next attempt.
    bill.tips = copy->tips;
    if (!saved)
        co_return;
    if (kit::Navigator* nav = kit::Navigator::of(this))
        nav->pop();
}

} // namespace sale
