/*
 * Draws the bill held by a BillDetail as a table with totals, payment and member data, and runs
 * the reprint dialog. The constructor builds the fixed frame once; redraw then refills the header,
 * line rows and info grid from the current bill and columns. Signals from BillDetail, a column
 * change and an expand tap all end in redraw, so the pane keeps only its columns, its expanded
 * line positions and the print services as state of its own. A reprint reports the new copy count
 * back to BillDetail instead of keeping it here.
 */
#include "billquery/BillDetailPane.h"

#include "core/Alive.h"
#include "core/DateUtil.h"
#include "devices/receipt/BillPrintJob.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/icons/IconFont.h"
#include "kit/images/ZeltoImage.h"
#include "kit/settings/ColumnConfigPages.h"
#include "kit/theme/AppColorHelper.h"
#include "kit/widgets/TapArea.h"
#include "kit/widgets/ZeltoEmptyContainer.h"
#include "settings/SpTool.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTransform>
#include <QVBoxLayout>

namespace billquery {

namespace {

QLabel* text(const QString& s, const QString& style, QWidget* parent = nullptr)
{
    auto* l = new QLabel(s, parent);
    l->setStyleSheet(style);
    return l;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#EEEEEE;"));
    line->setFixedHeight(1);
    return line;
}

QLabel* tag(const QString& t)
{
    QString style;
    if (t == QStringLiteral("赠"))
        style = QStringLiteral("background:#FF9500;color:white;");
    else if (t == QStringLiteral("折"))
        style = QStringLiteral("background:#F03B36;color:white;");
    else
        style = QStringLiteral("background:transparent;color:#8E44AD;border:1px solid #8E44AD;");
    auto* l = text(t, style + QStringLiteral("border-radius:3px;padding:0 3px;font-size:13px;"));
    l->setFixedHeight(20);
    l->setObjectName(QStringLiteral("nameTag"));
    return l;
}

// Box layouts take whole-number stretch factors, so the weight is scaled by 100: 1.5 becomes 150.
// The floor of 1 keeps a tiny weight from rounding to 0, which would take the column out of the
// sharing of width. Header and line rows both use this function with the same column count, which
// keeps their columns in line.
int stretchOf(const QString& title, std::size_t shown)
{
    return qMax(1, qRound(columnWeight(title, shown) * 100));
}

const QString kCellStyle = QStringLiteral("font-size:16px;color:#333333;");

} // namespace

BillDetailPane::BillDetailPane(BillDetail* detail, QWidget* parent)
    : QWidget(parent)
    , detail_(detail)
{
    setObjectName(QStringLiteral("billDetailPane"));
    stack_ = new QStackedLayout(this);
    empty_ = new kit::ZeltoEmptyContainer(new kit::ZeltoImage(QStringLiteral("assets/images/nodata.png")),
                                          BillDetail::kEmptyText, kit::TextStyle{QColor("#999999"), 20});
    empty_->setObjectName(QStringLiteral("detailEmpty"));
    // The first widget added to a stacked layout becomes its current one, so the empty state shows
    // until redraw finds a bill with lines.
    stack_->addWidget(empty_);

    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("detailContent"));
    content_->setAttribute(Qt::WA_StyledBackground, true);
    content_->setStyleSheet(QStringLiteral("#detailContent{background:#F5F6F8;}"));
    auto* col = new QVBoxLayout(content_);
    if (detail_ && detail_->mode() == OrderBillType::OrderSelling)
        col->setContentsMargins(24, 0, 24, 24);
    col->setSpacing(0);

