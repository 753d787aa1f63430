/*
 * Builds the till's home screen and decides when its parts may be swapped. The constructor takes
 * the shared current-home slot, starts the hotkeys, the network watch and the customer display,
 * then builds the bar and the body. A bus event runs replaceBody, which asks the gate in
 * bodyBillMayGo before rebuildBody discards the old screen; a refusal sets bodyPending_ and a
 * timer that tries again through retryPendingBody. Back presses pass the drawer, BackPressRule and
 * the question about unsettled goods before leave ends the program. Body factories, the start
 * check and the test hooks are static and shared by all homes, so a factory set later takes effect
 * at the next rebuild.
 */
#include "shell/home/HomeFrame.h"

#include <QTimer>

#include "backend/Connectivity.h"
#include "backend/VersionCheck.h"
#include "devices/display/SecondaryScreen.h"
#include "core/Alive.h"
#include "core/Seams.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "kit/widgets/ZeltoButton.h"
#include "localdb/PaymentsInFlight.h"
#include "login/offline/OfflineDialog.h"
#include "sale/SaleBusinessPage.h"
#include "sale/SaleEventBus.h"
#include "sale/SellingScreenFrame.h"
#include "settings/SpTool.h"
#include "shell/Application.h"
#include "shell/home/HomeAppBar.h"
#include "shell/home/HomeMenu.h"
#include "shell/sync/SyncInfoDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>

#include <map>

namespace shell {

namespace {

// Created on the first call, so a sale screen may register itself during static initialisation in
// any order. setBodyFactory erases on an empty function, which means a key found here has a
// callable factory.
std::map<long long, HomeFrame::BodyFactory>& bodyFactories()
{
    static std::map<long long, HomeFrame::BodyFactory> factories;
    return factories;
}
// The first function tells whether the slot is filled, the second empties it again.
TILL_SEAM_WITH("HomeFrame::setBodyFactory(kNormalKind)", [] { return bodyFactories().contains(HomeFrame::kNormalKind); },
               [] { bodyFactories().erase(HomeFrame::kNormalKind); });
TILL_SEAM_WITH("HomeFrame::setBodyFactory(kWeighedKind)", [] { return bodyFactories().contains(HomeFrame::kWeighedKind); },
               [] { bodyFactories().erase(HomeFrame::kWeighedKind); });

std::function<void()>& exitHook()
{
    static std::function<void()> hook;
    return hook;
}

// The home's back rule looks in here on every press instead of keeping a copy, so a clock set
// after the home was made still counts.
BackPressRule::Clock& testClock()
{
    static BackPressRule::Clock clock;
    return clock;
}

// The timer starts on the first call, so a single value means nothing by itself; only differences
// between two calls do. It does not follow changes of the wall clock.
qint64 monotonicMicros()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed() / 1000;
}

// The body while its sale screen is not there yet.
QWidget* placeholderBody(long long kind, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(kind == HomeFrame::kWeighedKind ? QStringLiteral("weighedSalePlaceholder")
                                                     : QStringLiteral("normalSalePlaceholder"));
    auto* l = new QVBoxLayout(w);
    auto* text = new QLabel(kind == HomeFrame::kWeighedKind ? QStringLiteral("称重开单") : QStringLiteral("扫码开单"), w);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #999999;"));
    l->addWidget(text);
    return w;
}

} // namespace

BackPressRule::BackPressRule(Clock clock) : clock_(std::move(clock)) {}

// The window runs from the remembered press. With presses at 0 s, 3 s and 5 s the first is stored,
// the second comes too late and replaces it, and the third, exactly 2 s after that, returns true.
// A press that returns true is not stored, so if the cashier then decides to stay, the old window
// simply runs out.
bool BackPressRule::press()
{
    const qint64 now = clock_ ? clock_() : monotonicMicros();
    if (last_ && now - *last_ <= kWindowMicros)
        return true;
    last_ = now;
    return false;
}

