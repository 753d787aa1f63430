/*
 * Draws the lines of a bill as a table of widgets and turns taps and typed quantities back into
 * changes of that bill. The rules object holds the columns, texts and line logic; this code turns
 * its answers into title cells and rows, and builds them anew on a redraw. Controls in a row
 * remember the key of their line, not its position, since lines can move or go before a tap
 * arrives. Changes run through `act`, which holds redraws back until the control's event is over.
 * Three flags steer this: a redraw is wanted, one is queued on the event loop, or a control is at
 * work.
 */
#include "sale/BillEditSaleTable.h"

#include "core/Alive.h"
#include "goods/GoodsBindSnPage.h"
#include "goods/PtypeDetailPage.h"
#include "goods/PtypeModel.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/icons/IconFont.h"
#include "kit/settings/ColumnConfigPages.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "sale/BillTool.h"
#include "sale/PromotionTips.h"
#include "sale/SaleBusiness.h"
#include "settings/SpTool.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace sale {

using settings::ColumnType;

namespace {

const QString kOrange = QStringLiteral("#FF6501");
const QString kRed = QStringLiteral("#F23D3D");
const QString kBlue = QStringLiteral("#2288FC");
const QString kPurple = QStringLiteral("#8A4CF0");

// The table's texts: font units follow the screen width. The column widths
// are laid out for the narrow digits of a CJK interface face; the desktop's
// default Latin face (DejaVu Sans Bold) sets a 13-digit barcode at 18 px some
// 163 px wide, past the 157 px the barcode column leaves inside its insets at
// 1920 wide. The till's CJK face (fonts-noto-cjk) sets it in about 130 px;
// without it the default face is used.
QFont sized(double design, int weight = 400)
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    // Qt refuses a pixel size of zero or less, so a very small screen scale still yields 1.
    f.setPixelSize(qMax(1, qRound(kit::ScreenAdapter::sp(design))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The tag is a square whose side follows the screen width, so it suits a single character; a
// longer text would be cut by the fixed size.
QLabel* tagLabel(const QString& text, const QString& name, const QString& style)
{
    auto* tag = new QLabel(text);
    tag->setObjectName(name);
    tag->setAlignment(Qt::AlignCenter);
    tag->setFont(sized(16));
    tag->setFixedSize(kit::ScreenAdapter::wi(28), kit::ScreenAdapter::wi(28));
    tag->setStyleSheet(style);
    return tag;
}

// A value cell's text. One wider than its column is cut where the cut shows
// ("…"): in the middle of a code, whose last digits tell goods apart, at the
// end of any other text; the whole text is then its tool tip.
class CellText : public QLabel {
public:
    CellText(const QString& text, Qt::TextElideMode mode) : full_(text), mode_(mode)
    {
        // Shows the whole text until the first resize gives a width to cut it to.
        setText(text);
        // Its column's width, not its text's, bounds it.
        setMinimumWidth(1);
    }

    // As wide as the whole text asks, whatever part of it shows.
    QSize sizeHint() const override
    {
        // Measured on the full text, because the label's own hint follows the shortened one. A
        // layout gives an aligned widget no more width than its hint, so a cell once cut would
        // otherwise stay narrow after its column grew.
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(full_) + m.left() + m.right() + 2 * margin(), QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        const QString shown = fontMetrics().elidedText(full_, mode_, contentsRect().width());
        // Setting a text asks the layout to run again, which can resize the label once more;
        // skipping an unchanged text lets that settle.
        if (shown != text())
            setText(shown);
        setToolTip(shown == full_ ? QString() : full_);
    }

private:
    QString full_;
    Qt::TextElideMode mode_;
};

} // namespace

BillEditSaleTable::BillEditSaleTable(model::BillType billType, model::GoodsBillDto& bill,
                                     IndexScrollerController* controller, QWidget* parent)
    : BillEditSaleTable(std::make_unique<BillEditSaleTableRules>(billType, bill), controller, parent)
{
}

BillEditSaleTable::BillEditSaleTable(SaleBusiness& business, IndexScrollerController* controller, QWidget* parent)
    : BillEditSaleTable(std::make_unique<BillEditSaleTableRules>(business.billType, business.goodsBillDto), controller,
                        parent)
{
    // Runs after the delegated constructor has queued the first build, and that build waits for
    // the event loop, so the table is already tied to the business when its rows are first drawn.
    reportTo(business);
}

BillEditSaleTable::BillEditSaleTable(std::unique_ptr<BillEditSaleTableRules> rules,
                                     IndexScrollerController* controller, QWidget* parent)
    : BillEditSaleTableBase(std::move(rules), controller, parent)
{
    init();
}

BillEditSaleTable::~BillEditSaleTable() = default;

void BillEditSaleTable::init()
{
    setObjectName(QStringLiteral("billEditSaleTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first build runs once the subclass is complete (its overrides).
    rebuildPending_ = true;
    scheduleRebuild();
}

void BillEditSaleTable::setBill(model::GoodsBillDto& bill)
{
    // The rules switch at once, while the drawn rows may still be those of the former bill if
    // `refresh` has to wait. Their handlers look their line up by key, so a row position from the
    // old drawing is not applied to the new bill.
    rules_->setBill(bill);
    refresh();
}

void BillEditSaleTable::refresh()
{
    rebuildPending_ = true;
    // A redraw from inside a cell's own event, or while a quantity is being
    // typed, would delete the control at work: it waits.
    if (handling_ > 0 || quantityFieldFocused() || pressHeld()) {
        // Only a running action queues the redraw here. For a focused quantity field or a held
        // press the pending flag is enough: leaving the field or ending the press picks it up and
        // queues it.
        if (handling_ > 0)
            scheduleRebuild();
        return;
    }
    rebuildNow();
}

void BillEditSaleTable::pressEnded()
{
    // A redraw refused during the press is pending but no longer queued, so it has to be queued
    // again here. Queuing rather than drawing lets the current event finish before the row's
    // widgets are replaced.
    if (rebuildPending_)
        scheduleRebuild();
}

void BillEditSaleTable::scheduleRebuild()
{
    rebuildPending_ = true;
    // Several requests in one pass of the event loop end in one redraw. For example, one quantity
    // change may ask through `reported`, through the screen's `refresh` and at the end of `act`;
    // the first starts the timer and the others just leave the flag set.
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    // The timer is tied to this widget, so it does not fire once the table is gone. The conditions
    // are tested again when it fires, as a field may have gained the focus since; the pending flag
    // then stays set for whoever ends that state.
    QTimer::singleShot(0, this, [this] {
        rebuildQueued_ = false;
        if (rebuildPending_ && !quantityFieldFocused() && !pressHeld())
            rebuildNow();
    });
}

void BillEditSaleTable::act(const std::function<void()>& action)
{
    // A quantity still held goes onto its line first.
    endEdit();
    // A counter rather than a flag, so that an action started inside another one does not lift the
    // hold on redraws when it ends: the count goes 1, 2, 1 and reaches 0 with the outer action.
    ++handling_;
    action();
    --handling_;
    scheduleRebuild();
}

void BillEditSaleTable::reported(bool requestSearchFocus)
{
    // The callback comes before the signal, so listeners of the signal see the bill as the screen
    // left it, for instance repriced. The redraw is queued last and draws the outcome of both.
    if (onChanged_)
        onChanged_(rules_->bill(), requestSearchFocus);
    emit linesChanged(requestSearchFocus);
    scheduleRebuild();
}

void BillEditSaleTable::rebuildNow()
{
    // Cleared before the build, so that a change asked for while the rows are being built sets it
    // again and is not lost.
    rebuildPending_ = false;
    keysBeforeDrawing();
    // The columns are read again before anything is built: titles, cells and widths all go by the
    // same column list, and a change of it halfway would leave them with different counts.
    rules_->setShowConfigColumns();
    BaseTableOptions o;
    o.titleWidgets = buildTitleWidget();
    for (std::size_t i = 0; i < rules_->dataSource().size(); ++i)
        o.contents.push_back(buildContentWidget(i));
    for (double w : rules_->columnWidths(kit::ScreenAdapter::screenSize(this).width()))
        o.columnWidths.push_back({w});
    o.controller = controller_;
    // A tap on a row opens the detail of the line drawn there.
    std::vector<LineKey> keys;
    for (const auto& line : rules_->dataSource())
        keys.push_back(line.lineKey());
    // The keys are those of the rows as drawn. With lines A, B and C on screen and A removed while
    // the redraw still waits, a tap on index 1 asks for B, whereas reading the bill at index 1
    // would give C.
    o.onItemTap = [this, keys = std::move(keys)](int index) {
        if (index >= 0 && std::size_t(index) < keys.size())
            showLineDetail(keys[std::size_t(index)]).then([] {});
    };
    // Later builds swap the options of the same table widget, so it keeps its place in the layout.
    if (!table_) {
        table_ = new BaseTableWidget(std::move(o), this);
        layout()->addWidget(table_);
    } else {
        table_->setOptions(std::move(o));
    }
}

// ---- header

QWidget* BillEditSaleTable::buildTitleCell(std::size_t column, QWidget* leading)
{
    const ColumnType type = rules_->columnType(column);
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("titleCell"));
    cell->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and border to the cell itself; a rule without it would
    // also apply to the title label and the other children.
    cell->setStyleSheet(QStringLiteral("#titleCell { background: #F5F5F5; border-bottom: 1px solid #E5E5E5; }"));
    cell->setFixedHeight(kit::ScreenAdapter::wi(80));
    auto* row = new QHBoxLayout(cell);
    // The column choice sits in the last title, whichever column that is: with five columns shown,
    // the one at index 4.
    const bool last = column + 1 == rules_->showColumns().size();
    // A leading widget takes the place of the left inset and starts at the cell's edge; without
    // one the title is set in by 30 design units, the default left inset of the body cells.
    row->setContentsMargins(leading ? 0 : kit::ScreenAdapter::wi(30), 0, kit::ScreenAdapter::wi(20), 0);
    row->setSpacing(0);
    if (leading)
        row->addWidget(leading);
    auto* title = new QLabel(rules_->showColumns()[column].title);
    title->setObjectName(QStringLiteral("columnTitle"));
    title->setFont(sized(20));
    title->setAlignment(BillEditSaleTableRules::alignment(type) | Qt::AlignVCenter);
    row->addWidget(title, 1);
    if (last) {
        auto* more = new kit::TapArea([this] { openColumnConfig(); });
        more->setObjectName(QStringLiteral("columnConfig"));
        auto* moreLayout = new QHBoxLayout(more);
        moreLayout->setContentsMargins(kit::ScreenAdapter::wi(10), 0, 0, 0);
        moreLayout->addWidget(new kit::IconFont(QStringLiteral("gengduo"), kit::ScreenAdapter::w(24)));
        row->addWidget(more);
    }
    return cell;
}

std::vector<QWidget*> BillEditSaleTable::buildTitleWidget()
{
    std::vector<QWidget*> out;
    for (std::size_t c = 0; c < rules_->showColumns().size(); ++c)
        out.push_back(buildTitleCell(c));
    return out;
}

void BillEditSaleTable::openColumnConfig()
{
    kit::AlertDialogOptions o;
    // The dialog's callback holds a guarded pointer, since it may be called after the table was
    // deleted; the change then has nothing to redraw.
    o.child = new kit::ColumnConfigPages(rules_->columnPagesType(),
                                         [self = QPointer<BillEditSaleTable>(this)](const auto&) {
                                             if (self)
                                                 self->refresh();
                                         });
    kit::DialogUtil::showAlertDialog(this, o).then([](const QVariant&) {});
}

// ---- body

QWidget* BillEditSaleTable::inset(QWidget* cell, ColumnType type, int left, int right)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(kit::ScreenAdapter::wi(left), 0, kit::ScreenAdapter::wi(right), 0);
    row->setSpacing(0);
    // The alignment makes the cell take the width it asks for and sit to its column's side, rather
    // than fill the box. This is why the width hint of `CellText` matters.
    row->addWidget(cell, 1, BillEditSaleTableRules::alignment(type));
    return box;
}

QWidget* BillEditSaleTable::buildLabel(const QString& text, ColumnType type, std::optional<QColor> color)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    // At the bottom, level with the goods name under any hints.
    column->setContentsMargins(0, 0, 0, kit::ScreenAdapter::hi(26));
    column->addStretch(1);
    // Codes are cut in the middle, other texts at the end. The same test covers both kinds of code
    // column, so a new one has to be added here to keep its last digits visible.
    const bool code = type == ColumnType::barCode || type == ColumnType::userCode;
    auto* label = new CellText(text, code ? Qt::ElideMiddle : Qt::ElideRight);
    label->setObjectName(QStringLiteral("cellText"));
    label->setFont(sized(18, 600));
    label->setAlignment(BillEditSaleTableRules::alignment(type) | Qt::AlignBottom);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color ? color->name() : QStringLiteral("#333333")));
    column->addWidget(label);
    return box;
}

