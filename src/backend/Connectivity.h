#pragma once

#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QNetworkInformation>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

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
//
// A desktop reports more than "up" and "down": "Local" and "Site" mean a
// network without the internet. The till needs its back end, so these count
// as a network only when the login centre itself is on the local network
// (the simulator on the loopback, a server on a private address); otherwise
// they count as no network, and the cashier is offered offline work instead
// of being told that the network is back.
class SystemConnectivity : public Connectivity {
    Q_OBJECT
public:
    SystemConnectivity();
    State state() const override;
    QString stateName() const;

    // The state a reported reachability stands for, with the back end at
    // `serverHost` (the login centre's host).
    static State stateFor(QNetworkInformation::Reachability reachability, const QString& serverHost);
    // A host reached without the internet: "localhost", a loopback, private
    // (10/8, 172.16/12, 192.168/16, fc00::/7) or link-local address. A name
    // other than "localhost" is not looked up and counts as outside.
    static bool isLocalNetworkHost(const QString& host);
    // The login centre's host, from the installation setting.
    static QString serverHost();

    // What the platform reported: remembered and, when it changes the state
    // (or the medium while online), told through `changed`. A move between
    // reachabilities that stand for the same state is not a change.
    void report(QNetworkInformation::Reachability reachability, const QString& mediumName);

private:
    bool available_ = false;
    QNetworkInformation::Reachability reachability_ = QNetworkInformation::Reachability::Unknown;
    QString medium_;
    State last_ = State::Unknown;
};

// A network switch by hand, for a machine whose platform cannot tell the
// network (no NetworkManager: a container, a virtual display): the state is
// what one file says. "offline" (blanks and case aside) is no network;
// anything else, an empty file or no file at all is a network. The file and
// its folder are watched, so a write in place, a replacement by rename and
// a removal are all seen; a change of the state is reported as the platform
// would report it. What the file says when it is first read is the state,
// not a change: nothing could hear a report made while it is being made
// (ConnectTool tells that first state).
class SwitchFileConnectivity : public Connectivity {
    Q_OBJECT
public:
    explicit SwitchFileConnectivity(QString path);
    State state() const override { return last_; }
    const QString& path() const { return path_; }

    // The state a switch file's content stands for.
    static State stateOf(const QByteArray& content);

private:
    void reread(bool report = true);

    QString path_;
    QFileSystemWatcher watcher_;
    State last_ = State::Online;
};

// The environment variable naming the switch file. Where it is set (not
// empty), the till's network is that switch instead of the platform's.
inline constexpr const char* kNetworkSwitchVariable = "TILL_NETWORK_SWITCH";

// The connectivity the till uses when nothing else is installed: the switch
// file the environment names, else SystemConnectivity.
std::unique_ptr<Connectivity> makeConnectivityFromEnvironment();

// The connectivity the HTTP client and the offline switch ask. Defaults to
// makeConnectivityFromEnvironment() (made at the first call); tests install
// a double. Not owned; null restores the default. Either way, what the
// cashier was told of the network is forgotten (ConnectTool).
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
//
// The till starts as if it had a network (online mode). A till that starts
// without one has seen no change, yet is as far from that as after a loss:
// the first screen that can ask (the login screen before an automatic
// login, else the home screen as it subscribes) offers offline work once,
// as a change to no network would.
class ConnectTool {
public:
    // Replaces the previous subscription. It ends with `context` (the home
    // screen): changes after logout, when that screen is gone, are ignored.
    // When there is no network now and nobody has offered offline work for
    // it yet (takeUntoldNoNetwork), it is offered at once.
    static void addConnectListen(QObject* context, OfflineDialogs* dialogs);
    static void removeConnectListen();
    static bool listening();

    // True, once, when there is no network now, the till is not offline, and
    // the cashier has not been offered offline work for it: the caller
    // offers it. Marks it offered.
    static bool takeUntoldNoNetwork();
    // Forgets what was offered: the next no network is told again.
    static void forgetTold();

private:
    static QMetaObject::Connection& subscription();
};

} // namespace backend
