#pragma once

#include "core/Decimal.h"
#include "model/enums/BillEnums.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "sale/BaseTableWidget.h"
#include "settings/ColumnConfig.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace sale {

using SaleLines = std::vector<model::GoodsDetailDto>;

// The tags in front of a goods name.
struct SaleLineTags {
    bool promotion = false; // "促"
    bool discount = false;  // "折"
    bool gift = false;      // "赠"
    bool combo = false;     // "套" (combo headers only)
};

// One part of the detail line under a goods name.
struct SaleDetailPart {
    QString text;
    bool red = false; // a serial number not known in stock
};

// The rules of the sale bill table without a window: which columns show and
// how wide, what each cell of a line says, which controls a line has, and
// what a quantity change, a deletion, a combo switch, a serial-number
// binding or a line-detail edit does to the bill. The lines are the bill's
// own list (out lines on a sale or exchange, in lines else), edited in
// place; after each change `changed` tells the owner.
class BillEditSaleTableRules {
public:
    BillEditSaleTableRules(model::BillType billType, model::GoodsBillDto& bill);
    virtual ~BillEditSaleTableRules() = default;

    model::BillType billType() const { return billType_; }
    model::GoodsBillDto& bill() { return *bill_; }
    void setBill(model::GoodsBillDto& bill) { bill_ = &bill; }
    SaleLines& dataSource();
    const SaleLines& dataSource() const;

    // ---- owner hooks
    std::function<void(const QString&)> toast;
    // After every change of the lines; the flag asks for the scan field's focus.
    std::function<void(bool requestSearchFocus)> changed;
    // A return line's amounts after its quantity changed (given its combo
    // lines); none leaves the amounts as they are.
    std::function<void(model::GoodsDetailDto&, const std::vector<model::GoodsDetailDto*>&)> backQtyChange;

    // ---- which line
    // The row of the line with `key` now; none when no line has it.
    std::optional<std::size_t> rowOf(model::GoodsDetailDto::LineKey key) const;
    // A line whose key an earlier line of the table holds takes a new one
    // (a line copied in as a new line and never given its own): each row's
    // controls then name one line. Keys are the till's own; nothing else
    // of the lines changes.
    void keepKeysDistinct();
    // Whether two lists hold the same lines (by key) in the same order.
    static bool sameLines(const SaleLines& a, const SaleLines& b);

    // ---- columns
    // The stored (or default) column list of the bill kind, shown ones only.
    void setShowConfigColumns();
    void setShowColumns(const std::vector<settings::ColumnConfig>& stored);
    const std::vector<settings::ColumnConfig>& showColumns() const { return showColumns_; }
    settings::ColumnType columnType(std::size_t column) const;
    settings::ColumnPagesType columnPagesType() const;
    static int columnWeight(settings::ColumnType type);
    // Each shown column's share of the full screen width, by weight.
    std::vector<double> columnWidths(double screenWidth) const;
    static Qt::Alignment alignment(settings::ColumnType type);

    // ---- rows
    // Row settings of line i: detail rows of a combo, hint heights.
    BaseTableContentConfig rowConfig(std::size_t index) const;
    bool isComboDetail(std::size_t index) const;
    // The text of a value cell (not the name and quantity cells); empty for
    // a column the line leaves empty.
    virtual QString cellText(std::size_t index, settings::ColumnType type) const;
    // Orange for the subtotal, else none (the theme's bold title colour).
    virtual std::optional<QColor> cellColor(settings::ColumnType type) const;
    SaleLineTags tags(std::size_t index) const;
    QString displayName(std::size_t index) const;
    std::vector<SaleDetailPart> detailParts(std::size_t index) const;
    bool hasSerialNumbers(std::size_t index) const;
    virtual bool showsDeleteIcon(std::size_t index) const;
    bool showsGiftEditIcon(std::size_t index) const;
    // "收起" for an open combo, "展开" for a closed one.
    QString comboSwitchText(std::size_t index) const;
    // The bill hints above line 0 and the line's own hints.
    std::vector<model::PromotionHints> billHints(std::size_t index) const;
    std::vector<model::PromotionHints> lineHints(std::size_t index) const;

    // ---- the quantity
    bool quantityEditable(std::size_t index) const;
    // What a return line still allows (never below 0); on other bills the
    // company's largest value, none when it sets no limit.
    std::optional<core::Decimal> quantityMax(std::size_t index) const;

    // The line's quantity one up or down, within 0 and quantityMax.
    core::Decimal stepped(std::size_t index, bool up) const;

    // ---- actions
    // Applies a quantity; at 0 or below the line goes when `del` is set
    // (never on a return). `reset` is handed on as the focus request.
    void countChange(std::size_t index, core::Decimal value, bool del = true, bool reset = true);
    // A quantity the cashier typed on line `index`: the whole quantity of
    // that goods line. Pieces a promotion split off it (the second at half
    // price) go back into it first, so the promotion splits again from the
    // typed whole; gifts a promotion adds stay. Then as countChange.
    void typedCountChange(std::size_t index, core::Decimal value, bool del = true, bool reset = true);
    void doDelete(std::size_t index, bool del = true);
    void toggleCombo(std::size_t index);
    // Why the serial numbers of a line cannot be bound now, or nothing.
    std::optional<QString> serialBindingRefusal(std::size_t index) const;
    // The serial numbers of every serial line of the table.
    std::vector<QString> serialsInUse() const;
    // The binding dialog closed with this line.
    void applySerialResult(std::size_t index, const model::GoodsDetailDto& bound);
    // The detail dialog's "确定": its line, its copy of the list, whether
    // the retail price changed. True when the price book should be offered.
    virtual bool applyDetailResult(std::size_t index, model::GoodsDetailDto edited, SaleLines lines,
                                   bool retailPriceChanged);

    static inline const QString serialCountText = QStringLiteral("商品数量不能小于序列号数量");
    static inline const QString chooseBatchFirstText = QStringLiteral("请先选择批次号");
    static inline const QString retailPriceMemo = QStringLiteral("手动修改零售价");
    static inline const QString priceBookQuestion = QStringLiteral("是否想修改后的零售价同步到零售店铺价格本？");

protected:
    void report(bool requestSearchFocus);

    model::BillType billType_;
    model::GoodsBillDto* bill_;
    std::vector<settings::ColumnConfig> showColumns_;
};

} // namespace sale
