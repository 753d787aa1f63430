/*
 * Shows the stock of goods in the store's own warehouse and, for one chosen row, its spread over
 * the active warehouses. Text typed in the search box goes to InventoryQueryState::search, which
 * stores the reshaped answer and emits changed; the screen then rebuilds its rows from dataList().
 * A row's button opens InventoryDialog with a copy of that row, and InventoryDistributionState
 * runs the same cycle from load(). Both reshaping helpers depend on the row's sourceMap, where
 * quantities sit under keys made of a warehouse id and kInventoryQtySuffix. A failed request emits
 * nothing, so the rows on screen stay.
 */
#include "stock/InventoryQuery.h"

#include "core/Alive.h"
#include "core/Decimal.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/images/ZeltoImage.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace stock {

using core::Json;
using model::BillModelOther;
using model::StockStatisticsDto;

namespace {

const char* const kInventoryQtySuffix = "_inventoryQty";

// Empty when there is no store info or the store has no warehouse id, so callers get a plain
// string either way.
QString ownWarehouseId()
{
    const auto store = settings::SpTool::getStoreInfo();
    return store && store->ktypeId ? *store->ktypeId : QString();
}

// A width of 0 leaves the size to the layout, as the stretching name column and the titles need; a
// positive width pins a table column.
QLabel* inventoryLabel(const QString& text, int width, QWidget* parent, const char* style = "font-size: 22px;")
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QString::fromLatin1(style));
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

QFrame* inventoryDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #eeeeee;"));
    return line;
}

// takeAt hands the item to the caller, hence the delete; the widget is not owned by its item and
// is released separately. deleteLater waits for the event loop, so a row can be cleared while one
// of its own signals is still being handled. A stretch has no widget and goes with its item, which
// is why both rebuilds add it again.
void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// Gives {"queryParams": {"stoped": false}}; the key has to keep this spelling, as it is part of
// the request.
Json activeWarehousesQuery()
{
    Json params = Json::object();
    params["stoped"] = false;
    Json query = Json::object();
    query["queryParams"] = std::move(params);
    return query;
}

// An absent picture address becomes an invalid QVariant rather than an empty string.
QVariant pictureOf(const std::optional<QString>& url) { return url ? QVariant(*url) : QVariant(); }

} // namespace

// ---- rows ----

StockRows InventoryHelper::reconsitutionDataList(const StockRows& rows, const QString& ktypeId)
{
    // For warehouse "12" the key is "12_inventoryQty"; it is the same for the whole answer, so it
    // is built once.
    const std::string key = ktypeId.toStdString() + kInventoryQtySuffix;
    StockRows out;
    out.reserve(rows.size());
    for (const StockStatisticsDto& row : rows) {
        StockStatisticsDto copy = StockStatisticsDto::fromMap(row.toJson());
        copy.ktypeId = ktypeId;
        // The quantity comes from the original row's sourceMap, not from the copy. A missing key
        // leaves JSON null, which stockText later shows as "0"; the row itself is kept.
        const Json* qty = row.sourceMap && row.sourceMap->is_object() ? core::find(*row.sourceMap, key) : nullptr;
        copy.stockQty = qty ? *qty : Json(nullptr);
        out.push_back(std::move(copy));
    }
    return out;
}

// Turns one wide row into several narrow ones by walking its sourceMap keys. A row without an
// object there gives an empty list, not an error.
StockRows InventoryHelper::reconsitutionDataListForKtype(
    const StockStatisticsDto& row, const std::vector<model::KtypeItemDto>& warehouses)
{
    StockRows out;
    if (!row.sourceMap || !row.sourceMap->is_object())
        return out;
    for (const auto& [key, value] : row.sourceMap->items()) {
        if (key.find(kInventoryQtySuffix) == std::string::npos)
            continue;
        // Takes the part before the first underscore: "12_inventoryQty" gives "12".
        const QString id = QString::fromStdString(key.substr(0, key.find('_')));
        const auto warehouse = std::find_if(
            warehouses.begin(), warehouses.end(), [&](const model::KtypeItemDto& k) { return k.id == id; });
        // load passes the active warehouses, so this is where the stock of a stopped one drops
        // out.
        if (warehouse == warehouses.end())
            continue;
        // Only the warehouse and its quantity are filled in. The goods' name and picture are not,
        // so the dialog takes those from stockStatistics().
        StockStatisticsDto entry;
        entry.ktypeId = id;
        entry.ktypeFullname = warehouse->fullname;
        entry.stockQty = value;
        out.push_back(std::move(entry));
    }
    return out;
}

