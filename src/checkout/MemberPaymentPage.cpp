/*
 * Puts the payment of a member request on screen and turns the cashier's actions into calls on a
 * MemberPayment, which keeps the money state. The left side is filled once from the request, while
 * the panel is fed by snapshots: each edit goes to the payment, and the panel is then updated from
 * what the payment made of it. A confirm runs through the page's submit to the payment's, and a
 * recorded result ends the route with true. Since dialogs, hooks and payments are awaited, the
 * page can be gone when they return, so the code checks for that before touching members. The last
 * function hangs these pages into the openers the member code calls.
 */
#include "checkout/MemberPaymentPage.h"

#include "checkout/MemberFlights.h"
#include "checkout/PaymentPanel.h"
#include "core/Alive.h"
#include "devices/display/SecondaryScreen.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/icons/IconFont.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/BringToFront.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/EtypeSelector.h"
#include "kit/pages/SelectDialogs.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/DottedLine.h"
#include "checkout/StoredValueCheck.h"
#include "member/MemberPageOpeners.h"
#include "member/RechargeSettlement.h"
#include "member/SVipLevelSelectPage.h"
#include "member/VipAddPage.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

namespace {

// Builds an unparented label; the layout it is added to gives it its parent. The transparent
// background lets the pane behind it show through.
QLabel* memberPageLabel(const QString& text, double size, const QString& color, bool bold = false)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    // Qt refuses a pixel size of zero or less, so a scaled size that rounds to 0 is raised to 1.
    f.setPixelSize(qMax(1, qRound(kit::ScreenAdapter::sp(size))));
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color));
    return label;
}

// Copies the store's payment ways, so the payment keeps its own list whatever happens to the
// settings later. Without a stored shop or a list the result is empty, not an error.
std::vector<settings::StorePayway> memberPaymentWays()
{
    const auto store = settings::SpTool::getStoreInfo();
    if (!store || !store->paywayList)
        return {};
    return *store->paywayList;
}

} // namespace

// Whether `scan` is set decides for the whole struct: without it the other services passed in are
// replaced as well, so a caller with its own services has to fill `scan`.
MemberPaymentPage::MemberPaymentPage(member::MemberPaymentRequest request, MemberPaymentServices services,
                                     QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
{
    // Without services of the caller's own, the till's speak and toast over
    // this page.
    if (!services.scan)
        services = MemberPaymentServices::fromTill(this);
    // Created before any of the build methods can run, as they read the request, the lines and the
    // salesman from it. The page is its parent, so it is destroyed with the page.
    payment_ = new MemberPayment(std::move(request), memberPaymentWays(), std::move(services), this);
    connect(payment_, &MemberPayment::changed, this, &MemberPaymentPage::refresh);
}

// Pushes a new page and waits until its route ends. Leaving by the back arrow gives an invalid
// result, which counts as false. True can also mean that an earlier payment of the same thing was
// found recorded, with nothing taken on this page.
QCoro::Task<bool> MemberPaymentPage::open(QWidget* from, member::MemberPaymentRequest request)
{
    QWidget* shown = new MemberPaymentPage(std::move(request), MemberPaymentServices{});
    const QWidget* context = from;
    const QVariant result = co_await kit::NavigateUtil::navigateTo(context, shown);
    co_return result.isValid() && result.toBool();
}

QWidget* MemberPaymentPage::buildAppBar()
{
    using kit::ScreenAdapter;
    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    bar->setPalette(pal);
    const int height = ScreenAdapter::hi(80);
    bar->setFixedHeight(height);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, ScreenAdapter::wi(30), 0);
    auto* back = new QPushButton;
    back->setFlat(true);
    back->setFocusPolicy(Qt::NoFocus);
    back->setObjectName(QStringLiteral("memberPaymentBack"));
    back->setFixedSize(ScreenAdapter::wi(80), height);
    back->setIcon(QIcon(kit::IconFont::pixmap(kit::IconNames::qxr_left_back, ScreenAdapter::w(32), QStringLiteral("#333333"))));
    back->setIconSize(QSize(ScreenAdapter::wi(32), ScreenAdapter::wi(32)));
    back->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    // Leaving is not done here directly: backWillPop decides whether the page may go.
    connect(back, &QPushButton::clicked, this, [this] { handleBack(); });
    back_ = back;
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(memberPageLabel(QStringLiteral("收银机"), 34, QStringLiteral("#333333"), true));
    row->addStretch(1);
    row->addWidget(memberPageLabel(QStringLiteral("业务员:"), 26, QStringLiteral("#666666")));
    auto* pick = new QPushButton;
    pick->setFlat(true);
    pick->setFocusPolicy(Qt::NoFocus);
    pick->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #E1E1E5;border-radius:%1px;background:white;}")
                            .arg(ScreenAdapter::hi(8)));
    pick->setFixedHeight(ScreenAdapter::hi(56));
    salesman_ = memberPageLabel(QString(), 26, QStringLiteral("#333333"));
    auto* pickRow = new QHBoxLayout(pick);
    pickRow->setContentsMargins(ScreenAdapter::wi(16), 0, ScreenAdapter::wi(12), 0);
    pickRow->addWidget(salesman_, 1);
    auto* arrow = new kit::IconFont(kit::IconNames::guolvxiala, ScreenAdapter::sp(20), QStringLiteral("#999999"));
    // The arrow lies on top of the button; letting the mouse through makes a click on it count as
    // a click on the button.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    pickRow->addWidget(arrow);
    pick->setMinimumWidth(ScreenAdapter::wi(200));
    connect(pick, &QPushButton::clicked, this, &MemberPaymentPage::chooseSalesman);
    row->addWidget(pick);
    // The salesman label exists only from here on, and a refresh before this point skips it, so
    // its first text is set now.
    refresh();
    return bar;
}

