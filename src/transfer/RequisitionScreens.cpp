#include "transfer/RequisitionScreens.h"

#include "core/Alive.h"
#include "devices/receipt/TransferSlip.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/PriceKeyBoard.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/nav/Navigator.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "goods/PtypeModel.h"
#include "settings/SpTool.h"
#include "transfer/TenderBillPage.h"
#include "transfer/TenderDetail.h"
#include "transfer/TransferScreens.h"
#include "transfer/TransferShip.h"
#include "transfer/TransferUi.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace transfer {

using core::Decimal;

namespace {

model::BillLoadRequest detailRequest(const QString& vchcode)
{
    model::BillLoadRequest r;
    r.vchcode = vchcode;
    r.vchtype = QStringLiteral("TransferOrder");
    r.show = true;
    return r;
}

} // namespace

// ---------------------------------------------------------------- detail rules

RequisitionDetail::RequisitionDetail(QObject* parent) : QObject(parent)
{
    try {
        rights_ = settings::SpTool::getPermission();
    } catch (const std::exception&) {
        rights_ = {};
    }
}

RequisitionButtons RequisitionDetail::buttons() const
{
    return bill_ ? requisitionButtons(*bill_, rights_, storeWarehouse()) : RequisitionButtons{};
}

void RequisitionDetail::clear()
{
    vchcode_.reset();
    bill_.reset();
    emit billChanged();
}

QCoro::Task<void> RequisitionDetail::load(std::optional<QString> vchcode)
{
    vchcode_ = vchcode;
    if (!vchcode) {
        bill_.reset();
        emit billChanged();
        co_return;
    }
    const core::Alive alive(this);
    const int mine = ++loads_;
    const model::BillLoadRequest request = detailRequest(*vchcode);
    auto got = co_await model::BillModelOther::getOrderBill(this, request);
    if (!alive || mine != loads_ || !got || !got.value())
        co_return;
    bill_ = *got.value();
    emit billChanged();
}

QCoro::Task<void> RequisitionDetail::submit()
{
    if (!bill_ || !bill_->vchcode)
        co_return;
    const core::Alive alive(this);
    model::OrderBillDTO bill = *bill_;
    bill.postState = QStringLiteral("PROCESS_COMPLETED");
    auto answer = co_await model::BillModelOther::submitOrderBill(this, bill);
    if (!alive)
        co_return;
    const bool ok = answer && answer.value() && answer.value()->resultType == model::BillSaveResultType::SUCCESS;
    if (ok) {
        if (onOrderChanged)
            onOrderChanged();
    } else if (toast) {
        const QString message = answer && answer.value() ? answer.value()->message.value_or(QString()) : QString();
        toast(QStringLiteral("确认失败。") + message);
    }
    co_await load(vchcode_);
}

QCoro::Task<void> RequisitionDetail::remove()
{
    if (!bill_ || !bill_->vchcode)
        co_return;
    const core::Alive alive(this);
    if (confirmDelete) {
        const bool go = co_await confirmDelete();
        if (!alive || !go)
            co_return;
    }
    const QString vchcode = *bill_->vchcode;
    auto answer = co_await model::BillModelOther::deleteOrderBill(this, vchcode);
    if (!alive)
        co_return;
    const std::optional<model::OperationBillResponse> response =
        answer ? answer.value() : std::optional<model::OperationBillResponse>();
    if (response && response->success.value_or(false)) {
        clear();
        if (onOrderChanged)
            onOrderChanged();
    } else if (toast) {
        toast(deleteFailureText(response));
    }
    co_await load(vchcode_);
}

// ---------------------------------------------------------------- line editor

GoodsEditDialog::GoodsEditDialog(Decimal maxQty, model::GoodsDetailDto line, std::vector<model::GoodsDetailDto> all)
    : maxQty_(maxQty), line_(std::move(line)), all_(std::move(all)),
      working_(model::GoodsDetailDto::fromMap(line_.toJson()))
{
}