QWidget* BillEditSaleTable::deleteIcon(std::size_t index)
{
    auto* holder = new QWidget;
    // The width is fixed before the test below, so rows with and without the icon leave the same
    // room and their last columns stay in line.
    holder->setFixedWidth(kit::ScreenAdapter::wi(30));
    if (!rules_->showsDeleteIcon(index))
        return holder; // the room stays empty
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, kit::ScreenAdapter::hi(26));
    column->addStretch(1);
    const LineKey key = rules_->dataSource()[index].lineKey();
    // Deletes by setting the quantity to 0 through the rules' count change, unlike the emptied
    // quantity field, which calls `doDelete`. The line is found by its key at the time of the tap.
    auto* tap = new kit::TapArea([this, key] {
        actOnLine(key, [this](std::size_t at) { rules_->countChange(at, core::Decimal(0)); });
    });
    tap->setObjectName(QStringLiteral("deleteLine"));
    auto* tapLayout = new QHBoxLayout(tap);
    tapLayout->setContentsMargins(0, 0, 0, 0);
    tapLayout->addWidget(new kit::IconFont(QStringLiteral("shanchu_1"), kit::ScreenAdapter::w(30), kOrange));
    column->addWidget(tap);
    return holder;
}

QWidget* BillEditSaleTable::buildCount(std::size_t index)
{
    const auto& line = rules_->dataSource()[index];
    // A quantity that may not be changed is drawn as plain red text without a stepper, so no edit
    // can start from this cell.
    if (!rules_->quantityEditable(index)) {
        auto* label = buildLabel(line.unitQty.toQString(), ColumnType::number, QColor(kRed));
        label->setObjectName(QStringLiteral("quantityText"));
        return label;
    }
    const LineKey key = line.lineKey();
    kit::ZeltoCountStepperOptions o;
    o.addContent = new kit::ZeltoIconFont(QStringLiteral("jiajianqijia"), 22, kBlue);
    o.subContent = new kit::ZeltoIconFont(QStringLiteral("jiajianqijian"), 22, QStringLiteral("#666666"));
    o.fontSize = kit::ScreenAdapter::sp(18);
    // The stepper starts from the line's present quantity and gets its upper limit from the rules
    // at drawing time; a limit that changes later reaches it with the next redraw.
    o.notifier = new kit::ZeltoCountStepperNotifier(line.unitQty, rules_->quantityMax(index));
    // A typed 0 keeps the line until the cashier leaves the field.
    auto* stepper = lineStepper(key, o, [this, key] {
        // Runs when the field is left. If 0 was typed over 3, the line is still there with
        // quantity 0 and is deleted now; if 2 was typed, the line stays and just the redraw held
        // back during typing is queued. A line already gone has no row and also falls to the
        // second branch.
        const auto row = rules_->rowOf(key);
        if (row && rules_->dataSource()[*row].unitQty <= core::Decimal(0))
            actOnLine(key, [this](std::size_t at) { rules_->doDelete(at, true); });
        else if (rebuildPending_)
            scheduleRebuild(); // the redraw that waited for the field
    });
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, kit::ScreenAdapter::hi(20));
    column->addStretch(1);
    column->addWidget(stepper, 0, Qt::AlignHCenter);
    return box;
}