QString InventoryHelper::stockText(const Json& stockQty)
{
    if (stockQty.is_null())
        return QStringLiteral("0");
    // Stays empty for kinds that are neither number nor string, and for text that is no number.
    // Those are shown as they came: a string unchanged, anything else as its JSON text, such as
    // true.
    std::optional<core::Decimal> d;
    if (stockQty.is_number())
        d = core::decimalOfKind(stockQty);
    else if (stockQty.is_string())
        d = core::Decimal::parse(stockQty.get_ref<const std::string&>());
    if (d)
        return d->stripped().toQString();
    return stockQty.is_string() ? QString::fromStdString(stockQty.get<std::string>())
                                : QString::fromStdString(stockQty.dump());
}

// The result points into `answer`, so it must not be used after that vector is changed or
// destroyed.
const StockStatisticsDto* InventoryHelper::rowOfGoods(const StockRows& answer, const StockStatisticsDto& row)
{
    // An absent SKU id and an empty one count the same, and both switch the match to the goods id.
    // That id must itself be present, or two absent ids would compare equal and pick unrelated
    // goods.
    const QString sku = row.ptypeSkuId.value_or(QString());
    for (const StockStatisticsDto& r : answer) {
        if (!sku.isEmpty() ? r.ptypeSkuId.value_or(QString()) == sku
                           : (row.ptypeId && !row.ptypeId->isEmpty() && r.ptypeId == row.ptypeId))
            return &r;
    }
    return nullptr;
}

// ---- states ----

InventoryQueryState::InventoryQueryState(QObject* context)
    : QObject(context)
{
}

// The text is taken by value because the coroutine goes on after the caller's string may be gone.
QCoro::Task<void> InventoryQueryState::search(QString text)
{
    const core::Alive alive(this);
    searchText_ = text;
    // Each call takes its own number. If search 4 is waiting when search 5 starts, searches_ is 5,
    // so the answer to 4 finds mine != searches_ and is dropped, whichever arrives first.
    const int mine = ++searches_;
    // Read once before the wait, so the warehouse asked for is also the one whose quantity key is
    // read from the answer.
    const QString own = ownWarehouseId();
    QStringList ktypeIds;
    ktypeIds << own;
    auto r = co_await BillModelOther::getNventoryGoodsDistList(parent(), text, QString(), ktypeIds);
    // An older search answered late would show its rows under the newer text.
    if (!alive || mine != searches_ || !r)
        co_return;
    dataList_ = InventoryHelper::reconsitutionDataList(r.value(), own);
    emit changed();
}

InventoryDistributionState::InventoryDistributionState(StockStatisticsDto row, QObject* context)
    : QObject(context)
    , row_(std::move(row))
{
}

// The two requests run one after the other. After each wait `alive` is tested before any member is
// touched, as the dialog may have been closed and this state destroyed with it.
QCoro::Task<void> InventoryDistributionState::load()
{
    const core::Alive alive(this);
    const Json active = activeWarehousesQuery();
    auto warehouses = co_await BillModelOther::getKtypeList(parent(), active);
    if (!alive || !warehouses)
        co_return;
    // No warehouse list is given here, unlike in search, because quantities beyond the own
    // warehouse are wanted. A row without a SKU id sends an empty one, so rowOfGoods still has to
    // pick the right goods.
    auto answer = co_await BillModelOther::getNventoryGoodsDistList(
        parent(), QString(), row_.ptypeSkuId.value_or(QString()), std::nullopt);
    if (!alive || !answer)
        co_return;
    // `goods` points into `answer`, which lives in this coroutine until the end. Without a match
    // the list keeps its content, and changed is emitted all the same.
    if (const StockStatisticsDto* goods = InventoryHelper::rowOfGoods(answer.value(), row_))
        ktypeDataList_ = InventoryHelper::reconsitutionDataListForKtype(*goods, warehouses.value());
    emit changed();
}

// ---- the query screen ----