// Answers whether the page may close. An idle page with nothing open closes at once; otherwise the
// cashier has to choose to leave.
QCoro::Task<bool> MemberPaymentPage::backWillPop()
{
    // A payment or its save in flight: its answer must find the page.
    if (payment_->busy()) {
        kit::ZeltoToast::show(this, MemberPayment::busyMessage);
        co_return false;
    }
    if (!payment_->paidUnsaved() && !payment_->outcomeUnknown() && !payment_->postUnknown())
        co_return true;
    const core::Alive alive(this);
    kit::AlertDialogOptions o;
    o.title = QStringLiteral("提示");
    // The order matters when more than one state holds: money known to be received is named first,
    // then a scan payment of unknown outcome. The last question needs no test, since the check
    // above leaves only the unknown post.
    o.content = payment_->paidUnsaved()      ? MemberPayment::leaveUnsavedQuestion
              : payment_->outcomeUnknown() ? MemberPayment::leaveUnknownQuestion
                                           : MemberPayment::leaveUnpostedQuestion;
    o.actionLabels = QStringList{QStringLiteral("取消"), QStringLiteral("离开")};
    o.dismissOnTouchOutside = false;
    const QVariant chosen = co_await kit::DialogUtil::showAlertDialog(this, o);
    // Button 1 is "离开"; 0, or a dialog closed without a choice, keeps the page. Busy is asked
    // again because a payment may have started while the question was up. `alive` is tested first,
    // as payment_ goes with the page.
    if (!alive || !chosen.isValid() || chosen.toInt() != 1 || payment_->busy())
        co_return false;
    payment_->logLeftOpen();
    co_return true;
}

// Opens the selector without waiting for it. The choice arrives through the callback, possibly
// after the page has gone, hence the guarded pointer.
void MemberPaymentPage::chooseSalesman()
{
    kit::ZeltoDialog dialog(this);
    QPointer<MemberPaymentPage> self(this);
    dialog.child = new kit::EtypeSelector([self](const QWidget* context, const settings::StoreEtype& etype) {
        if (self) {
            self->payment_->setSalesman(etype);
            // setSalesman only stores the choice and emits no signal, so the label has to be
            // renewed here.
            self->refresh();
        }
        kit::ZeltoDialog::closeDialogOf(const_cast<QWidget*>(context));
    });
    dialog.showDetached();
}

