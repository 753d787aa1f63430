/*
 * Runs BillPrintJob against a FakeTill, whose services stand in for the printer, the member query,
 * the loading of bills and the print count. A test sets what the fake answers, waits for the job
 * to finish and then reads what the fake recorded: items and configs sent, member queries asked
 * and copies counted. The steps depend on each other: a printer has to be chosen before the member
 * is asked, the figures have to be there before a copy is sent, and the count is written after the
 * copies. Some tests replace a single service to close the screen in the middle of a job.
 */
#include "TestSupport.h"
#include "ReceiptFixture.h"

#include <QCoro/QCoroTask>

using namespace receiptfixture;
using devices::BillPrintJob;
using Texts = std::vector<std::string>;

namespace {

// These switches print member figures, which gives the job a reason to ask for them. Tests that
// expect no query use it too, so that the missing query has another cause than the template.
const char* kMemberTemplate = R"({"SaleBill": {"vipName": true, "sale_score": true, "store_total": true},
                                  "SaleBackBill": {"store_total": true}})";

} // namespace

using PrintJob = ReceiptTest;

TEST_F(PrintJob, EveryCopyIsItsOwnJobNumberedFromTheBillsCount)
{
    struct Case {
        std::optional<long long> count; // asked for by the caller
        long long paperCount;
        std::optional<long long> printedBefore;
        Texts numbers;
    } cases[] = {
        {std::nullopt, 2, std::nullopt, {"实打/应打: 1/2", "实打/应打: 2/2"}},
        {std::nullopt, 3, std::nullopt, {"实打/应打: 1/2", "实打/应打: 2/2", "实打/应打: 3/2"}},
        {1, 3, 4, {"实打/应打: 5/2"}},
    };
    for (const Case& c : cases) {
        FakeTill fake;
        fake.paperCount = c.paperCount;
        model::GoodsBillDto bill = plainSale();
        bill.printCount = c.printedBefore;
        testsupport::waitFor(BillPrintJob::_printBill(nullptr, bill, c.count, false, fake.services()));
        ASSERT_EQ(fake.sent.size(), c.numbers.size());
        for (size_t i = 0; i < fake.sent.size(); ++i) {
            EXPECT_EQ(fake.linesOf(i, "实打/应打"), Texts{c.numbers[i]});
            EXPECT_EQ(describe(fake.sent[i].back()), "[feed 2]");
            // The config asks for one print each time. The copies come from separate jobs because
            // their numbers differ, so a higher value here would repeat the same number.
            EXPECT_EQ(fake.configs[i].printCount, 1);
        }
        // Counted once, with the copies the printer took.
        EXPECT_EQ(fake.counted, (std::vector<std::pair<QString, long long>>{
                                    {"900001/SaleBill", static_cast<long long>(c.numbers.size())}}));
    }
}

