/*
 * Joins the bill list on the left to the bill detail on the right. A selection reported by the
 * list reaches onSelected(), which keeps a copy of the row and starts loading its bill in detail_;
 * the pane is built on that same object. The actions first let the list change, then wait on
 * detail_->settled() until the bill has followed. Since the page can be closed during a wait, they
 * check core::Alive before touching it again. In held-bill mode a taken bill closes the page, and
 * BillQueryHeldOpener hands it to its caller.
 */
#include "billquery/BillQueryPage.h"

#include "billquery/BillDetailPane.h"
#include "billquery/BillList.h"
#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/Navigator.h"
#include "localdb/DatabaseHelper.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace billquery {

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-size:20px;"));
    return l;
}

// Lets rows() return a reference before the list has been built.
const std::vector<model::OrderBillItem> kNoRows;

} // namespace

// The detail object is made here and not with the pane, so a row reported by the list finds it
// whether or not the right side has been built.
BillQueryPage::BillQueryPage(OrderBillType mode, bool crossCashBill, QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{3, true, false}, parent)
    , mode_(mode)
    , crossCashBill_(crossCashBill)
    , openedAt_(QDateTime::currentDateTime())
    , detail_(new BillDetail(mode, {}, this))
{
    setObjectName(QStringLiteral("BillQueryPage"));
}

// The reference points into the list's live data: a search, a removal or a loaded page changes it,
// so don't hold it across a wait.
const std::vector<model::OrderBillItem>& BillQueryPage::rows() const
{
    return list_ ? list_->dataList : kNoRows;
}

QString BillQueryPage::getActionBarTitle()
{
    return mode_ == OrderBillType::OrderSelling ? QStringLiteral("取单") : QStringLiteral("销售单据查询");
}

std::vector<QWidget*> BillQueryPage::appBarActions()
{
    auto* upload = new QPushButton(QStringLiteral("同步离线单据"), this);
    upload->setObjectName(QStringLiteral("uploadOffline"));
    upload->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#2769FF;border:1px solid #2769FF;"
                                         "border-radius:6px;padding:6px 14px;font-size:18px;}"));
    connect(upload, &QPushButton::clicked, this, [this] { uploadOffline().then([] {}); });
    uploadButton_ = upload;
    return {upload};
}

QWidget* BillQueryPage::buildTopBody()
{
    // The held bills have no filter bar. range_ then stays null, and reload() takes that as the
    // sign to run a plain search.
    if (mode_ != OrderBillType::OrderSaled)
        return nullptr;
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("filterBar"));
    auto* row = new QHBoxLayout(bar);
    range_ = new kit::FilterTimeRange(QStringLiteral("时间范围: "), [this] { return openedAt_; }, bar);
    // Both ends are worked out from openedAt_, so the range starts from the time the page was
    // opened and not from when the bar happens to be built.
    range_->setTexts(kit::FilterRangeRule::text(openedAt_.addSecs(-kit::FilterRangeRule::reachBackSeconds)),
                     kit::FilterRangeRule::text(openedAt_));
    range_->setMinimumWidth(520);
    // The range has stretch 3 and the three text fields 1 each, so it gets 3 of 6 parts, half of
    // the width shared out by stretch.
    row->addWidget(range_, 3);
    auto field = [&](const QString& label, const char* name) {
        row->addWidget(caption(label, bar));
        auto* e = new QLineEdit(bar);
        e->setObjectName(QLatin1String(name));
        e->setStyleSheet(QStringLiteral("font-size:18px;"));
        // A bill's number, a phone, a payment's serial: each may be scanned.
        kit::declareCodes(e, kit::ScannedCode::typed);
        row->addWidget(e, 1);
        return e;
    };
    billNumber_ = field(QStringLiteral("单据编号: "), "billNumber");
    phone_ = field(QStringLiteral("手机号: "), "phone");
    payOutNo_ = field(QStringLiteral("支付流水号: "), "payOutNo");
    auto* query = new QPushButton(QStringLiteral("查询"), bar);
    query->setObjectName(QStringLiteral("query"));
    query->setStyleSheet(QStringLiteral("QPushButton{background:#2769FF;color:white;border:none;border-radius:6px;"
                                        "padding:8px 24px;font-size:18px;}"));
    connect(query, &QPushButton::clicked, this, [this] {
        // Taking the focus away ends an edit in progress before reload() reads the fields.
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        reload().then([] {});
    });
    row->addWidget(query);
    return bar;
}

