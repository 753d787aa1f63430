#include "sale/BillEditSaleTableBase.h"

#include "core/Alive.h"
#include "goods/PtypeDetailPage.h"
#include "goods/PtypeModel.h"
#include "goods/PtypeTextField.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/fields/ZeltoTextField.h"
#include "sale/BaseTableWidget.h"
#include "sale/BillTool.h"
#include "sale/SaleBusiness.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace sale {

namespace {

// Tells the table when a key is pressed in the quantity field of a line and
// when the field loses the focus.
class StepperFocusOut : public QObject {
public:
    StepperFocusOut(std::function<void()> onKey, std::function<void()> onFocusOut, QObject* parent)
        : QObject(parent)
        , onKey_(std::move(onKey))
        , onFocusOut_(std::move(onFocusOut))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && onKey_)
            onKey_();
        if (event->type() == QEvent::FocusOut && onFocusOut_)
            onFocusOut_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onKey_;
    std::function<void()> onFocusOut_;
};

// Ends a held quantity when the cashier presses anywhere outside the table:
// before the press reaches a button (收银, 扫码支付, 挂单, the member box)
// that then reads the bill. The screen's buttons take no focus, so leaving
// the field would apply it only after their action. The table's own row
// controls end it themselves (act), then find their line.
// It also tells the table while a press that landed on it waits for its
// release (see BillEditSaleTableBase::pressHeld).
class PressWatch : public QObject {
public:
    PressWatch(QWidget* table, std::function<bool()> held, std::function<void()> end,
               std::function<void(bool)> pressed)
        : QObject(table)
        , table_(table)
        , held_(std::move(held))
        , end_(std::move(end))
        , pressed_(std::move(pressed))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (type == QEvent::MouseButtonRelease || type == QEvent::TouchEnd || type == QEvent::TouchCancel) {
            pressed_(false);
            return false;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::TouchBegin)
            return false;
        // The window's own copy of the press comes before the widget's: only
        // the widget tells where the press lands.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        const bool onTable = widget == table_ || table_->isAncestorOf(widget);
        if (onTable)
            pressed_(true);
        else if (held_())
            end_();
        return false;
    }

private:
    QWidget* table_;
    std::function<bool()> held_;
    std::function<void()> end_;
    std::function<void(bool)> pressed_;
};

} // namespace

BillEditSaleTableBase::BillEditSaleTableBase(std::unique_ptr<BillEditSaleTableRules> rules,
                                             IndexScrollerController* controller, QWidget* parent)
    : QWidget(parent)
    , rules_(std::move(rules))
    , controller_(controller)
{
    rules_->changed = [this](bool focus) { reported(focus); };
    rules_->toast = [this](const QString& text) { kit::ZeltoToast::show(this, text); };
    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(typingPause);
    connect(pause_, &QTimer::timeout, this, &BillEditSaleTableBase::typingPaused);
    qApp->installEventFilter(new PressWatch(
        this, [this] { return typed_.has_value(); }, [this] { endEdit(); },
        [this](bool down) {
            if (pressHeld_ == down)
                return;
            pressHeld_ = down;
            // After the release has done its work (the tapped control's
            // action redraws too).
            if (!down)
                QTimer::singleShot(0, this, [this] {
                    if (!pressHeld_)
                        pressEnded();
                });
        }));
}

BillEditSaleTableBase::~BillEditSaleTableBase() = default;

void BillEditSaleTableBase::setOnChanged(SaleTableChanged onChanged) { onChanged_ = std::move(onChanged); }

void BillEditSaleTableBase::setOnPromotionGiftEdit(PromotionGiftEdit onEdit) { onPromotionGiftEdit_ = std::move(onEdit); }

void BillEditSaleTableBase::reportTo(SaleBusiness& business)
{
    setOnChanged([&business](model::GoodsBillDto& bill, bool focus) { business.onGoodsListDataChange(bill, focus); });
}

