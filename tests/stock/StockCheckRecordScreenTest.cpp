// The stocktaking record screen over the simulator: its opening request, the
// query button, and what each missing right refuses.
#include "SimFixture.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterBox.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "stock/StockCheckModel.h"
#include "stock/StockCheckRecord.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using core::Json;

// The simulator login with store 300001 and warehouse 600001 saved, and a main window to open the
// record screen in. SetUp saves no rights, so each test calls grant() before open().
class StockCheckRecordScreenTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        window.navigator()->push(new QLabel("home"));
        window.resize(1920, 1080);
        window.show();
    }
    // The viewing right has its own switch and the other three share one. The save is waited for,
    // so the rights are stored before a test opens the screen.
    static void grant(bool view, bool others)
    {
        Json rights = Json::object();
        rights["analysiscloudStockCheckRecordview"] = view;
        rights["analysiscloudStockCheckRecordcreate"] = others;
        rights["analysiscloudStockCheckRecordmodify"] = others;
        rights["analysiscloudStockCheckRecorddelete"] = others;
        testsupport::waitFor(settings::SpTool::savePermission(rights));
    }
    std::vector<backendsim::RecordedRequest> listed()
    {
        return sim().requestsTo("/sale/shopsale/analysiscloud/getListStockCheckRecord");
    }
    // Reads the messages off the toast views that are children of the window at this moment. A
    // toast that is already gone is missing from the list, so the tests ask whether it contains a
    // message, not how many there are.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // The fixed clock makes the dates of the opening request predictable. The screen's result is
    // dropped, as no test here waits for it to close. It returns once the table exists, which does
    // not mean the list has loaded: the tests wait for isLoading() themselves.
    stock::StockCheckRecord* open()
    {
        auto* page = new stock::StockCheckRecord(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page).then([](const QVariant&) {});
        waitUntil([&] { return page->table() != nullptr; });
        return page;
    }
    kit::MainWindow window;
};

TEST_F(StockCheckRecordScreenTest, OpeningRequestAndQuery)
{
    grant(true, true);
    auto* page = open();
    ASSERT_TRUE(waitUntil([&] { return listed().size() == 1 && !page->table()->isLoading(); }));
    const Json first = Json::parse(listed().back().body);
    EXPECT_EQ(first["pageIndex"], 1);
    EXPECT_EQ(first["pageSize"], 20);
    const Json& q = first["queryParams"];
    EXPECT_EQ(q["filterFinish"], 0);
    EXPECT_EQ(q["etypeId"], "");
    EXPECT_EQ(q["filterValue"], "");
    // Both ends are in UTC: at UTC+8 they are 1 March 00:00:00 and 31 March 23:59:59, so the range
    // takes in the whole day the screen is opened on.
    EXPECT_EQ(q["startDate"], "2024-02-29T16:00:00.000Z");
    EXPECT_EQ(q["endDate"], "2024-03-31T15:59:59.000Z");
    EXPECT_EQ(q["ktypeId"], "600001");

    page->numberBox()->controller()->setText("PD-9");
    page->finishBox()->choose(2);
    // Lets events queued by the two changes run first. Without this a reload they caused could
    // still be waiting, and the count below would prove nothing.
    QApplication::processEvents();
    EXPECT_EQ(listed().size(), 1u); // typing does not reload
    page->query();
    ASSERT_TRUE(waitUntil([&] { return listed().size() == 2; }));
    const Json queried = Json::parse(listed().back().body);
    EXPECT_EQ(queried["queryParams"]["filterValue"], "PD-9");
    EXPECT_EQ(queried["queryParams"]["filterFinish"], 2);
}

TEST_F(StockCheckRecordScreenTest, MissingRightsRefuseWithoutSending)
{
    grant(false, false);
    auto* page = open();
    ASSERT_TRUE(waitUntil([&] { return toasts().contains("没有盘点记录查看权限"); }));
    EXPECT_TRUE(listed().empty());

    run(page->newCheck());
    EXPECT_TRUE(toasts().contains("没有新增盘点的权限"));
    // Still open (checkState 0), so the refusal expected here is the one about the modify right.
    stock::StockCheckRecordEntity open;
    open.id = "1";
    open.checkState = 0;
    run(page->openRecord(open));
    EXPECT_TRUE(toasts().contains("你没有修改盘点记录的权限"));
    // Nothing was listed, so there is no row 0: the refusal has to come before the row is needed.
    run(page->table()->deleteCheck(0));
    EXPECT_TRUE(toasts().contains("没有删除盘点记录的权限，请到PC端设置"));
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/analysiscloud/deleteCheck").empty());
    // Neither the new stocktaking nor the opened record put a screen on top.
    EXPECT_EQ(window.navigator()->top(), page);
}

// A record's row is as high as its cells: none reaches out of the row into
// the one under it.
TEST_F(StockCheckRecordScreenTest, ARecordsRowHoldsItsCellsWhole)
{
    grant(true, true);
    // Written straight through the model, without a screen. Its warehouse is the saved store's and
    // its time falls in March 2024, so it fits the filters open() starts with.
    stock::StockCreateEntity create;
    create.checkKtypeId = "600001";
    create.checkType = 1;
    create.checkTime = QStringLiteral("2024-03-05 09:30:00");
    create.number = QStringLiteral("PD-20240305-001");
    create.checkPtypes.push_back(stock::StockCheckInfoEntity::fromJson(Json{{"ptypeId", "500001"}, {"id", "500001"}}));
    ASSERT_TRUE(run(stock::StockCheckModel::createCheck(nullptr, create)).ok());
    // Turns null if the screen is destroyed, where a plain pointer would dangle.
    const QPointer<stock::StockCheckRecord> page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] {
        return page->table()->rowCount() == 1 && !page->table()->isLoading() && page->table()->cell(0, 0)
            && page->table()->cell(0, 0)->isVisible();
    })) << "the record was not listed";
    // A cell's geometry is given in its parent's coordinates, so it can be compared with the row's
    // own rect() directly.
    const QWidget* row = page->table()->cell(0, 0)->parentWidget();
    EXPECT_GE(row->height(), 50);
    for (const QWidget* cell : page->table()->rows()[0]) {
        SCOPED_TRACE(cell->metaObject()->className());
        // For a QRect bottom() is top + height - 1: in a row 50 high, a cell from 0 with height 50
        // ends at 49 and fits, while one with height 51 ends at 50 and fails.
        EXPECT_TRUE(row->rect().contains(cell->geometry()))
            << "the row is " << row->height() << " high, the cell ends at " << cell->geometry().bottom();
    }
}