QWidget* BillQueryPage::buildLeftBody()
{
    list_ = new BillList(
        mode_, crossCashBill_, [this](int index, const std::optional<model::OrderBillItem>& row) { onSelected(index, row); },
        [this](const QString& vchcode) { takeBack(vchcode); });
    list_->ensureBuilt();
    return list_;
}

QWidget* BillQueryPage::buildRightBody()
{
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("detailArea"));
    right->setAttribute(Qt::WA_StyledBackground, true);
    right->setStyleSheet(QStringLiteral("#detailArea{border-left:1px solid #E5E5E5;}"));
    auto* col = new QVBoxLayout(right);
    col->setContentsMargins(0, 0, 0, 0);
    if (mode_ == OrderBillType::OrderSelling) {
        auto* head = new QHBoxLayout;
        head->setContentsMargins(24, 12, 24, 12);
        auto* title = caption(QStringLiteral("挂单明细"), right);
        title->setStyleSheet(QStringLiteral("font-size:22px;font-weight:bold;"));
        head->addWidget(title);
        head->addStretch();
        auto* del = new QPushButton(QStringLiteral("删除"), right);
        del->setObjectName(QStringLiteral("deleteHeld"));
        kit::IconFont bin(kit::IconNames::shanchu, 18, QStringLiteral("#F03B36"));
        // The icon widget is never shown or laid out, so it needs a size before grab() can render
        // it. The button keeps the resulting picture, and the widget itself can go at the end of
        // the block.
        bin.resize(bin.sizeHint());
        del->setIcon(QIcon(bin.grab()));
        del->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#F03B36;border:1px solid #D3D3D3;"
                                          "border-radius:6px;padding:6px 16px;font-size:18px;}"));
        connect(del, &QPushButton::clicked, this, [this] { deleteSelected().then([] {}); });
        head->addWidget(del);
        col->addLayout(head);
    }
    pane_ = new BillDetailPane(detail_, right);
    col->addWidget(pane_, 1);
    return right;
}

// Index and row are stored before the detail is started, so they already match when it loads.
// Without a row the detail is emptied with a total of "0", and selectedRow() answers -1 whatever
// the index. The result of select() is ignored here; callers that need the bill wait on settled().
void BillQueryPage::onSelected(int index, const std::optional<model::OrderBillItem>& row)
{
    selected_ = index;
    selectedRow_ = row;
    if (!detail_)
        return;
    if (!row) {
        detail_->select(std::nullopt, std::nullopt, QStringLiteral("0")).then([](bool) {});
        return;
    }
    detail_->select(row->vchcode, vchtypeText(row->vchtype), totalText(row->billTotal)).then([](bool) {});
}

QCoro::Task<void> BillQueryPage::reload()
{
    // The fields and the list are created by the build methods. Before they have run, range_ would
    // be null in the sales mode too and the filter texts would be left out.
    ensureBuilt();
    const core::Alive alive(this);
    auto text = [](QLineEdit* e) { return e ? e->text() : QString(); };
    if (range_) {
        auto load = list_->filterRequset(range_->startText(), range_->endText(), text(billNumber_), text(phone_),
                                         text(payOutNo_));
        co_await std::move(load);
    } else {
        co_await list_->search();
    }
    // The list has reported its first row; wait for that row's bill.
    if (alive && detail_)
        co_await detail_->settled();
}

QCoro::Task<void> BillQueryPage::selectRow(int index)
{
    const core::Alive alive(this);
    if (!list_)
        co_return;
    // tapRow() calls onSelected() before it returns, so the detail is already loading the new bill
    // when settled() is awaited. An index out of range selects nothing.
    list_->tapRow(index);
    if (alive && detail_)
        co_await detail_->settled();
}

