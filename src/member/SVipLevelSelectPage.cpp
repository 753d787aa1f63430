/*
 * Lets the user pick a membership level and one of its price rules for a member, then hands the
 * renewal to the member payment page. Start-up loads the member and the offered levels and selects
 * the first; choosing a level loads its rights, choosing a rule sets the price. These steps change
 * the page's fields and then call refresh(), which redraws the panes from them. cashier() checks
 * the choice, works out the price and waits for the payment. After each wait the page may be gone,
 * so the code tests that before it touches a field again.
 */
#include "member/SVipLevelSelectPage.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "member/MemberPaymentOpener.h"
#include "member/VipModel.h"
#include "settings/SpTool.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace member {

namespace {

const QString kSelectedStyle = QStringLiteral("border:2px solid #FFB207;");

// A pane: a white card with a bold title above a scrolling list.
QWidget* levelPagePane(const QString& title, QVBoxLayout** list)
{
    auto* card = new QFrame;
    card->setStyleSheet(QStringLiteral("QFrame{background:white;}"));
    auto* column = new QVBoxLayout(card);
    auto* heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    *list = new QVBoxLayout(inner);
    (*list)->setAlignment(Qt::AlignTop);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    return card;
}

void clearLevelPane(QVBoxLayout* list)
{
    // takeAt passes the layout item to the caller, and deleting an item does not delete its
    // widget, so both need their own delete. Taking index 0 each time empties the list without
    // skipping entries.
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QString levelPriceText(const core::Decimal& price)
{
    // Four places apply when the system settings cannot be read, so a price can still be shown:
    // 12.34567 becomes 12.3457.
    int places = 4;
    try {
        places = settings::SpTool::getSystemConfig().sysDigitalPrice;
    } catch (const std::exception&) {
    }
    return price.round(places, core::RoundingMode::HalfUp).stripped().toQString();
}

} // namespace

SVipLevelSelectPage::SVipLevelSelectPage(QString vipId, QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
    , vipId_(std::move(vipId))
{
}

// vipId is taken by value, so the coroutine keeps its own copy whatever the caller does with
// theirs.
QCoro::Task<void> SVipLevelSelectPage::open(QWidget* from, QString vipId)
{
    QWidget* page = new SVipLevelSelectPage(std::move(vipId));
    const QWidget* context = from;
    co_await kit::NavigateUtil::navigateTo(context, page);
}

std::optional<QCoro::Task<void>> SVipLevelSelectPage::onInitState()
{
    return startUp();
}

QCoro::Task<void> SVipLevelSelectPage::startUp()
{
    // Must exist before the first wait, since it is what tells afterwards whether the page was
    // destroyed meanwhile.
    const core::Alive alive(this);
    auto vip = co_await VipModel::getVipById(this, vipId_);
    if (!alive)
        co_return;
    // A failed load leaves through the returned task as an exception. The fields are set only
    // after both loads succeed, so a failure never leaves a member without the levels.
    if (!vip.ok())
        throw std::runtime_error(vip.error().message.toStdString());
    auto levels = co_await VipModel::getVipLevelList(this, 1);
    if (!alive)
        co_return;
    if (!levels.ok())
        throw std::runtime_error(levels.error().message.toStdString());
    vip_ = vip.value();
    // The offered levels depend on the member, so vip_ is set first. An answer without a list
    // counts as no levels.
    levels_ = VipLevelChoice::offeredLevels(levels.value().value_or(std::vector<VipLevelDto>{}), vip_);
    // Shows the levels at once, as selecting the first one may have to wait for its rights.
    refresh();
    if (!levels_.empty())
        co_await selectLevel(0);
}

QCoro::Task<void> SVipLevelSelectPage::selectLevel(int index)
{
    if (index < 0 || std::size_t(index) >= levels_.size())
        co_return;
    const VipLevelDto chosen = levels_[std::size_t(index)];
    // Tapping the selected level again changes nothing, so the chosen rule and its price are kept.
    if (level_ && level_->id == chosen.id)
        co_return;
    const core::Alive alive(this);
    level_ = chosen;
    const QString id = chosen.id.value_or(QString());
    if (auto cached = rightsCache_.find(id); cached != rightsCache_.end()) {
        rights_ = cached->second;
    } else {
        // Clears the former level's rights before the wait, so they are not shown under the new
        // level.
        rights_.reset();
        refresh();
        auto fetched = co_await VipModel::getLevelRightsByLevelId(this, id);
        if (!alive)
            co_return;
        // Only a template is kept: a failed or empty fetch is tried again.
        if (fetched.ok() && fetched.value()) {
            // Kept under its own level even if the user has moved on, but shown only while that
            // level is still selected. When level A is tapped and then B, a late answer for A
            // fills the cache and leaves the rights of B alone.
            rightsCache_[id] = *fetched.value();
            if (level_ && level_->id == chosen.id)
                rights_ = *fetched.value();
        }
    }
    // A rule is one of its level's own, so a new level drops the former choice, and the price
    // shows 0 until selectRule runs.
    rule_.reset();
    listPrice_ = core::Decimal(0);
    refresh();
}

void SVipLevelSelectPage::selectRule(int index)
{
    // The index counts within the selected level's rules, so without a level, or with a level that
    // has no rules, there is nothing to choose.
    if (!level_ || !level_->levelRule || index < 0 || std::size_t(index) >= level_->levelRule->size())
        return;
    const VipLevelRule& chosen = (*level_->levelRule)[std::size_t(index)];
    if (rule_ && rule_->id == chosen.id)
        return;
    rule_ = chosen;
    // A rule without a price counts as 0.
    listPrice_ = chosen.levelPrice.value_or(core::Decimal(0));
    refresh();
}

QStringList SVipLevelSelectPage::rightsShown() const
{
    return VipLevelChoice::rightsTexts(rights_);
}

QWidget* SVipLevelSelectPage::buildLeftBody()
{
    auto* body = new QWidget;
    body->setStyleSheet(QStringLiteral("background:#F5F5F5;"));
    auto* row = new QHBoxLayout(body);
    row->addWidget(levelPagePane(QStringLiteral("请选择要充值的会员等级"), &levelList_), 3);
    row->addWidget(levelPagePane(QStringLiteral("会员权益"), &rightsList_), 2);
    row->addWidget(levelPagePane(QStringLiteral("请选择会员卡套餐"), &ruleList_), 3);
    // Runs only after all three panes exist: refresh() tests levelList_ alone and then uses the
    // other two lists as well.
    refresh();
    return body;
}

QWidget* SVipLevelSelectPage::buildBottomBody()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->addStretch(1);
    price_ = new QLabel;
    row->addWidget(price_);
    auto* go = new QPushButton(QStringLiteral("收银"));
    // A QCoro task starts at once and runs on after its handle is dropped, so the click handler
    // need not keep it.
    connect(go, &QPushButton::clicked, this, [this] { QCoro::Task<bool> t = cashier(); });
    row->addWidget(go);
    refresh();
    return bar;
}

// Rebuilds everything from the fields, so call it after changing any of them. It works with either
// half of the page not built yet: the price label and the lists are tested separately.
void SVipLevelSelectPage::refresh()
{
    if (price_)
        price_->setText(QStringLiteral("应收  ￥") + levelPriceText(listPrice_));
    if (!levelList_)
        return;
    clearLevelPane(levelList_);
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const VipLevelDto& l = levels_[i];
        auto* card = new QPushButton(l.vipName.value_or(QString()) + QStringLiteral("    SVIP")
                                     + QString::number(l.vipLevel.value_or(0)) + QLatin1Char('\n')
                                     + VipLevelChoice::lowestPriceText(l));
        const bool selected = level_ && level_->id == l.id;
        card->setStyleSheet(QStringLiteral("background:#FFF8E6;") + (selected ? kSelectedStyle : QString()));
        // The button carries its position in levels_, so a change to that list needs a refresh
        // before the next tap.
        const int index = int(i);
        connect(card, &QPushButton::clicked, this, [this, index] { QCoro::Task<void> t = selectLevel(index); });
        levelList_->addWidget(card);
    }
    clearLevelPane(rightsList_);
    for (const QString& text : rightsShown())
        rightsList_->addWidget(new QLabel(QStringLiteral("• ") + text));
    clearLevelPane(ruleList_);
    if (level_ && level_->levelRule) {
        for (std::size_t i = 0; i < level_->levelRule->size(); ++i) {
            const VipLevelRule& r = (*level_->levelRule)[i];
            const bool selected = rule_ && rule_->id == r.id;
            auto* card = new QPushButton(VipLevelChoice::validityLabel(r) + QStringLiteral("    ￥ ")
                                         + r.levelPrice.value_or(core::Decimal(0)).toQString());
            card->setStyleSheet(selected ? kSelectedStyle + QStringLiteral("color:#F2A700;")
                                         : QStringLiteral("background:white;border:1px solid #DDDDDD;"));
            const int index = int(i);
            connect(card, &QPushButton::clicked, this, [this, index] { selectRule(index); });
            ruleList_->addWidget(card);
        }
    }
}

