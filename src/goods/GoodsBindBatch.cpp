/*
 * Fetches the batches that one goods line can be bound to and turns a picked index into a changed
 * copy of that line. load fills batches_ and moves state_, statusText reads both to choose between
 * words and rows, and choose indexes the same batches_. The stored line is not altered here, so a
 * caller can still hand it back as it came.
 */
#include "goods/GoodsBindBatch.h"

#include "core/Alive.h"
#include "core/DateUtil.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"

namespace goods {

GoodsBindBatch::GoodsBindBatch(model::GoodsDetailDto line)
    : line_(std::move(line))
{
}

QCoro::Task<bool> GoodsBindBatch::load(QObject* context)
{
    const core::Alive alive(context);
    state_ = ListState::Loading;
    const auto store = settings::SpTool::getStoreInfo();
    const QString ktypeId = store && store->ktypeId ? *store->ktypeId : QString();
    const QString skuId = line_.skuId.value_or(QString());
    auto answer = co_await model::BillModelOther::getGoodsBatchList(context, line_.costMode, ktypeId, line_.ptypeId,
                                                                    skuId);
    // The page passes itself as context and holds this object as a member, so once it is gone even
    // state_ must not be written.
    if (!alive)
        co_return false;
    if (!answer.ok()) {
        state_ = ListState::Failed;
        co_return false;
    }
    batches_ = std::move(answer.value());
    state_ = ListState::Loaded;
    co_return true;
}

std::optional<QString> GoodsBindBatch::statusText() const
{
    switch (state_) {
    case ListState::Loading: return loadingText;
    case ListState::Failed: return failedText;
    case ListState::Loaded: break;
    }
    if (batches_.empty())
        return noBatchesText;
    return std::nullopt;
}

std::optional<model::GoodsDetailDto> GoodsBindBatch::choose(int index) const
{
    // Checked before the cast below, because -1 as size_t would become a huge index.
    if (index < 0 || index >= static_cast<int>(batches_.size()))
        return std::nullopt;
    model::GoodsDetailDto out = line_;
    batches_[static_cast<size_t>(index)].applyTo(out);
    return out;
}

QString GoodsBindBatch::parseDate(const std::optional<QString>& text)
{
    return core::DateUtil::formatDateStr(text, QStringLiteral("yyyy-MM-dd"));
}

QString GoodsBindBatch::stockText(const std::optional<core::Decimal>& qty)
{
    return qty ? qty->toQString() : QStringLiteral("0");
}

bool GoodsBindBatch::showsBatchPrice(long long costMode)
{
    // A permission that was never set counts as not granted.
    return costMode == 1 && settings::SpTool::getPermission().recordsheetProductCostPriceGroupConfigview.value_or(false);
}

} // namespace goods
