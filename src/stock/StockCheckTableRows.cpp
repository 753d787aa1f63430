/*
 * Holds the goods rows of a stocktaking as pages arrive, turns what the cashier types into checked
 * counts, and hands changes and deletions to `onChange` and `onDelete`. `rows_` and `edits_` run
 * in parallel by index and are replaced by page 1, while `typed_` is keyed by the row itself and
 * so outlives a reload. A typed text goes through `edited`, then `enterCount`, which refuses it,
 * resets it, or stores it on the row and reports it. Actions that wait for a dialog name their row
 * with `rowRef` first and find it again with `indexOf`.
 */
#include "stock/StockCheckTableRows.h"

#include "core/HalfWidth.h"
#include "core/Json.h"

#include <algorithm>

namespace stock {

namespace {

// A computed quantity keeps at least one decimal place, so it reads as a
// fractional number wherever it goes.
core::Json fractional(const core::Decimal& d)
{
    // A difference of 3 with scale 0 becomes 3.0, while 2.25 already has two places and is passed
    // on as it is.
    return core::jsonOfKind(d.scale() < 1 ? d.setScale(1) : d);
}

} // namespace

StockCheckInfosRequestEntity StockCheckTableRows::request(const std::optional<QString>& ktypeId) const
{
    return tablePageRequest(pageIndex, checkId, mode, scanFlag, ktypeId);
}

void StockCheckTableRows::applyPage(int page, std::vector<StockCheckInfoEntity> got)
{
    // `typed_` is left alone here, so a half-typed or refused count comes back on its row after
    // the reload.
    if (page == 1) {
        rows_.clear();
        edits_.clear();
    }
    // Twenty or more rows mean another page may follow; 19 or fewer, an empty page included, end
    // the list.
    hasMore = got.size() > 19;
    for (auto& r : got) {
        // An uncounted row gets an empty text, not a zero. The overlay comes afterwards, so that a
        // held change is not overwritten by the count just loaded.
        r.countText = r.checked && r.checkQty ? qtyText(*r.checkQty) : QString();
        if (unsent)
            unsent->overlay(r);
        rows_.push_back(std::move(r));
        // One `CountEdit` per row keeps `edits_` as long as `rows_`; `enterCount` checks only the
        // index of `rows_` before it uses both.
        edits_.emplace_back();
    }
    // Every row is loaded: what was typed on a row the stocktaking no longer
    // holds has nowhere to go.
    if (!hasMore)
        typed_.erase(std::remove_if(typed_.begin(), typed_.end(),
                                    [&](const Typed& t) {
                                        return std::none_of(rows_.begin(), rows_.end(), [&](const auto& r) {
                                            return sameCheckRow(t.row, r);
                                        });
                                    }),
                     typed_.end());
}

bool StockCheckTableRows::isUnsent(int index) const
{
    return unsent && valid(index) && unsent->isFailed(rows_[std::size_t(index)]);
}

StockCheckTableRows::RowRef StockCheckTableRows::rowRef(int index) const
{
    // An invalid index gives a reference with index -1, which `indexOf` answers with -1 without
    // searching.
    return valid(index) ? RowRef{index, rows_[std::size_t(index)]} : RowRef{};
}

int StockCheckTableRows::indexOf(const RowRef& ref) const
{
    if (ref.index < 0)
        return -1;
    // The remembered place is tried first, so of two matching rows the one the user acted on wins.
    // If the row moved from 3 to 5, place 3 fails to match and the search returns 5.
    if (valid(ref.index) && sameCheckRow(rows_[std::size_t(ref.index)], ref.row))
        return ref.index;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (sameCheckRow(rows_[i], ref.row))
            return int(i);
    return -1;
}

void StockCheckTableRows::edited(int index)
{
    if (index >= 0 && std::size_t(index) < edits_.size())
        edits_[std::size_t(index)].edited();
}

void StockCheckTableRows::edited(int index, const QString& text)
{
    if (!valid(index))
        return;
    edited(index);
    // The reason of a refusal stays shown until the count is checked again.
    if (Typed* t = typedOf(rows_[std::size_t(index)])) {
        t->text = text;
        t->checked = false;
    } else {
        // The entry holds a copy of the row, not its index, because indexes mean nothing after a
        // reload.
        typed_.push_back({rows_[std::size_t(index)], text, QString(), false});
    }
}

StockCheckTableRows::Typed* StockCheckTableRows::typedOf(const StockCheckInfoEntity& row)
{
    // The pointer returned goes stale once an entry is added to or removed from `typed_`, so use
    // it at once and do not keep it.
    const auto it = std::find_if(typed_.begin(), typed_.end(), [&](const Typed& t) { return sameCheckRow(t.row, row); });
    return it == typed_.end() ? nullptr : &*it;
}

const StockCheckTableRows::Typed* StockCheckTableRows::typedOf(const StockCheckInfoEntity& row) const
{
    return const_cast<StockCheckTableRows*>(this)->typedOf(row);
}

void StockCheckTableRows::dropTyped(const StockCheckInfoEntity& row)
{
    typed_.erase(std::remove_if(typed_.begin(), typed_.end(), [&](const Typed& t) { return sameCheckRow(t.row, row); }),
                 typed_.end());
}

QString StockCheckTableRows::shownText(int index) const
{
    if (!valid(index))
        return QString();
    const StockCheckInfoEntity& r = rows_[std::size_t(index)];
    const Typed* t = typedOf(r);
    return t ? t->text : r.countText;
}

QString StockCheckTableRows::refusalOf(int index) const
{
    if (!valid(index))
        return QString();
    const Typed* t = typedOf(rows_[std::size_t(index)]);
    return t ? t->refusal : QString();
}

void StockCheckTableRows::checkTyped()
{
    // Copied first: a check takes its row's entry away.
    std::vector<std::pair<int, QString>> waiting;
    for (const Typed& t : typed_) {
        // Index 0 is only a starting guess: a negative one would make `indexOf` give up before its
        // search. Entries whose row is not loaded are passed over and stay typed.
        const int index = indexOf(RowRef{0, t.row});
        if (index >= 0 && !t.checked)
            waiting.emplace_back(index, t.text);
    }
    for (const auto& [index, text] : waiting) {
        // Opens a new edit first, since `enterCount` drops a text whose edit was already handled.
        edited(index);
        enterCount(index, text, false);
    }
}

QString StockCheckTableRows::refusedSaveMessage() const
{
    // Loaded rows are asked in table order, so the message names the topmost refused row; index 0
    // is reported as row 1.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QString refusal = refusalOf(int(i));
        if (!refusal.isEmpty())
            return refusedRowMessage(int(i) + 1, rows_[i].fullname, refusal);
    }
    // A refused row no page loaded now still holds what was typed.
    for (const Typed& t : typed_)
        if (!t.refusal.isEmpty())
            return refusedRowMessage(0, t.row.fullname, t.refusal);
    return QString();
}

