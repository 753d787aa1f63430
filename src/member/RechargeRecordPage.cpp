/*
 * Lists recharge records by time range and phone, shows the detail of the selected one and lets a
 * user with the permission void it. Pages of a search gather in list_, which also holds the
 * selection; a selection leads to a detail request, and refreshRows and refreshDetail redraw the
 * two halves from the held state. The user can go on clicking while requests run, so searchSeq_
 * and detailAsk_ number them and an outdated answer is dropped. Voiding depends on detailFor_, the
 * id of the record whose detail has really arrived.
 */
#include "member/RechargeRecordPage.h"

#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/VipRechargeModel.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace member::recharge {

namespace {

QString rowText(const RechargeRecordDTO& r)
{
    QString text = r.phone.value_or(QString()) + QStringLiteral("  ") + r.vipName.value_or(QString())
                 + QStringLiteral("    ￥") + (r.rechargeTotal ? r.rechargeTotal->toQString() : QStringLiteral("0"));
    if (r.isVoided())
        text += QStringLiteral("  【已作废】");
    return text;
}

// Text sizes of the list and the detail, in design units scaled by the
// screen width, in keeping with the filter bar.
QString recordFontCss(double units, const QWidget* context)
{
    // At least 1px, since a small scale could round the size down to 0.
    return QStringLiteral("font-size:%1px;").arg(std::max(1, qRound(kit::ScreenAdapter::sp(units, context))));
}

} // namespace

// The permission is read once here, and a missing one counts as not granted. initFilterRange must
// run before the two copies, because the first search, started by onInitState, uses start_ and
// end_ and not the texts of the filter.
RechargeRecordPage::RechargeRecordPage(QWidget* parent, const QDateTime& createdAt)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
    , kit::FilterMixin(createdAt)
{
    mayVoid_ = settings::SpTool::getPermission().shopsalerechargeRecordinvalidate.value_or(false);
    valueLabel = QStringLiteral("手机号:");
    initFilterRange();
    start_ = startTimeText;
    end_ = endTimeText;
}

QCoro::Task<void> RechargeRecordPage::open(QWidget* from)
{
    QWidget* page = new RechargeRecordPage;
    const QWidget* context = from;
    co_await kit::NavigateUtil::navigateTo(context, page);
}

std::optional<QCoro::Task<void>> RechargeRecordPage::onInitState() { return search(); }

// The search button is taken to be the last ZeltoButton found in the bar, so a button added behind
// it would be picked instead. A bar without buttons gives null.
QWidget* RechargeRecordPage::buildTopBody()
{
    QWidget* bar = buildFilterBar(this);
    const auto buttons = bar->findChildren<kit::ZeltoButton*>();
    searchButton_ = buttons.isEmpty() ? nullptr : buttons.last();
    return bar;
}

// The width limit sits on the field alone. The box around it can still grow, so the bar's layout
// is not held to 500 units.
QWidget* RechargeRecordPage::buildFilterValueQuery(QWidget* context)
{
    QWidget* field = kit::FilterMixin::buildFilterValueQuery(context);
    field->setMaximumWidth(kit::ScreenAdapter::wi(500, this));
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addStretch(0);
    return box;
}

// Takes over the filter as it stands now; later edits have no effect until the next search. A
// QCoro task starts at once and runs on after its Task object is destroyed, so t may go out of
// scope here.
void RechargeRecordPage::onSearch()
{
    start_ = startTimeText;
    end_ = endTimeText;
    searchedPhone_ = valueText.trimmed();
    QCoro::Task<void> t = search();
}

