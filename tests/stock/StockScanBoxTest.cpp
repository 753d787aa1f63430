// The stocktaking screen's scan box as a scanner uses it, with the till's
// own loading dialogs over the screen: the screen opens with the keyboard in
// the box, and codes that come 150 ms apart, while the look-ups of the ones
// before are under way, are each counted in order without a tap between;
// the box keeps the keyboard after each code and after the table reloads.
// And what the back end counts when the same goods or serial number is
// scanned again.
#include "DemoStore.h"
#include "KeysAtPace.h"
#include "LoadingDialogsWindow.h"
#include "StockCheckFixture.h"
#include "backendsim/Store.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterBox.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "stock/StockCheckPage.h"
#include "stock/StockCheckSession.h"
#include "stock/StockCheckTableWidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <map>

using core::Json;

namespace {

// What the back end holds for the stocktaking, one entry per row: the goods
// id, its count and its serial numbers.
struct CountedRow {
    std::string ptypeId;
    double count = -1;
    std::vector<std::string> serials;
};

} // namespace

class StockScanBoxTest : public StockCheckSimTest {
protected:
    std::vector<CountedRow> counted(const QString& checkId)
    {
        std::vector<CountedRow> out;
        sim().withStore([&](backendsim::Store& s) {
            for (const Json& r : s.query("SELECT row FROM sim_stock_check_row WHERE check_id = ? ORDER BY id",
                                         {checkId.toStdString()})) {
                const Json row = Json::parse(r["row"].get<std::string>());
                CountedRow c;
                c.ptypeId = row.value("ptypeId", "");
                c.count = row.value("checked", false) && row["checkQty"].is_number() ? row["checkQty"].get<double>()
                                                                                       : -1;
                for (const Json& sn : row.value("checkSnList", Json::array()))
                    c.serials.push_back(sn.value("snno", ""));
                out.push_back(std::move(c));
            }
        });
        return out;
    }
    std::vector<std::string> scannedTexts()
    {
        std::vector<std::string> texts;
        for (const auto& r : sim().requestsTo("/sale/shopsale/analysiscloud/searchPtypeByScan"))
            texts.push_back(Json::parse(r.body).value("filterValue", ""));
        return texts;
    }
};

TEST_F(StockScanBoxTest, FiveCodesAtAScannersPaceAreEachCountedAndTheBoxKeepsTheKeyboard)
{
    // The till's own loading dialogs lie over the screen while a look-up is
    // under way.
    testsupport::LoadingDialogsWindow shown;
    ASSERT_NO_FATAL_FAILURE(shown.open("records"));
    kit::MainWindow& window = shown.window;

    auto* page = new stock::StockCheckPage(std::nullopt, stocktest::allRights(), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    auto closed = kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page);
    const auto settled = [&] {
        return page->scanBox() && !page->session().scanning() && window.navigator()->top() == page
            && !page->table()->isLoading();
    };
    ASSERT_TRUE(waitUntil([&] { return settled() && !page->numberBox()->controller()->text().isEmpty(); }));
    QApplication::processEvents();
    QLineEdit* box = page->scanBox()->controller();
    EXPECT_EQ(QApplication::focusWidget(), box) << "the screen did not open with the keyboard in its scan box";

    // 矿泉水 three times, 雪碧 twice, each code 150 ms after the one before.
    const QStringList codes = {"6900000000035", "P002", "6900000000035", "P002", "6900000000035"};
    testsupport::KeysAtPace keys(&window);
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0)
            QTest::qWait(150);
        keys.scan(codes[i]);
    }
    ASSERT_TRUE(waitUntil(settled));
    QApplication::processEvents();

    std::vector<std::string> expected;
    for (const QString& c : codes)
        expected.push_back(c.toStdString());
    EXPECT_EQ(scannedTexts(), expected) << "a code did not reach the look-up, or not in its order";
    EXPECT_EQ(QApplication::focusWidget(), box) << "the scan box lost the keyboard";
    EXPECT_TRUE(box->text().isEmpty());
    const QString checkId = page->session().checkId();
    ASSERT_FALSE(checkId.isEmpty());
    std::map<std::string, double> byGoods;
    for (const CountedRow& r : counted(checkId))
        byGoods[r.ptypeId] += r.count;
    EXPECT_EQ(counted(checkId).size(), 2u) << "goods scanned again made a row of its own";
    EXPECT_EQ(byGoods, (std::map<std::string, double>{{"500002", 2.0}, {"500003", 3.0}}));
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/analysiscloud/createCheck").size(), 1u);
    EXPECT_EQ(page->table()->rowCount(), 2);

    // A code typed slowly afterwards, with no tap, still lands in the box.
    keys.typeLine(QStringLiteral("P002"), testsupport::KeysAtPace::kPersonGapMs);
    ASSERT_TRUE(waitUntil(settled));
    EXPECT_EQ(scannedTexts().size(), 6u);
    EXPECT_EQ(QApplication::focusWidget(), box);
}