QString refusedRowMessage(int rowNumber, const QString& goodsName, const QString& refusal)
{
    // Row number 0 stands for a row that is not in the table, and the message then names the goods
    // alone.
    const QString row = rowNumber > 0 ? QStringLiteral("第%1行（%2）").arg(rowNumber).arg(goodsName)
                                      : QStringLiteral("商品（%1）").arg(goodsName);
    return row + QStringLiteral("盘点数量有误：") + refusal + QStringLiteral("，请修改后再保存");
}

void StockCheckTableRows::applyCount(StockCheckInfoEntity& r)
{
    // The state is worked out from `countText`, so callers set that text before they call this.
    // Without a difference, `adjustQty` becomes a null value.
    const CountedState s = buildQty(r.countText, r.checkQty, r.stockQty);
    r.checked = s.checked;
    r.checkQty = s.checkQty;
    r.adjustQty = s.adjustQty ? fractional(*s.adjustQty) : core::Json();
}

StockCheckTableRows::Effect StockCheckTableRows::enterCount(int index, const QString& text, bool submitted)
{
    Effect e;
    if (!editable || !valid(index))
        return e;
    StockCheckInfoEntity& r = rows_[std::size_t(index)];
    const bool retry = submitted && isUnsent(index);
    // `take` runs first even for a retry, so the edit is marked as handled either way. Enter on an
    // unchanged text goes on only if the row's last change failed to be sent.
    if (!edits_[std::size_t(index)].take(text) && !retry)
        return e;
    const int serialCount = int(r.checkSnList.size());
    const CountOutcome out = checkCount(text, int(r.snEnabled), serialCount, countBoundsOf(r));
    e.toast = out.message;
    e.error = out.error;
    switch (out.kind) {
    case CountOutcome::Kind::refused:
        // A refusal leaves the row's own count as it was and sends nothing; the refused text lives
        // only in `typed_`. With `checked` set, `checkTyped` does not check it again until it is
        // edited.
        edits_[std::size_t(index)].edited(); // the same text may be refused again
        // Kept on the row, with its reason, until it is mended.
        if (Typed* t = typedOf(r)) {
            t->text = text;
            t->refusal = out.message;
            t->checked = true;
        } else {
            typed_.push_back({r, text, out.message, true});
        }
        e.redraw = true;
        return e;
    case CountOutcome::Kind::reset:
        // The row returns to the count the outcome carries, and nothing is reported to `onChange`.
        dropTyped(r);
        r.checkQty = out.count;
        r.countText = qtyText(*out.count);
        e.redraw = true;
        return e;
    case CountOutcome::Kind::cleared:
        r.countText.clear();
        break;
    case CountOutcome::Kind::counted:
        r.checkQty = out.count;
        r.countText = core::toHalfWidth(text);
        break;
    }
    // The redraw removes the refusal mark and shows the row's own text in place of the typed one.
    if (typedOf(r)) {
        dropTyped(r);
        e.redraw = true;
    }
    applyCount(r);
    // A row without a detail id is reported as an insert. This call comes last because `r` points
    // into `rows_` and would dangle if the handler replaced the rows.
    if (onChange)
        onChange({r}, r.detailId.isEmpty(), false, index);
    return e;
}