// An empty factory takes the kind out of the map. A body already on the screen is not touched.
void HomeFrame::setBodyFactory(long long kind, BodyFactory factory)
{
    if (factory)
        bodyFactories()[kind] = std::move(factory);
    else
        bodyFactories().erase(kind);
}

// Hands out a copy, empty when nothing is registered for the kind.
HomeFrame::BodyFactory HomeFrame::bodyFactory(long long kind)
{
    const auto it = bodyFactories().find(kind);
    return it != bodyFactories().end() ? it->second : BodyFactory{};
}

namespace {

HomeFrame::StartCheck& startCheckSlot()
{
    static HomeFrame::StartCheck check;
    return check;
}
TILL_SEAM("HomeFrame::setStartCheck", startCheckSlot());

} // namespace

// The slot is read when the frame's zero timer fires, so a check set after the constructor but
// before the next turn of the event loop is still run.
void HomeFrame::setStartCheck(StartCheck check) { startCheckSlot() = std::move(check); }
const HomeFrame::StartCheck& HomeFrame::startCheck() { return startCheckSlot(); }

void HomeFrame::setExitHookForTests(std::function<void()> hook) { exitHook() = std::move(hook); }

void HomeFrame::setClockForTests(BackPressRule::Clock clock) { testClock() = std::move(clock); }