// The back end counts a scan: one piece of the goods per code, the serial
// number for a serial number's code; goods scanned again are counted on
// their row, never as a second one.
TEST_F(StockScanBoxTest, GoodsScannedAgainAreCountedOnTheirOwnRow)
{
    struct Case {
        const char* name;
        QStringList codes;
        std::vector<CountedRow> rows;
    };
    const Case cases[] = {
        {"the same barcode twice", {"6900000000035", "6900000000035"}, {{"500003", 2, {}}}},
        {"a barcode, another goods, the first again",
         {"6900000000035", "P002", "6900000000035"},
         {{"500003", 2, {}}, {"500002", 1, {}}}},
        {"the same serial number twice", {"SN0001", "SN0001"}, {{"500001", 1, {"SN0001"}}}},
        {"two serial numbers of the same goods", {"SN0001", "SN0002"}, {{"500001", 2, {"SN0001", "SN0002"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stock::StockCheckSession session(std::nullopt, stocktest::allRights(), stocktest::countingStore(), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        run(session.start());
        for (const QString& code : c.codes)
            run(session.scan(code));
        ASSERT_FALSE(session.checkId().isEmpty());
        const auto rows = counted(session.checkId());
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].ptypeId, c.rows[i].ptypeId) << i;
            EXPECT_EQ(rows[i].count, c.rows[i].count) << i;
            EXPECT_EQ(rows[i].serials, c.rows[i].serials) << i;
        }
    }
}

// 保存盘点记录 or 完成盘点 pressed while a scanned code is still being looked
// up: the stocktaking would be saved, or finished, without the goods on their
// way, which then land on a stocktaking already closed. The press is refused
// in words and sends nothing; the screen stays and counts the goods.
TEST_F(StockScanBoxTest, SavingWaitsForTheCodesStillBeingLookedUp)
{
    for (const char* button : {"stockSave", "stockFinish"}) {
        SCOPED_TRACE(button);
        testsupport::LoadingDialogsWindow shown;
        ASSERT_NO_FATAL_FAILURE(shown.open("records"));
        kit::MainWindow& window = shown.window;
        auto* page = new stock::StockCheckPage(std::nullopt, stocktest::allRights(),
                                               QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        auto closed = kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page);
        const auto settled = [&] {
            return page->scanBox() && !page->session().scanning() && window.navigator()->top() == page
                && !page->table()->isLoading();
        };
        ASSERT_TRUE(waitUntil([&] { return settled() && !page->numberBox()->controller()->text().isEmpty(); }));
        // A first code counted, so that the stocktaking exists and could be saved.
        testsupport::KeysAtPace keys(&window);
        keys.scan(QStringLiteral("P002"));
        ASSERT_TRUE(waitUntil([&] { return settled() && !page->session().checkId().isEmpty(); }));
        sim().setFault("/sale/shopsale/analysiscloud/searchPtypeByScan", testsupport::lateAnswer(1500));
        sim().clearRequests();

        keys.scan(QStringLiteral("6900000000035"));
        ASSERT_TRUE(waitUntil([&] { return page->session().scanning(); }));
        auto* press = page->findChild<QWidget*>(QString::fromUtf8(button));
        ASSERT_NE(press, nullptr);
        QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
        QApplication::processEvents();
        QStringList toasts;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            toasts << t->spec().message;
        EXPECT_TRUE(toasts.contains(kit::kScansPending)) << toasts.join(" | ").toStdString();

        ASSERT_TRUE(waitUntil(settled));
        for (const auto& r : sim().requests())
            EXPECT_EQ(r.path.find("/sale/shopsale/analysiscloud/save"), std::string::npos)
                << "saved while a code was being looked up: " << r.path;
        EXPECT_EQ(window.navigator()->top(), page) << "the screen closed with a code still being looked up";
        std::map<std::string, double> byGoods;
        for (const CountedRow& r : counted(page->session().checkId()))
            byGoods[r.ptypeId] += r.count;
        EXPECT_EQ(byGoods, (std::map<std::string, double>{{"500002", 1.0}, {"500003", 1.0}}));
        sim().clearFaults();
    }
}