TEST_F(PrintJob, OnlyCopiesThePrinterTookAreCounted)
{
    struct Case {
        std::vector<bool> takes;
        // An empty value means the back end is not told at all, which is not the same as being
        // told 0.
        std::optional<long long> counted;
    } cases[] = {
        {{true, false}, 1},
        {{false, true}, 1},
        {{false, false}, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeTill fake;
        fake.printerTakes = c.takes;
        testsupport::waitFor(BillPrintJob::_printBill(nullptr, plainSale(), std::nullopt, false, fake.services()));
        // Two copies are sent in each row, so a refused first copy does not keep the second from
        // being tried.
        EXPECT_EQ(fake.sent.size(), 2u);
        if (c.counted)
            EXPECT_EQ(fake.counted, (std::vector<std::pair<QString, long long>>{{"900001/SaleBill", *c.counted}}));
        else
            EXPECT_TRUE(fake.counted.empty());
    }
}

TEST_F(PrintJob, NoPrinterPrintsAndCountsNothing)
{
    FakeTill fake;
    fake.printerChosen = false;
    // The template would call for member figures, so the empty list of queries below shows that
    // the job ends before it asks for them.
    fake.till.templates = Json::parse(kMemberTemplate);
    testsupport::waitFor(BillPrintJob::printBillImmediately(nullptr, model::BillType::SaleBill, plainSale(), {},
                                                      fake.services()));
    EXPECT_TRUE(fake.sent.empty());
    EXPECT_TRUE(fake.counted.empty());
    EXPECT_TRUE(fake.asked.isEmpty());
}

TEST_F(PrintJob, BalanceAfterTheBillByKind)
{
    // The balance before the bill is 100, and the amounts 30 and 5 both move it the same way. A
    // sale takes them off, 100 - 30 - 5 = 65, and a return puts them back, 100 + 30 + 5 = 135.
    BillPrintJob::Options paid;
    paid.storedValue = dec("-30");
    paid.giveStoredValue = dec("5");
    paid.vipStore = dec("100");
    // An exchange follows the sign of its total: below 0 it counts like a return, otherwise like a
    // sale. A total of 0 and one that is no number both end up with the sale.
    struct Case {
        model::BillType kind;
        const char* total;
        const char* balance;
    } cases[] = {
        {model::BillType::SaleBill, "41", "65"},
        {model::BillType::SaleBackBill, "6", "135"},
        {model::BillType::SaleChangeBill, "0", "65"},
        {model::BillType::SaleChangeBill, "-10", "135"},
        {model::BillType::SaleChangeBill, "not a number", "65"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BillPrintJob::balanceAfter(c.kind, dec(c.total), paid), dec(c.balance)) << c.total;

        // The balance reaches the receipt without asking the back end.
        FakeTill fake;
        fake.till.templates = Json::parse(kMemberTemplate);
        model::GoodsBillDto bill = c.kind == model::BillType::SaleBackBill ? saleReturn() : plainSale();
        // There is no ready-made exchange bill, so a sale is turned into one by its type alone.
        if (c.kind == model::BillType::SaleChangeBill)
            bill.vchtype = QStringLiteral("SaleChangeBill");
        bill.currencyBillTotal = QString::fromLatin1(c.total);
        testsupport::waitFor(BillPrintJob::printBillImmediately(nullptr, c.kind, bill, paid, fake.services()));
        ASSERT_EQ(fake.sent.size(), 2u) << c.total;
        EXPECT_EQ(fake.linesOf(0, "储值余额"), Texts{"储值余额: " + std::string(c.balance)});
        // The options already hold the balance, so the job must print the computed value and not
        // fetch one that may differ from it.
        EXPECT_TRUE(fake.till.balanceAsked->isEmpty());
    }
}

TEST_F(PrintJob, PreviewOfAnUnsavedBill)
{
    FakeTill fake;
    fake.till.templates = Json::parse(kMemberTemplate);
    model::GoodsBillDto bill = plainSale();
    // Without a key there is nothing the back end could look up or count, which is why a preview
    // must do neither.
    bill.vchcode.reset();
    BillPrintJob::Options preview;
    preview.printCount = 1;
    preview.preview = true;
    testsupport::waitFor(
        BillPrintJob::printBillImmediately(nullptr, model::BillType::SaleBill, bill, preview, fake.services()));
    ASSERT_EQ(fake.sent.size(), 1u);
    // The title carries a suffix that tells the preview from a receipt.
    EXPECT_EQ(describe(fake.sent[0].front()), "<M,C,B>演示门店-预结单");
    EXPECT_TRUE(fake.asked.isEmpty());
    EXPECT_TRUE(fake.counted.empty());

    // Not a preview: an unsaved bill prints nothing.
    FakeTill saved;
    // The same bill with default options: the missing key now stops the job before anything is
    // sent.
    testsupport::waitFor(BillPrintJob::printBillImmediately(nullptr, model::BillType::SaleBill, bill, {}, saved.services()));
    EXPECT_TRUE(saved.sent.empty());
}

TEST_F(PrintJob, MemberFiguresAreAskedOnlyWhenPrinted)
{
    // A card counts as present when it is set and not zero. "0E-8" is zero written with an
    // exponent, so comparing the text with "0" would not be enough. The last row has a card, but
    // its template prints no member figures, so the query is saved.
    struct Case {
        const char* templates;
        std::optional<QString> card;
        bool asked;
    } cases[] = {
        {kMemberTemplate, QStringLiteral("7001"), true},
        {kMemberTemplate, QStringLiteral("0"), false},
        {kMemberTemplate, QStringLiteral("0E-8"), false},
        {kMemberTemplate, QString(), false},
        {kMemberTemplate, std::nullopt, false},
        {R"({"SaleBill": {"payment": true}})", QStringLiteral("7001"), false},
    };
    for (const Case& c : cases) {
        FakeTill fake;
        fake.till.templates = Json::parse(c.templates);
        model::GoodsBillDto bill = plainSale();
        bill.vipCardId = c.card;
        testsupport::waitFor(BillPrintJob::_printBill(nullptr, bill, 1, false, fake.services()));
        EXPECT_EQ(fake.asked, c.asked ? QStringList{"900001/7001"} : QStringList())
            << c.card.value_or("none").toStdString();
        // The receipt is printed in each row, with or without a query.
        EXPECT_EQ(fake.sent.size(), 1u);
    }
}

TEST_F(PrintJob, MemberFiguresOnTheReceiptAndAFailedQueryPrintsWithoutThem)
{
    FakeTill fake;
    fake.till.templates = Json::parse(kMemberTemplate);
    model::GoodsBillDto bill = plainSale();
    // Removes the member data the bill brings along, so the name and the points below can come
    // from the query alone.
    bill.vipBillInfo.reset();
    testsupport::waitFor(BillPrintJob::_printBill(nullptr, bill, 1, false, fake.services()));
    ASSERT_EQ(fake.sent.size(), 1u);
    EXPECT_EQ(fake.linesOf(0, "会员姓名"), Texts{"会员姓名: 李四"});
    EXPECT_EQ(fake.linesOf(0, "本次积分"), Texts{"本次积分: 7"});

    FakeTill failing;
    failing.till.templates = Json::parse(kMemberTemplate);
    // No figures stand for a query that failed. The labels stay on the receipt with an empty name
    // and 0 points, and the copy is still sent and counted.
    failing.memberFigures.reset();
    testsupport::waitFor(BillPrintJob::_printBill(nullptr, bill, 1, false, failing.services()));
    ASSERT_EQ(failing.sent.size(), 1u);
    EXPECT_EQ(failing.linesOf(0, "会员姓名"), Texts{"会员姓名: "});
    EXPECT_EQ(failing.linesOf(0, "本次积分"), Texts{"本次积分: 0"});
    EXPECT_EQ(failing.counted.size(), 1u);
}

TEST_F(PrintJob, ScreenClosedDuringTheMemberQueryStopsTheJob)
{
    FakeTill fake;
    fake.till.templates = Json::parse(kMemberTemplate);
    // Held by a plain pointer because the service below deletes it while the job is running. The
    // test must not delete it again.
    auto* screen = new QObject;
    auto services = fake.services();
    // The query itself succeeds, with an empty object, so the closed screen is the one reason left
    // for the job to stop. The job has to notice after the wait that its context is gone.
    services.memberFigures = [screen](QObject*, QString, QString) -> QCoro::Task<backend::Result<Json>> {
        delete screen;
        co_return Json::object();
    };
    testsupport::waitFor(BillPrintJob::_printBill(screen, plainSale(), std::nullopt, false, services));
    EXPECT_TRUE(fake.sent.empty());
    EXPECT_TRUE(fake.counted.empty());
}

TEST_F(PrintJob, CopiesSentBeforeTheScreenClosedAreStillCounted)
{
    FakeTill fake;
    auto* screen = new QObject;
    auto services = fake.services();
    // Keeps the fake's own send, so the replacement can pass the copy on and the fake still
    // records it.
    auto send = services.send;
    services.send = [screen, send](QObject* context, PrintItems items,
                                   devices::PrintConfigDto config) -> QCoro::Task<bool> {
        EXPECT_EQ(context, screen);
        // The copy is handed over before the screen goes, and its result is kept for the return.
        // The pointer is read from the lambda after the wait, so the lambda has to live until the
        // job ends.
        const bool taken = co_await send(context, std::move(items), std::move(config));
        delete screen;
        co_return taken;
    };
    // Starts as the screen and not as null, so a null at the end proves that the count was written
    // and was given no context.
    QObject* countedFor = screen;
    auto count = services.writePrintCount;
    services.writePrintCount = [&countedFor, count](QObject* context, QString vchcode, QString vchtype,
                                                    long long copies) -> QCoro::Task<void> {
        countedFor = context;
        co_await count(context, std::move(vchcode), std::move(vchtype), copies);
    };
    // Three copies are asked for and the screen closes after the first, so one is sent and one is
    // counted.
    testsupport::waitFor(BillPrintJob::_printBill(screen, plainSale(), 3, false, services));
    EXPECT_EQ(fake.sent.size(), 1u);
    EXPECT_EQ(fake.counted, (std::vector<std::pair<QString, long long>>{{"900001/SaleBill", 1}}));
    // The job must pass null and not the old pointer, since the screen no longer exists when the
    // count is written.
    EXPECT_EQ(countedFor, nullptr);
}

TEST_F(PrintJob, ReprintsLoadOneCopy)
{
    FakeTill fake;
    model::GoodsBillDto stored = plainSale();
    // Printed once before, so the reprint carries the number 2. The caller names no count, and
    // still one copy goes out where the other tests get two from the same fake.
    stored.printCount = 1;
    fake.storedBill = stored;
    testsupport::waitFor(BillPrintJob::printBillByVchcode(nullptr, "900001", fake.services()));
    ASSERT_EQ(fake.sent.size(), 1u);
    EXPECT_EQ(fake.linesOf(0, "实打/应打"), Texts{"实打/应打: 2/2"});
    EXPECT_EQ(fake.counted, (std::vector<std::pair<QString, long long>>{{"900001/SaleBill", 1}}));

    // No bill, or one without key: nothing.
    using Loaded = std::optional<model::GoodsBillDto>;
    // The first entry is a bill that was not found, the second one that was found but has no key.
    for (const Loaded& none : {Loaded(), Loaded(model::GoodsBillDto())}) {
        FakeTill empty;
        empty.storedBill = none;
        testsupport::waitFor(BillPrintJob::printBillByVchcode(nullptr, "900001", empty.services()));
        EXPECT_TRUE(empty.sent.empty());
    }

    FakeTill shown;
    // This path takes the bill itself instead of a key. A return is used to show that its own key
    // and type reach the count.
    testsupport::waitFor(BillPrintJob::patchworkPrintBill(nullptr, saleReturn(), shown.services()));
    ASSERT_EQ(shown.sent.size(), 1u);
    EXPECT_EQ(shown.counted, (std::vector<std::pair<QString, long long>>{{"900002/SaleBackBill", 1}}));
}

TEST_F(PrintJob, LastBillNeedsOne)
{
    // Declared first so that it is destroyed last: the settings are opened after the temporary
    // home exists and closed before it goes.
    testsupport::TempDataHome home;
    settings::SpCustomUtil::open();
    FakeTill fake;
    // No key of a last bill was saved in this test, so the answer is false and the printer gets
    // nothing.
    EXPECT_FALSE(testsupport::waitFor(BillPrintJob::printLastBill(nullptr, fake.services())));
    EXPECT_TRUE(fake.sent.empty());
    settings::SpCustomUtil::close();
}
