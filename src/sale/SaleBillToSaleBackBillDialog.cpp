/*
 * Lets the user find an earlier sale and opens the return or exchange screen for it.
 * ReturnPickerRules holds the state without widgets: time window, filters, loaded rows, selection
 * and paging. The dialog passes input to the rules and redraws the list from them. A load goes
 * through startLoad, the back end, then takePage or loadFailed, and the search number in the
 * request tells a late reply from a current one. submit hands the chosen row to a callback before
 * closing, and runFlow, which awaited the dialog, takes it from there and pushes the page.
 */
#include "sale/SaleBillToSaleBackBillDialog.h"

#include "core/Alive.h"
#include "goods/GoodsAndComboSelectListPage.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/CodeBox.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/VipSearchDialogs.h"
#include "model/calls/BillModelOther.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillSubmitCheckout.h"
#include "sale/ScanTool.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace sale {

using kit::ScreenAdapter;

// ---- the rules

ReturnPickerRules::ReturnPickerRules(model::BillType kind, const QDate& today)
    : kind_(kind)
{
    const PickerWindow w = pickerWindow(today);
    start_ = w.start;
    end_ = w.end;
    // Kept apart from end_, which moves with the user's pick, so the range widget can still ask
    // for the original limit.
    windowEnd_ = w.end;
}

std::optional<QString> ReturnPickerRules::pickStart(const QDateTime& at)
{
    // Equal times pass, so a window of a single moment is allowed. A refusal leaves the old start
    // in place.
    if (at > end_)
        return QStringLiteral("开始时间不可以大于结束时间，请重新选择!");
    start_ = at;
    return std::nullopt;
}

std::optional<QString> ReturnPickerRules::pickEnd(const QDateTime& at)
{
    // Each pick is checked against the other bound as it stands now. With a window from the 1st to
    // the 5th, a start on the 10th is refused; an end on the 12th is accepted, and after it the
    // start on the 10th is too.
    if (at < start_)
        return QStringLiteral("结束时间不可以小于开始时间，请重新选择!");
    end_ = at;
    return std::nullopt;
}

QString ReturnPickerRules::memberText() const
{
    return member ? member->name + QStringLiteral(" ") + member->phone : QString();
}

bool ReturnPickerRules::chooseGoods(const model::PtypeListModel& record)
{
    // A combo has to become goods lines first; its header row stands for the whole combo. If the
    // transform yields no header, false is returned and the earlier choice stays.
    if (record.comboId && !record.comboId->isEmpty()) {
        const GoodsLines lines = ScanTool::transformComboToGoodsList(record, model::BillType::SaleBill);
        const auto header = std::find_if(lines.begin(), lines.end(),
                                         [](const model::GoodsDetailDto& l) { return l.isComboRow(); });
        if (header == lines.end())
            return false;
        goods = *header;
        return true;
    }
    goods = record.changeModel(QStringLiteral("SaleBill"));
    return true;
}

QString ReturnPickerRules::goodsText() const
{
    return goods ? goods->pFullName.value_or(QString()) : QString();
}

QString ReturnPickerRules::goodsId() const
{
    if (!goods)
        return QString();
    // The query goes by combo id for a combo and by sku id for a single product; without a choice
    // the id is empty.
    return goods->isComboRow() ? goods->comboId : goods->skuId.value_or(QString());
}

model::BillListQuery ReturnPickerRules::nextQuery(const QString& otypeId) const
{
    model::BillListScreenFilter f;
    f.startTime = startText();
    f.endTime = endText();
    f.billNumber = billNumber;
    f.phone = member ? member->phone : QString();
    f.goodsId = core::Json(goodsId().toStdString());
    return model::BillListQuery::returnPicker(pageIndex_, f, otypeId);
}

std::optional<ReturnPickerRules::PageRequest> ReturnPickerRules::startLoad(const QString& otypeId)
{
    // One load at a time per search, and none after the last page, so a repeated tap cannot fetch
    // the same page twice.
    if (searchLoading_ || !hasMore_)
        return std::nullopt;
    searchLoading_ = true;
    ++onTheirWay_;
    // The request carries the search number it was made under; takePage and loadFailed compare it
    // when the reply comes.
    return PageRequest{search_, nextQuery(otypeId)};
}

