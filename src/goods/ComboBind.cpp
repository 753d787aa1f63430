/*
 * Keeps working copies of the combo lines that need binding and writes them back in one step. The
 * constructor picks the lines and notes their positions in bound_, which runs parallel to copies_.
 * Answers replace copies through setCopy, the questions look only at the copies, and apply alone
 * changes the caller's lines. Because positions are stored, the caller's vector must keep its
 * order until then.
 */
#include "goods/ComboBind.h"

#include <algorithm>

namespace goods {

using model::GoodsDetailDto;

ComboBind::ComboBind(Kind kind, const std::vector<GoodsDetailDto>& lines, std::vector<QString> inUse)
    : kind_(kind)
    , inUse_(std::move(inUse))
{
    // Plain copies keep every field, the warehouse of each serial record and
    // the batch stock included.
    for (size_t i = 0; i < lines.size(); ++i)
        if (binds(lines[i])) {
            bound_.push_back(i);
            copies_.push_back(lines[i]);
        }
}

// A header row is left out whatever its own flags say.
bool ComboBind::binds(const GoodsDetailDto& line) const
{
    if (line.comboRow)
        return false;
    return kind_ == Kind::Batch ? line.batchenabled : line.snenabled != 0;
}

// An index out of range is ignored.
void ComboBind::setCopy(int index, GoodsDetailDto line)
{
    if (index >= 0 && index < static_cast<int>(copies_.size()))
        copies_[static_cast<size_t>(index)] = std::move(line);
}

bool ComboBind::hasBatch(const GoodsDetailDto& line)
{
    if (!line.batchenabled)
        return false;
    if (!line.batchNo.trimmed().isEmpty())
        return true;
    // Without a number all three values are needed: two dates with a shelf life of 0 days do not
    // count as a batch.
    return !line.produceDate.value_or(QString()).trimmed().isEmpty()
        && !line.expireDate.value_or(QString()).trimmed().isEmpty() && line.protectDays
        && *line.protectDays > core::Decimal(0);
}

bool ComboBind::needsBatchFirst(int index) const
{
    const GoodsDetailDto& copy = copies_.at(static_cast<size_t>(index));
    return copy.batchenabled && !hasBatch(copy);
}

// The numbers of the copy about to be edited are in the list as well, and a record without a
// number adds an empty string.
std::vector<QString> ComboBind::serialNumbersInUse() const
{
    std::vector<QString> out = inUse_;
    for (const auto& copy : copies_)
        for (const auto& sn : copy.serialNoList)
            out.push_back(sn.snno.value_or(QString()));
    return out;
}

QString ComboBind::serialText(const GoodsDetailDto& line)
{
    QStringList numbers;
    for (const auto& sn : line.serialNoList)
        numbers << sn.snno.value_or(QString());
    return numbers.join(QLatin1Char(','));
}

std::optional<QString> ComboBind::confirmQuestion() const
{
    if (kind_ == Kind::Batch) {
        if (std::any_of(copies_.begin(), copies_.end(), [](const GoodsDetailDto& c) { return !hasBatch(c); }))
            return QStringLiteral("还未设置完批次号，是否保存?");
        return std::nullopt;
    }
    // The count must match exactly: with a quantity of 3, both 2 and 4 numbers lead to the
    // question.
    if (std::any_of(copies_.begin(), copies_.end(), [](const GoodsDetailDto& c) {
            return core::Decimal(static_cast<long long>(c.serialNoList.size())) != c.unitQty;
        }))
        return QStringLiteral("还未设置完序列号，是否保存?");
    return std::nullopt;
}

std::optional<QString> ComboBind::closeQuestion() const
{
    // The rows as shown: a batch (or a number) the line came with counts as
    // much as one chosen here.
    if (kind_ == Kind::Batch) {
        if (std::any_of(copies_.begin(), copies_.end(), [](const GoodsDetailDto& c) { return hasBatch(c); }))
            return std::nullopt;
        return QStringLiteral("还未设置任何批次号，是否退出?");
    }
    if (std::any_of(copies_.begin(), copies_.end(), [](const GoodsDetailDto& c) { return !c.serialNoList.empty(); }))
        return std::nullopt;
    return QStringLiteral("还未设置任何序列号，是否退出?");
}

// Writes only the binding fields, so anything else changed in the lines meanwhile is kept. The
// quantity is one of them.
void ComboBind::apply(std::vector<GoodsDetailDto>& lines) const
{
    for (size_t i = 0; i < bound_.size(); ++i) {
        if (bound_[i] >= lines.size())
            continue;
        GoodsDetailDto& line = lines[bound_[i]];
        const GoodsDetailDto& copy = copies_[i];
        line.setBatchId(copy.getBatchId());
        line.batchPrice = copy.batchPrice;
        line.costId = copy.costId;
        line.batchNo = copy.batchNo;
        // A missing production date is written as empty text, while a missing expiry date stays
        // missing.
        line.produceDate = copy.produceDate.value_or(QString());
        line.expireDate = copy.expireDate;
        line.protectDays = copy.protectDays;
        line.batchInventoryQty = copy.batchInventoryQty;
        line.unitQty = copy.unitQty;
        line.serialNoList = copy.serialNoList;
    }
}

} // namespace goods
