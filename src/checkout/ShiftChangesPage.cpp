/*
 * Builds the shift handover screen and the goods sales report opened from it. The handover screen
 * holds no figures of its own: a ShiftHandover loads them and signals each change, and refresh()
 * copies its state into the labels, rings and buttons. Button presses go back to that object as
 * coroutines, two of which are kept as members to see whether one is still running. The report
 * page loads its own rows for the same shift window, fills one table with them and a second with
 * their totals, and keeps the columns of both aligned.
 */
#include "checkout/ShiftChangesPage.h"

#include "checkout/ShiftChangesModel.h"
#include "checkout/ShiftViews.h"
#include "core/Alive.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "pricing/DecimalDisplayHelper.h"
#include "settings/SpTool.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace checkout {

namespace {

// The selector names the card's object, so the white background and the rounded corners stay on
// the card and don't cascade to the labels and charts inside it.
QWidget* shiftCard(QWidget* parent)
{
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("shiftCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#shiftCard{background:white;border-radius:8px;}"));
    return card;
}

QLabel* shiftPageLabel(const QString& text, QWidget* parent, const QString& style = {})
{
    auto* l = new QLabel(text, parent);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

// A figure of the header: the value over its caption.
QLabel* shiftFigure(const QString& caption, QHBoxLayout* row, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    auto* value = shiftPageLabel(QString(), box, QStringLiteral("font-size:22px;font-weight:bold;"));
    value->setAlignment(Qt::AlignCenter);
    auto* text = shiftPageLabel(caption, box, QStringLiteral("color:#666666;"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(value);
    column->addWidget(text);
    row->addWidget(box);
    return value;
}

// The standard showDone finishes at once without showing anything. Putting the real dialog in here
// is what makes the handover wait for the cashier before it logs out.
ShiftHandoverServices tillShiftServices()
{
    ShiftHandoverServices s = ShiftHandoverServices::standard();
    s.showDone = &ShiftChangesPage::showDoneDialog;
    return s;
}

} // namespace

ShiftChangesPage::ShiftChangesPage(QWidget* parent)
    : ShiftChangesPage(tillShiftServices(), [] { return QDateTime::currentDateTime(); }, parent)
{
}

// The page is both the context and the QObject parent of the handover, so the two are destroyed
// together. Coroutines of the handover that are still suspended then must check for that when they
// resume.
ShiftChangesPage::ShiftChangesPage(ShiftHandoverServices services, std::function<QDateTime()> now, QWidget* parent)
    : kit::BaseStatefulPage({}, parent)
{
    handover_ = new ShiftHandover(this, std::move(services), std::move(now), this);
    connect(handover_, &ShiftHandover::changed, this, &ShiftChangesPage::refresh);
}

// Doesn't wait for the pushed screen: the task is dropped and the caller carries on at once.
void ShiftChangesPage::open(QWidget* from)
{
    const QWidget* context = from;
    QWidget* page = new ShiftChangesPage;
    QCoro::Task<QVariant> pushed = kit::NavigateUtil::navigateTo(context, page);
}

// The handover awaits this task, so the logout starts only after the dialog's show() has
// completed.
QCoro::Task<void> ShiftChangesPage::showDoneDialog(QObject* context, std::function<void()> reprint, bool canReprint)
{
    auto* dialog = new LoginOutDialog(std::move(reprint), canReprint);
    const QWidget* over = qobject_cast<QWidget*>(context);
    co_await dialog->show(over);
}

// A QCoro task runs at once up to its first suspension, so load() can already emit `changed`
// inside this call. refresh() copes with that when the widgets don't exist yet.
std::optional<QCoro::Task<void>> ShiftChangesPage::onInitState()
{
    // The screen shows what it has at once and fills in as the loads arrive.
    loading_.emplace(handover_->load());
    return std::nullopt;
}

// Creates the widgets once, top to bottom, and leaves the values to refresh(). The call to
// refresh() at the end is needed because signals that came before the widgets existed had no
// effect.
QWidget* ShiftChangesPage::buildLeftBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);

    // Header: who and where, then the three figures.
    auto* header = shiftCard(body);
    auto* headerRow = new QHBoxLayout(header);
    auto* who = new QWidget(header);
    auto* whoColumn = new QVBoxLayout(who);
    // There may be no store; its line then shows the caption alone.
    const auto store = settings::SpTool::getStoreInfo();
    whoColumn->addWidget(shiftPageLabel(settings::SpTool::getLoginUser().etypeName.value_or(QString()), who,
                                        QStringLiteral("font-weight:bold;")));
    whoColumn->addWidget(shiftPageLabel(QStringLiteral("门店：") + (store ? store->getFullname() : QString()), who));
    whoColumn->addWidget(
        shiftPageLabel(QStringLiteral("收银机：") + settings::SpTool::getCashierInfo().getFullname(), who));
    whoColumn->addWidget(shiftPageLabel(QStringLiteral("登录时间：") + handover_->window().startTime, who));
    headerRow->addWidget(who, 1);
    // shiftFigure() returns the value label, still empty; refresh() writes the number into it.
    billCount_ = shiftFigure(QStringLiteral("总单据数（已支付）"), headerRow, header);
    saleAmount_ = shiftFigure(QStringLiteral("总销售额（已支付）"), headerRow, header);
    drawer_ = shiftFigure(QStringLiteral("钱箱"), headerRow, header);
    column->addWidget(header);

    // Three cards: bills, takings, drawer.
    auto* cards = new QWidget(body);
    auto* cardRow = new QHBoxLayout(cards);
    // Hands back the column and the chart without adding the chart to the layout. That lets the
    // sales card put its sale and refund line between the title and the ring.
    const auto addCard = [&](const QString& title, QWidget* extra) {
        auto* card = shiftCard(cards);
        auto* c = new QVBoxLayout(card);
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(shiftPageLabel(title, card, QStringLiteral("font-weight:bold;")));
        titleRow->addStretch(1);
        if (extra)
            titleRow->addWidget(extra);
        c->addLayout(titleRow);
        auto* chart = new ShiftPieChart(card);
        cardRow->addWidget(card, 1);
        return std::pair{c, chart};
    };
    auto [countColumn, countChart] = addCard(QStringLiteral("总单据数"), nullptr);
    countColumn->addWidget(countChart, 1);
    countChart_ = countChart;

    // The href has no target of its own. It only makes the label a link, so that a click emits
    // linkActivated.
    detail_ = shiftPageLabel(QStringLiteral("<a href=\"#\">查看明细</a>"), cards);
    connect(detail_, &QLabel::linkActivated, this, [this] { QCoro::Task<void> shown = showDetail(); });
    auto [salesColumn, salesChart] = addCard(QStringLiteral("总销售额"), detail_);
    saleOut_ = shiftPageLabel(QString(), cards, QStringLiteral("color:#666666;"));
    salesColumn->addWidget(saleOut_);
    salesColumn->addWidget(salesChart, 1);
    salesChart_ = salesChart;

    auto [drawerColumn, drawerChart] = addCard(QStringLiteral("   钱箱"), nullptr);
    drawerColumn->addWidget(drawerChart, 1);
    drawerChart_ = drawerChart;
    column->addWidget(cards, 1);

    // Footer: the print switch, the handover and the report.
    auto* footer = shiftCard(body);
    auto* footerRow = new QHBoxLayout(footer);
    print_ = new QCheckBox(QStringLiteral("交接班时打印小票"), footer);
    // Connected to `clicked`, which a setChecked() from code doesn't emit. With `toggled`,
    // refresh() would call setPrintOnHandover(), which emits `changed` and so leads back to
    // refresh().
    connect(print_, &QCheckBox::clicked, this, [this](bool on) { QCoro::Task<bool> set = handover_->setPrintOnHandover(on); });
    footerRow->addWidget(print_);
    footerRow->addStretch(1);
    kit::ZeltoButtonOptions go;
    go.text = QStringLiteral("交接班");
    // A third of the screen's width: 1200 gives 400. It is worked out once, here, and doesn't
    // follow later size changes.
    go.width = kit::ScreenAdapter::screenSize(this).width() / 3;
    go.enabled = false;
    go.onPressed = [this] {
        // The kept task is unfinished until the login has ended, so further presses are ignored
        // while the dialog is open or the logout runs. The handover's own flag covers only the
        // storing of the record.
        if (!running_ || running_->isReady())
            running_.emplace(handover_->handOver());
    };
    handOver_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, go, footer);
    footerRow->addWidget(handOver_);
    // Without both loads there is nothing to hand over: a failed one is asked again.
    kit::ZeltoButtonOptions retry;
    retry.text = QStringLiteral("重新加载");
    retry.onPressed = [this] {
        // load() refuses a second run by itself, but its quick false would then replace the handle
        // of the load that is still running.
        if (!handover_->loading())
            loading_.emplace(handover_->load());
    };
    retry_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, retry, footer);
    retry_->setObjectName(QStringLiteral("shiftRetry"));
    footerRow->addWidget(retry_);
    kit::ZeltoButtonOptions report;
    report.text = QStringLiteral("商品销售报表");
    report.onPressed = [this] { QCoro::Task<void> opened = openReport(); };
    report_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, report, footer);
    footerRow->addWidget(report_);
    footerRow->addStretch(1);
    column->addWidget(footer);

    refresh();
    return body;
}

