/*
 * Shows one member's record and runs the actions offered for it. A load, first or repeated, fills
 * record_; rebuild() then derives view_ from it and draws the body and the button bar from
 * scratch. A tap goes to runAction(), which checks it again, waits for the page or dialog of that
 * action and has the record loaded anew. This runs in coroutines that can outlive the page, so
 * after a wait the page's members are touched only behind an Alive or QPointer check.
 */
#include "member/VipDetailPage.h"

#include "core/Alive.h"
#include "core/Seams.h"
#include "kit/nav/Navigator.h"
#include "member/CreditsExchangePage.h"
#include "member/GiveCardsDialog.h"
#include "member/MemberPageOpeners.h"
#include "member/SVipLevelSelectPage.h"
#include "member/VipAddPage.h"
#include "member/VipModel.h"
#include "member/VipScoreDialog.h"
#include "member/VipSearchDialogs.h"
#include "settings/PermissionDto.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace member {

using settings::PermissionDto;

namespace {

// Both texts are escaped because the label renders HTML; the colour goes in as it is, so pass a
// literal. One arg() call fills all three places in a single pass, so a "%2" inside a value stays
// text.
QLabel* detailFigure(const QString& label, const QString& value, const char* colour)
{
    auto* box = new QLabel(QStringLiteral("<div align=\"center\">%1<br><b style=\"color:%2\">%3</b></div>")
                               .arg(label.toHtmlEscaped(), QString::fromLatin1(colour), value.toHtmlEscaped()));
    box->setTextFormat(Qt::RichText);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// `solid` counts only for an enabled button; the grey look wins.
QString detailButtonStyle(bool enabled, bool solid)
{
    if (!enabled)
        return QStringLiteral("QPushButton{background:#F5F5F5;color:#BFBFC1;border:2px solid #E0E0E0;border-radius:8px;}");
    if (solid)
        return QStringLiteral("QPushButton{background:#4679FC;color:white;border:none;border-radius:8px;}");
    return QStringLiteral("QPushButton{background:white;color:#4679FC;border:2px solid #4679FC;border-radius:8px;}");
}

} // namespace

// Created on the first call and shared from then on. rebuild() reads the recharge opener whenever
// it draws the bar, so one filled in later shows its button only after the next rebuild.
VipDetailOpeners& vipDetailOpeners()
{
    static VipDetailOpeners openers;
    return openers;
}
TILL_SEAM("member::vipDetailOpeners().recharge", vipDetailOpeners().recharge);
TILL_SEAM("member::vipDetailOpeners().hideCustomerDisplay", vipDetailOpeners().hideCustomerDisplay);
TILL_SEAM("member::vipDetailOpeners().showCustomerDisplay", vipDetailOpeners().showCustomerDisplay);

// The rights are read once, so a permission change reaches only pages constructed afterwards. The
// view of no record gives view() its defaults until the first rebuild.
VipDetailPage::VipDetailPage(QString vipId, QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
    , vipId_(std::move(vipId))
{
    const PermissionDto permission = settings::SpTool::getPermission();
    rights_.giveScore = PermissionDto::granted(permission.membervipgiveScore);
    rights_.bindRightsCard = PermissionDto::granted(permission.membervipbindRightsCard);
    rights_.giveCoupons = PermissionDto::granted(permission.membervipcard);
    rights_.edit = PermissionDto::granted(permission.membervipedit);
    view_ = VipDetailView::of(std::nullopt);
}

QCoro::Task<void> VipDetailPage::open(QWidget* from, QString vipId)
{
    auto* page = new VipDetailPage(std::move(vipId));
    const QWidget* context = from;
    co_await kit::NavigateUtil::navigateTo(context, page);
}

QCoro::Task<void> VipDetailPage::openFromMenu(QWidget* from)
{
    VipSearchOptions options;
    options.jumpToAdd = true;
    options.showExpiredDialog = false; // the detail page offers the renewal itself
    const VipLookups lookups = VipLookups::backend();
    auto searching = searchVip(from, options, lookups);
    const auto found = co_await searching;
    // The search may give no result, a result without a member, or a member without a usable id;
    // none of these has a detail page to open.
    if (!found || !found->vip || !found->vip->id || found->vip->id->isEmpty())
        co_return;
    const QString id = *found->vip->id;
    co_await open(from, id);
}

void VipDetailPage::install()
{
    memberPageOpeners().vipDetail = [](QWidget* from, QString vipId) -> QCoro::Task<void> {
        return VipDetailPage::open(from, std::move(vipId));
    };
}

std::optional<QCoro::Task<void>> VipDetailPage::onInitState() { return firstLoad(); }

// Unlike in reload(), a failure is shown, since there is no earlier record to keep; record_ then
// stays empty.
QCoro::Task<void> VipDetailPage::firstLoad()
{
    const core::Alive alive(this);
    const QString id = vipId_;
    auto loaded = co_await VipModel::getVipById(this, id);
    // The page may have been destroyed during the load, and everything below uses `this`.
    if (!alive)
        co_return;
    if (!loaded) {
        showFailure(loaded.error().message);
        co_return;
    }
    record_ = loaded.value();
    rebuild();
}

// reloaded() marks the end of the attempt, not its success, so a listener must not take it as a
// sign of new data. It is not emitted if the page has gone meanwhile.
QCoro::Task<void> VipDetailPage::reload()
{
    const core::Alive alive(this);
    const QString id = vipId_;
    auto loaded = co_await VipModel::getVipById(this, id);
    if (!alive)
        co_return;
    // A failed reload keeps what the page shows.
    if (loaded) {
        record_ = loaded.value();
        rebuild();
    }
    emit reloaded();
}

// contentLayout_ must be set before the rebuild() call: rebuild() skips the body while that
// pointer is null, and likewise the bar, so either half can be built first.
QWidget* VipDetailPage::buildLeftBody()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(30, 0, 30, 0);
    contentLayout_->setSpacing(0);
    scroll->setWidget(content_);
    rebuild();
    return scroll;
}

QWidget* VipDetailPage::buildBottomBody()
{
    bar_ = new QWidget;
    bar_->setStyleSheet(QStringLiteral("background:white;"));
    barLayout_ = new QHBoxLayout(bar_);
    barLayout_->setContentsMargins(30, 16, 30, 16);
    rebuild();
    return bar_;
}

// Reads view_, which rebuild() must have refreshed first. The badge is already markup with its own
// name escaped; escaping it again would show its tags as text.
QWidget* VipDetailPage::buildTopBlock() const
{
    auto* block = new QWidget;
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 20, 0, 20);
    auto* left = new QLabel;
    left->setTextFormat(Qt::RichText);
    QString badge;
    if (view_.levelName)
        badge = QStringLiteral(" <b style=\"color:#F98200;background:#FFF4EE\">%1</b>")
                    .arg(view_.levelName->toHtmlEscaped());
    left->setText(QStringLiteral("姓名：%1%2<br>手机号码：%3")
                      .arg(view_.name.toHtmlEscaped(), badge, view_.phone.toHtmlEscaped()));
    row->addWidget(left, 3);
    auto* figures = new QHBoxLayout;
    figures->addWidget(VipInfoRowMixin::buildDivider(false));
    figures->addWidget(detailFigure(QStringLiteral("储值"), view_.storedValue, "#F98200"), 1);
    figures->addWidget(VipInfoRowMixin::buildDivider(false));
    figures->addWidget(detailFigure(QStringLiteral("积分"), view_.score, "#333333"), 1);
    figures->addWidget(VipInfoRowMixin::buildDivider(false));
    figures->addWidget(detailFigure(QStringLiteral("成长值"), view_.growthValue, "#333333"), 1);
    figures->addWidget(VipInfoRowMixin::buildDivider(false));
    row->addLayout(figures, 4);
    return block;
}

