#pragma once

#include "core/Decimal.h"
#include "devices/PrintDataDto.h"
#include "devices/receipt/SlipSources.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace devices {

// One payment row of the shift paid through an account outside cash, scan to
// pay, bank transfer and stored value.
struct ShiftAccountRow {
    std::optional<QString> atypeId;
    std::optional<QString> atypeFullname;
    std::optional<QString> total; // a decimal text
};

// One line of the slip's takings by account.
struct ShiftAccountTotal {
    QString atypeFullname;
    core::Decimal total;
};

// The statistics of one shift as the handover screen has them.
struct ShiftSlipData {
    // Bill counts; none counts as 0.
    std::optional<core::Decimal> shopOrderCount;
    std::optional<core::Decimal> returnOrderCount;
    std::optional<core::Decimal> exchangeOrderCount;
    // Takings by kind of payment.
    core::Decimal cashTotal;     // cash
    core::Decimal payTotal;      // scan to pay
    core::Decimal transferTotal; // bank transfer
    core::Decimal storedTotal;   // stored value
    core::Decimal otherTotal;    // every other kind
    std::vector<ShiftAccountRow> otherAccountList;
    // The cash box.
    core::Decimal recAmount;
    core::Decimal depositAmount;
    core::Decimal takeoutAmount;
    core::Decimal returnBoxAmount;
    std::optional<QString> changeTime; // the handover time; none: the time of printing

    // The shift's takings: the five totals above.
    core::Decimal saleAmount() const;
};

// The shift handover slip: who handed over when, the bill counts, the takings
// by kind of payment and by account, and the cash box. It is fixed: no print
// field switches apply.
class ShiftSlip {
public:
    // Prints one slip; the handover sequence and the dialog after it start it
    // and need not wait. False when nothing was printed (no printer usable,
    // the context went away meanwhile, or a failed send, which the send has
    // reported).
    static QCoro::Task<bool> printShiftChanges(QObject* context, ShiftSlipData data,
                                               SlipPrinter printer = SlipPrinter::fromTill());

    // The items: top, body, foot.
    static std::vector<PrintDataDto> _buildShiftChangesData(const ShiftSlipData& data, const SlipSources& sources);
    static std::vector<PrintDataDto> _buildTopPrintData(const ShiftSlipData& data, const SlipSources& sources);
    static std::vector<PrintDataDto> getAtypeData(const ShiftSlipData& data);
    static std::vector<PrintDataDto> _buildFootPrintData(const SlipSources& sources);

    // One total per account, in the order the accounts first occur; rows
    // without an account are left out. The running sum of each account is
    // held at the company's places for totals; a total that is no number
    // counts as 0.
    static std::vector<ShiftAccountTotal> getAccountBalanceItemList(const std::vector<ShiftAccountRow>& rows);

    // An amount as the slip prints it: without needless zeros but with at
    // least one decimal place (12 -> "12.0", 12.50 -> "12.5").
    static QString amountText(const core::Decimal& amount);
};

} // namespace devices