    toggle_ = new QWidget(content_);
    auto* tl = new QHBoxLayout(toggle_);
    tl->setContentsMargins(0, 8, 0, 8);
    inButton_ = new QPushButton(QStringLiteral("换入商品"), toggle_);
    outButton_ = new QPushButton(QStringLiteral("换出商品"), toggle_);
    inButton_->setObjectName(QStringLiteral("exchangeIn"));
    outButton_->setObjectName(QStringLiteral("exchangeOut"));
    for (auto* b : {inButton_, outButton_}) {
        b->setCheckable(true);
        b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#333333;border:1px solid #D3D3D3;"
                                        "padding:6px 20px;font-size:16px;}"
                                        "QPushButton:checked{background:#2769FF;color:white;border-color:#2769FF;}"));
        tl->addWidget(b);
    }
    tl->addStretch(1);
    connect(inButton_, &QPushButton::clicked, this, [this] {
        if (detail_)
            detail_->chooseIn(true);
    });
    connect(outButton_, &QPushButton::clicked, this, [this] {
        if (detail_)
            detail_->chooseIn(false);
    });
    col->addWidget(toggle_);

    header_ = new QWidget(content_);
    header_->setObjectName(QStringLiteral("detailHeader"));
    header_->setAttribute(Qt::WA_StyledBackground, true);
    header_->setStyleSheet(QStringLiteral("#detailHeader{background:white;}"));
    header_->setFixedHeight(50);
    // redraw casts this layout back to QHBoxLayout without a check, so the type here and the cast
    // there have to change together. The same holds for the QGridLayout of info_.
    new QHBoxLayout(header_);
    col->addWidget(header_);
    col->addWidget(divider());

    auto* scroll = new QScrollArea(content_);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the viewport, so the stretch factors of the columns share
    // out the visible width. This matters because the horizontal scroll bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    info_ = new QWidget(content_);
    info_->setObjectName(QStringLiteral("detailInfo"));
    new QGridLayout(info_);
    col->addWidget(info_);

    // The bill is read at the time of the tap, not when the pane is built, so the member opened
    // belongs to the bill shown then.
    memberRow_ = new kit::TapArea([this] {
        if (detail_)
            openBillMember(this, detail_->bill());
    });
    memberRow_->setObjectName(QStringLiteral("memberRow"));
    auto* ml = new QHBoxLayout(memberRow_);
    const QString bold = QStringLiteral("font-size:16px;font-weight:bold;color:#333333;");
    memberName_ = text(QString(), bold, memberRow_);
    memberPhone_ = text(QString(), bold, memberRow_);
    memberName_->setObjectName(QStringLiteral("memberName"));
    memberPhone_->setObjectName(QStringLiteral("memberPhone"));
    ml->addWidget(memberName_);
    ml->addSpacing(40);
    ml->addWidget(memberPhone_);
    ml->addStretch(1);
    memberArrow_ = new QLabel(memberRow_);
    memberArrow_->setObjectName(QStringLiteral("memberArrow"));
    {
        // The back arrow turned half a turn points into the member page.
        kit::IconFont arrow(kit::IconNames::qxr_left_back, 20, QStringLiteral("#999999"));
        // The icon is never shown or put in a layout, so it needs its size set by hand before grab
        // draws it into a pixmap. Only the rotated picture is kept; the icon widget itself ends
        // with this block.
        arrow.resize(arrow.sizeHint());
        memberArrow_->setPixmap(arrow.grab().transformed(QTransform().rotate(180)));
    }
    ml->addWidget(memberArrow_);
    col->addWidget(memberRow_);

    reprint_ = new QPushButton(QStringLiteral("补打小票"), content_);
    reprint_->setObjectName(QStringLiteral("reprint"));
    reprint_->setFixedSize(150, 50);
    reprint_->setStyleSheet(QStringLiteral("QPushButton{background:#FF9500;color:white;border:none;border-radius:6px;"
                                           "font-size:18px;}"));
    // A slot cannot await, so the task is started here and its end is ignored through an empty
    // continuation.
    connect(reprint_, &QPushButton::clicked, this, [this] { reprint().then([] {}); });
    col->addWidget(reprint_, 0, Qt::AlignRight);

    stack_->addWidget(content_);
    if (detail_) {
        connect(detail_, &BillDetail::toggled, this, &BillDetailPane::redraw);
        connect(detail_, &BillDetail::loaded, this, [this] {
            // The set holds line positions, not line identities. Position 2 of the next bill is a
            // different line, so the set is emptied before the new bill is drawn.
            expanded_.clear();
            redraw();
        });
    }
    // Has to come last: it runs the first redraw, which uses the widgets created above.
    reloadColumns();
}

void BillDetailPane::reloadColumns()
{
    columns_ = shownColumns(settings::SpTool::getBillsColumnConfig());
    redraw();
}

void BillDetailPane::toggleExpanded(int line)
{
    if (!expanded_.erase(line))
        expanded_.insert(line);
    redraw();
}

void BillDetailPane::openColumnSettings()
{
    kit::AlertDialogOptions o;
    // The dialog's callback may run after this pane has been destroyed, so it holds a guarded
    // pointer and does nothing once that is null.
    QPointer<BillDetailPane> self(this);
    o.child = new kit::ColumnConfigPages(settings::ColumnPagesType::ColumnPagesBills,
                                         [self](const std::vector<settings::ColumnConfig>&) {
                                             if (self)
                                                 self->reloadColumns();
                                         });
    kit::DialogUtil::showAlertDialog(this, o).then([](const QVariant&) {});
}