// Lays out the member, what is bought and the amount due. The values are written once and not
// renewed by refresh(), so they show the request as it was when the page was built.
QWidget* MemberPaymentPage::buildLeftBody()
{
    using kit::ScreenAdapter;
    const member::MemberPaymentRequest& r = payment_->request();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("memberPaymentInfo"));
    body->setAttribute(Qt::WA_StyledBackground);
    // The selector names this widget alone, so the labels and lines inside do not inherit the
    // white rounded box.
    body->setStyleSheet(QStringLiteral("#memberPaymentInfo{background:white;border-radius:%1px;}").arg(ScreenAdapter::hi(10)));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(ScreenAdapter::wi(40), ScreenAdapter::hi(40), ScreenAdapter::wi(40), ScreenAdapter::hi(30));
    column->setSpacing(ScreenAdapter::hi(18));
    auto* avatar = new kit::IconFont(kit::IconNames::morentouxiang, ScreenAdapter::sp(120));
    avatar->setObjectName(QStringLiteral("memberPaymentAvatar"));
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    // Adds one title and value row and keeps the value label in info_, so the order of the calls
    // is the order infoTexts() reports.
    auto addPair = [this, column](const QString& title, const QString& value) {
        auto* row = new QHBoxLayout;
        row->addWidget(memberPageLabel(title, 26, QStringLiteral("#666666")));
        auto* v = memberPageLabel(value, 26, QStringLiteral("#333333"));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        info_.push_back(v);
        row->addWidget(v, 1);
        column->addLayout(row);
    };
    addPair(QStringLiteral("会员姓名："), r.name);
    addPair(QStringLiteral("会员电话："), r.phone);
    addPair(QStringLiteral("会员等级："), r.levelName);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#E1E1E5;"));
    column->addWidget(divider);
    // Rows given by the request replace the price, expiry and credit lines altogether; they are
    // not added to them.
    if (!r.rows.empty()) {
        for (const auto& [label, value] : r.rows)
            addPair(label, value);
    } else {
        addPair(QStringLiteral("会员定价："), r.priceText);
        addPair(QStringLiteral("会员到期时间:"), r.validityEnd);
        if (r.credit > core::Decimal(0))
            addPair(QStringLiteral("未到期会费折算：￥"), r.credit.toQString());
    }
    column->addWidget(new kit::DottedLine(1, QColor(QStringLiteral("#CCCCCC")), {6, 4}));
    auto* dueRow = new QHBoxLayout;
    dueRow->addWidget(memberPageLabel(QStringLiteral("应收金额"), 28, QStringLiteral("#333333"), true));
    dueRow->addStretch(1);
    auto* due = memberPageLabel(QStringLiteral("￥") + r.due.toQString(), 40, QStringLiteral("#FF4141"), true);
    info_.push_back(due);
    dueRow->addWidget(due);
    column->addLayout(dueRow);
    column->addStretch(1);
    return body;
}

// Reads the texts back from the labels, with the amount due last. A request without rows and with
// credit 0 gives six: name, phone, level, price, expiry, due; a credit of 20 adds a seventh before
// the due amount.
QStringList MemberPaymentPage::infoTexts() const
{
    QStringList out;
    for (const QLabel* l : info_)
        out << l->text();
    return out;
}

// Takes a snapshot of the payment for the panel together with its callbacks. The panel does not
// follow the payment by itself, so a new snapshot has to be handed over after a change.
PaymentPanelInputs MemberPaymentPage::panelInputs()
{
    QPointer<MemberPaymentPage> self(this);
    PaymentPanelInputs in;
    in.isCombiPay = payment_->isCombiPay();
    // The task object is dropped at once, but the coroutine behind it runs on; its result is not
    // needed here because submit() closes the page itself.
    in.onSubmit = [self] {
        if (self)
            QCoro::Task<bool> running = self->submit();
    };
    in.onTips = [self]() {
        if (!self)
            return;
        // The page is passed as a parameter and not captured: parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at the first wait.
        [](QPointer<MemberPaymentPage> page) -> QCoro::Task<void> {
            const QString before = page->payment_->memo;
            const QString text = co_await kit::MemoInputDialog::ask(page.data(), before);
            if (page)
                page->payment_->memo = text;
        }(self);
    };
    in.payTotal = payment_->request().due;
    in.onChange = [self](const PaymentEditChange& change) {
        if (!self)
            return;
        self->payment_->onChange(change);
        // panel_ is still null while the panel's constructor runs, so a change reported from there
        // reaches the payment but updates no panel.
        if (self->panel_)
            self->panel_->update(self->panelInputs());
    };
    in.paymentList = payment_->lines();
    in.pettyCash = payment_->change();
    in.isPrint = payment_->isPrint();
    return in;
}

QWidget* MemberPaymentPage::buildRightBody()
{
    panel_ = new PaymentPanel(panelInputs());
    return panel_;
}