// Runs on every `changed` signal and copies the whole state, so calling it again is harmless.
// handOver_ stays null until the body is built and serves as the sign that there are widgets to
// fill.
void ShiftChangesPage::refresh()
{
    if (!handOver_)
        return;
    const ShiftChangesDto& s = handover_->statistics();
    billCount_->setText(QString::number(s.paidBillCount()));
    saleAmount_->setText(QStringLiteral("¥") + pricing::DecimalDisplayHelper::getTotalFixed(s.saleAmount()));
    drawer_->setText(QStringLiteral("¥") + s.drawerBalance().toQString());
    // An amount the reply left out is shown as a default Decimal, so both captions always have a
    // figure.
    saleOut_->setText(QStringLiteral("销售出库：") + s.saleOutAmount.value_or(core::Decimal()).toQString() +
                      QStringLiteral("    销售退款：") + s.saleRefundAmount.value_or(core::Decimal()).toQString());
    countChart_->setSlices(ShiftRules::billCountPie(s));
    // This ring is drawn from the accounts, which are computed only after the second reply. The
    // other two use the statistics and can fill in one step earlier.
    salesChart_->setSlices(ShiftRules::salesPie(handover_->accounts().linesWithAccount));
    drawerChart_->setSlices(ShiftRules::drawerPie(s), s.drawerBalance());
    // Also undoes a refused click: the box has already flipped by itself, and this sets it back to
    // the stored choice.
    print_->setChecked(handover_->printOnHandover());
    handOver_->setEnabled(handover_->loaded());
    // Hidden again as soon as a retry starts, because load() clears the failure before its first
    // signal.
    retry_->setVisible(handover_->loadFailed());
}

