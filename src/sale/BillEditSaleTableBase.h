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
// lines: the rules over the bill's lines, the change and gift callbacks, the
// quantity stepper of a line and the line detail a tap opens.
//
// Every control of a row knows its line by the line's key
// (GoodsDetailDto::lineKey), never by the row's place: rows move whenever a
// promotion splits a piece off a line or merges pieces back, a line above is
// deleted, or the screen reprices, and a row may still be drawn as it was
// (the redraw waits while a quantity field has the keyboard). A control
// finds its line where it is at the moment it acts; a line no longer on the
// bill drops the action with a word to the cashier.
class BillEditSaleTableBase : public QWidget {
    Q_OBJECT
public:
    using LineKey = model::GoodsDetailDto::LineKey;

    ~BillEditSaleTableBase() override;

    void setOnChanged(SaleTableChanged onChanged);
    void setOnPromotionGiftEdit(PromotionGiftEdit onEdit);

    // The line detail of the line `key`, applied on "确定" to that line.
    QCoro::Task<void> showLineDetail(LineKey key);

    // Ends the edit in progress: a quantity still held goes onto its line
    // now, priced (a 0 removes the line), as when the field is left. True
    // when one was held. Whatever reads the bill or acts on another row
    // calls it first (SaleBusiness::endEdit through the screen; a press
    // anywhere outside the table does it too, the table's row controls
    // through act).
    bool endEdit();

    // A quantity typed into a line's field is one edit of that line: the
    // keys are held and the quantity goes onto the line once, when the
    // cashier ends the edit with Enter, by leaving the field, or by a pause
    // of this long after the last key. Repricing on every key would let a
    // promotion split the line under the digits still to come.
    static constexpr std::chrono::milliseconds typingPause{1500};

    // Told when a row's control finds its line gone (deleted, or merged
    // into another by a promotion) and does nothing.
    static inline const QString lineGoneText = QStringLiteral("该商品行已变动，请重新操作");

protected:
    BillEditSaleTableBase(std::unique_ptr<BillEditSaleTableRules> rules, IndexScrollerController* controller,
                      QWidget* parent);
    // Changes go to the screen's line-change pipeline.
    void reportTo(SaleBusiness& business);

    // After every change of the lines.
    virtual void reported(bool requestSearchFocus) = 0;
    // Runs a control's action on the lines: a quantity still held goes
    // onto its line first (endEdit), then the action.
    virtual void act(const std::function<void()>& action) = 0;
    // A control of the line `key`: as act, the action given the line's row
    // as it is then (after the held quantity went on); a line gone drops
    // the action with `lineGoneText`.
    void actOnLine(LineKey key, const std::function<void(std::size_t)>& action);
    // The row of the line `key` now; none, with `lineGoneText`, when gone.
    std::optional<std::size_t> rowOf(LineKey key);

    // The stepper of the line `key` with the table's options: its buttons
    // and a finished entry apply the quantity (at 0 the line goes); the
    // keys typed are held until the edit ends (see `typingPause`); a
    // quantity typed beyond the line's maximum becomes the maximum with a
    // toast. `onFocusOut` when its field is left.
    kit::ZeltoCountStepper* lineStepper(LineKey key, kit::ZeltoCountStepperOptions& options,
                                        std::function<void()> onFocusOut);
    // Whether a typed quantity waits to be applied.
    bool typing() const { return typed_.has_value(); }
    // Whether the keyboard is in the quantity field of one of the lines.
    bool quantityFieldFocused() const;
    // Whether a press that landed on the table (a row's "+") waits for its
    // release. The press may end a held quantity (the field loses the
    // keyboard to it), and a redraw before the release would take the
    // pressed control away: the tap would do nothing. Redraws wait for it.
    bool pressHeld() const { return pressHeld_; }
    // The press ended: a redraw that waited for it may run.
    virtual void pressEnded() = 0;
    // Called before drawing: every line has a key no other line of the
    // table has.
    void keysBeforeDrawing() { rules_->keepKeysDistinct(); }

    std::unique_ptr<BillEditSaleTableRules> rules_;
    QPointer<IndexScrollerController> controller_;
    SaleTableChanged onChanged_;
    PromotionGiftEdit onPromotionGiftEdit_;

private:
    // A key typed into `field`, the quantity field of the line `key`: the
    // quantity it now shows is held.
    void holdTyped(LineKey key, const core::Decimal& value, QWidget* field);

    struct TypedQuantity {
        LineKey line = 0;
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
    // The held quantity onto its line, wherever that line is now.
    void applyHeld(const TypedQuantity& held, bool reset);

    std::optional<TypedQuantity> typed_;
    QTimer* pause_ = nullptr;
    bool pressHeld_ = false;
};

// After a retail price change on a line: asks whether the store's price book
// takes the new price, and saves it there when the cashier agrees.
QCoro::Task<void> offerRetailPriceBook(QWidget* from, model::GoodsDetailDto line);

} // namespace sale