HomeFrame::HomeFrame(QWidget* parent)
    : QWidget(parent)
    , back_([] { return testClock() ? testClock()() : monotonicMicros(); })
{
    setObjectName(QStringLiteral("HomeFrame"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Scaling follows the window the home is shown in; a home made before it
    // has one keeps the scaling the start set up.
    if (window() != this)
        Application::init(this);
    // If the settings cannot be read, the kind stays 0 and the normal screen is used.
    try {
        billPageType_ = settings::SpTool::getSetting().billPageType;
    } catch (const std::exception&) {
    }
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The home frame owns the hotkeys while it lives.
    currentHome() = this;
    kit::HotkeyManager::registerAllHotkey();
    // Losing or regaining the network offers the offline switch from now on.
    backend::ConnectTool::addConnectListen(this, &login::OfflineDialogTool::instance());
    // The customer display starts with the advertising, and shows when it is on.
    devices::display::SecondaryScreenPlugin::showSecondaryScreenImage(true);
    // The customer display is optional: an exception from the setting or from opening the window
    // must not stop the home from coming up.
    try {
        if (kit::PlatformUtil::isWindows() && settings::SpTool::getSetting().enableSecondScreen)
            devices::display::SecondaryWindows::showSecondaryWindow();
    } catch (const std::exception&) {
    }
    // A failed or missing version record leaves the red dot off.
    try {
        hasNewVersion_ = backend::VersionCheck::haveNewVersion();
    } catch (const std::exception&) {
        hasNewVersion_ = false;
    }
    rebuildAppBar();
    rebuildBody();
    // Once the frame is in place (the login pushes it right after making
    // it), what was left in flight by the last run is looked into.
    QTimer::singleShot(0, this, [this] {
        if (startCheckSlot())
            startCheckSlot()(*this);
    });
    // Subscribed after the first body is built, so an event fired during that build does not start
    // a replacement. The id is kept for the destructor.
    subscription_ = sale::SaleEventBus::listen(sale::SaleEvents::updateSaleBillView, this,
                                               [this] { replaceBody().then([] {}); });
    // Only prepared here. It runs from the first refused replacement until one succeeds.
    pendingBody_ = new QTimer(this);
    pendingBody_->setInterval(kPendingBodyRetryMs);
    connect(pendingBody_, &QTimer::timeout, this, &HomeFrame::retryPendingBody);
}

// The quiet test for a pending change: it answers at once and opens no dialog. Without a navigator
// the home counts as being on top, and a body that is not a selling screen has no bill to lose.
bool HomeFrame::bodyFreeForChange()
{
    const kit::Navigator* navigator = kit::Navigator::of(this);
    if (navigator && navigator->top() != this)
        return false;
    auto* selling = qobject_cast<sale::SellingScreenFrame*>(body_);
    if (!selling)
        return true;
    const sale::SaleBusiness& business = selling->business();
    if (!business.goodsBillDto.outDetail.empty())
        return false;
    // Payments are looked up by the bill's code, so a bill without one has nothing to find and is
    // free.
    const QString code = business.goodsBillDto.vchcode.value_or(QString());
    if (code.isEmpty())
        return true;
    // Quietly: a record that cannot be read keeps the change waiting.
    const auto open = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Bill, code);
    // Three outcomes: a failed read gives false, an open payment gives false, and a successful
    // read with none open gives true.
    return open && !open.value();
}

// Runs on each timer tick. Without the replacing_ test, a tick during a running replacement would
// only ask that run for one more round.
void HomeFrame::retryPendingBody()
{
    if (!bodyPending_ || replacing_ || !bodyFreeForChange())
        return;
    // The home is passed as a parameter, not captured: parameters are copied into the coroutine's
    // frame, while captures would vanish with this temporary lambda at the first wait.
    [](HomeFrame* home) -> QCoro::Task<void> {
        const QPointer<HomeFrame> self(home);
        co_await home->replaceBody();
        // Still pending means the gate refused again, and then nothing was applied to report.
        if (self && !self->bodyPending_)
            kit::ZeltoToast::show(self, kBodyApplied);
    }(this)
        .then([] {});
}

// One run at a time does the work. A call that arrives while a run waits for the gate sets
// replaceAgain_ and returns, and the loop goes round once more with the latest settings; two such
// calls in one wait cost one extra round, not two.
QCoro::Task<void> HomeFrame::replaceBody()
{
    // The bar at once: a sync may have brought other rights or another register.
    rebuildAppBar();
    if (replacing_) {
        replaceAgain_ = true;
        co_return;
    }
    replacing_ = true;
    const core::Alive alive(this);
    do {
        replaceAgain_ = false;
        // A new body starts a new bill: the one on the screen passes the
        // gate of its payments in flight first, as "清空" does.
        const bool mayGo = co_await bodyBillMayGo();
        // The home may be destroyed during the wait, so no member may be touched before this test.
        if (!alive)
            co_return;
        if (!mayGo) {
            replacing_ = false;
            // Told once per pending change, otherwise each refused retry would show the message
            // again.
            if (!bodyPending_)
                kit::ZeltoToast::show(this, kBodyKept);
            bodyPending_ = true;
            pendingBody_->start();
            co_return;
        }
        // A failed read keeps the kind used so far.
        try {
            billPageType_ = settings::SpTool::getSetting().billPageType;
        } catch (const std::exception&) {
        }
        rebuildBody();
    } while (replaceAgain_);
    // The rebuild used the current settings, so it also settles a change left pending earlier.
    replacing_ = false;
    bodyPending_ = false;
    pendingBody_->stop();
}

// A body without a bill, such as the placeholder, may go without asking. If the selling screen
// disappears during the wait, the answer belongs to a bill that is gone and becomes false. After
// the wait only local variables are read, because the home itself may be gone too.
QCoro::Task<bool> HomeFrame::bodyBillMayGo()
{
    const QPointer<sale::SellingScreenFrame> selling = qobject_cast<sale::SellingScreenFrame*>(body_);
    if (!selling)
        co_return true;
    const bool clear = co_await selling->submit().clearToReplace();
    co_return clear && selling;
}

// Only answers, it replaces nothing. A home destroyed during the wait turns the answer into false.
QCoro::Task<bool> HomeFrame::clearToReplaceBill()
{
    const QPointer<HomeFrame> home = currentHome();
    if (!home)
        co_return true;
    const bool clear = co_await home->bodyBillMayGo();
    co_return clear && home;
}

// Holds the home made last; the static clearToReplaceBill finds its home through it.
HomeFrame*& HomeFrame::currentHome()
{
    static HomeFrame* home = nullptr;
    return home;
}

// If home B is made before home A is deleted, the slot holds B: A cancels its own subscription and
// returns, and B's hotkeys stay registered.
HomeFrame::~HomeFrame()
{
    if (subscription_)
        sale::SaleEventBus::cancel(subscription_);
    // A home replaced by a newer one leaves the newer one's hotkeys alone.
    if (currentHome() != this)
        return;
    currentHome() = nullptr;
    kit::HotkeyManager::unregisterAllHotkey();
    kit::HotkeyManager::unregisterAllCallback();
}

// Rights and the red dot are handed to the bar when it is made, so a change needs a new bar. The
// old one is hidden at once but deleted later, so that a handler of it still running can return
// first.
void HomeFrame::rebuildAppBar()
{
    HomeAppBar::Actions a;
    a.onMenuClick = [this] { openDrawer(); };
    a.onMessageClick = [this] { messageClick(); };
    a.onOnlineClick = [this] { onlineClick(); };
    a.onSyncClick = [this] { syncClick().then([] {}); };
    auto* bar = new HomeAppBar(std::move(a), hasNewVersion_, HomeMenu::currentRights(), this);
    auto* col = static_cast<QVBoxLayout*>(layout());
    if (appBar_) {
        col->replaceWidget(appBar_, bar);
        appBar_->hide();
        appBar_->deleteLater();
    } else {
        // Position 0 keeps the bar above the body whatever is already in the column.
        col->insertWidget(0, bar);
    }
    appBar_ = bar;
}

// Asks nobody: the caller must have passed the bill's gate. Kind 1 gives the weighed screen, while
// 0 or, say, 7 gives the normal one. A missing factory and a factory that returns null both end in
// the placeholder.
void HomeFrame::rebuildBody()
{
    const long long kind = billPageType_ == kWeighedKind ? kWeighedKind : kNormalKind;
    const auto it = bodyFactories().find(kind);
    QWidget* body = it != bodyFactories().end() ? it->second(this) : nullptr;
    if (!body)
        body = placeholderBody(kind, this);
    auto* col = static_cast<QVBoxLayout*>(layout());
    if (body_) {
        col->replaceWidget(body_, body);
        body_->hide();
        body_->deleteLater();
    } else {
        col->addWidget(body, 1);
    }
    body_ = body;
    body_->show();
    // A new child is stacked above its siblings and would cover an open drawer. The scrim is
    // raised first so that the drawer ends up on top of it.
    if (scrim_)
        scrim_->raise();
    if (drawer_)
        drawer_->raise();
}

void HomeFrame::openDrawer()
{
    if (drawer_)
        return;
    // The transparent scrim closes the drawer on a tap beside it.
    scrim_ = new kit::TapArea([this] { closeDrawer(); }, this);
    scrim_->setObjectName(QStringLiteral("homeDrawerScrim"));
    drawer_ = new HomeMenuDrawer([this] { closeDrawer(); }, this);
    placeDrawer();
    scrim_->show();
    scrim_->raise();
    drawer_->show();
    drawer_->raise();
}

// The pointers are cleared right away, so openDrawer can make a new drawer before the old one is
// really deleted.
void HomeFrame::closeDrawer()
{
    // Closed from inside its own tap handlers: deleted once they return.
    if (drawer_) {
        drawer_->hide();
        drawer_->deleteLater();
        drawer_ = nullptr;
    }
    if (scrim_) {
        scrim_->hide();
        scrim_->deleteLater();
        scrim_ = nullptr;
    }
}

// The drawer starts below the bar: in a home 700 high with a bar of 60 it sits at 60 and is 640
// high, and the height never goes below 0. The scrim covers the whole home, so a tap on the bar
// also closes the drawer.
void HomeFrame::placeDrawer()
{
    if (!drawer_)
        return;
    const int top = appBar_ ? appBar_->height() : 0;
    const int w = std::min(width(), kit::ScreenAdapter::wi(HomeMenuDrawer::kWidthUnits));
    drawer_->setGeometry(0, top, w, std::max(0, height() - top));
    if (scrim_)
        scrim_->setGeometry(rect());
}

// Drawer and scrim are in no layout and would keep their old size without this.
void HomeFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDrawer();
}

