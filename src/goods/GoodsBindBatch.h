#pragma once

#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PtypeBatchDto.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace goods {

// The batch choice of one goods line on a sale or an exchange: the store's
// batches of the goods and SKU, and the line with the chosen batch.
class GoodsBindBatch {
public:
    static inline const QString title = QStringLiteral("选择批次号");
    static inline const QStringList columnTitles{QStringLiteral("批次号"), QStringLiteral("生产日期"),
                                                 QStringLiteral("到期日期"), QStringLiteral("批次库存")};

    // What the list area says while it has no rows to show.
    static inline const QString loadingText = QStringLiteral("加载中...");
    static inline const QString noBatchesText = QStringLiteral("暂无批次");
    static inline const QString failedText = QStringLiteral("批次加载失败");

    // Where the list stands: asked for and not answered yet (also before the
    // first ask), answered, or the request failed.
    enum class ListState { Loading, Loaded, Failed };

    explicit GoodsBindBatch(model::GoodsDetailDto line);

    const model::GoodsDetailDto& line() const { return line_; }
    const std::vector<model::GoodsBatchDto>& batches() const { return batches_; }
    ListState state() const { return state_; }
    // The words shown in place of the rows: while loading, after a failure,
    // and for an answer without batches; none when there are rows.
    std::optional<QString> statusText() const;

    // Asks the back end for the batches in the store's warehouse. On a
    // failure the list stays empty (the request layer shows the error).
    // `context` is the screen; when it is gone nothing is touched.
    QCoro::Task<bool> load(QObject* context);
    // A copy of the line bound to batch `index` (a line without quantity
    // gets 1, its serial numbers go); none for an index out of the list.
    std::optional<model::GoodsDetailDto> choose(int index) const;

    // A date or date-time as the local "yyyy-MM-dd"; empty when absent or
    // unreadable. A time in UTC shows the local date of that instant.
    static QString parseDate(const std::optional<QString>& text);
    // The batch stock; "0" when absent.
    static QString stockText(const std::optional<core::Decimal>& qty);
    // Whether the batch price is shown beside the batch number: goods costed
    // by batch, for a cashier allowed to see cost prices.
    static bool showsBatchPrice(long long costMode);

private:
    model::GoodsDetailDto line_;
    std::vector<model::GoodsBatchDto> batches_;
    ListState state_ = ListState::Loading;
};

} // namespace goods
