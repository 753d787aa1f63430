// The shift handover's rules without the back end: the recomputation of the
// statistics from payment rows, the pies, the handover record and the goods
// sales report.
#include "checkout/ShiftRules.h"
#include "checkout/ShiftSaleReport.h"
#include "core/Json.h"
#include "pricing/DecimalDisplayHelper.h"
#include "settings/SystemConfigDto.h"
#include "JsonKeys.h"

#include <gtest/gtest.h>

using checkout::AccountBalanceItem;
using checkout::ShiftChangesDto;
using checkout::ShiftChangesNewDto;
using checkout::ShiftChangesSaleRecord;
using checkout::ShiftRules;
using checkout::ShiftSaleReport;
using core::Decimal;
using core::Json;

namespace {

// Checks the shift's arithmetic on hand-built rows, with no simulator. Payment rows go through
// recompute(), which refills the sums and counts of the statistics and returns the account lines
// that the sales pie is drawn from; the handover record and the drawer figures are then read from
// those same statistics. The report tests follow rows from JSON to cell texts, through sorting and
// the totals. Expected values are small enough to add up by hand, and the tests that set the
// static decimal configuration reset it at their end.
Decimal shiftDec(const char* t) { return Decimal::parseOr0(t); }

// Builds one payment line of a bill. kind is 2000 for a sale, 2100 for a return and 2200 for an
// exchange; way picks the sum it goes to, with 0 for cash; state is 1 when paid and 0 when unpaid.
// A null atypeId makes a line without an account. The sign of billTotal matters for exchanges,
// where a negative one means money goes back to the customer.
ShiftChangesNewDto payment(const char* bill, long long kind, long long way, const char* total, long long state,
                           std::optional<QString> atypeId = QStringLiteral("A1"), const char* billTotal = "100")
{
    ShiftChangesNewDto r;
    r.billNumber = QString::fromUtf8(bill);
    r.vchtype = kind;
    // Reads atypeId, so it has to stay above the line that moves it away.
    r.payFullName = QStringLiteral("账户") + atypeId.value_or(QString());
    r.atypeId = std::move(atypeId);
    r.paywayType = way;
    r.total = QString::fromUtf8(total);
    r.billTotal = QString::fromUtf8(billTotal);
    r.payState = state;
    return r;
}

// The id comes first here but last in the item, whose leading field is a fixed bill number.
AccountBalanceItem accountLine(const char* id, const char* name, const char* total)
{
    return {QStringLiteral("B"), QString::fromUtf8(name), QString::fromUtf8(total), QString::fromUtf8(id)};
}

} // namespace

TEST(ShiftRecompute, ABillOnTwoAccountsIsSummedTwiceAndCountedOnce)
{
    ShiftChangesDto s;
    // Both rows carry bill S1. Their amounts go to two ways and add up to 50, while the bill
    // number is counted once.
    const auto accounts = ShiftRules::recompute(
        s, {payment("S1", 2000, 0, "30", 1, QStringLiteral("CASH")), payment("S1", 2000, 2, "20", 1, QStringLiteral("SCAN"))});
    EXPECT_EQ(s.shopOrderCount, shiftDec("1"));
    EXPECT_EQ(s.cashAtype.total, shiftDec("30"));
    EXPECT_EQ(s.payAtype.total, shiftDec("20"));
    EXPECT_EQ(*s.saleOutAmount, shiftDec("50"));
    EXPECT_EQ(s.saleAmount(), shiftDec("50"));
    EXPECT_EQ(accounts.paidLines.size(), 2u);
    EXPECT_EQ(accounts.linesWithAccount.size(), 2u);
}

