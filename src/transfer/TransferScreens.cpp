/*
 * Builds the transfer management screen along with its detail pane, its receipt dialog and its
 * column drawer. A change reported by the filter controller loads page 1; the accepted answer
 * redraws the list and selects the first row, and selecting a row loads that bill into the detail
 * pane. Receiving opens a dialog that edits its own TenderReceipt and closes with the request as
 * JSON text, which the pane parses and passes to its TenderDetail. A change reported by that
 * detail starts the list again at page 1. The awaiting methods check that their widget still
 * exists before touching it again.
 */
#include "transfer/TransferScreens.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/SelectDialogs.h"
#include "model/calls/BillModelOther.h"
#include "transfer/StoredSettings.h"
#include "transfer/TransferParts.h"
#include "transfer/TransferUi.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace transfer {

using core::Decimal;

// ---------------------------------------------------------------- drawer

ColumnConfigDrawer::ColumnConfigDrawer(Type type, QWidget* parent)
    : QWidget(parent), type_(type), receipt_(TenderManageConfig::stored()), ship_(TransferAndAllocateConfig::stored())
{
    setMinimumWidth(400);
    setStyleSheet(QStringLiteral("background:white;"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("选择列表中显示的字段")));
    const ColumnMap& map = type_ == Type::receive ? receipt_.columnConfig : ship_.columnConfig;
    for (const auto& [key, on] : map) {
        // A stored key that names no known column is skipped before the count, so rows_ counts
        // just the rows on display.
        const auto column = columnOfKey(key);
        if (!column)
            continue;
        ++rows_;
        const QString title = columnTitle(int(*column));
        if (isFixedColumn(type_, key)) {
            auto* fixed = new QLabel(QStringLiteral("✔ ") + title);
            col->addWidget(fixed);
            continue;
        }
        auto* box = new QCheckBox(title);
        // Set before the signal is connected, so building the drawer does not save the
        // configuration.
        box->setChecked(on);
        // A plain local for the lambda to copy: a structured binding cannot be captured before
        // C++20.
        const QString k = key;
        connect(box, &QCheckBox::toggled, this, [this, k](bool checked) {
            if (type_ == Type::receive) {
                receipt_.setFlag(k, checked);
                receipt_.save().then([](bool) {});
            } else {
                ship_.setFlag(k, checked);
                ship_.save().then([](bool) {});
            }
        });
        switches_[key] = box;
        col->addWidget(box);
    }
    col->addStretch();
}

QCheckBox* ColumnConfigDrawer::switchOf(const QString& key) const
{
    const auto it = switches_.find(key);
    return it == switches_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- receipt

TenderConfirmDialog::TenderConfirmDialog(model::GoodsBillDto bill, std::function<void()> openColumnConfig)
    : receipt_(std::move(bill), storedOr(&settings::SpTool::getSystemConfig).sysIndustryEnabledStrictSerialNumber),
      openColumnConfig_(std::move(openColumnConfig)), config_(TenderManageConfig::stored())
{
    // Rights are read once, at construction, and one that is not given counts as refused: the
    // title then lacks the settings button, or the bottom row the auto-print box.
    const auto rights = transferRights();
    columnRight_ = rights.shopsaletenderManagecolumnConfig.value_or(false);
    autoPrintRight_ = rights.shopsaletenderManageautoPrint.value_or(false);
}

// The inverse of confirm(): the variant carries the request as JSON text. An invalid variant means
// the dialog ended without a request, which gives nullopt, not an empty request.
std::optional<core::Json> TenderConfirmDialog::resultOf(const QVariant& v)
{
    if (!v.isValid())
        return std::nullopt;
    return core::parseJson(v.toString().toUtf8());
}

QWidget* TenderConfirmDialog::buildTitle()
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    auto* t = new QLabel(title());
    t->setStyleSheet(QStringLiteral("font-weight:bold;"));
    h->addWidget(t);
    h->addStretch();
    if (columnRight_)
        h->addWidget(columnSettingsButton(this, openColumnConfig_));
    return row;
}

