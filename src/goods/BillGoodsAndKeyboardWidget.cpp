/*
 * Lays out a class row, a paged grid, a search field and an on-screen keyboard around one
 * GoodsPanel, which holds the classes, the records and the paging; the widget draws that state and
 * forwards input to it. Scanned codes, Return and the Enter key all go through submit, grid taps
 * through tapped, and both hold back further scans while they run. The panel answers through the
 * hooks set in the constructor, which redraw the grid or pass a chosen goods to the owner. Loading
 * starts at the first show, not at construction. Tasks run detached, so code that uses the widget
 * after a wait first checks that it still exists.
 */
#include "goods/BillGoodsAndKeyboardWidget.h"

#include "kit/hotkeys/ScannedCode.h"

#include "goods/GoodsChoiceTexts.h"
#include "goods/UnitSkuSelectDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/images/ZeltoImage.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "settings/SpTool.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace goods {

using kit::ScreenAdapter;
using model::PtypeListModel;

namespace {

// Cells per grid row. The row count in showGoods and the index arithmetic in buildGridRow both
// rest on it.
constexpr int kGridColumns = 4;
// What a key does when clicked. onKey takes the kind as a plain int and treats anything but
// kDelete and kSearch as a character key.
enum KeyKind { kChar = 1, kDelete = 2, kSearch = 3 };

// The third row has only seven letters; buildKeyboard fills it up to ten columns with a blank key
// before them and a wide delete key after them.
const QString kLetterRows[3] = {QStringLiteral("QWERTYUIOP"), QStringLiteral("ASDFGHJKL"), QStringLiteral("ZXCVBNM")};
// Each string is one column read from top to bottom, so the block shows 7 8 9 above 4 5 6 above 1
// 2 3.
const QString kDigitColumns[3] = {QStringLiteral("741"), QStringLiteral("852"), QStringLiteral("963")};

QString chipStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: #3478FF; color: white; border: none; border-radius: 6px; padding: 0 16px; }")
                    : QStringLiteral("QPushButton { background: white; color: #333333; border: 1px solid #DDDDDD; border-radius: 6px; padding: 0 16px; }");
}

} // namespace

