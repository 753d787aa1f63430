/*
 * Builds the goods search request and appends each loaded page to searchResults; refresh starts
 * again at page 1.
 */
#include "sale/GoodsListPaging.h"

#include "goods/PtypeModel.h"
#include "settings/SpTool.h"

namespace sale {

model::BillPtypeRequest GoodsListPaging::buildRequest(const QString& searchText)
{
    model::BillPtypeRequest r;
    r.searchBySn = true;
    r.fullBarCode = false;
    r.ptypeLimit = true;
    r.stockSelect = false;
    r.searchByPtype = false;
    if (const auto store = settings::SpTool::getStoreInfo()) {
        r.btypeId = store->btypeId;
        r.otypeId = store->otypeId;
        r.ktypeId = store->ktypeId;
    }
    r.filterValue = searchText;
    return r;
}

QCoro::Task<void> GoodsListPaging::request()
{
    const int asked = pageIndex;
    auto page = co_await goods::PtypeModel::selectPtypeAndCombo(host_, asked, kPageSize, buildRequest(searchText));
    // A null host_ means a closed dialog only if there was a host to begin with; a search without
    // one carries on.
    if (hasHost_ && !host_)
        co_return; // the dialog closed meanwhile
    std::vector<model::PtypeListModel> rows = page ? std::move(page.value()) : std::vector<model::PtypeListModel>();
    if (pageIndex == 1)
        searchResults.clear();
    // A full page suggests that more follow; a failed load counts as an empty page and so ends the
    // paging.
    hasMore = int(rows.size()) >= kPageSize;
    for (auto& row : rows)
        searchResults.push_back(std::move(row));
    ++pageIndex;
}

QCoro::Task<void> GoodsListPaging::refresh()
{
    pageIndex = 1;
    co_await request();
}

} // namespace sale
