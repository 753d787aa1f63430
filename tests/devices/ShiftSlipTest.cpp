// The shift handover slip: its lines, the takings by account, and how it
// reaches the printer.

#include "TestSupport.h"
#include "ReceiptFixture.h"
#include "SlipPaper.h"

#include "devices/receipt/ShiftSlip.h"

#include <QCoro/QCoroTask>

using devices::ShiftAccountRow;
using devices::ShiftSlip;
using devices::ShiftSlipData;
using receiptfixture::dec;
using receiptfixture::describe;
using slippaper::FakeSlipPrinter;
using slippaper::slipTill;

namespace {

// A null id or name leaves that field as constructed, which is how a row without an account is
// made; an empty string sets it.
ShiftAccountRow accountRow(const char* id, const char* name, const char* total)
{
    ShiftAccountRow row;
    if (id)
        row.atypeId = QString::fromUtf8(id);
    if (name)
        row.atypeFullname = QString::fromUtf8(name);
    row.total = QString::fromUtf8(total);
    return row;
}

// 3 sales, 1 return, no exchange; takings in every kind; two rows of one
// other account, one of another and one without account; the cash box took
// 100, got 50, gave 30 and paid back 20.
ShiftSlipData busyShift()
{
    ShiftSlipData d;
    d.shopOrderCount = dec("3");
    d.returnOrderCount = dec("1");
    d.exchangeOrderCount = dec("0");
    // The five takings add up to the sales total: 100 + 20.5 + 0 + 12 + 25.5 = 158. The account
    // rows below come to 119.5, not 25.5, so a total built from them instead of otherTotal would
    // show.
    d.cashTotal = dec("100");
    d.payTotal = dec("20.5");
    d.transferTotal = dec("0");
    d.storedTotal = dec("12");
    d.otherTotal = dec("25.5");
    d.otherAccountList = {accountRow("A1", "美团", "10"), accountRow("A2", "", "5"), accountRow(nullptr, "无账户", "99"),
                          accountRow("A1", "美团", "5.5")};
    // The cash box comes to 100 + 50 - 30 - 20 = 100. The amount paid back is negative here and
    // still lowers the sum.
    d.recAmount = dec("100");
    d.depositAmount = dec("50");
    d.takeoutAmount = dec("30");
    d.returnBoxAmount = dec("-20");
    d.changeTime = QStringLiteral("2024-06-01 11:59:00");
    return d;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

} // namespace

using ShiftSlipTest = receiptfixture::ReceiptTest;

TEST_F(ShiftSlipTest, ABusyShiftOnPaper)
{
    const auto items = ShiftSlip::_buildShiftChangesData(busyShift(), slipTill());
    // The whole slip is compared as 58mm paper; the single lines below then name the values that
    // matter, so a failure says which one is off.
    slippaper::expectGoldenPaper(QStringLiteral("shift-slip.txt"), slippaper::paperOf(items, QStringLiteral("58mm")));

    const auto lines = describe(items);
    // Total orders are 3 + 1 + 0 = 4, and 美团 is 10 + 5.5 from its two rows. The bare 5.00 is the
    // account with an empty name, printed without label or colon. Account sums have two places,
    // the sales total one.
    for (const char* wanted : {"<B>总单据数:4", "门店: 3", "退货: 1", "换货: 0", "<B>总销售额:158.0", "美团: 15.50",
                               "5.00", "<B>钱箱数据:100", "收款金额: 100.0", "交班时间: 2024-06-01 11:59:00"})
        EXPECT_TRUE(hasLine(lines, wanted)) << wanted;
    // The row without an account is left out.
    EXPECT_FALSE(hasLine(lines, "无账户: 99.00"));
}

TEST_F(ShiftSlipTest, AnEmptyShiftPrintsZerosAndTheTimeOfPrinting)
{
    // Default data has no handover time, so the slip falls back to the clock of the sources,
    // 12:00, while the start of the shift comes from the login time, 08:00. An empty cash box
    // prints 0, but empty sales print 0.0.
    const auto lines = describe(ShiftSlip::_buildShiftChangesData(ShiftSlipData{}, slipTill()));
    for (const char* wanted : {"<B>总单据数:0", "门店: 0", "退货: 0", "换货: 0", "<B>总销售额:0.0", "现金: 0.0",
                               "<B>钱箱数据:0", "接班时间: 2024-06-01 08:00:00", "交班时间: 2024-06-01 12:00:00",
                               "打印日期: 2024-06-01 12:00:00"})
        EXPECT_TRUE(hasLine(lines, wanted)) << wanted;
}

TEST_F(ShiftSlipTest, CountsAndAmountsKeepTheirForms)
{
    // Counts that come in with a fraction: each is cut for the sum, rounded
    // alone.
    ShiftSlipData d;
    // 2.6 and 1.5 are cut to 2 and 1 for a total of 3, but print as 3 and 2 on their own lines, so
    // the total can differ from the sum of the lines shown.
    d.shopOrderCount = dec("2.6");
    d.returnOrderCount = dec("1.5");
    const auto lines = describe(ShiftSlip::getAtypeData(d));
    EXPECT_TRUE(hasLine(lines, "<B>总单据数:3"));
    EXPECT_TRUE(hasLine(lines, "门店: 3"));
    EXPECT_TRUE(hasLine(lines, "退货: 2"));

    // Trailing zeros go, but one decimal place stays: 12.50 becomes 12.5 and 12 becomes 12.0.
    const struct {
        const char* amount;
        const char* printed;
    } amounts[] = {{"12", "12.0"}, {"12.50", "12.5"}, {"0", "0.0"}, {"-3.20", "-3.2"}, {"0.1", "0.1"}};
    for (const auto& c : amounts)
        EXPECT_EQ(ShiftSlip::amountText(dec(c.amount)), QString::fromUtf8(c.printed)) << c.amount;

    // The cash box sum is exact: 0.1 + 0.2 is 0.3.
    ShiftSlipData box;
    box.recAmount = dec("0.1");
    box.depositAmount = dec("0.2");
    // Positive this time, unlike in the busy shift, and still taken off: 0.3 - 0.05 = 0.25. The
    // size of the amount counts, not its sign.
    box.returnBoxAmount = dec("0.05");
    EXPECT_TRUE(hasLine(describe(ShiftSlip::getAtypeData(box)), "<B>钱箱数据:0.25"));
}

TEST_F(ShiftSlipTest, AccountsAreSummedPerAccountInTheOrderTheyFirstOccur)
{
    // Rows are grouped by account id, not by name: B occurs as 饿了么 and later as 改名, yet gives one
    // total of 1 + 3 = 4.00 under the first name. A missing name is no reason to drop a row, a
    // missing id is.
    const struct Case {
        const char* name;
        std::vector<ShiftAccountRow> rows;
        std::vector<std::pair<const char*, const char*>> totals;
    } cases[] = {
        {"one account twice", {accountRow("A1", "美团", "10"), accountRow("A1", "美团", "5.5")}, {{"美团", "15.50"}}},
        {"first name and first place kept",
         {accountRow("B", "饿了么", "1"), accountRow("A", "美团", "2"), accountRow("B", "改名", "3")},
         {{"饿了么", "4.00"}, {"美团", "2.00"}}},
        {"no account left out", {accountRow(nullptr, "X", "1")}, {}},
        {"name missing", {accountRow("A", nullptr, "1")}, {{"", "1.00"}}},
        {"no number counts as 0", {accountRow("A", "美团", "abc"), accountRow("A", "美团", "2")}, {{"美团", "2.00"}}},
        // Each step is held at two places: 1.004 + 1.004 gives 2.00, not 2.01.
        {"running sum at the company's places", {accountRow("A", "美团", "1.004"), accountRow("A", "美团", "1.004")},
         {{"美团", "2.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto totals = ShiftSlip::getAccountBalanceItemList(c.rows);
        // Stops the test on a length mismatch, because the loop indexes both lists with the same
        // i.
        ASSERT_EQ(totals.size(), c.totals.size());
        for (size_t i = 0; i < totals.size(); ++i) {
            EXPECT_EQ(totals[i].atypeFullname, QString::fromUtf8(c.totals[i].first));
            EXPECT_EQ(totals[i].total.toFixed(2), c.totals[i].second);
        }
    }
}

TEST_F(ShiftSlipTest, TheSlipGoesOutOnlyWithAPrinterAndItsScreen)
{
    {
        SCOPED_TRACE("printed once with the prepared settings");
        FakeSlipPrinter fake;
        fake.paper80mm = true;
        EXPECT_TRUE(testsupport::waitFor(ShiftSlip::printShiftChanges(nullptr, busyShift(), fake.printer())));
        ASSERT_EQ(fake.sent.size(), 1u);
        EXPECT_EQ(fake.configs.front().pageSize, "80mm");
        // The expected slip is built for the wide till, so this also shows that the paper size
        // chosen in the preparation reaches the layout.
        EXPECT_EQ(describe(fake.sent.front()), describe(ShiftSlip::_buildShiftChangesData(busyShift(), slipTill(true))));
        EXPECT_EQ(fake.sent.front().front().width, 46);
    }
    {
        SCOPED_TRACE("no printer");
        FakeSlipPrinter fake;
        // The preparation then returns no configuration, and printing must end there with false
        // instead of sending.
        fake.chosen = false;
        EXPECT_FALSE(testsupport::waitFor(ShiftSlip::printShiftChanges(nullptr, busyShift(), fake.printer())));
        EXPECT_TRUE(fake.sent.empty());
    }
    {
        SCOPED_TRACE("screen closed while the printer was prepared");
        FakeSlipPrinter fake;
        // A printer is chosen here, so the closed screen alone can stop the job. Passing null from
        // the start does not: the first block prints that way.
        auto* screen = new QObject;
        // Deletes the screen inside the preparation, so the pointer given to printShiftChanges
        // dangles when it resumes. The slip code has to notice this before it sends.
        fake.whilePreparing = [&screen] {
            delete screen;
            screen = nullptr;
        };
        EXPECT_FALSE(testsupport::waitFor(ShiftSlip::printShiftChanges(screen, busyShift(), fake.printer())));
        EXPECT_TRUE(fake.sent.empty());
    }
}