// The panel has to exist before showClasses at the end, which reads its class list, and
// buildClassRow has to run before it too, since it creates the layout the chips go into.
BillGoodsAndKeyboardWidget::BillGoodsAndKeyboardWidget(OnGoodsSelected onGoodsSelected, bool searchByPtype,
                                                       QLineEdit* focusField, QWidget* parent)
    : QWidget(parent)
    , onGoodsSelected_(std::move(onGoodsSelected))
    , field_(focusField ? focusField : new QLineEdit)
{
    setObjectName(QStringLiteral("BillGoodsAndKeyboardWidget"));
    // The goods search: a scanner's code is typed into it as a search.
    kit::declareCodes(field_, kit::ScannedCode::typed);
    // The hooks capture this and read the members when they are called, so a chooser or a search
    // check set after construction still takes effect.
    GoodsPanel::Hooks hooks;
    hooks.onGoodsSelected = [this](const PtypeListModel& record) {
        if (onGoodsSelected_)
            onGoodsSelected_(record);
    };
    // Emptying and focusing the field after a page lets the next typed or scanned text start a new
    // search instead of being added to the old one.
    hooks.afterPage = [this] {
        showGoods(panel_->paging().pageIndex <= 2);
        if (field_) {
            field_->clear();
            field_->setFocus();
        }
    };
    // A chooser that was set wins over the dialog. The record is a by-value parameter, so the
    // coroutine frame owns it across the wait.
    hooks.chooseUnitSku = [this](PtypeListModel record) -> QCoro::Task<std::optional<PtypeListModel>> {
        if (unitSkuChooser_)
            co_return co_await unitSkuChooser_(std::move(record));
        co_return co_await UnitSkuSelectDialog::choose(this, std::move(record), panelSize_);
    };
    hooks.tellFailure = [this](const QString& text) { kit::ZeltoToast::show(this, text); };
    // Hands back a check to be asked later, not an answer; an empty function means that no check
    // was set.
    hooks.searchedFor = [this] { return searchedFor_ ? searchedFor_() : std::function<bool()>(); };
    panel_ = std::make_unique<GoodsPanel>(this, searchByPtype, std::move(hooks));
    // A scanned code takes the same path as text submitted from the field.
    scannerKeys_ = new kit::ScannerKeys(this, [this](QString code) { run(submit(std::move(code))); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, ScreenAdapter::hi(10), 0, 0);
    column->setSpacing(ScreenAdapter::hi(10));
    column->addWidget(buildClassRow());
    // The list starts with no rows and nothing more to load; showGoods sets both from the panel's
    // records and paging.
    kit::ZeltoListOptions o;
    o.itemBuilder = [this](int row) { return buildGridRow(row); };
    o.onRefresh = [this]() -> QCoro::Task<void> { co_await panel_->refresh(); };
    o.onLoadMore = [this]() -> QCoro::Task<void> { co_await panel_->loadMore(); };
    o.hasMore = false;
    grid_ = new kit::ZeltoList(0, o);
    grid_->setObjectName(QStringLiteral("goodsGrid"));
    column->addWidget(grid_, 1);
    column->addWidget(buildSearchBar());
    keyboard_ = buildKeyboard();
    column->addWidget(keyboard_);
    showClasses();
}

// Lets a task go on by itself. A QCoro task starts running when it is called, so by the time it
// arrives here it has already reached its first suspension, and the caller continues without
// waiting for the rest.
void BillGoodsAndKeyboardWidget::run(QCoro::Task<void>&& task) { std::move(task).then([] {}); }

// Only the first show loads anything; hiding and showing the widget again keeps its classes and
// goods.
void BillGoodsAndKeyboardWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (field_)
        field_->setFocus();
    // The classes and the first page after the first frame.
    QTimer::singleShot(0, this, [this] {
        // The widget comes in as a parameter and not as a capture: parameters are copied into the
        // coroutine frame, while the captures would be gone with this temporary lambda at the
        // first suspension. The QPointer is needed because the wait may outlast the widget.
        run([](BillGoodsAndKeyboardWidget* self) -> QCoro::Task<void> {
            const QPointer<BillGoodsAndKeyboardWidget> alive(self);
            co_await self->panel_->loadClasses();
            if (alive)
                self->showClasses();
        }(this));
        // Started without waiting for the classes, so the two loads overlap and may finish in
        // either order.
        run(panel_->refresh());
    });
}

void BillGoodsAndKeyboardWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The unit and SKU choice covers the panel.
    if (panel_->searchByPtype())
        panelSize_ = QSizeF(width(), height());
}

// Creates the empty row only; showClasses fills classes_. With the height fixed and the vertical
// bar off, surplus chips scroll sideways.
QWidget* BillGoodsAndKeyboardWidget::buildClassRow()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("classRow"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(ScreenAdapter::hi(60));
    auto* row = new QWidget;
    classes_ = new QHBoxLayout(row);
    classes_->setContentsMargins(0, 0, 0, 0);
    classes_->setSpacing(ScreenAdapter::wi(10));
    scroll->setWidget(row);
    classScroll_ = scroll;
    return scroll;
}

// Rebuilds all chips from the panel's class list. Old chips go through deleteLater because a
// chip's own click handler calls this method, and deleting it at once would destroy the sender
// while its signal is still being delivered.
void BillGoodsAndKeyboardWidget::showClasses()
{
    for (auto& chip : chips_) {
        if (chip)
            chip->deleteLater();
    }
    chips_.clear();
    // Deleting a layout item does not delete its widget. This clears the items of the old chips
    // and the old stretch, which would otherwise stay in front of the new chips.
    while (QLayoutItem* item = classes_->takeAt(0))
        delete item;
    const auto& types = panel_->typeList();
    for (int i = 0; i < int(types.size()); ++i) {
        auto* chip = new QPushButton(types[size_t(i)].fullname);
        chip->setObjectName(QStringLiteral("classChip"));
        chip->setFixedHeight(ScreenAdapter::hi(50));
        chip->setStyleSheet(chipStyle(i == panel_->selectedType()));
        // The handler keeps the chip's position in the class list, so the chips must be rebuilt
        // whenever that list changes. The redraw does not wait for chooseClass to finish; it shows
        // the selection the panel reports at that moment.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            if (field_)
                field_->clear();
            run(panel_->chooseClass(i));
            showClasses();
        });
        classes_->addWidget(chip);
        chips_.push_back(chip);
    }
    classes_->addStretch(1);
    if (classScroll_)
        classScroll_->horizontalScrollBar()->setValue(0);
}

