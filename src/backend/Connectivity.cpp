#include "backend/Connectivity.h"

#include "backend/OfflineMode.h"

#include <QNetworkInformation>
#include <QPointer>
#include <QtDebug>

namespace backend {

SystemConnectivity::SystemConnectivity()
{
    available_ = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    auto* info = available_ ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return;
    const auto report = [this] { emit changed(state(), stateName()); };
    connect(info, &QNetworkInformation::reachabilityChanged, this, report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this, report] {
        // A medium change while disconnected says nothing new.
        if (state() == State::Online)
            report();
    });
}

Connectivity::State SystemConnectivity::state() const
{
    if (!available_ || !QNetworkInformation::instance())
        return State::Unknown;
    switch (QNetworkInformation::instance()->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return State::None;
    case QNetworkInformation::Reachability::Unknown:
        return State::Unknown;
    default:
        return State::Online;
    }
}

QString SystemConnectivity::stateName() const
{
    switch (state()) {
    case State::None:
        return QStringLiteral("none");
    case State::Unknown:
        return QStringLiteral("unknown");
    case State::Online:
        break;
    }
    switch (QNetworkInformation::instance()->transportMedium()) {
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

namespace {
Connectivity* g_connectivity = nullptr;
}

void setConnectivity(Connectivity* c) { g_connectivity = c; }

Connectivity& connectivity()
{
    if (g_connectivity)
        return *g_connectivity;
    static SystemConnectivity system;
    return system;
}

QMetaObject::Connection& ConnectTool::subscription()
{
    static QMetaObject::Connection connection;
    return connection;
}

void ConnectTool::addConnectListen(QObject* context, OfflineDialogs* dialogs)
{
    removeConnectListen();
    if (!context || !dialogs)
        return;
    const QPointer<QObject> screen(context);
    subscription() = QObject::connect(
        &connectivity(), &Connectivity::changed, context, [screen, dialogs](Connectivity::State state, const QString& name) {
            qDebug().noquote() << "connectivity:" << name;
            if (!screen)
                return;
            switch (state) {
            case Connectivity::State::None:
                dialogs->showOfflineDialog(
                    screen, [] { OfflineMode::setOffline(false); }, [] { OfflineMode::setOffline(true); });
                break;
            case Connectivity::State::Online:
                dialogs->showOnlineBillDialog(screen, [] { OfflineMode::setOffline(false); });
                break;
            case Connectivity::State::Unknown:
                break;
            }
        });
}

void ConnectTool::removeConnectListen()
{
    QObject::disconnect(subscription());
    subscription() = {};
}

bool ConnectTool::listening() { return static_cast<bool>(subscription()); }

} // namespace backend
