#include "backend/Connectivity.h"

#include <QNetworkInformation>

namespace backend {

SystemConnectivity::SystemConnectivity()
{
    available_ = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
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

} // namespace backend
