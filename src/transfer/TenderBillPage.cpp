/*
 * Draws a stock transfer or a requisition and turns taps, scans and edits into calls on one
 * TenderBillSession, which holds the lines, the chosen store and the salesman. When the session
 * emits changed, a queued refresh() reads it again and redraws the labels and rows; some handlers
 * call refresh() directly. The build methods keep pointers to the widgets that refresh() updates,
 * and these stay null until their part is built, so refresh() tests each one first. The head
 * office question and the goods search are awaited in coroutines, which check that the page still
 * exists before touching it again.
 */
#include "transfer/TenderBillPage.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/CodeBox.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/pages/EtypeSelector.h"
#include "transfer/StoredSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace transfer {

namespace {

// "向总部要货" / "向门店要货"; a tap outside answers nothing.
class RequestToHeadDialog : public kit::BaseCommonDialog {
protected:
    double dialogWidth() const override { return 463; }
    double dialogHeight() const override { return 240; }
    bool showCloseButton() const override { return false; }
    QWidget* buildContent() override
    {
        auto* w = new QWidget;
        auto* rows = new QVBoxLayout(w);
        for (const auto& [text, answer] : {std::pair{QStringLiteral("向总部要货"), true},
                                            std::pair{QStringLiteral("向门店要货"), false}}) {
            auto* b = new QPushButton(text);
            b->setFlat(true);
            b->setMinimumHeight(80);
            // Copied for the lambda, because the bound names refer into the loop's temporary list,
            // which is gone by the time a click arrives.
            const bool a = answer;
            QObject::connect(b, &QPushButton::clicked, w, [this, a] { closeDialog(a); });
            rows->addWidget(b);
        }
        return w;
    }
};

// "选择商品": a search over the goods and combos; a tap closes with its index.
class GoodsChoiceDialog : public kit::BaseCommonDialog {
public:
    // The session is held by reference and must outlive the dialog; the page, which owns the
    // session, opens it.
    explicit GoodsChoiceDialog(TenderBillSession& session) : session_(session) {}
    // Shared, so the opener reads them after the dialog has gone.
    std::shared_ptr<std::vector<model::PtypeListModel>> records = std::make_shared<std::vector<model::PtypeListModel>>();

protected:
    double dialogWidth() const override { return 1200; }
    double dialogHeight() const override { return 800; }
    QString title() const override { return QStringLiteral("选择商品"); }
    QWidget* buildContent() override
    {
        auto* w = new QWidget;
        auto* col = new QVBoxLayout(w);
        auto* field = new QLineEdit;
        field->setPlaceholderText(QStringLiteral("输入商品名称或条码"));
        kit::declareCodes(field, kit::ScannedCode::typed);
        col->addWidget(field);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto* inner = new QWidget;
        auto* rows = new QVBoxLayout(inner);
        scroll->setWidget(inner);
        col->addWidget(scroll, 1);
        // A search can answer after the dialog has gone. The guard follows the content widget, and
        // fill tests it before it touches the dialog's records or the rows layout.
        QPointer<QWidget> guard(w);
        const auto fill = [this, rows, guard](std::optional<std::vector<model::PtypeListModel>> found) {
            if (!guard || !found)
                return; // gone, or a later search replaces it
            *records = std::move(*found);
            clearLayout(rows);
            for (std::size_t i = 0; i < records->size(); ++i) {
                const auto& r = (*records)[i];
                auto* b = new QPushButton(r.fullname + QLatin1Char(' ') + r.fullbarcode);
                b->setFlat(true);
                // The button carries only its position in records. Records and buttons are
                // replaced together in fill, so the position fits the list on screen.
                QObject::connect(b, &QPushButton::clicked, guard, [this, i] { closeDialog(int(i)); });
                rows->addWidget(b);
            }
            rows->addStretch();
        };
        QObject::connect(field, &QLineEdit::returnPressed, w, [this, field, fill] {
            session_.search(field->text()).then(fill);
        });
        // The list is filled once at opening, so there is something to tap before the first Enter.
        session_.search(QString()).then(fill);
        return w;
    }

private:
    TenderBillSession& session_;
};

// The second argument is a minimum width. The callers here pass 0 and leave the real width to the
// layout's stretch factors.
QLabel* cell(const QString& text, int stretchWidth)
{
    auto* l = new QLabel(text);
    l->setMinimumHeight(70);
    l->setMinimumWidth(stretchWidth);
    return l;
}

} // namespace

