/*
 * Runs the channel orders page: its coroutines ask BillChannelModel, store the answers in members
 * and emit changed(). initData rebuilds the filter and goes on to reloadRequestData, which reads
 * the first page and loads the first order's detail; a successful hand-over or pick-up starts
 * again at initData. While a coroutine waits, the object may be destroyed or a newer request
 * started, so the methods check core::Alive, and the list and detail loads also a run number,
 * before they touch members again.
 */
#include "channel/ChannelOrdersState.h"

#include "core/Alive.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <set>

namespace channel {

namespace {

// A chosen filter item's value as the request sends it: a text as it is,
// anything else in its JSON form.
QStringList valueTexts(const std::vector<kit::FilterBoxItem>& items)
{
    QStringList out;
    // dump() would put quotes around a text, so texts are taken raw; a number 12 goes out as "12".
    for (const auto& item : items)
        out << (item.value.is_string() ? QString::fromStdString(item.value.get<std::string>())
                                       : QString::fromStdString(item.value.dump()));
    return out;
}

QString taskIdOf(const BillChannelDetailDto& order) { return order.warehouseTaskId.value_or(QString()); }

// An order came back when it names its task; the empty order stands for none.
bool cameBack(const BillChannelDetailDto& order) { return order.warehouseTaskId.has_value() || order.vchcode.has_value(); }

// Clears a flag when the step that set it ends, however it ends.
class FlagGuard {
public:
    FlagGuard(bool& flag, const QObject* owner)
        : alive_(owner)
        , flag_(flag)
    {
        flag_ = true;
    }
    ~FlagGuard()
    {
        // flag_ refers to a member of the owner. If the owner was destroyed during a wait, writing
        // to it would touch freed memory.
        if (alive_)
            flag_ = false;
    }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    core::Alive alive_;
    bool& flag_;
};

} // namespace

ChannelOrdersState::ChannelOrdersState(ChannelPrompts& prompts, QObject* parent)
    : QObject(parent)
    , prompts_(prompts)
{
}

BillChannelRequestPage ChannelOrdersState::makeRequest(long long page) const
{
    BillChannelRequestPage out;
    out.pageIndex = page;
    out.pageSize = kPageSize;
    BillChannelRequest& q = out.queryParams;
    q.sendFlag = true;
    q.beginTime = filterData_.textStartTimeController;
    q.endTime = filterData_.textEndTimeController;
    q.stateEnum = tabIndex_ == 1 ? QStringLiteral("DONE") : QStringLiteral("WAITE");
    if (const auto store = settings::SpTool::getStoreInfo())
        q.ktypeId = store->ktypeId;
    q.billNumber = filterData_.textBillNumberController;
    q.selfDeliveryModeEnum = filterData_.textDeliveryTypeController;
    q.orgId = valueTexts(filterData_.selectEshopBoxItems);
    q.eshopType = valueTexts(filterData_.selectPlatformBoxItems);
    return out;
}

QCoro::Task<void> ChannelOrdersState::initData()
{
    const core::Alive alive(this);
    searchText_.clear();
    pageIndex_ = 1;
    const QDateTime end = QDateTime::currentDateTime();
    // 604800 seconds are 7 times 86400, seven days of elapsed time.
    const QDateTime start = end.addSecs(-604800);
    // A refresh started meanwhile (a second press) takes over.
    const unsigned run = ++initRun_;
    auto choices = co_await BillChannelModel::getStatus(this);
    if (!alive || run != initRun_)
        co_return;
    // A failed request gives an empty entity, so the filter is still reset and the list still
    // reloaded.
    const BillChannelFilterEntity entity = choices ? choices.value() : BillChannelFilterEntity{};
    filterData_ = FilterData::build(end, start, FilterData::deliveryChoices(entity), FilterData::eshopChoices(entity),
                                    FilterData::platformChoices(entity));
    co_await reloadRequestData();
}

QCoro::Task<void> ChannelOrdersState::reloadRequestData()
{
    const core::Alive alive(this);
    // The new number also makes a load-more still on its way stale, as onLoadData compares the
    // same counter.
    const unsigned run = ++listRun_;
    selectedIndex_ = 0;
    orders_.clear();
    pageIndex_ = 1;
    loadingMore_ = false;
    emit changed();
    request_ = makeRequest(1);
    // A copy of its own, since request_ may be overwritten by another list request during the
    // wait.
    const BillChannelRequestPage request = request_;
    auto reply = co_await BillChannelModel::getChannelInfoList(this, request);
    if (!alive || run != listRun_)
        co_return;
    if (!reply) {
        // The list stays empty and the right area keeps its order.
        hasMore_ = false;
        emit changed();
        co_return;
    }
    // A full page means there may be more: 15 orders give true, 14 give false. With exactly 15
    // orders in all, the next page comes back empty and ends the list.
    hasMore_ = static_cast<long long>(reply->size()) == kPageSize;
    orders_ = std::move(reply.value());
    emit changed();
    if (orders_.empty()) {
        ++detailRun_; // an order still on its way is not shown any more
        currentDetail_.reset();
        emit changed();
        co_return;
    }
    // No index is passed because selectedIndex_ is already 0. If the detail fails to load, the
    // right area keeps the order it had.
    co_await loadDetail(taskIdOf(orders_.front()), std::nullopt);
}

QCoro::Task<kit::LoadState> ChannelOrdersState::onLoadData()
{
    if (!hasMore_ || loadingMore_)
        co_return kit::LoadState::LoadFinish;
    const core::Alive alive(this);
    // The counter is read, not raised: a load-more gives way to a reload but never supersedes one.
    const unsigned run = listRun_;
    const long long next = pageIndex_ + 1;
    FlagGuard loading(loadingMore_, this);
    request_ = makeRequest(next);
    const BillChannelRequestPage request = request_;
    auto reply = co_await BillChannelModel::getChannelInfoList(this, request);
    if (!alive || run != listRun_ || !reply)
        co_return kit::LoadState::LoadFinish;
    // The page number moves on only after an answer, so a failed load-more asks for the same page
    // next time.
    pageIndex_ = next;
    hasMore_ = static_cast<long long>(reply->size()) >= kPageSize;
    // Orders that moved up a page since the last one came are not listed twice.
    std::set<QString> listed;
    for (const auto& order : orders_)
        listed.insert(taskIdOf(order));
    // insert() reports whether the id is new: with A and B listed, an answer of B and C adds C
    // alone. Orders without a task id cannot be compared and are all added.
    for (auto& order : reply.value())
        if (taskIdOf(order).isEmpty() || listed.insert(taskIdOf(order)).second)
            orders_.push_back(std::move(order));
    emit changed();
    co_return hasMore_ ? kit::LoadState::LoadFinish : kit::LoadState::AllFinish;
}

QCoro::Task<void> ChannelOrdersState::setTab(int index)
{
    tabIndex_ = index == 1 ? 1 : 0;
    co_await reloadRequestData();
}

QCoro::Task<void> ChannelOrdersState::search(QString text)
{
    searchText_ = text;
    filterData_.textBillNumberController = text;
    co_await reloadRequestData();
}

QCoro::Task<void> ChannelOrdersState::selectRow(int index)
{
    if (index < 0 || index >= static_cast<int>(orders_.size()))
        co_return;
    co_await loadDetail(taskIdOf(orders_[static_cast<size_t>(index)]), index);
}

QCoro::Task<void> ChannelOrdersState::getBillDetail(QString warehouseTaskId)
{
    co_await loadDetail(std::move(warehouseTaskId), std::nullopt);
}

QCoro::Task<void> ChannelOrdersState::loadDetail(QString warehouseTaskId, std::optional<int> select)
{
    const core::Alive alive(this);
    const unsigned run = ++detailRun_;
    auto reply = co_await BillChannelModel::getChannelInfoDetail(this, warehouseTaskId, kPageSize);
    // An outdated, failed or empty answer leaves the shown order and the highlight as they were.
    if (!alive || run != detailRun_ || !reply || !cameBack(reply.value()))
        co_return;
    currentDetail_ = std::move(reply.value());
    if (select)
        selectedIndex_ = *select;
    emit changed();
}

QCoro::Task<bool> ChannelOrdersState::verifyShownOrder(QString code)
{
    // handingOver_ is shared with sendShownOrder, so neither action starts while the other runs.
    if (handingOver_ || !currentDetail_)
        co_return false;
    if (code.isEmpty()) {
        prompts_.toast(emptyCodeText, ChannelPrompts::Kind::Info);
        co_return false;
    }
    const core::Alive alive(this);
    // Copied because another order may be shown while the answer is on its way.
    const QString taskId = taskIdOf(*currentDetail_);
    bool verified = false;
    {
        // The block ends the guard before the emit further down, so listeners see the flag set at
        // the first changed() and cleared at the second.
        FlagGuard running(handingOver_, this);
        emit changed();
        auto reply = co_await BillChannelModel::verifyWithOrder(this, code, taskId);
        verified = reply && reply.value();
    }
    if (!alive)
        co_return verified;
    emit changed();
    if (verified)
        co_await initData();
    co_return verified;
}

QCoro::Task<bool> ChannelOrdersState::sendShownOrder()
{
    if (handingOver_ || !currentDetail_)
        co_return false;
    const core::Alive alive(this);
    const QString taskId = taskIdOf(*currentDetail_);
    bool sent = false;
    {
        // Also held while the question is open, so a second press asks nothing.
        FlagGuard running(handingOver_, this);
        emit changed();
        const bool yes = co_await prompts_.confirm(localSendQuestion);
        // The page may have closed while the question was open; then nothing is sent.
        if (alive && yes) {
            auto reply = co_await BillChannelModel::doCorviLocalSend(this, taskId);
            sent = reply && reply.value();
        }
    }
    if (!alive)
        co_return sent;
    emit changed();
    if (sent)
        co_await initData();
    co_return sent;
}

QCoro::Task<bool> ChannelOrdersState::lookupCode(QString code)
{
    if (code.isEmpty()) {
        prompts_.toast(emptyCodeText, ChannelPrompts::Kind::Info);
        co_return false;
    }
    const core::Alive alive(this);
    auto reply = co_await BillChannelModel::getChannelInfoForCode(this, code);
    if (!alive || !reply || !cameBack(reply.value()))
        co_return false;
    // Written only after a usable answer, so a failed lookup keeps the former code and order
    // together.
    verificateCode_ = code;
    pickupDetail_ = std::move(reply.value());
    pickupDetail_.pickupCode = code;
    // Both flags belong to the former order; left set, they would make verifyPickup refuse the new
    // one.
    isVerified_ = false;
    verifyingPickup_ = false;
    emit changed();
    // cameBack also accepts an order with a task id alone; the drawer needs a non-empty vchcode.
    co_return pickupDetail_.vchcode.has_value() && !pickupDetail_.vchcode->isEmpty();
}

QCoro::Task<bool> ChannelOrdersState::verifyPickup()
{
    if (verifyingPickup_ || isVerified_)
        co_return false;
    const core::Alive alive(this);
    const QString code = verificateCode_;
    const QString taskId = taskIdOf(pickupDetail_);
    bool verified = false;
    {
        FlagGuard running(verifyingPickup_, this);
        emit changed();
        auto reply = co_await BillChannelModel::doVerificate(this, code, taskId);
        verified = reply && reply.value();
    }
    if (!alive)
        co_return verified;
    // A new code looked up meanwhile has its own order: this answer is not its.
    if (verified && code == verificateCode_ && taskId == taskIdOf(pickupDetail_))
        isVerified_ = true;
    emit changed();
    // The order is handed over: the list and the order shown beside it
    // follow, as after a verification from the detail panel.
    if (verified)
        co_await initData();
    co_return verified;
}

BillChannelDetailDto* ChannelOrdersState::editedOrder(bool pickup)
{
    // The pick-up order is a plain member, so this pointer is never null, even before the first
    // lookup.
    if (pickup)
        return &pickupDetail_;
    return currentDetail_ ? &*currentDetail_ : nullptr;
}

QCoro::Task<bool> ChannelOrdersState::saveRow(bool pickup, QString warehouseTaskId, RowRef ref,
                                              BillChannelTaskDetail row)
{
    BillChannelDetailDto* order = editedOrder(pickup);
    // The order of the tests matters: putRowBack writes to the order, so the task id has to match
    // first.
    if (!order || taskIdOf(*order) != warehouseTaskId || !putRowBack(*order, ref, row))
        co_return false;
    emit changed();
    BillChannelDetailRequest request;
    request.taskId = warehouseTaskId;
    // Collected before the wait, because the order may be replaced meanwhile; the pointer is not
    // used after it.
    request.taskDetails = rowsToSend(*order);
    const core::Alive alive(this);
    auto reply = co_await BillChannelModel::updateTaskDetails(this, request);
    const bool saved = reply && reply.value();
    if (saved && alive)
        prompts_.toast(ChannelRowEdit::savedText, ChannelPrompts::Kind::Success);
    co_return saved;
}

} // namespace channel
