#pragma once

#include "model/goodsbill/GoodsBillDto.h"
#include "sale/BillEditSaleTableRules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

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

    // Ends the edit in progress: a quantity still held goes onto its line
    // now, priced (a 0 removes the line), as when the field is left. True
    // when one was held. Whatever reads the bill or acts on another row
    // calls it first (SaleBusiness::endEdit through the screen; a press
    // anywhere outside the table does it too, the table's row controls
    // through actOnRow).
    bool endEdit();

    // A quantity typed into a line's field is one edit of that line: the
    // keys are held and the quantity goes onto the line once, when the
    // cashier ends the edit with Enter, by leaving the field, or by a pause
    // of this long after the last key. Repricing on every key would let a
    // promotion split the line under the digits still to come.
    static constexpr std::chrono::milliseconds typingPause{1500};

protected:
    BillEditSaleTableBase(std::unique_ptr<BillEditSaleTableRules> rules, IndexScrollerController* controller,
                          QWidget* parent);
    // Changes go to the screen's line-change pipeline.
    void reportTo(SaleBusiness& business);

    // After every change of the lines.
    virtual void reported(bool requestSearchFocus) = 0;
    // Runs a row control's action unless its row has moved since it was
    // built. A quantity still held goes onto its line first (endEdit); the
    // action then runs only if that moved no row.
    virtual void act(quint64 generation, const std::function<void()>& action) = 0;
    // A control of row `index`: a quantity still held on another row goes
    // onto its line first, and the action is given the row's index after
    // it (rows that a promotion split off or merged back around the typed
    // line move the rows below); nothing when the row is no longer there.
    void actOnRow(quint64 generation, std::size_t index, const std::function<void(std::size_t)>& action);

    // The stepper of line `index` with the table's options: its buttons and
    // a finished entry apply the quantity (at 0 the line goes); the keys
    // typed are held until the edit ends (see `typingPause`); a quantity
    // typed beyond the line's maximum becomes the maximum with a toast.
    // `onFocusOut` when its field is left.
    kit::ZeltoCountStepper* lineStepper(std::size_t index, kit::ZeltoCountStepperOptions& options,
                                        std::function<void()> onFocusOut);
    // Whether a typed quantity waits to be applied.
    bool typing() const { return typed_.has_value(); }
    // Whether the keyboard is in the quantity field of one of the lines.
    bool quantityFieldFocused() const;

    std::unique_ptr<BillEditSaleTableRules> rules_;
    QPointer<IndexScrollerController> controller_;
    SaleTableChanged onChanged_;
    PromotionGiftEdit onPromotionGiftEdit_;
    quint64 generation_ = 0;

private:
    // A key typed into `field`, the quantity field of line `index`: the
    // quantity it now shows is held.
    void holdTyped(std::size_t index, quint64 generation, const core::Decimal& value, QWidget* field);

    struct TypedQuantity {
        std::size_t index = 0;
        quint64 generation = 0;
        core::Decimal value;
        QPointer<QWidget> field;
    };
    // The pause ends the edit: the field lets go of the keyboard and the
    // quantity is applied as on Enter. Nothing typed, or 0, waits for the
    // cashier, so a pause never removes a line.
    void typingPaused();
    // The field was left: a quantity still held goes onto the line (a 0
    // removes it).
    void applyHeldOnLeave();

    std::optional<TypedQuantity> typed_;
    QTimer* pause_ = nullptr;
};

// After a retail price change on a line: asks whether the store's price book
// takes the new price, and saves it there when the cashier agrees.
QCoro::Task<void> offerRetailPriceBook(QWidget* from, model::GoodsDetailDto line);

} // namespace sale