QWidget* BillEditSaleTable::buildName(std::size_t index, const BaseTableContentConfig& config)
{
    // This reference and the index serve the drawing alone. The handlers below capture the key by
    // value, because both may be out of date by the time of a tap.
    const auto& line = rules_->dataSource()[index];
    const SaleLineTags tags = rules_->tags(index);
    const LineKey key = line.lineKey();
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("nameCell"));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    const auto billHints = rules_->billHints(index);
    if (!billHints.empty())
        column->addWidget(PromotionTipsMixin::buildPromotionHints(billHints));
    const auto lineHints = rules_->lineHints(index);
    if (!lineHints.empty())
        column->addWidget(PromotionTipsMixin::buildPromotionHints(lineHints));

    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(kit::ScreenAdapter::wi(config.nameIndent), 0, 0, 0);
    nameRow->setSpacing(kit::ScreenAdapter::wi(4));
    if (tags.promotion)
        nameRow->addWidget(tagLabel(QStringLiteral("促"), QStringLiteral("tagPromotion"),
                                    QStringLiteral("color: white; background: %1; border-radius: 4px;").arg(kRed)));
    if (tags.discount)
        nameRow->addWidget(tagLabel(QStringLiteral("折"), QStringLiteral("tagDiscount"),
                                    QStringLiteral("color: white; background: %1; border-radius: 4px;").arg(kRed)));
    if (tags.gift)
        nameRow->addWidget(tagLabel(QStringLiteral("赠"), QStringLiteral("tagGift"),
                                    QStringLiteral("color: white; background: %1; border-radius: 4px;").arg(kOrange)));
    if (tags.combo)
        nameRow->addWidget(tagLabel(
            QStringLiteral("套"), QStringLiteral("tagCombo"),
            QStringLiteral("color: %1; background: white; border: 1px solid %1; border-radius: 4px;").arg(kPurple)));
    auto* name = new QLabel(rules_->displayName(index));
    name->setObjectName(QStringLiteral("goodsName"));
    name->setFont(sized(18, 700));
    nameRow->addWidget(name, 1);
    // A combo's own row gets the fold switch and no gift icon or detail text; other rows can have
    // those but no switch.
    if (line.comboRow) {
        auto* fold = new kit::TapArea([this, key] {
            actOnLine(key, [this](std::size_t at) { rules_->toggleCombo(at); });
        });
        fold->setObjectName(QStringLiteral("comboSwitch"));
        auto* foldLayout = new QHBoxLayout(fold);
        foldLayout->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(rules_->comboSwitchText(index));
        text->setFont(sized(18, 700));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(kBlue));
        foldLayout->addWidget(text);
        nameRow->addWidget(fold);
    } else if (rules_->showsGiftEditIcon(index)) {
        auto* edit = new kit::TapArea([this, key] {
            // The gifts of the promotion the line has when tapped.
            endEdit();
            const auto row = rowOf(key);
            if (row && onPromotionGiftEdit_)
                onPromotionGiftEdit_(rules_->dataSource()[*row].promotionId);
        });
        edit->setObjectName(QStringLiteral("giftEdit"));
        edit->setStyleSheet(QStringLiteral("border: 1px solid #CDCDCD;"));
        auto* editLayout = new QHBoxLayout(edit);
        editLayout->setContentsMargins(2, 2, 2, 2);
        editLayout->addWidget(new kit::IconFont(QStringLiteral("bianji"), kit::ScreenAdapter::w(18)));
        nameRow->addWidget(edit);
    }
    column->addLayout(nameRow);

    if (!line.comboRow) {
        const auto parts = rules_->detailParts(index);
        if (!parts.empty()) {
            QString html;
            // The label reads rich text, so each part is escaped: a goods text with "<" or "&"
            // would otherwise be taken as markup. Passing colour and text in one `arg` call fills
            // both places in a single pass, so a "%1" inside the text stays as it is.
            for (const auto& p : parts)
                html += p.red ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(kRed, p.text.toHtmlEscaped())
                              : p.text.toHtmlEscaped();
            auto* detailRow = new QHBoxLayout;
            detailRow->setContentsMargins(kit::ScreenAdapter::wi(config.detailIndent), kit::ScreenAdapter::hi(8), 0,
                                          kit::ScreenAdapter::hi(1));
            auto* detail = new QLabel(html);
            detail->setObjectName(QStringLiteral("goodsDetail"));
            detail->setTextFormat(Qt::RichText);
            detail->setWordWrap(true);
            // Room for two lines at the detail's own font size; what wraps beyond them is not
            // shown. The font measured here has to match the one set on the label.
            detail->setMaximumHeight(QFontMetrics(sized(16)).lineSpacing() * 2);
            detail->setFont(sized(16));
            detailRow->addWidget(detail, 1);
            if (rules_->hasSerialNumbers(index)) {
                auto* pen = new kit::TapArea([this, key] { showSnDetail(key).then([] {}); });
                pen->setObjectName(QStringLiteral("serialEdit"));
                auto* penLayout = new QHBoxLayout(pen);
                penLayout->setContentsMargins(0, 0, 0, 0);
                penLayout->addWidget(new kit::IconFont(QStringLiteral("bianji"), kit::ScreenAdapter::w(18),
                                                            QStringLiteral("#999999")));
                detailRow->addWidget(pen);
            }
            column->addLayout(detailRow);
        }
    }
    column->addStretch(1);
    return cell;
}

