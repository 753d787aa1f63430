/*
 * Keeps the offline switch in one process-wide flag and announces its changes through a single
 * shared object.
 */
#include "backend/OfflineMode.h"

#include "backend/OfflineModeChanges.h"

namespace backend {

namespace {
bool g_offline = false;
}

bool OfflineMode::isOffline() { return g_offline; }

void OfflineMode::setOffline(bool offline)
{
    if (g_offline == offline)
        return;
    // Set before the signal, so a directly connected slot that asks isOffline gets the new value.
    g_offline = offline;
    emit OfflineModeChanges::instance().changed(offline);
}

OfflineModeChanges& OfflineModeChanges::instance()
{
    static OfflineModeChanges changes;
    return changes;
}

} // namespace backend
