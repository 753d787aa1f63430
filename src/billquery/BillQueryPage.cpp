#include "billquery/BillQueryPage.h"

#include "core/Alive.h"
#include "devices/receipt/BillPrintJob.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "localdb/DatabaseHelper.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace billquery {

namespace {

const char* const kTimeFormat = "yyyy-MM-dd HH:mm:ss";

template <class F>
QPushButton* button(const QString& text, QWidget* parent, F onClick)
{
    auto* b = new QPushButton(text, parent);
    QObject::connect(b, &QPushButton::clicked, parent, onClick);
    return b;
}

// The text of one cell of a top-level line by its column title.
QString cellText(const QString& title, const model::GoodsDetailDto& l)
{
    if (title == QLatin1String("条码"))
        return l.fullbarcode;
    if (title == QLatin1String("商品编号"))
        return l.pUserCode.value_or(QString());
    if (title == QLatin1String("商品名称"))
        return l.pFullName.value_or(QString()) + l.skuName.value_or(QString());
    if (title == QLatin1String("单位"))
        return l.unitName;
    if (title == QLatin1String("数量"))
        return l.unitQty.stripped().toQString();
    if (title == QLatin1String("单价(元)"))
        return l.currencyPrice.stripped().toQString();
    if (title == QLatin1String("小计(元)"))
        return (l.currencyDisedTaxedTotal + l.currencyGivePreferentialTotal).toQString();
    if (title == QLatin1String("优惠(元)"))
        return (l.currencyPreferentialTotal - l.currencyGivePreferentialTotal).toQString();
    if (title == QLatin1String("设置"))
        return QString();
    return QStringLiteral("未知数据");
}

} // namespace

BillQueryPage::BillQueryPage(OrderBillType mode, bool crossCashBill, QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{3, true, false}, parent)
    , mode_(mode)
    , crossCashBill_(crossCashBill)
    , detail_(new BillDetail(mode, {}, this))
{
    setObjectName(QStringLiteral("BillQueryPage"));
    const QDateTime now = QDateTime::currentDateTime();
    startTime_ = now.addSecs(-2592000).toString(QLatin1String(kTimeFormat));
    endTime_ = now.toString(QLatin1String(kTimeFormat));
    connect(detail_, &BillDetail::changed, this, &BillQueryPage::showDetail);
}

QString BillQueryPage::getActionBarTitle()
{
    return mode_ == OrderBillType::OrderSelling ? QStringLiteral("取单") : QStringLiteral("销售单据查询");
}

std::vector<QWidget*> BillQueryPage::appBarActions()
{
    auto* upload = button(QStringLiteral("同步离线单据"), this, [this] { uploadOffline().then([] {}); });
    upload->setObjectName(QStringLiteral("uploadOffline"));
    return {upload};
}

QWidget* BillQueryPage::buildTopBody()
{
    if (mode_ != OrderBillType::OrderSaled)
        return nullptr;
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("时间范围: ") + startTime_ + QStringLiteral(" ~ ") + endTime_, bar));
    auto field = [&](const QString& label, const char* name) {
        row->addWidget(new QLabel(label, bar));
        auto* e = new QLineEdit(bar);
        e->setObjectName(QLatin1String(name));
        row->addWidget(e);
        return e;
    };
    billNumber_ = field(QStringLiteral("单据编号: "), "billNumber");
    phone_ = field(QStringLiteral("手机号: "), "phone");
    payOutNo_ = field(QStringLiteral("支付流水号: "), "payOutNo");
    auto* query = button(QStringLiteral("查询"), bar, [this] { reload().then([] {}); });
    query->setObjectName(QStringLiteral("query"));
    row->addWidget(query);
    return bar;
}

QWidget* BillQueryPage::buildLeftBody()
{
    auto* left = new QWidget(this);
    auto* col = new QVBoxLayout(left);
    if (mode_ == OrderBillType::OrderSelling) {
        billNumber_ = new QLineEdit(left);
        billNumber_->setPlaceholderText(QStringLiteral("输入单据编号"));
        billNumber_->setObjectName(QStringLiteral("billNumber"));
        connect(billNumber_, &QLineEdit::returnPressed, this, [this] { reload().then([] {}); });
        col->addWidget(billNumber_);
    }
    list_ = new QListWidget(left);
    list_->setObjectName(QStringLiteral("billList"));
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        selectRow(list_->row(item)).then([] {});
    });
    col->addWidget(list_, 1);
    if (mode_ == OrderBillType::OrderSelling) {
        takeBack_ = button(QStringLiteral("取单"), left, [this] { takeBackSelected(); });
        takeBack_->setObjectName(QStringLiteral("takeBack"));
        col->addWidget(takeBack_);
    }
    reload().then([] {});
    return left;
}