BaseTableContent BillEditSaleTable::buildContentWidget(std::size_t index)
{
    BaseTableContent content;
    content.config = rules_->rowConfig(index);
    const bool detail = rules_->isComboDetail(index);
    const std::size_t columns = rules_->showColumns().size();
    for (std::size_t c = 0; c < columns; ++c) {
        const ColumnType type = rules_->columnType(c);
        QWidget* cell = nullptr;
        if (type == ColumnType::pName)
            cell = buildName(index, content.config);
        else if (type == ColumnType::number)
            cell = buildCount(index);
        else
            cell = buildLabel(rules_->cellText(index, type), type, rules_->cellColor(type));
        QWidget* boxed = inset(cell, type);
        // The last cell shares its width with the delete icon. A detail row of a combo gets
        // neither icon nor empty room, so its last cell has the full width.
        if (c + 1 == columns && !detail) {
            auto* last = new QWidget;
            auto* row = new QHBoxLayout(last);
            row->setContentsMargins(0, 0, kit::ScreenAdapter::wi(10), 0);
            row->setSpacing(kit::ScreenAdapter::wi(10));
            row->addWidget(boxed, 1);
            row->addWidget(deleteIcon(index));
            boxed = last;
        }
        content.cells.push_back(boxed);
    }
    return content;
}