kit::ZeltoCountStepper* BillEditSaleTableBase::lineStepper(LineKey key, kit::ZeltoCountStepperOptions& options,
                                                           std::function<void()> onFocusOut)
{
    // Buttons and Enter end the edit: what was held is replaced by their
    // value. Enter after keys applies a typed quantity, the whole quantity
    // of the goods line; "+" and "-" after keys step what the field shows.
    // With nothing held on this line the row may have been drawn before its
    // line changed (a promotion split it, the redraw waited for a field):
    // "+" and "-" step the line as it is now, and Enter leaves it so.
    enum class Press { enter, add, sub };
    auto count = [this, key](Press press, bool del) {
        return [this, key, press, del](const core::Decimal& value) {
            const bool heldHere = typed_ && typed_->line == key;
            // What was held on this line is replaced; a quantity held on
            // another line goes onto that line first (actOnLine).
            if (heldHere) {
                typed_.reset();
                pause_->stop();
            }
            actOnLine(key, [this, value, del, press, heldHere](std::size_t at) {
                if (heldHere) {
                    if (press == Press::enter)
                        rules_->typedCountChange(at, value, del, true);
                    else
                        rules_->countChange(at, value, del, true);
                    return;
                }
                rules_->countChange(at, press == Press::enter ? rules_->dataSource()[at].unitQty
                                                              : rules_->stepped(at, press == Press::add),
                                    del, true);
            });
        };
    };
    auto self = std::make_shared<QPointer<kit::ZeltoCountStepper>>();
    options.decimalPlaces = settings::SpTool::getSystemConfig().sysDigitalQty;
    options.onChanged = [this, key, self](const core::Decimal& value) {
        holdTyped(key, value, *self ? (*self)->field() : nullptr);
    };
    options.onCompleted = count(Press::enter, true);
    options.onAfterAddClick = count(Press::add, false);
    options.onAfterSubClick = count(Press::sub, true);
    options.overMaxTips = goods::PtypeTextField::defaultTips;
    auto* stepper = new kit::ZeltoCountStepper(options);
    *self = stepper;
    stepper->setObjectName(QStringLiteral("lineStepper"));
    // A key that leaves the number as it was ("3" typed over 3) reports no
    // change, yet the cashier typed a quantity all the same.
    connect(stepper->field(), &QLineEdit::textEdited, stepper, [this, key, stepper] {
        const bool held = typed_ && typed_->line == key;
        if (!held && stepper->notifier())
            holdTyped(key, stepper->notifier()->number(), stepper->field());
    });
    auto left = [this, key, self, onFocusOut = std::move(onFocusOut)] {
        // After the control's own handling: a button or Enter that took the
        // focus away reports its own value, which replaces what was held.
        // Only what this field held: keys typed meanwhile into the field
        // the cashier went on to are that field's edit, still going on.
        auto heldHere = [this, key, self] {
            return typed_ && typed_->line == key && !(*self && (*self)->field()->hasFocus());
        };
        if (heldHere())
            QTimer::singleShot(0, this, [this, heldHere] {
                if (heldHere())
                    applyHeldOnLeave();
            });
        if (onFocusOut)
            onFocusOut();
    };
    // Any key, also one that leaves the number as it was ("1." on the way
    // to "1.5"), shows that the cashier is still typing.
    auto keyPressed = [this] {
        if (typed_)
            pause_->start();
    };
    stepper->field()->installEventFilter(new StepperFocusOut(std::move(keyPressed), std::move(left), stepper));
    return stepper;
}

bool BillEditSaleTableBase::quantityFieldFocused() const
{
    QWidget* focused = QApplication::focusWidget();
    return focused && isAncestorOf(focused) && focused->objectName() == QStringLiteral("stepperField");
}

void BillEditSaleTableBase::holdTyped(LineKey key, const core::Decimal& value, QWidget* field)
{
    // Keys in another line's field: what that line held goes onto it.
    if (typed_ && typed_->line != key)
        endEdit();
    typed_ = TypedQuantity{key, value, field};
    pause_->start();
}

