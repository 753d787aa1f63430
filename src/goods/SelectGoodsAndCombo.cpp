#include "goods/SelectGoodsAndCombo.h"

#include "goods/PtypeModel.h"
#include "settings/SpTool.h"

namespace goods {

model::BillPtypeRequest SelectGoodsAndCombo::buildRequest(const QString& searchText, const std::optional<QString>& typeId,
                                                          bool searchByPtype)
{
    model::BillPtypeRequest r;
    r.searchBySn = true;
    r.fullBarCode = false;
    r.ptypeLimit = true;
    r.stockSelect = false;
    r.searchByPtype = searchByPtype;
    if (const auto store = settings::SpTool::getStoreInfo()) {
        r.btypeId = store->btypeId;
        r.otypeId = store->otypeId;
        r.ktypeId = store->ktypeId;
    }
    r.filterValue = searchText;
    if (typeId)
        r.typeId = *typeId;
    return r;
}

QCoro::Task<bool> SelectGoodsAndCombo::request()
{
    const int asked = pageIndex;
    // A request of page 1 starts a new list: answers still on their way for
    // the old one must not mix into it.
    if (asked == 1)
        ++generation_;
    const int generation = generation_;
    const model::BillPtypeRequest query = buildRequest(searchText, typeId, searchByPtype);
    // Copies: when the host closed, this list (owned by it) is gone too.
    const QPointer<QObject> host = host_;
    const bool hasHost = hasHost_;
    auto page = co_await PtypeModel::selectPtypeAndCombo(host, asked, kPageSize, query);
    if (hasHost && !host)
        co_return false; // the host closed meanwhile
    if (generation != generation_)
        co_return false; // a newer search replaced the list
    if (!page) {
        // A failed search found nothing out: told as its failure, never as
        // an empty result. A superseded one was told already (or needs not).
        const backend::RequestError& error = page.error();
        if (error.kind == backend::RequestError::Kind::Cancel)
            co_return false;
        failure = error.reported ? QString() : (error.message.isEmpty() ? kSearchFailedText : error.message);
        if (asked != 1)
            co_return false; // the pages shown stay, and may be asked for again
        // The list of another search must not stand for this one.
        searchResults.clear();
        hasMore = false;
        co_return true;
    }
    failure.clear();
    std::vector<model::PtypeListModel> rows = std::move(page.value());
    if (asked == 1)
        searchResults.clear();
    hasMore = int(rows.size()) >= kPageSize;
    for (auto& row : rows)
        searchResults.push_back(std::move(row));
    pageIndex = asked + 1;
    co_return true;
}

QCoro::Task<bool> SelectGoodsAndCombo::refresh()
{
    pageIndex = 1;
    co_return co_await request();
}

} // namespace goods
