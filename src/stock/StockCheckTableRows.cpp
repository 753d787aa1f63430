#include "stock/StockCheckTableRows.h"

#include "core/HalfWidth.h"
#include "core/Json.h"

namespace stock {

namespace {

// A computed quantity keeps at least one decimal place, so it reads as a
// fractional number wherever it goes.
core::Json fractional(const core::Decimal& d)
{
    return core::jsonOfKind(d.scale() < 1 ? d.setScale(1) : d);
}

} // namespace

StockCheckInfosRequestEntity StockCheckTableRows::request(const std::optional<QString>& ktypeId) const
{
    return tablePageRequest(pageIndex, checkId, mode, scanFlag, ktypeId);
}

void StockCheckTableRows::applyPage(int page, std::vector<StockCheckInfoEntity> got)
{
    if (page == 1) {
        rows_.clear();
        edits_.clear();
    }
    hasMore = got.size() > 19;
    for (auto& r : got) {
        r.countText = r.checked && r.checkQty ? qtyText(*r.checkQty) : QString();
        if (unsent)
            unsent->overlay(r);
        rows_.push_back(std::move(r));
        edits_.emplace_back();
    }
}

bool StockCheckTableRows::isUnsent(int index) const
{
    return unsent && valid(index) && unsent->isFailed(rows_[std::size_t(index)]);
}

StockCheckTableRows::RowRef StockCheckTableRows::rowRef(int index) const
{
    return valid(index) ? RowRef{index, rows_[std::size_t(index)]} : RowRef{};
}

int StockCheckTableRows::indexOf(const RowRef& ref) const
{
    if (ref.index < 0)
        return -1;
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

void StockCheckTableRows::applyCount(StockCheckInfoEntity& r)
{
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
    if (!edits_[std::size_t(index)].take(text) && !retry)
        return e;
    const int serialCount = int(r.checkSnList.size());
    const CountOutcome out = checkCount(text, int(r.snEnabled), serialCount, countBoundsOf(r));
    e.toast = out.message;
    e.error = out.error;
    switch (out.kind) {
    case CountOutcome::Kind::refused:
        edits_[std::size_t(index)].edited(); // the same text may be refused again
        return e;
    case CountOutcome::Kind::reset:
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
    applyCount(r);
    if (onChange)
        onChange({r}, r.detailId.isEmpty(), false, index);
    return e;
}

DeleteDecision StockCheckTableRows::deleteDecision(int index) const
{
    if (!editable || index < 0 || std::size_t(index) >= rows_.size())
        return {};
    return stock::deleteDecision(mode, int(rows_.size()), hasMore, scanFlag, rows_[std::size_t(index)].detailId);
}

StockCheckTableRows::Effect StockCheckTableRows::deleteRow(const RowRef& ref)
{
    const int index = indexOf(ref);
    if (index < 0)
        return {kRowReloaded, false, false};
    const DeleteDecision d = deleteDecision(index);
    if (!onDelete)
        return {};
    if (d.kind == DeleteDecision::Kind::whole)
        onDelete(rows_[std::size_t(index)].detailId, true);
    else if (d.kind == DeleteDecision::Kind::row)
        onDelete(rows_[std::size_t(index)].detailId, false);
    return {};
}

QString StockCheckTableRows::batchRefusal(int index) const
{
    if (index < 0 || std::size_t(index) >= rows_.size())
        return QString();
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
    if (adjustQty.is_number_integer())
        return QString::fromStdString(adjustQty.dump());
    if (const auto d = core::decimalOfKind(adjustQty))
        return qtyText(*d);
    return QString();
}

} // namespace stock
