// The batch choice of a goods line: the store's batches through the
// simulator, the line bound to a chosen batch, dates shown as local dates and
// the batch price shown only where cost prices may be seen.
#include "SimFixture.h"

#include "goods/GoodsBindBatch.h"
#include "goods/GoodsBindBatchPage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using goods::GoodsBindBatch;

// Logs in and saves a store before each test, then prepares a line with batches enabled. The tests
// copy line_ or hand it to the rules or the page, which load the batches for its goods.
class GoodsBindBatchTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        // The batch request has to carry this id; the first test looks for it in the request body.
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("100");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        line_.ptypeId = QStringLiteral("500001");
        line_.skuId = QStringLiteral("510001");
        line_.batchenabled = true;
        // One serial number on the line makes it visible that binding a batch drops the numbers.
        model::PtypeSerialNoDto sn;
        sn.snno = QStringLiteral("SN0001");
        line_.serialNoList = {sn};
    }
    model::GoodsDetailDto line_;
};

// choose gives back a bound line and leaves the one held by the rules alone, so the result and
// rules.line() are checked separately.
TEST_F(GoodsBindBatchTest, ChoosingABatchBindsItAndSetsAMissingQuantity)
{
    struct Case {
        int qty;
        int boundQty;
    };
    // Quantity 0 counts as missing and becomes 1; a quantity of 3 is kept.
    for (const Case c : {Case{0, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.qty);
        model::GoodsDetailDto line = line_;
        line.unitQty = c.qty;
        GoodsBindBatch rules(line);
        ASSERT_TRUE(run(rules.load(nullptr)));
        ASSERT_EQ(rules.batches().size(), 2u);
        EXPECT_EQ(GoodsBindBatch::stockText(rules.batches().front().inventoryQty), QStringLiteral("10"));

        // Positions start at zero, so this takes the second batch.
        const auto bound = rules.choose(1);
        ASSERT_TRUE(bound);
        EXPECT_EQ(bound->batchNo, QStringLiteral("20261202"));
        EXPECT_EQ(bound->produceDate, QStringLiteral("2026-12-02"));
        EXPECT_EQ(bound->getBatchId(), QStringLiteral("B500001-2"));
        EXPECT_EQ(bound->unitQty, core::Decimal(c.boundQty));
        // The numbers go from the bound line only; the next check finds the original one still
        // there.
        EXPECT_TRUE(bound->serialNoList.empty());
        EXPECT_EQ(rules.line().serialNoList.size(), 1u) << "the given line stays as it was";
        // With two batches, position 2 is just past the end and gives no line instead of failing.
        EXPECT_FALSE(rules.choose(2));
    }
    const auto body = testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/getGoodsBatchList").body;
    // Compares the raw JSON text, so the id must be sent as a string and without a space after the
    // colon.
    EXPECT_NE(body.find("\"ktypeId\":\"600001\""), std::string::npos);
}

// A refused load reports false and leaves no batches, so a caller has to look at the result of
// load to tell a failure from goods without batches.
TEST_F(GoodsBindBatchTest, AFailedRequestLeavesTheListEmpty)
{
    backendsim::Fault refused;
    // The HTTP status says success and only the code inside the body says 500, so the refusal must
    // be read from the body.
    refused.status = 200;
    refused.body = R"({"code":500,"message":"busy"})";
    sim().setFault("/sale/shopsale/bill/getGoodsBatchList", refused);
    GoodsBindBatch rules(line_);
    EXPECT_FALSE(run(rules.load(nullptr)));
    EXPECT_TRUE(rules.batches().empty());
    // An unknown stock is shown as zero, not as an empty text.
    EXPECT_EQ(GoodsBindBatch::stockText(std::nullopt), QStringLiteral("0"));
}

// A text with a trailing Z is moved to local time before its date is taken; a text without a zone
// keeps the date it names.
TEST_F(GoodsBindBatchTest, DatesShowAsLocalDates)
{
    // The tests run at UTC+8.
    struct Case {
        std::optional<QString> text;
        // At UTC+8, 16:00:00Z is midnight of the next day and gives 07-02, while one second
        // earlier is 23:59:59 and stays on 07-01. Unreadable, null and absent texts all give an
        // empty text.
        const char* shown;
    } const cases[] = {
        {QStringLiteral("2023-07-01T16:00:00Z"), "2023-07-02"},
        {QStringLiteral("2023-07-01 16:00:00.000Z"), "2023-07-02"},
        {QStringLiteral("2023-07-01T15:59:59Z"), "2023-07-01"},
        {QStringLiteral("2023-07-01"), "2023-07-01"},
        {QStringLiteral("2023-07-01 08:30:00"), "2023-07-01"},
        {QStringLiteral("not a date"), ""},
        {QString(), ""},
        {std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(GoodsBindBatch::parseDate(c.text), QString::fromLatin1(c.shown));
    }
}

// Both conditions must hold: cost mode 1 and the permission set to true. An absent permission
// counts as a refusal.
TEST_F(GoodsBindBatchTest, TheBatchPriceNeedsCostByBatchAndTheRight)
{
    struct Case {
        const char* name;
        long long costMode;
        const char* permissions;
        bool shown;
    } const cases[] = {
        {"by batch, allowed", 1, R"({"recordsheetProductCostPriceGroupConfigview":true})", true},
        {"by batch, refused", 1, R"({"recordsheetProductCostPriceGroupConfigview":false})", false},
        {"by batch, right absent", 1, R"({})", false},
        {"other cost mode", 0, R"({"recordsheetProductCostPriceGroupConfigview":true})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // showsBatchPrice is handed the cost mode alone and reads the permission from the saved
        // settings, so each row has to save its own set first.
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json::parse(c.permissions))));
        EXPECT_EQ(GoodsBindBatch::showsBatchPrice(c.costMode), c.shown);
    }
}

