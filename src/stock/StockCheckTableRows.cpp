#include "stock/StockCheckTableRows.h"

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
        rows_.push_back(std::move(r));
        edits_.emplace_back();
    }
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

StockCheckTableRows::Effect StockCheckTableRows::enterCount(int index, const QString& text)
{
    Effect e;
    if (!editable || index < 0 || std::size_t(index) >= rows_.size())
        return e;
    if (!edits_[std::size_t(index)].take(text))
        return e;
    StockCheckInfoEntity& r = rows_[std::size_t(index)];
    const int serialCount = int(r.checkSnList.size());
    const CountOutcome out = checkCount(text, int(r.snEnabled), serialCount);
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
        r.countText = text;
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

void StockCheckTableRows::deleteRow(int index)
{
    const DeleteDecision d = deleteDecision(index);
    if (!onDelete)
        return;
    if (d.kind == DeleteDecision::Kind::whole)
        onDelete(rows_[std::size_t(index)].detailId, true);
    else if (d.kind == DeleteDecision::Kind::row)
        onDelete(rows_[std::size_t(index)].detailId, false);
}

QString StockCheckTableRows::batchRefusal(int index) const
{
    if (index < 0 || std::size_t(index) >= rows_.size())
        return QString();
    return rows_[std::size_t(index)].batchenabled ? QString() : QStringLiteral("当前商品不支持批次号管理");
}

void StockCheckTableRows::addBatch(int index, const BatchForm::Batch& batch)
{
    if (!editable || index < 0 || std::size_t(index) >= rows_.size())
        return;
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
}

QStringList StockCheckTableRows::serials(int index) const
{
    QStringList out;
    if (index >= 0 && std::size_t(index) < rows_.size())
        for (const auto& sn : rows_[std::size_t(index)].checkSnList)
            out << sn.snno;
    return out;
}

StockCheckTableRows::Effect StockCheckTableRows::confirmSerials(int index, const QStringList& serials)
{
    Effect e;
    if (!serialsWritable || index < 0 || std::size_t(index) >= rows_.size())
        return e;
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
    if (index < 0 || std::size_t(index) >= rows_.size())
        return;
    StockCheckInfoEntity& r = rows_[std::size_t(index)];
    if (r.detailId.isEmpty() && r.ptypeId == sent.ptypeId && r.skuId == sent.skuId && r.batchno == sent.batchno)
        r.detailId = detailId;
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