QCoro::Task<void> BillQueryPage::deleteSelected()
{
    const core::Alive alive(this);
    kit::ConfirmDialogOptions o;
    if (!selectedRow_) {
        o.content = QStringLiteral("请选择单据");
        const QStringList only{QStringLiteral("确定")};
        co_await kit::DialogUtil::showConfirmDialog(this, only, o);
        co_return;
    }
    o.content = QStringLiteral("确定删除该单据？");
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
    // The answer is compared with 1, the place of "确定" in labels counted from 0; "取消" or no answer
    // ends here. The selected row is checked again because it may have gone while the dialog was
    // open.
    if (!alive || !answer.isValid() || answer.toInt() != 1 || !selectedRow_)
        co_return;
    // Copies of the index and row stay fixed during the request, while selected_ and selectedRow_
    // follow new taps and searches.
    const int index = selected_;
    const model::OrderBillItem row = *selectedRow_;
    const DeleteOutcome outcome = co_await deleteHeldBill(this, row);
    if (!alive)
        co_return;
    if (!outcome.toast.isEmpty())
        kit::ZeltoToast::show(this, outcome.toast);
    // The list may have moved on meanwhile: drop the row only where it still is.
    const auto& now = rows();
    // If row 4 was deleted but a new search has left 2 rows, 4 >= 2 and nothing is erased. If
    // there are still enough rows, the vchcode must match, or another bill would vanish from the
    // list.
    if (!outcome.removed || index >= static_cast<int>(now.size()) || now[std::size_t(index)].vchcode != row.vchcode)
        co_return;
    // Removing the row reports the new first row, which starts its bill loading; the wait below is
    // for that bill.
    list_->removeItem(index);
    if (detail_)
        co_await detail_->settled();
}

bool BillQueryPage::takeBack(const QString& vchcode)
{
    if (!detail_)
        return false;
    // Only the bill of the tapped row goes back: while another row's bill is
    // still loading nothing is taken.
    auto bill = detail_->takeBack(vchcode);
    if (!bill)
        return false;
    // Stored before the pop, which may be the end of the page; after it no member is touched. The
    // result travels as a QVariant, which needs the metatype declared in the header.
    taken_ = bill;
    kit::NavigateUtil::pop(this, QVariant::fromValue(*bill));
    return true;
}

bool BillQueryPage::takeBackSelected()
{
    return selectedRow_ && takeBack(selectedRow_->vchcode);
}

QCoro::Task<void> BillQueryPage::uploadOffline()
{
    // This flag is shared by all pages, whereas the disabled button below holds back presses on
    // this page alone.
    if (offlineUploadRunning())
        co_return;
    const core::Alive alive(this);
    const QString profileId = settings::SpTool::getLoginUser().profileId.value_or(QString());
    QSqlDatabase db = localdb::DatabaseHelper::instance().database(profileId);
    // The button waits for the upload: a second press would send the same bills again.
    if (uploadButton_)
        uploadButton_->setEnabled(false);
    // The text is the message for the user. An empty one means there is nothing more to tell, for
    // instance because the failure has already been reported.
    const QString text = co_await uploadOfflineBills(this, db, profileId, settings::SpTool::getCashierInfo().id);
    if (!alive)
        co_return;
    if (uploadButton_)
        uploadButton_->setEnabled(true);
    if (!text.isEmpty())
        kit::ZeltoToast::showMsg(this, text);
}

QCoro::Task<std::optional<model::GoodsBillDto>> BillQueryHeldOpener::openHeldBills(bool crossCashBill)
{
    auto* page = new BillQueryPage(OrderBillType::OrderSelling, crossCashBill);
    const QWidget* context = context_.data();
    const QVariant result = co_await kit::NavigateUtil::navigateTo(context, page);
    // Leaving the page without taking a bill gives a result that holds no GoodsBillDto, and the
    // caller gets nullopt.
    if (!result.canConvert<model::GoodsBillDto>())
        co_return std::nullopt;
    co_return result.value<model::GoodsBillDto>();
}

} // namespace billquery