bool ReturnPickerRules::takePage(const PageRequest& request, std::vector<model::OrderBillItem> rows)
{
    // Counted down for an outdated reply too, since its request is finished either way. The max
    // keeps the count from going below zero.
    onTheirWay_ = std::max(0, onTheirWay_ - 1);
    // Example: a load starts under search 3, the user searches again and search_ becomes 4. The
    // reply for 3 is dropped, and searchLoading_ is left alone because it now belongs to the load
    // of search 4.
    if (request.search != search_)
        return false;
    searchLoading_ = false;
    // A short page is the last one. If the matches fill the last page exactly, hasMore_ stays true
    // and one more load returns nothing and ends it.
    if (static_cast<long long>(rows.size()) < kPageSize)
        hasMore_ = false;
    for (auto& r : rows)
        rows_.push_back(std::move(r));
    // Advanced only after a page was taken, so a failed load is repeated with the same page
    // number.
    ++pageIndex_;
    return true;
}

void ReturnPickerRules::loadFailed(const PageRequest& request)
{
    onTheirWay_ = std::max(0, onTheirWay_ - 1);
    if (request.search == search_)
        searchLoading_ = false;
}

void ReturnPickerRules::restart()
{
    // The new number makes replies still on their way outdated, which is why the loading flag can
    // be cleared without waiting for them.
    ++search_;
    searchLoading_ = false;
    rows_.clear();
    // The selection is an index into rows_, so it has to go with the rows.
    selected_.reset();
    pageIndex_ = 1;
    hasMore_ = true;
}

void ReturnPickerRules::select(std::size_t index)
{
    if (index < rows_.size())
        selected_ = index;
}

ReturnPickerRules::Choice ReturnPickerRules::submit() const
{
    // The index is valid here: select checks the range, and rows_ only grows until restart clears
    // both. Without a selection a null pointer goes to pickerRefusal, which has to refuse it
    // because the row is read right after.
    const model::OrderBillItem* chosen = selected_ ? &rows_[*selected_] : nullptr;
    if (auto refusal = pickerRefusal(chosen, kind_))
        return {std::nullopt, refusal};
    return {*chosen, std::nullopt};
}

// ---- the dialog

namespace {

QLabel* pickerLabel(const QString& text, double size, const QString& color = QStringLiteral("#333333"))
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    // At least one pixel, because Qt rejects a pixel size of zero or less.
    f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(size))));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return l;
}

kit::ZeltoButton* pickerButton(const QString& text, bool filled, std::function<void()> onTap)
{
    kit::ZeltoButtonOptions o;
    o.text = text;
    o.fontSize = 26;
    o.height = ScreenAdapter::h(70);
    o.foregroundColor = filled ? QColor("#FFFFFF") : QColor("#3478FF");
    o.textColor = o.foregroundColor;
    o.backgroundColor = filled ? QColor("#3478FF") : QColor("#FFFFFF");
    o.borderColor = QColor("#3478FF");
    o.outLineWidth = 2;
    o.onPressed = std::move(onTap);
    return new kit::ZeltoButton(filled ? kit::ZeltoButtonType::elevatedButton : kit::ZeltoButtonType::outlinedButton, o);
}

// A row that reports its taps.
class PickerRow : public QWidget {
public:
    explicit PickerRow(std::function<void()> onTap) : onTap_(std::move(onTap)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The tap may redraw the list and so discard this very row; after it only the event is
        // touched. Accepting the event keeps the press from travelling on to a parent row.
        if (onTap_)
            onTap_();
        e->accept();
    }

private:
    std::function<void()> onTap_;
};

// Starts a task from a plain callback; its end is not waited for.
void detachPicker(QCoro::Task<void>&& t) { std::move(t).then([] {}); }

