/*
 * Decides whether the till has a network and offers the cashier the offline switch when that
 * changes. A source, either the platform's network information or a switch file, keeps the last
 * state and emits `changed` when a new report differs. ConnectTool subscribes to the source in
 * use, notes in g_told what the cashier was told, and opens a dialog whose callbacks set
 * OfflineMode. The source has to be installed before addConnectListen: the subscription binds to
 * the object connectivity() returns at that moment and does not follow a later setConnectivity.
 */
#include "backend/Connectivity.h"

#include "backend/OfflineMode.h"
#include "settings/SpTool.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInformation>
#include <QUrl>
#include <QPointer>
#include <QtDebug>

namespace backend {

namespace {

using Reach = QNetworkInformation::Reachability;

// The platform's name of the medium in use ("wifi", "ethernet", ...).
QString connectivityMediumName()
{
    auto* info = QNetworkInformation::instance();
    if (!info)
        return QStringLiteral("other");
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::Cellular:
        return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::WiFi:
        return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QStringLiteral("bluetooth");
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return QStringLiteral("other");
}

bool isPrivateIpv4(quint32 a)
{
    return (a >> 24) == 10 || (a >> 20) == ((172u << 4) | 1u) || (a >> 16) == ((192u << 8) | 168u);
}

} // namespace

SystemConnectivity::SystemConnectivity()
{
    available_ = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    auto* info = available_ ? QNetworkInformation::instance() : nullptr;
    // With no backend the members keep their defaults and nothing is connected, so state() stays
    // Unknown for good.
    if (!info)
        return;
    reachability_ = info->reachability();
    medium_ = connectivityMediumName();
    last_ = state();
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](Reach r) { report(r, connectivityMediumName()); });
    // The medium is read afresh for either signal, so when one of them has already brought the new
    // name, the other finds no difference and emits nothing.
    connect(info, &QNetworkInformation::transportMediumChanged, this,
            [this] { report(reachability_, connectivityMediumName()); });
}

void SystemConnectivity::report(QNetworkInformation::Reachability reachability, const QString& mediumName)
{
    const State before = last_;
    const QString mediumBefore = medium_;
    reachability_ = reachability;
    medium_ = mediumName;
    last_ = state();
    // A medium change while disconnected says nothing new; one while online
    // is a change (Wi-Fi to Ethernet).
    if (last_ != before || (last_ == State::Online && medium_ != mediumBefore))
        emit changed(last_, stateName());
}

Connectivity::State SystemConnectivity::state() const
{
    // The host is asked for at each call and not kept, so this can differ from last_ until the
    // next report.
    return stateFor(reachability_, serverHost());
}

Connectivity::State SystemConnectivity::stateFor(QNetworkInformation::Reachability reachability,
                                                 const QString& serverHost)
{
    switch (reachability) {
    case Reach::Unknown:
        return State::Unknown;
    case Reach::Disconnected:
        return State::None;
    case Reach::Local:
    case Reach::Site:
        return isLocalNetworkHost(serverHost) ? State::Online : State::None;
    case Reach::Online:
        break;
    }
    return State::Online;
}

bool SystemConnectivity::isLocalNetworkHost(const QString& host)
{
    const QString h = host.trimmed().toLower();
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress address(h);
    if (address.isNull())
        return false; // a name: where it points is not known without a look-up
    if (address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast() || address.isSiteLocal())
        return true;
    bool v4 = false;
    const quint32 a = address.toIPv4Address(&v4); // also an IPv4 address mapped into IPv6
    return v4 && isPrivateIpv4(a);
}

QString SystemConnectivity::serverHost()
{
    try {
        return QUrl(settings::SpTool::getLoginCenterUrl()).host();
    } catch (const std::exception& e) {
        qWarning("connectivity: the login centre address cannot be read: %s", e.what());
        // An empty host is no local address, so Local and Site then count as no network.
        return QString();
    }
}

QString SystemConnectivity::stateName() const
{
    switch (state()) {
    case State::None:
        return reachability_ == Reach::Disconnected ? QStringLiteral("none") : QStringLiteral("none (local network only)");
    case State::Unknown:
        return QStringLiteral("unknown");
    case State::Online:
        break;
    }
    return medium_.isEmpty() ? QStringLiteral("other") : medium_;
}