TEST(ShiftRecompute, EachKindAndPayState)
{
    // A row and what it must leave behind. The rows use way 0 throughout, so the cash sum shows
    // whether and with which sign an amount was added.
    struct Case {
        const char* what;
        ShiftChangesNewDto row;
        const char* cash;      // the cash way's sum
        const char* saleOut;
        const char* refund;
        const char* unpaid;
        long long shop, shopUnpaid, returns, exchanges, exchangeUnpaid;
        // paidLines takes a payment even without an account; withAccount, which feeds the pie,
        // does not. The first case therefore expects 1 and 0.
        std::size_t paidLines, withAccount;
    };
    // For an exchange the sign of the bill total decides: a payment of 10 on a bill of 10 adds 10
    // to cash and sale-out, while the same 10 on a bill of -10 takes 10 off both. Pay state 2 is
    // handled by kind: a sale is counted but kept out of the sale-out sum, a return is summed as a
    // refund but not counted.
    const std::vector<Case> cases = {
        {"paid sale without account: summed, not counted, not in the pie",
         payment("S", 2000, 0, "10", 1, std::nullopt), "10", "10", "0", "0", 0, 0, 0, 0, 0, 1, 0},
        {"unpaid sale: only the unpaid sum, counted unpaid", payment("S", 2000, 0, "10", 0), "0", "0", "0", "10", 0, 1,
         0, 0, 0, 0, 0},
        {"sale of pay state 2: the way sum only, counted as paid", payment("S", 2000, 0, "10", 2), "10", "0", "0", "0",
         1, 0, 0, 0, 0, 0, 0},
        {"unpaid return: ignored entirely", payment("R", 2100, 0, "10", 0), "0", "0", "0", "0", 0, 0, 0, 0, 0, 0, 0},
        {"paid return", payment("R", 2100, 0, "10", 1), "-10", "0", "10", "0", 0, 0, 1, 0, 0, 1, 1},
        {"return of pay state 2: summed and listed, not counted", payment("R", 2100, 0, "10", 2), "-10", "0", "10",
         "0", 0, 0, 0, 0, 0, 1, 1},
        {"paid exchange paying more", payment("X", 2200, 0, "10", 1, QStringLiteral("A1"), "10"), "10", "10", "0",
         "0", 0, 0, 0, 1, 0, 1, 1},
        {"refunding exchange: subtracted from the way and the sale-out",
         payment("X", 2200, 0, "10", 1, QStringLiteral("A1"), "-10"), "-10", "-10", "0", "0", 0, 0, 0, 1, 0, 1, 1},
        {"unpaid exchange", payment("X", 2200, 0, "10", 0, QStringLiteral("A1"), "10"), "0", "0", "0", "10", 0, 0, 0,
         0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object for each case, so the figures come from its one row alone.
        ShiftChangesDto s;
        const auto accounts = ShiftRules::recompute(s, {c.row});
        EXPECT_EQ(s.cashAtype.total, shiftDec(c.cash));
        EXPECT_EQ(*s.saleOutAmount, shiftDec(c.saleOut));
        EXPECT_EQ(*s.saleRefundAmount, shiftDec(c.refund));
        EXPECT_EQ(*s.unPayAmount, shiftDec(c.unpaid));
        EXPECT_EQ(s.shopOrderCount.toLongLong(), c.shop);
        EXPECT_EQ(s.shopUnPayOrderCount.toLongLong(), c.shopUnpaid);
        EXPECT_EQ(s.returnOrderCount.toLongLong(), c.returns);
        EXPECT_EQ(s.exchangeOrderCount.toLongLong(), c.exchanges);
        EXPECT_EQ(s.exchangeUnPayOrderCount.toLongLong(), c.exchangeUnpaid);
        EXPECT_EQ(accounts.paidLines.size(), c.paidLines);
        EXPECT_EQ(accounts.linesWithAccount.size(), c.withAccount);
    }
}

TEST(ShiftRecompute, LineTotalsOfReturnsAndRefundingExchanges)
{
    ShiftChangesDto s;
    ShiftChangesNewDto noTotal = payment("R2", 2100, 0, "", 1, std::nullopt);
    // Makes the total absent, which is not the same as the empty text passed above.
    noTotal.total.reset();
    const auto accounts = ShiftRules::recompute(
        s, {payment("R1", 2100, 0, "5.50", 1), noTotal, payment("X1", 2200, 0, "4.00", 1, QStringLiteral("A1"), "-4"),
            // A payment that is already negative on a refunding exchange
            // gives no number: it counts 0 and its line shows "0", never "--".
            payment("X2", 2200, 0, "-3", 1, QStringLiteral("A1"), "-3")});
    ASSERT_EQ(accounts.paidLines.size(), 4u);
    // Line totals are rewritten as plain numbers: "5.50" becomes "-5.5" and "4.00" becomes "-4",
    // without trailing zeros.
    EXPECT_EQ(accounts.paidLines[0].total, QStringLiteral("-5.5"));
    EXPECT_EQ(accounts.paidLines[1].total, QStringLiteral("0"));
    EXPECT_EQ(accounts.paidLines[1].atypeId, QStringLiteral("0")); // a return line always names an account
    EXPECT_EQ(accounts.paidLines[2].total, QStringLiteral("-4"));
    EXPECT_EQ(accounts.paidLines[3].total, QStringLiteral("0"));
    // -5.5 for R1 and -4 for X1; the missing total and the already negative payment add 0.
    EXPECT_EQ(s.cashAtype.total, shiftDec("-9.5"));
}

TEST(ShiftRecompute, OtherWaysFeedTheOtherAccountListAndARecountStartsAfresh)
{
    ShiftChangesDto s;
    const std::vector<ShiftChangesNewDto> rows = {payment("S1", 2000, 7, "8", 1, QStringLiteral("GIFT")),
                                                  payment("R1", 2100, 9, "2", 1, QStringLiteral("GIFT"))};
    ShiftRules::recompute(s, rows);
    // The second run must replace the first: the sum stays 8 - 2 = 6 instead of 12, and the list
    // keeps two lines instead of four. Ways 7 and 9 both end up in the other account.
    ShiftRules::recompute(s, rows);
    EXPECT_EQ(s.otherAtype.total, shiftDec("6"));
    ASSERT_EQ(s.otherAccountList.size(), 2u);
    EXPECT_EQ(s.otherAccountList[1].total, QStringLiteral("-2"));
    EXPECT_EQ(ShiftRules::slipData(s).otherAccountList.size(), 2u);
}

TEST(ShiftRecompute, AnEmptyListZeroesEverything)
{
    Json reply = Json::object();
    // The reply brings counts and an account entry of its own, so the test shows that recompute()
    // overwrites them even when there is no row to count.
    reply["shopOrderCount"] = 5;
    reply["exchangeOrderCount"] = 2;
    Json multi = Json::array();
    multi.push_back(Json::object());
    reply["multiAtype"] = multi;
    ShiftChangesDto s = ShiftChangesDto::fromJson(&reply);
    const auto accounts = ShiftRules::recompute(s, {});
    EXPECT_TRUE(s.shopOrderCount.isZero());
    EXPECT_TRUE(s.exchangeOrderCount.isZero());
    EXPECT_TRUE(s.saleAmount().isZero());
    EXPECT_TRUE(s.multiAtype.empty());
    EXPECT_TRUE(ShiftRules::salesPie(accounts.linesWithAccount).empty());
}

TEST(ShiftStatistics, ReadingTheReply)
{
    // A null pointer stands for a reply without data and gives zero sums, empty texts and empty
    // lists.
    ShiftChangesDto empty = ShiftChangesDto::fromJson(nullptr);
    EXPECT_TRUE(empty.saleAmount().isZero());
    EXPECT_TRUE(empty.changeTime.isEmpty());
    EXPECT_TRUE(empty.multiAtype.empty());

    // recAmount comes as a string and is still read as a number, unlike the numbers of a report
    // row, which must not be quoted. The negative takeoutAmount is kept as a positive 30.5, so the
    // balance can subtract it.
    const Json reply = Json::parse(R"({"shopOrderCount":3,"exchangeOrderCount":2,"depositAmount":100.0,
        "takeoutAmount":-30.5,"recAmount":"88.8","returnBoxAmount":-8,"initialAmount":1})");
    const ShiftChangesDto s = ShiftChangesDto::fromJson(&reply);
    EXPECT_EQ(s.cashboxTakeout, shiftDec("30.5"));
    EXPECT_EQ(s.recAmount, shiftDec("88.8"));
    // The unpaid counts are never taken from the paid ones.
    EXPECT_TRUE(s.shopUnPayOrderCount.isZero());
    EXPECT_TRUE(s.exchangeUnPayOrderCount.isZero());
    // 88.8 + 100 - 30.5 - |-8|
    EXPECT_EQ(s.drawerBalance(), shiftDec("150.3"));
    // Three sales and two exchanges. initialAmount is in the reply too, but does not enter the
    // balance above.
    EXPECT_EQ(s.paidBillCount(), 5);
}

