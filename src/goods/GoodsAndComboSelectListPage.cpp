/*
 * Runs a dialog that searches goods and combos page by page and hands the tapped record back to
 * select. buildContent lays out the search, the titles and an empty list, and the first showEvent
 * queues refresh. refresh and loadMore wait for paging_, then showPage passes the new row count to
 * the list, which gets its rows from buildListItem. paging_.searchResults is the shared state:
 * rows are looked up there by index, both when they are built and when they are tapped.
 */
#include "goods/GoodsAndComboSelectListPage.h"

#include "core/Alive.h"
#include "goods/GoodsChoiceTexts.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/lists/ZeltoList.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "kit/widgets/WeightedRow.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace goods {

using kit::ScreenAdapter;
using model::PtypeListModel;

namespace {

// Makes one text label of a row. The Ignored horizontal policy keeps a long name from widening its
// column, so the flex weights alone decide the widths and the columns line up from row to row.
QLabel* cell(const QString& text, Qt::Alignment align, bool bold = false, const QString& color = QStringLiteral("#333333"),
             double size = 22)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    // Qt accepts only pixel sizes above 0, so a very small scale is held at 1.
    f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(size))));
    f.setBold(bold);
    label->setFont(f);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The name line: a combo has its badge; other goods their property text
// behind a blank.
QWidget* nameLine(const PtypeListModel& record)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenAdapter::wi(4));
    if (record.comboRow) {
        auto* badge = cell(QStringLiteral("套"), Qt::AlignCenter, false, QStringLiteral("#8B5CF6"), 16);
        badge->setObjectName(QStringLiteral("comboBadge"));
        badge->setFixedSize(ScreenAdapter::wi(28), ScreenAdapter::wi(28));
        // This replaces the style sheet set by cell, which is why the colour is given again beside
        // the border.
        badge->setStyleSheet(QStringLiteral("color: #8B5CF6; border: 2px solid #8B5CF6; border-radius: 4px;"));
        row->addWidget(badge);
        row->addWidget(cell(record.fullname, Qt::AlignLeft), 1);
    } else {
        row->addWidget(cell(record.fullname + QLatin1Char(' ') + GoodsChoiceTexts::properties(record), Qt::AlignLeft), 1);
    }
    return line;
}

} // namespace

// openStock_ is read once and stays const, because titles, weights, texts and cells each add the
// stock column by it and must agree on the number of columns for as long as the page lives.
GoodsAndComboSelectListPage::GoodsAndComboSelectListPage(QWidget* parent)
    : kit::BaseGoodsDialog(parent)
    , paging_(this)
    , openStock_(settings::SpTool::getSetting().openStock)
{
    setObjectName(QStringLiteral("GoodsAndComboSelectListPage"));
    titleDivider = makeDivider();
}

QCoro::Task<std::optional<PtypeListModel>> GoodsAndComboSelectListPage::select(const QWidget* context)
{
    auto* page = new GoodsAndComboSelectListPage;
    // Waits until the dialog closes. After that only the returned value is read, not the page
    // itself.
    const QVariant result = co_await page->show(context);
    // Closing without a choice leaves a value that holds no record, which becomes nullopt.
    if (!result.canConvert<PtypeListModel>())
        co_return std::nullopt;
    co_return result.value<PtypeListModel>();
}

double GoodsAndComboSelectListPage::dialogWidth() const { return ScreenAdapter::w(1200); }
double GoodsAndComboSelectListPage::dialogHeight() const { return ScreenAdapter::h(900); }

QStringList GoodsAndComboSelectListPage::listTitles() const
{
    QStringList titles{QStringLiteral("编号/名称"), QStringLiteral("条码"), QStringLiteral("单位"), QStringLiteral("单价")};
    if (openStock_)
        titles << QStringLiteral("库存");
    return titles;
}

std::vector<int> GoodsAndComboSelectListPage::listColumnFlex() const
{
    // One weight per title, in the same order: they add up to 9, or to 11 with the stock column.
    // The rows use the same weights.
    std::vector<int> flex{4, 2, 1, 2};
    if (openStock_)
        flex.push_back(2);
    return flex;
}

QMargins GoodsAndComboSelectListPage::listPadding() const
{
    return QMargins(ScreenAdapter::wi(40), 0, ScreenAdapter::wi(48), 0);
}

QStringList GoodsAndComboSelectListPage::rowTexts(int index) const
{
    // at() throws for an index outside the results, so callers must pass one below itemCount().
    const PtypeListModel& r = paging_.searchResults.at(size_t(index));
    // The first text holds two lines, the code and then the name; a combo's name goes without
    // property text.
    QStringList texts{r.usercode.value_or(QString()) + QLatin1Char('\n') +
                          (r.comboRow ? r.fullname : r.fullname + QLatin1Char(' ') + GoodsChoiceTexts::properties(r)),
                      r.fullbarcode, GoodsChoiceTexts::unitOrDash(r), GoodsChoiceTexts::price(r)};
    if (openStock_)
        texts << GoodsChoiceTexts::stock(r);
    return texts;
}

