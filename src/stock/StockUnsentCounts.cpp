/*
 * Holds the row changes of a stocktaking until the back end has taken them. `begin` stores a
 * change and gives a ticket, and `settle` uses that ticket to remove the change or mark it as
 * failed. Rows are matched by goods, SKU, batch and detail id, and `overlay` puts held counts on
 * reloaded rows by the same match.
 */
#include "stock/StockUnsentCounts.h"

#include <algorithm>

namespace stock {

bool sameCheckRow(const StockCheckInfoEntity& a, const StockCheckInfoEntity& b)
{
    if (a.ptypeId != b.ptypeId || a.skuId != b.skuId || a.batchno != b.batchno)
        return false;
    // An empty detail id matches any other: a row without one equals row "5" as well as row "7",
    // while "5" and "7" differ.
    return a.detailId.isEmpty() || b.detailId.isEmpty() || a.detailId == b.detailId;
}

namespace {

// A new batch row carries the detail id of the row it was copied from, so
// only its goods and batch name it.
bool heldChangeOf(const UnsentCounts::Entry& e, const StockCheckInfoEntity& row, bool newRow)
{
    if (e.newRow != newRow)
        return false;
    if (newRow)
        return e.row.ptypeId == row.ptypeId && e.row.skuId == row.skuId && e.row.batchno == row.batchno;
    return sameCheckRow(e.row, row);
}

} // namespace

// The pointer leads into `entries_` and holds only until an entry is added or erased.
UnsentCounts::Entry* UnsentCounts::find(const StockCheckInfoEntity& row, bool newRow)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return heldChangeOf(e, row, newRow); });
    return it == entries_.end() ? nullptr : &*it;
}

const UnsentCounts::Entry* UnsentCounts::find(const StockCheckInfoEntity& row, bool newRow) const
{
    return const_cast<UnsentCounts*>(this)->find(row, newRow);
}

int UnsentCounts::begin(const StockCheckInfoEntity& row, bool insert, bool newRow,
                        std::function<void(QString)> onDetailId)
{
    // Tickets start at 1 and grow. A replaced entry takes the new ticket, so a late answer to the
    // old one finds nothing in `settle`.
    Entry e{row, insert, newRow, std::move(onDetailId), ++lastTicket_, true};
    if (Entry* held = find(row, newRow)) {
        // A row the back end stored meanwhile keeps its detail id.
        if (!newRow && e.row.detailId.isEmpty() && !held->row.detailId.isEmpty()) {
            e.row.detailId = held->row.detailId;
            e.insert = false;
        }
        *held = std::move(e);
    } else {
        entries_.push_back(std::move(e));
    }
    return lastTicket_;
}

void UnsentCounts::settle(int ticket, bool taken)
{
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.ticket == ticket; });
    if (it == entries_.end())
        return;
    if (taken)
        entries_.erase(it);
    else
        it->inFlight = false;
}

std::vector<UnsentCounts::Entry> UnsentCounts::failed() const
{
    std::vector<Entry> out;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out), [](const Entry& e) { return !e.inFlight; });
    return out;
}

bool UnsentCounts::isFailed(const StockCheckInfoEntity& row) const
{
    // Asks for changes of existing rows only, so a failed new batch row marks nothing here.
    const Entry* e = find(row, false);
    return e && !e->inFlight;
}

void UnsentCounts::overlay(StockCheckInfoEntity& row)
{
    Entry* e = find(row, false);
    if (!e)
        return;
    // Only the count, its text and the serial numbers come from the held change; stock and the
    // other fields stay as the page brought them.
    row.checkQty = e->row.checkQty;
    row.checked = e->row.checked;
    row.adjustQty = e->row.adjustQty;
    row.checkSnList = e->row.checkSnList;
    row.countText = e->row.countText;
    if (e->row.detailId.isEmpty() && !row.detailId.isEmpty()) {
        e->row.detailId = row.detailId;
        e->insert = false;
    }
}

void UnsentCounts::dropDetail(const QString& detailId)
{
    // Changes of rows not stored yet have an empty detail id too, so an empty argument would drop
    // all of them.
    if (detailId.isEmpty())
        return;
    std::erase_if(entries_, [&](const Entry& e) { return !e.newRow && e.row.detailId == detailId; });
}

bool UnsentCounts::anyInFlight() const
{
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.inFlight; });
}

} // namespace stock