TEST(ShiftRecord, EighteenKeysInOrderWithTheTakeoutAbsolute)
{
    const Json reply = Json::parse(R"({"shopOrderCount":3,"exchangeOrderCount":2,"depositAmount":100,
        "takeoutAmount":-30.5,"recAmount":88.8,"returnBoxAmount":-8})");
    const ShiftChangesDto s = ShiftChangesDto::fromJson(&reply);
    const checkout::ShiftOwner owner{"O1", "R1", "E1"};
    // The last argument is the change time; endTime stays in the record as a null key, so the back
    // end still gets 18 keys.
    const Json j = ShiftRules::handoverRecord(s, owner, "2026-12-14 08:00:00", "2026-12-14 18:00:00").toJson();
    EXPECT_EQ(testsupport::keysOf(j),
              (std::vector<std::string>{"otypeId", "cashierId", "startTime", "changeTime", "endTime", "totalAmount",
                                        "cashAmount", "payAmount", "transferAmount", "storedAmount", "cashboxDeposit",
                                        "cashboxTakeout", "returnAmount", "saleTotal", "returnTotal", "unPayTotal",
                                        "unPayAmount", "otherThridAmount"}));
    EXPECT_EQ(j["cashboxTakeout"].dump(), "30.5");
    EXPECT_TRUE(j["endTime"].is_null());
    // Built before the bill rows were processed: nothing unpaid, no refunds.
    EXPECT_EQ(j["unPayTotal"], 0);
    EXPECT_EQ(j["returnAmount"].dump(), "0");
    EXPECT_EQ(j["unPayAmount"].dump(), "0");
    // Sales alone: the two exchanges of the reply are not added.
    EXPECT_EQ(j["saleTotal"], 3);

    // The stored record of the reply is read the same way.
    Json stored = j;
    // A negative takeout in a stored record loses its sign on reading, so both directions agree on
    // a positive number.
    stored["cashboxTakeout"] = -12.5;
    EXPECT_EQ(checkout::ShiftChangesRequset::fromJson(stored).cashboxTakeout, shiftDec("12.5"));
}