// ---- dialogs

QCoro::Task<void> BillEditSaleTable::showSnDetail(LineKey key)
{
    // The binding reads the line: a quantity still held goes on first.
    endEdit();
    // Looked up after the held quantity was applied, as that can change the lines. If the line is
    // gone by then, nothing opens.
    const auto row = rowOf(key);
    if (!row)
        co_return;
    if (const auto refusal = rules_->serialBindingRefusal(*row)) {
        kit::ZeltoToast::show(this, *refusal);
        co_return;
    }
    // Has to be set up before the wait below, during which the table may be destroyed.
    core::Alive alive(this);
    const auto& line = rules_->dataSource()[*row];
    // Everything the page needs is taken from the line before the wait. The reference to the line
    // and the row number may not be used afterwards, since the bill can change meanwhile.
    model::GoodsDetailDto copy = model::GoodsDetailDto::copyOf(line);
    std::vector<QString> inUse = rules_->serialsInUse();
    const bool limit = !BillTool::checkPtypeDetailEnable(line);
    const model::BillType billType = rules_->billType();
    auto bound = co_await goods::GoodsBindSnPage::open(this, std::move(copy), std::move(inUse), billType, limit);
    // The table is tested first, as nothing of it may be touched once it is gone. An empty result
    // leaves the line as it was.
    if (!alive || !bound)
        co_return;
    // The row is found anew by key, so the numbers go to the line the page was opened for even if
    // it has moved. Going through `actOnLine` also brings the redraw that follows a change.
    actOnLine(key, [&](std::size_t at) { rules_->applySerialResult(at, *bound); });
}

} // namespace sale