// Takes the page from a finished load to a tapped row, with the bound line coming back as the
// result of show.
TEST_F(GoodsBindBatchTest, TheDialogListsTheBatchesAndATapBindsOne)
{
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1200, 900);
    window.show();
    auto* page = new goods::GoodsBindBatchPage(line_);
    auto result = page->show(&window);
    // Waits until the load has ended, so the rows can be looked up without polling.
    run(page->load());
    QApplication::processEvents();
    // Carries out pending deleteLater calls, so that findChildren does not count widgets that are
    // about to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto rows = page->findChildren<QWidget*>(QStringLiteral("batchRow"));
    ASSERT_EQ(rows.size(), 2);
    const auto texts = [](QWidget* row) {
        QStringList out;
        for (auto* label : row->findChildren<QLabel*>())
            out << label->text();
        return out;
    };
    // Compares the complete list of labels, so a fifth one, such as a batch price, would fail the
    // check.
    EXPECT_EQ(texts(rows[0]), (QStringList{"20261201", "2026-12-01", "2027-12-01", "10"}));

    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(result.isReady());
    const auto line = testsupport::waitFor(result).value<model::GoodsDetailDto>();
    EXPECT_EQ(line.batchNo, QStringLiteral("20261202"));
    // SetUp gives line_ no quantity, so the 1 comes from choosing the batch.
    EXPECT_EQ(line.unitQty, core::Decimal(1));
}

// An empty list and a refusal both leave no rows, so the words are what tells the cashier which of
// them happened.
TEST_F(GoodsBindBatchTest, AListWithoutRowsSaysWhy)
{
    struct Case {
        const char* name;
        const char* body; // the back end's answer
        QString words;
    } const cases[] = {
        {"no batches", R"({"code":200,"message":"","data":{"list":[],"total":"0"}})", GoodsBindBatch::noBatchesText},
        {"refused", R"({"code":500,"message":"busy"})", GoodsBindBatch::failedText},
    };
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1200, 900);
    window.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backendsim::Fault answer;
        answer.status = 200;
        answer.body = c.body;
        // Each row sets its own answer for one request, matching the single page it opens.
        answer.times = 1;
        sim().setFault("/sale/shopsale/bill/getGoodsBatchList", answer);
        // open is not awaited: it puts the page on top of the navigator and its result becomes
        // ready only when the page closes.
        auto opened = goods::GoodsBindBatchPage::open(&window, line_);
        auto* page = qobject_cast<goods::GoodsBindBatchPage*>(window.navigator()->top());
        ASSERT_NE(page, nullptr);
        // Gives the text of the first visible status label, or an empty text if none is visible.
        const auto shownWords = [page] {
            for (auto* label : page->findChildren<QLabel*>(QStringLiteral("batchStatus")))
                if (label->isVisibleTo(page))
                    return label->text();
            return QString();
        };
        // Checked before the event loop runs again, while the answer is still outstanding; waiting
        // first could miss the loading text.
        EXPECT_EQ(shownWords(), GoodsBindBatch::loadingText);
        EXPECT_TRUE(waitUntil([&] { return shownWords() == c.words; })) << shownWords().toStdString();
        EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("batchRow")).isEmpty());
        // Closed without a choice: the line comes back as it was.
        QTest::keyClick(page, Qt::Key_Escape);
        ASSERT_TRUE(opened.isReady());
        const auto back = testsupport::waitFor(opened);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->batchNo, QString());
    }
}