TEST(ShiftPies, PaletteThenRandomColoursAndRunningSums)
{
    std::vector<AccountBalanceItem> lines;
    // Twelve accounts, two more than the palette has colours for.
    for (int i = 0; i < 12; ++i)
        lines.push_back(accountLine(std::to_string(i).c_str(), "acc", "1"));
    // Repeats account "0", so it must join the first slice, 1 + 2.5 = 3.5, and not open a
    // thirteenth.
    lines.push_back(accountLine("0", "acc", "2.5"));
    int randoms = 0;
    // The colour source is passed in to make it countable: it is asked for slices 10 and 11 and
    // not for those the palette covers.
    const auto slices = ShiftRules::salesPie(lines, [&randoms] {
        ++randoms;
        return QColor(1, 2, 3);
    });
    ASSERT_EQ(slices.size(), 12u);
    EXPECT_EQ(randoms, 2);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(slices[i].colour, ShiftRules::palette()[i]);
    EXPECT_EQ(slices[10].colour, QColor(1, 2, 3));
    EXPECT_EQ(slices[0].value, shiftDec("3.5"));
    EXPECT_EQ(ShiftRules::palette()[0], QColor("#2288FC"));
}

TEST(ShiftPies, AnEmptyShiftShowsOneGreyRing)
{
    settings::SystemConfigDto config;
    config.sysDigitalTotal = 2;
    pricing::DecimalDisplayHelper::setConfig(config);
    // With nothing but zeros there would be no ring to draw, so ring() puts one grey slice in
    // their place.
    const auto ring = ShiftRules::ring(ShiftRules::drawerPie(ShiftChangesDto{}));
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].colour, QColor("#E5E5E5"));
    EXPECT_EQ(ShiftRules::centreText(ShiftRules::drawerPie(ShiftChangesDto{})), QStringLiteral("0"));

    ShiftChangesDto s;
    s.recAmount = shiftDec("12");
    s.returnBoxAmount = shiftDec("-2");
    // As soon as one value is not zero the four slices stay, including those at zero.
    EXPECT_EQ(ShiftRules::ring(ShiftRules::drawerPie(s)).size(), 4u);
    // Without a second argument the centre shows the sum of the slices, where the -2 counts as 2:
    // 12 + 2 = 14. Given the balance it shows 12 - 2 = 10 instead.
    EXPECT_EQ(ShiftRules::centreText(ShiftRules::drawerPie(s)), QStringLiteral("14"));
    EXPECT_EQ(ShiftRules::centreText(ShiftRules::drawerPie(s), s.drawerBalance()), QStringLiteral("10"));
    pricing::DecimalDisplayHelper::reset();
}