// Builds the widget for one line and column. For the quantity and serial columns it also records
// the widget under the line's index, so fields_ and serialCells_ must already be sized to the
// receipt.
QWidget* TenderConfirmDialog::cellOf(std::size_t line, ColumnType column)
{
    const auto& l = receipt_.bill().outDetail[line];
    switch (column) {
    case ColumnType::shouldReceiveQty:
        return tableCell(l.unitQty.stripped().toQString());
    case ColumnType::uncomplateQty:
        return tableCell(TenderReceipt::pendingQty(l).stripped().toQString());
    case ColumnType::actualQty: {
        auto* field = makeQuantityField(receipt_.quantityText(line));
        field->setEnabled(receipt_.editable(line));
        // textEdited fires for typing but not for setText, so text written by code does not come
        // back through typeQty.
        connect(field, &QLineEdit::textEdited, this, [this, field, line](const QString& text) {
            const auto settled = receipt_.typeQty(line, text);
            showSettledQty(this, field, settled.text, settled.toast);
        });
        fields_[line] = field;
        return field;
    }
    case ColumnType::sn: {
        auto* label = tableCell(QString());
        // Recorded whether or not the label ends up inside a button, so chooseSerials can rewrite
        // the text in either case. The cell starts empty.
        serialCells_[line] = label;
        if (l.snenabled != 0) {
            auto* button = new QPushButton;
            button->setFlat(true);
            auto* h = new QHBoxLayout(button);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(label);
            connect(button, &QPushButton::clicked, this, [this, line] { chooseSerials(line).then([] {}); });
            return button;
        }
        return label;
    }
    default:
        return tableCell(lineColumnText(l, column));
    }
}

QWidget* TenderConfirmDialog::buildContent()
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    const auto columns = config_.shownColumns();
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        grid->addWidget(tableCell(columnTitle(int(columns[c]))), 0, int(c));
        grid->setColumnStretch(int(c), 1);
    }
    // Must come before the cells are built, because cellOf writes by index. An entry stays null
    // when its column is switched off, which is why chooseSerials tests both before use.
    fields_.assign(receipt_.size(), nullptr);
    serialCells_.assign(receipt_.size(), nullptr);
    for (std::size_t i = 0; i < receipt_.size(); ++i)
        for (std::size_t c = 0; c < columns.size(); ++c)
            grid->addWidget(cellOf(i, columns[c]), int(i) + 1, int(c));
    // Row 0 holds the headings and line i sits in row i + 1, so the row after the last line takes
    // the spare height. With 3 lines the data fills rows 1 to 3 and row 4 stretches.
    grid->setRowStretch(int(receipt_.size()) + 1, 1);
    col->addWidget(scrolled(table), 1);

    QHBoxLayout* bottom = confirmCancelRow(this, [this] { confirm(); });
    if (autoPrintRight_) {
        autoPrint_ = new QCheckBox(QStringLiteral("确认后自动打印单据"));
        // Checked before connecting, so showing the stored choice does not write it back.
        autoPrint_->setChecked(config_.autoPrint);
        connect(autoPrint_, &QCheckBox::toggled, this, [this](bool on) {
            // Kept at once, whatever the dialog ends with.
            config_.autoPrint = on;
            config_.save().then([](bool) {});
        });
        bottom->insertWidget(1, autoPrint_); // after the stretch, before "确认"
    }
    col->addLayout(bottom);
    return w;
}

// Null for a line out of range, for a table without the quantity column, and before buildContent
// has run.
QLineEdit* TenderConfirmDialog::quantityField(std::size_t line) const
{
    return line < fields_.size() ? fields_[line] : nullptr;
}

// With no request to send, the toast appears and the dialog stays open, so the quantities typed so
// far are kept.
void TenderConfirmDialog::confirm()
{
    const auto request = receipt_.request();
    if (!request) {
        kit::ZeltoToast::show(this, kNothingReceived);
        return;
    }
    closeDialog(QString::fromUtf8(core::dumpJson(*request)));
}