QWidget* GoodsAndComboSelectListPage::buildListItem(int index)
{
    const PtypeListModel& r = paging_.searchResults.at(size_t(index));
    const QStringList texts = rowTexts(index);
    // The first column is built from widgets, since the name line may need a badge. That is why
    // texts[0] is not used below and the other cells start at texts[1].
    auto* first = new QWidget;
    auto* lines = new QVBoxLayout(first);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(cell(r.usercode.value_or(QString()), Qt::AlignLeft, true));
    lines->addWidget(nameLine(r));
    std::vector<QWidget*> cells{first, cell(texts[1], Qt::AlignLeft, true), cell(texts[2], Qt::AlignRight),
                                cell(texts[3], Qt::AlignRight, true, QStringLiteral("#FF2626"), 24)};
    // texts[4] exists only when openStock_ is set, so this condition must match the one in
    // rowTexts.
    if (openStock_)
        cells.push_back(cell(texts[4], Qt::AlignRight));
    std::vector<kit::ColumnWidth> widths;
    for (int f : listColumnFlex())
        widths.push_back(kit::ColumnWidth::flex(f));
    // The handler keeps the index, not the record: the record is looked up at the time of the tap,
    // and chooseRow checks the range again.
    auto* item = new kit::TapArea([this, index] { chooseRow(index); });
    item->setObjectName(QStringLiteral("goodsRow"));
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new kit::WeightedRow(cells, widths);
    row->setPadding(listPadding());
    // The row covers the tap area, so it must let mouse events through for the press to reach the
    // item.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(row, 1);
    column->addWidget(makeDivider());
    item->setFixedHeight(ScreenAdapter::hi(110));
    return item;
}

QWidget* GoodsAndComboSelectListPage::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSearch());
    // The alignment follows the position of the labels: with five titles, 0 and 1 go left and 2 to
    // 4 go right, as in the cells of a row.
    if (QWidget* titles = buildListTitleRow()) {
        // The first two titles at the start, the others at the end.
        const auto labels = titles->findChildren<QLabel*>();
        for (int i = 0; i < labels.size(); ++i)
            labels[i]->setAlignment((i < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        column->addWidget(titles);
    }
    kit::ZeltoListOptions o;
    o.itemBuilder = [this](int index) { return buildListItem(index); };
    o.onRefresh = [this]() -> QCoro::Task<void> { co_await refresh(); };
    o.onLoadMore = [this]() -> QCoro::Task<void> { co_await loadMore(); };
    // Nothing has been loaded yet, so the list starts with 0 rows and must not ask for more;
    // showPage sets the real value once a page is in.
    o.hasMore = false;
    list_ = new kit::ZeltoList(0, o);
    list_->setObjectName(QStringLiteral("goodsList"));
    column->addWidget(list_, 1);
    return content;
}

void GoodsAndComboSelectListPage::showEvent(QShowEvent* event)
{
    kit::BaseGoodsDialog::showEvent(event);
    // A widget can be shown more than once, and a later show must not throw away the rows already
    // loaded.
    if (started_)
        return;
    started_ = true;
    // The first page after the first frame.
    QTimer::singleShot(0, this, [this] { refresh().then([] {}); });
}

void GoodsAndComboSelectListPage::showPage(bool replaced)
{
    // Before buildContent has run, or once the list is destroyed, the QPointer is null and there
    // is nothing to update.
    if (!list_)
        return;
    list_->setItemCount(itemCount(), replaced);
    list_->setHasMore(paging_.canLoadMore());
}

QCoro::Task<void> GoodsAndComboSelectListPage::refresh()
{
    // The dialog may be closed and deleted while the search runs. The guard is therefore taken
    // before the wait and tested before any member is used again.
    const core::Alive alive(this);
    const bool applied = co_await paging_.refresh();
    if (!alive)
        co_return;
    // When the result was not applied the list keeps its rows; a failure is still reported below.
    if (applied)
        showPage(true);
    tellFailure();
}

QCoro::Task<void> GoodsAndComboSelectListPage::loadMore()
{
    // Asks paging_ itself, so a call made when no further page can be loaded sends no request.
    if (!paging_.canLoadMore())
        co_return;
    const core::Alive alive(this);
    const bool applied = co_await paging_.request();
    if (!alive)
        co_return;
    // Passing false tells the list that its rows were added to, not replaced as after refresh.
    if (applied)
        showPage(false);
    tellFailure();
}

void GoodsAndComboSelectListPage::tellFailure()
{
    // Takes the message out while showing it, so one failure is told once and a later load does
    // not repeat it.
    if (!paging_.failure.isEmpty())
        kit::ZeltoToast::show(this, std::exchange(paging_.failure, QString()));
}

void GoodsAndComboSelectListPage::onSearched()
{
    // The text must reach paging_ before refresh starts, or the search would run with the previous
    // one.
    paging_.searchText = searchText;
    refresh().then([] {});
}

void GoodsAndComboSelectListPage::chooseRow(int index)
{
    // A row may have been built for a longer result: a tap on row 12 when only 5 records are left
    // is ignored.
    if (index < 0 || index >= itemCount())
        return;
    // The record is copied into the variant, so it no longer depends on searchResults; select
    // unpacks it with the same type.
    closeDialog(QVariant::fromValue(paging_.searchResults[size_t(index)]));
}

void GoodsAndComboSelectListPage::keyPressEvent(QKeyEvent* event)
{
    // The search gets each key first, so typing works without the field having focus. Keys it does
    // not take go on to the base dialog.
    if (typeIntoSearch(*event))
        event->accept();
    else
        kit::BaseGoodsDialog::keyPressEvent(event);
}

} // namespace goods