TEST(ShiftPies, ReceiptAmounts)
{
    // A receipt amount keeps at least one decimal and drops further trailing zeros; a missing one
    // reads as zero.
    EXPECT_EQ(ShiftRules::receiptAmount(std::nullopt), QStringLiteral("0.0"));
    EXPECT_EQ(ShiftRules::receiptAmount(QStringLiteral("12.50")), QStringLiteral("12.5"));
    EXPECT_EQ(ShiftRules::receiptAmount(QStringLiteral("12")), QStringLiteral("12.0"));
}

TEST(ShiftWindow, EndsAnHourAfterNow)
{
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0, 0));
    // Late enough for the added hour to pass midnight, so the date has to move on with the time.
    const auto w = checkout::ShiftWindow::of(start, QDateTime(QDate(2026, 12, 14), QTime(23, 30, 5)));
    EXPECT_EQ(w.startTime, QStringLiteral("2026-12-14 08:00:00"));
    EXPECT_EQ(w.endTime, QStringLiteral("2026-12-15 00:30:05"));
}

// ---- the goods sales report ----

namespace {

ShiftChangesSaleRecord reportRow(const char* json) { return ShiftChangesSaleRecord::fromJson(Json::parse(json)); }

// The sale totals 5, 9.5 and 1 make the given order differ from both sorted orders, so a sort that
// did nothing would be noticed. Just A has a code and a return rate.
std::vector<ShiftChangesSaleRecord> reportRows()
{
    return {reportRow(R"({"ptypeId":"1","fullname":"A","usercode":"P1","saleNum":2.0,"saleTotal":5.0,"returnNum":1.0,
                        "returnTotal":1.5,"actualSaleNum":1.0,"actualSaleTotal":3.5,"returnRate":0.125})"),
            reportRow(R"({"fullname":"B","saleNum":3.0,"saleTotal":9.5,"returnNum":0.0,"returnTotal":0.0,
                        "actualSaleNum":3.0,"actualSaleTotal":9.5,"returnRate":0.0})"),
            reportRow(R"({"fullname":"C","saleNum":1.0,"saleTotal":1.0,"returnNum":0.0,"returnTotal":0.0,
                        "actualSaleNum":1.0,"actualSaleTotal":1.0,"returnRate":0.0})")};
}

QStringList reportNames(const ShiftSaleReport& r)
{
    QStringList names;
    for (const auto& row : r.rows())
        names << row.fullname;
    return names;
}

} // namespace

