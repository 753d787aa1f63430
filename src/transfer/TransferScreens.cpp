#include "transfer/TransferScreens.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/SelectDialogs.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"
#include "transfer/TransferUi.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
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

settings::PermissionDto screenRights()
{
    try {
        return settings::SpTool::getPermission();
    } catch (const std::exception&) {
        return {};
    }
}

bool strictSerials()
{
    try {
        return settings::SpTool::getSystemConfig().sysIndustryEnabledStrictSerialNumber;
    } catch (const std::exception&) {
        return false;
    }
}

QString lineName(const model::GoodsDetailDto& l) { return l.pFullName.value_or(QString()) + l.skuName.value_or(QString()); }

} // namespace

// ---------------------------------------------------------------- drawer

ColumnConfigDrawer::ColumnConfigDrawer(Type type, QWidget* parent)
    : QWidget(parent), type_(type), receipt_(TenderManageConfig::stored()), ship_(TransferAndAllocateConfig::stored())
{
    setMinimumWidth(400);
    setStyleSheet(QStringLiteral("background:white;"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("选择列表中显示的字段")));
    const ColumnMap& map = type_ == Type::receive ? receipt_.columnConfig : ship_.columnConfig;
    for (const auto& [key, on] : map) {
        const auto column = columnOfKey(key);
        if (!column)
            continue;
        ++rows_;
        const QString title = columnTitle(int(*column));
        if (isFixedColumn(type_, key)) {
            auto* fixed = new QLabel(QStringLiteral("✔ ") + title);
            col->addWidget(fixed);
            continue;
        }
        auto* box = new QCheckBox(title);
        box->setChecked(on);
        const QString k = key;
        connect(box, &QCheckBox::toggled, this, [this, k](bool checked) {
            if (type_ == Type::receive) {
                receipt_.setFlag(k, checked);
                receipt_.save().then([](bool) {});
            } else {
                ship_.setFlag(k, checked);
                ship_.save().then([](bool) {});
            }
        });
        switches_[key] = box;
        col->addWidget(box);
    }
    col->addStretch();
}

QCheckBox* ColumnConfigDrawer::switchOf(const QString& key) const
{
    const auto it = switches_.find(key);
    return it == switches_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- receipt

TenderConfirmDialog::TenderConfirmDialog(model::GoodsBillDto bill, std::function<void()> openColumnConfig)
    : receipt_(std::move(bill), strictSerials()), openColumnConfig_(std::move(openColumnConfig)),
      config_(TenderManageConfig::stored())
{
    const auto rights = screenRights();
    columnRight_ = rights.shopsaletenderManagecolumnConfig.value_or(false);
    autoPrintRight_ = rights.shopsaletenderManageautoPrint.value_or(false);
}

std::optional<core::Json> TenderConfirmDialog::resultOf(const QVariant& v)
{
    if (!v.isValid())
        return std::nullopt;
    return core::parseJson(v.toString().toUtf8());
}

QWidget* TenderConfirmDialog::buildTitle()
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    auto* t = new QLabel(title());
    t->setStyleSheet(QStringLiteral("font-weight:bold;"));
    h->addWidget(t);
    h->addStretch();
    if (columnRight_) {
        auto* settingsButton = new QPushButton(QStringLiteral("设置"));
        settingsButton->setObjectName(QStringLiteral("columnSettings"));
        connect(settingsButton, &QPushButton::clicked, this, [this] {
            const auto open = openColumnConfig_;
            closeDialog();
            if (open)
                open();
        });
        h->addWidget(settingsButton);
    }
    return row;
}

