/*
 * Builds the screen for one stocktaking and wires it to a session object that holds the state and
 * talks to the back end. User actions call the session, the session answers with signals, and
 * showHead() or the goods table draws the result. Counts typed in the table travel through its
 * onChange callback to sendRow(), and the detail id comes back through a guarded callback. Saving
 * first lets the table check a count still being typed, then awaits the session; the page closes
 * after success. Whether the stocktaking may be edited is read once, while the body is built.
 */
#include "stock/StockCheckPage.h"

#include "core/Alive.h"
#include "core/Json.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterBox.h"
#include "kit/widgets/ZeltoButton.h"
#include "settings/SpTool.h"
#include "stock/StockCheckTableWidget.h"
#include "stock/StockPtypeSelect.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace stock {

namespace {

// A missing store and a failed read both give an empty StoreInfo, so the page still opens: the
// checker list then holds just its 全部 entry and the session finds no checker to preselect.
settings::StoreInfo storedStore()
{
    try {
        return settings::SpTool::getStoreInfo().value_or(settings::StoreInfo());
    } catch (const std::exception&) {
        return settings::StoreInfo();
    }
}

// The button is made without a parent; it gets one when the layout holding it is installed on a
// widget, which then owns it.
kit::ZeltoButton* button(kit::ZeltoButtonType type, const QString& text, double width, std::function<void()> onPressed,
                         const QString& name)
{
    kit::ZeltoButtonOptions o;
    o.text = text;
    o.width = width;
    o.height = 52;
    o.fontSize = 25;
    o.onPressed = std::move(onPressed);
    auto* b = new kit::ZeltoButton(type, o);
    b->setObjectName(name);
    return b;
}

} // namespace

StockCheckPage::StockCheckPage(std::optional<StockCheckRecordEntity> record, RecordRights rights, QDateTime startTime)
    : kit::BaseStatefulPage(kit::PageOptions{0, true, false})
    , session_(new StockCheckSession(std::move(record), rights, storedStore(), std::move(startTime), this))
{
    setObjectName(QStringLiteral("StockCheckPage"));
}

std::optional<QCoro::Task<void>> StockCheckPage::onInitState()
{
    // The requests run on their own: the page leaves its loading state at once.
    session_->start().then([] {});
    return std::nullopt;
}

