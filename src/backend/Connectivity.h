#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

namespace backend {

// What the platform says about the network. Only a known "none" changes how
// a failed request is reported (as "no network connection"); requests are
// sent whatever it says. `changed` follows every change the platform
// reports, with the name of the new state for the log ("none", "wifi",
// "ethernet", ...): a move from Wi-Fi to Ethernet is a change too.
class Connectivity : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, Online, None };
    ~Connectivity() override = default;
    virtual State state() const = 0;

signals:
    void changed(backend::Connectivity::State state, const QString& name);
};

// Qt's network information, where the platform has a backend for it; Unknown
// (and no changes) where it has none.
class SystemConnectivity : public Connectivity {
    Q_OBJECT
public:
    SystemConnectivity();
    State state() const override;
    QString stateName() const;

private:
    bool available_ = false;
};

// The connectivity the HTTP client and the offline switch ask. Defaults to
// SystemConnectivity; tests install a double. Not owned; null restores the
// default.
void setConnectivity(Connectivity* connectivity);
Connectivity& connectivity();

// What the offline switch shows; the widgets implement it. Each dialog runs
// its callback after it has closed.
class OfflineDialogs {
public:
    virtual ~OfflineDialogs() = default;
    // "无网络连接，是否使用离线收银" with "确定" and "取消".
    virtual void showOfflineDialog(QObject* context, std::function<void()> onCancel, std::function<void()> onSubmit) = 0;
    // "网络已恢复…" with "确定".
    virtual void showOnlineBillDialog(QObject* context, std::function<void()> onSubmit) = 0;
};

// The one subscription to connectivity changes that offers the offline
// switch: no network offers offline work ("确定" on, "取消" off); any other
// known state tells that the network is back ("确定" off). Until the cashier
// confirms, the mode stays as it is. A state the platform cannot tell
// (Unknown) offers nothing.
class ConnectTool {
public:
    // Replaces the previous subscription. It ends with `context` (the home
    // screen): changes after logout, when that screen is gone, are ignored.
    static void addConnectListen(QObject* context, OfflineDialogs* dialogs);
    static void removeConnectListen();
    static bool listening();

private:
    static QMetaObject::Connection& subscription();
};

} // namespace backend
