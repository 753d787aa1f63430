/*
 * Tells what kind a goods line is (combo row, combo detail, batch goods, gift) and which lines
 * count as the same, and builds a few display texts. The grouping and sorting functions rest on
 * these tests. They return lists of pointers to the caller's lines and do not copy the lines, so
 * those lines must stay in place while a result is in use. The details map filled by
 * filterGoodsListAndGetCombo is the one getComboDetailsFromMap reads, both keyed by the id of the
 * combo row.
 */
#include "pricing/lines/LineKinds.h"

#include "pricing/DecimalDisplayHelper.h"

#include "core/StringUtil.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace pricing {

using core::Decimal;
using core::StringUtil;
using model::GoodsDetailDto;

namespace {

const QString kZeroKey = QStringLiteral("0");

// Makes a missing text equal to an empty one in the comparisons below.
QString orEmpty(const std::optional<QString>& t) { return t.value_or(QString()); }


// A quantity as shown: fixed to the places by the till's rounding mode, then
// without trailing zeros. Rounding up or down works on the decimal value the
// text of the double reads as, so 1.1 up to 2 places stays 1.10; rounding off
// rounds the double's own binary value half away from zero.
QString qtyText(double value, const QtyDisplay& display)
{
    // Negative places count as 0.
    const int places = std::max(display.places, 0);
    Decimal fixed;
    // At 2 places, type 1 takes 1.101 up to 1.11 and type 2 takes 1.109 down to 1.10. In the
    // remaining case 1.005 becomes 1.00, because the double lies slightly below 1.005.
    if (display.enableRounding && display.roundingType == 1)
        fixed = Decimal::fromDouble(value).round(places, core::RoundingMode::Ceiling);
    else if (display.enableRounding && display.roundingType == 2)
        fixed = Decimal::fromDouble(value).round(places, core::RoundingMode::Floor);
    else
        fixed = exactBinaryValue(value).round(places, core::RoundingMode::HalfUp);
    return fixed.toQString();
}

} // namespace

bool GoodsTool::isComboRow(const GoodsDetailDto& line) { return line.isComboRow(); }

// Either mark is enough: a comboId on a line that is not itself the combo row, or a comboRowParId
// alone.
bool GoodsTool::isComboDetail(const GoodsDetailDto& line)
{
    return (StringUtil::isNotZeroOrEmpty(line.comboId) && !isComboRow(line))
        || StringUtil::isNotZeroOrEmpty(line.comboRowParId);
}

// Two combo rows match on ptypeId alone; their unit and sku are not looked at. Other pairs also
// need the same unit and, on request, the same sku.
bool GoodsTool::compareUnitSkuById(bool compareSku, bool bothComboRows, const QString& ptypeIdA,
                                   const QString& ptypeIdB, const QString& skuIdA, const QString& skuIdB,
                                   const QString& unitIdA, const QString& unitIdB)
{
    if (ptypeIdA != ptypeIdB)
        return false;
    if (bothComboRows)
        return true;
    return unitIdA == unitIdB && (!compareSku || skuIdA == skuIdB);
}

bool GoodsTool::compareUnitSku(const GoodsDetailDto& a, const GoodsDetailDto& b, bool comparePrice)
{
    const bool same = compareUnitSkuById(true, isComboRow(a) && isComboRow(b), a.ptypeId, b.ptypeId,
                                         orEmpty(a.skuId), orEmpty(b.skuId), a.unitId, b.unitId);
    return same && (!comparePrice || a.currencyPrice == b.currencyPrice);
}