QWidget* GoodsEditDialog::buildContent()
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("数量")));
    field_ = new QLineEdit(line_.unitQty.stripped().toQString());
    field_->setObjectName(QStringLiteral("shipQty"));
    field_->setAlignment(Qt::AlignCenter);
    auto* validator = new QDoubleValidator(0, 1e12, 2, field_);
    validator->setNotation(QDoubleValidator::StandardNotation);
    field_->setValidator(validator);
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { onQtyChange(text); });
    count->addWidget(field_, 1);
    col->addLayout(count);
    kit::PriceKeyBoardOptions pad;
    pad.keyList = kit::PriceKeyBoardOptions::clearKeyList();
    // The pad caps at the loaded quantity, 0 included, as the typed rule does.
    pad.max = (maxQty_.isNegative() ? Decimal() : maxQty_).stripped();
    pad.numberChangeCallback = [this](const QString& text) { onQtyChange(text); };
    keyboard_ = new kit::PriceKeyBoard(field_, pad);
    col->addWidget(keyboard_);
    col->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (working_.batchenabled) {
        auto* batch = outlinedButton(QStringLiteral("批次号"));
        connect(batch, &QPushButton::clicked, this, [this] { bindBatch().then([] {}); });
        buttons->addWidget(batch);
    }
    if (working_.snenabled != 0) {
        auto* sn = outlinedButton(QStringLiteral("序列号"));
        connect(sn, &QPushButton::clicked, this, [this] { bindSerials().then([] {}); });
        buttons->addWidget(sn);
    }
    auto* ok = filledButton(QStringLiteral("确定"));
    connect(ok, &QPushButton::clicked, this, [this] { commit(); });
    buttons->addWidget(ok);
    col->addLayout(buttons);
    return w;
}

void GoodsEditDialog::onQtyChange(const QString& text)
{
    const ShipQty q = shipQtyChange(text, working_.serialNoList.size(), maxQty_);
    working_.unitQty = q.qty;
    if (q.text != field_->text()) {
        field_->setText(q.text);
        field_->setCursorPosition(int(q.text.size()));
    }
    if (!q.toast.isEmpty())
        kit::ZeltoToast::show(this, q.toast);
}

void GoodsEditDialog::commit() { closeDialog(QString::fromUtf8(core::dumpJson(working_.toJson()))); }