// Reads the texts back from the labels, so the body must have been built first.
QStringList ShiftChangesPage::headerFigures() const
{
    return {billCount_->text(), saleAmount_->text(), drawer_->text()};
}

// Without the right, mayShowDetail() has already shown the refusal, so there is nothing more to do
// here.
QCoro::Task<void> ShiftChangesPage::showDetail()
{
    if (!handover_->mayShowDetail())
        co_return;
    auto* dialog = new ProceedsAccountDetial(handover_->accounts().linesWithAccount);
    co_await dialog->show(this);
}

QCoro::Task<void> ShiftChangesPage::openReport()
{
    const QWidget* context = this;
    // The report gets its own copy of the window and so covers the same period as the figures on
    // this screen.
    QWidget* page = new ShiftSalesRecordPage(handover_->window());
    co_await kit::NavigateUtil::navigateTo(context, page);
}

// ---- the goods sales report ----

ShiftSalesRecordPage::ShiftSalesRecordPage(ShiftWindow window, QWidget* parent)
    : kit::BaseStatefulPage({}, parent)
    , window_(std::move(window))
{
}

// The task isn't kept: load() guards itself against a second run and against the page being
// closed.
std::optional<QCoro::Task<void>> ShiftSalesRecordPage::onInitState()
{
    QCoro::Task<void> first = load();
    return std::nullopt;
}

// The totals sit in a separate one-row table, so they stay in view while the goods rows scroll.
// Both tables take their column count from the same headers; showRows() and applyWidths() rely on
// that.
QWidget* ShiftSalesRecordPage::buildLeftBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(shiftPageLabel(QStringLiteral("说明：统计当前班次中的商品销售情况"), body,
                                     QStringLiteral("color:#999999;font-weight:bold;")));

    table_ = new QTableWidget(0, static_cast<int>(ShiftSaleReport::headers().size()), body);
    // This also creates the header items whose text showRows() changes later.
    table_->setHorizontalHeaderLabels(ShiftSaleReport::headers());
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setWordWrap(true);
    table_->horizontalHeader()->setSectionsClickable(true);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { QCoro::Task<void> tapped = tapHeader(column); });
    column->addWidget(table_, 1);

    totals_ = new QTableWidget(1, static_cast<int>(ShiftSaleReport::headers().size()), body);
    totals_->horizontalHeader()->hide();
    totals_->verticalHeader()->hide();
    totals_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    totals_->setSelectionMode(QAbstractItemView::NoSelection);
    // The extra 4 leaves room around the single row: if hi(50) gives 60, the table is 64 high and
    // its row 60. Change both lines together, since with the scroll bars off a taller row would be
    // cut.
    totals_->setFixedHeight(kit::ScreenAdapter::hi(50, this) + 4);
    totals_->setRowHeight(0, kit::ScreenAdapter::hi(50, this));
    totals_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totals_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(totals_);
    showTotals();
    // Sets the columns of both tables, so it has to come after the second one is created.
    applyWidths();
    return body;
}

