/*
 * Keeps the paging, selection and score behind the exchange page and runs one exchange from check
 * to booking. CreditsExchangeState numbers its searches and pages so that only the answer to the
 * newest request is taken. runCreditsExchange claims the state, checks member and points, builds
 * the request, gets a bill through a hook for goods and combos, and sends it. Local stock and
 * score change only after the back end reports success.
 */
#include "member/CreditsExchangeRules.h"

#include "core/Alive.h"
#include "core/Seams.h"
#include "member/CreditsModel.h"
#include "member/VipUtil.h"
#include "settings/LoginUserModel.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QPointer>
#include <QWidget>

namespace member {

using core::Json;

// Built on the first call, so hooks can be set during static initialisation in whatever order the
// files are started.
CreditsExchangeHooks& creditsExchangeHooks()
{
    static CreditsExchangeHooks hooks;
    return hooks;
}
TILL_SEAM("member::creditsExchangeHooks().goodsBill", creditsExchangeHooks().goodsBill);
TILL_SEAM("member::creditsExchangeHooks().changeLocalStock", creditsExchangeHooks().changeLocalStock);

CreditsExchangeState::CreditsExchangeState(VipWithLevelAssertsRightsCardDTO vip)
    : vip_(std::move(vip))
{
}

void CreditsExchangeState::chooseSort(int index)
{
    sortIndex_ = index;
    refresh();
}

void CreditsExchangeState::chooseRange(int index)
{
    // lowest() and highest() index the range table without a check, so a bad index must be stopped
    // here.
    if (index < 0 || index >= static_cast<int>(creditsRanges().size()))
        return;
    rangeIndex_ = index;
    refresh();
}

// The new search number makes every outstanding request stale. items_ is kept until the new first
// page arrives, and loadedPage_ at 0 makes loadMore refuse until then.
void CreditsExchangeState::refresh()
{
    ++search_;
    page_ = 1;
    loadedPage_ = 0;
}

bool CreditsExchangeState::loadMore()
{
    // With page 1 loaded and page 2 on its way, page_ is 2 and loadedPage_ is 1, so a further call
    // is refused and no page is skipped.
    if (loadedPage_ != page_)
        return false;
    ++page_;
    return true;
}

std::optional<long long> CreditsExchangeState::lowest() const
{
    return creditsRanges()[static_cast<std::size_t>(rangeIndex_)].lowest;
}

std::optional<long long> CreditsExchangeState::highest() const
{
    return creditsRanges()[static_cast<std::size_t>(rangeIndex_)].highest;
}

bool CreditsExchangeState::receive(const PageRequest& asked, const PromotionCreditsEntity& received)
{
    if (asked.search != search_ || asked.page != page_)
        return false;
    // A first page replaces the list, and the selection goes with it because its index would point
    // at another item. Later pages are appended.
    if (page_ == 1) {
        items_.clear();
        selected_.reset();
    }
    loadedPage_ = page_;
    if (received.list)
        items_.insert(items_.end(), received.list->begin(), received.list->end());
    // Items without a creditsName are dropped. Paging counts pages and not items, so this does not
    // shift the next request.
    std::erase_if(items_, [](const PromotionCreditsDTO& item) { return !item.creditsName; });
    return true;
}

void CreditsExchangeState::loadFailed(const PageRequest& asked)
{
    // If page 3 fails after page 2 was loaded, page_ returns to 2 and the next loadMore asks for 3
    // again. A failed first page has nothing to return to.
    if (asked.search == search_ && asked.page == page_ && loadedPage_ > 0)
        page_ = loadedPage_;
}

std::vector<devices::display::ScoreExchangeForWindows> CreditsExchangeState::displayRows() const
{
    std::vector<devices::display::ScoreExchangeForWindows> rows;
    rows.reserve(items_.size());
    for (const PromotionCreditsDTO& item : items_) {
        devices::display::ScoreExchangeForWindows row;
        row.name = item.getName();
        row.score = item.preferential.value_or(QStringLiteral("0"));
        row.count = item.changeCount;
        row.picUrl = item.picUrl.value_or(QString());
        row.ptypeGroup = item.ptypeGroup;
        row.valueType = item.valueTypeNumber();
        rows.push_back(std::move(row));
    }
    return rows;
}

QString CreditsExchangeState::memberName() const
{
    return vip_.vip ? vip_.vip->name.value_or(QString()) : QString();
}

long long CreditsExchangeState::availableScore() const
{
    return vip_.ssVipAsserts ? vip_.ssVipAsserts->availableScore.value_or(0) : 0;
}

std::optional<QString> CreditsExchangeState::refusalOf(int index, const QDateTime& now) const
{
    // An empty message is still a refusal, since the optional is set; only nullopt lets the
    // exchange go on.
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return QString();
    if (isVipExpired(vip_.vip ? vip_.vip->validDate : std::nullopt, vipTypeOf(vip_), now))
        return QStringLiteral("该会员已经过期，无法积分兑换");
    const auto points = items_[static_cast<std::size_t>(index)].points();
    // An item without a whole points text cannot be priced in points.
    if (!points || !items_[static_cast<std::size_t>(index)].price)
        return QStringLiteral("兑换积分有误");
    // Having exactly enough is accepted: 100 points pay for an item of 100.
    if (availableScore() < *points)
        return QStringLiteral("会员积分不足!");
    return std::nullopt;
}

// Updates the local copies only: a score of 500 and an item of 120 points leave 380. The index is
// checked again because the list may have changed during the request.
void CreditsExchangeState::applyExchanged(int index)
{
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return;
    auto& item = items_[static_cast<std::size_t>(index)];
    item.changeCount += 1;
    if (!vip_.ssVipAsserts)
        vip_.ssVipAsserts = VipAsserts{};
    vip_.ssVipAsserts->availableScore = availableScore() - item.points().value_or(0);
}

bool CreditsExchangeState::beginExchange()
{
    if (exchanging_)
        return false;
    exchanging_ = true;
    return true;
}

QCoro::Task<CreditsExchangeOutcome> runCreditsExchange(QWidget* page, CreditsExchangeState& state, int index)
{
    using Kind = CreditsExchangeOutcome::Kind;
    if (!state.beginExchange())
        co_return CreditsExchangeOutcome{Kind::Busy, {}, false};
    // Releases the claim on every way out of the coroutine. It is declared after beginExchange has
    // succeeded, so a Busy return does not end the exchange that is already running.
    struct Ending {
        QPointer<QWidget> page;
        CreditsExchangeState* state;
        // A null page pointer could mean a run started without a page or a page destroyed since;
        // this flag tells the two apart.
        bool hadPage;
        ~Ending()
        {
            // The state belongs to the page: once it is gone there is
            // nothing left to end.
            if (!hadPage || page)
                state->endExchange();
        }
    } ending{page, &state, page != nullptr};
    const core::Alive alive(page);

    if (auto refusal = state.refusalOf(index))
        co_return CreditsExchangeOutcome{Kind::Refused, *refusal, false};
    // A copy, because a reload during the waits below may replace the list.
    const PromotionCreditsDTO item = state.items()[static_cast<std::size_t>(index)];
    const auto store = settings::SpTool::getStoreInfo().value_or(settings::StoreInfo{});
    const auto user = settings::SpTool::getLoginUser();
    auto request = buildExchangeRequest(item, state.vip(), store, user);
    if (!request)
        co_return CreditsExchangeOutcome{Kind::Refused, QStringLiteral("兑换积分有误"), false};

    std::optional<Json> bill;
    if (item.isKind(CreditsKind::Goods) || item.isKind(CreditsKind::Combo)) {
        const auto& makeBill = creditsExchangeHooks().goodsBill;
        if (!makeBill)
            co_return CreditsExchangeOutcome{Kind::Refused, QStringLiteral("获取单据失败"), false};
        const VipWithLevelAssertsRightsCardDTO vip = state.vip();
        auto making = makeBill(page, item, vip);
        bill = co_await making;
        // A hook that returns no bill ends the exchange without a message, before anything is
        // sent. Kinds other than goods and combos skip this block and send a null goodsBill.
        if (!alive || !bill)
            co_return CreditsExchangeOutcome{Kind::Abandoned, {}, false};
        (*bill)["memo"] = "积分兑换";
        (*bill)["date"] = core::sstr(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        (*bill)["storeManagerId"] = core::sstr(store.ownerId.value_or(QString()));
    }
    (*request)["goodsBill"] = bill ? *bill : Json(nullptr);
    const auto cashierId = settings::SpTool::getCashierInfo().id;
    (*request)["cashierId"] = cashierId ? Json(core::sstr(*cashierId)) : Json(nullptr);
    if (!alive)
        co_return CreditsExchangeOutcome{Kind::Abandoned, {}, false};

    const Json body = std::move(*request);
    auto sending = CreditsModel::exchangeCreditsGoods(page, body);
    auto result = co_await sending;
    // Must come before the state is touched, because the state is destroyed with the page.
    if (!alive)
        co_return CreditsExchangeOutcome{Kind::Abandoned, {}, false};
    if (!result)
        co_return CreditsExchangeOutcome{Kind::Error, result.error().message, result.error().reported};
    // Here the request itself went through but the exchange was declined; the message from the
    // answer is passed on.
    if (!result.value().done)
        co_return CreditsExchangeOutcome{Kind::Failed, result.value().message, false};
    // Stock follows only a completed exchange that had a bill, and the hook may be unset.
    if (const auto& change = creditsExchangeHooks().changeLocalStock; change && bill)
        change(*bill);
    state.applyExchanged(index);
    co_return CreditsExchangeOutcome{Kind::Done, QStringLiteral("兑换成功"), false};
}

} // namespace member
