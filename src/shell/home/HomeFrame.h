#pragma once

#include "kit/nav/Navigator.h"
#include "shell/home/HomeMenu.h"

#include <QPointer>
#include <QWidget>

class QTimer;

#include <functional>
#include <optional>

namespace shell {

class HomeAppBar;

// The back key on the home screen: a second press within 2 s (the bound
// included) leaves the program; any other press only tells how to leave.
class BackPressRule {
public:
    using Clock = std::function<qint64()>; // microseconds, monotonic
    explicit BackPressRule(Clock clock = {});
    // True when this press leaves; otherwise the press is remembered.
    bool press();

    static constexpr qint64 kWindowMicros = 2'000'000;
    static inline const QString kHint = QStringLiteral("再次点击退出");

private:
    Clock clock_;
    std::optional<qint64> last_;
};

// Where the till lives after login: the app bar on top, the sale screen of
// the stored bill page kind as the body, and the menu drawer from the menu
// icon. It brings up the hotkeys, the network watch and the customer
// display, and rebuilds its body on "updateSaleBillView".
class HomeFrame : public QWidget, public kit::RouteBackHandler {
    Q_OBJECT
public:
    explicit HomeFrame(QWidget* parent = nullptr);
    ~HomeFrame() override;

    // The body of a bill page kind: the sale screens register themselves.
    // Kind 1 is the weighed-goods screen; every other kind uses the normal
    // screen (kind 0). Without a registered screen a plain placeholder shows.
    using BodyFactory = std::function<QWidget*(QWidget* parent)>;
    static void setBodyFactory(long long kind, BodyFactory factory);
    static BodyFactory bodyFactory(long long kind);
    static constexpr long long kNormalKind = 0;
    static constexpr long long kWeighedKind = 1;

    // Run once on each new home frame, after the login landed on it: the
    // check of payments left in flight (installSaleBodies sets it); none
    // runs nothing.
    using StartCheck = std::function<void(HomeFrame& home)>;
    static void setStartCheck(StartCheck check);
    static const StartCheck& startCheck();

    // What the back key does: leaves with a second press in time.
    static void setExitHookForTests(std::function<void()> hook);
    static void setClockForTests(BackPressRule::Clock clock);

    long long billPageType() const { return billPageType_; }
    QWidget* body() const { return body_; }
    HomeAppBar* appBar() const { return appBar_; }
    // The open drawer, or null.
    HomeMenuDrawer* drawer() const { return drawer_; }
    bool hasNewVersion() const { return hasNewVersion_; }

    void openDrawer();
    void closeDrawer();
    // The app bar's actions.
    QCoro::Task<void> syncClick();
    void messageClick();
    void onlineClick();

    // The second press in time leaves; with goods on the sale screen's bill
    // it asks first (the bill is not kept past the end of the program).
    void handleBack() override;

    // Whether the bill on the current home's sale screen may be replaced now
    // (a sync that starts the sale screen over): the gate of its payments in
    // flight, as "清空" passes it. True without a home or a sale screen.
    static QCoro::Task<bool> clearToReplaceBill();

    static inline const QString kMessagesUnsupported = QStringLiteral("暂时不支持消息功能");
    static inline const QString kLeaveWithLinesText = QStringLiteral("当前单据还有商品未结算，退出后不会保留，确定退出吗？");
    // "updateSaleBillView" while the bill may not go: the body stays, and
    // the change waits (bodyPending) until the payment is resolved.
    static inline const QString kBodyKept =
        QStringLiteral("有未完成的支付，销售界面暂不更新，支付处理完成后将自动更新");
    static inline const QString kBodyApplied = QStringLiteral("销售界面已更新");
    // How often a change kept back looks whether it may be made now.
    static constexpr int kPendingBodyRetryMs = 1000;

    // A change of the body kept back while the bill had a payment in flight:
    // it is made, without a question, once the home is on top (no dialog,
    // no page over it), the bill on the screen has no lines and none of its
    // payments is open any more (the record of payments in flight, read
    // quietly).
    bool bodyPending() const { return bodyPending_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hasUnsettledLines() const;
    QCoro::Task<void> askLeave();
    void leave();
    void rebuildAppBar();
    void rebuildBody();
    // "updateSaleBillView": the bar at once, the body once its bill may go.
    QCoro::Task<void> replaceBody();
    QCoro::Task<bool> bodyBillMayGo();
    // The pending change, when the screen is free for it.
    void retryPendingBody();
    bool bodyFreeForChange();
    void placeDrawer();
    static HomeFrame*& currentHome();

    long long billPageType_ = 0;
    bool hasNewVersion_ = false;
    BackPressRule back_;
    HomeAppBar* appBar_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<HomeMenuDrawer> drawer_;
    QPointer<QWidget> scrim_;
    int subscription_ = 0;
    bool askingLeave_ = false;
    bool replacing_ = false;
    bool replaceAgain_ = false;
    bool bodyPending_ = false;
    QTimer* pendingBody_ = nullptr;
};

} // namespace shell