QWidget* RechargeRecordPage::buildLeftBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    rows_ = new QListWidget;
    rows_->setStyleSheet(QStringLiteral("QListWidget{") + recordFontCss(24, this) + QStringLiteral("}"));
    connect(rows_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The widget's rows and list_.rows share their index, as refreshRows adds one item per
        // record. The exception is the "暂无数据" row of an empty list: its index 0 is not below the
        // size 0, so a click on it does nothing.
        const int row = rows_->row(item);
        if (row >= 0 && row < static_cast<int>(list_.rows.size()))
            select(list_.rows[static_cast<std::size_t>(row)].id.value_or(QString()));
    });
    column->addWidget(rows_, 1);
    more_ = new QPushButton(QStringLiteral("加载更多"));
    more_->setStyleSheet(recordFontCss(22, this));
    connect(more_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = loadMore(); });
    column->addWidget(more_);
    // Must come after more_ is made, because refreshRows tests only rows_ before it uses both.
    refreshRows();
    return body;
}

QWidget* RechargeRecordPage::buildRightBody()
{
    detailArea_ = new QWidget;
    detailBox_ = new QVBoxLayout(detailArea_);
    refreshDetail();
    return detailArea_;
}

QCoro::Task<void> RechargeRecordPage::search()
{
    // The new number outdates any page request still running. When that one returns, it leaves
    // loadingPage_ alone, as the flag then belongs to the new search.
    ++searchSeq_;
    loadingPage_ = false;
    list_.startSearch(searchedPhone_, start_, end_);
    co_await requestPage();
}

QCoro::Task<void> RechargeRecordPage::loadMore()
{
    // A second click while a page is on its way would send the same request again.
    if (!list_.hasMore || loadingPage_)
        co_return;
    co_await requestPage();
}

QCoro::Task<void> RechargeRecordPage::requestPage()
{
    const core::Alive alive(this);
    const int seq = searchSeq_;
    loadingPage_ = true;
    const std::optional<QString> before = list_.selectedId;
    auto page = co_await VipRechargeModel::getRechargeRecordList(this, list_.request);
    if (!alive || seq != searchSeq_)
        co_return; // a later search owns the list now
    loadingPage_ = false;
    if (!page.ok())
        co_return; // reported; rows, selection and detail stay
    list_.takePage(page.value().value_or(std::vector<RechargeRecordDTO>{}));
    refreshRows();
    // The detail loads when takePage changed the selection, and also when the request stands at
    // page 2 afterwards, so an unchanged id does not prevent a reload there. No selection becomes
    // an empty id, which clears the detail.
    if (list_.selectedId != before || list_.request.page == 2)
        co_await loadDetail(list_.selectedId.value_or(QString()));
}

void RechargeRecordPage::select(const QString& id)
{
    list_.selectedId = id;
    refreshRows();
    QCoro::Task<void> t = loadDetail(id);
}

// The id is taken by value because the coroutine can outlive the caller's string. If record A is
// asked for as 1 and then B as 2, a late answer for A is dropped, as 1 is not 2. An empty id takes
// a number too, so clearing the selection also outdates a running request.
QCoro::Task<void> RechargeRecordPage::loadDetail(QString id)
{
    const core::Alive alive(this);
    const int ask = ++detailAsk_;
    // Until this answer comes, the detail shown belongs to an earlier selection.
    detailFor_.reset();
    if (id.isEmpty()) {
        detailLoading_ = false;
        detail_.reset();
        refreshDetail();
        co_return;
    }
    // The old detail stays on screen during the load, but without the void button, as mayVoidShown
    // refuses while this flag is set. After a failed load the old detail remains, and the empty
    // detailFor_ keeps the button away.
    detailLoading_ = true;
    refreshDetail();
    auto r = co_await VipRechargeModel::getRechargeRecordDetail(this, id);
    if (!alive || ask != detailAsk_)
        co_return; // a later selection asked meanwhile: its answer counts
    detailLoading_ = false;
    if (r.ok()) {
        detail_ = r.value();
        if (detail_)
            detailFor_ = id;
    }
    refreshDetail();
}