// Groups come in the order of their first lines, and the lines of a group keep their list order.
// Chaining the lines by goods avoids comparing each head with the whole rest of the list.
std::vector<LineList> GoodsTool::groupByUnitSku(const LineList& lines)
{
    // Each line's next line of the same goods: a head is compared with the
    // later lines of its own goods only.
    constexpr size_t none = static_cast<size_t>(-1);
    std::vector<size_t> nextOfGoods(lines.size(), none);
    // The keys are views into the lines' own ptypeId texts, so these must not change while the map
    // is in use.
    QHash<QStringView, size_t> lastOfGoods;
    lastOfGoods.reserve(static_cast<qsizetype>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        auto last = lastOfGoods.find(lines[i]->ptypeId);
        if (last == lastOfGoods.end()) {
            lastOfGoods.insert(lines[i]->ptypeId, i);
        } else {
            // Links the previous last line to this one before the map entry moves on. Goods A, B,
            // A, A give the links 2, none, 3, none.
            nextOfGoods[*last] = i;
            *last = i;
        }
    }
    // compareUnitSku(head, line, false) for two lines of the same goods.
    std::vector<bool> comboRow(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        comboRow[i] = isComboRow(*lines[i]);
    // A named empty text lets the comparison below work on references instead of copying the sku
    // texts.
    static const QString noSku;
    const auto sameUnitSku = [&](size_t a, size_t b) {
        if (comboRow[a] && comboRow[b])
            return true;
        const model::GoodsDetailDto& x = *lines[a];
        const model::GoodsDetailDto& y = *lines[b];
        return x.unitId == y.unitId && (x.skuId ? *x.skuId : noSku) == (y.skuId ? *y.skuId : noSku);
    };
    std::vector<bool> grouped(lines.size(), false);
    std::vector<LineList> groups;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (grouped[i])
            continue;
        grouped[i] = true;
        LineList group{lines[i]};
        // Lines are matched against the head, not against each other. Starting after the head is
        // enough, since earlier lines are already in a group.
        for (size_t j = nextOfGoods[i]; j != none; j = nextOfGoods[j])
            if (!grouped[j] && sameUnitSku(i, j)) {
                grouped[j] = true;
                group.push_back(lines[j]);
            }
        groups.push_back(std::move(group));
    }
    return groups;
}

LineList GoodsTool::linesOfGoods(const LineList& lines, const LineList& of)
{
    // Relies on `of` being drawn from `lines`: then equal sizes mean nothing was left out, and the
    // set is not needed.
    if (of.size() == lines.size())
        return lines;
    QSet<QStringView> goods;
    for (const model::GoodsDetailDto* line : of)
        goods.insert(line->ptypeId);
    LineList out;
    for (model::GoodsDetailDto* line : lines)
        if (goods.contains(line->ptypeId))
            out.push_back(line);
    return out;
}

// Two lines that are both no combo rows match here; a combo row and another line do not.
bool GoodsTool::compareComboRow(const GoodsDetailDto& a, const GoodsDetailDto& b)
{
    const bool rowA = isComboRow(a);
    const bool rowB = isComboRow(b);
    if (rowA && rowB)
        return a.comboId == b.comboId;
    return rowA == rowB;
}

// Details must agree in their combo and in their share scale. Two lines that are both no details
// match.
bool GoodsTool::compareComboDetail(const GoodsDetailDto& a, const GoodsDetailDto& b)
{
    const bool detailA = isComboDetail(a);
    const bool detailB = isComboDetail(b);
    if (detailA && detailB)
        return a.comboId == b.comboId && a.comboShareScale == b.comboShareScale;
    return detailA == detailB;
}

bool GoodsTool::compareBatch(const GoodsDetailDto& a, const GoodsDetailDto& b)
{
    // Lines without batch handling match each other, but not a line that has it.
    if (!a.batchenabled || !b.batchenabled)
        return a.batchenabled == b.batchenabled;
    // With no batch number on either side, the production date, goods and sku have to tell the
    // batches apart.
    if (StringUtil::isZeroOrEmpty(a.batchNo) && StringUtil::isZeroOrEmpty(b.batchNo)) {
        if (orEmpty(a.produceDate) != orEmpty(b.produceDate) || a.ptypeId != b.ptypeId
            || orEmpty(a.skuId) != orEmpty(b.skuId))
            return false;
    }
    // Two lines of cost mode 1 are compared by batch price, so different batch numbers at the same
    // price match. Two lines of other modes are compared by number, and a mixed pair does not
    // match.
    const bool byPriceA = a.costMode == 1;
    const bool byPriceB = b.costMode == 1;
    if (byPriceA && byPriceB)
        return a.batchPrice == b.batchPrice;
    if (!byPriceA && !byPriceB)
        return a.batchNo == b.batchNo;
    return false;
}

