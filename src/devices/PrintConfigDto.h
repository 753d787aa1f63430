#pragma once

#include "core/Json.h"

#include <QString>

namespace devices {

// The settings of one print job. Copies are separate jobs, so printCount
// stays 1.
struct PrintConfigDto {
    QString address;                         // the Android Bluetooth printer's address, else ""
    QString pageSize = QStringLiteral("58mm"); // "58mm" or "80mm"
    bool isPagerCut = false;
    int printCount = 1;

    core::Json toJson() const; // "address", "pageSize", "isPagerCut", "printCount"
    static PrintConfigDto fromMap(const core::Json& map);
};

} // namespace devices
