#pragma once

#include "sale/BaseTableWidget.h"
#include "sale/BillEditSaleTableBase.h"
#include "sale/BillEditSaleTableRules.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace sale {

class SaleBusiness;

// The rules of the weighed-goods bill's cards: the line numbers (combo lines
// carry none), what a card's title and price cell say, which lines may be
// deleted here, and the line detail's result, which keeps the memo unless
// the retail price changed.
class BillEditSaleFreshTableRules : public BillEditSaleTableRules {
public:
    BillEditSaleFreshTableRules(model::GoodsBillDto& bill);

    // Per line, its number from 1; 0 for the lines of a combo.
    std::vector<int> lineNumbers() const;
    // The bold title: number, ".", name, " ", property text.
    QString titleText(std::size_t index, int number) const;
    // "¥" + the discounted price; with `retailVisible` "/" + the retail
    // price; then the unit name.
    struct PriceCell {
        QString price;
        QString retail; // empty when not shown
        QString unit;
    };
    PriceCell priceCell(std::size_t index, bool retailVisible) const;
    QString totalText(std::size_t index) const;
    // A combo line is shown only while its combo is unfolded.
    bool shown(std::size_t index) const;
    // Neither a combo line nor a full gift of a same-goods promotion.
    bool showsDeleteIcon(std::size_t index) const override;
    // The detail dialog's "确定"; true when the price book should be offered.
    bool applyFreshDetailResult(std::size_t index, model::GoodsDetailDto edited, SaleLines lines,
                                bool retailPriceChanged);
    bool applyDetailResult(std::size_t index, model::GoodsDetailDto edited, SaleLines lines,
                           bool retailPriceChanged) override
    {
        return applyFreshDetailResult(index, std::move(edited), std::move(lines), retailPriceChanged);
    }
};

// The bill of the weighed-goods screen as a list of cards, one per line,
// large enough to be read and touched at a counter: number and name on top,
// price, quantity stepper and line total below, the promotion hints, a
// combo's lines folded under it, and a tap that opens the line's detail.
class BillEditSaleFreshTable : public BillEditSaleTableBase, public IndexScrollTarget {
    Q_OBJECT
public:
    static constexpr double rowHeight = 110;

    // Over a screen's bill under work: changes go to its line-change pipeline
    // unless another callback is set.
    BillEditSaleFreshTable(SaleBusiness& business, IndexScrollerController* controller, QWidget* parent = nullptr);
    BillEditSaleFreshTable(model::GoodsBillDto& bill, IndexScrollerController* controller, QWidget* parent = nullptr);

    BillEditSaleFreshTableRules& rules() { return static_cast<BillEditSaleFreshTableRules&>(*rules_); }

    // Reads the lines again and redraws (after a quantity being typed).
    void refresh();
    void scrollToIndex(int index) override;
    // The card of line `index` (none for a folded combo line).
    QWidget* card(int index) const;

private:
    void rebuild();
    QWidget* buildNormalItem(std::size_t index, int number);
    QWidget* buildComboDetailItem(std::size_t index);
    QWidget* buildCount(std::size_t index);
    void reported(bool requestSearchFocus) override;
    void act(const std::function<void()>& action) override;
    void pressEnded() override;

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    std::vector<QPointer<QWidget>> cardOf_;
    bool rebuildPending_ = false;
};

} // namespace sale