TEST(ShiftSaleReport, CellsOfTheFirstAndTheResortedForm)
{
    ShiftSaleReport report;
    report.setRows(reportRows());
    // In the first form the name cell carries the code on a second line and the sale count has two
    // decimals. The rate 0.125 from the JSON appears as 12.50%.
    EXPECT_EQ(report.cells(report.rows()[0]),
              (QStringList{"A\nP1", "", "", "2.00", "¥5.0", "1.0", "¥1.5", "12.50%", "1.00", "¥3.50"}));
    // A sort switches the cells to the second form: the code goes and the count drops to one
    // decimal. A is now at index 1, behind B with 9.5.
    ASSERT_TRUE(report.tapHeader(4));
    EXPECT_EQ(report.cells(report.rows()[1]),
              (QStringList{"A", "", "", "2.0", "¥5.0", "1.0", "¥1.5", "12.50%", "1.00", "¥3.50"}));
}

TEST(ShiftSaleReport, SortingByAHeader)
{
    ShiftSaleReport report;
    report.setRows(reportRows());
    // A column that cannot be sorted returns false and changes nothing, not even the form of the
    // cells.
    EXPECT_FALSE(report.tapHeader(1)); // "属性组合"
    EXPECT_EQ(reportNames(report), (QStringList{"A", "B", "C"}));
    EXPECT_FALSE(report.resorted());

    ASSERT_TRUE(report.tapHeader(4)); // "销售金额": greatest first
    EXPECT_EQ(reportNames(report), (QStringList{"B", "A", "C"}));
    ASSERT_TRUE(report.tapHeader(4)); // again: smallest first
    EXPECT_EQ(reportNames(report), (QStringList{"C", "A", "B"}));
    // The direction belongs to the column: though column 4 was left ascending, the new one starts
    // descending. A leads with the one rate above zero.
    ASSERT_TRUE(report.tapHeader(7)); // "退货率": a new column starts greatest first
    EXPECT_EQ(report.rows().front().fullname, QStringLiteral("A"));
    EXPECT_FALSE(report.ascending());
}

TEST(ShiftSaleReport, ARowMustCarryEveryNumber)
{
    EXPECT_THROW(reportRow(R"({"fullname":"A","saleNum":1.0})"), core::JsonReadError);
    // Complete but for one quoted number, so it is the type of saleNum that is refused here, not a
    // missing key.
    EXPECT_THROW(reportRow(R"({"fullname":"A","saleNum":"1","saleTotal":1.0,"returnNum":0.0,"returnTotal":0.0,
                             "actualSaleNum":1.0,"actualSaleTotal":1.0,"returnRate":0.0})"),
                 core::JsonReadError);
    // A null row is accepted and gives an empty record, in contrast to an object that lacks
    // numbers.
    const ShiftChangesSaleRecord nullRow = ShiftChangesSaleRecord::fromJson(Json(nullptr));
    EXPECT_TRUE(nullRow.fullname.isEmpty());
    EXPECT_TRUE(nullRow.saleTotal.isZero());
}

TEST(ShiftSaleReport, TotalsRow)
{
    checkout::ShiftChangeRecordSum sum;
    // The rate cell stays blank, since rates of different goods cannot be added up.
    EXPECT_EQ(sum.cells(), (QStringList{"合计", "", "", "0.00", "¥0.00", "0.00", "¥0.00", "", "0.00", "¥0.00"}));
    sum.add(reportRows());
    sum.add(reportRows()); // a second delivery adds on
    // One delivery sums to 5 + 9.5 + 1 = 15.5, two to 31. The net count goes from 1 + 3 + 1 = 5 to
    // 10 in the same way.
    EXPECT_EQ(sum.cells()[4], QStringLiteral("¥31.00"));
    EXPECT_EQ(sum.cells()[8], QStringLiteral("10.00"));
    EXPECT_EQ(ShiftSaleReport::columnWidths(), (std::vector<double>{1.0, 1, 1, 1, 1, 1, 1, 1, 0.6, 0.6}));
}
