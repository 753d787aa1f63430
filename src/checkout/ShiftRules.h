#pragma once

#include "checkout/ShiftRecords.h"
#include "core/JsonFwd.h"
#include "devices/receipt/ShiftSlip.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace checkout {

// The shift the handover covers: from the shift start to an hour after now,
// both local "yyyy-MM-dd HH:mm:ss". The hour makes bills saved while the
// screen is open count too.
struct ShiftWindow {
    QString startTime;
    QString endTime;

    static ShiftWindow of(const QDateTime& shiftStart, const QDateTime& now);
};

// Who the shift belongs to: the store, the cash register and the employee.
struct ShiftOwner {
    QString otypeId;
    QString cashierId;
    QString employeeId;

    // The saved store, cash register and login user.
    static ShiftOwner current();
};

// The bodies of the shift calls, keys in the order the back end reads them.
struct ShiftBodies {
    static core::Json statistics(const ShiftWindow& w, const ShiftOwner& o);
    // The bill kinds are asked as [2100, 2000, 2200].
    static core::Json billList(const ShiftWindow& w, const ShiftOwner& o);
    static core::Json saleRecord(const ShiftWindow& w, const ShiftOwner& o);
};

// What the recomputation leaves beside the statistics.
struct ShiftAccounts {
    // One line per paid payment row (and per return row that is not unpaid).
    std::vector<AccountBalanceItem> paidLines;
    // The paid lines that name an account: the sales pie and the receipts.
    std::vector<AccountBalanceItem> linesWithAccount;
};

// One group of a pie with its legend row.
struct PieSlice {
    QString title;
    core::Decimal value;
    QColor colour;
};

// One ring section as drawn.
struct RingSection {
    core::Decimal value;
    QColor colour;
};

class ShiftRules {
public:
    // Recounts and resums the statistics from the bill rows (one row per
    // payment): counts per bill, sums per payment, by kind, pay state and
    // way. The other-account list and the paid lines start empty each time.
    static ShiftAccounts recompute(ShiftChangesDto& statistics, const std::vector<ShiftChangesNewDto>& rows);

    // The sales pie: the lines grouped by account in the order of first
    // occurrence, each group's running sum held at the company's places for
    // totals. Groups past the palette take `randomColour`.
    static std::vector<PieSlice> salesPie(const std::vector<AccountBalanceItem>& linesWithAccount,
                                          const std::function<QColor()>& randomColour = &ShiftRules::randomColour);
    static const std::vector<QColor>& palette();
    static QColor randomColour();

    // The bill-count and drawer pies of the screen.
    static std::vector<PieSlice> billCountPie(const ShiftChangesDto& s);
    static std::vector<PieSlice> drawerPie(const ShiftChangesDto& s);

    // The ring of a pie: one grey section when the values add up to 0,
    // else one section per slice.
    static std::vector<RingSection> ring(const std::vector<PieSlice>& slices);
    static inline const QColor kEmptyRing = QColor(0xE5, 0xE5, 0xE5);
    // The text in the middle of a ring: the given total, else the sum of
    // the slices, at the company's places for totals.
    static QString centreText(const std::vector<PieSlice>& slices, const std::optional<core::Decimal>& total = {});

    // The handover record of the statistics.
    static ShiftChangesRequset handoverRecord(const ShiftChangesDto& s, const ShiftOwner& owner,
                                              const QString& startTime, const QString& changeTime);

    // The slip's view of the statistics.
    static devices::ShiftSlipData slipData(const ShiftChangesDto& s);

    // A receipt line's amount in the receipts dialog: "0.0" when absent, else
    // the decimal without needless zeros but with one place at least.
    static QString receiptAmount(const std::optional<QString>& total);
    // A number's plain text: at least one decimal place ("2.0", "2.5").
    static QString plainText(const core::Decimal& v);
};

} // namespace checkout
