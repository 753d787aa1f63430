#pragma once

#include "core/Decimal.h"
#include "core/JsonFwd.h"

#include <QString>
#include <optional>
#include <vector>

namespace checkout {

// The total of one account (or of one payment way) in a shift's statistics.
// Its name key is spelt "atypeFullName", unlike the account line's.
struct AtypeModel {
    QString atypeFullName;
    QString atypeId;
    core::Decimal total;

    // Null or no object gives two empty texts and 0.
    static AtypeModel fromJson(const core::Json& map);
    core::Json toJson() const;
};

// One account line of the shift: a payment row of a bill as the handover
// screen lists it and the slip groups it. The total is a text as given.
struct AccountBalanceItem {
    std::optional<QString> billNumber;
    std::optional<QString> atypeFullname;
    std::optional<QString> total;
    std::optional<QString> atypeId;
};

// One payment row of a bill of the shift; a bill paid on two accounts gives
// two rows with one bill number.
struct ShiftChangesNewDto {
    std::optional<QString> billNumber;
    std::optional<long long> vchtype; // 2000 sale, 2100 return, 2200 exchange
    std::optional<QString> payFullName;
    std::optional<QString> atypeId;
    std::optional<long long> payMethod;
    std::optional<long long> paywayType; // 0 cash, 1 bank, 2 scan pay, 3 stored value, else other
    std::optional<QString> total;        // this payment, decimal text
    std::optional<QString> billTotal;    // the whole bill, decimal text
    std::optional<long long> payState;   // 0 unpaid, 1 paid

    // Throws core::JsonReadError for a row that is no object or holds a
    // value of another type.
    static ShiftChangesNewDto fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The statistics of one shift: the back end's counts and drawer amounts,
// then what the handover screen recomputes from the bill rows.
struct ShiftChangesDto {
    core::Decimal shopOrderCount;
    // The unpaid counts are only ever the recomputation's: the reply's paid
    // counts are never taken for them, so a handover before the bill rows
    // arrived does not report paid bills as unpaid.
    core::Decimal shopUnPayOrderCount;
    core::Decimal returnOrderCount;
    core::Decimal exchangeOrderCount;
    core::Decimal exchangeUnPayOrderCount;
    core::Decimal depositAmount;
    core::Decimal cashboxTakeout; // always 0 or more
    core::Decimal recAmount;
    core::Decimal returnBoxAmount;
    std::optional<core::Decimal> saleOutAmount;
    std::optional<core::Decimal> saleRefundAmount;
    std::optional<core::Decimal> unPayAmount;
    std::vector<AtypeModel> multiAtype;
    std::vector<AccountBalanceItem> otherAccountList;
    AtypeModel payAtype;      // scan pay
    AtypeModel cashAtype;     // cash
    AtypeModel transferAtype; // bank payment
    AtypeModel storedAtype;   // stored value
    AtypeModel otherAtype;    // every other way
    QString changeTime;

    // Null gives the empty record. Amounts are numbers or numeric texts; a
    // missing one is 0. "takeoutAmount" is kept as its absolute value.
    static ShiftChangesDto fromJson(const core::Json* data);

    // The takings: the five way totals added exactly.
    core::Decimal saleAmount() const;
    // What the drawer should hold: received + deposited - taken out -
    // |paid out for refunds|.
    core::Decimal drawerBalance() const;
    // Paid bills: shop + return + exchange counts, each cut to a whole number.
    long long paidBillCount() const;
};

// The handover record sent to and stored by the back end, 18 keys in order.
struct ShiftChangesRequset {
    std::optional<QString> otypeId;
    std::optional<QString> cashierId;
    std::optional<QString> startTime;
    std::optional<QString> changeTime;
    std::optional<QString> endTime;
    core::Decimal totalAmount;
    core::Decimal cashAmount;
    core::Decimal payAmount;
    core::Decimal transferAmount;
    core::Decimal storedAmount;
    core::Decimal cashboxDeposit;
    core::Decimal cashboxTakeout; // always 0 or more
    core::Decimal returnAmount;
    long long saleTotal = 0;
    core::Decimal returnTotal;
    long long unPayTotal = 0;
    core::Decimal unPayAmount;
    core::Decimal otherThridAmount; // the wire's spelling

    // Also reads the stored record of the reply; "cashboxTakeout" is taken
    // as its absolute value. Throws core::JsonReadError on a value of
    // another type.
    static ShiftChangesRequset fromJson(const core::Json& map);
    core::Json toJson() const;
};

// One row of the shift's goods sales report. The rate is kept as a
// percentage (the wire's 0.125 is 12.5).
struct ShiftChangesSaleRecord {
    QString fullname;
    QString usercode;
    QString propNames;
    QString fullbarcode;
    core::Decimal saleNum;
    core::Decimal saleTotal;
    core::Decimal returnNum;
    core::Decimal returnTotal;
    core::Decimal actualSaleNum;
    core::Decimal actualSaleTotal;
    core::Decimal returnRate;

    // Strict: every number must be a JSON number; a missing one or one of
    // another type throws core::JsonReadError. Null gives an empty row.
    static ShiftChangesSaleRecord fromJson(const core::Json& map);
};

} // namespace checkout
