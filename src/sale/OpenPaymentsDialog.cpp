/*
 * Lets the cashier settle payments whose outcome is still open, and puts an unsaved sale back on
 * the till. The dialog lists the records and closes with a record id and a choice, which choose()
 * turns into the answer PaymentsInFlightCheck acts on. At start-up one object owned by the home
 * frame holds the questions and the check, and a coroutine runs it and then deletes it. When the
 * cashier accepts an offered bill, the check's takeBack leads to putBillBack, which holds goods
 * already on the screen before loading the old bill. Frame or page can go away during an await,
 * hence the QPointer and Alive checks.
 */
#include "sale/OpenPaymentsDialog.h"

#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/nav/BringToFront.h"
#include "member/VipModel.h"
#include "sale/HeldBill.h"
#include "sale/PaymentsInFlightCheck.h"
#include "sale/SaleBusinessPage.h"
#include "sale/SalePageParts.h"
#include "sale/SellingScreenFrame.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace sale {

using localdb::FlightKind;
using localdb::PaymentInFlight;
using Choice = PaymentsInFlightUi::FlightChoice;

namespace {

const char* const kOpenPaymentCell = "font-size:18px;color:#333333;";
const char* const kOpenPaymentHead = "font-size:18px;color:#999999;";

// The columns of a record's row: what it pays for, its code, the amount and
// the way, its state, when it was asked.
QStringList openPaymentCells(const PaymentInFlight& r)
{
    // False for a member record, so the refund captions below can only appear for bills.
    const bool back = PaymentsInFlightCheck::paysBack(r);
    const QString what = r.kind == FlightKind::Member ? QStringLiteral("会员支付")
                       : back                         ? QStringLiteral("退款单据")
                                                      : QStringLiteral("单据");
    const QString way = r.wayName.isEmpty() ? r.paywayId : r.wayName;
    // Money known paid out, not money taken.
    const QString state = back && r.state == localdb::FlightState::Paid ? QStringLiteral("已退款，单据未保存")
                                                                          : flightStateCaption(r.state);
    // Six cells, in the order of the head row in buildContent and of openPaymentWeights; a column
    // is added or moved in all three places.
    return {what, r.code, QStringLiteral("¥") + r.amount.toQString(), way, state,
            QDateTime::fromMSecsSinceEpoch(r.askedAtMs).toString(QStringLiteral("MM-dd HH:mm:ss"))};
}

// The line above the list, in the words of what it lists: payments, refunds
// or both.
QString openPaymentsNote(const std::vector<PaymentInFlight>& open)
{
    // Two separate scans, because a mixed list needs its own wording: one refund plus one member
    // payment sets both flags and gets the middle text.
    const bool refunds = std::any_of(open.begin(), open.end(), &PaymentsInFlightCheck::paysBack);
    const bool payments = std::any_of(open.begin(), open.end(), [](const PaymentInFlight& r) {
        return !PaymentsInFlightCheck::paysBack(r);
    });
    if (refunds && !payments)
        return QStringLiteral("以下退款尚未确认结果。请逐笔处理：再次查询退款结果，或确认已完成退款，或放弃。");
    if (refunds)
        return QStringLiteral("以下支付和退款尚未确认结果。请逐笔处理：再次查询结果，或确认已收到钱款（退款：已完成退款），或放弃。");
    return QStringLiteral("以下支付尚未确认结果。请逐笔处理：再次查询支付结果，或确认已收到钱款，或放弃。");
}

const std::vector<int>& openPaymentWeights()
{
    // Stretch factors by column index, shared by the head and the record rows so that their
    // columns line up. The sum is 17, so the code column asks for 5/17 of the spare width. addRow
    // indexes this without a bounds check, so there must be at least as many weights as cells.
    static const std::vector<int> weights{2, 5, 2, 2, 3, 3};
    return weights;
}

QLabel* openPaymentLabel(const QString& text, const char* style)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QString::fromLatin1(style));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton* openPaymentButton(const QString& text, bool filled)
{
    auto* b = new QPushButton(text);
    // A click leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(112, 44);
    b->setStyleSheet(filled ? QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:4px;"
                                             "font-size:18px;}")
                            : QStringLiteral("QPushButton{background:white;color:#333333;border:1px solid #DDDDDD;"
                                             "border-radius:4px;font-size:18px;}"));
    return b;
}

