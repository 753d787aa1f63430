#pragma once

#include "devices/PrintConfigDto.h"
#include "devices/PrintDataDto.h"
#include "settings/StoreInfo.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

namespace devices {

// What the fixed slips (shift handover, member recharge) read of the till.
// fromTill() takes it from the preference store; tests fix it.
struct SlipSources {
    std::optional<settings::StoreInfo> store; // none when no store is saved
    bool paper80mm = false;                   // else 58 mm
    QString userName;                         // the login user's `user`
    QString cashierName;                      // the chosen cash register
    long long loginTimeMs = 0;                // the shift start
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    static SlipSources fromTill();

    // The store name as the slips' first line: middle size, centred, bold,
    // 46 characters wide on 80 mm paper and 30 on 58 mm.
    PrintDataDto storeNameItem() const;
};

// How a slip reaches the printer; tests replace single members.
struct SlipPrinter {
    // The job settings, or none (the cashier has been told why).
    std::function<QCoro::Task<std::optional<PrintConfigDto>>(QObject* context)> prepare;
    // True when the printer took the slip.
    std::function<QCoro::Task<bool>(QObject* context, std::vector<PrintDataDto> items, PrintConfigDto config)> send;
    std::function<SlipSources()> sources;

    static SlipPrinter fromTill();

    // Prepares the printer, builds the items and sends them once. False, with
    // nothing sent, when no printer is usable or the context went away while
    // the printer was prepared.
    QCoro::Task<bool> print(QObject* context, std::function<std::vector<PrintDataDto>(const SlipSources&)> build) const;
};

} // namespace devices