// The session is built from ui_, so ui_ must stay declared before session_ in the class: members
// are initialised in that order and destroyed in reverse.
TenderBillPage::TenderBillPage(TenderBillType mode)
    : kit::BaseStatefulPage(kit::PageOptions{0, true, false}), mode_(mode), ui_(this), scanUi_(this),
      session_(std::make_unique<TenderBillSession>(mode, ui_))
{
    connect(session_.get(), &TenderBillSession::changed, this, [this] {
        // Rebuilt after the current event: a stepper may be reporting.
        if (rebuildQueued_)
            return;
        // Several changes within one event share a single rebuild: the first sets the flag and the
        // others return early.
        rebuildQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before refresh(), so that a change raised during the redraw can queue
            // another one.
            rebuildQueued_ = false;
            refresh();
        });
    });
}

TenderBillPage::~TenderBillPage() = default;

QCoro::Task<void> TenderBillPage::open(QWidget* from, TenderBillType mode)
{
    const QWidget* context = from;
    QWidget* page = new TenderBillPage(mode);
    co_await kit::NavigateUtil::navigateTo(context, page);
}

// Nothing is awaited here: the stores load in the background, and no task is handed back. The
// question and the focus wait for the next turn of the event loop, because askHeadOffice() gives
// up on a page that is not visible yet.
std::optional<QCoro::Task<void>> TenderBillPage::onInitState()
{
    session_->loadStores().then([] {});
    if (mode_ == TenderBillType::TenderBillApply)
        QTimer::singleShot(0, this, [this] { askHeadOffice().then([] {}); });
    QTimer::singleShot(0, this, [this] {
        if (goodsField_)
            goodsField_->setFocus();
    });
    return std::nullopt;
}

QCoro::Task<void> TenderBillPage::askHeadOffice()
{
    if (!isVisible())
        co_return;
    // Taken before the wait, since the page may be destroyed while the dialog is open; after
    // co_await no member may be used until this has been tested.
    const core::Alive alive(this);
    auto* dialog = new RequestToHeadDialog;
    const QVariant answer = co_await dialog->show(this);
    if (!alive)
        co_return;
    // A dialog closed without an answer gives an invalid QVariant. It is passed on as none and not
    // as false, which would mean that another store is asked.
    answerHeadOffice(answer.isValid() ? std::optional<bool>(answer.toBool()) : std::nullopt);
}

void TenderBillPage::answerHeadOffice(std::optional<bool> headOffice)
{
    // Without an answer the session keeps the choice it already has; the screen is redrawn either
    // way.
    if (headOffice)
        session_->setHeadOffice(*headOffice);
    refresh();
}

// The button is created without text; refresh() writes the salesman's name on it.
std::vector<QWidget*> TenderBillPage::appBarActions()
{
    salesmanBox_ = new QPushButton;
    salesmanBox_->setFlat(true);
    salesmanBox_->setMinimumWidth(400);
    connect(salesmanBox_, &QPushButton::clicked, this, [this] { chooseSalesman(); });
    return {salesmanBox_};
}

QCoro::Task<void> TenderBillPage::chooseGoods()
{
    const core::Alive alive(this);
    auto* dialog = new GoodsChoiceDialog(*session_);
    // A second owner of the result list, taken before the dialog is shown, so the picked index can
    // still be looked up when the dialog no longer exists.
    const auto records = dialog->records;
    const QVariant picked = co_await dialog->show(this);
    if (!alive || !picked.isValid())
        co_return;
    const int index = picked.toInt();
    // The index is checked against the list as it is now, so a position outside it adds nothing.
    if (index < 0 || std::size_t(index) >= records->size())
        co_return;
    // Copied out of the shared list, so the record stays the same while choose() is suspended.
    const model::PtypeListModel record = (*records)[std::size_t(index)];
    co_await session_->choose(record, scanUi_);
}

