// The inventory query: rows of the own warehouse from the answer's per
// warehouse quantities, the distribution over the active warehouses, and
// both through the simulator and on the screen.
#include "SimFixture.h"
#include "settings/SpTool.h"
#include "stock/InventoryQuery.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "kit/fields/ZeltoSearch.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

using core::Json;
using model::StockStatisticsDto;
using stock::InventoryHelper;

namespace {

// The per-warehouse quantities sit under keys that hold the warehouse id, such as
// "K1_inventoryQty". The parsed map is therefore kept on the row next to the typed fields.
StockStatisticsDto answerRow(const char* json)
{
    const Json map = Json::parse(json);
    StockStatisticsDto row = StockStatisticsDto::fromMap(map);
    row.sourceMap = map;
    return row;
}

model::KtypeItemDto warehouse(const char* id, const char* name)
{
    model::KtypeItemDto k;
    k.id = id;
    k.fullname = name;
    return k;
}

} // namespace

TEST(InventoryHelper, OwnWarehouseRowsTakeTheirStockFromTheAnswer)
{
    // The own quantity comes in three forms: a string with a trailing zero, no K1 key at all, and
    // a JSON number. The stockQty values 160 and 5 are decoys that must not survive.
    const stock::StockRows answer = {
        answerRow(R"({"pFullName":"可乐","stockQty":160,"K1_inventoryQty":"12.50","K2_inventoryQty":40})"),
        answerRow(R"({"pFullName":"可乐","stockQty":5,"K2_inventoryQty":5})"),
        answerRow(R"({"pFullName":"雪碧","K1_inventoryQty":3.000})"),
    };
    const auto rows = InventoryHelper::reconsitutionDataList(answer, "K1");
    ASSERT_EQ(rows.size(), 3U); // the same goods twice stays twice
    // "12.50" loses its trailing zero and 3.000 its fraction. The second row shows 0 although its
    // stockQty was 5, because a missing K1 key means no stock in the own warehouse.
    const char* shown[] = {"12.5", "0", "3"};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].ktypeId, "K1");
        EXPECT_EQ(InventoryHelper::stockText(rows[i].stockQty), shown[i]);
        // The rows for the list are new ones and do not carry the answer's map along.
        EXPECT_FALSE(rows[i].sourceMap.has_value());
    }
    EXPECT_EQ(rows[0].pFullName, "可乐");
}

TEST(InventoryHelper, DistributionFollowsTheAnswerOverActiveWarehouses)
{
    // K2 stands before K1 and the plain stockQty lies between the warehouse keys, so the order and
    // the choice of keys can both be checked. K9 has a quantity but is not among the active
    // warehouses.
    const StockStatisticsDto row =
        answerRow(R"({"K2_inventoryQty":40,"stockQty":52,"K9_inventoryQty":7,"K1_inventoryQty":"12"})");
    const auto rows = InventoryHelper::reconsitutionDataListForKtype(row, {warehouse("K1", "一店仓库"),
                                                                           warehouse("K2", "二店仓库")});
    // Only K2 and K1 remain: stockQty is no warehouse key and K9 has no active warehouse. The rows
    // follow the answer's key order, not that of the warehouse list, which starts with K1.
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].ktypeFullname, "二店仓库");
    // The quantity keeps the JSON type it came with: the number 40 here, the string "12" for K1.
    EXPECT_EQ(rows[0].stockQty, 40);
    EXPECT_EQ(rows[1].ktypeId, "K1");
    EXPECT_EQ(rows[1].stockQty, "12");

    // The goods' own row of an answer: by SKU, by goods without one, else none.
    const stock::StockRows answer = {answerRow(R"({"ptypeId":"P1","ptypeSkuId":"S1"})"),
                                     answerRow(R"({"ptypeId":"P2","ptypeSkuId":"S2"})")};
    // The result points into the answer itself, so the answer has to outlive it.
    EXPECT_EQ(InventoryHelper::rowOfGoods(answer, answerRow(R"({"ptypeSkuId":"S2"})")), &answer[1]);
    EXPECT_EQ(InventoryHelper::rowOfGoods(answer, answerRow(R"({"ptypeId":"P2"})")), &answer[1]);
    EXPECT_EQ(InventoryHelper::rowOfGoods(answer, answerRow(R"({})")), nullptr);
    // An SKU that no row has gives null, just as a row without any id does.
    EXPECT_EQ(InventoryHelper::rowOfGoods(answer, answerRow(R"({"ptypeSkuId":"S9"})")), nullptr);
}

class InventoryQueryTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        // Waits until the store is saved, so that a search started by the test already finds
        // warehouse 600001.
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }
    // Gives a null Json when nothing was sent, so a test that looks into the body fails on its
    // comparison instead of calling back() on an empty list.
    Json lastDistBody()
    {
        const auto s = sim().requestsTo("/sale/shopsale/analysiscloud/getNventoryGoodsDistList");
        return s.empty() ? Json() : s.back().json();
    }
};

TEST_F(InventoryQueryTest, TheScreenListsTheOwnWarehousesStock)
{
    stock::InventoryQuery screen;
    EXPECT_TRUE(screen.state()->dataList().empty());
    // Building the screen asks nothing; the first request comes with the first search.
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/analysiscloud/getNventoryGoodsDistList").empty());

    run(screen.state()->search("可乐"));
    const Json params = lastDistBody()["queryParams"];
    EXPECT_EQ(params["filterValue"], "可乐");
    EXPECT_EQ(params["skuId"], "");
    // The warehouse goes out as a list even though it is only the store's own one.
    EXPECT_EQ(params["ktypeIds"], Json::parse(R"(["600001"])"));
    ASSERT_EQ(screen.state()->dataList().size(), 1U);
    const auto stocks = screen.findChildren<QLabel*>("inventoryStock");
    ASSERT_EQ(stocks.size(), 1);
    EXPECT_EQ(stocks[0]->text(), "120");

    // An empty text asks too; a failure keeps the rows.
    run(screen.state()->search(""));
    EXPECT_EQ(lastDistBody()["queryParams"]["filterValue"], "");
    const size_t all = screen.state()->dataList().size();
    // With more than one row here, the kept list differs from the single row that a search for one
    // kind of goods can give.
    EXPECT_GT(all, 1U);
    // Offline makes the next search fail, so the row count must stay that of the empty search.
    backend::OfflineMode::setOffline(true);
    run(screen.state()->search("雪碧"));
    EXPECT_EQ(screen.state()->dataList().size(), all);
}

TEST_F(InventoryQueryTest, TheDistributionOfOneGoodsItem)
{
    stock::InventoryQuery screen;
    run(screen.state()->search("可乐"));
    ASSERT_EQ(screen.state()->dataList().size(), 1U);

    stock::InventoryDialog dialog(screen.state()->dataList()[0]);
    // The dialog loads its distribution by itself once built, so the rows arrive only while the
    // event loop runs.
    ASSERT_TRUE(waitUntil([&] { return !dialog.state()->ktypeDataList().empty(); }));
    const auto& rows = dialog.state()->ktypeDataList();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].ktypeId, "600001");
    EXPECT_EQ(rows[0].stockQty, 120.0);
    EXPECT_EQ(rows[1].ktypeId, "600002");
    // The request names the SKU and leaves ktypeIds null, unlike the screen's search. That is how
    // warehouse 600002 gets into the answer beside the own one.
    EXPECT_EQ(lastDistBody()["queryParams"]["skuId"], "510001");
    EXPECT_TRUE(lastDistBody()["queryParams"]["ktypeIds"].is_null());
    EXPECT_EQ(dialog.findChildren<QWidget*>("inventoryKtypeRow").size(), 2);
}

