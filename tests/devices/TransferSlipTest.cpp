// The transfer slips: one copy, the print counted with the raised count, and
// nothing printed or counted without a printer.
#include "TestSupport.h"
#include "ReceiptFixture.h"
#include "devices/receipt/TransferSlip.h"

using namespace receiptfixture;

namespace {

// Stands in for the printer and the print counter, keeping what was sent and counted for the test
// to look at.
struct Printer {
    bool ready = true;
    std::vector<PrintItems> sent;
    std::vector<std::tuple<QString, QString, long long>> counted;

    // The lambdas refer to this Printer, so it must outlive the print job; the tests wait for the
    // job while it is in scope. The till is copied, so later changes to it do not show.
    devices::TransferSlip::Services services(const Till& till)
    {
        devices::TransferSlip::Services s;
        s.prepare = [this](QObject*) -> QCoro::Task<std::optional<devices::PrintConfigDto>> {
            if (!ready)
                co_return std::nullopt;
            co_return devices::PrintConfigDto{};
        };
        s.send = [this](QObject*, PrintItems items, devices::PrintConfigDto) -> QCoro::Task<bool> {
            sent.push_back(std::move(items));
            co_return true;
        };
        // Records code, kind and the new count, so a test sees under which kind a print is booked.
        s.writePrintCount = [this](QObject*, QString vchcode, QString kind, long long n) {
            counted.emplace_back(vchcode, kind, n);
        };
        s.sources = [till] { return till.sources(); };
        return s;
    }
};

model::GoodsBillDto transferBill(const char* kind)
{
    model::GoodsBillDto b;
    b.vchtype = QString::fromLatin1(kind);
    b.vchcode = QStringLiteral("890501");
    b.number = QStringLiteral("DBD-1");
    b.kfullname = QStringLiteral("二店仓库");
    b.kfullname2 = QStringLiteral("一店仓库");
    // Two rows of 5 and 2, which the slip adds up to 7.0 although their units differ.
    b.outDetail = {line("矿泉水", "5", "0"), line("雪碧", "2", "0", "箱")};
    return b;
}

bool has(const std::vector<std::string>& texts, const std::string& t)
{
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

} // namespace

class TransferSlipTest : public ReceiptTest {};

TEST_F(TransferSlipTest, TransferBillUnderEitherKindPrintsOnceAndIsCounted)
{
    Till till;
    till.templates = Json::parse(R"({"GoodsTrans": {"print_count": true, "kfullname": true, "kfullname2": true}})");
    // Both kinds use the one template stored under GoodsTrans and print the same title.
    for (const char* kind : {"GoodsTrans", "GoodsTransInternalBill"}) {
        Printer printer;
        model::GoodsBillDto bill = transferBill(kind);
        const auto count = testsupport::waitFor(devices::TransferSlip::printTenderBill(nullptr, bill, printer.services(till)));
        ASSERT_EQ(count, 1) << kind;
        ASSERT_EQ(printer.sent.size(), 1u) << kind;
        const auto printed = describe(printer.sent[0]);
        EXPECT_EQ(printed.front(), "<M,C,B>演示门店-调拨单") << kind;
        EXPECT_TRUE(has(printed, "调出仓库: 二店仓库")) << kind;
        const auto total = std::find(printed.begin(), printed.end(), "合计: 7.0");
        // Makes sure two more lines follow before they are read. It also covers a missing total
        // line, where the distance is 0.
        ASSERT_GE(std::distance(total, printed.end()), 3) << kind;
        EXPECT_EQ(*(total + 1), "-----") << kind;
        EXPECT_EQ(*(total + 2), "-----") << kind;
        EXPECT_TRUE(has(printed, "实打/应打: 1/2")) << kind;
        ASSERT_EQ(printer.counted.size(), 1u);
        // The internal bill is counted under GoodsTrans too, not under its own kind.
        EXPECT_EQ(printer.counted[0], std::make_tuple(QString("890501"), QString("GoodsTrans"), 1LL)) << kind;
    }
}

TEST_F(TransferSlipTest, OrderCountsUnderItsOwnKindAndARaisedCountGoesOn)
{
    Till till;
    till.templates = Json::parse(R"({"TransferOrder": {"print_count": true}})");
    Printer printer;
    model::OrderBillDTO order;
    order.vchtype = QStringLiteral("TransferOrder");
    order.vchcode = QStringLiteral("880001");
    // Already printed twice: this print raises the count to 3, which is returned, written and
    // printed on the slip.
    order.printCount = 2;
    const auto count = testsupport::waitFor(devices::TransferSlip::printTransferOrderBill(nullptr, order, printer.services(till)));
    EXPECT_EQ(count, 3);
    ASSERT_EQ(printer.counted.size(), 1u);
    EXPECT_EQ(printer.counted[0], std::make_tuple(QString("880001"), QString("TransferOrder"), 3LL));
    // Uses at() because the number of jobs is not checked first: with nothing sent it throws, and
    // the test fails without reading past the end.
    const auto printed = describe(printer.sent.at(0));
    EXPECT_EQ(printed.front(), "<M,C,B>演示门店-调拨订单");
    // The slip shows the raised count, not the stored one, so the first number may exceed the
    // second.
    EXPECT_TRUE(has(printed, "实打/应打: 3/2"));
}

TEST_F(TransferSlipTest, NoPrinterPrintsAndCountsNothing)
{
    Till till;
    Printer printer;
    printer.ready = false;
    // Without a configuration the result is empty rather than 0, so a caller can tell that nothing
    // was printed and leave its own count alone.
    EXPECT_FALSE(testsupport::waitFor(devices::TransferSlip::printTenderBill(nullptr, transferBill("GoodsTrans"),
                                                                       printer.services(till)))
                     .has_value());
    EXPECT_TRUE(printer.sent.empty());
    EXPECT_TRUE(printer.counted.empty());
}