void TenderBillPage::chooseSalesman()
{
    auto* dialog = new kit::ZeltoDialog(this);
    dialog->title = QStringLiteral("业务员选择");
    dialog->actionModels = std::vector<kit::CustomButtonModel>{};
    // The choice is stored first, then the dialog is closed through the widget the selector passes
    // in, and refresh() puts the new name on the button.
    dialog->child = new kit::EtypeSelector([this](const QWidget* context, const settings::StoreEtype& e) {
        session_->setSalesman(e);
        kit::ZeltoDialog::closeDialogOf(const_cast<QWidget*>(context));
        refresh();
    });
    dialog->show().then([dialog](const QVariant&) { delete dialog; });
}

QWidget* TenderBillPage::buildTopBody()
{
    auto* band = new QWidget;
    band->setStyleSheet(QStringLiteral("background:white;"));
    band->setMinimumHeight(100);
    auto* row = new QHBoxLayout(band);
    goodsField_ = new QLineEdit;
    goodsField_->setPlaceholderText(QStringLiteral("扫描或输入商品条码"));
    kit::declareCodes(goodsField_, kit::ScannedCode::typed);
    goodsField_->setMinimumWidth(460);
    // Goods come by scan: the field holds the keyboard.
    kit::CodeBox::mark(goodsField_);
    // The code is copied and the field emptied before the scan starts, so the next code can be
    // entered while this one is still being looked up. The focus returns when the scan is done,
    // provided the page is still there.
    connect(goodsField_, &QLineEdit::returnPressed, this, [this] {
        const QString code = goodsField_->text();
        goodsField_->clear();
        const core::Alive alive(this);
        session_->scan(code, scanUi_).then([this, alive] {
            if (alive && goodsField_)
                goodsField_->setFocus();
        });
    });
    row->addWidget(goodsField_);
    auto* choose = new QPushButton(QStringLiteral("选择商品"));
    choose->setMinimumSize(130, 70);
    connect(choose, &QPushButton::clicked, this, [this] { chooseGoods().then([] {}); });
    row->addWidget(choose);

    storeRow_ = new QWidget;
    auto* store = new QHBoxLayout(storeRow_);
    store->setContentsMargins(0, 0, 0, 0);
    storeBox_ = new QPushButton;
    storeBox_->setMinimumSize(361, 62);
    connect(storeBox_, &QPushButton::clicked, this, [this] { showStores(); });
    store->addWidget(storeBox_);
    store->addWidget(new QLabel(mode_ == TenderBillType::StockBillApply ? QStringLiteral("发起调拨")
                                                                        : QStringLiteral("申请要货")));
    row->addWidget(storeRow_);
    row->addStretch();
    auto* clear = new QPushButton(QStringLiteral("清空"));
    connect(clear, &QPushButton::clicked, this, [this] { session_->clear(); });
    row->addWidget(clear);
    // Sets the text and visibility of the store box just built; parts of the page that do not
    // exist yet are skipped.
    refresh();
    return band;
}

// Each entry passes the store's position in the session's list to chooseStore(), so the entries
// must keep the order of stores(). A store without a name gets an empty entry.
void TenderBillPage::showStores()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(361);
    const auto& stores = session_->stores();
    for (std::size_t i = 0; i < stores.size(); ++i)
        menu->addAction(stores[i].ofullname.value_or(QString()), this, [this, i] { session_->chooseStore(i); });
    // popup() returns at once, so the menu lives on the heap and frees itself on closing. It opens
    // at the button's lower edge, 20 pixels in from the left.
    menu->popup(storeBox_->mapToGlobal(QPoint(20, storeBox_->height())));
}

QWidget* TenderBillPage::buildLeftBody()
{
    auto* table = new QWidget;
    table->setStyleSheet(QStringLiteral("background:white;"));
    auto* col = new QVBoxLayout(table);
    col->setContentsMargins(0, 0, 0, 0);
    auto* head = new QWidget;
    head->setStyleSheet(QStringLiteral("background:#F5F5F5;"));
    auto* heads = new QHBoxLayout(head);
    const QStringList titles{QStringLiteral("商品编号"), QStringLiteral("条码"), QStringLiteral("商品名称"),
                             QStringLiteral("数量"), QStringLiteral("单位")};
    // The heading and the rows are separate layouts, so these factors must match those in
    // rebuildRows(): 1, 1, 2, 1, 1. At a width of 1200 the name column gets about 400 and each of
    // the others about 200, less the spacing.
    for (int i = 0; i < titles.size(); ++i)
        heads->addWidget(cell(titles[i], 0), i == 2 ? 2 : 1);
    col->addWidget(head);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rowsArea_ = new QWidget;
    rows_ = new QVBoxLayout(rowsArea_);
    rows_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(rowsArea_);
    col->addWidget(scroll, 1);
    rebuildRows();
    return table;
}

