/*
 * Shows the store's goods page by page and turns a clicked line into stocktaking rows.
 * `StockPtypeChoice` holds the search text, the page and the lines; `StockPtypeSelect` draws them
 * and redraws after each load that returns true. Typing starts again at page 1, and scrolling to
 * the bottom appends the next page. Requests are coroutines that can end after the dialog is gone,
 * so an `Alive` guard is checked before members are touched.
 */
#include "stock/StockPtypeSelect.h"

#include "core/Alive.h"
#include "goods/PtypeModel.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/hotkeys/ScannedCode.h"
#include "model/item/PtypeListModel.h"
#include "stock/StockCheckModel.h"
#include "stock/StockPtypeChoiceRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace stock {

StockPtypeChoice::StockPtypeChoice(settings::StoreInfo store, QObject* parent)
    : QObject(parent), store_(std::move(store))
{
}

QCoro::Task<bool> StockPtypeChoice::setSearchText(QString text)
{
    if (text == search_)
        co_return false;
    // Stored before the load, because `loadPage` takes the text for its request from `search_`.
    search_ = text;
    co_return co_await loadPage(1);
}

// Gives true only when the lines were updated. A failed or overtaken request gives false and
// leaves lines, page and `hasMore_` as they were.
QCoro::Task<bool> StockPtypeChoice::loadPage(int page)
{
    const core::Alive alive(this);
    // Only the answer to the latest request is shown.
    const int generation = ++generation_;
    auto got = co_await goods::PtypeModel::selectPtypeAndCombo(this, page, 20, choiceSearchRequest(store_, search_));
    if (!alive || generation != generation_ || !got)
        co_return false;
    // Page 1 replaces the list and later pages extend it. Clearing only now keeps the old lines in
    // place when the request fails.
    if (page == 1)
        lines_.clear();
    // The page moves on only with an answer, so `loadMore` after a failure asks for the same page
    // again.
    page_ = page;
    // A full page of 20 suggests another one; 19 or fewer ends the list. With exactly 40 goods,
    // page 2 still sets this and an empty page 3 clears it.
    hasMore_ = got->size() > 19;
    for (const auto& g : got.value())
        lines_.push_back(choiceLine(g));
    co_return true;
}

QCoro::Task<std::optional<std::vector<StockCheckInfoEntity>>> StockPtypeChoice::choose(int index)
{
    if (index < 0 || std::size_t(index) >= lines_.size())
        co_return std::nullopt;
    auto rows = co_await StockCheckModel::getPtypes(
        this, StockCheckBillQueryEntity::ofChosen(lines_[std::size_t(index)], store_.ktypeId.value_or(QString())));
    if (!rows)
        co_return std::nullopt;
    co_return std::move(rows.value());
}

StockPtypeSelect::StockPtypeSelect(settings::StoreInfo store, Chosen onChosen)
    : choice_(std::move(store)), onChosen_(std::move(onChosen))
{
}

QWidget* StockPtypeSelect::buildContent()
{
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    search_ = new QLineEdit(content);
    search_->setObjectName(QStringLiteral("goodsSearch"));
    kit::declareCodes(search_, kit::ScannedCode::typed);
    search_->setPlaceholderText(QStringLiteral("输入商品名称/商品编号/SKU条码查询"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) {
        const core::Alive alive(this);
        choice_.setSearchText(t).then([this, alive](bool shown) {
            if (alive && shown)
                showLines();
        });
    });
    col->addWidget(search_);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("商品名称/编号"), content), 3);
    for (const char* t : {"SKU条码", "属性组合", "单位", "实物库存"}) {
        auto* l = new QLabel(QString::fromUtf8(t), content);
        l->setAlignment(Qt::AlignCenter);
        header->addWidget(l, 1);
    }
    col->addLayout(header);
    scroll_ = new QScrollArea(content);
    scroll_->setWidgetResizable(true);
    list_ = new QWidget;
    rows_ = new QVBoxLayout(list_);
    rows_->addStretch(1);
    scroll_->setWidget(list_);
    col->addWidget(scroll_, 1);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // Reaching the bottom twice before an answer asks for the same page twice; the generation
        // check drops the earlier answer, so no page is appended double.
        if (v == scroll_->verticalScrollBar()->maximum() && choice_.hasMore()) {
            const core::Alive alive(this);
            choice_.loadMore().then([this, alive](bool shown) {
                if (alive && shown)
                    showLines();
            });
        }
    });
    const core::Alive alive(this);
    // Loaded directly, because `setSearchText` would take an empty text as unchanged and load
    // nothing.
    choice_.loadPage(1).then([this, alive](bool shown) {
        if (alive && shown)
            showLines();
    });
    return content;
}

void StockPtypeSelect::showLines()
{
    // The last item is the stretch that pushes the lines to the top, so one item stays.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        if (QWidget* w = item->widget()) {
            // The old widget lives until the event loop deletes it. Without its name, `findChild`
            // in `lineWidget` cannot return it in place of the new line.
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        // `takeAt` hands the layout item to the caller; deleting it does not delete the widget.
        delete item;
    }
    const auto& lines = choice_.lines();
    if (lines.empty()) {
        auto* empty = new QLabel(QStringLiteral("暂无数据"), list_);
        empty->setAlignment(Qt::AlignCenter);
        rows_->insertWidget(0, empty);
        return;
    }
    for (int i = 0; i < int(lines.size()); ++i) {
        const auto& l = lines[std::size_t(i)];
        auto* line = new QPushButton(list_);
        line->setObjectName(QStringLiteral("goodsLine%1").arg(i));
        line->setFlat(true);
        line->setMinimumHeight(60);
        auto* row = new QHBoxLayout(line);
        row->addWidget(new kit::ZeltoPosLabel(l.fullname, {}, line), 3);
        const QString stockText = choiceStockText(l.stockQty);
        for (const QString& t : {l.barcode, l.propValues, l.unitName, stockText}) {
            auto* cell = new QLabel(t, line);
            cell->setAlignment(Qt::AlignCenter);
            row->addWidget(cell, 1);
        }
        connect(line, &QPushButton::clicked, this, [this, i] { clickLine(i).then([] {}); });
        rows_->insertWidget(i, line);
    }
}

QWidget* StockPtypeSelect::lineWidget(int index) const
{
    return list_ ? list_->findChild<QWidget*>(QStringLiteral("goodsLine%1").arg(index)) : nullptr;
}

QCoro::Task<void> StockPtypeSelect::clickLine(int index)
{
    const core::Alive alive(this);
    auto rows = co_await choice_.choose(index);
    // A failed request leaves the choice open for another click.
    if (!alive || !rows)
        co_return;
    if (onChosen_)
        onChosen_(std::move(*rows));
    closeDialog();
}

} // namespace stock