// A batch number is enough by itself. Without one, both dates and a protectDays above 0 are
// needed.
bool GoodsTool::isGoodsBindWithBatch(const GoodsDetailDto& line)
{
    if (!line.batchenabled)
        return false;
    if (StringUtil::isNotEmpty(line.batchNo))
        return true;
    return StringUtil::isNotEmpty(line.produceDate) && StringUtil::isNotEmpty(line.expireDate)
        && line.protectDays && *line.protectDays > Decimal(0);
}

bool GoodsTool::lacksRequiredSerialNumbers(const GoodsDetailDto& line)
{
    return line.snenabled == 1 && line.serialNoList.empty();
}

// The result holds the lines the filter accepted. With addWhenFalse, rejected lines are still
// sorted into the given containers but stay out of the result.
LineList GoodsTool::filterGoodsListAndGetCombo(std::vector<GoodsDetailDto>& lines, const ComboSort& sort)
{
    LineList accepted;
    for (auto& line : lines) {
        const bool ok = !sort.filter || sort.filter(line);
        if (ok)
            accepted.push_back(&line);
        else if (!sort.addWhenFalse)
            continue;
        // A container that was not given passes its lines on: a combo row without a comboMap can
        // end up among the normal goods.
        if (sort.comboMap && isComboRow(line))
            (*sort.comboMap)[line.comboRowId] = &line;
        else if (sort.details && isComboDetail(line))
            (*sort.details)[line.comboRowParId].push_back(&line);
        else if (sort.normalGoodsList)
            sort.normalGoodsList->push_back(&line);
    }
    return accepted;
}

// Gives an empty list for a line that is no combo row and for a combo row with no details in the
// map.
LineList GoodsTool::getComboDetailsFromMap(const GoodsDetailDto& header, const ComboDetailMap& details)
{
    if (!isComboRow(header))
        return {};
    const auto it = details.find(header.comboRowId);
    return it == details.end() ? LineList{} : it->second;
}

bool BillGoodsUtil::isCouponGift(const GoodsDetailDto& line) { return line.isCouponGiftLine(); }

// Without sameGoodsGift both sorts of gift count; with it, the line's flag must equal the given
// value. Promotion type 2 is excluded either way.
bool BillGoodsUtil::isPromotionFullGift(const GoodsDetailDto& line, std::optional<bool> sameGoodsGift)
{
    if (!line.gift || !line.promotionGift || line.promotionType == 2)
        return false;
    return !sameGoodsGift || line.isSameGoodsGift == *sameGoodsGift;
}

// Compares the ids with "0" alone, so an empty id passes here although isComboDetail treats it as
// none. The two tests are not interchangeable.
bool BillTool::comboDetailRow(const GoodsDetailDto& line)
{
    return !GoodsTool::isComboRow(line) && line.comboDetailId != kZeroKey && line.comboRowParId != kZeroKey;
}

QString BillTool::getStockQty(const std::optional<Decimal>& stockQty, const std::optional<Decimal>& unitRate,
                              const Decimal& pcategory, const QtyDisplay& display)
{
    if (pcategory == Decimal(1))
        return kZeroKey;
    // A unit rate of 0 counts as no rate: a division by zero would show "inf".
    const Decimal rate = unitRate && !unitRate->isZero() ? *unitRate : Decimal(1);
    // A stock of 25 at a unit rate of 12 is 2.0833, shown as 2.08 at 2 places, or 2.09 when
    // rounding up. Missing stock counts as 0.
    return qtyText(stockQty.value_or(Decimal(0)).toDouble() / rate.toDouble(), display);
}

// Joins the value names with colons, as in "Red:L". The first property equals itself, so it starts
// the text without a colon.
QString BillTool::getPropName(const std::optional<std::vector<model::PtypePropDto>>& prop)
{
    if (!prop || prop->empty())
        return QString();
    const auto& first = prop->front();
    QString name;
    for (const auto& p : *prop) {
        // A property equal to the first one starts the text afresh.
        if (p.propvalueId == first.propvalueId)
            name = p.propvalueName.value_or(QString());
        else
            name += QLatin1Char(':') + p.propvalueName.value_or(QString());
    }
    return name;
}

} // namespace pricing