std::optional<model::GoodsDetailDto> GoodsEditDialog::editedOf(const QVariant& v, const GoodsEditDialog*)
{
    if (!v.isValid())
        return std::nullopt;
    const auto j = core::parseJson(v.toString().toUtf8());
    if (!j)
        return std::nullopt;
    try {
        return model::GoodsDetailDto::fromMap(*j);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<void> GoodsEditDialog::bindBatch()
{
    const core::Alive alive(this);
    auto bound = co_await goods::GoodsBindBatchPage::open(this, working_);
    if (!alive || !bound)
        co_return;
    working_ = *bound;
    // The batch choice makes a quantity of 0 into 1; the loaded quantity
    // still bounds it.
    const QString qty = working_.unitQty.stripped().toQString();
    field_->setText(qty);
    onQtyChange(qty);
}

QCoro::Task<void> GoodsEditDialog::bindSerials()
{
    if (working_.batchenabled && working_.batchNo.isEmpty() && !working_.getBatchId()) {
        kit::ZeltoToast::show(this, QStringLiteral("请先选择批次号"));
        co_return;
    }
    std::vector<QString> inUse;
    for (const auto& l : all_)
        if (l.snenabled != 0)
            for (const auto& sn : l.serialNoList)
                inUse.push_back(sn.snno.value_or(QString()));
    const core::Alive alive(this);
    auto bound = co_await goods::GoodsBindSnPage::open(this, working_, inUse, model::BillType::SaleBill, true);
    if (!alive || !bound)
        co_return;
    working_ = *bound;
    field_->setText(working_.unitQty.stripped().toQString());
}

// ---------------------------------------------------------------- ship dialog

TransferShipDialog::TransferShipDialog(QString vchcode, std::function<void()> openColumnConfig)
    : vchcode_(std::move(vchcode)), openColumnConfig_(std::move(openColumnConfig)),
      config_(TransferAndAllocateConfig::stored()), ui_(this)
{
}

void TransferShipDialog::showEvent(QShowEvent* event)
{
    kit::BaseCommonDialog::showEvent(event);
    if (!loadStarted_) {
        loadStarted_ = true;
        QTimer::singleShot(0, this, [this] { load().then([] {}); });
    }
}

QCoro::Task<void> TransferShipDialog::load()
{
    const core::Alive alive(this);
    auto got = co_await model::BillModel::getGoodsBill(this, vchcode_, QStringLiteral("GoodsTrans"),
                                                       QStringLiteral("GoodsTrans"));
    if (!alive)
        co_return;
    const QString key = got && got->vchcode ? got->vchcode->trimmed() : QString();
    if (!got || key.isEmpty() || key == QStringLiteral("null")) {
        kit::ZeltoToast::show(this, kTransferNotLoaded);
        closeDialog();
        co_return;
    }
    bill_ = std::move(*got);
    maxQty_.clear();
    for (const auto& l : bill_->outDetail)
        maxQty_.push_back(l.unitQty);
    redraw();
}

QWidget* TransferShipDialog::buildContent()
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    auto* top = new QHBoxLayout;
    top->addStretch();
    auto* settingsButton = new QPushButton(QStringLiteral("设置"));
    connect(settingsButton, &QPushButton::clicked, this, [this] {
        const auto open = openColumnConfig_;
        closeDialog();
        if (open)
            open();
    });
    top->addWidget(settingsButton);
    col->addLayout(top);
    auto* titles = new QHBoxLayout;
    for (ColumnType c : config_.shownColumns())
        titles->addWidget(tableCell(columnTitle(int(c))), 1);
    col->addLayout(titles);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    rows_ = new QVBoxLayout(inner);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* ok = filledButton(QStringLiteral("确认"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm().then([] {}); });
    auto* cancel = outlinedButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    col->addLayout(bottom);
    return w;
}

void TransferShipDialog::redraw()
{
    if (!rows_)
        return;
    clearLayout(rows_);
    const auto columns = config_.shownColumns();
    for (std::size_t i = 0; bill_ && i < bill_->outDetail.size(); ++i) {
        const auto& l = bill_->outDetail[i];
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("shipLine%1").arg(i));
        row->setFlat(true);
        row->setMinimumHeight(80);
        auto* h = new QHBoxLayout(row);
        for (ColumnType c : columns) {
            QString text;
            switch (c) {
            case ColumnType::userCode: text = l.pUserCode.value_or(QString()); break;
            case ColumnType::barcode: text = l.fullbarcode; break;
            case ColumnType::ptypeName: text = l.pFullName.value_or(QString()) + l.skuName.value_or(QString()); break;
            case ColumnType::unit: text = l.unitName; break;
            case ColumnType::batch: text = l.batchNo; break;
            case ColumnType::produceDate: text = parseDate(l.produceDate.value_or(QString())); break;
            case ColumnType::protectDays: text = l.protectDays ? l.protectDays->stripped().toQString() : QString(); break;
            case ColumnType::sn: {
                QStringList numbers;
                for (const auto& sn : l.serialNoList)
                    numbers << sn.snno.value_or(QString());
                text = numbers.join(QLatin1Char(','));
                break;
            }
            case ColumnType::qty: text = l.unitQty.stripped().toQString(); break;
            default: break;
            }
            h->addWidget(tableCell(text), 1);
        }
        connect(row, &QPushButton::clicked, this, [this, i] { editLine(i).then([] {}); });
        rows_->addWidget(row);
    }
    rows_->addStretch();
}

QCoro::Task<void> TransferShipDialog::editLine(std::size_t index)
{
    if (!bill_ || index >= bill_->outDetail.size())
        co_return;
    const core::Alive alive(this);
    auto* editor = new GoodsEditDialog(index < maxQty_.size() ? maxQty_[index] : Decimal(), bill_->outDetail[index],
                                       bill_->outDetail);
    const QVariant result = co_await editor->show(this);
    if (!alive || !bill_ || index >= bill_->outDetail.size())
        co_return;
    if (const auto edited = GoodsEditDialog::editedOf(result, nullptr)) {
        copyQtyBatchAndSn(*edited, bill_->outDetail[index]);
        redraw();
    }
}

