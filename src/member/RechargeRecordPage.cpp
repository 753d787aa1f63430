#include "member/RechargeRecordPage.h"

#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "member/VipRechargeModel.h"
#include "settings/SpTool.h"

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace member::recharge {

namespace {

const QString kRecordTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString rowText(const RechargeRecordDTO& r)
{
    QString text = r.phone.value_or(QString()) + QStringLiteral("  ") + r.vipName.value_or(QString())
                 + QStringLiteral("    ￥") + (r.rechargeTotal ? r.rechargeTotal->toQString() : QStringLiteral("0"));
    if (r.isVoided())
        text += QStringLiteral("  【已作废】");
    return text;
}

} // namespace

RechargeRecordPage::RechargeRecordPage(QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
{
    mayVoid_ = settings::SpTool::getPermission().shopsalerechargeRecordinvalidate.value_or(false);
    const QDateTime tomorrow(QDate::currentDate().addDays(1), QTime(0, 0));
    start_ = tomorrow.addDays(-3).toString(kRecordTimeFormat);
    end_ = tomorrow.toString(kRecordTimeFormat);
}

QCoro::Task<void> RechargeRecordPage::open(QWidget* from)
{
    QWidget* page = new RechargeRecordPage;
    const QWidget* context = from;
    co_await kit::NavigateUtil::navigateTo(context, page);
}

std::optional<QCoro::Task<void>> RechargeRecordPage::onInitState() { return search(); }

QWidget* RechargeRecordPage::buildTopBody()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    startField_ = new QLineEdit(start_);
    endField_ = new QLineEdit(end_);
    phone_ = new QLineEdit;
    phone_->setPlaceholderText(QStringLiteral("手机号"));
    row->addWidget(startField_);
    row->addWidget(new QLabel(QStringLiteral("至")));
    row->addWidget(endField_);
    row->addWidget(new QLabel(QStringLiteral("手机号:")));
    row->addWidget(phone_);
    auto* find = new QPushButton(QStringLiteral("查询"));
    auto run = [this] {
        start_ = startField_->text();
        end_ = endField_->text();
        searchedPhone_ = phone_->text().trimmed();
        QCoro::Task<void> t = search();
    };
    connect(find, &QPushButton::clicked, this, run);
    connect(phone_, &QLineEdit::returnPressed, this, run);
    row->addWidget(find);
    row->addStretch(1);
    return bar;
}

QWidget* RechargeRecordPage::buildLeftBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    rows_ = new QListWidget;
    connect(rows_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = rows_->row(item);
        if (row >= 0 && row < static_cast<int>(list_.rows.size()))
            select(list_.rows[static_cast<std::size_t>(row)].id.value_or(QString()));
    });
    column->addWidget(rows_, 1);
    more_ = new QPushButton(QStringLiteral("加载更多"));
    connect(more_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = loadMore(); });
    column->addWidget(more_);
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

void RechargeRecordPage::setFilter(const QString& start, const QString& end, const QString& phone)
{
    start_ = start;
    end_ = end;
    searchedPhone_ = phone;
    if (startField_) {
        startField_->setText(start);
        endField_->setText(end);
        phone_->setText(phone);
    }
}

QCoro::Task<void> RechargeRecordPage::search()
{
    ++searchSeq_;
    loadingPage_ = false;
    list_.startSearch(searchedPhone_, start_, end_);
    co_await requestPage();
}

QCoro::Task<void> RechargeRecordPage::loadMore()
{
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
    if (list_.selectedId != before || list_.request.page == 2)
        co_await loadDetail(list_.selectedId.value_or(QString()));
}

void RechargeRecordPage::select(const QString& id)
{
    list_.selectedId = id;
    refreshRows();
    QCoro::Task<void> t = loadDetail(id);
}

QCoro::Task<void> RechargeRecordPage::loadDetail(QString id)
{
    const core::Alive alive(this);
    const int ask = ++detailAsk_;
    if (id.isEmpty()) {
        detail_.reset();
        refreshDetail();
        co_return;
    }
    auto r = co_await VipRechargeModel::getRechargeRecordDetail(this, id);
    if (!alive || ask != detailAsk_)
        co_return; // a later selection asked meanwhile: its answer counts
    if (r.ok())
        detail_ = r.value();
    refreshDetail();
}

QCoro::Task<void> RechargeRecordPage::invalidate(std::optional<bool> confirmed)
{
    if (voiding_ || !detail_ || !detail_->id || detail_->id->isEmpty() || detail_->isVoided() || !mayVoid_)
        co_return;
    const core::Alive alive(this);
    const QString id = *detail_->id;
    voiding_ = true;
    if (!confirmed) {
        kit::ConfirmDialogOptions o;
        o.content = QStringLiteral("确定作废该充值记录吗？");
        const QStringList labels{QStringLiteral("取消"), QStringLiteral("作废")};
        const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
        if (!alive)
            co_return;
        confirmed = answer.isValid() && answer.toInt() == 1;
    }
    if (!*confirmed) {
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
        if (r.id && r.id == list_.selectedId)
            item->setBackground(QColor(0xE8, 0xF1, 0xFF));
        rows_->addItem(item);
    }
    more_->setVisible(list_.hasMore && !list_.rows.empty());
}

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
        detailLabels_.push_back(empty);
        detailBox_->addWidget(empty, 1, Qt::AlignCenter);
        return;
    }
    const RechargeRecordDetailDTO& d = *detail_;
    auto addRow = [this](const QString& label, const QString& value) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        auto* l = new QLabel(label);
        l->setMinimumWidth(80);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* v = new QLabel(value);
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
    if (d.isVoided()) {
        auto* stamp = new QLabel(QStringLiteral("已作废"));
        stamp->setStyleSheet(QStringLiteral("color:#E53935;font-size:24px;font-weight:bold;"));
        detailLabels_.push_back(stamp);
        detailBox_->addWidget(stamp, 0, Qt::AlignRight);
    } else if (mayVoid_) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        detailBox_->addWidget(divider);
        void_ = new QPushButton(QStringLiteral("作废"));
        connect(void_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = invalidate(); });
        detailBox_->addWidget(void_, 0, Qt::AlignRight);
    }
}

} // namespace member::recharge
