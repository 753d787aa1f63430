/*
 * Draws the lines of a sale bill as cards for the weighed-goods screen and carries taps and typed
 * quantities back onto the bill. The rules class works on the bill's own lines and decides
 * numbers, texts and icons; the table class builds widgets from its answers. Rows shift when lines
 * come and go, so the handlers keep a line's key and look its row up when they run. A refresh
 * throws all cards away and builds them anew, but it waits while a quantity is being typed or a
 * press is held. The flag rebuildPending_ notes the wait, and the end of the press or of the
 * typing makes up for it.
 */
#include "sale/BillEditSaleFreshTable.h"

#include "core/Alive.h"
#include "goods/PtypeDetailPage.h"
#include "goods/PtypeModel.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/DottedLine.h"
#include "kit/widgets/TapArea.h"
#include "pricing/ManualPriceUtil.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillTool.h"
#include "sale/PromotionTips.h"
#include "sale/SaleBusiness.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace sale {

using kit::ScreenAdapter;
using model::GoodsDetailDto;

namespace {

// An id counts as absent when it is empty and also when it is the text "0".
bool keySet(const QString& key) { return !key.isEmpty() && key != QLatin1String("0"); }

QLabel* freshLabel(const QString& text, double size, const QString& color, bool bold = false)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    // QFont refuses a pixel size of 0 or less, so a strongly scaled-down size is held at 1.
    f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(size))));
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

// Collects the parts whose parent row id is the header's row id. The header is left out by its
// address, so it must be an element of `lines` and not a copy. The result points into `lines` and
// is good only until that list is replaced or changes its length. A line that is no combo header
// gives an empty result.
pricing::Lines freshComboDetails(SaleLines& lines, const GoodsDetailDto& header)
{
    pricing::Lines out;
    if (!header.comboRow)
        return out;
    for (auto& l : lines)
        if (&l != &header && l.comboRowParId == header.comboRowId)
            out.push_back(&l);
    return out;
}

} // namespace

// ---- rules

BillEditSaleFreshTableRules::BillEditSaleFreshTableRules(model::GoodsBillDto& bill)
    : BillEditSaleTableRules(model::BillType::SaleBill, bill)
{
}

std::vector<int> BillEditSaleFreshTableRules::lineNumbers() const
{
    std::vector<int> numbers;
    int counter = 0;
    for (const auto& line : dataSource()) {
        // Parts of a combo get 0 and do not move the counter, while the header is numbered like
        // any goods: goods, header, two parts, goods gives 1, 2, 0, 0, 3. Either id is enough to
        // make a line a part.
        const bool comboPart = (keySet(line.comboId) && !pricing::GoodsTool::isComboRow(line)) || keySet(line.comboRowParId);
        numbers.push_back(comboPart ? 0 : ++counter);
    }
    return numbers;
}

QString BillEditSaleFreshTableRules::titleText(std::size_t index, int number) const
{
    const auto& line = dataSource().at(index);
    return QString::number(number) + QLatin1Char('.') + line.pFullName.value_or(QString()) + QLatin1Char(' ') +
           pricing::BillTool::getPropName(line.prop);
}

BillEditSaleFreshTableRules::PriceCell BillEditSaleFreshTableRules::priceCell(std::size_t index, bool retailVisible) const
{
    const auto& line = dataSource().at(index);
    PriceCell cell;
    cell.price = QStringLiteral("¥") + line.currencyDisedTaxedPrice.toQString();
    // The retail price follows the discounted one after a slash, as in ¥8.5/10.5. When it is not
    // wanted the text stays empty, and buildNormalItem then adds no label for it.
    if (retailVisible)
        cell.retail = QStringLiteral("/") + line.currencyPrice.toQString();
    cell.unit = line.unitName;
    return cell;
}

QString BillEditSaleFreshTableRules::totalText(std::size_t index) const
{
    return QStringLiteral("¥") + dataSource().at(index).currencyDisedTaxedTotal.toQString();
}

bool BillEditSaleFreshTableRules::shown(std::size_t index) const
{
    const auto& line = dataSource().at(index);
    // Lines outside a combo show whatever their visible flag says; the flag counts only for the
    // parts of a combo, which can be folded away.
    return !pricing::GoodsTool::isComboDetail(line) || line.visible;
}

