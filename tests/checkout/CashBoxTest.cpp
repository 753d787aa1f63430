// The cash-drawer record of a checked-out bill: the cash kept after change,
// exact; its kind by bill; and no record while an owner id is missing.
#include "checkout/CashBox.h"

#include <gtest/gtest.h>

using checkout::CashBox;
using checkout::CashBoxOwner;
using core::Decimal;
using model::BillType;

namespace {
// All three ids are filled here, so a missing record in the tests that use this owner can't be
// blamed on them. The last test builds its own owners, each with one id blank.
const CashBoxOwner owner{"R1", "E1", "O1"};
Decimal cashDec(const char* t) { return Decimal::parseOr0(t); }
} // namespace

TEST(CashBox, TheCashKeptAfterChangeInWireOrder)
{
    // The amount is the first argument less the second: 100 - 13.5 = 86.5.
    const auto r = CashBox::forBill(cashDec("100"), cashDec("13.5"), BillType::SaleBill, cashDec("86.5"), owner);
    ASSERT_TRUE(r);
    // Comparing the dumped text pins the order of the keys and the amount as a JSON number, not a
    // string.
    EXPECT_EQ(r->toJson().dump(),
              R"({"amount":86.5,"paymentType":2,"cashierId":"R1","etypeId":"E1","otypeId":"O1"})");
}

TEST(CashBox, AmountsAreSubtractedExactly)
{
    // As binary floating point 0.3 - 0.1 is 0.19999999999999998.
    const auto r = CashBox::forBill(cashDec("0.3"), cashDec("0.1"), BillType::SaleBill, cashDec("0.2"), owner);
    ASSERT_TRUE(r);
    // The comparison has to stay exact. EXPECT_DOUBLE_EQ allows a few units in the last place and
    // would also accept 0.19999999999999998.
    EXPECT_EQ(r->amount, 0.2);
}

TEST(CashBox, KindByBill)
{
    struct Case {
        BillType type;
        const char* billTotal;
        long long kind;
    };
    // An exchange follows the sign of its total: -5 gives kind 3 like a return, while 0 and 5 give
    // kind 2 like a sale.
    for (const auto& c : std::vector<Case>{{BillType::SaleBill, "10", 2},
                                           {BillType::SaleBackBill, "10", 3},
                                           {BillType::SaleChangeBill, "0", 2},
                                           {BillType::SaleChangeBill, "5", 2},
                                           {BillType::SaleChangeBill, "-5", 3}}) {
        SCOPED_TRACE(c.billTotal);
        EXPECT_EQ(CashBox::paymentTypeFor(c.type, cashDec(c.billTotal)), c.kind);
    }
}

TEST(CashBox, NoRecordWhileAnIdIsMissing)
{
    for (const CashBoxOwner& o : {CashBoxOwner{"", "E1", "O1"}, CashBoxOwner{"R1", "", "O1"}, CashBoxOwner{"R1", "E1", ""}})
        EXPECT_FALSE(CashBox::forBill(cashDec("10"), cashDec("0"), BillType::SaleBill, cashDec("10"), o));
}
