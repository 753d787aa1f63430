/*
 * Connects the search field, the rows of numbers and the buttons to the serial-number rules, and
 * serves those rules as their BindSnPrompts. A submitted text goes from onSearched through
 * addNumber to rules_.add, which calls back into toast and confirm. After a number is added or
 * deleted the rows are rebuilt from rules_.records(), since nothing else keeps them in step. Both
 * ways of closing end in closeDialog, whose QVariant open turns into a typed result.
 */
#include "goods/GoodsBindSnPage.h"

#include "core/Alive.h"
#include "goods/BindDialogText.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ScrollColumn.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace goods {

using model::GoodsDetailDto;

GoodsBindSnPage::GoodsBindSnPage(GoodsDetailDto line, std::vector<QString> inUse, model::BillType kind,
                                 bool snLimitGoodsCount, QWidget* parent)
    : kit::BaseGoodsDialog(parent)
    , rules_(std::move(line), std::move(inUse), kind, snLimitGoodsCount)
{
}

QCoro::Task<std::optional<GoodsDetailDto>> GoodsBindSnPage::open(const QWidget* context, GoodsDetailDto line,
                                                                 std::vector<QString> inUse, model::BillType kind,
                                                                 bool snLimitGoodsCount)
{
    auto* page = new GoodsBindSnPage(std::move(line), std::move(inUse), kind, snLimitGoodsCount);
    const QVariant result = co_await page->show(context);
    // onCloseButtonClick passes an invalid QVariant when the line must not be kept, and that
    // becomes nullopt here.
    if (!result.canConvert<GoodsDetailDto>())
        co_return std::nullopt;
    co_return result.value<GoodsDetailDto>();
}

// Width and height use the same h() scaling, so the dialog stays square.
double GoodsBindSnPage::dialogWidth() const { return kit::ScreenAdapter::h(702); }
double GoodsBindSnPage::dialogHeight() const { return kit::ScreenAdapter::h(702); }

QString GoodsBindSnPage::goodsName() const { return rules_.line().pFullName.value_or(QString()); }
QString GoodsBindSnPage::goodsPicUrl() const { return rules_.line().picUrl.value_or(QString()); }
QString GoodsBindSnPage::goodsBarcode() const { return rules_.line().fullbarcode; }

QWidget* GoodsBindSnPage::buildContent()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildSearch());
    kit::ScrollColumn list;
    // Must be set before refreshRows, which returns at once while rows_ is null.
    rows_ = list.column;
    column->addWidget(list.scroll, 1);
    refreshRows();

    auto* ok = bindButton(QStringLiteral("确定"), true, QStringLiteral("confirm"));
    connect(ok, &QPushButton::clicked, this, [this] { confirmClicked(); });
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(ok);
    column->addLayout(bar);
    return buildGoodsInfoContent(body);
}

void GoodsBindSnPage::showEvent(QShowEvent* event)
{
    kit::BaseGoodsDialog::showEvent(event);
    // After the first frame, so that a scanner's first number lands here.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* field = searchFocusNode())
            field->setFocus();
    });
}

void GoodsBindSnPage::refreshRows()
{
    if (!rows_)
        return;
    // takeAt hands over the layout item, and deleting that does not delete its widget, so both are
    // disposed of. The stretch at the end has no widget, hence the test.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const auto& records = rules_.records();
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("snRow"));
        auto* layout = new QHBoxLayout(row);
        auto* number = new QLabel;
        useBindText(number);
        const QString text = records[static_cast<size_t>(i)].snno.value_or(QString());
        // Long numbers are cut with an ellipsis to fit the row; the tooltip keeps the full text.
        number->setText(number->fontMetrics().elidedText(text, Qt::ElideRight, kit::ScreenAdapter::wi(520)));
        number->setToolTip(text);
        auto* remove = new QPushButton(QStringLiteral("✕"));
        remove->setObjectName(QStringLiteral("deleteSn"));
        remove->setFlat(true);
        useBindText(remove);
        // i is fixed when the row is built. Deleting record 0 of three turns record 1 into 0, so
        // the rows must be rebuilt after a removal or the buttons would hit the wrong number.
        // Adding appends at the end and leaves earlier indexes valid.
        connect(remove, &QPushButton::clicked, this, [this, i] { askDelete(i); });
        layout->addWidget(number, 1);
        layout->addWidget(remove);
        rows_->addWidget(row);
    }
    // Takes up the spare height so that a few rows stay at the top.
    rows_->addStretch(1);
}

// The task is not awaited. addNumber takes its own copy of the text, so typing during the check
// does not change the number being checked.
void GoodsBindSnPage::onSearched() { addNumber(searchText); }

QCoro::Task<void> GoodsBindSnPage::addNumber(QString text)
{
    const core::Alive alive(this);
    const bool added = co_await rules_.add(this, *this, text);
    if (!alive)
        co_return;
    // A refused number stays in the field so it can be corrected.
    if (added) {
        searchText.clear();
        if (searchBox())
            searchBox()->field()->clear();
        refreshRows();
    }
    // Done after success and refusal alike, so the next scan lands in the field again.
    if (QWidget* field = searchFocusNode())
        field->setFocus();
}

QCoro::Task<void> GoodsBindSnPage::askDelete(int index)
{
    const core::Alive alive(this);
    const QString question = GoodsBindSn::deleteQuestion;
    const bool yes = co_await confirm(question);
    // The page may be gone once the question is answered, so rules_ is not touched before this
    // test.
    if (!alive || !yes)
        co_return;
    rules_.remove(index);
    refreshRows();
}

void GoodsBindSnPage::confirmClicked()
{
    // When the rules give no line, they have already shown a toast and the dialog stays open.
    if (const auto line = rules_.confirm(*this))
        closeDialog(QVariant::fromValue(*line));
}

void GoodsBindSnPage::onCloseButtonClick()
{
    const auto line = rules_.closed();
    closeDialog(line ? QVariant::fromValue(*line) : QVariant());
}

void GoodsBindSnPage::toast(const QString& text) { kit::ZeltoToast::show(this, text); }

QCoro::Task<bool> GoodsBindSnPage::confirm(QString question)
{
    kit::ConfirmDialogOptions options;
    options.content = std::move(question);
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, options);
    // The answer is read as a position in labels, where 1 is "确定". A dialog dismissed without an
    // answer gives an invalid value and counts as no.
    co_return answer.isValid() && answer.toInt() == 1;
}

void GoodsBindSnPage::keyPressEvent(QKeyEvent* event)
{
    // Keys the search takes stop here; the others must still reach the base dialog, or its own key
    // handling would be lost.
    if (typeIntoSearch(*event))
        event->accept();
    else
        kit::BaseGoodsDialog::keyPressEvent(event);
}

} // namespace goods