DeleteDecision StockCheckTableRows::deleteDecision(int index) const
{
    if (!editable || index < 0 || std::size_t(index) >= rows_.size())
        return {};
    // `hasMore` goes along because the number of loaded rows is not the whole number while pages
    // remain.
    return stock::deleteDecision(mode, int(rows_.size()), hasMore, scanFlag, rows_[std::size_t(index)].detailId);
}

StockCheckTableRows::Effect StockCheckTableRows::deleteRow(const RowRef& ref)
{
    const int index = indexOf(ref);
    if (index < 0)
        return {kRowReloaded, false, false};
    // Decided again on the rows as they are now, since a reload during the question may have
    // changed the outcome. The row stays in `rows_`; only `onDelete` is called.
    const DeleteDecision d = deleteDecision(index);
    if (!onDelete)
        return {};
    // What was typed on a deleted row goes with it.
    if (d.kind == DeleteDecision::Kind::whole) {
        typed_.clear();
        onDelete(rows_[std::size_t(index)].detailId, true);
    } else if (d.kind == DeleteDecision::Kind::row) {
        dropTyped(rows_[std::size_t(index)]);
        onDelete(rows_[std::size_t(index)].detailId, false);
    }
    return {};
}

QString StockCheckTableRows::batchRefusal(int index) const
{
    if (index < 0 || std::size_t(index) >= rows_.size())
        return QString();
    // An index out of range also answers empty, so check that the row exists before relying on
    // this.
    return rows_[std::size_t(index)].batchenabled ? QString() : QStringLiteral("当前商品不支持批次号管理");
}

StockCheckTableRows::Effect StockCheckTableRows::addBatch(const RowRef& ref, const BatchForm::Batch& batch)
{
    if (!editable)
        return {};
    const int index = indexOf(ref);
    if (index < 0)
        return {kRowReloaded, false, false};
    const StockCheckInfoEntity& from = rows_[std::size_t(index)];
    // The new batch is built on a copy, and neither the source row nor `rows_` changes. The row
    // shows up through the reload that the second `true` asks for.
    StockCheckInfoEntity r = from.copy();
    r.produceDate = batch.produceDate;
    r.expireDate = batch.expireDate;
    r.batchno = batch.batchno;
    r.index = from.index;
    r.checkSnList.clear();
    r.checkQty = batch.checkQty;
    r.checked = true;
    r.countText = batch.qtyText;
    if (onChange)
        onChange({r}, true, true, index);
    return {};
}

QStringList StockCheckTableRows::serials(int index) const
{
    QStringList out;
    if (index >= 0 && std::size_t(index) < rows_.size())
        for (const auto& sn : rows_[std::size_t(index)].checkSnList)
            out << sn.snno;
    return out;
}

StockCheckTableRows::Effect StockCheckTableRows::confirmSerials(const RowRef& ref, const QStringList& serials)
{
    Effect e;
    // Tested against `serialsWritable`, not `editable`, so a finished stocktaking can still take
    // serial numbers when the user has the right.
    if (!serialsWritable)
        return e;
    const int index = indexOf(ref);
    if (index < 0)
        return {kRowReloaded, false, false};
    StockCheckInfoEntity& r = rows_[std::size_t(index)];
    r.checkSnList.clear();
    for (const QString& s : serials) {
        StockCheckInfoMySnList sn;
        sn.snno = s;
        r.checkSnList.push_back(sn);
    }
    // The count follows the list: three serial numbers make the count 3, and an empty list makes
    // it 0.
    r.checkQty = core::Decimal(static_cast<long long>(serials.size()));
    r.countText = qtyText(*r.checkQty);
    applyCount(r);
    if (onChange)
        onChange({r}, false, false, index);
    e.redraw = true;
    return e;
}

void StockCheckTableRows::storeDetailId(int index, const StockCheckInfoEntity& sent, const QString& detailId)
{
    StockCheckInfoEntity key = sent;
    // Only rows still without an id are candidates, so the key drops its id too. An id already
    // stored is never overwritten, and if no row is waiting the new one is dropped.
    key.detailId.clear();
    const auto waiting = [&](std::size_t i) { return rows_[i].detailId.isEmpty() && sameCheckRow(rows_[i], key); };
    if (valid(index) && waiting(std::size_t(index))) {
        rows_[std::size_t(index)].detailId = detailId;
        return;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (waiting(i)) {
            rows_[i].detailId = detailId;
            return;
        }
}

QString StockCheckTableRows::adjustText(const core::Json& adjustQty)
{
    // An integer is printed digit for digit, so 5 stays "5"; other numbers go through `qtyText`,
    // and a value that cannot be read as a decimal gives an empty cell.
    if (adjustQty.is_number_integer())
        return QString::fromStdString(adjustQty.dump());
    if (const auto d = core::decimalOfKind(adjustQty))
        return qtyText(*d);
    return QString();
}

} // namespace stock