// Runs on the payment's changed signal and after a salesman is picked. It renews only the
// salesman's name, with "无" for none chosen or an empty name; the panel is updated elsewhere.
void MemberPaymentPage::refresh()
{
    if (salesman_) {
        const auto& s = payment_->salesman();
        const QString name = s ? s->etypeName.value_or(QString()) : QString();
        salesman_->setText(name.isEmpty() ? QStringLiteral("无") : name);
    }
}

// Runs the request's own check first, if it has one, and then the payment. False leaves the page
// up for another try.
QCoro::Task<bool> MemberPaymentPage::submit()
{
    const core::Alive alive(this);
    if (const auto& before = payment_->request().beforeSubmit) {
        // Asked before the hook, so a confirm during a running payment does not run the hook
        // again.
        if (payment_->busy())
            co_return false;
        const bool goOn = co_await before(this);
        if (!alive || !goOn)
            co_return false;
    }
    const bool recorded = co_await payment_->submit();
    // The page went while the payment ran: the result is still passed on, but no member may be
    // touched.
    if (!alive)
        co_return recorded;
    // Done on failure too: a scan payment may have gone through although its save did not, and the
    // panel must then show the line as the payment now holds it.
    if (panel_)
        panel_->update(panelInputs());
    // This page's own route ends, whatever was opened over it meanwhile (a
    // loading dialog of the sale screen's member refresh): a pop would end
    // that one instead and leave a booked page up.
    if (recorded)
        if (kit::Navigator* nav = kit::Navigator::of(this))
            nav->removeRoute(this, true);
    co_return recorded;
}

void installMemberOpeners()
{
    member::memberPaymentOpener() = [](QWidget* from, member::MemberPaymentRequest request) {
        return MemberPaymentPage::open(from, std::move(request));
    };
    // A recharge has a missing payment password set before the money is taken.
    member::recharge::rechargeHooks().setPassword = [](QWidget* from, QString vipId) {
        return StorePayDialog::showStorePageSet(from, std::move(vipId));
    };
    // A member payment left open and found recorded at the start is told
    // on the till's main window, whichever window has the focus (none, the
    // customer display, another of the till's), its slip offered; the main
    // window comes to the front for it, or its buttons could lie under the
    // window that has the focus. Seen once the cashier closed it; a window
    // gone first saw nothing.
    memberFlightNotice() = [](QString text, bool slip) -> QCoro::Task<MemberNoticeAnswer> {
        // Held weakly, since the main window can close while the notice is up; the second check
        // below then answers Unseen.
        const QPointer<kit::Navigator> main = kit::Navigator::global();
        if (!main)
            co_return MemberNoticeAnswer::Unseen;
        QWidget* over = main->topPage();
        kit::bringToFront(over);
        kit::AlertDialogOptions o;
        o.title = QStringLiteral("提示");
        o.content = std::move(text);
        o.actionLabels = slip ? QStringList{QStringLiteral("知道了"), QStringLiteral("打印小票")}
                              : QStringList{QStringLiteral("知道了")};
        o.dismissOnTouchOutside = false;
        const QVariant chosen = co_await kit::DialogUtil::showAlertDialog(over, o);
        if (!main)
            co_return MemberNoticeAnswer::Unseen;
        // Button 1 exists only when a slip was offered. With the window still there, any other way
        // of closing the notice counts as seen.
        co_return slip && chosen.isValid() && chosen.toInt() == 1 ? MemberNoticeAnswer::PrintSlip
                                                                   : MemberNoticeAnswer::Seen;
    };
    member::MemberPageOpeners& o = member::memberPageOpeners();
    o.addVip = [](QWidget* from, QString phone) -> QCoro::Task<std::optional<QString>> {
        // A named local lives in the coroutine's frame until the awaited page is done.
        const std::optional<QString> noId;
        co_return co_await member::VipAddPage::open(from, noId, phone);
    };
    o.renewVip = [](QWidget* from, QString vipId) -> QCoro::Task<void> {
        // The customer display is hidden before the renewal page opens and its picture comes back
        // only after that page has closed, so the wait has to stay between the two calls.
        devices::display::SecondaryScreenPlugin::hide();
        co_await member::SVipLevelSelectPage::open(from, vipId);
        devices::display::SecondaryScreenPlugin::showSecondaryScreenImage();
    };
}

} // namespace checkout