QWidget* StockCheckPage::buildLeftBody()
{
    const bool editable = session_->editable();
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(30, 10, 30, 30);

    auto* rowOne = new QHBoxLayout;
    kit::FilterBoxOptions numberOptions;
    numberOptions.title = QStringLiteral("盘点编号");
    numberOptions.boxWidth = 350;
    numberOptions.enabled = false;
    number_ = new kit::FilterBox(numberOptions, body);
    kit::FilterBoxOptions checkerOptions;
    checkerOptions.filterType = kit::FilterBoxType::drop;
    checkerOptions.title = QStringLiteral("盘点人");
    checkerOptions.enabled = editable;
    checkerOptions.items.push_back({QStringLiteral("全部"), core::Json(""), false});
    for (const auto& e : session_->store().etypeList)
        checkerOptions.items.push_back({e.etypeName.value_or(QString()),
                                        core::Json(e.etypeId.value_or(QString()).toStdString()), false});
    checkerOptions.selectedValue = core::Json(session_->checker().toStdString());
    checker_ = new kit::FilterBox(checkerOptions, body);
    // The controller's text carries the chosen item's id, not its label. showHead() moves this
    // same drop-down, and pickChecker() ignores an id equal to the current checker, which keeps
    // the two from calling each other in a loop.
    connect(checker_->controller(), &QLineEdit::textChanged, this,
            [this](const QString& id) { session_->pickChecker(id).then([] {}); });
    kit::FilterBoxOptions dateOptions;
    dateOptions.title = QStringLiteral("盘点时间");
    dateOptions.enabled = false;
    date_ = new kit::FilterBox(dateOptions, body);
    rowOne->addWidget(number_);
    rowOne->addSpacing(100);
    rowOne->addWidget(checker_);
    rowOne->addSpacing(100);
    rowOne->addWidget(date_);
    rowOne->addStretch(1);
    col->addLayout(rowOne);

    auto* rowTwo = new QHBoxLayout;
    // Not enabled or disabled here because its state also depends on the mode; showHead() sets it
    // at the end of this method and again on each headChanged.
    choose_ = button(kit::ZeltoButtonType::outlinedButton, QStringLiteral("商品选择"), 160,
                     [this] { openChoice().then([] {}); }, QStringLiteral("stockChoose"));
    whole_ = button(kit::ZeltoButtonType::outlinedButton, QStringLiteral("全仓盘点"), 160,
                    [this] { session_->wholeWarehouse(); }, QStringLiteral("stockWhole"));
    whole_->setEnabled(editable);
    kit::FilterBoxOptions scanOptions;
    scanOptions.filterType = kit::FilterBoxType::scan;
    scanOptions.title = QStringLiteral("扫码盘点");
    scanOptions.boxWidth = 500;
    scanOptions.enabled = editable;
    scanOptions.onSubmitted = [this](const QString& text) { session_->scan(text).then([] {}); };
    scan_ = new kit::FilterBox(scanOptions, body);
    rowTwo->addWidget(choose_);
    rowTwo->addSpacing(50);
    rowTwo->addWidget(whole_);
    rowTwo->addSpacing(100);
    rowTwo->addWidget(scan_);
    rowTwo->addStretch(1);
    col->addLayout(rowTwo);

    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    col->addWidget(divider);

    table_ = new StockCheckTableWidget(body);
    auto& rows = table_->model();
    rows.checkId = session_->checkId();
    rows.mode = session_->mode();
    rows.editable = editable;
    rows.serialsWritable = session_->serialsWritable();
    rows.unsent = session_->unsent();
    // The first row of the list is what gets sent. Its index is kept so that the detail id
    // answered later can be stored on that row.
    rows.onChange = [this](std::vector<StockCheckInfoEntity> sent, bool insert, bool needLoad, int index) {
        if (sent.empty())
            return;
        const StockCheckInfoEntity first = sent.front();
        // The answer may arrive after the table is gone; the QPointer then reads null and the id
        // is dropped.
        const QPointer<StockCheckTableWidget> table(table_);
        session_->sendRow(first, insert, needLoad,
                          [table, index, first](QString detailId) {
                              if (table)
                                  table->model().storeDetailId(index, first, detailId);
                          })
            .then([](SendResult) {});
    };
    rows.onDelete = [this](QString detailId, bool whole) { session_->deleteDetail(detailId, whole).then([] {}); };
    col->addWidget(table_, 1);

    bottom_ = new QWidget(body);
    auto* bottom = new QHBoxLayout(bottom_);
    bottom->addStretch(1);
    // The saves take no focus: a count still in its field is checked by the
    // save itself, which names a refused one in its one message, instead of
    // the press leaving the field and the count's own refusal showing too.
    auto* finish = button(kit::ZeltoButtonType::elevatedButton, QStringLiteral("完成盘点"), 200,
                          [this] { saveAndClose(true).then([] {}); }, QStringLiteral("stockFinish"));
    auto* save = button(kit::ZeltoButtonType::outlinedButton, QStringLiteral("保存盘点记录"), 240,
                        [this] { saveAndClose(false).then([] {}); }, QStringLiteral("stockSave"));
    finish->setFocusPolicy(Qt::NoFocus);
    save->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(finish);
    bottom->addSpacing(100);
    bottom->addWidget(save);
    bottom->addStretch(1);
    bottom_->setVisible(editable);
    col->addWidget(bottom_);

    // A head that arrived before these connections is not lost: showHead() below draws from the
    // session's present state.
    connect(session_, &StockCheckSession::headChanged, this, &StockCheckPage::showHead);
    connect(session_, &StockCheckSession::reloadTable, table_, &StockCheckTableWidget::reloadData);
    connect(session_, &StockCheckSession::redrawTable, table_, &StockCheckTableWidget::refreshItem);
    connect(session_, &StockCheckSession::unsentChanged, table_, &StockCheckTableWidget::showUnsent);
    connect(session_, &StockCheckSession::message, this, [this](const QString& m) { kit::ZeltoToast::show(this, m); });
    showHead();
    return body;
}

// Redraws the head from the session. It must not run before the body is built, as the boxes and
// the table are used without a null check.
void StockCheckPage::showHead()
{
    number_->controller()->setText(session_->number());
    date_->controller()->setText(session_->dateText());
    const auto& items = checker_->options().items;
    // The drop-down moves to the item whose value equals the checker's id: an empty id picks index
    // 0, 全部. An id missing from the store's list matches nothing and leaves the selection as it
    // was.
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).value == core::Json(session_->checker().toStdString())) {
            checker_->dropDown()->setCurrentIndex(i);
            break;
        }
    }
    choose_->setEnabled(session_->editable() && session_->mode() == CheckTableType::select);
    // wholeWarehouse() empties the id and changes the mode before it emits headChanged, so the
    // table gets both here together.
    table_->model().checkId = session_->checkId();
    table_->setMode(session_->mode());
}

QCoro::Task<void> StockCheckPage::openChoice()
{
    if (!session_->editable() || session_->mode() != CheckTableType::select)
        co_return;
    // The callback holds the session weakly, so goods chosen after the session has gone are
    // dropped.
    const QPointer<StockCheckSession> session(session_);
    auto* dialog = new StockPtypeSelect(session_->store(), [session](std::vector<StockCheckInfoEntity> rows) {
        if (session)
            session->chooseGoods(std::move(rows)).then([] {});
    });
    co_await dialog->show(this);
}

QCoro::Task<void> StockCheckPage::saveAndClose(bool finish)
{
    const core::Alive alive(this);
    // A count still in its field is checked, and sent, before the save; a
    // refused one stops it, named.
    if (const QString refused = table_ ? table_->checkTypedBeforeSave() : QString(); !refused.isEmpty()) {
        kit::ZeltoToast::showError(this, refused);
        co_return;
    }
    const bool saved = co_await session_->save(finish);
    // The page can be destroyed while the save is awaited, so alive is tested before the page is
    // used. A false result keeps the screen open for another try.
    if (alive && saved)
        kit::NavigateUtil::pop(this);
}

} // namespace stock