QCoro::Task<void> TransferShipDialog::confirm()
{
    if (!bill_)
        co_return;
    const auto made = shipBill(*bill_);
    if (const auto* refusal = std::get_if<QString>(&made)) {
        kit::ZeltoToast::show(this, *refusal);
        co_return;
    }
    const core::Alive alive(this);
    const model::GoodsBillDto bill = std::get<model::GoodsBillDto>(made);
    const std::function<void(const Lines&)> lower = [](const Lines& out) {
        goods::PtypeModel::changePtypeStockQtyByGoodsBill({}, out);
    };
    const bool saved = co_await saveTransfer(this, bill, ui_, lower);
    if (alive && saved)
        closeDialog(true);
}

// ---------------------------------------------------------------- screen

TransferRequestManagePage::TransferRequestManagePage(QDateTime now)
    : kit::BaseStatefulPage(kit::PageOptions{3.0, true, true}), filter_(RequisitionFilter::opening(now)),
      latest_(QDateTime(now.date().addDays(1), QTime(0, 0))), detail_(std::make_unique<RequisitionDetail>())
{
    detail_->toast = [this](const QString& t) { kit::ZeltoToast::show(this, t); };
    detail_->onOrderChanged = [this] { onSearch(); };
    detail_->confirmDelete = [this]() -> QCoro::Task<bool> {
        kit::ConfirmDialogOptions o;
        o.content = kDeleteQuestion;
        const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
        const QVariant tapped = co_await kit::DialogUtil::showConfirmDialog(this, labels, std::move(o));
        co_return tapped.isValid() && tapped.toInt() == 1;
    };
    connect(detail_.get(), &RequisitionDetail::billChanged, this, [this] { redrawDetail(); });
}

void TransferRequestManagePage::open(QWidget* from)
{
    const QWidget* context = from;
    QWidget* page = new TransferRequestManagePage;
    kit::NavigateUtil::navigateTo(context, page).then([](const QVariant&) {});
}

std::optional<QCoro::Task<void>> TransferRequestManagePage::onInitState()
{
    QTimer::singleShot(0, this, [this] { onSearch(); });
    return std::nullopt;
}

QPushButton* TransferRequestManagePage::button(const QString& text) const
{
    for (QPushButton* b : {remove_, submit_, ship_, print_})
        if (b && b->text() == text)
            return b;
    return nullptr;
}

QWidget* TransferRequestManagePage::buildTopBody()
{
    auto* bar = new QWidget;
    bar->setStyleSheet(QStringLiteral("background:white;"));
    auto* row = new QHBoxLayout(bar);
    range_ = new kit::FilterTimeRange(QStringLiteral("时间范围: "), [this] { return latest_; });
    range_->setTexts(filter_.startTime, filter_.endTime);
    connect(range_, &kit::FilterTimeRange::rangeChanged, this, [this] {
        filter_.startTime = range_->startText();
        filter_.endTime = range_->endText();
    });
    row->addWidget(range_);
    row->addWidget(new QLabel(QStringLiteral("要货角色:")));
    role_ = new QComboBox;
    role_->addItems({kRequester, kSupplier});
    connect(role_, &QComboBox::currentTextChanged, this, [this](const QString& r) {
        filter_.pickRole(r);
        redrawChoices();
    });
    row->addWidget(role_);
    choiceLabel_ = new QLabel;
    row->addWidget(choiceLabel_);
    choice_ = new QComboBox;
    connect(choice_, &QComboBox::currentTextChanged, this, [this](const QString& v) {
        if (v.isEmpty())
            return;
        if (filter_.role == kSupplier)
            filter_.deliveryFilter = v;
        else
            filter_.stateFilter = v;
    });
    row->addWidget(choice_);
    row->addWidget(new QLabel(QStringLiteral("单据编号:")));
    number_ = new QLineEdit;
    connect(number_, &QLineEdit::returnPressed, this, [this] { onSearch(); });
    row->addWidget(number_);
    auto* search = filledButton(QStringLiteral("查询"));
    connect(search, &QPushButton::clicked, this, [this] { onSearch(); });
    row->addWidget(search);
    redrawChoices();
    return bar;
}