bool BillEditSaleTableBase::endEdit()
{
    if (!typed_)
        return false;
    const QPointer<QWidget> field = typed_->field;
    applyHeldOnLeave();
    // The edit is over: the field lets go of the keyboard, and the redraw
    // that waited for it may run.
    if (field && field->hasFocus())
        field->clearFocus();
    return true;
}

std::optional<std::size_t> BillEditSaleTableBase::rowOf(LineKey key)
{
    const std::optional<std::size_t> row = rules_->rowOf(key);
    if (!row)
        kit::ZeltoToast::show(this, lineGoneText);
    return row;
}

void BillEditSaleTableBase::actOnLine(LineKey key, const std::function<void(std::size_t)>& action)
{
    // The held quantity goes on first (act): it may split its line and move
    // the rows, this one among them.
    act([this, key, &action] {
        if (const auto row = rowOf(key))
            action(*row);
    });
}

void BillEditSaleTableBase::typingPaused()
{
    if (!typed_ || typed_->value <= core::Decimal(0))
        return;
    const TypedQuantity held = *typed_;
    typed_.reset();
    if (held.field)
        held.field->clearFocus();
    applyHeld(held, true);
}

void BillEditSaleTableBase::applyHeldOnLeave()
{
    if (!typed_)
        return;
    const TypedQuantity held = *typed_;
    typed_.reset();
    pause_->stop();
    applyHeld(held, false);
}

void BillEditSaleTableBase::applyHeld(const TypedQuantity& held, bool reset)
{
    actOnLine(held.line, [this, &held, reset](std::size_t at) { rules_->typedCountChange(at, held.value, true, reset); });
}

QCoro::Task<void> BillEditSaleTableBase::showLineDetail(LineKey key)
{
    // The detail reads the bill: a quantity still held goes on first.
    endEdit();
    const auto row = rowOf(key);
    if (!row)
        co_return;
    core::Alive alive(this);
    const bool editable = BillTool::checkPtypeDetailEnable(rules_->dataSource()[*row]);
    const model::GoodsBillDto bill = rules_->bill();
    const model::BillType billType = rules_->billType();
    // A changed unit takes the store's price of that unit.
    goods::PtypeDetailPage::PriceRefresher prices = [](QObject* context, std::vector<model::GoodsDetailDto>& lines) {
        return BillTool::loadPtypePrice(context, lines);
    };
    auto opening = goods::PtypeDetailPage::open(this, int(*row), bill, billType, editable, std::move(prices));
    auto result = co_await std::move(opening);
    if (!alive || !result)
        co_return;
    model::GoodsDetailDto priced = result->line;
    bool offerPriceBook = false;
    act([&] {
        // The dialog hands back its copy of every line: it goes onto the
        // bill only while the bill holds the same lines in the same order.
        const auto at = rules_->rowOf(key);
        if (!at || !BillEditSaleTableRules::sameLines(rules_->dataSource(), result->lines)) {
            kit::ZeltoToast::show(this, lineGoneText);
            return;
        }
        offerPriceBook = rules_->applyDetailResult(*at, std::move(result->line), std::move(result->lines),
                                                   result->retailPriceChanged);
    });
    // The question runs beside the bill: the line keeps its new price
    // whatever the answer.
    if (offerPriceBook)
        offerRetailPriceBook(this, std::move(priced)).then([] {});
}

QCoro::Task<void> offerRetailPriceBook(QWidget* from, model::GoodsDetailDto line)
{
    core::Alive alive(from);
    kit::ConfirmDialogOptions o;
    o.content = BillEditSaleTableRules::priceBookQuestion;
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(from, labels, o);
    if (!alive || !answer.isValid() || answer.toInt() != 1)
        co_return;
    co_await goods::PtypeModel::addOrUpdateOtypePrice(from, line);
}

} // namespace sale
