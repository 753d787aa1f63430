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
// controls end it themselves (actOnRow), keeping their row.
class EndEditOnPress : public QObject {
public:
    EndEditOnPress(QWidget* table, std::function<bool()> held, std::function<void()> end)
        : QObject(table)
        , table_(table)
        , held_(std::move(held))
        , end_(std::move(end))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::TouchBegin)
            return false;
        // The window's own copy of the press comes before the widget's: only
        // the widget tells where the press lands.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !held_())
            return false;
        if (widget != table_ && !table_->isAncestorOf(widget))
            end_();
        return false;
    }

private:
    QWidget* table_;
    std::function<bool()> held_;
    std::function<void()> end_;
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
    qApp->installEventFilter(new EndEditOnPress(this, [this] { return typed_.has_value(); }, [this] { endEdit(); }));
}

BillEditSaleTableBase::~BillEditSaleTableBase() = default;

void BillEditSaleTableBase::setOnChanged(SaleTableChanged onChanged) { onChanged_ = std::move(onChanged); }

void BillEditSaleTableBase::setOnPromotionGiftEdit(PromotionGiftEdit onEdit) { onPromotionGiftEdit_ = std::move(onEdit); }

void BillEditSaleTableBase::reportTo(SaleBusiness& business)
{
    setOnChanged([&business](model::GoodsBillDto& bill, bool focus) { business.onGoodsListDataChange(bill, focus); });
}

kit::ZeltoCountStepper* BillEditSaleTableBase::lineStepper(std::size_t index, kit::ZeltoCountStepperOptions& options,
                                                           std::function<void()> onFocusOut)
{
    const quint64 generation = generation_;
    // Buttons and Enter end the edit: what was held is replaced by their
    // value. The buttons step the row itself; Enter after keys applies a
    // typed quantity, the whole quantity of the goods line.
    auto count = [this, index, generation](bool del, bool reset, bool ending) {
        return [this, index, generation, del, reset, ending](const core::Decimal& value) {
            const bool typedHere = ending && typed_ && typed_->index == index && typed_->generation == generation;
            // What was held on this row is replaced; a quantity held on
            // another row goes onto its line first (actOnRow).
            if (typed_ && typed_->index == index) {
                typed_.reset();
                pause_->stop();
            }
            actOnRow(generation, index, [this, value, del, reset, typedHere](std::size_t at) {
                if (typedHere)
                    rules_->typedCountChange(at, value, del, reset);
                else
                    rules_->countChange(at, value, del, reset);
            });
        };
    };
    auto self = std::make_shared<QPointer<kit::ZeltoCountStepper>>();
    options.decimalPlaces = settings::SpTool::getSystemConfig().sysDigitalQty;
    options.onChanged = [this, index, generation, self](const core::Decimal& value) {
        holdTyped(index, generation, value, *self ? (*self)->field() : nullptr);
    };
    options.onCompleted = count(true, true, true);
    options.onAfterAddClick = count(false, true, false);
    options.onAfterSubClick = count(true, true, false);
    options.overMaxTips = goods::PtypeTextField::defaultTips;
    auto* stepper = new kit::ZeltoCountStepper(options);
    *self = stepper;
    stepper->setObjectName(QStringLiteral("lineStepper"));
    // A key that leaves the number as it was ("3" typed over 3) reports no
    // change, yet the cashier typed a quantity all the same.
    connect(stepper->field(), &QLineEdit::textEdited, stepper, [this, index, generation, stepper] {
        const bool held = typed_ && typed_->index == index && typed_->generation == generation;
        if (!held && stepper->notifier())
            holdTyped(index, generation, stepper->notifier()->number(), stepper->field());
    });
    auto left = [this, onFocusOut = std::move(onFocusOut)] {
        // After the control's own handling: a button or Enter that took the
        // focus away reports its own value, which replaces what was held.
        if (typed_)
            QTimer::singleShot(0, this, [this] { applyHeldOnLeave(); });
        if (onFocusOut)
            onFocusOut();
    };
    // Any key, also one that leaves the number as it was ("1." on the way
    // to "1.5"), shows that the cashier is still typing.
    auto key = [this] {
        if (typed_)
            pause_->start();
    };
    stepper->field()->installEventFilter(new StepperFocusOut(std::move(key), std::move(left), stepper));
    return stepper;
}

