#pragma once

namespace backend {

// Whether the till works offline (false at start; the login screen's switch
// sets it). While it is on, the request entry sends nothing.
class OfflineMode {
public:
    static bool isOffline();
    static void setOffline(bool offline);
};

// The notice shown when a call is refused offline.
inline constexpr const char* kOfflineMessage = "离线模式只能使用基础开单功能";

} // namespace backend