// A box that shows a choice: a tap opens the chooser, its delete icon clears
// the choice.
QWidget* chooserBox(QPointer<QLabel>& text, std::function<void()> onOpen, std::function<void()> onClear)
{
    auto* box = new PickerRow(std::move(onOpen));
    box->setObjectName(QStringLiteral("pickerChooser"));
    box->setCursor(Qt::PointingHandCursor);
    box->setStyleSheet(QStringLiteral("#pickerChooser { border: 1px solid #DDDDDD; border-radius: 4px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 2, 8, 2);
    // Handed back through the reference so that redraw can set the text later.
    text = pickerLabel(QString(), 22);
    row->addWidget(text, 1);
    // A row inside the row: it accepts its own press, so clearing a choice does not also open the
    // chooser.
    auto* clear = new PickerRow(std::move(onClear));
    clear->setObjectName(QStringLiteral("pickerChooserClear"));
    auto* clearRow = new QHBoxLayout(clear);
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->addWidget(new kit::IconFont(kit::IconNames::shanchu_1, 15, QStringLiteral("#999999")));
    row->addWidget(clear);
    return box;
}

} // namespace

SaleBillToSaleBackBillDialog::SaleBillToSaleBackBillDialog(model::BillType kind,
                                                           std::function<void(model::OrderBillItem)> onChosen,
                                                           QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , rules_(kind, QDate::currentDate())
    , onChosen_(std::move(onChosen))
{
    setObjectName(QStringLiteral("SaleBillToSaleBackBillDialog"));
    // The member search of the bill screens, without the registration or the
    // renewal offers.
    searchVip = [](QWidget* context) -> QCoro::Task<std::optional<ReturnPickerRules::Member>> {
        member::VipSearchOptions options;
        options.jumpToAdd = false;
        options.showExpiredDialog = false;
        member::VipLookups lookups = member::VipLookups::backend();
        const auto found = co_await member::searchVip(context, options, lookups);
        if (!found || !found->vip)
            co_return std::nullopt;
        // Name and phone are all the picker needs: the box shows both, the query uses the phone.
        co_return ReturnPickerRules::Member{found->vip->name.value_or(QString()), found->vip->phone.value_or(QString())};
    };
    selectGoods = [](QWidget* context) { return goods::GoodsAndComboSelectListPage::select(context); };
    // The widgets come before the first load, whose result redraw puts into them.
    ensureBuilt();
    detachPicker(loadPage());
}

QWidget* SaleBillToSaleBackBillDialog::buildContent()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    // First row: the time window and the member; second: the bill number,
    // the goods and the search.
    auto* timeRow = new QHBoxLayout;
    times_ = new kit::FilterTimeRange(QStringLiteral("录单时间:"), [this] { return rules_.windowEnd(); });
    times_->setTexts(rules_.startText(), rules_.endText());
    connect(times_, &kit::FilterTimeRange::rangeChanged, this, [this] {
        // The range has refused an out-of-order pick already; the rules
        // follow what it shows.
        if (const auto at = kit::FilterRangeRule::read(times_->startText()))
            rules_.pickStart(*at);
        if (const auto at = kit::FilterRangeRule::read(times_->endText()))
            rules_.pickEnd(*at);
    });
    timeRow->addWidget(times_, 3);
    timeRow->addWidget(pickerLabel(QStringLiteral("会员"), 24));
    timeRow->addWidget(chooserBox(memberBox_, [this] { detachPicker(chooseMember()); }, [this] { clearMember(); }), 2);
    column->addLayout(timeRow);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(pickerLabel(QStringLiteral("单据编号:"), 24));
    billNumber_ = new QLineEdit;
    billNumber_->setObjectName(QStringLiteral("returnPickerBillNumber"));
    kit::declareCodes(billNumber_, kit::ScannedCode::typed);
    // The size of the words around it, not the system's small default.
    QFont numberFont = billNumber_->font();
    numberFont.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(24))));
    billNumber_->setFont(numberFont);
    billNumber_->setPlaceholderText(QStringLiteral("输入单据编号查询"));
    connect(billNumber_, &QLineEdit::returnPressed, this, [this] { detachPicker(search()); });
    // The original bill's code is scanned from its receipt: the box holds
    // the keyboard from the start.
    kit::CodeBox::mark(billNumber_);
    searchRow->addWidget(billNumber_, 1);
    searchRow->addWidget(pickerLabel(QStringLiteral("商品"), 24));
    searchRow->addWidget(chooserBox(goodsBox_, [this] { detachPicker(chooseGoods()); }, [this] { clearGoods(); }), 1);
    search_ = pickerButton(QStringLiteral("查询"), true, [this] { detachPicker(search()); });
    searchRow->addWidget(search_);
    column->addLayout(searchRow);

    auto* head = new QHBoxLayout;
    const QStringList titles = {QStringLiteral("单据编号"), QStringLiteral("单据金额"), QStringLiteral("录单时间"),
                                QStringLiteral("收银员"), QStringLiteral("会员")};
    // The same widths are repeated per row in redraw; change both together or the columns no
    // longer line up. Zero marks the member column, which takes the remaining space.
    const int widths[] = {350, 180, 250, 130, 0};
    for (int i = 0; i < titles.size(); ++i) {
        QLabel* l = pickerLabel(titles[i], 24, QStringLiteral("#666666"));
        if (widths[i])
            l->setFixedWidth(ScreenAdapter::wi(widths[i]));
        head->addWidget(l, widths[i] ? 0 : 1);
    }
    auto* headBox = new QWidget;
    headBox->setStyleSheet(QStringLiteral("background: #F5F5F5;"));
    headBox->setLayout(head);
    column->addWidget(headBox);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget;
    list_ = new QVBoxLayout(rows);
    list_->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last, since rows are inserted before it, and keeps a short list at the
    // top.
    list_->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout;
    count_ = pickerLabel(QString(), 24);
    bottom->addWidget(count_, 1);
    more_ = pickerButton(QStringLiteral("加载更多"), false, [this] { detachPicker(loadPage()); });
    bottom->addWidget(more_);
    bottom->addWidget(pickerButton(QStringLiteral("取消"), false, [this] { closeDialog(); }));
    ok_ = pickerButton(QStringLiteral("确定"), true, [this] { submit(); });
    bottom->addWidget(ok_);
    column->addLayout(bottom);
    redraw();
    return body;
}