QCoro::Task<void> HomeFrame::syncClick() { co_await openManualSync(this); }

void HomeFrame::messageClick() { kit::ZeltoToast::show(this, kMessagesUnsupported); }

void HomeFrame::onlineClick()
{
    using kit::ScreenAdapter;
    QString phone;
    QString extension;
    try {
        phone = settings::SpTool::getSupportPhone();
        extension = settings::SpTool::getSupportPhoneExtension();
    } catch (const std::exception&) {
    }
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("supportBox"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("#supportBox { background: white; border-radius: 8px; }"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(ScreenAdapter::wi(24), ScreenAdapter::hi(48), ScreenAdapter::wi(24), ScreenAdapter::hi(16));
    auto* text = new QLabel(QStringLiteral("请拨打") + phone + extension + QStringLiteral("进行咨询"), box);
    text->setObjectName(QStringLiteral("supportText"));
    QFont f = text->font();
    // Qt accepts only pixel sizes above 0, and a small scale could round down to 0.
    f.setPixelSize(std::max(1, ScreenAdapter::wi(24)));
    text->setFont(f);
    col->addWidget(text, 0, Qt::AlignRight);
    col->addSpacing(ScreenAdapter::hi(48));
    kit::ZeltoButtonOptions o;
    o.text = QStringLiteral("确定");
    o.height = ScreenAdapter::h(42);
    o.outLineWidth = ScreenAdapter::h(1);
    // The dialog object below is a local that is gone when the button is pressed, so the button
    // finds its dialog through the box, if that still exists.
    QPointer<QWidget> inside(box);
    o.onPressed = [inside] {
        if (inside)
            kit::ZeltoDialog::closeDialogOf(inside);
    };
    col->addWidget(new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o, box), 0, Qt::AlignRight);
    kit::ZeltoDialog dialog(this);
    dialog.child = box;
    dialog.showDetached();
}

// Closing the drawer uses up the press without counting it as the first of two.
void HomeFrame::handleBack()
{
    // The drawer goes first, as any open panel would.
    if (drawer_) {
        closeDrawer();
        return;
    }
    if (!back_.press()) {
        kit::ZeltoToast::show(this, BackPressRule::kHint);
        return;
    }
    // Goods on the bill are not kept anywhere: the cashier decides first.
    if (hasUnsettledLines()) {
        askLeave().then([] {});
        return;
    }
    leave();
}

// A body of another type, such as the placeholder, has no lines, so leaving then needs no
// question.
bool HomeFrame::hasUnsettledLines() const
{
    auto* sale = qobject_cast<sale::SaleBusinessPage*>(body_);
    return sale && !sale->business().goodsBillDto.outDetail.empty();
}

// askingLeave_ keeps further back presses from stacking a second question on the open one.
QCoro::Task<void> HomeFrame::askLeave()
{
    if (askingLeave_)
        co_return;
    askingLeave_ = true;
    const core::Alive alive(this);
    kit::ConfirmDialogOptions o;
    o.content = kLeaveWithLinesText;
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("退出")};
    const QVariant chosen = co_await kit::DialogUtil::showConfirmDialog(this, labels, std::move(o));
    if (!alive)
        co_return;
    askingLeave_ = false;
    // The number is the position in labels: 0 stays, 1 leaves. An invalid answer stays as well.
    if (chosen.isValid() && chosen.toInt() == 1)
        leave();
}

// Checks nothing itself; handleBack and askLeave have decided before calling it.
void HomeFrame::leave()
{
    if (exitHook())
        exitHook()();
    else
        QCoreApplication::quit();
}

} // namespace shell
