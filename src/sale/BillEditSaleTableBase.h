#pragma once

#include "model/goodsbill/GoodsBillDto.h"
#include "sale/BillEditSaleTableRules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace kit {
class ZeltoCountStepper;
struct ZeltoCountStepperOptions;
} // namespace kit

namespace sale {

class IndexScrollerController;
class SaleBusiness;

// Called after every change of the lines, with the bill and whether the
// screen should put the focus back into its scan field.
using SaleTableChanged = std::function<void(model::GoodsBillDto& bill, bool requestSearchFocus)>;
// Choose the gifts of a promotion again.
using PromotionGiftEdit = std::function<void(const QString& promotionId)>;

// What the goods tables of the sale screens share, however they draw the
// lines: the rules over the bill's lines, the change and gift callbacks,
// the row generation that outdates the controls of rows that moved, the
// quantity stepper of a line and the line detail a tap opens.
class BillEditSaleTableBase : public QWidget {
    Q_OBJECT
public:
    ~BillEditSaleTableBase() override;

    void setOnChanged(SaleTableChanged onChanged);
    void setOnPromotionGiftEdit(PromotionGiftEdit onEdit);

    // The line detail of row `index`, applied on "确定".
    QCoro::Task<void> showItemDetail(int index);

protected:
    BillEditSaleTableBase(std::unique_ptr<BillEditSaleTableRules> rules, IndexScrollerController* controller,
                          QWidget* parent);
    // Changes go to the screen's line-change pipeline.
    void reportTo(SaleBusiness& business);

    // After every change of the lines.
    virtual void reported(bool requestSearchFocus) = 0;
    // Runs a row control's action unless its row has moved since it was built.
    virtual void act(quint64 generation, const std::function<void()>& action) = 0;

    // The stepper of line `index` with the table's options: its buttons and
    // a finished entry apply the quantity (at 0 the line goes), each key
    // typed applies it and keeps the line; `onFocusOut` when its field is left.
    kit::ZeltoCountStepper* lineStepper(std::size_t index, kit::ZeltoCountStepperOptions& options,
                                        std::function<void()> onFocusOut);

    std::unique_ptr<BillEditSaleTableRules> rules_;
    QPointer<IndexScrollerController> controller_;
    SaleTableChanged onChanged_;
    PromotionGiftEdit onPromotionGiftEdit_;
    quint64 generation_ = 0;
};

// After a retail price change on a line: asks whether the store's price book
// takes the new price, and saves it there when the cashier agrees.
QCoro::Task<void> offerRetailPriceBook(QWidget* from, model::GoodsDetailDto line);

} // namespace sale