QWidget* TenderConfirmDialog::cellOf(std::size_t line, ColumnType column)
{
    const auto& l = receipt_.bill().outDetail[line];
    switch (column) {
    case ColumnType::userCode:
        return tableCell(l.pUserCode.value_or(QString()));
    case ColumnType::barcode:
        return tableCell(l.fullbarcode);
    case ColumnType::ptypeName:
        return tableCell(lineName(l));
    case ColumnType::shouldReceiveQty:
        return tableCell(l.unitQty.stripped().toQString());
    case ColumnType::uncomplateQty:
        return tableCell(TenderReceipt::pendingQty(l).stripped().toQString());
    case ColumnType::actualQty: {
        auto* field = new QLineEdit(receipt_.quantityText(line));
        field->setAlignment(Qt::AlignCenter);
        auto* validator = new QDoubleValidator(0, 1e12, 2, field);
        validator->setNotation(QDoubleValidator::StandardNotation);
        field->setValidator(validator);
        field->setEnabled(receipt_.editable(line));
        connect(field, &QLineEdit::textEdited, this, [this, field, line](const QString& text) {
            const auto settled = receipt_.typeQty(line, text);
            if (settled.text != text) {
                field->setText(settled.text);
                field->setCursorPosition(int(settled.text.size()));
            }
            if (!settled.toast.isEmpty())
                kit::ZeltoToast::show(this, settled.toast);
        });
        fields_[line] = field;
        return field;
    }
    case ColumnType::unit:
        return tableCell(l.unitName);
    case ColumnType::batch:
        return tableCell(l.batchNo);
    case ColumnType::produceDate:
        return tableCell(parseDate(l.produceDate.value_or(QString())));
    case ColumnType::protectDays:
        return tableCell(l.protectDays ? l.protectDays->stripped().toQString() : QString());
    case ColumnType::sn: {
        auto* label = tableCell(QString());
        serialCells_[line] = label;
        if (l.snenabled != 0) {
            auto* button = new QPushButton;
            button->setFlat(true);
            auto* h = new QHBoxLayout(button);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(label);
            connect(button, &QPushButton::clicked, this, [this, line] { chooseSerials(line).then([] {}); });
            return button;
        }
        return label;
    }
    case ColumnType::qty:
        return tableCell(l.unitQty.stripped().toQString());
    }
    return tableCell(QString());
}