// Answers true only when the payment page reports the renewal as recorded; each early way out
// answers false.
QCoro::Task<bool> SVipLevelSelectPage::cashier()
{
    // A second tap while a payment is being prepared or is open does nothing. Each way out after
    // the flag is set has to clear it while the page lives, or the button stays without effect.
    if (paying_)
        co_return false;
    // The code below dereferences vip_, level_ and rule_, so it relies on this check passing only
    // when all three are set.
    if (const auto failure = VipLevelChoice::checkCashier(vip_, level_, rule_)) {
        kit::ZeltoToast::show(this, *failure);
        co_return false;
    }
    auto opener = memberPaymentOpener();
    if (!opener)
        co_return false;
    const core::Alive alive(this);
    paying_ = true;
    // Copies, because the user can tap another level or rule during the waits; the price and the
    // request keep to the choice that was checked.
    const VipWithLevelAssertsRightsCardDTO vip = *vip_;
    const VipLevelDto level = *level_;
    const VipLevelRule rule = *rule_;
    // One moment serves both the question whether records are needed and the price itself, so a
    // validity that ends in between cannot be judged in two ways.
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<VipFeeRecord> records;
    // The fee records are fetched only when the price needs them; otherwise price() gets an empty
    // list.
    if (VipLevelPrice::needsFeeRecords(vip, level, rule, now)) {
        const QString vipId = vip.vip->id.value_or(QString());
        auto fees = co_await VipModel::selectFeeRecordByVipId(this, vipId);
        if (!alive)
            co_return false;
        if (!fees.ok()) {
            paying_ = false;
            // An error already marked as reported gets no second message here.
            if (!fees.error().reported)
                kit::ZeltoToast::show(this, BaseStatefulPage::failureText(fees.error().message));
            co_return false;
        }
        records = fees.value();
    }
    const UpgradePrice price = VipLevelPrice::price(vip, level, rule, now, records);

    MemberPaymentRequest request;
    request.name = vip.vip->name.value_or(QString());
    request.phone = vip.vip->phone.value_or(QString());
    request.levelName = level.vipName.value_or(QString());
    request.priceText = QStringLiteral("￥") + rule.levelPrice.value_or(core::Decimal(0)).toQString()
                      + QStringLiteral("/") + VipLevelChoice::validityLabel(rule);
    // Counted from the start that price() worked out, so the price has to come first. A missing
    // validity counts as 0.
    request.validityEnd = VipLevelPrice::validityEnd(rule.validity.value_or(0), price.validityStart);
    request.credit = price.credit;
    request.due = price.due;
    const QString vipId = vip.vip->id.value_or(QString());
    // Captures copies and not the page, so it does not depend on the page being alive. A lambda
    // coroutine reads its captures from the closure, not from its own frame: this body runs
    // through without waiting, and a wait added here would need the closure kept alive until the
    // end.
    request.post = [vip, level, rule](std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype> salesman,
                                      QString memo) -> QCoro::Task<MemberPost> {
        // Read when the post is built, so the request names the store set at that time, not the
        // one at the tap.
        const auto store = settings::SpTool::getStoreInfo();
        MemberPost p;
        p.kind = MemberPostKind::Renewal;
        p.vipId = vip.vip->id.value_or(QString());
        p.phone = vip.vip->phone.value_or(QString());
        p.body = VipModel::renewBody(p.vipId, level.id.value_or(QString()), rule.id.value_or(QString()), lines,
                                     store ? store->btypeId.value_or(QString()) : QString(),
                                     salesman ? salesman->etypeId : std::nullopt, store ? store->otypeId : std::nullopt,
                                     memo);
        co_return p;
    };
    // Uses the same kind, member id and phone as the post above, and has to be formed before the
    // request is moved into the opener.
    request.flightCode = MemberPost::flightCode(MemberPostKind::Renewal, vipId, request.phone);
    const bool recorded = co_await opener(this, std::move(request));
    if (!alive)
        co_return recorded;
    // Cleared whatever the outcome, so after a payment that was not recorded the user can try
    // again from this page.
    paying_ = false;
    // Its own route, whatever was opened over it meanwhile.
    if (recorded)
        if (kit::Navigator* nav = kit::Navigator::of(this))
            nav->removeRoute(this);
    co_return recorded;
}

} // namespace member
