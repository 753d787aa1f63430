#include "channel/BillChannelOrdersQuery.h"

#include "channel/BillChannelFilterDialog.h"
#include "channel/ChannelSlip.h"
#include "core/Alive.h"
#include "devices/PrintTool.h"
#include "devices/PrintUtil.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/lists/ZeltoList.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace channel {

using kit::ScreenAdapter;

namespace {

const QString kBlue = QStringLiteral("#4679FC");

template <class F>
QPushButton* channelButton(const QString& text, QWidget* parent, F onClick, bool raised = false)
{
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(raised ? QStringLiteral("QPushButton{background:%1;color:white;border:none;padding:8px 16px;}"
                                             "QPushButton:disabled{background:#A0B8F8;}")
                                  .arg(kBlue)
                            : QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %1;padding:8px 16px;}"
                                             "QPushButton:disabled{color:#999999;border-color:#CCCCCC;}")
                                  .arg(kBlue));
    QObject::connect(b, &QPushButton::clicked, parent, onClick);
    return b;
}

QLabel* channelLabel(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

QString textOr(const std::optional<QString>& t) { return t.value_or(QString()); }

// The page's JSON-any texts (eshopTypeName): a text as it is, nothing else.
QString anyText(const core::Json& v)
{
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

QString marksOf(const BillChannelTaskDetail& row)
{
    QString out;
    if (row.snenabled > 0)
        out += QStringLiteral(" [序]");
    if (row.batchenabled)
        out += QStringLiteral(" [批]");
    return out;
}

// A widget that runs `onTap` when clicked anywhere on it (not on a child button).
class TapBox : public QFrame {
public:
    TapBox(std::function<void()> onTap, QWidget* parent = nullptr)
        : QFrame(parent)
        , onTap_(std::move(onTap))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
        QFrame::mouseReleaseEvent(e);
    }

private:
    std::function<void()> onTap_;
};

QStringList labelTexts(const QWidget* root)
{
    QStringList out;
    if (!root)
        return out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

} // namespace

// ---- printing ----

QCoro::Task<bool> printChannelBill(const QWidget* context, BillChannelDetailDto order)
{
    const core::Alive alive(context);
    auto config = co_await devices::PrintTool::_preparePrint(context);
    if (!config || !alive)
        co_return false;
    devices::PrintItems items = ChannelSlip::_buildChannelBillPrintData(order, ChannelSlipSources::fromTill());
    const bool printed = co_await devices::startPrint(context, std::move(items), *config);
    co_return printed;
}

// ---- the code dialog ----

BillChannelScan::BillChannelScan(QWidget* parent)
    : kit::BaseCommonDialog(parent)
{
    ensureBuilt();
}

QCoro::Task<std::optional<QString>> BillChannelScan::ask(const QWidget* context)
{
    auto* dialog = new BillChannelScan;
    const QVariant result = co_await dialog->show(context);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

double BillChannelScan::dialogWidth() const { return ScreenAdapter::w(600, this); }
double BillChannelScan::dialogHeight() const { return ScreenAdapter::h(370, this); }

QWidget* BillChannelScan::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenAdapter::wi(30, this), ScreenAdapter::hi(30, this), ScreenAdapter::wi(30, this),
                               ScreenAdapter::hi(30, this));
    auto* row = new QFrame(content);
    row->setStyleSheet(QStringLiteral("QFrame{border:1px solid #DDDDDD;border-radius:4px;}"));
    auto* line = new QHBoxLayout(row);
    auto* icon = new kit::IconFont(kit::IconNames::saoma, ScreenAdapter::w(28, this), QStringLiteral("#999999"), row);
    icon->setObjectName(QStringLiteral("pickupCodeIcon"));
    line->addWidget(icon);
    input_ = new QLineEdit(row);
    input_->setObjectName(QStringLiteral("pickupCode"));
    kit::declareCodes(input_, kit::ScannedCode::typed);
    input_->setFrame(false);
    connect(input_, &QLineEdit::returnPressed, this, &BillChannelScan::submit);
    line->addWidget(input_, 1);
    column->addWidget(row);
    column->addStretch(1);
    column->addWidget(channelButton(QStringLiteral("确定"), content, [this] { submit(); }, true), 0, Qt::AlignHCenter);
    return content;
}