QWidget* TenderConfirmDialog::buildContent()
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    const auto columns = config_.shownColumns();
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        grid->addWidget(tableCell(columnTitle(int(columns[c]))), 0, int(c));
        grid->setColumnStretch(int(c), 1);
    }
    fields_.assign(receipt_.size(), nullptr);
    serialCells_.assign(receipt_.size(), nullptr);
    for (std::size_t i = 0; i < receipt_.size(); ++i)
        for (std::size_t c = 0; c < columns.size(); ++c)
            grid->addWidget(cellOf(i, columns[c]), int(i) + 1, int(c));
    grid->setRowStretch(int(receipt_.size()) + 1, 1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(table);
    col->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    if (autoPrintRight_) {
        autoPrint_ = new QCheckBox(QStringLiteral("确认后自动打印单据"));
        autoPrint_->setChecked(config_.autoPrint);
        connect(autoPrint_, &QCheckBox::toggled, this, [this](bool on) {
            // Kept at once, whatever the dialog ends with.
            config_.autoPrint = on;
            config_.save().then([](bool) {});
        });
        bottom->addWidget(autoPrint_);
    }
    auto* ok = filledButton(QStringLiteral("确认"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    auto* cancel = outlinedButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    col->addLayout(bottom);
    return w;
}

QLineEdit* TenderConfirmDialog::quantityField(std::size_t line) const
{
    return line < fields_.size() ? fields_[line] : nullptr;
}

void TenderConfirmDialog::confirm()
{
    const auto request = receipt_.request();
    if (!request) {
        kit::ZeltoToast::show(this, kNothingReceived);
        return;
    }
    closeDialog(QString::fromUtf8(core::dumpJson(*request)));
}

QCoro::Task<void> TenderConfirmDialog::chooseSerials(std::size_t line)
{
    if (line >= receipt_.size())
        co_return;
    const core::Alive alive(this);
    const auto offered = receipt_.offeredSerials(line);
    const auto chosen = receipt_.chosenSerials(line);
    auto* dialog = new kit::MultiSelectDialog(QStringLiteral("序列号选择"), [offered, chosen]() -> QCoro::Task<std::vector<kit::MultiSelectEntry>> {
        std::vector<kit::MultiSelectEntry> entries;
        for (const auto& sn : offered) {
            const bool ticked = std::any_of(chosen.begin(), chosen.end(), [&](const auto& c) { return c.snno == sn.snno; });
            entries.push_back({sn.snno.value_or(QString()), true, ticked});
        }
        co_return entries;
    });
    const QVariant result = co_await dialog->show(this);
    if (!alive || !result.isValid())
        co_return;
    std::vector<model::PtypeSerialNoDto> picked;
    for (int index : result.value<QList<int>>())
        if (index >= 0 && std::size_t(index) < offered.size())
            picked.push_back(offered[std::size_t(index)]);
    if (const QString refusal = receipt_.chooseSerials(line, std::move(picked)); !refusal.isEmpty()) {
        kit::ZeltoToast::show(this, refusal);
        co_return;
    }
    if (fields_[line])
        fields_[line]->setText(receipt_.quantityText(line));
    if (serialCells_[line]) {
        QStringList numbers;
        for (const auto& sn : receipt_.chosenSerials(line))
            numbers << sn.snno.value_or(QString());
        serialCells_[line]->setText(numbers.join(QLatin1Char(',')));
    }
}

// ---------------------------------------------------------------- detail

TenderDetailPages::TenderDetailPages(std::function<void()> openColumnConfig, QWidget* parent)
    : QWidget(parent), detail_(std::make_unique<TenderDetail>()), openColumnConfig_(std::move(openColumnConfig))
{
    detail_->toastError = [this](const QString& t) { kit::ZeltoToast::showError(this, t); };
    setStyleSheet(QStringLiteral("background:white;"));
    auto* col = new QVBoxLayout(this);
    empty_ = emptyView();
    col->addWidget(empty_, 1);
    body_ = new QWidget;
    auto* b = new QVBoxLayout(body_);
    auto* head = new QHBoxLayout;
    auto* goods = new QLabel(QStringLiteral("商品信息"));
    goods->setStyleSheet(QStringLiteral("font-weight:bold;"));
    head->addWidget(goods);
    head->addStretch();
    count_ = new QLabel;
    head->addWidget(count_);
    b->addLayout(head);
    auto* titles = new QHBoxLayout;
    for (const char* t : {"图", "商品名称", "条码", "单位", "数量"})
        titles->addWidget(tableCell(QString::fromUtf8(t)), QString::fromUtf8(t) == QStringLiteral("商品名称") ? 3 : 2);
    b->addLayout(titles);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* linesWidget = new QWidget;
    lines_ = new QVBoxLayout(linesWidget);
    scroll->setWidget(linesWidget);
    b->addWidget(scroll, 1);
    info_ = new QLabel;
    b->addWidget(info_);
    date_ = new QLabel;
    b->addWidget(date_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    receive_ = filledButton(QStringLiteral("确认入库"));
    connect(receive_, &QPushButton::clicked, this, [this] { receive().then([] {}); });
    print_ = outlinedButton(QStringLiteral("打印"));
    connect(print_, &QPushButton::clicked, this, [this] {
        if (detail_->printBill)
            detail_->printBill(detail_->bill());
    });
    buttons->addWidget(receive_);
    buttons->addWidget(print_);
    b->addLayout(buttons);
    col->addWidget(body_, 1);
    connect(detail_.get(), &TenderDetail::billChanged, this, [this] { redraw(); });
    redraw();
}

void TenderDetailPages::redraw()
{
    const bool empty = detail_->isEmpty();
    empty_->setVisible(empty);
    body_->setVisible(!empty);
    clearLayout(lines_);
    for (const auto& l : detail_->shownLines()) {
        auto* row = new QHBoxLayout;
        row->addWidget(tableCell(QString()), 2); // the picture
        row->addWidget(tableCell(lineName(l)), 3);
        row->addWidget(tableCell(l.fullbarcode), 2);
        row->addWidget(tableCell(l.unitName), 2);
        row->addWidget(tableCell(l.unitQty.stripped().toQString()), 2);
        auto* w = new QWidget;
        w->setLayout(row);
        lines_->addWidget(w);
    }
    lines_->addStretch();
    const auto& bill = detail_->bill();
    count_->setText(countText(detail_->shownLines()));
    info_->setText(QStringLiteral("调出仓库：") + bill.kfullname.value_or(QString()) + QStringLiteral("    调入仓库：")
                   + bill.kfullname2.value_or(QString()) + QStringLiteral("    经手人：")
                   + bill.efullname.value_or(QString()));
    date_->setText(QStringLiteral("单据日期：") + parseDate(bill.date.value_or(QString())));
    receive_->setVisible(detail_->enableReceive());
    print_->setVisible(detail_->mayPrint());
}

QCoro::Task<void> TenderDetailPages::receive()
{
    if (!detail_->enableReceive())
        co_return;
    const core::Alive alive(this);
    auto* dialog = new TenderConfirmDialog(detail_->bill(), openColumnConfig_);
    const QVariant result = co_await dialog->show(this);
    if (!alive)
        co_return;
    if (const auto request = TenderConfirmDialog::resultOf(result))
        co_await detail_->confirm(*request);
}

// ---------------------------------------------------------------- management

TenderManagePages::TenderManagePages(std::function<QDateTime()> now)
    : kit::BaseStatefulPage(kit::PageOptions{3.0, true, true}),
      filter_(std::make_unique<TransferFilterController>(std::move(now)))
{
    connect(filter_.get(), &TransferFilterController::changed, this, [this] { loadPage(1).then([] {}); });
}

void TenderManagePages::open(QWidget* from)
{
    const QWidget* context = from;
    QWidget* page = new TenderManagePages;
    kit::NavigateUtil::navigateTo(context, page).then([](const QVariant&) {});
}

std::optional<QCoro::Task<void>> TenderManagePages::onInitState()
{
    QTimer::singleShot(0, this, [this] { loadPage(1).then([] {}); });
    return std::nullopt;
}

QWidget* TenderManagePages::buildTopBody()
{
    auto* bar = new QWidget;
    bar->setStyleSheet(QStringLiteral("background:white;"));
    auto* row = new QHBoxLayout(bar);
    range_ = new kit::FilterTimeRange(QStringLiteral("时间范围: "), [this] { return filter_->latestEnd(); });
    range_->setTexts(filter_->startTime(), filter_->endTime());
    connect(range_, &kit::FilterTimeRange::rangeChanged, this, [this] {
        // The range's own checks have passed; the controller keeps the same.
        const auto start = kit::FilterRangeRule::read(range_->startText());
        const auto end = kit::FilterRangeRule::read(range_->endText());
        if (start)
            filter_->setStartTime(*start);
        if (end)
            filter_->setEndTime(*end);
    });
    row->addWidget(range_);
    row->addWidget(new QLabel(QStringLiteral("调拨单据类型:")));
    type_ = new QComboBox;
    type_->addItems({kOut, kIn});
    row->addWidget(type_);
    row->addWidget(new QLabel(QStringLiteral("单据状态:")));
    state_ = new QComboBox;
    state_->addItems(stateChoices(filter_->transferType()));
    row->addWidget(state_);
    connect(type_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        const QSignalBlocker block(state_);
        state_->clear();
        state_->addItems(stateChoices(t));
        filter_->setTransferType(t);
    });
    connect(state_, &QComboBox::currentTextChanged, this, [this](const QString& s) {
        if (!s.isEmpty())
            filter_->setPostState(s);
    });
    row->addWidget(new QLabel(QStringLiteral("单据编号: ")));
    number_ = new QLineEdit;
    connect(number_, &QLineEdit::returnPressed, this, [this] { query(); });
    row->addWidget(number_);
    auto* search = filledButton(QStringLiteral("查询"));
    connect(search, &QPushButton::clicked, this, [this] { query(); });
    row->addWidget(search);
    return bar;
}

void TenderManagePages::query()
{
    if (number_)
        number_->clearFocus();
    filter_->query(number_ ? number_->text() : QString());
    if (range_)
        range_->setTexts(filter_->startTime(), filter_->endTime());
}

QWidget* TenderManagePages::buildLeftBody()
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
    redrawList();
    return w;
}

QWidget* TenderManagePages::buildRightBody()
{
    detail_ = new TenderDetailPages([this] { openEndDrawer(); });
    detail_->detail().onChanged = [this] { loadPage(1).then([] {}); };
    return detail_;
}

QCoro::Task<void> TenderManagePages::loadPage(long long pageIndex)
{
    const core::Alive alive(this);
    const int mine = ++loads_;
    const core::Json query = filter_->request(pageIndex, storeWarehouse());
    auto got = co_await model::BillModelOther::orderBillAllList(this, query);
    if (!alive || mine != loads_ || !got)
        co_return;
    if (pageIndex == 1)
        rows_.clear();
    hasMore_ = got.value().size() >= 20;
    for (auto& r : got.value())
        rows_.push_back(std::move(r));
    nextPage_ = pageIndex + 1;
    redrawList();
    if (pageIndex == 1)
        select(0);
}

void TenderManagePages::select(int index)
{
    selected_ = index;
    redrawList();
    if (!detail_)
        return;
    const bool valid = index >= 0 && std::size_t(index) < rows_.size();
    detail_->detail().load(valid ? std::optional<QString>(rows_[std::size_t(index)].vchcode) : std::nullopt).then([] {});
}

void TenderManagePages::redrawList()
{
    if (!list_)
        return;
    clearLayout(list_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& r = rows_[i];
        auto* b = new QPushButton;
        b->setMinimumHeight(100);
        b->setStyleSheet(int(i) == selected_ ? QStringLiteral("background:#E8F3FF;text-align:left;")
                                             : QStringLiteral("background:white;text-align:left;"));
        const long long state = r.postState.is_number_integer() ? r.postState.get<long long>() : 0;
        b->setText(r.billNumber.value_or(QString()) + QLatin1Char('\n') + r.billDate.value_or(QString()) + QStringLiteral("    ")
                   + rowStateText(state));
        const int index = int(i);
        connect(b, &QPushButton::clicked, this, [this, index] { select(index); });
        list_->addWidget(b);
    }
    if (rows_.empty())
        list_->addWidget(emptyView());
    list_->addStretch();
    if (more_)
        more_->setVisible(hasMore_);
}

} // namespace transfer
