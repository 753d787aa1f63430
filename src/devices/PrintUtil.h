#pragma once

#include "devices/PrintConfigDto.h"
#include "devices/PrintDataDto.h"

#include <QObject>
#include <QCoro/QCoroTask>
#include <vector>

namespace devices {

// Renders one job and sends it to the printer chosen in the till settings.
// Callers need not wait. Completes with true only when the printer took the
// bytes; every failure (no printer stored, a render error, a refused or
// failed send) completes with false, and the render and send failures show
// "打印失败…" for the context when it is still there.
QCoro::Task<bool> startPrint(const QObject* context, std::vector<PrintDataDto> items, PrintConfigDto config);

// Sends the drawer pulse to the chosen receipt printer. Completes with
// whether it was sent.
QCoro::Task<bool> startOpenCashBox(const QObject* context);

} // namespace devices
