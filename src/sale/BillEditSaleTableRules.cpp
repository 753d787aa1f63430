/*
 * Applies the rules of a goods table to the lines of one bill, changing them in place through the
 * pointer it holds. Every read and write goes through dataSource(), which picks the bill's out or
 * in list by bill type. A typed quantity runs through typedCountChange, which folds split pieces
 * back, then countChange, which prices the line and ends in either doDelete or report. The row
 * queries work out texts, heights, tags and icons and leave the lines as they are. A row index
 * holds only until the lines next change, so callers look it up again by line key.
 */
#include "sale/BillEditSaleTableRules.h"

#include "core/StringUtil.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/ManualPriceUtil.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillTool.h"
#include "settings/SpTool.h"

#include <QSet>

#include <algorithm>

namespace sale {

using model::BillType;
using model::GoodsDetailDto;
using settings::ColumnType;

namespace {

bool outLinesOf(BillType type) { return type == BillType::SaleBill || type == BillType::SaleChangeBill; }

// Both values 1 and 2 mark goods with serial numbers. For other lines countChange ignores the
// serial list when it limits the quantity.
bool isSerialLine(const GoodsDetailDto& line) { return line.snenabled == 1 || line.snenabled == 2; }

bool hasGiftCouponEntry(const GoodsDetailDto& line) { return line.preferentialHelp.contains(QStringLiteral("giftCoupon")); }

// The combo's own lines as pointers into `lines`, for the pricing rules.
pricing::Lines comboDetailsOf(SaleLines& lines, const GoodsDetailDto& header)
{
    // The pointers lead into the vector's own storage, so they must be used before a line is added
    // or removed. A line that heads no combo gives an empty list, which lets callers pass an
    // ordinary line.
    pricing::Lines out;
    if (!header.comboRow)
        return out;
    // The header is left out by address, so it must be an element of `lines` and not a copy.
    for (auto& l : lines)
        if (&l != &header && l.comboRowParId == header.comboRowId)
            out.push_back(&l);
    return out;
}

// A piece a promotion split off `row` and prices apart (the second at half
// price): a bought line of the row's goods, unit, SKU, batch and price,
// marked with the row's promotion. A gift line is no part of what is bought.
bool splitOff(const GoodsDetailDto& piece, const GoodsDetailDto& row)
{
    // The promotion id must be set: otherwise two lines without a promotion would match on their
    // equal empty ids. The address test keeps the row from counting as its own piece.
    return &piece != &row && piece.promotionGift && !piece.gift && !pricing::GoodsTool::isComboDetail(piece)
        && core::StringUtil::isNotZeroOrEmpty(row.promotionId) && piece.promotionId == row.promotionId
        && pricing::GoodsTool::compareUnitSku(row, piece, true) && pricing::GoodsTool::compareBatch(row, piece);
}

} // namespace

// Only the bill's address is kept, so the bill must outlive this object and stay where it is.
BillEditSaleTableRules::BillEditSaleTableRules(BillType billType, model::GoodsBillDto& bill)
    : billType_(billType)
    , bill_(&bill)
{
}

// Gives the bill's own list, not a copy. References to single lines taken from it end when an
// action replaces or shortens the list.
SaleLines& BillEditSaleTableRules::dataSource() { return outLinesOf(billType_) ? bill_->outDetail : bill_->inDetail; }

const SaleLines& BillEditSaleTableRules::dataSource() const
{
    return outLinesOf(billType_) ? bill_->outDetail : bill_->inDetail;
}

void BillEditSaleTableRules::report(bool requestSearchFocus)
{
    if (changed)
        changed(requestSearchFocus);
}

// ---- which line

std::optional<std::size_t> BillEditSaleTableRules::rowOf(GoodsDetailDto::LineKey key) const
{
    const auto& lines = dataSource();
    // The first match wins, so two lines sharing a key would both lead to the upper one.
    // keepKeysDistinct prevents that.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].lineKey() == key)
            return i;
    return std::nullopt;
}

void BillEditSaleTableRules::keepKeysDistinct()
{
    // The first line with a key keeps it and a later one is renewed: with keys 5, 5, 7 the second
    // line gets a new key. The insert comes after the renewal so that the new key counts as taken
    // too.
    QSet<GoodsDetailDto::LineKey> seen;
    for (auto& line : dataSource()) {
        if (seen.contains(line.lineKey()))
            line.renewLineKey();
        seen.insert(line.lineKey());
    }
}

bool BillEditSaleTableRules::sameLines(const SaleLines& a, const SaleLines& b)
{
    // Only keys and their order count; a changed price or quantity still compares as the same
    // lines. Lists of different length are unequal, because both ends are passed to std::equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const GoodsDetailDto& x, const GoodsDetailDto& y) { return x.lineKey() == y.lineKey(); });
}

// ---- columns

void BillEditSaleTableRules::setShowConfigColumns()
{
    setShowColumns(billType_ == BillType::SaleBackBill ? settings::SpTool::getBillingColumnConfigSaleBack()
                                                       : settings::SpTool::getBillingColumnConfigSale());
}

void BillEditSaleTableRules::setShowColumns(const std::vector<settings::ColumnConfig>& stored)
{
    showColumns_.clear();
    // A column without a type is treated like `all` and dropped. The stored order becomes the
    // order on screen.
    for (const auto& c : stored)
        if (c.isShow && c.title != QStringLiteral("全部") && c.type.value_or(ColumnType::all) != ColumnType::all)
            showColumns_.push_back(c);
}

ColumnType BillEditSaleTableRules::columnType(std::size_t column) const
{
    // A column past the end reads as `all`, which has weight 0 and an empty cell text.
    return column < showColumns_.size() ? showColumns_[column].type.value_or(ColumnType::all) : ColumnType::all;
}

settings::ColumnPagesType BillEditSaleTableRules::columnPagesType() const
{
    return billType_ == BillType::SaleBackBill ? settings::ColumnPagesType::ColumnPagesBillingSaleBack
                                               : settings::ColumnPagesType::ColumnPagesBillingSale;
}

int BillEditSaleTableRules::columnWeight(ColumnType type)
{
    // These are shares of the row, not pixels; columnWidths divides each by the sum of the columns
    // shown.
    switch (type) {
    case ColumnType::userCode: return 10;
    case ColumnType::barCode: return 8;
    case ColumnType::pName: return 20;
    case ColumnType::number: return 14;
    case ColumnType::unit: return 6;
    case ColumnType::price: return 8;
    case ColumnType::discount: return 6;
    case ColumnType::stockQty: return 6;
    case ColumnType::reducedPrice: return 8;
    case ColumnType::currentPrice: return 8;
    case ColumnType::subtotalPrice: return 10;
    case ColumnType::all: return 0;
    }
    return 0;
}

std::vector<double> BillEditSaleTableRules::columnWidths(double screenWidth) const
{
    int sum = 0;
    for (std::size_t i = 0; i < showColumns_.size(); ++i)
        sum += columnWeight(columnType(i));
    std::vector<double> widths;
    // Name, number and unit weigh 20, 14 and 6, together 40: on a width of 800 they get 400, 280
    // and 120. The cast to double comes before the division, which would otherwise cut each share
    // to 0 or 1.
    for (std::size_t i = 0; i < showColumns_.size(); ++i)
        widths.push_back(sum > 0 ? double(columnWeight(columnType(i))) / sum * screenWidth : 0);
    return widths;
}

Qt::Alignment BillEditSaleTableRules::alignment(ColumnType type)
{
    switch (type) {
    case ColumnType::userCode:
    case ColumnType::barCode:
    case ColumnType::pName: return Qt::AlignLeft;
    case ColumnType::number: return Qt::AlignHCenter;
    default: return Qt::AlignRight;
    }
}

// ---- rows

bool BillEditSaleTableRules::isComboDetail(std::size_t index) const
{
    // at() throws on a row that does not exist, so the row queries need a valid index. The actions
    // that change lines check it themselves and return.
    return pricing::GoodsTool::isComboDetail(dataSource().at(index));
}

std::vector<model::PromotionHints> BillEditSaleTableRules::billHints(std::size_t index) const
{
    // These hints belong to the whole bill, so only the first row carries them and makes room for
    // them in rowConfig.
    if (index != 0)
        return {};
    return bill_->promotionHints.value_or(std::vector<model::PromotionHints>{});
}

std::vector<model::PromotionHints> BillEditSaleTableRules::lineHints(std::size_t index) const
{
    return dataSource().at(index).promotionHints.value_or(std::vector<model::PromotionHints>{});
}

BaseTableContentConfig BillEditSaleTableRules::rowConfig(std::size_t index) const
{
    BaseTableContentConfig config;
    const auto& line = dataSource().at(index);
    if (isComboDetail(index)) {
        config.showBottomLine = false;
        config.rowHeight = line.visible ? 60 : 0;
        config.nameIndent = line.gift ? 4 : 40;
        config.detailIndent = 40;
        // A folded combo's line takes no room, hints or not.
        if (!line.visible)
            return config;
    }
    // Each line hint adds 30 and each bill hint 40: a first row with one line hint and two bill
    // hints grows by 110.
    config.rowHeight += 30.0 * double(lineHints(index).size());
    config.rowHeight += 40.0 * double(billHints(index).size());
    return config;
}

QString BillEditSaleTableRules::cellText(std::size_t index, ColumnType type) const
{
    const auto& line = dataSource().at(index);
    const bool detail = isComboDetail(index);
    // A combo's own line shows only price and unit here; its other cells stay blank.
    if (detail) {
        switch (type) {
        case ColumnType::price: return line.currencyPrice.toQString();
        case ColumnType::unit: return line.unitName;
        default: return {};
        }
    }
    switch (type) {
    case ColumnType::userCode: return line.pUserCode.value_or(QString());
    case ColumnType::barCode: return line.fullbarcode;
    case ColumnType::price: return line.currencyPrice.toQString();
    case ColumnType::discount: {
        // The discount is shown in tenths, so 0.85 reads 8.5. Multiplying by ten moves one digit
        // in front of the point, hence one decimal place fewer, but not below 0. A return shows
        // the line's lastDiscount instead.
        const core::Decimal rate = billType_ == BillType::SaleBackBill ? line.lastDiscount : line.discount;
        const int places = std::max(0, pricing::DecimalDisplayHelper::discountPlaces() - 1);
        return pricing::DecimalDisplayHelper::removeTrailingZero(
            pricing::DecimalDisplayHelper::formatDecimal((rate * core::Decimal(10)).toQString(), places));
    }
    case ColumnType::reducedPrice: return line.currencyPreferentialTotal.toQString();
    case ColumnType::currentPrice: return line.currencyDisedTaxedPrice.toQString();
    case ColumnType::subtotalPrice: return line.currencyDisedTaxedTotal.toQString();
    case ColumnType::unit: return line.unitName;
    case ColumnType::stockQty: {
        if (pricing::BillTool::comboDetailRow(line) || line.promotionGift || hasGiftCouponEntry(line) || line.comboRow
            || line.pcategory != core::Decimal(0))
            return {};
        // Stock is divided by the unit rate to show it in the line's unit: a stock of 30 at rate 6
        // shows 5. A missing stock counts as 0.
        const core::Decimal stock = line.stockQty.value_or(core::Decimal(0));
        core::Decimal rate = line.unitRate.value_or(core::Decimal(1));
        if (rate == core::Decimal(0))
            rate = core::Decimal(1); // no unit rate divides nothing
        return pricing::DecimalDisplayHelper::getQtyFixed(stock.divide(rate, 12).toQString());
    }
    default: return {};
    }
}

std::optional<QColor> BillEditSaleTableRules::cellColor(ColumnType type) const
{
    if (type == ColumnType::subtotalPrice)
        return QColor(QStringLiteral("#FF6501"));
    return std::nullopt;
}

SaleLineTags BillEditSaleTableRules::tags(std::size_t index) const
{
    const auto& line = dataSource().at(index);
    const bool back = billType_ == BillType::SaleBackBill;
    SaleLineTags t;
    // A return shows neither the promotion nor the discount tag; the gift and combo tags do not
    // depend on the bill type.
    t.promotion = (line.currencyPtypePreferentialTotal > core::Decimal(0) || line.promotionGift) && !back;
    t.discount = line.discount != core::Decimal(1) && !line.gift && !pricing::BillTool::comboDetailRow(line) && !back
        && line.unitQty != core::Decimal(0);
    t.gift = line.gift;
    t.combo = line.comboRow;
    return t;
}

QString BillEditSaleTableRules::displayName(std::size_t index) const
{
    const auto& line = dataSource().at(index);
    if (line.comboRow)
        return line.pFullName.value_or(QString());
    return line.pFullName.value_or(QString()) + pricing::BillTool::getPropName(line.prop);
}

bool BillEditSaleTableRules::hasSerialNumbers(std::size_t index) const { return isSerialLine(dataSource().at(index)); }

std::vector<SaleDetailPart> BillEditSaleTableRules::detailParts(std::size_t index) const
{
    const auto& line = dataSource().at(index);
    std::vector<SaleDetailPart> parts;
    QString first;
    if (!line.standard.isEmpty())
        first += line.standard + QLatin1Char(';');
    if (!line.ptypetype.isEmpty())
        first += line.ptypetype + QLatin1Char(';');
    // A line with no batch yet (a free gift of a goods kept by batch) shows
    // no empty batch.
    if (line.batchenabled && !line.batchNo.isEmpty())
        first += QStringLiteral("批:") + line.batchNo + QLatin1Char(';');
    if (!first.isEmpty())
        parts.push_back({first, false});
    // Each serial number is a part of its own so that it can be flagged alone: the flag is set for
    // one that is not in stock, except on a return. The label appears even while no number is
    // bound.
    if (isSerialLine(line)) {
        parts.push_back({QStringLiteral("序:"), false});
        for (const auto& sn : line.serialNoList)
            parts.push_back({sn.snno.value_or(QString()) + QLatin1Char(';'),
                             !sn.isInTheStock && billType_ != BillType::SaleBackBill});
    }
    return parts;
}

bool BillEditSaleTableRules::showsDeleteIcon(std::size_t index) const
{
    if (isComboDetail(index))
        return false;
    const auto& line = dataSource().at(index);
    // A promotion's gift of the same goods cannot be deleted by itself unless its promotionType is
    // 2. Such a gift gets no gift edit icon either, see showsGiftEditIcon.
    return !(line.gift && line.promotionGift && line.isSameGoodsGift && line.promotionType != 2);
}

bool BillEditSaleTableRules::showsGiftEditIcon(std::size_t index) const
{
    const auto& line = dataSource().at(index);
    return billType_ == BillType::SaleBill && line.gift && line.promotionGift && !line.isSameGoodsGift;
}

QString BillEditSaleTableRules::comboSwitchText(std::size_t index) const
{
    return dataSource().at(index).visible ? QStringLiteral("收起") : QStringLiteral("展开");
}

// ---- the quantity

bool BillEditSaleTableRules::quantityEditable(std::size_t index) const
{
    return BillTool::checkPtypeDetailEnable(dataSource().at(index));
}

std::optional<core::Decimal> BillEditSaleTableRules::quantityMax(std::size_t index) const
{
    const auto& line = dataSource().at(index);
    if (billType_ == BillType::SaleBackBill) {
        // What is left to return: a maxQty of 5 with 2 completed allows 3. A missing maxQty counts
        // as 0, and the result never drops below 0.
        const core::Decimal max = line.maxQty.value_or(core::Decimal(0)) - line.completedQty.value_or(core::Decimal(0));
        return max < core::Decimal(0) ? core::Decimal(0) : max;
    }
    const double configured = settings::SpTool::getSystemConfig().sysGlobalDecimalMax;
    // A configured maximum of 0 or less means no limit.
    if (configured <= 0)
        return std::nullopt;
    return core::Decimal::fromDouble(configured);
}

core::Decimal BillEditSaleTableRules::stepped(std::size_t index, bool up) const
{
    // Only a step up is held to the maximum, only the lower end to 0: with a maximum of 10, 9.5
    // goes up to 10, and 0.5 goes down to 0, which countChange then treats as removal.
    core::Decimal next = dataSource().at(index).unitQty + core::Decimal(up ? 1 : -1);
    if (const auto max = quantityMax(index); up && max && next > *max)
        next = *max;
    if (next < core::Decimal(0))
        next = core::Decimal(0);
    return next.stripped();
}

// ---- actions

void BillEditSaleTableRules::countChange(std::size_t index, core::Decimal value, bool del, bool reset)
{
    auto& lines = dataSource();
    if (index >= lines.size())
        return;
    auto& line = lines[index];
    const core::Decimal serials(static_cast<long long>(line.serialNoList.size()));
    // The quantity may not fall below the serial numbers already bound: with 3 bound, a 2 becomes
    // 3 and the cashier is told. A 0 passes, because it removes the line.
    if (isSerialLine(line) && value != core::Decimal(0) && serials > value) {
        if (toast)
            toast(serialCountText);
        value = serials;
    }
    // Set before the branches below, since backQtyChange receives the line but not the value.
    line.unitQty = value;
    if (billType_ == BillType::SaleBackBill) {
        if (backQtyChange)
            backQtyChange(line, comboDetailsOf(lines, line));
    } else if (!pricing::GoodsTool::isComboDetail(line) && value > core::Decimal(0)) {
        // The manual price is set after the quantity change, so that it works on the new quantity
        // and has the last word.
        pricing::GoodsQtyUtil::onQtyChange(line, value);
        if (line.manualPrice)
            pricing::ManualPriceUtil::setManualPrice(line, comboDetailsOf(lines, line));
    }
    // Reads the line again rather than `value`, because backQtyChange may have altered it.
    // doDelete makes its own report, so returning here avoids a second one, and `line` must not be
    // used after it.
    if (line.unitQty <= core::Decimal(0)) {
        doDelete(index, del);
        return;
    }
    report(reset);
}

void BillEditSaleTableRules::typedCountChange(std::size_t index, core::Decimal value, bool del, bool reset)
{
    auto& lines = dataSource();
    if (index >= lines.size())
        return;
    // A return takes back each sold line as it was sold.
    if (billType_ != BillType::SaleBackBill && !lines[index].promotionGift) {
        GoodsDetailDto& row = lines[index];
        // Lines are only marked at first and removed later in one go, so that indexes and the
        // `row` reference hold while the serial numbers move.
        std::vector<bool> merged(lines.size(), false);
        QSet<QString> pieceCombos;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (splitOff(lines[i], row)) {
                merged[i] = true;
                // An empty or "0" id is not collected: it would match the parent id of lines that
                // belong to no combo and sweep them up as details.
                if (lines[i].comboRow && !lines[i].comboRowId.isEmpty() && lines[i].comboRowId != QStringLiteral("0"))
                    pieceCombos.insert(lines[i].comboRowId);
            }
        // The serial numbers a piece took (its own, or its combo details')
        // go back to the row, or to the row's detail of the same goods.
        const auto takeSerials = [&](GoodsDetailDto& piece) {
            GoodsDetailDto* into = &row;
            if (pieceCombos.contains(piece.comboRowParId)) {
                into = nullptr;
                for (auto& d : lines)
                    if (d.comboRowParId == row.comboRowId && pricing::GoodsTool::compareUnitSku(d, piece, false))
                        into = &d;
            }
            if (into)
                into->serialNoList.insert(into->serialNoList.end(), piece.serialNoList.begin(),
                                          piece.serialNoList.end());
        };
        // A second pass, because a piece's combo details can be recognised only once all piece
        // headers are known.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (merged[i] || pieceCombos.contains(lines[i].comboRowParId)) {
                merged[i] = true;
                // The numbers must be back before countChange checks them: a row with 2 serials
                // and a piece with 1 hold 3 together, so a typed 2 is raised to 3.
                takeSerials(lines[i]);
            }
        if (std::find(merged.begin(), merged.end(), true) == merged.end())
            return countChange(index, value, del, reset);
        SaleLines kept;
        kept.reserve(lines.size());
        std::size_t at = index;
        // The typed value stands for the row and its pieces together. With 2 on the row and 1 on a
        // piece, typing 3 drops the piece and sets the row to 3, not to 3 beside the remaining 1.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (merged[i])
                continue;
            if (i == index)
                at = kept.size();
            kept.push_back(std::move(lines[i]));
        }
        // This replaces the bill's own list and ends `row`; from here on only the index leads to
        // the line.
        lines = std::move(kept);
        index = at;
    }
    countChange(index, value, del, reset);
}