QCoro::Task<void> TenderConfirmDialog::chooseSerials(std::size_t line)
{
    if (line >= receipt_.size())
        co_return;
    // The dialog may be destroyed while the choice is open; after the await, members may be used
    // only once this has been tested.
    const core::Alive alive(this);
    // A snapshot shared by the entries and the result: the choice comes back as positions, and
    // these are looked up in the same list that was shown.
    const auto offered = receipt_.offeredSerials(line);
    const auto chosen = receipt_.chosenSerials(line);
    auto* dialog = new kit::MultiSelectDialog(QStringLiteral("序列号选择"), [offered, chosen]() -> QCoro::Task<std::vector<kit::MultiSelectEntry>> {
        std::vector<kit::MultiSelectEntry> entries;
        for (const auto& sn : offered) {
            // Serials are matched by snno, so the ones already chosen for this line open ticked.
            const bool ticked = std::any_of(chosen.begin(), chosen.end(), [&](const auto& c) { return c.snno == sn.snno; });
            entries.push_back({sn.snno.value_or(QString()), true, ticked});
        }
        co_return entries;
    });
    const QVariant result = co_await dialog->show(this);
    if (!alive || !result.isValid())
        co_return;
    std::vector<model::PtypeSerialNoDto> picked;
    // Positions outside the offered list are dropped. A valid result without positions still goes
    // on, with an empty pick, unlike an invalid one, which returned above.
    for (int index : result.value<QList<int>>())
        if (index >= 0 && std::size_t(index) < offered.size())
            picked.push_back(offered[std::size_t(index)]);
    // A non-empty string is the receipt's refusal; both cells are then left as they were.
    if (const QString refusal = receipt_.chooseSerials(line, std::move(picked)); !refusal.isEmpty()) {
        kit::ZeltoToast::show(this, refusal);
        co_return;
    }
    // Both cells are read back from the receipt rather than from the pick, so they show what it
    // holds after the choice.
    if (fields_[line])
        fields_[line]->setText(receipt_.quantityText(line));
    if (serialCells_[line])
        serialCells_[line]->setText(serialsText(receipt_.chosenSerials(line)));
}

// ---------------------------------------------------------------- detail

TenderDetailPages::TenderDetailPages(std::function<void()> openColumnConfig, QWidget* parent)
    : BillGoodsPane(parent), detail_(std::make_unique<TenderDetail>()), openColumnConfig_(std::move(openColumnConfig))
{
    detail_->toastError = [this](const QString& t) { kit::ZeltoToast::showError(this, t); };
    QHBoxLayout* buttons = buttonRow();
    buttons->addStretch();
    receive_ = filledButton(QStringLiteral("确认入库"));
    connect(receive_, &QPushButton::clicked, this, [this] { receive().then([] {}); });
    print_ = outlinedButton(QStringLiteral("打印"));
    connect(print_, &QPushButton::clicked, this, [this] {
        // printBill is an optional callback; without one the click does nothing.
        if (detail_->printBill)
            detail_->printBill(detail_->bill());
    });
    buttons->addWidget(receive_);
    buttons->addWidget(print_);
    // Connected after both buttons exist, since redraw() uses them. The direct call that follows
    // sets the pane up before the first signal arrives.
    connect(detail_.get(), &TenderDetail::billChanged, this, [this] { redraw(); });
    redraw();
}

// The buttons are set on both paths, so a button shown for the previous bill does not linger when
// the pane turns empty or the next bill does not allow it.
void TenderDetailPages::redraw()
{
    if (detail_->isEmpty())
        showNothing();
    else
        showBill(detail_->bill(), detail_->shownLines());
    receive_->setVisible(detail_->enableReceive());
    print_->setVisible(detail_->mayPrint());
}

QCoro::Task<void> TenderDetailPages::receive()
{
    // Tested here as well as through the button's visibility, because receive() is public and can
    // be called without a click.
    if (!detail_->enableReceive())
        co_return;
    const core::Alive alive(this);
    auto* dialog = new TenderConfirmDialog(detail_->bill(), openColumnConfig_);
    const QVariant result = co_await dialog->show(this);
    if (!alive)
        co_return;
    // A dialog closed without a request ends here and nothing is confirmed.
    if (const auto request = TenderConfirmDialog::resultOf(result))
        co_await detail_->confirm(*request);
}

// ---------------------------------------------------------------- management

TenderManagePages::TenderManagePages(std::function<QDateTime()> now)
    : kit::BaseStatefulPage(kit::PageOptions{3.0, true, true}),
      filter_(std::make_unique<TransferFilterController>(std::move(now)))
{
    connect(filter_.get(), &TransferFilterController::changed, this, [this] { loadPage(1).then([] {}); });
}

void TenderManagePages::open(QWidget* from)
{
    const QWidget* context = from;
    QWidget* page = new TenderManagePages;
    kit::NavigateUtil::navigateTo(context, page).then([](const QVariant&) {});
}

std::optional<QCoro::Task<void>> TenderManagePages::onInitState()
{
    // A zero timer runs the load from the event loop, after this call has returned. With this as
    // its context, the timer is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { loadPage(1).then([] {}); });
    return std::nullopt;
}