// The items become children of the strip and are deleted with it. With no items the row still
// appears, empty and 72 high.
QWidget* VipDetailPage::buildStrip(const std::vector<QWidget*>& items) const
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(72);
    auto* strip = new QWidget;
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    for (QWidget* item : items)
        line->addWidget(item);
    // Takes up the spare width, so the items stay at the left instead of being spread out.
    line->addStretch(1);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    return scroll;
}

void VipDetailPage::rebuild()
{
    view_ = VipDetailView::of(record_);
    if (contentLayout_) {
        // takeAt() only detaches the item; its widget remains a child of content_ and needs its
        // own deletion. The closing stretch has no widget, hence the test. deleteLater() waits for
        // the event loop, so a widget still handling an event is not destroyed under it.
        while (QLayoutItem* item = contentLayout_->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        auto add = [this](QWidget* w) {
            contentLayout_->addWidget(w);
            contentLayout_->addWidget(VipInfoRowMixin::buildDivider());
        };
        contentLayout_->addWidget(VipInfoRowMixin::buildDivider());
        add(buildTopBlock());
        auto* halves = new QWidget;
        auto* halvesRow = new QHBoxLayout(halves);
        halvesRow->setContentsMargins(0, 0, 0, 0);
        halvesRow->addWidget(rows_.buildStringRow(QStringLiteral("性别"), view_.sex), 1);
        halvesRow->addWidget(rows_.buildStringRow(QStringLiteral("生日"), view_.birthday), 1);
        add(halves);
        add(rows_.buildStringRow(QStringLiteral("会员类型"), view_.memberType));
        if (view_.validDate)
            add(rows_.buildStringRow(QStringLiteral("会员到期时间"), *view_.validDate));
        add(rows_.buildStringRow(QStringLiteral("邮箱"), view_.email));
        std::vector<QWidget*> tags;
        for (const VipTag& tag : view_.tags)
            tags.push_back(VipInfoRowMixin::buildTagItem(tag));
        add(rows_.buildRow(buildStrip(tags), QStringLiteral("标签")));
        add(rows_.buildStringRow(QStringLiteral("权益卡"), view_.rightsCards));
        std::vector<QWidget*> coupons;
        for (const QString& name : view_.coupons) {
            auto* chip = new QLabel(name);
            // Shows a coupon name that contains markup literally, so it needs no escaping.
            chip->setTextFormat(Qt::PlainText);
            chip->setAlignment(Qt::AlignCenter);
            chip->setFixedHeight(56);
            chip->setStyleSheet(QStringLiteral("border:2px solid #FF4141;border-radius:8px;padding:0 16px;"));
            coupons.push_back(chip);
        }
        add(rows_.buildRow(buildStrip(coupons), QStringLiteral("优惠券")));
        if (view_.hasConsume) {
            add(rows_.buildStringRow(QStringLiteral("平均消费"), view_.averageSpend, Qt::AlignRight));
            add(rows_.buildStringRow(QStringLiteral("累计消费"), view_.totalSpend, Qt::AlignRight));
            add(rows_.buildStringRow(QStringLiteral("消费次数"), view_.payCount, Qt::AlignRight));
            add(rows_.buildStringRow(QStringLiteral("最后消费"), view_.lastPay, Qt::AlignRight));
        }
        contentLayout_->addStretch(1);
    }
    if (barLayout_) {
        // Deleting a layout item leaves its widget alive, so the buttons are deleted through
        // buttons_ and the items separately below. Clearing the list keeps button() from handing
        // out one that is about to go.
        for (auto& [action, button] : buttons_)
            button->deleteLater();
        buttons_.clear();
        while (QLayoutItem* item = barLayout_->takeAt(0))
            delete item;
        bool stretched = false;
        for (const VipDetailButton& b : vipDetailButtons(record_, rights_)) {
            // vipDetailButtons() knows the record and the rights but not the openers, so a missing
            // one is handled here.
            if (b.action == VipDetailAction::Recharge && !vipDetailOpeners().recharge)
                continue;
            // The stretch in front pushes the edit button to the right edge. Without the edit
            // right, the one added after the loop keeps the other buttons at the left.
            if (b.action == VipDetailAction::Edit) {
                barLayout_->addStretch(1);
                stretched = true;
            }
            auto* button = new QPushButton(b.text);
            button->setFixedSize(b.wide ? 268 : 225, 80);
            button->setEnabled(b.enabled);
            button->setStyleSheet(detailButtonStyle(b.enabled, b.action == VipDetailAction::Edit));
            const VipDetailAction action = b.action;
            // Dropping the task object when the lambda ends does not stop the coroutine; it runs
            // on by itself, so runAction() has to guard its own use of the page.
            connect(button, &QPushButton::clicked, this, [this, action] { QCoro::Task<void> run = runAction(action); });
            barLayout_->addWidget(button);
            buttons_.emplace_back(b.action, button);
        }
        if (!stretched)
            barLayout_->addStretch(1);
    }
}

// The pointer holds only until the next rebuild(), which replaces every button.
QPushButton* VipDetailPage::button(VipDetailAction action) const
{
    for (const auto& [a, b] : buttons_)
        if (a == action)
            return b;
    return nullptr;
}

// Actions that open a page leave the switch by break and reload once it closes, even if nothing
// was changed. The dialog actions return early and reload only through their success callback.
QCoro::Task<void> VipDetailPage::runAction(VipDetailAction action)
{
    // Must come first, as the lines below read record_ without testing it. It also holds direct
    // calls to the rules, not just taps.
    if (!vipDetailActionRuns(action, record_))
        co_return;
    // A disabled button takes no taps; an expired member greys them.
    if (QPushButton* b = button(action); !b || !b->isEnabled())
        co_return;
    const core::Alive alive(this);
    const QString id = record_->vip ? record_->vip->id.value_or(QString()) : QString();
    // A copy, so hiding and showing use the same set even if the shared one changes during the
    // wait. It lives in the coroutine, so showDisplay() does not depend on the page still
    // existing.
    const VipDetailOpeners openers = vipDetailOpeners();
    auto hideDisplay = [&openers] {
        if (openers.hideCustomerDisplay)
            openers.hideCustomerDisplay();
    };
    auto showDisplay = [&openers] {
        if (openers.showCustomerDisplay)
            openers.showCustomerDisplay();
    };
    switch (action) {
    case VipDetailAction::RenewOrUpgrade:
        // The renewal opener hides and shows the customer display itself.
        if (const auto renew = memberPageOpeners().renewVip) {
            co_await renew(this, id);
        } else {
            hideDisplay();
            co_await SVipLevelSelectPage::open(this, id);
            showDisplay();
        }
        break;
    case VipDetailAction::Recharge: {
        // The page gets its own copy, since reload() may replace record_ while it is open.
        const VipWithLevelAssertsRightsCardDTO record = *record_;
        if (openers.recharge) {
            hideDisplay();
            co_await openers.recharge(this, record);
            showDisplay();
        }
        break;
    }
    case VipDetailAction::Exchange: {
        const VipWithLevelAssertsRightsCardDTO record = *record_;
        hideDisplay();
        co_await CreditsExchangePage::open(this, record);
        showDisplay();
        break;
    }
    case VipDetailAction::Score: {
        QPointer<VipDetailPage> self(this);
        // If the callback comes after the page has gone, the QPointer is null and nothing is
        // loaded.
        std::function<void()> onSuccess = [self] {
            if (self)
                QCoro::Task<void> again = self->reload();
        };
        co_await VipScoreDialog::open(this, id, onSuccess);
        co_return;
    }
    case VipDetailAction::GiveRightsCards:
    case VipDetailAction::GiveCoupons: {
        QPointer<VipDetailPage> self(this);
        std::function<void()> onSuccess = [self] {
            if (self)
                QCoro::Task<void> again = self->reload();
        };
        const bool rights = action == VipDetailAction::GiveRightsCards;
        // Only rights cards pass on what the member already holds; for coupons the list is empty
        // even if the member has some.
        const std::vector<CardDto> held = rights ? record_->rightCardList.value_or(std::vector<CardDto>{})
                                                 : std::vector<CardDto>{};
        const QStringList ids{id};
        const GiveCardsKind kind = rights ? GiveCardsKind::RightsCards : GiveCardsKind::Coupons;
        auto giving = GiveCardsDialog::open(this, kind, ids, held, onSuccess);
        co_await giving;
        co_return;
    }
    case VipDetailAction::Edit: {
        // Passing an id puts the form in edit mode; without one it would register a new member.
        // Its result is not used, so cancelling leads to a reload too.
        const std::optional<QString> editId = id;
        const QString noPhone;
        co_await VipAddPage::open(this, editId, noPhone);
        break;
    }
    }
    // The page may have been destroyed while the other one was open, and reload() works on its
    // members.
    if (alive)
        co_await reload();
}

} // namespace member