SwitchFileConnectivity::SwitchFileConnectivity(QString path) : path_(std::move(path))
{
    // The folder tells of a file made, renamed over or removed; the file
    // itself of a write in place.
    const QString folder = QFileInfo(path_).absolutePath();
    if (!watcher_.addPath(folder))
        qWarning().noquote() << "connectivity: the network switch's folder cannot be watched:" << folder;
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { reread(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { reread(); });
    // Read without a report, only to set last_; later changes are measured against it.
    reread(false);
    qDebug().noquote() << "connectivity: the network is the switch file" << path_;
}

Connectivity::State SwitchFileConnectivity::stateOf(const QByteArray& content)
{
    // The whole trimmed content must match: " Offline " is no network, "offline now" is a network.
    return content.trimmed().toLower() == "offline" ? State::None : State::Online;
}

void SwitchFileConnectivity::reread(bool report)
{
    QFile file(path_);
    const bool exists = file.exists();
    // A file replaced by rename is a new file: watch it again.
    if (exists && !watcher_.files().contains(path_))
        watcher_.addPath(path_);
    // Stays empty when the file is missing or cannot be opened, which stateOf takes as Online.
    QByteArray content;
    if (exists && file.open(QIODevice::ReadOnly))
        content = file.read(64); // a word is all it holds
    const State before = last_;
    last_ = stateOf(content);
    if (report && last_ != before)
        emit changed(last_, last_ == State::None ? QStringLiteral("none (switch file)") : QStringLiteral("online (switch file)"));
}

std::unique_ptr<Connectivity> makeConnectivityFromEnvironment()
{
    const QString path = qEnvironmentVariable(kNetworkSwitchVariable);
    if (!path.isEmpty())
        return std::make_unique<SwitchFileConnectivity>(path);
    return std::make_unique<SystemConnectivity>();
}

namespace {
Connectivity* g_connectivity = nullptr;
// The state the cashier was last told of (offered offline work for, or told
// that the network is back): a network at start.
Connectivity::State g_told = Connectivity::State::Online;
}

void setConnectivity(Connectivity* c)
{
    g_connectivity = c;
    ConnectTool::forgetTold();
}

Connectivity& connectivity()
{
    if (g_connectivity)
        return *g_connectivity;
    // Made once, on the first call with nothing installed, and kept to the end: a later change of
    // the environment variable has no effect.
    static const std::unique_ptr<Connectivity> fromEnvironment = makeConnectivityFromEnvironment();
    return *fromEnvironment;
}

QMetaObject::Connection& ConnectTool::subscription()
{
    static QMetaObject::Connection connection;
    return connection;
}

void ConnectTool::addConnectListen(QObject* context, OfflineDialogs* dialogs)
{
    // Runs before the null check, so a null context or dialogs just ends the old subscription.
    // `dialogs` is held as a plain pointer and must outlive the new one.
    removeConnectListen();
    if (!context || !dialogs)
        return;
    const QPointer<QObject> screen(context);
    const auto offerOffline = [dialogs](QObject* on) {
        dialogs->showOfflineDialog(
            on, [] { OfflineMode::setOffline(false); }, [] { OfflineMode::setOffline(true); });
    };
    subscription() = QObject::connect(
        &connectivity(), &Connectivity::changed, context,
        [screen, dialogs, offerOffline](Connectivity::State state, const QString& name) {
            qDebug().noquote() << "connectivity:" << name;
            if (!screen)
                return;
            switch (state) {
            case Connectivity::State::None:
                // Noted before the dialog opens, so takeUntoldNoNetwork answers false while it is
                // up and the offer is not made twice.
                g_told = state;
                offerOffline(screen);
                break;
            case Connectivity::State::Online:
                g_told = state;
                dialogs->showOnlineBillDialog(screen, [] { OfflineMode::setOffline(false); });
                break;
            // g_told is left alone: nothing was shown, so the last thing told still holds.
            case Connectivity::State::Unknown:
                break;
            }
        });
    // No network since before anything listened: offered now, as the change
    // would have been.
    if (takeUntoldNoNetwork()) {
        qDebug().noquote() << "connectivity: none at the start";
        offerOffline(context);
    }
}

bool ConnectTool::takeUntoldNoNetwork()
{
    // g_told turns this into a one-time answer: the first call at no network sets it to None and
    // returns true, the second returns false, until Online is told or forgetTold runs.
    if (connectivity().state() != Connectivity::State::None || g_told == Connectivity::State::None
        || OfflineMode::isOffline())
        return false;
    g_told = Connectivity::State::None;
    return true;
}

void ConnectTool::forgetTold() { g_told = Connectivity::State::Online; }

void ConnectTool::removeConnectListen()
{
    QObject::disconnect(subscription());
    // An empty connection makes listening() false and a further disconnect harmless.
    subscription() = {};
}

bool ConnectTool::listening() { return static_cast<bool>(subscription()); }

} // namespace backend
