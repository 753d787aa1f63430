#pragma once

#include "checkout/ShiftRecords.h"
#include "checkout/ShiftRules.h"
#include "core/Alive.h"
#include "settings/PermissionDto.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>
#include <functional>

class QWidget;

namespace checkout {

// What the handover does outside its own rules: the devices, the back-end
// login record, the dialog after the handover and the way to the login
// screen. The defaults are the till's own; tests put doubles in.
struct ShiftHandoverServices {
    // Prints the slip; the handover does not wait for it.
    std::function<void(QObject* context, devices::ShiftSlipData)> printSlip;
    // Marks the login record as ended; awaited before the drawer opens.
    std::function<QCoro::Task<void>(QObject* context)> updateLoginRecord;
    // Opens the cash drawer; not awaited.
    std::function<void(QObject* context)> openDrawer;
    // The dialog after the handover ("交接班已完成"): completes when the
    // cashier leaves it (every way out logs out). `reprint` prints the slip
    // again; `canReprint` enables it.
    std::function<QCoro::Task<void>(QObject* context, std::function<void()> reprint, bool canReprint)> showDone;
    // The logout: blank the saved secrets, then the clean-up of the login's
    // working data, then the preference backup (not awaited).
    std::function<QCoro::Task<void>()> logout;
    // Replaces every screen by the login screen.
    std::function<void(QObject* context)> showLogin;

    static ShiftHandoverServices standard();
};

// The handover screen's state without widgets: it loads the shift's
// statistics and bill rows, recomputes them, and runs the handover.
class ShiftHandover : public QObject {
    Q_OBJECT
public:
    // `context` is the screen (its messages go with it); `now` the clock.
    ShiftHandover(QObject* context, ShiftHandoverServices services = ShiftHandoverServices::standard(),
                  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); },
                  QObject* parent = nullptr);

    // The login screen the shell shows after a handover (replacing every
    // screen). Without one the request entry's login screen is used.
    static void setLoginScreenOpener(std::function<void(QWidget* from)> opener);
    static void showLoginScreen(QObject* context);

    // Statistics first, then the bill rows; a failure stops there and keeps
    // what is shown. Handing over is possible only once both arrived, so a
    // failed load is offered again (loadFailed) rather than leaving the
    // handover out of reach. One load at a time: false while one runs.
    QCoro::Task<bool> load();
    bool loaded() const { return loaded_; }
    bool loading() const { return loading_; }
    bool loadFailed() const { return loadFailed_; }

    // The handover: refused offline and without the right; otherwise the
    // record is stored, the slip printed (when switched on), the login
    // record ended, the drawer opened and, once the dialog is left, the
    // cashier logged out. False when it stopped before the record was stored.
    QCoro::Task<bool> handOver();

    // The print switch: changed only with the right; false when refused.
    QCoro::Task<bool> setPrintOnHandover(bool print);
    bool printOnHandover() const { return print_; }
    // "查看明细": true when the right is there, else a refusal toast.
    bool mayShowDetail() const;

    const ShiftChangesDto& statistics() const { return statistics_; }
    const ShiftAccounts& accounts() const { return accounts_; }
    const ShiftWindow& window() const { return window_; }
    const settings::PermissionDto& permissions() const { return permissions_; }
    void setPermissions(settings::PermissionDto p) { permissions_ = std::move(p); }

    static inline const QString kOffline = QStringLiteral("离线模式下，不支持交接班");
    static inline const QString kNoOutRight = QStringLiteral("没有交接班退出的权限");
    static inline const QString kNoPrintRight = QStringLiteral("没有更改交接班打印的权限");
    static inline const QString kNoDetailRight = QStringLiteral("没有查看明细的权限");

signals:
    void changed();

private:
    void toast(const QString& text) const;

    QPointer<QObject> context_;
    core::Alive screen_; // the screen is still shown (always, without one)
    ShiftHandoverServices services_;
    std::function<QDateTime()> now_;
    ShiftWindow window_;
    ShiftOwner owner_;
    ShiftChangesDto statistics_;
    ShiftAccounts accounts_;
    settings::PermissionDto permissions_;
    bool print_ = false;
    bool loaded_ = false;
    bool loading_ = false;
    bool loadFailed_ = false;
    bool running_ = false;
};

} // namespace checkout
