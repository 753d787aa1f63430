#pragma once

#include "core/Decimal.h"
#include "model/enums/BillEnums.h"
#include "model/goods/GoodsDetailDto.h"
#include "pricing/BillTotals.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace model {
class GoodsBillDto;
}
namespace settings {
class ScoreConfiguration;
}

namespace pricing {

using LineList = std::vector<model::GoodsDetailDto*>;
// Combo details grouped by their header's row key (comboRowParId).
using ComboDetailMap = std::map<QString, LineList>;
// Combo headers by their own row key (comboRowId).
using ComboRowMap = std::map<QString, model::GoodsDetailDto*>;

// Which kind of line a goods line is, whether two lines are the same goods,
// unit, SKU, combo and batch, and the sorting of a list of lines into combo
// headers, combo details and plain lines.
class GoodsTool {
public:
    // A combo header: comboRow set, or goods category 2.
    static bool isComboRow(const model::GoodsDetailDto& line);
    // A combo detail: a combo id on a line that is no header, or a header row
    // key of its own ("0", "0E-8" and empty count as none).
    static bool isComboDetail(const model::GoodsDetailDto& line);

    // Same goods and, unless both are combo headers, the same unit and SKU (no
    // SKU is the empty SKU); with comparePrice also the same price.
    static bool compareUnitSku(const model::GoodsDetailDto& a, const model::GoodsDetailDto& b,
                               bool comparePrice = true);
    static bool compareUnitSkuById(bool compareSku, bool bothComboRows, const QString& ptypeIdA,
                                   const QString& ptypeIdB, const QString& skuIdA, const QString& skuIdB,
                                   const QString& unitIdA, const QString& unitIdB);
    // Both or neither are headers; two headers are of the same combo.
    // The lines grouped by goods as the promotions count them: each group is
    // led by the first line not yet grouped and takes, in order, every later
    // line not yet grouped that compareUnitSku(head, line, false) finds the
    // same (compared with the head, not with each other). Only lines of the
    // same goods are compared, so a bill of many goods groups in one pass.
    static std::vector<LineList> groupByUnitSku(const LineList& lines);
    // The lines, in order, of the goods of the lines of `of`. Lines of other
    // goods are never compared with these, so groupByUnitSku groups them the
    // same among these lines as among all.
    static LineList linesOfGoods(const LineList& lines, const LineList& of);
    static bool compareComboRow(const model::GoodsDetailDto& a, const model::GoodsDetailDto& b);
    // Both or neither are details; two details are of the same combo at the
    // same share scale.
    static bool compareComboDetail(const model::GoodsDetailDto& a, const model::GoodsDetailDto& b);
    // The same batch: lines costed by batch price are the same batch at the
    // same batch price, others at the same batch number; a line costed by
    // batch price never shares a batch with one that is not.
    static bool compareBatch(const model::GoodsDetailDto& a, const model::GoodsDetailDto& b);
    // A batch-managed line that already names its batch (a number, or a
    // production and expiry date with a shelf life).
    static bool isGoodsBindWithBatch(const model::GoodsDetailDto& line);
    // Goods under strict serial numbers that carry none: such a line never
    // goes on a bill, whichever picker was left without a choice.
    static bool lacksRequiredSerialNumbers(const model::GoodsDetailDto& line);

    struct ComboSort {
        ComboDetailMap* details = nullptr; // where details go; none: not sorted out
        ComboRowMap* comboMap = nullptr;   // where headers go; none: not sorted out
        LineList* normalGoodsList = nullptr;
        std::function<bool(const model::GoodsDetailDto&)> filter; // none accepts all
        bool addWhenFalse = false; // sort refused lines too (they stay out of the result)
    };
    // The lines the filter accepts, in order; the lines to sort go into the
    // header map, the detail map or the plain list, the first that was given
    // and fits.
    static LineList filterGoodsListAndGetCombo(std::vector<model::GoodsDetailDto>& lines, const ComboSort& sort);
    // The header's details; an empty list for a line that is no header or
    // has none.
    static LineList getComboDetailsFromMap(const model::GoodsDetailDto& header, const ComboDetailMap& details);
};

class BillGoodsUtil {
public:
    // A gift line made from a gift coupon.
    static bool isCouponGift(const model::GoodsDetailDto& line);
    // A gift line of a promotion other than half price; with the flag, of the
    // same-goods kind or not as asked.
    static bool isPromotionFullGift(const model::GoodsDetailDto& line,
                                    std::optional<bool> sameGoodsGift = std::nullopt);
};

// How quantities are shown: places and the till's rounding mode (on, and
// 1 up or 2 down; off or another type rounds half away from zero).
struct QtyDisplay {
    int places = 2;
    bool enableRounding = false;
    long long roundingType = 0;
};

class BillTool {
public:
    // A combo detail that belongs to a header, for lists that leave details out.
    static bool comboDetailRow(const model::GoodsDetailDto& line);
    // The stock in the line's unit as shown: "0" for goods category 1.
    static QString getStockQty(const std::optional<core::Decimal>& stockQty,
                               const std::optional<core::Decimal>& unitRate, const core::Decimal& pcategory,
                               const QtyDisplay& display);
    // The property value names joined with ":".
    static QString getPropName(const std::optional<std::vector<model::PtypePropDto>>& prop);

    // ---- totals (BillTotals.cpp) and statistics (BillStatistics.cpp)

    static BackSumAllTotal calculateBackSumAllTotal(const std::vector<model::GoodsDetailDto>& lines);
    // Writes the sums of a sale's out lines (an exchange's too) or of a
    // return's in lines into the head: the money as exact texts without
    // trailing zeros ("12.5"), the shares as numbers.
    static BackSumAllTotal reCalcStatisticSaleOrSaleBack(model::GoodsBillDto& bill, model::BillType type);
    // Writes out lines minus in lines of an exchange into the head, each
    // difference rounded to the total places; its texts are those of a
    // floating-point number ("-10.0"), its pos total the exact text of the
    // bill total plus the gift stored value ("-10"). The sums under
    // "inDetail" and "outDetail".
    static std::map<QString, BackSumAllTotal> reCalcStatisticChangeBill(model::GoodsBillDto& bill);

    // The head totals of any bill from its lines: a sale or return by its own
    // side, any other kind as an exchange.
    static void reCalcStatistic(model::GoodsBillDto& bill, model::BillType type);
    // The amount of a bill that earns member points: a sale's earning lines,
    // an exchange's whole bill total (which may be 0 or below), else 0.
    static core::Decimal getGiveScoreMoney(model::BillType type, const model::GoodsBillDto& bill,
                                           const settings::ScoreConfiguration* rules);
    // Over the out lines: plain lines and combo headers (with the whole
    // combo's total) that the promotions let earn and the points rules list
    // as earning; without rules every such line earns.
    static core::Decimal calSaleGiveScoreMoney(const model::GoodsBillDto& bill,
                                               const settings::ScoreConfiguration* rules);
};

} // namespace pricing