void BillEditSaleTableRules::doDelete(std::size_t index, bool del)
{
    auto& lines = dataSource();
    // Without `del`, or on a return, the line stays on the bill with its quantity and only the
    // report goes out. `del` also decides whether the scan field gets the focus.
    if (del && billType_ != BillType::SaleBackBill && index < lines.size())
        BillTool::deleteGoods(index, lines);
    report(del);
}

void BillEditSaleTableRules::toggleCombo(std::size_t index)
{
    // Sends no report, so folding or unfolding a combo does not reach the change callback.
    if (index < dataSource().size())
        BillTool::showComboRowDetail(index, dataSource());
}

std::optional<QString> BillEditSaleTableRules::serialBindingRefusal(std::size_t index) const
{
    const auto& line = dataSource().at(index);
    // A batch number of blanks counts as none. No value returned means that binding may start.
    if (line.batchenabled && line.batchNo.trimmed().isEmpty())
        return chooseBatchFirstText;
    return std::nullopt;
}

std::vector<QString> BillEditSaleTableRules::serialsInUse() const
{
    // Covers all lines, the one being bound included, and skips entries without a number.
    std::vector<QString> out;
    for (const auto& l : dataSource())
        if (isSerialLine(l))
            for (const auto& sn : l.serialNoList)
                if (sn.snno)
                    out.push_back(*sn.snno);
    return out;
}

