/*
 * Puts the batch rules on screen and hands the outcome back through the dialog's QVariant result.
 * open starts the request and shows the dialog without waiting for the answer, so the list area is
 * built from whatever state rules_ is in at that moment. When load finishes, refreshList swaps
 * that area for one built from the new state. A tap goes through rules_.choose, and its copy of
 * the line becomes the result.
 */
#include "goods/GoodsBindBatchPage.h"

#include "core/Alive.h"
#include "goods/BindDialogText.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace goods {

using model::GoodsDetailDto;

namespace {

// Bold dark one-line text, as the batch list draws its cells.
QLabel* batchCellText(const QString& text) { return bindCellText(text, true); }

} // namespace

GoodsBindBatchPage::GoodsBindBatchPage(GoodsDetailDto line, QWidget* parent)
    : kit::BaseGoodsDialog(parent)
    , rules_(std::move(line))
{
}

QCoro::Task<std::optional<GoodsDetailDto>> GoodsBindBatchPage::open(const QWidget* context, GoodsDetailDto line)
{
    auto* page = new GoodsBindBatchPage(std::move(line));
    // Not awaited, so the dialog opens while the request is still out. A QCoro coroutine runs at
    // once up to its first real suspension, and load guards itself against the page being closed
    // before it resumes.
    page->load();
    const QVariant result = co_await page->show(context);
    // A dialog that ended without a line in its result gives nullopt.
    if (!result.canConvert<GoodsDetailDto>())
        co_return std::nullopt;
    co_return result.value<GoodsDetailDto>();
}

QCoro::Task<void> GoodsBindBatchPage::load()
{
    const core::Alive alive(this);
    co_await rules_.load(this);
    // Answered or failed, the list area says so.
    if (alive)
        refreshList();
}

double GoodsBindBatchPage::dialogWidth() const { return kit::ScreenAdapter::w(800); }
double GoodsBindBatchPage::dialogHeight() const { return kit::ScreenAdapter::h(720); }

QString GoodsBindBatchPage::goodsName() const { return rules_.line().pFullName.value_or(QString()); }
QString GoodsBindBatchPage::goodsPicUrl() const { return rules_.line().picUrl.value_or(QString()); }
QString GoodsBindBatchPage::goodsBarcode() const { return rules_.line().fullbarcode; }

QWidget* GoodsBindBatchPage::buildContent()
{
    auto* body = new QWidget;
    // Kept as a member because refreshList later puts the new list area into this same layout.
    body_ = new QVBoxLayout(body);
    body_->setContentsMargins(0, 0, 0, 0);
    list_ = buildBatchArea();
    body_->addWidget(list_, 1);
    return buildGoodsInfoContent(body);
}

QWidget* GoodsBindBatchPage::buildBatchArea()
{
    // An empty status means there is at least one batch, so the normal list is built only when it
    // has rows.
    const std::optional<QString> status = rules_.statusText();
    if (!status)
        return buildListContent();
    // No rows to show yet (or none at all): the column titles over words
    // that say why, so an empty list never passes for a loaded one.
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (QWidget* titles = buildListTitleRow())
        column->addWidget(titles);
    QLabel* words = bindCellText(*status, false);
    words->setObjectName(QStringLiteral("batchStatus"));
    words->setAlignment(Qt::AlignCenter);
    words->setStyleSheet(QStringLiteral("color: #999999;"));
    column->addWidget(words, 1);
    return area;
}

void GoodsBindBatchPage::refreshList()
{
    // The answer can arrive before buildContent has run. Nothing is lost then, as buildContent
    // calls buildBatchArea itself and reads the state that load has already set.
    if (!body_)
        return;
    if (list_)
        list_->deleteLater();
    // The old area is destroyed later by the event loop, so list_ must point to the new one from
    // here on, or the next refresh would drop the wrong widget.
    list_ = buildBatchArea();
    body_->addWidget(list_, 1);
}

QWidget* GoodsBindBatchPage::buildListItem(int index)
{
    // Not range-checked here: index must be below itemCount, which is the size of this same
    // vector.
    const model::GoodsBatchDto& batch = rules_.batches()[static_cast<size_t>(index)];
    auto* item = new QWidget;
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The row captures the index and not the batch reference, which would dangle once load
    // replaces batches_. choose checks the index again at the time of the tap.
    auto* row = new kit::TapArea([this, index] {
        if (const auto line = rules_.choose(index))
            closeDialog(QVariant::fromValue(*line));
    });
    row->setObjectName(QStringLiteral("batchRow"));
    row->setFixedHeight(kit::ScreenAdapter::hi(70));
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(listPadding());

    // The batch number keeps at least 100 units beside its price.
    auto* batchCell = new QWidget;
    auto* batchLayout = new QHBoxLayout(batchCell);
    batchLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* number = batchCellText(batch.batchNo.value_or(QString()));
    number->setMinimumWidth(kit::ScreenAdapter::wi(100));
    batchLayout->addWidget(number);
    if (GoodsBindBatch::showsBatchPrice(rules_.line().costMode)) {
        // A batch without a price is drawn with a default Decimal, so the label is still there.
        QLabel* price = batchCellText(QStringLiteral("￥") + batch.batchPrice.value_or(core::Decimal()).toQString());
        price->setObjectName(QStringLiteral("batchPrice"));
        price->setStyleSheet(QStringLiteral("color: red;"));
        batchLayout->addWidget(price, 1);
    }
    batchLayout->addStretch(0);

    // The factors 3, 2, 2, 1 share the width in eighths, so the batch cell gets about three of
    // them. The order of the cells must follow columnTitles.
    const std::vector<int> flex = listColumnFlex();
    cells->addWidget(batchCell, flex[0]);
    cells->addWidget(batchCellText(GoodsBindBatch::parseDate(batch.produceDate)), flex[1]);
    cells->addWidget(batchCellText(GoodsBindBatch::parseDate(batch.expireDate)), flex[2]);
    cells->addWidget(batchCellText(GoodsBindBatch::stockText(batch.inventoryQty)), flex[3]);
    column->addWidget(row);
    column->addWidget(makeDivider());
    return item;
}

// Closing also returns a line, so a caller of open can't tell it from a choice by an empty result;
// it has to compare the batch fields.
void GoodsBindBatchPage::onCloseButtonClick() { closeDialog(QVariant::fromValue(rules_.line())); }

} // namespace goods