bool BillEditSaleTableBase::quantityFieldFocused() const
{
    QWidget* focused = QApplication::focusWidget();
    return focused && isAncestorOf(focused) && focused->objectName() == QStringLiteral("stepperField");
}

void BillEditSaleTableBase::holdTyped(std::size_t index, quint64 generation, const core::Decimal& value, QWidget* field)
{
    // Keys in another row's field: what that row held goes onto its line.
    if (typed_ && (typed_->index != index || typed_->generation != generation))
        endEdit();
    typed_ = TypedQuantity{index, generation, value, field};
    pause_->start();
}

bool BillEditSaleTableBase::endEdit()
{
    if (!typed_)
        return false;
    const QPointer<QWidget> field = typed_->field;
    const std::size_t rows = rules_->dataSource().size();
    applyHeldOnLeave();
    // Rows a promotion split off or merged back outdate the controls of the
    // rows built before.
    if (rules_->dataSource().size() != rows)
        ++generation_;
    // The edit is over: the field lets go of the keyboard, and the redraw
    // that waited for it may run.
    if (field && field->hasFocus())
        field->clearFocus();
    return true;
}

void BillEditSaleTableBase::actOnRow(quint64 generation, std::size_t index,
                                     const std::function<void(std::size_t)>& action)
{
    if (generation != generation_)
        return;
    if (typed_ && typed_->index != index) {
        const std::size_t typedAt = typed_->index;
        const auto& lines = rules_->dataSource();
        const std::size_t before = lines.size();
        if (index >= before)
            return;
        const QString goods = lines[index].ptypeId;
        endEdit();
        const std::size_t after = rules_->dataSource().size();
        // Rows above the typed one stay; those below move with the rows
        // added or removed next to it.
        if (index > typedAt) {
            if (after < before && index - typedAt <= before - after)
                return;
            index = index + after - before;
        }
        if (index >= after || rules_->dataSource()[index].ptypeId != goods)
            return;
        generation = generation_;
    }
    act(generation, [&action, index] { action(index); });
}

void BillEditSaleTableBase::typingPaused()
{
    if (!typed_ || typed_->value <= core::Decimal(0))
        return;
    const TypedQuantity held = *typed_;
    typed_.reset();
    if (held.field)
        held.field->clearFocus();
    act(held.generation,
        [this, &held] { rules_->typedCountChange(held.index, held.value, true, true); });
}

void BillEditSaleTableBase::applyHeldOnLeave()
{
    if (!typed_)
        return;
    const TypedQuantity held = *typed_;
    typed_.reset();
    pause_->stop();
    act(held.generation, [this, &held] { rules_->typedCountChange(held.index, held.value, true, false); });
}

QCoro::Task<void> BillEditSaleTableBase::showItemDetail(int index)
{
    // The detail reads the bill: a quantity still held goes on first, and
    // a row it moved is not the one tapped.
    const quint64 tapped = generation_;
    endEdit();
    if (tapped != generation_ || index < 0 || std::size_t(index) >= rules_->dataSource().size())
        co_return;
    core::Alive alive(this);
    const quint64 generation = generation_;
    const bool editable = BillTool::checkPtypeDetailEnable(rules_->dataSource()[std::size_t(index)]);
    const model::GoodsBillDto bill = rules_->bill();
    const model::BillType billType = rules_->billType();
    // A changed unit takes the store's price of that unit.
    goods::PtypeDetailPage::PriceRefresher prices = [](QObject* context, std::vector<model::GoodsDetailDto>& lines) {
        return BillTool::loadPtypePrice(context, lines);
    };
    auto opening = goods::PtypeDetailPage::open(this, index, bill, billType, editable, std::move(prices));
    auto result = co_await std::move(opening);
    if (!alive || !result || generation != generation_)
        co_return;
    model::GoodsDetailDto priced = result->line;
    bool offerPriceBook = false;
    act(generation, [&] {
        offerPriceBook = rules_->applyDetailResult(std::size_t(index), std::move(result->line),
                                                   std::move(result->lines), result->retailPriceChanged);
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