void BillEditSaleTableRules::applySerialResult(std::size_t index, const GoodsDetailDto& bound)
{
    auto& lines = dataSource();
    if (index >= lines.size())
        return;
    auto& line = lines[index];
    line.serialNoList = bound.serialNoList;
    const core::Decimal serials(static_cast<long long>(line.serialNoList.size()));
    // Raised before countChange so that its serial check finds nothing to correct: 2 pieces with 3
    // numbers become 3, while 5 pieces stay 5.
    if (line.unitQty < serials)
        line.unitQty = serials;
    countChange(index, line.unitQty);
}

bool BillEditSaleTableRules::applyDetailResult(std::size_t index, GoodsDetailDto edited, SaleLines lines,
                                               bool retailPriceChanged)
{
    // The index must fit both the dialog's copy and the bill's list, as each is accessed with it
    // below.
    if (index >= lines.size() || index >= dataSource().size())
        return false;
    // Read before the list is replaced. A line whose manual mark was cleared in the dialog still
    // goes through setManualPrice below.
    const bool wasManual = dataSource()[index].manualPrice;
    edited.memo = retailPriceChanged ? retailPriceMemo : QString();
    // The edited line goes into the dialog's list first and then the whole list onto the bill, so
    // changes to other lines, such as combo details, arrive as well.
    lines[index] = std::move(edited);
    dataSource() = std::move(lines);
    auto& line = dataSource()[index];
    if (billType_ == BillType::SaleBill || billType_ == BillType::SaleBackBill) {
        // doDelete reports by itself, hence the early return. The result still tells the caller
        // whether to offer the price book.
        if (line.unitQty == core::Decimal(0)) {
            doDelete(index);
            return retailPriceChanged;
        }
        if (billType_ == BillType::SaleBackBill) {
            if (backQtyChange)
                backQtyChange(line, comboDetailsOf(dataSource(), line));
        } else if ((wasManual || line.manualPrice) && !pricing::GoodsTool::isComboDetail(line)) {
            pricing::ManualPriceUtil::setManualPrice(line, comboDetailsOf(dataSource(), line));
        }
    }
    report(true);
    return retailPriceChanged;
}

} // namespace sale