bool BillEditSaleFreshTableRules::showsDeleteIcon(std::size_t index) const
{
    const auto& line = dataSource().at(index);
    // This governs the icon alone; whether the quantity of the same line can be changed is asked
    // separately, through quantityEditable.
    return !pricing::GoodsTool::isComboDetail(line) && !pricing::BillGoodsUtil::isPromotionFullGift(line, true);
}

bool BillEditSaleFreshTableRules::applyFreshDetailResult(std::size_t index, GoodsDetailDto edited, SaleLines lines,
                                                         bool retailPriceChanged)
{
    // The index is used in the list handed in and in the bill's present one, so it must fit both.
    // Otherwise the bill stays untouched.
    if (index >= lines.size() || index >= dataSource().size())
        return false;
    // Read before the lines are replaced below, since the old state of the line is lost then.
    const bool wasManual = dataSource()[index].manualPrice;
    // A retail price typed in the detail is marked; other edits keep the memo.
    if (retailPriceChanged)
        edited.memo = retailPriceMemo;
    lines[index] = std::move(edited);
    // The whole list takes the place of the bill's, so changes the detail made to other lines,
    // such as the parts of a combo, come along.
    dataSource() = std::move(lines);
    // Taken only after the replacement; a reference from before it would point into the old list.
    auto& line = dataSource()[index];
    if (line.unitQty == core::Decimal(0)) {
        // The line is gone after this, so `line` must not be used again and the price step below
        // is skipped.
        doDelete(index);
        return retailPriceChanged;
    }
    // A line that was manual before goes through here too, even if the edit took the mark off. A
    // combo header brings its parts along; a part edited by itself is left out.
    if ((wasManual || line.manualPrice) && !pricing::GoodsTool::isComboDetail(line))
        pricing::ManualPriceUtil::setManualPrice(line, freshComboDetails(dataSource(), line));
    report(true);
    // Tells only whether the retail price was changed; false can also mean that an edit without a
    // new retail price was applied.
    return retailPriceChanged;
}

// ---- the cards

BillEditSaleFreshTable::BillEditSaleFreshTable(SaleBusiness& business, IndexScrollerController* controller,
                                               QWidget* parent)
    : BillEditSaleFreshTable(business.goodsBillDto, controller, parent)
{
    // The constructor called above has already drawn the cards from the bill alone; the business
    // is needed only for reporting changes, so a table can also be made for a bare bill.
    reportTo(business);
}