QCoro::Task<void> SaleBillToSaleBackBillDialog::loadPage()
{
    const auto store = settings::SpTool::getStoreInfo();
    // Without store information the query goes out with an empty otypeId.
    const auto request = rules_.startLoad(store ? store->otypeId.value_or(QString()) : QString());
    if (!request)
        co_return;
    const core::Alive alive(this);
    auto answer = co_await model::BillModelOther::orderBillAllList(this, request->query);
    if (!alive)
        co_return;
    if (!answer.ok()) {
        rules_.loadFailed(*request); // the request layer showed why; the list stays as it was
        co_return;
    }
    // A page of an earlier search never shows.
    if (rules_.takePage(*request, std::move(answer.value())))
        redraw();
}

QCoro::Task<void> SaleBillToSaleBackBillDialog::search()
{
    if (billNumber_)
        rules_.billNumber = billNumber_->text().trimmed();
    // Restart comes first: it clears the loading flag, so the load below gets through even if an
    // earlier one is still running.
    rules_.restart();
    redraw();
    co_await loadPage();
}

QCoro::Task<void> SaleBillToSaleBackBillDialog::chooseMember()
{
    if (!searchVip)
        co_return;
    const core::Alive alive(this);
    auto chosen = co_await searchVip(this);
    if (!alive || !chosen)
        co_return;
    // The choice starts no search itself; nextQuery picks it up at the next load.
    rules_.member = std::move(chosen);
    redraw();
}

QCoro::Task<void> SaleBillToSaleBackBillDialog::chooseGoods()
{
    if (!selectGoods)
        co_return;
    const core::Alive alive(this);
    const auto chosen = co_await selectGoods(this);
    if (!alive || !chosen)
        co_return;
    // A combo without a header row changes nothing, so there is nothing to redraw.
    if (rules_.chooseGoods(*chosen))
        redraw();
}

void SaleBillToSaleBackBillDialog::clearMember()
{
    rules_.member.reset();
    redraw();
}

void SaleBillToSaleBackBillDialog::clearGoods()
{
    rules_.goods.reset();
    redraw();
}

void SaleBillToSaleBackBillDialog::submit()
{
    const auto choice = rules_.submit();
    if (choice.refusal) {
        kit::ZeltoToast::showInfo(this, *choice.refusal);
        return;
    }
    // The row is handed over before the picker closes, so whoever awaits
    // the picker finds it when it has closed.
    if (onChosen_)
        onChosen_(*choice.row);
    closeDialog();
}

QWidget* SaleBillToSaleBackBillDialog::rowWidget(std::size_t index) const
{
    return index < rowWidgets_.size() ? rowWidgets_[index].data() : nullptr;
}

