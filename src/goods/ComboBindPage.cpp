/*
 * Lists the copies of a ComboBind with one tappable cell each, and tells the caller whether the
 * binding was confirmed. A tap opens the batch or serial-number dialog for that copy; the answer
 * goes into rules_ and the list is rebuilt. The caller's lines change only in confirmClicked, so
 * every other way out leaves them alone. Coroutines that use the page after a dialog first check
 * that it is still alive.
 */
#include "goods/ComboBindPage.h"

#include "core/Alive.h"
#include "goods/BindDialogText.h"
#include "goods/GoodsBindBatch.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace goods {

using model::GoodsDetailDto;

namespace {

QLabel* comboCellText(const QString& text, bool placeholder = false)
{
    QLabel* label = bindCellText(text, false);
    if (placeholder)
        label->setStyleSheet(QStringLiteral("color: #999999;"));
    return label;
}

} // namespace

MultiGoodsBindPage::MultiGoodsBindPage(ComboBind::Kind kind, const std::vector<GoodsDetailDto>& lines,
                                       GoodsDetailDto header, std::vector<QString> inUse, QWidget* parent)
    : kit::BaseGoodsDialog(parent)
    , rules_(kind, lines, std::move(inUse))
    , header_(std::move(header))
{
}

// The lines are held by reference across the wait and written on confirm, so the caller must keep
// the vector alive until the task ends. An empty result reads as false.
QCoro::Task<bool> ComboBindBatchPage::open(const QWidget* context, std::vector<GoodsDetailDto>& lines,
                                           GoodsDetailDto header)
{
    auto* page = new ComboBindBatchPage(lines, std::move(header));
    page->writeInto(&lines);
    const QVariant result = co_await page->show(context);
    co_return result.toBool();
}

// The same terms as for the batch page: the vector must outlive the wait, and true means that the
// lines were confirmed.
QCoro::Task<bool> ComboBindSnPage::open(const QWidget* context, std::vector<QString> inUse,
                                        std::vector<GoodsDetailDto>& lines, GoodsDetailDto header)
{
    auto* page = new ComboBindSnPage(std::move(inUse), lines, std::move(header));
    page->writeInto(&lines);
    const QVariant result = co_await page->show(context);
    co_return result.toBool();
}

double MultiGoodsBindPage::dialogWidth() const
{
    return kit::ScreenAdapter::w(rules_.kind() == ComboBind::Kind::Batch ? 1200 : 824);
}

double MultiGoodsBindPage::dialogHeight() const { return kit::ScreenAdapter::h(838); }

QString MultiGoodsBindPage::title() const
{
    return rules_.kind() == ComboBind::Kind::Batch ? ComboBind::batchTitle : ComboBind::snTitle;
}

QStringList MultiGoodsBindPage::listTitles() const
{
    if (rules_.kind() == ComboBind::Kind::Batch)
        return {QStringLiteral("商品名称"), QStringLiteral("批次号"), QStringLiteral("生产日期"),
                QStringLiteral("到期日期"), QStringLiteral("批次库存")};
    return {QStringLiteral("商品名称"), QStringLiteral("序列号")};
}

// Needs one share for each title of listTitles, and buildListItem uses the same shares for its
// cells. For batches they add up to 11, so the name takes 3/11 of the width.
std::vector<int> MultiGoodsBindPage::listColumnFlex() const
{
    if (rules_.kind() == ComboBind::Kind::Batch)
        return {3, 3, 2, 2, 1};
    return {1, 3};
}

QWidget* MultiGoodsBindPage::buildContent()
{
    auto* body = new QWidget;
    body_ = new QVBoxLayout(body);
    body_->setContentsMargins(0, 0, 0, 0);
    list_ = buildListContent();
    body_->addWidget(list_, 1);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    // Cancel takes the same path as the close button, including the question.
    if (rules_.kind() == ComboBind::Kind::Batch) {
        auto* cancel = bindButton(QStringLiteral("取消"), false, QStringLiteral("cancel"));
        connect(cancel, &QPushButton::clicked, this, [this] { askClose(); });
        bar->addWidget(cancel);
    }
    auto* ok = bindButton(QStringLiteral("确定"), true, QStringLiteral("confirm"));
    connect(ok, &QPushButton::clicked, this, [this] { confirmClicked(); });
    bar->addWidget(ok);
    body_->addLayout(bar);
    return buildGoodsInfoContent(body);
}