// Every keystroke searches; an earlier search answered after a later one
// must not put its rows under the later text.
TEST_F(InventoryQueryTest, ASearchAnsweredLateIsNotShownUnderANewerText)
{
    stock::InventoryQuery screen;
    screen.resize(1200, 800);
    // The qualified name is needed because InventoryQuery has a show of its own that takes a
    // widget and hides the one of QWidget.
    screen.QWidget::show();
    const std::string path = "/sale/shopsale/analysiscloud/getNventoryGoodsDistList";
    backendsim::Fault late;
    late.status = 200;
    late.body = R"({"code":200,"message":"成功","data":{"list":[{"pFullName":"旧结果","600001_inventoryQty":9}]}})";
    late.delayMs = 1500;
    // Only the first request gets the held answer; the three after it are answered by the
    // simulator as usual.
    late.times = 1;
    sim().setFault(path, late);

    QLineEdit* field = screen.searchBox()->field();
    QTest::keyClicks(field, "P");
    // The rest is typed only after the search for "P" has gone out, so the delay of 1500 ms is
    // sure to hit the oldest search.
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(path).size() == 1; }));
    // Three more keys make four searches in all: "P", "P0", "P00" and "P001".
    QTest::keyClicks(field, "001");
    // All four searches answered, the late one included.
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(path).size() == 4 && ui_.ui.closedLoadings.size() == 4; }));
    // Widgets released with deleteLater still count as children until this event is handled, and
    // findChildren below would return rows already replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(screen.state()->searchText(), "P001");
    // Had the late answer won, the row would be "旧结果" with a stock of 9.
    ASSERT_EQ(screen.state()->dataList().size(), 1U);
    EXPECT_EQ(screen.state()->dataList()[0].pFullName, "可乐 500ml");
    const auto stocks = screen.findChildren<QLabel*>("inventoryStock");
    ASSERT_EQ(stocks.size(), 1);
    EXPECT_EQ(stocks[0]->text(), "120");
}

// Opened over the till's window as the menu opens it: the result area takes
// the box's height, so the goods found show as rows one under another, not
// as one clipped row.
TEST_F(InventoryQueryTest, TheFoundGoodsShowRowUnderRowInTheBox)
{
    kit::MainWindow window;
    window.resize(1920, 1080);
    auto* home = new QLabel("home");
    auto pushed = window.navigator()->push(home);
    Q_UNUSED(pushed);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto shown = stock::InventoryQuery::show(home);
    Q_UNUSED(shown);
    stock::InventoryQuery* query = nullptr;
    // The box appears only after events have run, so each round looks for it again and also waits
    // until it is visible.
    ASSERT_TRUE(waitUntil([&] { return (query = window.findChild<stock::InventoryQuery*>()) && query->isVisible(); }));
    // Typed as the cashier types: every key searches; "0" finds the goods by their numbers.
    QTest::keyClicks(query->searchBox()->field(), "0");
    // One row could not show whether rows stand under one another, so at least three are awaited.
    ASSERT_TRUE(waitUntil([&] { return query->findChildren<QWidget*>("inventoryRow").size() >= 3; }));
    QApplication::processEvents();
    auto* area = query->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    const QWidget* viewport = area->viewport();
    const auto rows = query->findChildren<QWidget*>("inventoryRow");
    // Before the layout has run the heights can be 0, and the checks below would then say nothing.
    ASSERT_TRUE(waitUntil([&] { return rows.first()->height() > 0 && viewport->height() > 0; }));
    // The box stays inside the window.
    EXPECT_TRUE(window.rect().contains(QRect(query->mapTo(&window, QPoint()), query->size())));
    for (QWidget* row : rows) {
        // The row's rectangle is moved into the viewport's coordinates. It must lie inside
        // completely, so a row cut off at the edge fails, as does one that needs scrolling.
        const QRect inArea(row->mapTo(viewport, QPoint()), row->size());
        EXPECT_TRUE(viewport->rect().contains(inArea))
            << "a row of " << row->height() << " px is clipped in an area of " << viewport->height() << " px";
    }
}