void SaleBillToSaleBackBillDialog::redraw()
{
    if (!list_)
        return;
    // deleteLater instead of delete, because this can run inside the tap handler of one of these
    // rows.
    for (auto& w : rowWidgets_)
        if (w)
            w->deleteLater();
    rowWidgets_.clear();
    const auto& rows = rules_.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const model::OrderBillItem& r = rows[i];
        // Captures the index rather than the reference r, which could dangle once more rows are
        // loaded.
        auto* row = new PickerRow([this, i] {
            rules_.select(i);
            redraw();
        });
        row->setAutoFillBackground(true);
        row->setStyleSheet(rules_.selected() == i ? QStringLiteral("background: #F4F7FF;")
                                                  : QStringLiteral("background: #FFFFFF;"));
        row->setFixedHeight(ScreenAdapter::h(76));
        auto* line = new QHBoxLayout(row);
        auto* number = new QWidget;
        number->setFixedWidth(ScreenAdapter::wi(350));
        auto* numberRow = new QHBoxLayout(number);
        numberRow->setContentsMargins(0, 0, 0, 0);
        numberRow->addWidget(pickerLabel(r.billNumber.value_or(QString()), 22));
        for (const PickerBadge& b : pickerBadges(r)) {
            QLabel* badge = pickerLabel(b.text, 18, QStringLiteral("#FFFFFF"));
            badge->setStyleSheet(QStringLiteral("color: #FFFFFF; background: %1; border-radius: 4px;").arg(b.color));
            badge->setObjectName(QStringLiteral("pickerBadge"));
            numberRow->addWidget(badge);
        }
        numberRow->addStretch(1);
        line->addWidget(number);
        QLabel* total = pickerLabel(r.billTotal ? r.billTotal->toQString() : QString(), 22);
        total->setFixedWidth(ScreenAdapter::wi(180));
        line->addWidget(total);
        QLabel* date = pickerLabel(pickerDateText(r.billDate), 22);
        date->setObjectName(QStringLiteral("pickerRowDate"));
        date->setFixedWidth(ScreenAdapter::wi(250));
        line->addWidget(date);
        QLabel* cashier = pickerLabel(r.createEfullname.value_or(QString()), 22);
        cashier->setFixedWidth(ScreenAdapter::wi(130));
        line->addWidget(cashier);
        line->addWidget(pickerLabel(r.vipName.value_or(QString()) + QStringLiteral(" ") + r.vipPhone.value_or(QString()), 22), 1);
        // New rows go in at their own index, ahead of the old ones still waiting for deletion and
        // of the stretch.
        list_->insertWidget(static_cast<int>(i), row);
        rowWidgets_.emplace_back(row);
    }
    if (count_)
        count_->setText(QStringLiteral("匹配到") + QString::number(rows.size()) + QStringLiteral("条记录"));
    if (more_)
        more_->setVisible(rules_.hasMore());
    if (memberBox_)
        memberBox_->setText(rules_.memberText());
    if (goodsBox_)
        goodsBox_->setText(rules_.goodsText());
}

// ---- the flows

namespace {

// The screen for the chosen sale with the checkout of the till, whose
// dialogs (the promotion update among them) the screen answers.
template <class Page>
QWidget* makeFlowPage(model::OrderBillItem row)
{
    auto* page = new Page(std::move(row));
    // Made after the page because it needs its submitUi. It is deleted on destroyed, which Qt
    // emits after the page class's own destructor has run, so that destructor can still reach it.
    auto* opener = new CheckoutDialogOpener(page, &page->submitUi(), CheckoutServices::fromTill());
    page->setCheckoutOpener(opener);
    // The opener lives as long as the page.
    QObject::connect(page, &QObject::destroyed, [opener] { delete opener; });
    return page;
}

QCoro::Task<void> runFlow(QWidget* from, model::BillType kind)
{
    if (!from)
        co_return;
    const QPointer<QWidget> origin(from);
    // Shared with the dialog's callback, which writes the row before this coroutine runs on; it
    // stays empty after a cancel.
    auto chosen = std::make_shared<std::optional<model::OrderBillItem>>();
    auto* dialog = new SaleBillToSaleBackBillDialog(kind, [chosen](model::OrderBillItem row) { *chosen = std::move(row); });
    auto picking = dialog->show(from);
    co_await std::move(picking);
    // The widget the picker was opened from may be gone by now, so the origin is looked at again;
    // without it no page opens.
    kit::Navigator* nav = origin ? kit::Navigator::of(origin) : nullptr;
    if (!nav || !*chosen)
        co_return;
    // Only SaleChangeBill leads to the exchange; another kind gets the return. The double star
    // goes through the shared pointer and then the optional, which was checked above.
    QWidget* page = kind == model::BillType::SaleChangeBill ? makeFlowPage<BillEditSaleChangePage>(std::move(**chosen))
                                                            : makeFlowPage<BillEditSaleBackPage>(std::move(**chosen));
    auto shown = nav->push(page);
    co_await std::move(shown);
}

} // namespace

QCoro::Task<void> ReturnFlows::openSaleBack(QWidget* from) { return runFlow(from, model::BillType::SaleBackBill); }
QCoro::Task<void> ReturnFlows::openSaleChange(QWidget* from) { return runFlow(from, model::BillType::SaleChangeBill); }

} // namespace sale
