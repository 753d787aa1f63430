#include "goods/GoodsPanel.h"

#include "goods/PtypeModel.h"

#include <utility>

namespace goods {

using model::PtypeListModel;

namespace {

model::GoodsType allGoods()
{
    model::GoodsType all;
    all.fullname = GoodsPanel::allGoodsText;
    return all;
}

} // namespace

GoodsPanel::GoodsPanel(QObject* host, bool searchByPtype, Hooks hooks)
    : host_(host)
    , hooks_(std::move(hooks))
    , paging_(host)
{
    paging_.searchByPtype = searchByPtype;
    typeList_.push_back(allGoods());
}

void GoodsPanel::selectAll()
{
    selected_ = 0;
    paging_.typeId.reset();
}

QCoro::Task<void> GoodsPanel::loadClasses()
{
    // A copy: when the host closed, the panel (owned by it) is gone too.
    const QPointer<QObject> host = host_;
    auto answer = co_await PtypeModel::getPtypeAllRootType(host);
    if (!host)
        co_return;
    typeList_.clear();
    typeList_.push_back(allGoods());
    if (answer) {
        for (auto& type : answer.value())
            typeList_.push_back(std::move(type));
    }
    selectAll();
}

QCoro::Task<void> GoodsPanel::request(bool submitted)
{
    const QPointer<QObject> host = host_;
    // Taken now: a search submitted meanwhile has its own.
    const std::function<bool()> wanted = submitted ? searchedFor_ : std::function<bool()>();
    const bool applied = co_await paging_.request();
    if (!host)
        co_return;
    if (!paging_.failure.isEmpty() && hooks_.tellFailure)
        hooks_.tellFailure(std::exchange(paging_.failure, QString()));
    if (!applied)
        co_return;
    if (hooks_.afterPage)
        hooks_.afterPage();
    // Only the answer to the cashier's own search may add a record unasked.
    const bool single = paging_.pageIndex <= 2 && paging_.searchResults.size() == 1 && selected_ == 0 &&
                        !paging_.searchByPtype;
    // A late answer still fills the grid, but its hit reaches no other bill
    // than the one it was searched for.
    if (submitted && single && (!wanted || wanted())) {
        PtypeListModel only = paging_.searchResults.front();
        co_await returnGoodsToBill(std::move(only));
    }
}

QCoro::Task<void> GoodsPanel::search(QString text)
{
    paging_.searchText = std::move(text);
    selectAll();
    paging_.pageIndex = 1;
    searchedFor_ = hooks_.searchedFor ? hooks_.searchedFor() : std::function<bool()>();
    co_await request(true);
}

QCoro::Task<void> GoodsPanel::chooseClass(int index)
{
    if (index < 0 || index >= int(typeList_.size()))
        co_return;
    selected_ = index;
    paging_.typeId = typeList_[size_t(index)].typeId;
    paging_.searchText.clear();
    co_await refresh();
}

QCoro::Task<void> GoodsPanel::refresh()
{
    paging_.pageIndex = 1;
    co_await request(false);
}

QCoro::Task<void> GoodsPanel::loadMore()
{
    if (!paging_.canLoadMore())
        co_return;
    co_await request(false);
}

QCoro::Task<void> GoodsPanel::reset()
{
    paging_.searchResults.clear();
    selectAll();
    co_await refresh();
}

void GoodsPanel::setSearchByPtype(bool searchByPtype) { paging_.searchByPtype = searchByPtype; }

QCoro::Task<void> GoodsPanel::returnGoodsToBill(PtypeListModel record)
{
    std::optional<PtypeListModel> chosen;
    if (!paging_.searchByPtype) {
        chosen = std::move(record);
    } else if (record.unitSkuPtypeList.empty()) {
        // No unit and SKU records came with it: the record itself is sellable.
        chosen = std::move(record);
    } else if (record.comboRow || record.pcategory == 2 || record.unitSkuPtypeList.size() == 1) {
        chosen = record.unitSkuPtypeList.front();
    } else if (hooks_.chooseUnitSku) {
        const QPointer<QObject> host = host_;
        chosen = co_await hooks_.chooseUnitSku(std::move(record));
        if (!host)
            co_return;
    }
    if (chosen && hooks_.onGoodsSelected)
        hooks_.onGoodsSelected(*chosen);
}

} // namespace goods
