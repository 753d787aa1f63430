// The member recharge slip: its lines on paper and how it reaches the printer.

#include "TestSupport.h"
#include "ReceiptFixture.h"
#include "SlipPaper.h"

#include "devices/receipt/RechargeSlip.h"

#include <QCoro/QCoroTask>

using devices::RechargeSlip;
using devices::RechargeSlipTexts;
using receiptfixture::describe;
using slippaper::FakeSlipPrinter;
using slippaper::slipTill;

namespace {

// The figures agree with each other: 20.5 before plus 100 paid plus 10 given makes 130.5 after.
// They are passed as finished texts.
RechargeSlipTexts aRecharge()
{
    RechargeSlipTexts t;
    t.memberName = QStringLiteral("李四");
    t.phone = QStringLiteral("13800000000");
    t.rechargeAmount = QStringLiteral("100");
    t.giftAmount = QStringLiteral("10");
    t.balanceBefore = QStringLiteral("20.5");
    t.balanceAfter = QStringLiteral("130.5");
    t.paidAmount = QStringLiteral("100");
    t.paymentWays = QStringLiteral("现金、扫码支付");
    return t;
}

} // namespace

TEST(RechargeSlipTest, ARechargeOnPaper)
{
    // The golden file holds the slip as printed on 58 mm paper, so a change of wording or spacing
    // needs that file changed too.
    const auto items = RechargeSlip::buildRechargePrintData(aRecharge(), slipTill());
    slippaper::expectGoldenPaper(QStringLiteral("recharge-slip.txt"),
                                 slippaper::paperOf(items, QStringLiteral("58mm")));
    // Stops here on an empty list, since back() needs at least one item.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(describe(items.back()), "<C>————谢谢惠顾————");
}

TEST(RechargeSlipTest, BlankTextsLeaveTheirLabelsAndOnlyTheStoreNameWidthFollowsThePaper)
{
    RechargeSlipTexts nameless = aRecharge();
    nameless.memberName.clear();
    nameless.giftAmount.clear();
    const auto narrow = RechargeSlip::buildRechargePrintData(nameless, slipTill(false));
    const auto wide = RechargeSlip::buildRechargePrintData(nameless, slipTill(true));

    const auto lines = describe(narrow);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "会员: "), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "赠送金额: "), lines.end());

    // The described lines are equal although the first widths differ, so the widths are checked on
    // their own.
    EXPECT_EQ(describe(wide), lines);
    // The loop below uses one index for both lists, so it may run only when they are equally long.
    ASSERT_EQ(wide.size(), narrow.size());
    EXPECT_EQ(narrow.front().width, 30);
    EXPECT_EQ(wide.front().width, 46);
    // Starts at 1 because item 0 is the store name, the one item whose width may differ.
    for (size_t i = 1; i < wide.size(); ++i)
        EXPECT_EQ(wide[i].toJson(), narrow[i].toJson()) << i;
}

// (When no printer is usable or the screen closes, nothing goes out: the
// shift slip's tests cover the printing path both slips share.)
TEST(RechargeSlipTest, ThePrintSendsTheSlipOnce)
{
    FakeSlipPrinter printed;
    // Lives until the wait is over, so the print is not cut short by a closed screen.
    QObject screen;
    EXPECT_TRUE(testsupport::waitFor(RechargeSlip::printRecharge(&screen, aRecharge(), printed.printer())));
    ASSERT_EQ(printed.sent.size(), 1u);
    EXPECT_EQ(describe(printed.sent.front()), describe(RechargeSlip::buildRechargePrintData(aRecharge(), slipTill())));
}
