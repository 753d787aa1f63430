#include "backend/OfflineMode.h"

namespace backend {

namespace {
bool g_offline = false;
}

bool OfflineMode::isOffline() { return g_offline; }

void OfflineMode::setOffline(bool offline) { g_offline = offline; }

} // namespace backend
