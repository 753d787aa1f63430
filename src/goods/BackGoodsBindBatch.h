#pragma once

#include "model/goods/GoodsDetailDto.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace goods {

// The typed batch of a goods line coming back into stock (a return, or any
// bill that does not sell from the store's batches): its number and, for
// goods with a shelf life, the production date and the expiry that follows.
class BackGoodsBindBatch {
public:
    static inline const QString title = QStringLiteral("录入批次号");
    static inline const QString emptyBatchText = QStringLiteral("请输入批次号");
    static constexpr int kMaxLength = 100;

    // `now` is the local moment the entry opens: the first production date.
    BackGoodsBindBatch(model::GoodsDetailDto line, QDateTime now = QDateTime::currentDateTime());

    const model::GoodsDetailDto& line() const { return line_; }
    void setBatchNo(const QString& text) { batchNo_ = text.trimmed(); }
    const QString& batchNo() const { return batchNo_; }
    // Whether the goods have a shelf life, so dates are entered.
    bool hasDates() const { return protectDays_ > 0; }
    const QDateTime& produceDate() const { return produce_; }
    const QDateTime& expireDate() const { return expire_; }
    // A chosen production date (local midnight); the expiry follows it by
    // the shelf life.
    void chooseProduceDate(QDate date);

    // The line with the batch (and dates), its serial numbers emptied; none
    // with the toast while no batch number is typed.
    std::optional<model::GoodsDetailDto> confirm(const std::function<void(const QString&)>& toast) const;

    // "yyyy-MM-dd" of a local moment, as the rows show it.
    static QString shownDate(const QDateTime& date);
    // A moment as UTC text: "2023-06-30T16:00:00.000Z".
    static QString utcText(const QDateTime& date);

private:
    model::GoodsDetailDto line_;
    long long protectDays_ = 0;
    QString batchNo_;
    QDateTime produce_;
    QDateTime expire_;
};

} // namespace goods
