#include "backend/Connectivity.h"

#include <QNetworkInformation>

namespace backend {

SystemConnectivity::SystemConnectivity()
{
    available_ = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

bool SystemConnectivity::isOnline() const
{
    if (!available_ || !QNetworkInformation::instance())
        return true;
    const auto r = QNetworkInformation::instance()->reachability();
    // "Unknown" means the platform cannot tell; the request will find out.
    return r != QNetworkInformation::Reachability::Disconnected;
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