QWidget* BillQueryPage::buildRightBody()
{
    auto* right = new QWidget(this);
    auto* col = new QVBoxLayout(right);
    if (mode_ == OrderBillType::OrderSelling) {
        auto* head = new QHBoxLayout;
        head->addWidget(new QLabel(QStringLiteral("挂单明细"), right));
        head->addStretch();
        auto* del = button(QStringLiteral("删除"), right, [this] { deleteSelected().then([] {}); });
        del->setObjectName(QStringLiteral("deleteHeld"));
        head->addWidget(del);
        col->addLayout(head);
    }
    empty_ = new QLabel(BillDetail::kEmptyText, right);
    col->addWidget(empty_);
    table_ = new QTableWidget(right);
    table_->setObjectName(QStringLiteral("detailTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    col->addWidget(table_, 1);
    info_ = new QLabel(right);
    info_->setObjectName(QStringLiteral("detailInfo"));
    info_->setWordWrap(true);
    col->addWidget(info_);
    reprint_ = button(QStringLiteral("补打小票"), right, [this] {
        [](QPointer<BillQueryPage> self) -> QCoro::Task<void> {
            kit::ConfirmDialogOptions o;
            o.content = BillDetail::kReprintQuestion;
            const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
            const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(self, labels, o);
            if (!self || answer.toInt() != 1 || !answer.isValid())
                co_return;
            const model::GoodsBillDto bill = self->detail_->bill();
            co_await devices::BillPrintJob::patchworkPrintBill(self, bill);
        }(this).then([] {});
    });
    reprint_->setObjectName(QStringLiteral("reprint"));
    col->addWidget(reprint_, 0, Qt::AlignRight);
    showDetail();
    return right;
}

model::BillListScreenFilter BillQueryPage::filter() const
{
    model::BillListScreenFilter f;
    f.startTime = startTime_;
    f.endTime = endTime_;
    if (billNumber_)
        f.billNumber = billNumber_->text();
    if (phone_)
        f.phone = phone_->text();
    if (payOutNo_)
        f.payOutNo = payOutNo_->text();
    return f;
}

QCoro::Task<void> BillQueryPage::reload()
{
    const core::Alive alive(this);
    rows_.clear();
    selected_ = -1;
    showRows();
    const auto query = listQuery(ListScope::current(mode_, crossCashBill_), 1, filter());
    if (query) {
        auto page = co_await model::BillModelOther::orderBillAllList(this, *query);
        if (!alive)
            co_return;
        if (page)
            rows_ = std::move(page.value());
    }
    showRows();
    co_await selectRow(rows_.empty() ? -1 : 0);
}

void BillQueryPage::showRows()
{
    if (!list_)
        return;
    list_->clear();
    for (const auto& row : rows_) {
        QString text = row.billNumber.value_or(QString());
        for (const auto& badge : rowBadges(row))
            text += QStringLiteral(" [") + badge.text + QLatin1Char(']');
        text += QLatin1Char('\n');
        text += mode_ == OrderBillType::OrderSelling ? row.billDate.value_or(QString())
                                                     : kindTitle(row.vchtype) + QLatin1Char('\n') + row.billDate.value_or(QString());
        list_->addItem(text);
    }
    if (selected_ >= 0)
        list_->setCurrentRow(selected_);
}

QCoro::Task<void> BillQueryPage::selectRow(int index)
{
    selected_ = index >= 0 && index < static_cast<int>(rows_.size()) ? index : -1;
    if (list_ && selected_ >= 0)
        list_->setCurrentRow(selected_);
    if (selected_ < 0) {
        co_await detail_->select(std::nullopt, std::nullopt, QStringLiteral("0"));
        co_return;
    }
    const model::OrderBillItem row = rows_[selected_];
    co_await detail_->select(row.vchcode, vchtypeText(row.vchtype), totalText(row.billTotal));
}

void BillQueryPage::showDetail()
{
    if (!table_)
        return;
    const bool empty = detail_->isEmpty();
    empty_->setVisible(empty);
    table_->setVisible(!empty);
    info_->setVisible(!empty);
    reprint_->setVisible(!empty && detail_->mayReprint());
    if (empty)
        return;
    const auto columns = shownColumns(settings::SpTool::getBillsColumnConfig());
    const auto lines = detail_->shownLines(true);
    table_->clear();
    table_->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (const auto& c : columns)
        titles << c.title;
    table_->setHorizontalHeaderLabels(titles);
    table_->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r)
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            table_->setItem(r, c, new QTableWidgetItem(cellText(columns[c].title, lines[r].line)));
    model::GoodsBillDto bill = detail_->bill();
    const QDateTime date = QDateTime::fromString(bill.date.value_or(QString()), Qt::ISODate);
    const QStringList info = {
        QStringLiteral("单据总金额：") + bill.currencyBillTotal + QStringLiteral("元"),
        QStringLiteral("支付方式：") + paywayName(bill),
        QStringLiteral("支付流水号：") + payOutNo(bill),
        QStringLiteral("优惠金额：") + bill.getPreferentialTotalUI().toQString() + QStringLiteral("元"),
        QStringLiteral("收银员：") + bill.createEfullname.value_or(kNone),
        QStringLiteral("录单时间：") + (date.isValid() ? date.toLocalTime().toString(QLatin1String(kTimeFormat)) : QString()),
        QStringLiteral("支付状态：") + payStateText(bill),
        QStringLiteral("备注：") + bill.memo,
        QStringLiteral("会员名：") + vipName(bill),
        QStringLiteral("手机号码：") + vipPhone(bill),
    };
    info_->setText(info.join(QStringLiteral("  ")));
}

QCoro::Task<void> BillQueryPage::deleteSelected()
{
    const core::Alive alive(this);
    kit::ConfirmDialogOptions o;
    if (selected_ < 0) {
        o.content = QStringLiteral("请选择单据");
        const QStringList only{QStringLiteral("确定")};
        co_await kit::DialogUtil::showConfirmDialog(this, only, o);
        co_return;
    }
    o.content = QStringLiteral("确定删除该单据？");
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
    if (!alive || !answer.isValid() || answer.toInt() != 1 || selected_ < 0)
        co_return;
    const int index = selected_;
    const model::OrderBillItem row = rows_[index];
    const DeleteOutcome outcome = co_await deleteHeldBill(this, row);
    if (!alive)
        co_return;
    if (!outcome.toast.isEmpty())
        kit::ZeltoToast::show(this, outcome.toast);
    if (!outcome.removed || index >= static_cast<int>(rows_.size()) || rows_[index].vchcode != row.vchcode)
        co_return;
    rows_.erase(rows_.begin() + index);
    selected_ = -1;
    showRows();
    co_await selectRow(rows_.empty() ? -1 : 0);
}

bool BillQueryPage::takeBackSelected()
{
    if (selected_ < 0)
        return false;
    auto bill = detail_->takeBack(rows_[selected_].vchcode);
    if (!bill)
        return false;
    taken_ = bill;
    kit::NavigateUtil::pop(this, QVariant::fromValue(*bill));
    return true;
}

QCoro::Task<void> BillQueryPage::uploadOffline()
{
    const core::Alive alive(this);
    const QString profileId = settings::SpTool::getLoginUser().profileId.value_or(QString());
    QSqlDatabase db = localdb::DatabaseHelper::instance().database(profileId);
    const QString text = co_await uploadOfflineBills(this, db, profileId, settings::SpTool::getCashierInfo().id);
    if (alive && !text.isEmpty())
        kit::ZeltoToast::showMsg(this, text);
}

QCoro::Task<std::optional<model::GoodsBillDto>> BillQueryHeldOpener::openHeldBills(bool crossCashBill)
{
    auto* page = new BillQueryPage(OrderBillType::OrderSelling, crossCashBill);
    const QWidget* context = context_.data();
    const QVariant result = co_await kit::NavigateUtil::navigateTo(context, page);
    if (!result.canConvert<model::GoodsBillDto>())
        co_return std::nullopt;
    co_return result.value<model::GoodsBillDto>();
}

} // namespace billquery
