#pragma once

#include "backend/RequestError.h"
#include "core/Decimal.h"
#include "core/Json.h"
#include "devices/PrintConfigDto.h"
#include "devices/receipt/ReceiptLayout.h"
#include "model/enums/BillEnums.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

namespace devices {

// The print jobs of goods bills: a sale, return or exchange right after its
// save (or as a preview of the bill under work), the last bill again, and a
// bill from the bill query. One job per copy; callers start a job and need
// not wait for it. A job reports its own send failures; it ends silently when
// no printer is usable (after the preparation's message) or when the calling
// screen goes away.
class BillPrintJob {
public:
    // What a job uses of the till; tests replace single members.
    struct Services {
        std::function<QCoro::Task<std::optional<PrintConfigDto>>(QObject* context)> prepare;
        // True when the printer took the copy.
        std::function<QCoro::Task<bool>(QObject* context, PrintItems items, PrintConfigDto config)> send;
        // The member's points and balance for a saved bill.
        std::function<QCoro::Task<backend::Result<core::Json>>(QObject* context, QString vchcode, QString vipId)>
            memberFigures;
        std::function<QCoro::Task<void>(QObject* context, QString vchcode, QString vchtype, long long copies)>
            writePrintCount;
        std::function<QCoro::Task<std::optional<model::GoodsBillDto>>(QObject* context, QString vchcode)> loadSaleBill;
        std::function<ReceiptSources()> sources;
        std::function<long long()> paperCount;
        // The pause before the member's figures are asked, so that the back
        // end has booked the bill's points.
        std::chrono::milliseconds memberDelay{1000};

        static Services fromTill();
    };

    struct Options {
        core::Decimal storedValue;     // paid from the member's stored value
        core::Decimal giveStoredValue; // paid from the gift stored value
        core::Decimal vipStore;        // the member's balance before the bill
        std::optional<long long> printCount; // copies; the till's paper count when none
        bool preview = false;
    };

    // The checkout's entry after a save (and the sale screens' preview):
    // puts the member's balance after the bill on it and prints. A bill
    // without key prints only as a preview.
    static QCoro::Task<void> printBillImmediately(QObject* context, model::BillType kind, model::GoodsBillDto bill,
                                                  Options options, Services services = Services::fromTill());

    // The copies of one bill. The back end's print count is raised once, by
    // the copies the printer took, after they were sent. Gives the bill's
    // print count after the copies (each copy the printer took, not a
    // preview, adds one; a refused copy's number comes again).
    static QCoro::Task<long long> _printBill(QObject* context, model::GoodsBillDto bill,
                                             std::optional<long long> copies, bool preview,
                                             Services services = Services::fromTill());

    // Loads a sale bill and prints one copy.
    static QCoro::Task<void> printBillByVchcode(QObject* context, QString vchcode,
                                                Services services = Services::fromTill());

    // The last bill saved at this till ("打印上单"): false, and nothing is
    // printed, when there is none (the screen says "不存在上单").
    static QCoro::Task<bool> printLastBill(QObject* context, Services services = Services::fromTill());

    // One copy of a shown bill, counted as a print. Gives the bill's print
    // count after it: the screen keeps it, so the next copy of the same bill
    // carries the next number.
    static QCoro::Task<long long> patchworkPrintBill(QObject* context, model::GoodsBillDto bill,
                                                     Services services = Services::fromTill());

    // The member's balance after the bill: the amounts paid from stored value
    // leave it on a sale (and an exchange the member pays for) and come back
    // on a return (and an exchange that pays out).
    static core::Decimal balanceAfter(model::BillType kind, const core::Decimal& billTotal, const Options& options);
};

} // namespace devices