// Null for an index out of range and for a chip that has already been destroyed.
QPushButton* BillGoodsAndKeyboardWidget::classChip(int index) const
{
    return index >= 0 && index < int(chips_.size()) ? chips_[size_t(index)].data() : nullptr;
}

void BillGoodsAndKeyboardWidget::showGoods(bool replaced)
{
    if (!grid_)
        return;
    // Rounds up, so that a partly filled row counts: 9 records give (9 + 3) / 4 = 3 rows, 8 give 2
    // and none give 0.
    const int rows = (int(panel_->dataList().size()) + kGridColumns - 1) / kGridColumns;
    // A partly filled last row gets new cells: the rows are built afresh.
    Q_UNUSED(replaced);
    grid_->setItemCount(rows, true);
    grid_->setHasMore(panel_->paging().canLoadMore());
}

// The order matters to buildCell: the first line is the name, which may wrap, and the last is the
// price, which is painted red. A new line belongs between them.
QStringList BillGoodsAndKeyboardWidget::cellTexts(int recordIndex) const
{
    const PtypeListModel& r = panel_->dataList().at(size_t(recordIndex));
    const bool byGoods = panel_->searchByPtype();
    QStringList texts{r.fullname};
    if (!byGoods) {
        const QString props = GoodsChoiceTexts::properties(r);
        if (!props.isEmpty())
            texts << QStringLiteral("属性：") + props;
    }
    if (settings::SpTool::getSetting().openStock)
        texts << QStringLiteral("库存：") + GoodsChoiceTexts::stock(r);
    // In goods mode a record with two or more unit and SKU records gets "起" ("from") after its
    // price, as the choice is still to be made; with a single one the price stands alone.
    QString price = GoodsChoiceTexts::price(r);
    if (byGoods && r.unitSkuPtypeList.size() >= 2)
        price += QStringLiteral("起");
    texts << price;
    return texts;
}

QWidget* BillGoodsAndKeyboardWidget::buildCell(int recordIndex)
{
    // A copy, kept by the tap handler: a tap hands on the goods drawn in this cell even if the
    // panel's list has been replaced since.
    const PtypeListModel record = panel_->dataList().at(size_t(recordIndex));
    auto* cell = new kit::TapArea([this, record] { run(tapped(record)); });
    cell->setObjectName(QStringLiteral("goodsCell"));
    cell->setAttribute(Qt::WA_StyledBackground);
    cell->setStyleSheet(QStringLiteral("#goodsCell { background: white; border-radius: 8px; }"));
    cell->setFixedHeight(ScreenAdapter::hi(150));
    auto* row = new QHBoxLayout(cell);
    // The SKU's own picture comes first; if it is missing or empty the goods' picture is used, and
    // without either the address is empty.
    const QString skuPic = record.sku && record.sku->picUrl ? *record.sku->picUrl : QString();
    auto* picture = new kit::ZeltoImage(skuPic.isEmpty() ? record.picUrl.value_or(QString()) : skuPic,
                                        ScreenAdapter::h(110), ScreenAdapter::h(110));
    // The whole tile is the goods' button: a tap on its picture adds the
    // goods whatever the picture shows (loading, none, a failed load).
    picture->setTapsGoToHolder(true);
    row->addWidget(picture);
    auto* texts = new QVBoxLayout;
    const QStringList lines = cellTexts(recordIndex);
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines[i]);
        // Lets a tap on the text fall through to the cell beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setWordWrap(i == 0 && panel_->searchByPtype());
        // The text's width is ignored by the layout, so a long name cannot make its cell wider
        // than the others in the row.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (i == lines.size() - 1)
            label->setStyleSheet(QStringLiteral("color: #FF2626;"));
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    return cell;
}