void TransferRequestManagePage::redrawChoices()
{
    if (!choice_)
        return;
    const QSignalBlocker block(choice_);
    choice_->clear();
    if (filter_.role == kSupplier) {
        choiceLabel_->setText(QStringLiteral("要货处理:"));
        choice_->addItems({QStringLiteral("全部"), QStringLiteral("待出库"), QStringLiteral("已出库")});
        choice_->setCurrentText(filter_.deliveryFilter);
    } else {
        choiceLabel_->setText(QStringLiteral("申请状态:"));
        choice_->addItems({QStringLiteral("全部"), QStringLiteral("未提交"), QStringLiteral("已提交")});
        choice_->setCurrentText(filter_.stateFilter);
    }
}

void TransferRequestManagePage::onSearch()
{
    if (number_)
        filter_.billNumber = number_->text();
    loadPage(1).then([] {});
}

QCoro::Task<void> TransferRequestManagePage::loadPage(long long pageIndex)
{
    const core::Alive alive(this);
    const int mine = ++loads_;
    const RequisitionQuery q = requisitionQuery(filter_, storeWarehouse());
    auto got = co_await model::BillModelOther::getTransferOrderList(this, q.billNumber, q.deliveryState, q.endTime,
                                                                   q.ktypeId, q.ktypeId2, pageIndex, q.postStateList,
                                                                   q.startTime);
    if (!alive || mine != loads_ || !got)
        co_return;
    if (pageIndex == 1) {
        rows_.clear();
        select(got.value().empty() ? std::nullopt : std::optional<QString>(got.value().front().vchcode));
    }
    hasMore_ = got.value().size() >= 20;
    for (auto& r : got.value())
        rows_.push_back(std::move(r));
    nextPage_ = pageIndex + 1;
    redrawList();
}

void TransferRequestManagePage::select(std::optional<QString> vchcode)
{
    if (vchcode == selected_ && detail_->bill())
        return;
    selected_ = vchcode;
    redrawList();
    detail_->load(vchcode).then([] {});
}

QWidget* TransferRequestManagePage::buildLeftBody()
{
    auto* w = new QWidget;
    w->setStyleSheet(QStringLiteral("background:white;"));
    auto* col = new QVBoxLayout(w);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    list_ = new QVBoxLayout(inner);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);
    more_ = new QPushButton(QStringLiteral("加载更多"));
    connect(more_, &QPushButton::clicked, this, [this] { loadPage(nextPage_).then([] {}); });
    col->addWidget(more_);
    if (detail_->rights().shopsaletransferOrdercreate.value_or(false)) {
        auto* add = new QPushButton(QStringLiteral("+新增申请"));
        add->setMinimumHeight(106);
        add->setStyleSheet(QStringLiteral("background:#FF8A00;color:white;"));
        connect(add, &QPushButton::clicked, this, [this] {
            const core::Alive alive(this);
            TenderBillPage::open(this, TenderBillType::TenderBillApply).then([this, alive] {
                if (alive)
                    onSearch();
            });
        });
        col->addWidget(add);
    }
    redrawList();
    return w;
}

void TransferRequestManagePage::redrawList()
{
    if (!list_)
        return;
    clearLayout(list_);
    const auto own = storeWarehouse();
    for (const auto& r : rows_) {
        auto* b = new QPushButton;
        b->setMinimumHeight(100);
        b->setStyleSheet(r.vchcode == selected_ ? QStringLiteral("background:#E8F3FF;text-align:left;")
                                                : QStringLiteral("background:white;text-align:left;"));
        const RowState state = requisitionRowState(r, own);
        b->setText(r.billNumber + QLatin1Char('\n') + r.billDate + QStringLiteral("    ") + state.text);
        const QString code = r.vchcode;
        connect(b, &QPushButton::clicked, this, [this, code] { select(code); });
        list_->addWidget(b);
    }
    if (rows_.empty())
        list_->addWidget(emptyView());
    list_->addStretch();
    if (more_)
        more_->setVisible(hasMore_);
}