InventoryQuery::InventoryQuery(QWidget* parent)
    : QWidget(parent)
    , state_(new InventoryQueryState(this))
{
    setObjectName(QStringLiteral("inventoryQuery"));
    setStyleSheet(QStringLiteral("#inventoryQuery { background: white; border-radius: 5px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setFixedHeight(72);
    auto* titleRow = new QHBoxLayout(titleBar);
    auto* title = inventoryLabel(QStringLiteral("库存查询"), 0, titleBar, "font-size: 28px; font-weight: 600;");
    title->setObjectName(QStringLiteral("inventoryTitle"));
    titleRow->addWidget(title);
    titleRow->addStretch();
    auto* close = new QPushButton(QStringLiteral("×"), titleBar);
    close->setObjectName(QStringLiteral("inventoryClose"));
    close->setFlat(true);
    // The signal goes first, so directly connected listeners run before the dialog is told to
    // close.
    connect(close, &QPushButton::clicked, this, [this] {
        emit closeRequested();
        kit::ZeltoDialog::closeDialogOf(this);
    });
    titleRow->addWidget(close);
    layout->addWidget(titleBar);
    layout->addWidget(inventoryDivider(this));

    kit::ZeltoSearchOptions search;
    search.hintText = QStringLiteral("输入商品名称/商品编号/SKU条码查询");
    search.isShowClear = true;
    // The task is not awaited: the coroutine runs on by itself and its outcome arrives through
    // changed.
    search.onChanged = [this](const QString& text) { state_->search(text); };
    search_ = new kit::ZeltoSearch(search, this);
    layout->addWidget(search_);

    // These widths, and the stretch of 3 for the name, are repeated in rebuildRows. Change both
    // together or the headings no longer stand over their columns.
    auto* header = new QWidget(this);
    header->setFixedHeight(60);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->addWidget(inventoryLabel(QStringLiteral("图片"), 100, header));
    headerRow->addWidget(inventoryLabel(QStringLiteral("商品名称/编号"), 0, header), 3);
    headerRow->addWidget(inventoryLabel(QStringLiteral("SKU条码"), 250, header));
    headerRow->addWidget(inventoryLabel(QStringLiteral("属性组合"), 350, header));
    headerRow->addWidget(inventoryLabel(QStringLiteral("单位"), 100, header));
    headerRow->addWidget(inventoryLabel(QStringLiteral("库存"), 150, header));
    headerRow->addWidget(inventoryLabel(QStringLiteral("库存分布"), 100, header));
    layout->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    rows_->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    connect(state_, &InventoryQueryState::changed, this, &InventoryQuery::rebuildRows);
}

// Rebuilds the whole list on each change; nothing of the earlier rows is reused.
void InventoryQuery::rebuildRows()
{
    clearLayout(rows_);
    QWidget* list = rows_->parentWidget();
    for (const StockStatisticsDto& row : state_->dataList()) {
        auto* item = new QWidget(list);
        item->setObjectName(QStringLiteral("inventoryRow"));
        auto* line = new QHBoxLayout(item);
        auto* picture = new kit::ZeltoImage(pictureOf(row.pUrl), 60, 60, kit::BoxFit::cover, item);
        auto* pictureCell = new QWidget(item);
        pictureCell->setFixedWidth(100);
        (new QHBoxLayout(pictureCell))->addWidget(picture);
        line->addWidget(pictureCell);

        auto* name = new QWidget(item);
        auto* nameColumn = new QVBoxLayout(name);
        nameColumn->addWidget(inventoryLabel(row.pFullName, 0, name));
        // The test also covers an absent code, so the dereference is reached only when there is a
        // value.
        if (!row.userCode.value_or(QString()).isEmpty())
            nameColumn->addWidget(inventoryLabel(*row.userCode, 0, name, "font-size: 22px; font-weight: bold;"));
        line->addWidget(name, 3);
        line->addWidget(inventoryLabel(row.fullbarcode.value_or(QString()), 250, item));
        line->addWidget(inventoryLabel(row.propValues, 350, item));
        line->addWidget(inventoryLabel(row.unit.value_or(QString()), 100, item));
        auto* stock = inventoryLabel(InventoryHelper::stockText(row.stockQty), 150, item);
        stock->setObjectName(QStringLiteral("inventoryStock"));
        line->addWidget(stock);
        auto* view = new QPushButton(QStringLiteral("查看"), item);
        view->setObjectName(QStringLiteral("inventoryView"));
        view->setFlat(true);
        view->setFixedWidth(100);
        view->setStyleSheet(QStringLiteral("font-size: 22px; color: #4a90e2;"));
        // The row is captured by value: a later search replaces dataList_, and a reference into it
        // would dangle while the button still exists.
        connect(view, &QPushButton::clicked, this, [this, row] {
            kit::AlertDialogOptions o;
            o.child = new InventoryDialog(row);
            kit::DialogUtil::showAlertDialog(this, o);
        });
        line->addWidget(view);
        rows_->addWidget(item);
        rows_->addWidget(inventoryDivider(list));
    }
    rows_->addStretch();
}

// With one unit to the pixel, a 1920 x 1080 window gives 1920 - 600 = 1320 wide and min(1080 -
// 160, 830) = 830 high. A window narrower than both margins would give a negative width, which is
// raised to 0. Without a window the screen size is used.
QSize InventoryQuery::sizeIn(const QWidget* window)
{
    const QSize room = window ? window->size() : kit::ScreenAdapter::screenSize().toSize();
    const int width = room.width() - 2 * kit::ScreenAdapter::wi(300, window);
    const int height = std::min(room.height() - 2 * kit::ScreenAdapter::hi(80, window), kit::ScreenAdapter::hi(830, window));
    return QSize(std::max(width, 0), std::max(height, 0));
}

// Completes when the dialog call does, so a caller can wait for it.
QCoro::Task<void> InventoryQuery::show(QWidget* context)
{
    kit::AlertDialogOptions o;
    auto* query = new InventoryQuery();
    // The rows get all the height the box has, not what one row asks for.
    query->setFixedSize(sizeIn(context ? context->window() : nullptr));
    o.child = query;
    co_await kit::DialogUtil::showAlertDialog(context, o);
}

// ---- the distribution dialog ----

InventoryDialog::InventoryDialog(StockStatisticsDto row, QWidget* parent)
    : QWidget(parent)
    , state_(new InventoryDistributionState(std::move(row), this))
{
    setObjectName(QStringLiteral("inventoryDialog"));
    setFixedWidth(600);
    setStyleSheet(QStringLiteral("#inventoryDialog { background: white; border-radius: 5px; }"));
    // `row` has been moved into the state by now, so the goods are read back from there.
    const StockStatisticsDto& goods = state_->stockStatistics();
    auto* layout = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(inventoryLabel(QStringLiteral("库存分布"), 0, this, "font-size: 28px; font-weight: 600;"));
    titleRow->addStretch();
    auto* close = new QPushButton(QStringLiteral("×"), this);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] { kit::ZeltoDialog::closeDialogOf(this); });
    titleRow->addWidget(close);
    layout->addLayout(titleRow);

    auto* head = new QHBoxLayout();
    head->addWidget(new kit::ZeltoImage(pictureOf(goods.pUrl), 128, 128, kit::BoxFit::cover, this));
    auto* block = new QWidget(this);
    block->setFixedHeight(150);
    auto* blockColumn = new QVBoxLayout(block);
    auto* name = inventoryLabel(goods.pFullName, 0, block, "font-size: 22px; font-weight: bold;");
    name->setWordWrap(true);
    blockColumn->addWidget(name);
    blockColumn->addStretch();
    blockColumn->addWidget(inventoryLabel(goods.propValues, 0, block));
    head->addWidget(block, 1);
    layout->addLayout(head);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(60);
    auto* barRow = new QHBoxLayout(bar);
    barRow->addWidget(inventoryLabel(QStringLiteral("仓库"), 0, bar));
    barRow->addStretch();
    barRow->addWidget(inventoryLabel(QStringLiteral("数量"), 0, bar));
    layout->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFixedHeight(250);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll);

    // Connected before load starts: a QCoro task runs at once up to its first real wait, and a
    // changed emitted that early would otherwise be missed.
    connect(state_, &InventoryDistributionState::changed, this, &InventoryDialog::rebuildRows);
    state_->load();
}

// Also runs when the answer held no matching goods; the list then has nothing but its stretch.
void InventoryDialog::rebuildRows()
{
    clearLayout(rows_);
    QWidget* list = rows_->parentWidget();
    for (const StockStatisticsDto& row : state_->ktypeDataList()) {
        auto* item = new QWidget(list);
        item->setObjectName(QStringLiteral("inventoryKtypeRow"));
        item->setFixedHeight(60);
        auto* line = new QHBoxLayout(item);
        line->addWidget(inventoryLabel(row.ktypeFullname.value_or(QString()), 0, item));
        line->addStretch();
        const QString qty = row.stockQty.is_string() ? QString::fromStdString(row.stockQty.get<std::string>())
                                                     : QString::fromStdString(row.stockQty.dump());
        line->addWidget(inventoryLabel(qty, 0, item));
        rows_->addWidget(item);
        rows_->addWidget(inventoryDivider(list));
    }
    rows_->addStretch();
}

} // namespace stock