QWidget* BillGoodsAndKeyboardWidget::buildGridRow(int row)
{
    auto* line = new QWidget;
    auto* cells = new QHBoxLayout(line);
    cells->setContentsMargins(0, 0, 0, ScreenAdapter::hi(10));
    cells->setSpacing(ScreenAdapter::wi(10));
    for (int c = 0; c < kGridColumns; ++c) {
        // Row 2 covers records 8 to 11. With 9 records only index 8 gets a cell, and three
        // stretches keep it at a quarter of the width.
        const int index = row * kGridColumns + c;
        if (index < int(panel_->dataList().size()))
            cells->addWidget(buildCell(index), 1);
        else
            cells->addStretch(1);
    }
    return line;
}

QWidget* BillGoodsAndKeyboardWidget::buildSearchBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // A field passed in by the screen is moved into this bar as well, and from then on it is
    // deleted along with the bar unless it is given another parent.
    field_->setParent(bar);
    field_->setObjectName(QStringLiteral("goodsSearchField"));
    field_->setPlaceholderText(QStringLiteral("输入商品名称/拼音/首字母搜索"));
    field_->setFixedSize(ScreenAdapter::wi(450), ScreenAdapter::hi(66));
    connect(field_, &QLineEdit::returnPressed, this, [this] { runSearch(); });
    row->addWidget(field_);
    row->addStretch(1);
    toggle_ = new QPushButton(QStringLiteral("⌨"));
    toggle_->setObjectName(QStringLiteral("keyboardToggle"));
    toggle_->setFixedSize(ScreenAdapter::wi(86), ScreenAdapter::hi(66));
    // keyboard_ is still null at this point, because the constructor builds the keyboard after the
    // bar; the handler reads it only on a click.
    connect(toggle_, &QPushButton::clicked, this, [this] {
        showKeyboard_ = !showKeyboard_;
        keyboard_->setVisible(showKeyboard_);
        toggle_->setText(showKeyboard_ ? QStringLiteral("⌨") : QStringLiteral("⌄"));
    });
    row->addWidget(toggle_);
    return bar;
}

QWidget* BillGoodsAndKeyboardWidget::buildKeyboard()
{
    auto* board = new QWidget;
    board->setObjectName(QStringLiteral("goodsKeyboard"));
    auto* row = new QHBoxLayout(board);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenAdapter::wi(12));
    const int keyHeight = ScreenAdapter::hi(86);
    // Makes one key and records it. The label is both the key's face and the text it inserts,
    // apart from the Enter and delete keys, which have fixed faces; the object name is what key()
    // searches for.
    auto makeKey = [this, keyHeight](int kind, const QString& label, const QString& name) {
        auto* k = new QPushButton(kind == kSearch ? QStringLiteral("Enter") : (kind == kDelete ? QStringLiteral("⌫") : label));
        k->setObjectName(name);
        k->setMinimumHeight(keyHeight);
        k->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const QString face = kind == kSearch ? QStringLiteral("background: #3478FF; color: white;")
                             : (kind == kDelete || label.isEmpty()) ? QStringLiteral("background: #DDDDDD;")
                                                                    : QStringLiteral("background: white;");
        k->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; border-radius: 6px; }").arg(face));
        // Without this a click would take the focus from the search field.
        k->setFocusPolicy(Qt::NoFocus);
        connect(k, &QPushButton::clicked, this, [this, kind, label] { onKey(kind, label); });
        keys_.push_back(k);
        return k;
    };
    auto* letters = new QGridLayout;
    letters->setHorizontalSpacing(ScreenAdapter::wi(4));
    letters->setVerticalSpacing(ScreenAdapter::hi(6));
    // In the last row the blank key takes column 0 and the seven letters columns 1 to 7, so col
    // ends at 8 and the delete key spans the remaining 10 - 8 = 2 columns.
    for (int r = 0; r < 3; ++r) {
        int col = 0;
        if (r == 2)
            letters->addWidget(makeKey(kChar, QString(), QStringLiteral("key_blank")), r, col++);
        for (const QChar ch : kLetterRows[r])
            letters->addWidget(makeKey(kChar, QString(ch), QStringLiteral("key_") + ch), r, col++);
        if (r == 2)
            letters->addWidget(makeKey(kDelete, QString(), QStringLiteral("key_delete")), r, col, 1, 10 - col);
    }
    // The stretches 10 and 4 equal the column counts of the two blocks, which keeps letter and
    // digit keys about equally wide.
    row->addLayout(letters, 10);
    auto* digits = new QGridLayout;
    digits->setHorizontalSpacing(ScreenAdapter::wi(4));
    digits->setVerticalSpacing(ScreenAdapter::hi(6));
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            digits->addWidget(makeKey(kChar, QString(kDigitColumns[c][r]), QStringLiteral("key_") + kDigitColumns[c][r]), r, c);
    }
    digits->addWidget(makeKey(kChar, QStringLiteral("0"), QStringLiteral("key_0")), 0, 3);
    // Spans the two rows below the 0 key.
    digits->addWidget(makeKey(kSearch, QString(), QStringLiteral("key_search")), 1, 3, 2, 1);
    row->addLayout(digits, 4);
    return board;
}

