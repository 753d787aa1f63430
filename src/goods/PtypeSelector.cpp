/*
 * Shows the matches of one code as a three-column list and hands the tapped one back to a waiting
 * coroutine. choose awaits the dialog; a tap runs chooseRow, and the value given to closeDialog
 * becomes the result of that wait. records_ is the shared state: rows and taps read it by
 * position, and request only appends, so a position keeps its meaning. page_ and hasMore_ move on
 * only after an answer has arrived.
 */
#include "goods/PtypeSelector.h"

#include "core/Alive.h"
#include "goods/GoodsChoiceTexts.h"
#include "goods/PtypeModel.h"
#include "goods/SelectGoodsAndCombo.h"
#include "kit/lists/ZeltoList.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "kit/widgets/WeightedRow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace goods {

using kit::ScreenAdapter;
using model::PtypeListModel;

namespace {

// The ignored horizontal size hint keeps a long name from widening its column, so titles and rows
// stay aligned by their weights. The pixel size is held at 1 or more because QFont takes no
// smaller one.
QLabel* text(const QString& value, Qt::Alignment align, const QString& color = QStringLiteral("#333333"))
{
    auto* label = new QLabel(value);
    QFont f = label->font();
    f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(22))));
    label->setFont(f);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

const std::vector<kit::ColumnWidth> kSelectorColumns{kit::ColumnWidth::flex(2), kit::ColumnWidth::flex(1), kit::ColumnWidth::flex(1)};

// The property values joined with ":", without ":" at either end.
QString propertyText(const PtypeListModel& record)
{
    QString joined = GoodsChoiceTexts::properties(record);
    // Only the ends are trimmed: ":red::L:" becomes "red::L", and a text of colons alone becomes
    // empty.
    while (joined.startsWith(QLatin1Char(':')))
        joined.remove(0, 1);
    while (joined.endsWith(QLatin1Char(':')))
        joined.chop(1);
    return joined;
}

} // namespace

// hasMore_ counts the member records_, which is filled first because it is declared first. 40
// records mean a further page may exist, 39 mean the end.
PtypeSelector::PtypeSelector(QString code, std::vector<PtypeListModel> records, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , code_(std::move(code))
    , records_(std::move(records))
    , hasMore_(records_.size() > 39)
{
    setObjectName(QStringLiteral("PtypeSelector"));
}

QCoro::Task<std::optional<PtypeListModel>> PtypeSelector::choose(QWidget* context, QString code,
                                                                  std::vector<PtypeListModel> records)
{
    auto* selector = new PtypeSelector(std::move(code), std::move(records));
    const QVariant result = co_await selector->show(context);
    // The result holds goods only when chooseRow closed the dialog; a close without a value fails
    // this test.
    if (!result.canConvert<PtypeListModel>())
        co_return std::nullopt;
    co_return result.value<PtypeListModel>();
}

// 450 units free left and right, 80 above and below.
double PtypeSelector::dialogWidth() const { return ScreenAdapter::w(1920 - 2 * 450); }
double PtypeSelector::dialogHeight() const { return ScreenAdapter::h(1080 - 2 * 80); }

QStringList PtypeSelector::rowTexts(int index) const
{
    const PtypeListModel& r = records_.at(size_t(index));
    QStringList left;
    // An empty barcode or code is left out rather than kept as a blank line; the name entry is
    // always there, so the left column has one to three entries.
    if (!r.fullbarcode.isEmpty())
        left << r.fullbarcode;
    if (r.usercode && !r.usercode->isEmpty())
        left << *r.usercode;
    left << r.fullname + QStringLiteral("  ") + propertyText(r);
    const QString unit = r.unit ? r.unit->unitName.value_or(QString()) : QString();
    return {left.join(QLatin1Char('\n')), unit, GoodsChoiceTexts::price(r)};
}

QWidget* PtypeSelector::buildRow(int index)
{
    const QStringList texts = rowTexts(index);
    auto* item = new kit::TapArea([this, index] { chooseRow(index); });
    item->setObjectName(QStringLiteral("ptypeRow"));
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* left = new QWidget;
    auto* lines = new QVBoxLayout(left);
    lines->setContentsMargins(0, ScreenAdapter::hi(10), 0, ScreenAdapter::hi(10));
    // Undoes the join of rowTexts, so each part becomes a label of its own.
    for (const QString& line : texts[0].split(QLatin1Char('\n')))
        lines->addWidget(text(line, Qt::AlignLeft));
    auto* row = new kit::WeightedRow({left, text(texts[1], Qt::AlignHCenter),
                                      text(texts[2], Qt::AlignRight, QStringLiteral("#FF2626"))},
                                     kSelectorColumns);
    row->setPadding(QMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), 0));
    // Lets a click pass through the row to the TapArea beneath, which holds the handler.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(row);
    column->addWidget(kit::ListAndListTitleMixin::makeDivider());
    return item;
}

QWidget* PtypeSelector::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titles = new kit::WeightedRow({text(QStringLiteral("条码/编号/名称"), Qt::AlignLeft, QStringLiteral("#999999")),
                                         text(QStringLiteral("单位"), Qt::AlignHCenter, QStringLiteral("#999999")),
                                         text(QStringLiteral("单价"), Qt::AlignRight, QStringLiteral("#999999"))},
                                        kSelectorColumns);
    titles->setPadding(QMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), 0));
    titles->setFixedHeight(ScreenAdapter::hi(60));
    titles->setAttribute(Qt::WA_StyledBackground);
    titles->setStyleSheet(QStringLiteral("background: #F5F5F5;"));
    column->addWidget(titles);
    column->addWidget(kit::ListAndListTitleMixin::makeDivider());

    kit::ZeltoListOptions o;
    o.itemBuilder = [this](int index) { return buildRow(index); };
    o.onLoadMore = [this]() -> QCoro::Task<void> { co_await request(); };
    o.hasMore = hasMore_;
    list_ = new kit::ZeltoList(int(records_.size()), o);
    list_->setObjectName(QStringLiteral("ptypeList"));
    column->addWidget(list_, 1);
    return content;
}

QCoro::Task<void> PtypeSelector::request()
{
    if (!hasMore_)
        co_return;
    const core::Alive alive(this);
    const model::BillPtypeRequest query = SelectGoodsAndCombo::buildRequest(code_);
    const int asked = page_;
    auto answer = co_await PtypeModel::selectPtypeAndCombo(this, asked, kPageSize, query);
    // The dialog may be gone after the wait, so alive is tested before any member is touched. On
    // failure page_ and hasMore_ stay, and the next call asks for the same page.
    if (!alive || !answer)
        co_return; // the request layer has reported a failure
    // A full page of 40 promises another; with exactly 80 matches page 3 comes back empty and ends
    // the list.
    hasMore_ = answer.value().size() > 39;
    for (auto& record : answer.value())
        records_.push_back(std::move(record));
    ++page_;
    // records_ has grown before the list learns the new count, as buildRow reads the records by
    // index. list_ is null until buildContent has run.
    if (list_) {
        list_->setItemCount(int(records_.size()));
        list_->setHasMore(hasMore_);
    }
}

void PtypeSelector::chooseRow(int index)
{
    // A position outside the records leaves the dialog open.
    if (index < 0 || index >= int(records_.size()))
        return;
    closeDialog(QVariant::fromValue(records_[size_t(index)]));
}

} // namespace goods