void BillChannelScan::showEvent(QShowEvent* event)
{
    kit::BaseCommonDialog::showEvent(event);
    // The dialog's frame takes the focus once it is shown: the code field
    // takes it after that.
    QTimer::singleShot(0, this, [this] {
        if (input_)
            input_->setFocus(Qt::OtherFocusReason);
    });
}

void BillChannelScan::submit()
{
    const QString code = input_->text();
    input_->clearFocus();
    closeDialog(code);
}

// ---- the row edit dialog ----

BillChannelOrderSnBatchDialog::BillChannelOrderSnBatchDialog(const BillChannelTaskDetail& row, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , edit_(row)
{
    ensureBuilt();
}

QCoro::Task<std::optional<BillChannelTaskDetail>> BillChannelOrderSnBatchDialog::edit(const QWidget* context,
                                                                                     const BillChannelTaskDetail& row)
{
    auto* dialog = new BillChannelOrderSnBatchDialog(row);
    const QVariant result = co_await dialog->show(context);
    if (!result.canConvert<BillChannelTaskDetail>())
        co_return std::nullopt;
    co_return result.value<BillChannelTaskDetail>();
}

double BillChannelOrderSnBatchDialog::dialogWidth() const { return ScreenAdapter::w(700, this); }
double BillChannelOrderSnBatchDialog::dialogHeight() const { return ScreenAdapter::h(edit_.height(), this); }

QWidget* BillChannelOrderSnBatchDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenAdapter::wi(30, this), ScreenAdapter::hi(20, this), ScreenAdapter::wi(30, this),
                               ScreenAdapter::hi(20, this));
    const auto editLine = [&](const QString& label, const char* name, std::function<void()> onTap) {
        auto* box = new TapBox(std::move(onTap), content);
        auto* line = new QHBoxLayout(box);
        line->addWidget(new QLabel(label, box));
        auto* field = new QLineEdit(box);
        field->setObjectName(QLatin1String(name));
        field->setReadOnly(true);
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(field, 1);
        line->addWidget(new QLabel(QStringLiteral("✎"), box));
        column->addWidget(box);
        return field;
    };
    if (edit_.showsBatch())
        batchField_ = editLine(QStringLiteral("批次号："), "batchNo", [this] { chooseBatch().then([] {}); });
    if (edit_.showsSerials())
        serialField_ = editLine(QStringLiteral("序列号："), "serialNo", [this] { chooseSerials().then([] {}); });
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(channelButton(QStringLiteral("确定"), content, [this] { confirm(); }, true));
    buttons->addWidget(channelButton(QStringLiteral("取消"), content, [this] { closeDialog(); }));
    buttons->addStretch(1);
    column->addLayout(buttons);
    refreshFields();
    return content;
}

void BillChannelOrderSnBatchDialog::refreshFields()
{
    if (batchField_)
        batchField_->setText(edit_.batchText());
    if (serialField_)
        serialField_->setText(edit_.serialText());
}

QCoro::Task<void> BillChannelOrderSnBatchDialog::chooseBatch()
{
    const core::Alive alive(this);
    const model::GoodsDetailDto line = edit_.lineForChoice();
    auto chosen = co_await goods::GoodsBindBatchPage::open(this, line);
    if (!alive || !chosen)
        co_return;
    edit_.takeBatch(*chosen);
    refreshFields();
}

QCoro::Task<void> BillChannelOrderSnBatchDialog::chooseSerials()
{
    if (const auto refusal = edit_.serialRefusal()) {
        kit::ZeltoToast::showInfo(this, *refusal);
        co_return;
    }
    const core::Alive alive(this);
    const model::GoodsDetailDto line = edit_.lineForChoice();
    std::vector<QString> inUse = edit_.serialsInUse();
    auto chosen = co_await goods::GoodsBindSnPage::open(this, line, std::move(inUse), model::BillType::SaleBill, true);
    if (!alive || !chosen)
        co_return;
    edit_.takeSerials(*chosen);
    refreshFields();
}

void BillChannelOrderSnBatchDialog::confirm() { closeDialog(QVariant::fromValue(edit_.confirmed())); }

// ---- the detail panel ----