// Only the blank and Enter keys need translating; "delete" already matches its object name after
// the prefix. An unknown label gives null.
QPushButton* BillGoodsAndKeyboardWidget::key(const QString& label) const
{
    QString name = QStringLiteral("key_") + label;
    if (label.isEmpty())
        name = QStringLiteral("key_blank");
    else if (label == QLatin1String("Enter"))
        name = QStringLiteral("key_search");
    return keyboard_ ? keyboard_->findChild<QPushButton*>(name) : nullptr;
}

// Edits the field directly instead of sending key events. An inserted character goes in at the
// cursor and replaces any selected text.
void BillGoodsAndKeyboardWidget::onKey(int kind, const QString& label)
{
    if (!field_)
        return;
    switch (kind) {
    case kSearch:
        runSearch();
        return;
    case kDelete:
        // The selection, else the character before the cursor.
        if (field_->hasSelectedText())
            field_->del();
        else if (field_->cursorPosition() > 0)
            field_->backspace();
        return;
    default:
        // The blank key arrives here with an empty label and does nothing.
        if (!label.isEmpty())
            field_->insert(label);
    }
}

void BillGoodsAndKeyboardWidget::runSearch() { run(submit(field_ ? field_->text() : QString())); }

QCoro::Task<void> BillGoodsAndKeyboardWidget::submit(QString text)
{
    // Held until the search's goods is on the bill: a code scanned while its
    // choices are open follows it.
    const kit::ScannerKeys::Hold held = scannerKeys_->hold();
    // The task is already under way when the chips are redrawn, so they show the selection as the
    // search's first step left it; only then is the rest awaited.
    auto searching = panel_->search(std::move(text));
    showClasses();
    co_await std::move(searching);
}

// Holds scans just as submit does, so a code scanned during the tapped goods' choices waits for
// its turn.
QCoro::Task<void> BillGoodsAndKeyboardWidget::tapped(PtypeListModel record)
{
    const kit::ScannerKeys::Hold held = scannerKeys_->hold();
    co_await panel_->returnGoodsToBill(std::move(record));
}

// Takes effect from the next choice on; an empty function brings the dialog back.
void BillGoodsAndKeyboardWidget::setUnitSkuChooser(
    std::function<QCoro::Task<std::optional<PtypeListModel>>(PtypeListModel)> chooser)
{
    unitSkuChooser_ = std::move(chooser);
}

// Setting the current mode again does nothing, so the goods on show are kept.
void BillGoodsAndKeyboardWidget::setSearchByPtype(bool searchByPtype)
{
    if (searchByPtype == panel_->searchByPtype())
        return;
    panel_->setSearchByPtype(searchByPtype);
    if (field_)
        field_->clear();
    // The cell texts depend on the mode, so the records at hand are redrawn at once and not only
    // when the reset brings new ones.
    showGoods(true);
    showClasses();
    run(panel_->reset());
}

// Does nothing while the widget is hidden. Otherwise the goods and the classes are loaded side by
// side, as at the first show.
void BillGoodsAndKeyboardWidget::goodsSynced()
{
    if (!isVisible())
        return;
    if (field_)
        field_->clear();
    run(panel_->reset());
    run([](BillGoodsAndKeyboardWidget* self) -> QCoro::Task<void> {
        const QPointer<BillGoodsAndKeyboardWidget> alive(self);
        co_await self->panel_->loadClasses();
        if (alive)
            self->showClasses();
    }(this));
}

} // namespace goods
