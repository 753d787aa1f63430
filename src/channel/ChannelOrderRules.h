#pragma once

#include "channel/BillChannelDetailDto.h"
#include "channel/BillChannelTaskDetail.h"

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

// What the channel order screens show of an order and what a tap on a goods
// row may do, without widgets.
namespace channel {

// The badge colour of a delivery mode in the order list; blue for a missing
// or unknown mode.
QColor deliveryModeColor(const std::optional<QString>& selfDeliveryMode);

// Whether the order counts as handed over: its freight sync state is "NONE"
// or "SUCCESS" with the goods sent ("SENDED"), or "NOT_NEED" whatever was
// sent. A missing state counts as not handed over.
bool isVerified(const BillChannelDetailDto& order);

// The footer of the detail panel: only a pick-up order has one, with the
// actions until it is verified and the verified data after.
enum class DetailFooter { None, Actions, Verified };
DetailFooter detailFooter(const BillChannelDetailDto& order);

// The order time as shown: the stored "yyyy-MM-dd HH:mm:ss" read at -08:00
// and written in UTC (8 hours later); empty for a missing or short text.
QString orderTimeText(const std::optional<QString>& payTime);

// The quantity between "共" and "件": every flat row but combo headers,
// always with a decimal part ("4.0", "2.5").
QString sumQtyText(const BillChannelDetailDto& order);

// The quantity after "核销数量：": every flat row but combo headers, in the
// quantities' own form ("4" for whole numbers, "2.5").
QString verifyQtyText(const BillChannelDetailDto& order);

// When the goods were sent, in the till's local time; empty when absent or
// not a date.
QString deliverTimeText(const BillChannelDetailDto& order);

// How the order was paid, as the back end names it; empty when it does not say.
QString payWayText(const BillChannelDetailDto& order);

// A goods row's place in an order's shown rows: a top-level row, or a detail
// row of a combo header.
struct RowRef {
    int top = -1;
    int child = -1; // -1: the top-level row itself
    bool operator==(const RowRef&) const = default;
};

// The row at `ref`, none when the order has no such row.
BillChannelTaskDetail* rowAt(BillChannelDetailDto& order, RowRef ref);

// Puts an edited row back into the order: at its shown place, and over its
// flat copy (the one sent with a row update), found by its task detail id.
// False (nothing changed) when the row at `ref` is not the same row any more.
bool putRowBack(BillChannelDetailDto& order, RowRef ref, const BillChannelTaskDetail& edited);

// What a tap on a goods row does.
struct RowEditCheck {
    enum Outcome { Ignore, Refuse, Open } outcome = Ignore;
    QString toast; // the refusal's text
};

// `panelOrder` is the order of the detail panel, which allows no edit once
// verified or when its freight sync failed; the pick-up drawer passes none.
RowEditCheck checkRowEdit(const BillChannelTaskDetail& row, const BillChannelDetailDto* panelOrder);

// The batch and serial numbers of one row under edit ("批次/序列号编辑").
// It works on a copy of the row: the screen puts the copy back only when the
// cashier confirms, so a cancel leaves the whole row as it was, the batch
// id, dates, price and quantity a choice brought with it included.
class ChannelRowEdit {
public:
    static inline const QString title = QStringLiteral("批次/序列号编辑");
    static inline const QString costModeRefusal = QStringLiteral("个别加价商品暂不支持修改批次号/序列号");
    static inline const QString chooseBatchFirst = QStringLiteral("请先选择批次号");
    static inline const QString savedText = QStringLiteral("编辑成功");

    explicit ChannelRowEdit(const BillChannelTaskDetail& row);

    const BillChannelTaskDetail& row() const { return row_; }
    bool showsBatch() const { return row_.batchenabled; }
    bool showsSerials() const { return row_.snenabled > 0; }
    // In design units: taller with both lines.
    int height() const { return showsBatch() && showsSerials() ? 370 : 270; }

    QString batchText() const { return row_.batchNo; }
    // The serial numbers joined by ",".
    QString serialText() const;

    // The goods line the choice dialogs work on (the row's batch id with it).
    model::GoodsDetailDto lineForChoice() const;
    // What the batch choice gave: its batch, dates, price, cost id, serial
    // numbers and quantity.
    void takeBatch(const model::GoodsDetailDto& chosen);

    // Why the serial numbers may not be chosen yet; none when they may.
    std::optional<QString> serialRefusal() const;
    // The numbers the serial dialog counts as taken: those on the row now.
    std::vector<QString> serialsInUse() const;
    // What the serial choice gave: its numbers and quantity.
    void takeSerials(const model::GoodsDetailDto& chosen);

    // The row as confirmed: the chosen pair becomes the saved pair.
    BillChannelTaskDetail confirmed() const;

private:
    BillChannelTaskDetail row_;
};

} // namespace channel
