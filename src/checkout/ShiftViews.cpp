/*
 * Builds the widgets for a shift's end: a ring chart of takings with its legend, a scrolling table
 * of receipts, and the dialog shown once the handover is done. Figures and their wording come from
 * ShiftRules; the code here only lays them out. The chart is filled again by each setSlices call,
 * while the two dialogs create their widgets in buildContent, so the row texts and button pointers
 * they expose are empty or null until that has run.
 */
#include "checkout/ShiftViews.h"

#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollArea>
#include <QVBoxLayout>

namespace checkout {

namespace {

// With no style given the label keeps what it inherits from its parents' style sheets. The parent
// owns the label, so callers need not delete it.
QLabel* shiftViewLabel(const QString& text, QWidget* parent, const QString& style = {})
{
    auto* l = new QLabel(text, parent);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

QWidget* shiftDivider(QWidget* parent)
{
    auto* d = new QWidget(parent);
    d->setFixedHeight(1);
    d->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
    return d;
}

} // namespace

// ---- the takings chart ----

ShiftPieChart::ShiftPieChart(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    // The chart and the centre label share one grid cell. The label is created after the view, so
    // it is stacked on top and its text shows in the hole of the ring.
    auto* chartArea = new QWidget(this);
    auto* stack = new QGridLayout(chartArea);
    stack->setContentsMargins(0, 0, 0, 0);
    series_ = new QPieSeries;
    series_->setPieSize(0.9);
    // Ownership runs down a chain: the chart takes the series and the view takes the chart, so
    // series_ stays valid as long as the view and must not be deleted here.
    auto* chart = new QChart;
    chart->addSeries(series_);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    auto* view = new QChartView(chart, chartArea);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(160, 160);
    view->setStyleSheet(QStringLiteral("background:transparent;"));
    view->setAttribute(Qt::WA_TransparentForMouseEvents); // touching the chart does nothing
    centre_ = shiftViewLabel(QString(), chartArea, QStringLiteral("font-weight:bold;"));
    centre_->setAlignment(Qt::AlignCenter);
    centre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(view, 0, 0);
    stack->addWidget(centre_, 0, 0, Qt::AlignCenter);
    row->addWidget(chartArea, 1);

    auto* legendArea = new QWidget(this);
    legend_ = new QVBoxLayout(legendArea);
    legend_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(legendArea, 1);
    // Has to come last: setSlices uses series_, centre_ and legend_ without checking them. It
    // gives the new chart its empty state.
    setSlices({});
}

void ShiftPieChart::setSlices(std::vector<PieSlice> slices, std::optional<core::Decimal> total)
{
    // clear() also deletes the old slices, so a QPieSlice pointer taken from series() must not be
    // kept across calls.
    series_->clear();
    // The ring is drawn from the sections ShiftRules::ring derives, while the legend below walks
    // the slices themselves. A change to one does not alter the other.
    const auto ring = ShiftRules::ring(slices);
    for (const RingSection& section : ring) {
        auto* slice = series_->append(QString(), section.value.toDouble());
        slice->setColor(section.colour);
        slice->setBorderWidth(0);
        slice->setBorderColor(section.colour);
    }
    // A ring 15 units thick; the hole takes the rest.
    const double size = std::max(40.0, static_cast<double>(std::min(width() / 2, height())));
    // Pie and hole sizes are fractions of the plot area, and the pie takes 0.9 of it. The
    // thickness counts twice because it lies on both sides of the hole: if w(15) gives 15 and size
    // is 300, the hole is 0.9 - 30/300 = 0.8. At the smallest size, 40, the sum gives 0.15 and the
    // clamp lifts it to 0.3. The upper bound of 0.85 stays below 0.9, so some ring always remains.
    series_->setHoleSize(std::clamp(0.9 - 2 * kit::ScreenAdapter::w(15, this) / size, 0.3, 0.85));
    centre_->setText(ShiftRules::centreText(slices, total));

    // takeAt hands over the layout item but not its widget, so both are deleted. The stretches at
    // either end have no widget, and deleting null does nothing.
    while (QLayoutItem* item = legend_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    legendTexts_.clear();
    // This stretch and the one after the loop keep the rows vertically centred however many there
    // are.
    legend_->addStretch(1);
    for (const PieSlice& s : slices) {
        // Created without a parent; addWidget below hands the line to the legend area.
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* box = new QWidget(line);
        box->setFixedSize(kit::ScreenAdapter::wi(14, this), kit::ScreenAdapter::wi(8, this));
        box->setStyleSheet(QStringLiteral("background:%1;").arg(s.colour.name()));
        auto* name = shiftViewLabel(s.title, line);
        auto* value = shiftViewLabel(ShiftRules::plainText(s.value), line);
        row->addWidget(box);
        row->addWidget(name, 3);
        row->addWidget(value, 2);
        legend_->addWidget(line);
        // Reads the value back from the label, so legendTexts reports exactly what the row
        // displays.
        legendTexts_ << s.title + QLatin1Char(' ') + value->text();
    }
    legend_->addStretch(1);
}

QString ShiftPieChart::centreText() const { return centre_->text(); }

QStringList ShiftPieChart::legendTexts() const { return legendTexts_; }

// ---- receipts by account ----

ProceedsAccountDetial::ProceedsAccountDetial(std::vector<AccountBalanceItem> lines, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , lines_(std::move(lines))
{
}

// The heading sits outside the scroll area and stays in view while the rows move. Its amount and
// bill columns use the same widths, 250 and 300 scaled, as those of the rows; change them together
// or the columns no longer line up.
QWidget* ProceedsAccountDetial::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 0, 24, 12);

    auto* head = new QWidget(content);
    auto* headRow = new QHBoxLayout(head);
    headRow->addWidget(shiftViewLabel(QStringLiteral("支付方式"), head), 1);
    auto* amount = shiftViewLabel(QStringLiteral("金额"), head);
    amount->setFixedWidth(kit::ScreenAdapter::wi(250, this));
    headRow->addWidget(amount);
    auto* bill = shiftViewLabel(QStringLiteral("单据编号"), head);
    bill->setFixedWidth(kit::ScreenAdapter::wi(300, this));
    headRow->addWidget(bill);
    column->addWidget(head);
    column->addWidget(shiftDivider(content));

    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    // Emptied first so that building the content again does not list the rows twice.
    rows_.clear();
    // A missing account name or bill number becomes an empty cell, so each line still yields three
    // texts.
    for (const AccountBalanceItem& line : lines_) {
        const QStringList texts = {line.atypeFullname.value_or(QString()), ShiftRules::receiptAmount(line.total),
                                   line.billNumber.value_or(QString())};
        rows_.push_back(texts);
        auto* r = new QWidget(list);
        auto* row = new QHBoxLayout(r);
        row->addWidget(shiftViewLabel(texts[0], r), 1);
        auto* a = shiftViewLabel(texts[1], r, QStringLiteral("color:#FF4141;"));
        a->setFixedWidth(kit::ScreenAdapter::wi(250, this));
        row->addWidget(a);
        auto* b = shiftViewLabel(texts[2], r);
        b->setFixedWidth(kit::ScreenAdapter::wi(300, this));
        row->addWidget(b);
        rows->addWidget(r);
        rows->addWidget(shiftDivider(list));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return content;
}

// ---- after the handover ----

LoginOutDialog::LoginOutDialog(std::function<void()> reprint, bool canReprint, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , onReprint_(std::move(reprint))
    , canReprint_(canReprint)
{
}

// Without the right to reprint, the button is still shown but disabled.
QWidget* LoginOutDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* done = shiftViewLabel(QStringLiteral("交接班已完成"), content);
    done->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(done);
    column->addStretch(1);

    auto* buttons = new QWidget(content);
    auto* row = new QHBoxLayout(buttons);
    row->addStretch(1);
    kit::ZeltoButtonOptions reprint;
    reprint.text = QStringLiteral("补打交接小票");
    reprint.enabled = canReprint_;
    // The dialog stays open: reprints may be repeated before leaving.
    reprint.onPressed = [this] {
        // Calling an empty std::function would throw, so a dialog made without a callback ignores
        // the press.
        if (onReprint_)
            onReprint_();
    };
    reprint_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, reprint, buttons);
    row->addWidget(reprint_);
    kit::ZeltoButtonOptions exit;
    exit.text = QStringLiteral("退出系统");
    // Gives the same result as the dialog's own close button, so the caller need not tell the two
    // apart.
    exit.onPressed = [this] { closeDialog(true); };
    exit_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, exit, buttons);
    row->addWidget(exit_);
    row->addStretch(1);
    column->addWidget(buttons);
    column->addStretch(1);
    return content;
}

} // namespace checkout