BillChannelOrderDetailWidget::BillChannelOrderDetailWidget(BillChannelOrdersQuery& page, QWidget* parent)
    : QWidget(parent)
    , page_(page)
{
    setObjectName(QStringLiteral("channelOrderDetail"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#channelOrderDetail{background:white;border-radius:8px;}"));
    column_ = new QVBoxLayout(this);
    column_->addWidget(channelLabel(QStringLiteral("订单详情"), this));
    refresh();
}

QStringList BillChannelOrderDetailWidget::texts() const
{
    return body_ ? QStringList{QStringLiteral("订单详情")} + labelTexts(body_) : labelTexts(this);
}

QWidget* BillChannelOrderDetailWidget::buildRow(const BillChannelTaskDetail& row, RowRef ref, bool isChild)
{
    auto* box = new TapBox([this, ref] { tapRow(ref); });
    box->setObjectName(QStringLiteral("goodsRow"));
    auto* line = new QHBoxLayout(box);
    const bool combo = row.comboId != QLatin1String("0") || row.comboRow;
    QString name = (combo ? QStringLiteral("[套] ") : QString()) + textOr(row.pFullName) + marksOf(row);
    line->addWidget(channelLabel(textOr(row.picUrl).isEmpty() ? QString() : QStringLiteral("🖼"), box), 1);
    line->addWidget(channelLabel(name, box, "goodsName"), 3);
    if (combo && !isChild) {
        auto* toggle = new QPushButton(row.comboExpanded ? QStringLiteral(" 收起") : QStringLiteral(" 展开"), box);
        toggle->setObjectName(QStringLiteral("comboToggle"));
        toggle->setFlat(true);
        toggle->setStyleSheet(QStringLiteral("color:#2769FF;border:none;"));
        connect(toggle, &QPushButton::clicked, this, [this, top = ref.top] { toggleCombo(top); });
        line->addWidget(toggle);
    }
    line->addWidget(channelLabel(QString(), box), 1); // 属性: the channel rows carry none
    line->addWidget(channelLabel(QStringLiteral("¥") + row.currencyPrice.toQString(), box), 1);
    line->addWidget(channelLabel(QStringLiteral("x") + row.unitQty.toQString() + row.unitName, box), 1);
    return box;
}

void BillChannelOrderDetailWidget::refresh()
{
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    verify_ = send_ = print_ = nullptr;
    const auto& order = page_.state().currentDetail();
    if (!order)
        return;
    auto* body = new QWidget(this);
    body_ = body;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    const auto buyer = order->buyer;
    const auto buyerText = [&](std::optional<QString> Buyer::*field) { return buyer ? textOr((*buyer).*field) : QString(); };
    auto* grid = new QHBoxLayout;
    const auto pair = [&](const QString& a, const QString& b) {
        auto* c = new QVBoxLayout;
        c->addWidget(channelLabel(a, body));
        c->addWidget(channelLabel(b, body));
        grid->addLayout(c, 1);
    };
    pair(QStringLiteral("订单编号：") + textOr(order->billNumber), QStringLiteral("网店名称：") + textOr(order->eshopFullname));
    pair(QStringLiteral("订单时间：") + orderTimeText(order->payTime),
         QStringLiteral("收货人姓名：") + buyerText(&Buyer::customerReceiver));
    pair(QStringLiteral("平台店铺类型：") + anyText(order->eshopTypeName),
         QStringLiteral("收货人手机号：") + buyerText(&Buyer::customerReceiverMobile));
    col->addLayout(grid);
    col->addWidget(channelLabel(QStringLiteral("收货人地址：") + buyerText(&Buyer::customerReceiverFullAddress), body));
    col->addWidget(channelLabel(QStringLiteral("买家备注：") + textOr(order->buyerMessage), body));

    auto* head = new QWidget(body);
    head->setStyleSheet(QStringLiteral("background:#F3F4F6;"));
    auto* headRow = new QHBoxLayout(head);
    const std::pair<const char*, int> titles[] = {{"图", 1}, {"商品名称", 3}, {"属性", 1}, {"单价", 1}, {"数量", 1}};
    for (const auto& [title, flex] : titles) {
        auto* l = channelLabel(QString::fromUtf8(title), head);
        l->setAlignment(Qt::AlignCenter);
        headRow->addWidget(l, flex);
    }
    col->addWidget(head);

    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rowsHost = new QWidget;
    auto* rows = new QVBoxLayout(rowsHost);
    for (int i = 0; i < static_cast<int>(order->deliverDetail.size()); ++i) {
        const BillChannelTaskDetail& row = order->deliverDetail[static_cast<size_t>(i)];
        rows->addWidget(buildRow(row, RowRef{i, -1}, false));
        if (row.comboExpanded) {
            for (int c = 0; c < static_cast<int>(row.comboChildList.size()); ++c)
                if (const auto* part = dynamic_cast<const BillChannelTaskDetail*>(row.comboChildList[static_cast<size_t>(c)].get()))
                    rows->addWidget(buildRow(*part, RowRef{i, c}, true));
        }
        auto* rule = new QFrame(rowsHost);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background:#DDDDDD;"));
        rows->addWidget(rule);
    }
    rows->addStretch(1);
    scroll->setWidget(rowsHost);
    col->addWidget(scroll, 1);
    col->addWidget(channelLabel(QStringLiteral("共") + sumQtyText(*order) + QStringLiteral("件"), body, "sumQty"), 0,
                   Qt::AlignRight);

    switch (detailFooter(*order)) {
    case DetailFooter::None:
        break;
    case DetailFooter::Actions: {
        auto* foot = new QHBoxLayout;
        verify_ = channelButton(QStringLiteral("核销"), body, [this] { page_.verifyShownOrder().then([] {}); });
        send_ = channelButton(QStringLiteral("系统发货"), body, [this] { page_.state().sendShownOrder().then([](bool) {}); });
        const bool busy = page_.state().handingOver();
        verify_->setEnabled(!busy);
        send_->setEnabled(!busy);
        foot->addWidget(verify_);
        foot->addStretch(1);
        foot->addWidget(channelLabel(QStringLiteral("核销数量：") + verifyQtyText(*order), body, "verifyQty"));
        foot->addStretch(1);
        foot->addWidget(send_);
        col->addLayout(foot);
        break;
    }
    case DetailFooter::Verified: {
        auto* foot = new QHBoxLayout;
        const QString etype = order->freightInfo ? textOr(order->freightInfo->deliverEtypeName) : QString();
        foot->addWidget(channelLabel(QStringLiteral("发货人:") + etype, body));
        foot->addWidget(channelLabel(QStringLiteral("发货时间:") + deliverTimeText(*order), body));
        foot->addWidget(channelLabel(QStringLiteral("核销状态：已核销"), body));
        print_ = channelButton(QStringLiteral("打印小票"), body, [this] { page_.printShown().then([] {}); });
        foot->addWidget(print_);
        col->addLayout(foot);
        break;
    }
    }
    column_->addWidget(body, 1);
}

void BillChannelOrderDetailWidget::tapRow(RowRef ref) { page_.editRow(false, ref).then([] {}); }

void BillChannelOrderDetailWidget::toggleCombo(int top)
{
    BillChannelDetailDto* order = page_.state().editedOrder(false);
    BillChannelTaskDetail* row = order ? rowAt(*order, RowRef{top, -1}) : nullptr;
    if (!row)
        return;
    row->comboExpanded = !row->comboExpanded;
    refresh();
}

// ---- the pick-up drawer ----

ChannelPickupDrawer::ChannelPickupDrawer(BillChannelOrdersQuery& page, QWidget* parent)
    : QWidget(parent)
    , page_(page)
{
    setObjectName(QStringLiteral("channelPickupDrawer"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#channelPickupDrawer{background:white;}"));
    setMinimumWidth(ScreenAdapter::wi(1044, &page));
    column_ = new QVBoxLayout(this);
    refresh();
}

QStringList ChannelPickupDrawer::texts() const { return labelTexts(body_); }

void ChannelPickupDrawer::tapRow(int index) { page_.editRow(true, RowRef{index, -1}).then([] {}); }

void ChannelPickupDrawer::refresh()
{
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    verify_ = nullptr;
    auto* body = new QWidget(this);
    body_ = body;
    auto* col = new QVBoxLayout(body);
    const ChannelOrdersState& s = page_.state();
    const auto header = [&](const QString& title) {
        auto* row = new QHBoxLayout;
        row->addWidget(channelLabel(title, body), 1);
        auto* close = new QPushButton(QStringLiteral("✕"), body);
        close->setObjectName(QStringLiteral("closeDrawer"));
        close->setFlat(true);
        connect(close, &QPushButton::clicked, this, [this] { page_.closeEndDrawer(); });
        row->addWidget(close);
        col->addLayout(row);
    };
    if (s.isVerified()) {
        header(QStringLiteral("到店自提/选择发货"));
        col->addStretch(1);
        col->addWidget(channelLabel(QStringLiteral("核销成功"), body), 0, Qt::AlignHCenter);
        auto* hint = channelLabel(QStringLiteral("可在核销记录查看相关验证信息"), body);
        hint->setStyleSheet(QStringLiteral("color:#666666;"));
        col->addWidget(hint, 0, Qt::AlignHCenter);
        col->addStretch(1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(channelButton(QStringLiteral("打印小票"), body, [this] { page_.printPickup().then([] {}); }));
        buttons->addWidget(channelButton(QStringLiteral("完成"), body, [this] { page_.closeEndDrawer(); }, true));
        buttons->addStretch(1);
        col->addLayout(buttons);
        column_->addWidget(body, 1);
        return;
    }
    const BillChannelDetailDto& order = s.pickupDetail();
    header(QStringLiteral("到店自提"));
    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* lines = new QVBoxLayout(inner);
    lines->addWidget(channelLabel(QStringLiteral("购买信息"), inner));
    for (int i = 0; i < static_cast<int>(order.deliverDetail.size()); ++i) {
        const BillChannelTaskDetail& row = order.deliverDetail[static_cast<size_t>(i)];
        auto* box = new TapBox([this, i] { tapRow(i); }, inner);
        box->setObjectName(QStringLiteral("goodsRow"));
        auto* line = new QHBoxLayout(box);
        line->addWidget(channelLabel(textOr(row.pFullName) + marksOf(row), box, "goodsName"), 1);
        auto* right = new QVBoxLayout;
        right->addWidget(channelLabel(QStringLiteral("¥") + row.currencyPrice.toQString(), box));
        right->addWidget(channelLabel(QStringLiteral("x") + row.unitQty.toQString(), box));
        line->addLayout(right);
        lines->addWidget(box);
    }
    const auto buyer = order.buyer;
    const auto buyerText = [&](std::optional<QString> Buyer::*field) { return buyer ? textOr((*buyer).*field) : QString(); };
    const QString pickupTime = order.freightInfo && order.freightInfo->deliverTime.is_string()
        ? QString::fromStdString(order.freightInfo->deliverTime.get<std::string>())
        : QString();
    lines->addWidget(channelLabel(QStringLiteral("提货地址：") + buyerText(&Buyer::customerReceiverFullAddress), inner));
    lines->addWidget(channelLabel(QStringLiteral("提货时间：") + pickupTime, inner, "pickupTime"));
    lines->addWidget(channelLabel(QStringLiteral("提货人员：") + buyerText(&Buyer::customerReceiver) + QLatin1Char(' ')
                                      + buyerText(&Buyer::customerReceiverMobile),
                                  inner));
    const QString paid = order.buyerTradeTotal ? order.buyerTradeTotal->toQString() : QString();
    lines->addWidget(channelLabel(QStringLiteral("支付金额：¥") + paid, inner));
    lines->addWidget(channelLabel(QStringLiteral("支付方式：") + payWayText(order), inner, "payWay"));
    lines->addWidget(channelLabel(QStringLiteral("买家留言：") + textOr(order.buyerMessage), inner));
    lines->addStretch(1);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);
    verify_ = channelButton(QStringLiteral("全部核销发货"), body, [this] { page_.state().verifyPickup().then([](bool) {}); }, true);
    verify_->setEnabled(!s.verifyingPickup());
    col->addWidget(verify_);
    column_->addWidget(body, 1);
}

// ---- the page ----

BillChannelOrdersQuery::BillChannelOrdersQuery(QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{3.0, true, true}, parent)
    , state_(*this)
{
    setObjectName(QStringLiteral("BillChannelOrdersQuery"));
    connect(&state_, &ChannelOrdersState::changed, this, &BillChannelOrdersQuery::refresh);
}

void BillChannelOrdersQuery::open(QWidget* from)
{
    kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(from), new BillChannelOrdersQuery).then([](const QVariant&) {});
}

std::optional<QCoro::Task<void>> BillChannelOrdersQuery::onInitState() { return state_.initData(); }

std::vector<QWidget*> BillChannelOrdersQuery::appBarActions()
{
    auto* refresh = new QPushButton(QStringLiteral("⟳ 刷新订单"), this);
    refresh->setObjectName(QStringLiteral("refreshOrders"));
    refresh->setFlat(true);
    connect(refresh, &QPushButton::clicked, this, [this] { state_.initData().then([] {}); });
    return {refresh};
}

QWidget* BillChannelOrdersQuery::buildLeftBody()
{
    auto* left = new QWidget(this);
    left->setStyleSheet(QStringLiteral("background:white;"));
    auto* col = new QVBoxLayout(left);
    auto* tabRow = new QHBoxLayout;
    const QString names[2] = {QStringLiteral("待发货"), QStringLiteral("已发货")};
    for (int i = 0; i < 2; ++i) {
        tabs_[i] = new QPushButton(names[i], left);
        tabs_[i]->setFlat(true);
        tabs_[i]->setObjectName(i == 0 ? QStringLiteral("tabWaiting") : QStringLiteral("tabSent"));
        connect(tabs_[i], &QPushButton::clicked, this, [this, i] { state_.setTab(i).then([] {}); });
        tabRow->addWidget(tabs_[i], 1);
    }
    auto* more = new QPushButton(QStringLiteral("⋯"), left);
    more->setObjectName(QStringLiteral("filterMore"));
    more->setFlat(true);
    connect(more, &QPushButton::clicked, this, [this] { showFilterDialog().then([] {}); });
    tabRow->addWidget(more);
    col->addLayout(tabRow);

    search_ = new QLineEdit(left);
    search_->setObjectName(QStringLiteral("searchBox"));
    kit::declareCodes(search_, kit::ScannedCode::typed);
    search_->setPlaceholderText(QStringLiteral("扫描或搜索单据"));
    connect(search_, &QLineEdit::returnPressed, this, [this] { state_.search(search_->text()).then([] {}); });
    col->addWidget(search_);

    kit::ZeltoListOptions o;
    o.itemBuilder = [this](int index) { return buildOrderRow(index); };
    o.hasMore = state_.hasMore();
    o.onLoadMore = [this]() -> QCoro::Task<void> {
        const core::Alive alive(this);
        co_await state_.onLoadData();
        if (alive)
            refreshList();
    };
    list_ = new kit::ZeltoList(0, o, left);
    list_->setObjectName(QStringLiteral("orderList"));
    col->addWidget(list_, 1);
    col->addWidget(channelButton(QStringLiteral("到店核销自提"), left, [this] { showChannelScanDialog().then([] {}); },
                                 true));
    refresh();
    return left;
}

QWidget* BillChannelOrdersQuery::buildRightBody()
{
    detail_ = new BillChannelOrderDetailWidget(*this, this);
    return detail_;
}

QWidget* BillChannelOrdersQuery::buildEndDrawer()
{
    drawer_ = new ChannelPickupDrawer(*this, this);
    return drawer_;
}

QWidget* BillChannelOrdersQuery::buildOrderRow(int index)
{
    const auto& orders = state_.orders();
    if (index < 0 || index >= static_cast<int>(orders.size()))
        return new QWidget;
    const BillChannelDetailDto& order = orders[static_cast<size_t>(index)];
    auto* row = new TapBox([this, index] { state_.selectRow(index).then([] {}); });
    row->setObjectName(QStringLiteral("orderRow"));
    auto* line = new QHBoxLayout(row);
    line->addWidget(channelLabel(textOr(order.taskNumber), row), 1);
    auto* badge = channelLabel(textOr(order.selfDeliveryModeEnumName), row, "deliveryBadge");
    const QString colour = deliveryModeColor(order.selfDeliveryMode).name(QColor::HexArgb);
    badge->setStyleSheet(QStringLiteral("color:%1;border:1px solid %1;border-radius:2px;padding:1px 4px;").arg(colour));
    badge->setWordWrap(false);
    line->addWidget(badge);
    return row;
}

void BillChannelOrdersQuery::refreshList()
{
    if (!list_)
        return;
    const int count = static_cast<int>(state_.orders().size());
    if (state_.listRun() != shownRun_ || count < list_->itemCount()) {
        shownRun_ = state_.listRun();
        list_->setItemCount(count, true);
    } else {
        list_->setItemCount(count);
    }
    list_->setHasMore(state_.hasMore());
    for (int i = 0; i < count; ++i)
        if (QWidget* r = list_->row(i))
            r->setStyleSheet(i == state_.selectedIndex() ? QStringLiteral("#orderRow{background:#F4F7FF;}")
                                                         : QStringLiteral("#orderRow{background:white;}"));
}

void BillChannelOrdersQuery::refresh()
{
    for (int i = 0; i < 2; ++i)
        if (tabs_[i])
            tabs_[i]->setStyleSheet(i == state_.tabIndex()
                                        ? QStringLiteral("color:#2869FD;border:none;border-bottom:2px solid #2869FD;")
                                        : QStringLiteral("color:#333333;border:none;"));
    if (search_ && search_->text() != state_.searchText())
        search_->setText(state_.searchText());
    refreshList();
    if (detail_)
        detail_->refresh();
    if (drawer_)
        drawer_->refresh();
}

QCoro::Task<void> BillChannelOrdersQuery::showFilterDialog()
{
    const core::Alive alive(this);
    const bool confirmed = co_await BillChannelFilterDialog::editFilter(this, state_.filterData());
    if (alive && confirmed)
        co_await state_.reloadRequestData();
}

QCoro::Task<void> BillChannelOrdersQuery::showChannelScanDialog()
{
    const core::Alive alive(this);
    const auto code = co_await BillChannelScan::ask(this);
    if (!alive || !code)
        co_return;
    const bool open = co_await state_.lookupCode(*code);
    if (alive && open)
        openEndDrawer();
}

QCoro::Task<void> BillChannelOrdersQuery::verifyShownOrder()
{
    if (state_.handingOver())
        co_return;
    const core::Alive alive(this);
    const auto code = co_await BillChannelScan::ask(this);
    if (!alive || !code)
        co_return;
    co_await state_.verifyShownOrder(*code);
}

QCoro::Task<void> BillChannelOrdersQuery::editRow(bool pickup, RowRef ref)
{
    BillChannelDetailDto* order = state_.editedOrder(pickup);
    const BillChannelTaskDetail* row = order ? rowAt(*order, ref) : nullptr;
    if (!row)
        co_return;
    const RowEditCheck check = checkRowEdit(*row, pickup ? nullptr : order);
    if (check.outcome == RowEditCheck::Refuse)
        kit::ZeltoToast::showInfo(this, check.toast);
    if (check.outcome != RowEditCheck::Open)
        co_return;
    const core::Alive alive(this);
    const QString taskId = order->warehouseTaskId.value_or(QString());
    const BillChannelTaskDetail original = *row;
    auto edited = co_await BillChannelOrderSnBatchDialog::edit(this, original);
    if (!alive || !edited)
        co_return;
    const BillChannelTaskDetail confirmed = *edited;
    co_await state_.saveRow(pickup, taskId, ref, confirmed);
}

QCoro::Task<void> BillChannelOrdersQuery::printShown()
{
    if (!state_.currentDetail())
        co_return;
    const BillChannelDetailDto order = *state_.currentDetail();
    co_await printChannelBill(this, order);
}

QCoro::Task<void> BillChannelOrdersQuery::printPickup()
{
    const BillChannelDetailDto order = state_.pickupDetail();
    state_.initData().then([] {});
    co_await printChannelBill(this, order);
}

void BillChannelOrdersQuery::toast(const QString& text, Kind kind)
{
    switch (kind) {
    case Kind::Success:
        kit::ZeltoToast::showSuccess(this, text);
        break;
    case Kind::Error:
        kit::ZeltoToast::showError(this, text);
        break;
    case Kind::Info:
        kit::ZeltoToast::showInfo(this, text);
        break;
    }
}

QCoro::Task<bool> BillChannelOrdersQuery::confirm(QString question)
{
    kit::ConfirmDialogOptions o;
    o.content = question;
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
    co_return answer.isValid() && answer.toInt() == 1;
}

} // namespace channel