// Fetches the rows once at a time; a call during a running load returns without doing anything.
// The page can be closed during the request, so no member may be touched after the await until
// `alive` has been checked.
QCoro::Task<void> ShiftSalesRecordPage::load()
{
    if (loading_)
        co_return;
    loading_ = true;
    const core::Alive alive(this);
    const core::Json body = ShiftBodies::saleRecord(window_, ShiftOwner::current());
    auto rows = co_await ShiftChangesModel::getShiftChangesSaleRecord(this, body);
    if (!alive)
        co_return;
    loading_ = false;
    // A failed load keeps nothing; the next header tap asks again. An empty
    // answer asks again too.
    if (!rows || rows.value().empty()) {
        report_.clear();
        showRows();
        co_return;
    }
    // Must come before the next line, which moves the rows away. Failed and empty answers return
    // earlier and leave the totals as they were.
    sum_.add(rows.value());
    report_.setRows(std::move(rows.value()));
    showRows();
    showTotals();
}

// The report decides first whether the column counts; if not, nothing changes. With rows present
// they are only shown again, without a request. Without rows the tap starts a load, which updates
// the table itself.
QCoro::Task<void> ShiftSalesRecordPage::tapHeader(int column)
{
    if (!report_.tapHeader(column))
        co_return;
    if (!report_.loaded()) {
        co_await load();
        co_return;
    }
    showRows();
}

// Rewrites the whole table from the report, so it serves after a load, a new sort and a clear
// alike. With no rows the body becomes empty but the header marks are still updated.
void ShiftSalesRecordPage::showRows()
{
    if (!table_)
        return;
    table_->setRowCount(static_cast<int>(report_.rows().size()));
    for (int r = 0; r < table_->rowCount(); ++r) {
        const QStringList cells = report_.cells(report_.rows()[static_cast<std::size_t>(r)]);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // calls don't pile up items.
            table_->setItem(r, c, item);
        }
    }
    // Has to follow the filling: names may wrap, and the height depends on the text in the cells.
    table_->resizeRowsToContents();
    // The sort mark on the sort column only, turned for descending.
    for (int c = 0; c < ShiftSaleReport::headers().size(); ++c) {
        // Starts from the plain header text each time, so the mark of the previous sort column
        // disappears and marks never add up.
        QString text = ShiftSaleReport::headers()[c];
        if (text == report_.sortColumn())
            text += report_.ascending() ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        table_->horizontalHeaderItem(c)->setText(text);
    }
}

void ShiftSalesRecordPage::showTotals()
{
    if (!totals_)
        return;
    const QStringList cells = sum_.cells();
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        totals_->setItem(0, c, item);
    }
}

// Shares the visible width by weight. With a width of 401 and weights 2, 1 and 1 the columns get
// 200, 100 and 100: fractions are cut off, so rounding never makes the columns wider than the
// space.
void ShiftSalesRecordPage::applyWidths()
{
    if (!table_)
        return;
    const auto& weights = ShiftSaleReport::columnWidths();
    double all = 0;
    for (double w : weights)
        all += w;
    // The lower bound of 200 keeps the columns usable while the table is still very narrow, for
    // instance before it has been laid out.
    const int width = std::max(200, table_->viewport()->width());
    for (std::size_t c = 0; c < weights.size(); ++c) {
        const int w = static_cast<int>(width * weights[c] / all);
        table_->setColumnWidth(static_cast<int>(c), w);
        totals_->setColumnWidth(static_cast<int>(c), w);
    }
}

// Can arrive before the body exists; applyWidths() then returns at once.
void ShiftSalesRecordPage::resizeEvent(QResizeEvent* event)
{
    kit::BaseStatefulPage::resizeEvent(event);
    applyWidths();
}

} // namespace checkout
