#include "goods/BackGoodsBindBatch.h"


namespace goods {

BackGoodsBindBatch::BackGoodsBindBatch(model::GoodsDetailDto line, QDateTime now)
    : line_(std::move(line))
    , protectDays_(line_.protectDays ? line_.protectDays->toLongLong() : 0)
    , produce_(now)
    // The expiry follows the production date from the start, so dates left
    // untouched never make new goods expire on the day they are made.
    , expire_(now.addDays(protectDays_ > 0 ? protectDays_ : 0))
{
}

void BackGoodsBindBatch::chooseProduceDate(QDate date)
{
    produce_ = QDateTime(date, QTime(0, 0), Qt::LocalTime);
    expire_ = produce_.addDays(protectDays_ > 0 ? protectDays_ : 0);
}

std::optional<model::GoodsDetailDto> BackGoodsBindBatch::confirm(
    const std::function<void(const QString&)>& toast) const
{
    if (batchNo_.isEmpty()) {
        toast(emptyBatchText);
        return std::nullopt;
    }
    model::GoodsDetailDto out = line_;
    out.batchNo = batchNo_;
    if (hasDates()) {
        out.produceDate = utcText(produce_);
        out.expireDate = utcText(expire_);
    }
    out.serialNoList.clear();
    return out;
}

QString BackGoodsBindBatch::shownDate(const QDateTime& date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString BackGoodsBindBatch::utcText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace goods