// The one rule for both the button and invalidate. The detail, the id it was asked for and the
// selected row must name the same record, so a detail left from an earlier selection cannot be
// voided. After a change to anything read here, refreshDetail must run or the button is out of
// date.
bool RechargeRecordPage::mayVoidShown() const
{
    return mayVoid_ && !detailLoading_ && detail_ && detail_->id && !detail_->id->isEmpty() && !detail_->isVoided()
        && detailFor_ && detail_->id == detailFor_ && list_.selectedId == detailFor_;
}

// row is null when the record is not among the loaded rows; the question then has no member and no
// amount line. With the name missing, trimming leaves just the phone; with both missing, the
// member line is dropped.
QString RechargeRecordPage::voidQuestion(const RechargeRecordDetailDTO& detail, const RechargeRecordDTO* row)
{
    QStringList lines{QStringLiteral("确定作废这笔充值吗？")};
    if (row) {
        const QString who = (row->vipName.value_or(QString()) + QLatin1Char(' ') + row->phone.value_or(QString())).trimmed();
        if (!who.isEmpty())
            lines << QStringLiteral("会员：") + who;
    }
    const QString when = parseRecordDate(detail.createTime);
    if (!when.isEmpty())
        lines << QStringLiteral("充值时间：") + when;
    if (row)
        lines << QStringLiteral("充值金额：￥") + (row->rechargeTotal ? row->rechargeTotal->toQString() : QStringLiteral("0"));
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<void> RechargeRecordPage::invalidate()
{
    // voiding_ is set before the dialog opens and cleared once the outcome is known, so a second
    // click cannot open another dialog or send a second request.
    if (voiding_ || !mayVoidShown())
        co_return;
    const core::Alive alive(this);
    // A copy, since detail_ can be replaced while the dialog is open. The row pointer leads into
    // list_.rows, which a new page can move, so it may be used only before the first await.
    const QString id = *detail_->id;
    const RechargeRecordDTO* row = nullptr;
    for (const RechargeRecordDTO& r : list_.rows)
        if (r.id == id) {
            row = &r;
            break;
        }
    voiding_ = true;
    kit::ConfirmDialogOptions o;
    o.content = voidQuestion(*detail_, row);
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("作废")};
    // Only index 1, the label "作废", goes on; an invalid answer counts as a no. mayVoidShown is
    // asked again before detail_->id is read, because it also makes sure that there still is a
    // detail.
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
    if (!alive)
        co_return;
    // The record asked about must still be the one shown.
    if (!(answer.isValid() && answer.toInt() == 1) || !mayVoidShown() || detail_->id != id) {
        voiding_ = false;
        co_return;
    }
    auto r = co_await VipRechargeModel::invalidateRechargeRecord(this, InvalidateRechargeRequest::forRecord(id));
    if (!alive)
        co_return;
    voiding_ = false;
    if (!r.ok())
        co_return; // reported by the back-end call
    if (!r.value().done) {
        if (!r.value().message.isEmpty())
            kit::ZeltoToast::show(this, r.value().message);
        co_return;
    }
    // Nothing is loaded again, so the marks are set by hand. Another record may have been selected
    // during the request: the list is marked in any case, the detail only if it still shows this
    // record.
    list_.markVoided(id);
    if (detail_ && detail_->id == id)
        detail_->invalid = 1;
    refreshRows();
    refreshDetail();
    kit::ZeltoToast::show(this, QStringLiteral("作废成功"));
}

void RechargeRecordPage::refreshRows()
{
    if (!rows_)
        return;
    rows_->clear();
    if (list_.rows.empty())
        rows_->addItem(QStringLiteral("暂无数据"));
    for (const RechargeRecordDTO& r : list_.rows) {
        auto* item = new QListWidgetItem(rowText(r));
        item->setSizeHint(QSize(0, kit::ScreenAdapter::hi(70, this)));
        // Without the test of r.id, a record that has no id would equal an empty selection and be
        // highlighted.
        if (r.id && r.id == list_.selectedId)
            item->setBackground(QColor(0xE8, 0xF1, 0xFF));
        rows_->addItem(item);
    }
    more_->setVisible(list_.hasMore && !list_.rows.empty());
}