// Gives true only for the first button. The texts are taken by value because the coroutine may
// outlive the caller's own strings.
QCoro::Task<bool> twoWayQuestion(QWidget* over, QString title, QString text, QString yes, QString no)
{
    kit::AlertDialogOptions o;
    o.title = std::move(title);
    o.content = std::move(text);
    o.actionLabels = QStringList{std::move(yes), std::move(no)};
    // A touch beside the dialog must not count as an answer; one of the buttons has to be chosen.
    o.dismissOnTouchOutside = false;
    const QVariant chosen = co_await kit::DialogUtil::showAlertDialog(over, o);
    // The result is the index of the button in actionLabels, so 0 is `yes`. The isValid() test is
    // needed because an invalid QVariant also converts to 0, and a dialog closed without a choice
    // would then read as a yes.
    co_return chosen.isValid() && chosen.toInt() == 0;
}

} // namespace

OpenPaymentsDialog::OpenPaymentsDialog(std::vector<PaymentInFlight> open, QWidget* parent)
    : BaseCommonDialog(parent), open_(std::move(open))
{
    setObjectName(QStringLiteral("OpenPaymentsDialog"));
}

QString OpenPaymentsDialog::title() const { return QStringLiteral("未完成的支付"); }

QWidget* OpenPaymentsDialog::buildContent()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(10);
    auto* note = new QLabel(openPaymentsNote(open_));
    note->setObjectName(QStringLiteral("openPaymentsNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-size:18px;color:#F03B36;"));
    column->addWidget(note);

    const auto addRow = [&](QWidget* parent, const QStringList& cells, const char* style, QLayout* into) {
        auto* row = new QWidget(parent);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(8);
        for (int i = 0; i < cells.size(); ++i)
            h->addWidget(openPaymentLabel(cells[i], style), openPaymentWeights()[size_t(i)]);
        into->addWidget(row);
        return h;
    };
    addRow(body, {QStringLiteral("类型"), QStringLiteral("单号"), QStringLiteral("金额"), QStringLiteral("支付方式"),
                  QStringLiteral("状态"), QStringLiteral("发起时间")},
           kOpenPaymentHead, column);

    auto* scroll = new QScrollArea(body);
    // The list follows the width of the viewport; without this it would keep its own size and the
    // columns would drift from the head row above.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const PaymentInFlight& r : open_) {
        auto* entry = new QWidget(list);
        entry->setObjectName(QStringLiteral("openPayment_%1").arg(r.id));
        auto* v = new QVBoxLayout(entry);
        v->setContentsMargins(0, 0, 0, 6);
        v->setSpacing(4);
        addRow(entry, openPaymentCells(r), kOpenPaymentCell, v);
        // What the bill was, so the cashier knows what is asked about.
        if (r.kind == FlightKind::Bill) {
            QLabel* what = openPaymentLabel(BillFlight::describe(BillFlight::billOf(r)), kOpenPaymentHead);
            what->setObjectName(QStringLiteral("openPaymentWhat_%1").arg(r.id));
            what->setWordWrap(true);
            v->addWidget(what);
        }
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        // Copied out of the record so that the click handler holds plain values and no reference
        // to the loop variable.
        const qint64 id = r.id;
        auto addChoice = [&](const QString& text, Choice choice, bool filled) {
            QPushButton* b = openPaymentButton(text, filled);
            // The name carries the record id and the numeric choice; choiceButton() builds the
            // same string to find the button, so both change together.
            b->setObjectName(QStringLiteral("openPaymentChoice_%1_%2").arg(id).arg(int(choice)));
            connect(b, &QPushButton::clicked, this, [this, id, choice] { pick(id, choice); });
            actions->addWidget(b);
        };
        addChoice(kAskAgain, Choice::AskAgain, true);
        // A member payment's received money is booked by its own flow.
        if (r.kind == FlightKind::Bill)
            addChoice(PaymentsInFlightCheck::paysBack(r) ? kRefunded : kReceived, Choice::Received, false);
        addChoice(kGiveUp, Choice::GiveUp, false);
        v->addLayout(actions);
        rows->addWidget(entry);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QPushButton* later = openPaymentButton(kLater, false);
    later->setObjectName(QStringLiteral("openPaymentsLater"));
    // Putting off concerns the whole list, so there is no record id to give; resolveOpen tests for
    // Later before it looks up the id, and the 0 is not searched for.
    connect(later, &QPushButton::clicked, this, [this] { pick(0, Choice::Later); });
    bottom->addWidget(later);
    later_ = later;
    column->addLayout(bottom);
    return body;
}