// Runs in three steps: ask, print, report the copy count. The pane may be destroyed during either
// wait, so after each one the code goes through the guarded self pointer and tests it and detail_
// again before using them.
QCoro::Task<void> BillDetailPane::reprint()
{
    const QPointer<BillDetailPane> self(this);
    kit::ConfirmDialogOptions o;
    o.content = BillDetail::kReprintQuestion;
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
    // The answer is the position of the pressed button in labels: 0 is "取消" and 1 is "确定". An
    // answer without a value counts as a refusal, so only an explicit 1 prints.
    if (!self || !self->detail_ || !answer.isValid() || answer.toInt() != 1)
        co_return;
    // A copy, because a selection made during printing replaces the bill inside BillDetail. The
    // job keeps working on the bill it began with.
    const model::GoodsBillDto bill = self->detail_->bill();
    const devices::BillPrintJob::Services services =
        self->printServices_ ? *self->printServices_ : devices::BillPrintJob::Services::fromTill();
    QObject* context = self.data();
    // Remembered before the wait, so that printed can compare it with the code shown afterwards
    // and drop the count if another bill has taken its place.
    const QString vchcode = self->detail_->shownVchcode();
    const long long printCount = co_await devices::BillPrintJob::patchworkPrintBill(context, bill, services);
    // The shown bill counts its copies, so a second reprint is the next copy.
    if (self && self->detail_)
        self->detail_->printed(vchcode, printCount);
}