// The rights are read once, while the bar is built. A button that is not granted is not created,
// and its pointer stays null, so users of saveButton() and submitButton() must expect that.
QWidget* TenderBillPage::buildBottomBody()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("总数量:")));
    total_ = new QLabel;
    total_->setStyleSheet(QStringLiteral("color:#2288FC;font-weight:bold;"));
    row->addWidget(total_);
    const TenderBillRights& rights = session_->rights();
    if (mode_ == TenderBillType::TenderBillApply && rights.saveButton) {
        save_ = outlinedButton(QStringLiteral("保存"));
        connect(save_, &QPushButton::clicked, this, [this] { session_->submit(false).then([] {}); });
        row->addWidget(save_);
    }
    // A transfer gets its submit button whatever rights.submitButton says; only a requisition
    // depends on it.
    if (mode_ == TenderBillType::StockBillApply || rights.submitButton) {
        submit_ = filledButton(mode_ == TenderBillType::StockBillApply ? QStringLiteral("提交")
                                                                       : QStringLiteral("保存并提交"));
        connect(submit_, &QPushButton::clicked, this, [this] { session_->submit(true).then([] {}); });
        row->addWidget(submit_);
    }
    refresh();
    return bar;
}

// Can be called at any stage of building, and repeatedly: it only copies the session's state into
// the widgets that exist.
void TenderBillPage::refresh()
{
    if (storeRow_)
        storeRow_->setVisible(session_->storeBoxShown());
    if (storeBox_) {
        const auto& chosen = session_->chosenStore();
        storeBox_->setText(QStringLiteral("向门店: ") + (chosen ? chosen->ofullname.value_or(QString()) : QString()));
    }
    if (salesmanBox_) {
        const auto& s = session_->salesman();
        // No salesman and a salesman without a name both end as an empty string, shown as "无".
        const QString name = s ? s->etypeName.value_or(QString()) : QString();
        salesmanBox_->setText(QStringLiteral("业务员: ") + (name.isEmpty() ? QStringLiteral("无") : name));
    }
    if (total_)
        total_->setText(session_->total().stripped().toQString());
    rebuildRows();
}

void TenderBillPage::rebuildRows()
{
    if (!rows_)
        return;
    // This removes the steppers too, so a rebuild must not run inside a stepper's own onChanged;
    // the constructor's queued refresh keeps them apart.
    clearLayout(rows_);
    const Lines& lines = session_->lines();
    // If the configuration cannot be read, the value comes from a default-constructed one and the
    // rows are still drawn.
    const double max = storedOr(&settings::SpTool::getSystemConfig).sysGlobalDecimalMax;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->addWidget(cell(l.pUserCode.value_or(QString()), 0), 1);
        h->addWidget(cell(l.fullbarcode, 0), 1);
        h->addWidget(cell(l.pFullName.value_or(QString()) + QLatin1Char(' ') + l.skuName.value_or(QString()), 0), 2);
        kit::ZeltoCountStepperOptions o;
        o.addContent = new QLabel(QStringLiteral("+"));
        o.subContent = new QLabel(QStringLiteral("-"));
        o.notifier = kit::ZeltoCountStepperNotifier::withGlobalMaximum(l.unitQty, max);
        // The stepper knows its line only by index, so the rows have to be rebuilt whenever a line
        // is added or removed.
        o.onChanged = [this, i](const core::Decimal& v) { session_->setQty(i, v); };
        auto* stepper = new kit::ZeltoCountStepper(o);
        stepper->setObjectName(QStringLiteral("stepper"));
        h->addWidget(stepper, 1);
        h->addWidget(cell(l.unitName, 0), 1);
        rows_->addWidget(row);
    }
    // The stretch takes the spare height, so a few rows stay together at the top.
    rows_->addStretch();
}

} // namespace transfer