// Gives captions and values in the order they were added, and the stamp last for a voided record.
// The void button is no label and does not appear.
QStringList RechargeRecordPage::detailTexts() const
{
    QStringList out;
    for (const QLabel* l : detailLabels_)
        out << l->text();
    return out;
}

void RechargeRecordPage::refreshDetail()
{
    if (!detailBox_)
        return;
    // takeAt hands over the layout item but not its widget, so each is freed separately; a stretch
    // has no widget. deleteLater waits for the event loop, so detailLabels_ and void_ are emptied
    // right away to keep no pointers to widgets about to go.
    while (QLayoutItem* item = detailBox_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    detailLabels_.clear();
    void_ = nullptr;
    const bool shown = detail_ && list_.selectedId && !list_.selectedId->isEmpty();
    if (!shown) {
        auto* empty = new QLabel(QStringLiteral("暂无数据"));
        empty->setStyleSheet(recordFontCss(24, this) + QStringLiteral("color:#999999;"));
        detailLabels_.push_back(empty);
        detailBox_->addWidget(empty, 1, Qt::AlignCenter);
        return;
    }
    const RechargeRecordDetailDTO& d = *detail_;
    auto addRow = [this](const QString& label, const QString& value) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        auto* l = new QLabel(label);
        l->setStyleSheet(recordFontCss(24, this) + QStringLiteral("color:#666666;"));
        l->setMinimumWidth(kit::ScreenAdapter::wi(140, this));
        // Aligned to the top because a value can take several lines, as the gift lines do; the
        // caption then stays beside the first.
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* v = new QLabel(value);
        v->setStyleSheet(recordFontCss(24, this) + QStringLiteral("color:#333333;"));
        v->setWordWrap(true);
        line->addWidget(l);
        line->addWidget(v, 1);
        detailLabels_.push_back(l);
        detailLabels_.push_back(v);
        detailBox_->addWidget(row);
    };
    addRow(QStringLiteral("充值时间:"), parseRecordDate(d.createTime));
    addRow(QStringLiteral("赠送项目:"), d.giftLines().join(QLatin1Char('\n')));
    addRow(QStringLiteral("支付方式:"), d.paymentName.value_or(QString()));
    addRow(QStringLiteral("充值门店:"), d.ofullname.value_or(QString()));
    addRow(QStringLiteral("收银员:"), d.createEfullname.value_or(QString()));
    addRow(QStringLiteral("业务员:"), d.efullname.value_or(QString()));
    addRow(QStringLiteral("备注:"), d.memo.value_or(QString()));
    detailBox_->addStretch(1);
    // A voided record gets the stamp instead of the button. One that is not voided shows neither
    // while a detail loads or when the permission is missing.
    if (d.isVoided()) {
        auto* stamp = new QLabel(QStringLiteral("已作废"));
        stamp->setStyleSheet(recordFontCss(32, this) + QStringLiteral("color:#E53935;font-weight:bold;"));
        detailLabels_.push_back(stamp);
        detailBox_->addWidget(stamp, 0, Qt::AlignRight);
    } else if (mayVoidShown()) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        detailBox_->addWidget(divider);
        void_ = new QPushButton(QStringLiteral("作废"));
        void_->setStyleSheet(QStringLiteral("QPushButton{") + recordFontCss(24, this)
                             + QStringLiteral("color:#2769FF;border:1px solid #2769FF;border-radius:4px;background:white;}"));
        void_->setMinimumSize(kit::ScreenAdapter::wi(140, this), kit::ScreenAdapter::hi(54, this));
        connect(void_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = invalidate(); });
        detailBox_->addWidget(void_, 0, Qt::AlignRight);
    }
}

} // namespace member::recharge