void OpenPaymentsDialog::pick(qint64 id, Choice choice)
{
    // The order, id and then choice, is what choose() reads back. The choice travels as an int
    // because the result passes through a QVariant.
    closeDialog(QVariantList{id, int(choice)});
}

QAbstractButton* OpenPaymentsDialog::choiceButton(qint64 id, Choice choice) const
{
    // Null before buildContent() has run, and for a choice the record has no button for, such as
    // Received on a member payment.
    return findChild<QAbstractButton*>(QStringLiteral("openPaymentChoice_%1_%2").arg(id).arg(int(choice)));
}

QCoro::Task<PaymentsInFlightUi::ChosenFlight> OpenPaymentsDialog::choose(QWidget* over, std::vector<PaymentInFlight> open)
{
    auto* dialog = new OpenPaymentsDialog(std::move(open));
    const QVariant result = co_await dialog->show(over);
    const QVariantList chosen = result.toList();
    PaymentsInFlightUi::ChosenFlight out;
    // Only pick() closes with two entries: pick(7, GiveUp) arrives as 7 and the number of GiveUp.
    // With any other result, such as a plain close, `out` keeps its default values.
    if (chosen.size() == 2) {
        out.id = chosen[0].toLongLong();
        out.choice = Choice(chosen[1].toInt());
    }
    co_return out;
}

namespace {

// The screen's questions over the home frame, and the notice of a bill that
// has no screen to go back to. They come unasked, while another window (the
// customer display on the same screen) may lie over the till's: the till's
// window comes to the front for each, so that its buttons can be reached.
class StartUpUi : public ScreenSubmitUi {
public:
    explicit StartUpUi(QWidget& over) : ScreenSubmitUi(over), over_(&over) {}
    QCoro::Task<ChosenFlight> chooseOpenPayment(std::vector<PaymentInFlight> open) override
    {
        kit::bringToFront(over_);
        co_return co_await ScreenSubmitUi::chooseOpenPayment(std::move(open));
    }
    QCoro::Task<bool> tellBillSaved(QString text) override
    {
        kit::bringToFront(over_);
        co_return co_await ScreenSubmitUi::tellBillSaved(std::move(text));
    }
    QCoro::Task<bool> offerBillBack(QString text) override
    {
        kit::bringToFront(over_);
        co_return co_await ScreenSubmitUi::offerBillBack(std::move(text));
    }
    QCoro::Task<void> tellBillNotBack(QString text) override
    {
        kit::bringToFront(over_);
        co_await tellBillNotBackOver(over_, std::move(text));
    }

private:
    // Turns null when the frame is destroyed; tellBillNotBackOver returns at once on null.
    QPointer<QWidget> over_;
};

// What the start-up check lives on: the screen's questions over the home
// frame, and the check; gone with the frame or when the check ends.
class StartUpFlights : public QObject {
public:
    StartUpFlights(QWidget* over, std::function<SaleBusinessPage*()> page)
        : QObject(over), ui(*over), check(ui, services(std::move(page)), this)
    {
    }

    // Declared before `check`, which is constructed with a reference to it: members are built in
    // this order and destroyed in reverse, so the screen outlasts the check.
    StartUpUi ui;
    // Also a QObject child of this object. As a member it is destroyed first and leaves the child
    // list, so the base class does not delete it a second time.
    PaymentsInFlightCheck check;

private:
    // Static because it runs while the members are still being initialised.
    static PaymentsInFlightCheck::Services services(std::function<SaleBusinessPage*()> page)
    {
        PaymentsInFlightCheck::Services s = PaymentsInFlightCheck::Services::fromTill();
        s.takeBack = [page](model::GoodsBillDto bill) -> QCoro::Task<bool> {
            // Asked for when the cashier accepts, not at start-up, so the bill goes to the screen
            // open at that moment. A false answer makes offerBack put its question again.
            SaleBusinessPage* shown = page ? page() : nullptr;
            if (!shown)
                co_return false;
            co_return co_await putBillBack(*shown, std::move(bill));
        };
        return s;
    }
};

QCoro::Task<void> runStartUpFlights(StartUpFlights* flights)
{
    // `flights` is a child of the frame and may be deleted during either await; each later use is
    // guarded by this.
    const core::Alive alive(flights);
    co_await flights->check.atStart();
    // Questions that missed the time limit in atStart() still run on the check. Deleting it now
    // would drop them, so their end is awaited first.
    if (alive)
        co_await flights->check.questionsEnded();
    if (alive)
        flights->deleteLater();
}

} // namespace