// Puts a new list at the old one's index, which keeps it above the button bar. The old list is
// deleted later from the event loop, since the tap that led here came from one of its cells.
// Before the content is built there is nothing to refresh.
void MultiGoodsBindPage::refreshList()
{
    if (!body_)
        return;
    const int at = list_ ? body_->indexOf(list_) : 0;
    if (list_)
        list_->deleteLater();
    list_ = buildListContent();
    body_->insertWidget(at < 0 ? 0 : at, list_, 1);
}

QWidget* MultiGoodsBindPage::buildListItem(int index)
{
    const GoodsDetailDto& copy = rules_.copies()[static_cast<size_t>(index)];
    const std::vector<int> flex = listColumnFlex();
    auto* item = new QWidget;
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QWidget;
    row->setFixedHeight(kit::ScreenAdapter::hi(70));
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(listPadding());
    cells->addWidget(comboCellText(copy.pFullName.value_or(QString())), flex[0]);

    // The index stays valid while the page is open, because setCopy replaces a copy in place and
    // copies are neither added nor removed.
    auto* cell = new kit::TapArea([this, index] { cellTapped(index); });
    cell->setObjectName(QStringLiteral("bindCell"));
    cell->setStyleSheet(QStringLiteral("border: 1px solid #CDCDCD;"));
    auto* cellLayout = new QHBoxLayout(cell);
    if (rules_.kind() == ComboBind::Kind::Batch) {
        // A copy bound by its dates alone counts as bound, so its cell shows the blank number and
        // not the placeholder.
        const bool bound = ComboBind::hasBatch(copy);
        cellLayout->addWidget(comboCellText(bound ? copy.batchNo : ComboBind::batchPlaceholder, !bound));
        cells->addWidget(cell, flex[1]);
        cells->addWidget(comboCellText(GoodsBindBatch::parseDate(copy.produceDate)), flex[2]);
        cells->addWidget(comboCellText(GoodsBindBatch::parseDate(copy.expireDate)), flex[3]);
        cells->addWidget(comboCellText(GoodsBindBatch::stockText(copy.batchInventoryQty)), flex[4]);
    } else {
        const QString numbers = ComboBind::serialText(copy);
        const bool none = copy.serialNoList.empty();
        cellLayout->addWidget(comboCellText(none ? ComboBind::snPlaceholder : numbers, none));
        cells->addWidget(cell, flex[1]);
    }
    column->addWidget(row);
    column->addWidget(makeDivider());
    return item;
}

QCoro::Task<void> MultiGoodsBindPage::cellTapped(int index)
{
    const core::Alive alive(this);
    const GoodsDetailDto copy = rules_.copies().at(static_cast<size_t>(index));
    std::optional<GoodsDetailDto> answer;
    // On the serial-number page, batch-kept goods without a batch get the batch dialog on the
    // first tap; once that is answered, the next tap opens the serial-number dialog.
    if (rules_.kind() == ComboBind::Kind::Batch || rules_.needsBatchFirst(index)) {
        answer = co_await GoodsBindBatchPage::open(this, copy);
    } else {
        std::vector<QString> inUse = rules_.serialNumbersInUse();
        answer = co_await GoodsBindSnPage::open(this, copy, std::move(inUse), model::BillType::SaleBill, true);
    }
    // A dialog closed without an answer leaves the copy as it was.
    if (!alive || !answer)
        co_return;
    rules_.setCopy(index, std::move(*answer));
    refreshList();
}

// The answer is the position of the chosen label, so only 1, "确定", means yes; a dialog dismissed
// without a choice counts as no.
QCoro::Task<bool> MultiGoodsBindPage::ask(QString question)
{
    kit::ConfirmDialogOptions options;
    options.content = std::move(question);
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, options);
    co_return answer.isValid() && answer.toInt() == 1;
}

QCoro::Task<void> MultiGoodsBindPage::confirmClicked()
{
    const core::Alive alive(this);
    if (const auto question = rules_.confirmQuestion()) {
        const bool yes = co_await ask(*question);
        if (!alive || !yes)
            co_return;
    }
    // Written before closing, because closing lets the waiting open call return, and its caller
    // then reads the lines.
    if (target_)
        rules_.apply(*target_);
    closeDialog(true);
}

// Closes without a result, so open returns false and the choices made on the copies are dropped.
QCoro::Task<void> MultiGoodsBindPage::askClose()
{
    const std::optional<QString> question = rules_.closeQuestion();
    if (!question) {
        closeDialog();
        co_return;
    }
    const core::Alive alive(this);
    const bool yes = co_await ask(*question);
    if (alive && yes)
        closeDialog();
}

// The returned task is not awaited; the question and the closing go on after this handler has
// returned.
void MultiGoodsBindPage::onCloseButtonClick() { askClose(); }

} // namespace goods