QWidget* TransferRequestManagePage::buildRightBody()
{
    auto* w = new QWidget;
    w->setStyleSheet(QStringLiteral("background:white;"));
    auto* col = new QVBoxLayout(w);
    detailEmpty_ = emptyView();
    col->addWidget(detailEmpty_, 1);
    detailBody_ = new QWidget;
    auto* b = new QVBoxLayout(detailBody_);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("商品信息")));
    head->addStretch();
    count_ = new QLabel;
    head->addWidget(count_);
    b->addLayout(head);
    auto* titles = new QHBoxLayout;
    for (const char* t : {"图", "商品名称", "条码", "单位", "数量"})
        titles->addWidget(tableCell(QString::fromUtf8(t)), QString::fromUtf8(t) == QStringLiteral("商品名称") ? 2 : 1);
    b->addLayout(titles);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    detailLines_ = new QVBoxLayout(inner);
    scroll->setWidget(inner);
    b->addWidget(scroll, 1);
    info_ = new QLabel;
    b->addWidget(info_);
    auto* buttons = new QHBoxLayout;
    remove_ = outlinedButton(QStringLiteral("删除"));
    connect(remove_, &QPushButton::clicked, this, [this] { detail_->remove().then([] {}); });
    buttons->addWidget(remove_);
    buttons->addStretch();
    submit_ = filledButton(QStringLiteral("提交"));
    connect(submit_, &QPushButton::clicked, this, [this] { detail_->submit().then([] {}); });
    buttons->addWidget(submit_);
    ship_ = filledButton(QStringLiteral("发货"));
    connect(ship_, &QPushButton::clicked, this, [this] { ship().then([] {}); });
    buttons->addWidget(ship_);
    print_ = outlinedButton(QStringLiteral("打印"));
    connect(print_, &QPushButton::clicked, this, [this] { print().then([] {}); });
    buttons->addWidget(print_);
    b->addLayout(buttons);
    col->addWidget(detailBody_, 1);
    redrawDetail();
    return w;
}

void TransferRequestManagePage::redrawDetail()
{
    if (!detailBody_)
        return;
    const auto& bill = detail_->bill();
    const bool shown = bill && selected_;
    detailEmpty_->setVisible(!shown);
    detailBody_->setVisible(shown);
    clearLayout(detailLines_);
    if (!shown)
        return;
    const auto lines = bill->detail.value_or(std::vector<model::GoodsDetailDto>());
    for (const auto& l : lines) {
        auto* row = new QHBoxLayout;
        row->addWidget(tableCell(QString()), 1);
        row->addWidget(tableCell(l.pFullName.value_or(QString()) + l.skuName.value_or(QString())), 2);
        row->addWidget(tableCell(l.fullbarcode), 1);
        row->addWidget(tableCell(l.unitName), 1);
        row->addWidget(tableCell(l.unitQty.stripped().toQString()), 1);
        auto* w = new QWidget;
        w->setLayout(row);
        detailLines_->addWidget(w);
    }
    detailLines_->addStretch();
    count_->setText(countText(lines));
    info_->setText(QStringLiteral("调出仓库：") + bill->kfullname.value_or(QString()) + QStringLiteral("    调入仓库：")
                   + bill->kfullname2.value_or(QString()) + QStringLiteral("    经手人：")
                   + bill->efullname.value_or(QString()) + QStringLiteral("\n单据日期：")
                   + parseDate(bill->date.value_or(QString())));
    const RequisitionButtons buttons = detail_->buttons();
    remove_->setVisible(buttons.remove);
    submit_->setVisible(buttons.submit);
    ship_->setVisible(buttons.ship);
    print_->setVisible(buttons.print);
}

QCoro::Task<void> TransferRequestManagePage::ship()
{
    if (!detail_->bill() || !detail_->bill()->vchcode)
        co_return;
    const core::Alive alive(this);
    const model::OrderBillDTO order = *detail_->bill();
    const std::function<void(const QString&)> toastError = [this](const QString& t) {
        kit::ZeltoToast::showError(this, t);
    };
    const auto code = co_await transferToShip(this, order, detail_->rights(), toastError);
    if (!alive || !code)
        co_return;
    auto* dialog = new TransferShipDialog(*code, [this] { openEndDrawer(); });
    const QVariant result = co_await dialog->show(this);
    if (!alive || !result.isValid() || !result.toBool())
        co_return;
    onSearch();
    co_await detail_->load(selected_);
}

QCoro::Task<void> TransferRequestManagePage::print()
{
    if (!detail_->bill())
        co_return;
    const model::OrderBillDTO bill = *detail_->bill();
    co_await devices::TransferSlip::printTransferOrderBill(this, bill);
}

} // namespace transfer