BillEditSaleFreshTable::BillEditSaleFreshTable(model::GoodsBillDto& bill, IndexScrollerController* controller,
                                               QWidget* parent)
    : BillEditSaleTableBase(std::make_unique<BillEditSaleFreshTableRules>(bill), controller, parent)
{
    setObjectName(QStringLiteral("billEditSaleFreshTable"));
    if (controller_)
        controller_->attach(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("freshCards"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the view, so long titles wrap; with the horizontal bar off
    // they could not be scrolled to.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    cards_ = new QVBoxLayout(content);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(0);
    scroll_->setWidget(content);
    layout->addWidget(scroll_);
    rebuild();
}


QWidget* BillEditSaleFreshTable::card(int index) const
{
    // Gives null for an index outside the bill and also for a folded combo part, which has an
    // entry but no widget.
    return index >= 0 && index < int(cardOf_.size()) ? cardOf_[size_t(index)].data() : nullptr;
}

void BillEditSaleFreshTable::refresh()
{
    // A quantity being typed keeps its field until the cashier leaves it.
    if (typing() || quantityFieldFocused() || pressHeld()) {
        // Redrawing now would take away the field or button in use. The wish is only noted;
        // pressEnded() or the end of typing in buildCount asks again.
        rebuildPending_ = true;
        return;
    }
    rebuild();
}

void BillEditSaleFreshTable::pressEnded()
{
    // Asks refresh() and not rebuild(), because a quantity field may still be in use when the
    // press ends; the redraw then goes on waiting.
    if (rebuildPending_)
        refresh();
}

void BillEditSaleFreshTable::reported(bool requestSearchFocus)
{
    // The listener is told before the redraw, so what it changes on the bill is already in the new
    // cards.
    if (onChanged_)
        onChanged_(rules_->bill(), requestSearchFocus);
    refresh();
}

void BillEditSaleFreshTable::act(const std::function<void()>& action)
{
    // A quantity still held goes onto its line first.
    endEdit();
    // The quantity applied above may have changed the bill, so an action should find its row by
    // key and not bring an index from before.
    action();
}

void BillEditSaleFreshTable::rebuild()
{
    // Cleared before drawing, so a refresh put off from here on is noted afresh.
    rebuildPending_ = false;
    // Has to come before the cards are built, because they copy the keys of their lines into their
    // handlers.
    keysBeforeDrawing();
    while (QLayoutItem* item = cards_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // The redraw may have been set off by one of these widgets, so it is deleted only when
            // control is back in the event loop. Hiding it first keeps the old card from showing
            // until then.
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it does not delete its widget.
        // The stretch at the end has an item but no widget.
        delete item;
    }
    cardOf_.clear();
    const auto& lines = rules_->dataSource();
    const std::vector<int> numbers = rules().lineNumbers();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QWidget* card = pricing::GoodsTool::isComboDetail(lines[i]) ? buildComboDetailItem(i)
                                                                    : buildNormalItem(i, numbers[i]);
        // Pushed even when null, so that position i in cardOf_ stays line i of the bill.
        cardOf_.push_back(card);
        if (card)
            cards_->addWidget(card);
    }
    // Normal cards after the first draw a dotted line above themselves; this one closes the list
    // below the last card, and an empty bill gets none.
    if (!lines.empty())
        cards_->addWidget(new kit::DottedLine(2, QColor("#333333"), {3, 3}));
    // Takes up the spare height, so a few cards stay together at the top.
    cards_->addStretch(1);
}

QWidget* BillEditSaleFreshTable::buildNormalItem(std::size_t index, int number)
{
    const auto& line = rules_->dataSource()[index];
    // Copied into the handlers, because `line` and `index` hold only while the card is built: once
    // the first line is deleted, row 2 becomes row 1, but the key still finds the same goods.
    const LineKey key = line.lineKey();
    auto* entry = new kit::TapArea([this, key] { showLineDetail(key).then([] {}); });
    entry->setObjectName(QStringLiteral("freshCard"));
    entry->setAttribute(Qt::WA_StyledBackground);
    entry->setStyleSheet(QStringLiteral("#freshCard { background: white; }"));
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (index == 0) {
        // Hints for the whole bill stand above the first card, in the place where the other cards
        // have their dotted line; hints for the line itself follow below.
        const auto hints = rules_->billHints(0);
        if (!hints.empty())
            column->addWidget(PromotionTipsMixin::buildPromotionHints(hints));
    } else {
        column->addWidget(new kit::DottedLine(2, QColor("#333333"), {3, 3}));
    }
    const auto own = rules_->lineHints(index);
    if (!own.empty())
        column->addWidget(PromotionTipsMixin::buildPromotionHints(own));

    auto* body = new QWidget;
    body->setMinimumHeight(ScreenAdapter::hi(rowHeight));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(ScreenAdapter::wi(12), ScreenAdapter::hi(10), ScreenAdapter::wi(12), ScreenAdapter::hi(10));

    auto* top = new QHBoxLayout;
    auto* title = freshLabel(rules().titleText(index, number), 26, QStringLiteral("#333333"), true);
    title->setObjectName(QStringLiteral("freshTitle"));
    title->setWordWrap(true);
    top->addWidget(title, 1);
    if (line.comboRow) {
        auto* tag = freshLabel(QStringLiteral("套"), 20, QStringLiteral("#8B5CF6"));
        tag->setFixedSize(ScreenAdapter::wi(28), ScreenAdapter::wi(28));
        tag->setAlignment(Qt::AlignCenter);
        tag->setStyleSheet(QStringLiteral("color: #8B5CF6; border: 1px solid #8B5CF6;"));
        top->addWidget(tag);
        auto* fold = new QPushButton(rules_->comboSwitchText(index));
        fold->setObjectName(QStringLiteral("comboSwitch"));
        fold->setFlat(true);
        fold->setStyleSheet(QStringLiteral("color: #999999; border: none;"));
        connect(fold, &QPushButton::clicked, this, [this, key] {
            actOnLine(key, [this](std::size_t at) {
                // The redraw waits for the next turn of the event loop, so the switch is not taken
                // away while its own click is being handled.
                rules_->toggleCombo(at);
                // Only the view changes; the bill's prices stay.
                QTimer::singleShot(0, this, [this] { refresh(); });
            });
        });
        top->addWidget(fold);
    }
    top->addStretch(0);
    if (rules_->showsDeleteIcon(index)) {
        auto* del = new QPushButton;
        del->setObjectName(QStringLiteral("deleteLine"));
        del->setFlat(true);
        // A quantity being typed on another card stays held until the tap,
        // which applies it first (actOnLine) and still deletes this card.
        del->setFocusPolicy(Qt::NoFocus);
        auto* icon = new kit::IconFont(QStringLiteral("shanchu_1"), ScreenAdapter::sp(28), QStringLiteral("#999999"), del);
        // The icon lies on top of the button and would otherwise be the widget under the tap.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        del->setFixedSize(ScreenAdapter::wi(40), ScreenAdapter::wi(40));
        connect(del, &QPushButton::clicked, this, [this, key] {
            // Deleting goes the way of a quantity change, with 0 as the new quantity.
            actOnLine(key, [this](std::size_t at) { rules_->countChange(at, core::Decimal(0)); });
        });
        top->addWidget(del);
    }
    if (rules_->showsGiftEditIcon(index)) {
        auto* edit = new QPushButton(QStringLiteral("✎"));
        edit->setObjectName(QStringLiteral("giftEdit"));
        edit->setFixedSize(ScreenAdapter::wi(32), ScreenAdapter::wi(32));
        edit->setStyleSheet(QStringLiteral("border: 1px solid black;"));
        connect(edit, &QPushButton::clicked, this, [this, key] {
            // The gifts of the promotion the line has when tapped.
            endEdit();
            // Looked up after endEdit(), which may have changed the bill. If the line is gone
            // there is no row and the tap does nothing.
            const auto row = rowOf(key);
            if (row && onPromotionGiftEdit_)
                onPromotionGiftEdit_(rules_->dataSource()[*row].promotionId);
        });
        top->addWidget(edit);
    }
    rows->addLayout(top);

    auto* bottom = new QHBoxLayout;
    // The setting is read for each card as it is drawn, so a change to it shows with the next
    // redraw.
    const auto price = rules().priceCell(index, settings::SpTool::getSetting().openFreshPriceVisible);
    auto* priceBox = new QWidget;
    priceBox->setObjectName(QStringLiteral("freshPrice"));
    auto* priceRow = new QHBoxLayout(priceBox);
    priceRow->setContentsMargins(0, 0, 0, 0);
    auto* discounted = freshLabel(price.price, 24, QStringLiteral("black"));
    discounted->setMaximumWidth(ScreenAdapter::wi(120));
    priceRow->addWidget(discounted);
    if (!price.retail.isEmpty())
        priceRow->addWidget(freshLabel(price.retail, 24, QStringLiteral("#999999")));
    if (!price.unit.isEmpty()) {
        auto* unit = freshLabel(price.unit, 24, QStringLiteral("#999999"));
        unit->setMinimumWidth(ScreenAdapter::wi(30));
        unit->setMaximumWidth(ScreenAdapter::wi(60));
        priceRow->addWidget(unit);
    }
    priceRow->addStretch(1);
    bottom->addWidget(priceBox, 11);
    bottom->addWidget(buildCount(index));
    auto* total = freshLabel(rules().totalText(index), 24, QStringLiteral("#333333"), true);
    total->setObjectName(QStringLiteral("freshTotal"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(total, 6);
    rows->addLayout(bottom);
    column->addWidget(body);
    return entry;
}

QWidget* BillEditSaleFreshTable::buildComboDetailItem(std::size_t index)
{
    if (!rules().shown(index))
        return nullptr;
    const auto& line = rules_->dataSource()[index];
    const LineKey key = line.lineKey();
    auto* entry = new kit::TapArea([this, key] { showLineDetail(key).then([] {}); });
    entry->setObjectName(QStringLiteral("freshComboLine"));
    entry->setAttribute(Qt::WA_StyledBackground);
    entry->setStyleSheet(QStringLiteral("#freshComboLine { background: white; }"));
    entry->setMinimumHeight(ScreenAdapter::hi(30));
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(ScreenAdapter::wi(12), ScreenAdapter::hi(10), ScreenAdapter::wi(12), ScreenAdapter::hi(10));
    auto* name = freshLabel(line.pFullName.value_or(QString()) + QLatin1Char(' ') + pricing::BillTool::getPropName(line.prop),
                            20, QStringLiteral("#333333"), true);
    name->setWordWrap(true);
    name->setContentsMargins(ScreenAdapter::wi(40), 0, 0, 0);
    // The name and the empty end take 11 and 6 parts around a count of fixed width, like price and
    // total in buildNormalItem, so the quantities of both kinds of card stand in one column.
    row->addWidget(name, 11);
    row->addWidget(buildCount(index));
    row->addStretch(6);
    return entry;
}

QWidget* BillEditSaleFreshTable::buildCount(std::size_t index)
{
    const auto& line = rules_->dataSource()[index];
    auto* box = new QWidget;
    box->setFixedWidth(ScreenAdapter::wi(190));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // A quantity that may not be changed is shown as plain red text, without a stepper or a key.
    if (!rules_->quantityEditable(index)) {
        auto* text = freshLabel(line.unitQty.toQString(), 22, QStringLiteral("#FF2626"));
        text->setObjectName(QStringLiteral("quantityText"));
        layout->addWidget(text);
        return box;
    }
    const LineKey key = line.lineKey();
    kit::ZeltoCountStepperOptions o;
    o.addContent = new QLabel(QStringLiteral("+"));
    o.subContent = new QLabel(QStringLiteral("-"));
    o.minWidth = ScreenAdapter::wi(40);
    o.inputMaxWidth = ScreenAdapter::wi(90);
    o.fontSize = ScreenAdapter::sp(22);
    // The stepper starts at the line's quantity, and its upper limit comes from the system
    // configuration.
    o.notifier = kit::ZeltoCountStepperNotifier::withGlobalMaximum(
        line.unitQty, settings::SpTool::getSystemConfig().sysGlobalDecimalMax);
    auto* stepper = lineStepper(key, o, [this, key] {
        // A quantity typed to 0 goes when the field is left.
        const auto row = rules_->rowOf(key);
        // Quantities below 0 are removed like 0. If the line stays, a redraw that was put off
        // during typing is made up for in the other branch.
        if (row && rules_->dataSource()[*row].unitQty <= core::Decimal(0))
            QTimer::singleShot(0, this, [this, key] {
                // Runs one turn of the event loop later, when the field has finished its leaving;
                // the row is looked up again by key, since the bill may have changed by then.
                actOnLine(key, [this](std::size_t at) { rules_->doDelete(at, true); });
            });
        else if (rebuildPending_)
            QTimer::singleShot(0, this, [this] { refresh(); });
    });
    layout->addWidget(stepper);
    return box;
}

void BillEditSaleFreshTable::scrollToIndex(int index)
{
    if (!scroll_)
        return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The place is reckoned from the row height and not measured: with rows of 100 pixels, index 3
    // gives 300. If the bar ends at 250, the end value below is held at 250.
    const int target = int((core::Decimal(index) * core::Decimal::fromDouble(ScreenAdapter::h(rowHeight))).toDouble());
    // A child of the scroll bar, so it cannot outlive the bar it moves; otherwise it deletes
    // itself when it stops.
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(1000);
    animation->setEasingCurve(QEasingCurve::InCubic);
    // No start value is set, so the movement begins where the bar stands at that moment.
    animation->setEndValue(qMin(target, bar->maximum()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace sale
