/*
 * Turns an order's data into the texts, colours and footer kind the screens show, and carries a
 * row edit from the tap back into the order. For an edit, checkRowEdit decides whether the row
 * opens, ChannelRowEdit holds a copy that takeBatch and takeSerials change, confirmed returns the
 * finished row and putRowBack writes it into the order. A goods row can live twice in an order,
 * among the shown rows and among the flat ones, and putRowBack keeps both in step.
 */
#include "channel/ChannelOrderRules.h"

#include "devices/PrintTool.h"
#include "pricing/lines/LineKinds.h"

#include <QDateTime>
#include <QStringList>

namespace channel {

namespace {

const QString kZero = QStringLiteral("0");

// The flat rows that count as goods: combo headers are left out (their
// details carry the quantities).
core::Decimal goodsQtyOf(const BillChannelDetailDto& order)
{
    core::Decimal sum;
    for (const BillChannelTaskDetail& row : order.flatDeliverDetail)
        if (!row.comboRow)
            sum = sum + row.unitQty;
    return sum;
}

// A quantity with at least one decimal ("4.0", "2.5").
QString withDecimal(const core::Decimal& qty)
{
    // Stripping comes first, so 4.00 is seen as whole and becomes "4.0", and 2.50 becomes "2.5".
    const core::Decimal s = qty.stripped();
    return s.isInteger() ? s.toQString() + QStringLiteral(".0") : s.toQString();
}

bool sameRow(const BillChannelTaskDetail& a, const BillChannelTaskDetail& b)
{
    return a.warehouseTaskDetailId == b.warehouseTaskDetailId && a.ptypeId == b.ptypeId;
}

} // namespace

QColor deliveryModeColor(const std::optional<QString>& selfDeliveryMode)
{
    const QString mode = selfDeliveryMode.value_or(QString());
    if (mode == QLatin1String("INTRA_CITY_DISTRIBUTION"))
        return QColor(QStringLiteral("#FAAD14"));
    if (mode == QLatin1String("CUSTOMER_COLLECT"))
        return QColor(QStringLiteral("#53C31B"));
    if (mode == QLatin1String("EXPRESS_LOGISTICS"))
        return QColor(QStringLiteral("#A28FDF"));
    if (mode == QLatin1String("DELIVERY_BY_SELF"))
        return QColor(QStringLiteral("#FF4D4F"));
    return QColor::fromRgba(0xFF2869FD);
}

bool isVerified(const BillChannelDetailDto& order)
{
    if (!order.state)
        return false;
    const QString sync = order.state->freightSyncState.value_or(QString());
    const bool sent = order.state->processState.value_or(QString()) == QLatin1String("SENDED");
    if (sync == QLatin1String("NOT_NEED"))
        return true;
    // A missing sync state is an empty text, not "NONE", so it fails here even for sent goods; so
    // does "FAIL".
    return (sync == QLatin1String("NONE") || sync == QLatin1String("SUCCESS")) && sent;
}

DetailFooter detailFooter(const BillChannelDetailDto& order)
{
    if (order.selfDeliveryMode.value_or(QString()) != QLatin1String("CUSTOMER_COLLECT"))
        return DetailFooter::None;
    return isVerified(order) ? DetailFooter::Verified : DetailFooter::Actions;
}

QString orderTimeText(const std::optional<QString>& payTime) { return devices::PrintTool::_getTimeStr(payTime); }

QString sumQtyText(const BillChannelDetailDto& order) { return withDecimal(goodsQtyOf(order)); }

QString verifyQtyText(const BillChannelDetailDto& order)
{
    // Unlike in goodsQtyOf, a combo row with the combo id "0" is added too. Quantities 1 and 3
    // give a sum of scale 0 and "4", while 1.5 and 2.5 give one of scale 1 and "4.0".
    core::Decimal sum;
    for (const BillChannelTaskDetail& row : order.flatDeliverDetail)
        if (row.comboId == kZero || !row.comboRow)
            sum = sum + row.unitQty;
    // Whole quantities sent as such add up to a whole number; any decimal
    // quantity makes the sum a decimal one.
    return sum.scale() == 0 ? sum.toQString() : withDecimal(sum);
}

QString deliverTimeText(const BillChannelDetailDto& order)
{
    if (!order.deliverTime || order.deliverTime->isEmpty())
        return QString();
    // A text with a zone keeps it and is converted below; one without is read as local time, so
    // toLocalTime leaves it alone.
    QDateTime at = QDateTime::fromString(*order.deliverTime, Qt::ISODateWithMs);
    // The second try reads the first 19 characters, the length of the pattern, so a tail that the
    // first try could not read does not matter.
    if (!at.isValid())
        at = QDateTime::fromString(order.deliverTime->left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString payWayText(const BillChannelDetailDto& order)
{
    return order.extend ? order.extend->payMethod.value_or(QString()) : QString();
}

// The result points into the order's own lists, so it must not be used after those lists change or
// the order is replaced.
BillChannelTaskDetail* rowAt(BillChannelDetailDto& order, RowRef ref)
{
    if (ref.top < 0 || ref.top >= static_cast<int>(order.deliverDetail.size()))
        return nullptr;
    BillChannelTaskDetail& top = order.deliverDetail[static_cast<size_t>(ref.top)];
    if (ref.child < 0)
        return &top;
    if (ref.child >= static_cast<int>(top.comboChildList.size()))
        return nullptr;
    // An empty pointer or a child of another type gives null here, the same result as a missing
    // row.
    return dynamic_cast<BillChannelTaskDetail*>(top.comboChildList[static_cast<size_t>(ref.child)].get());
}

bool putRowBack(BillChannelDetailDto& order, RowRef ref, const BillChannelTaskDetail& edited)
{
    BillChannelTaskDetail* shown = rowAt(order, ref);
    // The order may have been reloaded since the edit began, leaving another row at this place;
    // the test comes before the first write.
    if (!shown || !sameRow(*shown, edited))
        return false;
    *shown = edited;
    // The flat copy is what a row update sends; task detail ids tell the
    // rows apart (an order read without them has no flat copies to match).
    if (edited.warehouseTaskDetailId != kZero && !edited.warehouseTaskDetailId.isEmpty()) {
        for (BillChannelTaskDetail& flat : order.flatDeliverDetail) {
            if (!sameRow(flat, edited))
                continue;
            // Assigning the edited row would also replace the flat row's own child list, so that
            // list is set aside and put back.
            auto children = std::move(flat.comboChildList);
            flat = edited;
            flat.comboChildList = std::move(children);
        }
    }
    return true;
}

RowEditCheck checkRowEdit(const BillChannelTaskDetail& row, const BillChannelDetailDto* panelOrder)
{
    if (panelOrder) {
        const bool syncFailed = panelOrder->state
            && panelOrder->state->freightSyncState.value_or(QString()) == QLatin1String("FAIL");
        if (isVerified(*panelOrder) || syncFailed)
            return {};
    }
    if (!row.batchenabled && row.snenabled <= 0)
        return {};
    // Comes after the test for batch and serials, so a row with neither is ignored without a
    // toast, whatever its cost mode.
    if (row.costMode == 1)
        return {RowEditCheck::Refuse, ChannelRowEdit::costModeRefusal};
    return {RowEditCheck::Open, QString()};
}

ChannelRowEdit::ChannelRowEdit(const BillChannelTaskDetail& row)
    : row_(row)
{
}

QString ChannelRowEdit::serialText() const
{
    // A missing number still takes its place as an empty text: "A", none, "B" gives "A,,B".
    QStringList numbers;
    for (const auto& sn : row_.serialNoList)
        numbers << sn.snno.value_or(QString());
    return numbers.join(QLatin1Char(','));
}

model::GoodsDetailDto ChannelRowEdit::lineForChoice() const
{
    model::GoodsDetailDto line = row_;
    // The row keeps its batch id apart from the goods line's; the dialogs
    // read and write the goods line's.
    line.setBatchId(row_.getBatchId());
    return line;
}

void ChannelRowEdit::takeBatch(const model::GoodsDetailDto& chosen)
{
    // Fields are taken one by one because the rest of the row, such as its ids, must stay. The
    // serial numbers and the quantity come with the batch, so those of the former batch do not
    // linger.
    row_.batchNo = chosen.batchNo;
    row_.setBatchId(chosen.getBatchId());
    row_.produceDate = chosen.produceDate;
    row_.expireDate = chosen.expireDate;
    row_.protectDays = chosen.protectDays;
    row_.batchPrice = chosen.batchPrice;
    row_.costId = chosen.costId;
    row_.batchInventoryQty = chosen.batchInventoryQty;
    row_.serialNoList = chosen.serialNoList;
    row_.unitQty = chosen.unitQty;
}

std::optional<QString> ChannelRowEdit::serialRefusal() const
{
    // A batch choice replaces the serial numbers, so on a batch row the batch has to come first.
    if (row_.batchenabled && !pricing::GoodsTool::isGoodsBindWithBatch(row_))
        return chooseBatchFirst;
    return std::nullopt;
}

std::vector<QString> ChannelRowEdit::serialsInUse() const
{
    std::vector<QString> out;
    for (const auto& sn : row_.serialNoList)
        out.push_back(sn.snno.value_or(QString()));
    return out;
}

void ChannelRowEdit::takeSerials(const model::GoodsDetailDto& chosen)
{
    row_.serialNoList = chosen.serialNoList;
    row_.unitQty = chosen.unitQty;
}

BillChannelTaskDetail ChannelRowEdit::confirmed() const
{
    // The change is made on a copy, so row_ still holds the state before confirming.
    BillChannelTaskDetail out = row_;
    out.confirmBatchAndSerials();
    return out;
}

} // namespace channel
