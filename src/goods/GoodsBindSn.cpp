/*
 * Decides which serial numbers may join a goods line and builds the line that results. add refuses
 * full lists and duplicates first, then for two bill kinds asks the back end and lets refusal
 * judge the answer, which the cashier may override unless the goods are strict. Since add is
 * suspended while it waits, several calls can overlap: checking_ holds the numbers being looked
 * up, and the limits are tested again before a record is stored. Work happens on records_, and
 * line_ stays as given until confirm copies it.
 */
#include "goods/GoodsBindSn.h"

#include "core/Alive.h"
#include "model/calls/BillModelOther.h"
#include "pricing/lines/LineKinds.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <algorithm>

namespace goods {

using model::GoodsDetailDto;
using model::PtypeSerialNoDto;

namespace {

// A missing SKU and an empty one count as the same.
bool sameGoodsUnitSku(const GoodsDetailDto& a, const GoodsDetailDto& b)
{
    return a.ptypeId == b.ptypeId && a.skuId.value_or(QString()) == b.skuId.value_or(QString())
        && a.unitId == b.unitId;
}

// Batches match when neither line keeps batches, by number when either has
// one, else by production date and, for goods costed by batch, the price.
bool sameBatchOfSn(const GoodsDetailDto& a, const GoodsDetailDto& b)
{
    if (!a.batchenabled && !b.batchenabled)
        return true;
    if (!a.batchNo.isEmpty() || !b.batchNo.isEmpty())
        return a.batchNo == b.batchNo;
    if (a.produceDate.value_or(QString()) != b.produceDate.value_or(QString()))
        return false;
    // If either line has costMode 1 the prices must be equal: modes 1 and 0 with prices 5 and 6 do
    // not match, while modes 0 and 0 do.
    return (a.costMode != 1 && b.costMode != 1) || a.batchPrice == b.batchPrice;
}

} // namespace

// records_ is copied from line_ because the parameter has already been moved from. This relies on
// line_ being declared before records_ in the class.
GoodsBindSn::GoodsBindSn(GoodsDetailDto line, std::vector<QString> inUse, model::BillType kind,
                         bool snLimitGoodsCount)
    : line_(std::move(line))
    , inUse_(std::move(inUse))
    , kind_(kind)
    , limit_(snLimitGoodsCount)
    , records_(line_.serialNoList)
{
}

bool GoodsBindSn::isFull() const
{
    // With a quantity of 3, two records leave room and three are full. A quantity of 0 is full
    // from the start. Without the limit the list is never full.
    return limit_ && core::Decimal(static_cast<long long>(records_.size())) >= line_.unitQty;
}

bool GoodsBindSn::isTaken(const QString& number) const
{
    // number must arrive trimmed, as add passes it. Stored numbers may carry spaces, so they are
    // compared both as they are and trimmed.
    const auto same = [&](const QString& other) { return other == number || other.trimmed() == number; };
    return std::any_of(inUse_.begin(), inUse_.end(), same)
        || std::any_of(records_.begin(), records_.end(),
                       [&](const PtypeSerialNoDto& r) { return r.snno && same(*r.snno); })
        || std::any_of(checking_.begin(), checking_.end(), same);
}

QString GoodsBindSn::question(const QString& number, const QString& reason)
{
    return QStringLiteral("序列号[") + number + QStringLiteral("]") + reason + QStringLiteral("，是否使用此序列号？");
}

QString GoodsBindSn::wrongBatchReason(const QString& batchNo)
{
    return QStringLiteral("不是[") + batchNo + QStringLiteral("]的批次下序列号");
}

QString GoodsBindSn::refusal(const GoodsDetailDto& line, const std::optional<GoodsDetailDto>& found,
                             const QString& storeKtypeId, bool& inStock)
{
    if (!found) {
        inStock = false;
        return unknownReason;
    }
    // The checks go from the number itself to its goods and then its batch, and the first that
    // fails gives the reason. Only the first serial record is looked at for the warehouse. The
    // later reasons leave inStock alone, so an overridden number of other goods is still recorded
    // as in stock.
    if (!found->serialNoList.empty() && found->serialNoList.front().ktypeId.value_or(QString()) != storeKtypeId) {
        inStock = false;
        return notInStockReason;
    }
    if (!sameGoodsUnitSku(line, *found))
        return otherGoodsReason;
    if (line.batchenabled && !sameBatchOfSn(line, *found))
        return wrongBatchReason(line.batchNo);
    return {};
}

QCoro::Task<bool> GoodsBindSn::add(QObject* context, BindSnPrompts& ui, QString text)
{
    text = text.trimmed();
    if (isFull()) {
        ui.toast(tooManyText + line_.unitQty.toQString());
        co_return false;
    }
    if (text.isEmpty())
        co_return false;
    if (isTaken(text)) {
        ui.toast(inUseText);
        co_return false;
    }
    PtypeSerialNoDto record;
    record.snno = text;
    record.batchNo = line_.batchNo;
    record.isInTheStock = true;
    // Other bill kinds skip the back end and store the record straight away, marked as in stock.
    if (kind_ == model::BillType::SaleBill || kind_ == model::BillType::SaleChangeBill) {
        // A second submit of the same number while this one is checked is
        // refused as a duplicate.
        checking_.push_back(text);
        const core::Alive alive(context);
        const QString billDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        auto answer = co_await model::BillModelOther::getGoodsWithoutPriceBySn(context, kind_, billDate, text);
        if (!alive)
            co_return false;
        // isTaken keeps a number from being in checking_ twice, so find always hits here. The
        // entry must go before the returns below, or a number whose check failed would be refused
        // as in use from then on.
        checking_.erase(std::find(checking_.begin(), checking_.end(), text));
        if (!answer.ok())
            co_return false;
        const auto& found = answer.value();
        // Goods that come back without a serial record end the attempt with no message from here.
        // Past this point refusal has a first record to read whenever goods were found.
        if (found && found->serialNoList.empty())
            co_return false;
        const auto store = settings::SpTool::getStoreInfo();
        const QString storeKtypeId = store && store->ktypeId ? *store->ktypeId : QString();
        bool inStock = true;
        const QString reason = refusal(line_, found, storeKtypeId, inStock);
        if (!reason.isEmpty()) {
            // Goods kept strictly by serial number take only numbers the
            // back end knows for them: no cashier override.
            if (isStrict()) {
                ui.toast(QStringLiteral("序列号[") + text + QStringLiteral("]") + reason);
                co_return false;
            }
            const QString asked = question(text, reason);
            const bool yes = co_await ui.confirm(asked);
            // The screen may also close while the question is open, so alive is tested again
            // before members are used.
            if (!alive || !yes)
                co_return false;
            record.isInTheStock = inStock;
        }
        // The number left checking_ before the question was asked, so a second submit of it may
        // have been stored in the meantime.
        if (isTaken(text)) {
            ui.toast(inUseText);
            co_return false;
        }
        // Numbers scanned quickly one after another were all below the
        // limit when they started; the ones checked meanwhile may have
        // filled it.
        if (isFull()) {
            ui.toast(tooManyText + line_.unitQty.toQString());
            co_return false;
        }
    }
    records_.push_back(std::move(record));
    co_return true;
}

void GoodsBindSn::remove(int index)
{
    if (index < 0 || index >= static_cast<int>(records_.size()))
        return;
    const QString number = records_[static_cast<size_t>(index)].snno.value_or(QString());
    // A number that came with the line may also be listed in inUse_. Without this, isTaken would
    // refuse to take it back after it was deleted.
    std::erase_if(inUse_, [&](const QString& n) { return n == number || n.trimmed() == number.trimmed(); });
    records_.erase(records_.begin() + index);
}

std::optional<GoodsDetailDto> GoodsBindSn::confirm(BindSnPrompts& ui) const
{
    if (isStrict() && records_.empty()) {
        ui.toast(noneSetText);
        return std::nullopt;
    }
    GoodsDetailDto out = line_;
    out.serialNoList = records_;
    const core::Decimal count(static_cast<long long>(records_.size()));
    // The quantity is raised but never lowered: 2 with three numbers becomes 3, while 5 with three
    // numbers stays 5.
    if (out.unitQty < count)
        out.unitQty = count;
    return out;
}

std::optional<GoodsDetailDto> GoodsBindSn::closed() const
{
    // Judged on line_ and not on records_, so numbers added in the dialog but not confirmed do not
    // count.
    if (pricing::GoodsTool::lacksRequiredSerialNumbers(line_))
        return std::nullopt;
    return line_;
}

} // namespace goods