// Builds one table cell. Every column but the name column is a single centred label, with the
// quantity in red. The name column puts the tags first, then the name with the memo below it when
// there is one, and last the expand label.
QWidget* BillDetailPane::cellWidget(const QString& title, const model::GoodsDetailDto& line, bool comboDetail,
                                    bool comboWithDetails, bool expanded)
{
    auto* cell = new QWidget;
    auto* h = new QHBoxLayout(cell);
    h->setContentsMargins(6, 0, 6, 0);
    h->setSpacing(4);
    if (title != QStringLiteral("商品名称")) {
        auto* l = text(cellText(title, line, comboDetail),
                       title == QStringLiteral("数量") ? QStringLiteral("font-size:16px;color:#F03B36;") : kCellStyle);
        l->setAlignment(Qt::AlignCenter);
        h->addWidget(l, 1);
        return cell;
    }
    const QStringList tags = nameTags(line, comboDetail, comboWithDetails);
    for (const QString& t : tags)
        h->addWidget(tag(t), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* name = text(cellText(title, line, comboDetail), QStringLiteral("font-size:16px;font-weight:bold;color:#333333;"));
    name->setObjectName(QStringLiteral("lineName"));
    names->addWidget(name);
    if (!line.memo.isEmpty())
        names->addWidget(text(line.memo, QStringLiteral("font-size:13px;color:#999999;")));
    h->addLayout(names, 1);
    // lineBlock passes the same comboWithDetails for the combo's own row and for its detail rows.
    // The test of comboDetail keeps the expand label on the combo's row alone.
    if (comboWithDetails && !comboDetail) {
        auto* more = text(expanded ? QStringLiteral("收起") : QStringLiteral("展开"), QStringLiteral("font-size:14px;color:#2769FF;"));
        more->setObjectName(QStringLiteral("comboExpand"));
        h->addWidget(more);
    }
    return cell;
}

// Builds the row of a top-level line and, while it is open, the rows of its combo parts below it.
// One tap area wraps them all, so a tap on a part's row folds the combo as well.
QWidget* BillDetailPane::lineBlock(int index, const ShownLine& shown)
{
    // A combo that came without parts is drawn like a plain line, since there would be nothing to
    // unfold.
    const bool combo = shown.line.comboRow && !shown.comboDetails.empty();
    const bool expanded = isExpanded(index);
    auto* block = new kit::TapArea([this, index] { toggleExpanded(index); });
    block->setObjectName(QStringLiteral("lineBlock"));
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto rowOf = [&](const model::GoodsDetailDto& line, bool detailLine) {
        auto* row = new QWidget;
        row->setObjectName(detailLine ? QStringLiteral("comboDetailRow") : QStringLiteral("lineRow"));
        row->setAttribute(Qt::WA_StyledBackground, true);
        row->setStyleSheet(detailLine ? QStringLiteral("#comboDetailRow{background:transparent;}")
                                      : QStringLiteral("#lineRow{background:white;border-bottom:1px solid #EEEEEE;}"));
        row->setFixedHeight(50);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        for (const auto& c : columns_)
            h->addWidget(cellWidget(c.title, line, detailLine, combo, expanded), stretchOf(c.title, columns_.size()));
        return row;
    };
    v->addWidget(rowOf(shown.line, false));
    if (expanded && !shown.comboDetails.empty())
        for (const auto& d : shown.comboDetails)
            v->addWidget(rowOf(d, true));
    return block;
}

void BillDetailPane::redraw()
{
    if (!detail_ || !rows_)
        return;
    const bool empty = detail_->isEmpty();
    stack_->setCurrentWidget(empty ? empty_ : content_);
    // Set before the early return, so the button's state follows the current bill in the empty
    // state too.
    reprint_->setVisible(detail_->mayReprint());
    // The old rows stay in place here; they are hidden with content_ and are replaced when the
    // next bill with lines is drawn.
    if (empty)
        return;
    // A copy: the preferential total is worked out on the bill itself.
    model::GoodsBillDto bill = detail_->bill();

    toggle_->setVisible(detail_->showsExchangeToggle());
    inButton_->setChecked(detail_->inChosen());
    outButton_->setChecked(!detail_->inChosen());

    auto* hl = static_cast<QHBoxLayout*>(header_->layout());
    // takeAt hands the item over to the caller, and deleting a layout item does not delete the
    // widget it holds. Both are therefore deleted, or old cells would stay behind as children of
    // the header.
    while (auto* item = hl->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    for (const auto& c : columns_) {
        QWidget* cell;
        if (c.title == QStringLiteral("设置")) {
            cell = new kit::TapArea([this] { openColumnSettings(); });
            cell->setObjectName(QStringLiteral("columnSettings"));
            auto* gl = new QHBoxLayout(cell);
            gl->setContentsMargins(0, 0, 0, 0);
            gl->addWidget(new kit::IconFont(kit::IconNames::shezhi, 20, QStringLiteral("#666666")), 0, Qt::AlignCenter);
        } else {
            auto* l = text(c.title, QStringLiteral("font-size:16px;color:#666666;"));
            l->setAlignment(Qt::AlignCenter);
            cell = l;
        }
        hl->addWidget(cell, stretchOf(c.title, columns_.size()));
    }

    // The last item is the stretch added below. It has no widget, so the first delete gets null,
    // which does nothing.
    while (auto* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto lines = detail_->shownLines();
    // The index given to lineBlock is the position in this list, the same number that
    // toggleExpanded and isExpanded use.
    for (int i = 0; i < int(lines.size()); ++i)
        rows_->addWidget(lineBlock(i, lines[std::size_t(i)]));
    // Takes up the spare height, so a short bill keeps its rows at the top of the scroll area.
    rows_->addStretch(1);

    auto* grid = static_cast<QGridLayout*>(info_->layout());
    while (auto* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList info = {
        QStringLiteral("单据总金额：") + bill.currencyBillTotal + QStringLiteral("元"),
        QStringLiteral("支付方式：") + paywayName(bill),
        QStringLiteral("支付流水号：") + payOutNo(bill),
        QStringLiteral("优惠金额：") + bill.getPreferentialTotalUI().toQString() + QStringLiteral("元"),
        QStringLiteral("收银员：") + bill.createEfullname.value_or(kNone),
        QStringLiteral("录单时间：") + core::DateUtil::formatDateStr(bill.date),
        QStringLiteral("支付状态：") + payStateText(bill),
        QStringLiteral("备注：") + bill.memo,
    };
    for (int i = 0; i < info.size(); ++i) {
        auto* l = text(info[i], QStringLiteral("font-size:16px;color:#333333;"));
        l->setObjectName(QStringLiteral("infoText"));
        l->setWordWrap(true);
        // Four entries to a row: entry 5, the entry time, lands in row 1, column 1. The eight
        // entries fill two rows, so adding or moving one shifts those after it.
        grid->addWidget(l, i / 4, i % 4);
    }
    memberName_->setText(QStringLiteral("会员名：") + vipName(bill));
    memberPhone_->setText(QStringLiteral("手机号码：") + vipPhone(bill));
    // The arrow marks the row as leading to a member page, so it shows only for a bill that has a
    // member.
    memberArrow_->setVisible(hasMember(bill));
}

} // namespace billquery