void checkPaymentsInFlightAtStart(QWidget* over, std::function<SaleBusinessPage*()> page)
{
    if (!over)
        return;
    // Nobody waits for the task. The new object belongs to `over` and otherwise deletes itself
    // when the run ends.
    runStartUpFlights(new StartUpFlights(over, std::move(page))).then([] {});
}

QCoro::Task<bool> putBillBack(SaleBusinessPage& page, model::GoodsBillDto bill)
{
    // A return's or an exchange's lines would ride along unseen and go out
    // with the next sale.
    if (!PaymentsInFlightCheck::saleScreenTakes(bill))
        co_return false;
    if (!page.business().goodsBillDto.outDetail.empty()) {
        // Only this kind of page can hold its bill. On another page with goods the old bill is
        // refused, so those goods are not overwritten.
        auto* selling = qobject_cast<SellingScreenFrame*>(&page);
        if (!selling)
            co_return false;
        // Holding the bill can take a while and the page may close meanwhile; `page` must not be
        // touched again until this has been checked.
        const QPointer<SaleBusinessPage> alive(&page);
        const bool held = co_await selling->heldBill().doSaveDraft();
        if (!alive || !held)
            co_return false;
    }
    // Back as it was rung up: what the till added on its way out goes.
    bill.payment.clear();
    bill.pettyCash = QStringLiteral("0");
    bill.cashBoxPayment.reset();
    bill.payState.reset();
    bill.postState.reset();
    bill.confirm.reset();
    bill.whetherPost.reset();
    // The memo is replaced by the remark in `tips`, even when that is empty.
    bill.memo = bill.tips;
    HeldBillHooks hooks = HeldBillHooks::backend();
    // The bill left with its member's id (the held-bill list gives a bill
    // with the member's phone instead): its member prices, points and
    // stored value come back with the member found by that id.
    hooks.findMemberById = [](QObject* context, QString id) -> QCoro::Task<std::optional<Member>> {
        auto found = co_await member::VipModel::getVipById(context, std::move(id));
        // A failed lookup and a lookup that finds nobody are treated alike: no member.
        if (!found || !found.value())
            co_return std::nullopt;
        co_return std::move(*found.value());
    };
    // Works directly on the page's business data. It lives in this coroutine's frame, so loading
    // has to be awaited here before it is destroyed.
    HeldBill taking(page.business(), std::move(hooks));
    co_await taking.onGetDraftData(std::move(bill));
    co_return true;
}

QCoro::Task<bool> tellBillSavedOver(QWidget* over, QString text)
{
    // The print label comes first, so true means a receipt is wanted; tellSaved prints on it.
    co_return co_await twoWayQuestion(over, QStringLiteral("单据已保存"), std::move(text), QStringLiteral("打印小票"),
                                      QStringLiteral("知道了"));
}

QCoro::Task<void> tellBillNotBackOver(QWidget* over, QString text)
{
    if (!over)
        co_return;
    kit::AlertDialogOptions o;
    o.title = QStringLiteral("单据未保存");
    o.content = std::move(text);
    o.actionLabels = QStringList{QStringLiteral("知道了")};
    o.dismissOnTouchOutside = false;
    co_await kit::DialogUtil::showAlertDialog(over, o);
}

QCoro::Task<bool> offerBillBackOver(QWidget* over, QString text)
{
    // Closing without a choice counts as declining, and offerBack then stops asking.
    co_return co_await twoWayQuestion(over, QStringLiteral("单据未保存"), std::move(text),
                                      QStringLiteral("放回销售界面"), QStringLiteral("不需要"));
}

} // namespace sale