QWidget* TenderManagePages::buildTopBody()
{
    auto* bar = new ManageFilterBar([this] { return filter_->latestEnd(); }, [this] { query(); });
    range_ = bar->range();
    // Filled before rangeChanged is connected, so the initial times are not handed back to the
    // controller.
    range_->setTexts(filter_->startTime(), filter_->endTime());
    connect(range_, &kit::FilterTimeRange::rangeChanged, this, [this] {
        // The range's own checks have passed; the controller keeps the same.
        const auto start = kit::FilterRangeRule::read(range_->startText());
        const auto end = kit::FilterRangeRule::read(range_->endText());
        // Each end is taken on its own: one that cannot be read leaves the controller's value for
        // that end unchanged.
        if (start)
            filter_->setStartTime(*start);
        if (end)
            filter_->setEndTime(*end);
    });
    bar->addFilter(new QLabel(QStringLiteral("调拨单据类型:")));
    type_ = new QComboBox;
    type_->addItems({kOut, kIn});
    bar->addFilter(type_);
    bar->addFilter(new QLabel(QStringLiteral("单据状态:")));
    state_ = new QComboBox;
    // Filled before the state signal is connected, so the initial choice is not reported as a
    // change.
    state_->addItems(stateChoices(filter_->transferType()));
    bar->addFilter(state_);
    connect(type_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        // clear() and addItems() both change the current text. Unblocked, they would report states
        // to the controller while it still holds the old type; blocked, it hears just the new
        // type.
        const QSignalBlocker block(state_);
        state_->clear();
        state_->addItems(stateChoices(t));
        filter_->setTransferType(t);
    });
    connect(state_, &QComboBox::currentTextChanged, this, [this](const QString& s) {
        // A combo box without a current item reports an empty text, which is not a state to filter
        // by.
        if (!s.isEmpty())
            filter_->setPostState(s);
    });
    number_ = bar->numberField();
    return bar;
}

void TenderManagePages::query()
{
    if (number_)
        number_->clearFocus();
    filter_->query(number_ ? number_->text() : QString());
    // Written back from the controller after the query, so the bar shows the times the controller
    // actually holds.
    if (range_)
        range_->setTexts(filter_->startTime(), filter_->endTime());
}

QWidget* TenderManagePages::buildLeftBody()
{
    list_ = new BillListColumn([this] { loadPage(pages_.nextPage()).then([] {}); });
    // list_ must be set first, because redrawList() returns at once without it. Rows already in
    // pages_ show up here.
    redrawList();
    return list_;
}

QWidget* TenderManagePages::buildRightBody()
{
    detail_ = new TenderDetailPages([this] { openEndDrawer(); });
    // Starting again at page 1 also moves the selection to the first bill, even if another one was
    // chosen.
    detail_->detail().onChanged = [this] { loadPage(1).then([] {}); };
    return detail_;
}

// Page 1 replaces the rows and selects the first; a later page is appended and leaves the
// selection and the detail alone. After 20 bills on page 1, nextPage() is 2 and its bills follow
// as rows 20 onwards. A failed load leaves nextPage() unchanged, so loading more asks for the same
// page again.
QCoro::Task<void> TenderManagePages::loadPage(long long pageIndex)
{
    const core::Json query = filter_->request(pageIndex, storeWarehouse());
    auto reply = model::BillModelOther::orderBillAllList(this, query);
    auto loading = pages_.load(this, pageIndex, std::move(reply));
    if (!co_await std::move(loading))
        co_return; // failed, overtaken, or the screen has gone
    redrawList();
    if (pageIndex == 1)
        select(0);
}

void TenderManagePages::select(int index)
{
    selected_ = index;
    redrawList();
    if (!detail_)
        return;
    const auto& rows = pages_.rows();
    // An empty page 1 still leads to select(0); with no row 0 the detail is loaded with nullopt
    // instead of a code.
    const bool valid = index >= 0 && std::size_t(index) < rows.size();
    detail_->detail().load(valid ? std::optional<QString>(rows[std::size_t(index)].vchcode) : std::nullopt).then([] {});
}

void TenderManagePages::redrawList()
{
    if (!list_)
        return;
    const auto& rows = pages_.rows();
    std::vector<ListedBill> shown;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        // postState is raw JSON; anything but an integer, null included, counts as 0 instead of
        // being converted.
        const long long state = r.postState.is_number_integer() ? r.postState.get<long long>() : 0;
        const int index = int(i);
        // The tap captures the row's position, not a reference to the row, since loading page 1
        // clears the vector behind it.
        shown.push_back({r.billNumber.value_or(QString()), r.billDate.value_or(QString()), rowStateText(state),
                         index == selected_, [this, index] { select(index); }});
    }
    list_->setRows(shown, pages_.hasMore());
}

} // namespace transfer
