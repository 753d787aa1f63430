// The stocktaking bill screen over the simulator: the head of a new
// stocktaking, a scan that creates it, and a save that closes the screen.
#include "SimFixture.h"
#include "kit/filters/FilterBox.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "stock/StockCheckPage.h"
#include "stock/StockCheckTableWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using core::Json;

class StockCheckPageScreenTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        settings::StoreEtype e;
        e.etypeId = QStringLiteral("200001");
        e.etypeName = QStringLiteral("店长");
        store.etypeList = {e};
        QCoro::waitFor(settings::SpTool::saveStoreInfo(store));
        window.navigator()->push(new QLabel("records"));
        window.resize(1920, 1080);
        window.show();
    }
    std::vector<backendsim::RecordedRequest> sent(const std::string& call)
    {
        return sim().requestsTo("/sale/shopsale/analysiscloud/" + call);
    }
    kit::MainWindow window;
};

TEST_F(StockCheckPageScreenTest, ANewStocktakingFromScanToSave)
{
    stock::RecordRights rights;
    rights.view = rights.create = rights.modify = rights.remove = true;
    auto* page = new stock::StockCheckPage(std::nullopt, rights, QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    auto closed = kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page);
    ASSERT_TRUE(waitUntil([&] { return page->numberBox() && !page->numberBox()->controller()->text().isEmpty(); }));
    EXPECT_TRUE(page->numberBox()->controller()->text().startsWith("PD-"));
    EXPECT_EQ(page->dateBox()->controller()->text(), "2024-03-05 09:30:00");
    EXPECT_EQ(page->checkerBox()->dropDown()->currentText(), "店长");
    EXPECT_TRUE(page->bottomBar()->isVisible());

    page->scanBox()->controller()->setText("6900000000011");
    page->scanBox()->submitScan();
    ASSERT_TRUE(waitUntil([&] { return !page->session().checkId().isEmpty(); }));
    EXPECT_EQ(Json::parse(sent("createCheck").back().body)["checkEtypeId"], "200001");
    ASSERT_TRUE(waitUntil([&] { return page->table()->rowCount() > 0 && !page->table()->isLoading(); }));

    run(page->saveAndClose(false));
    ASSERT_TRUE(waitUntil([&] { return closed.isReady(); }));
    EXPECT_EQ(sent("saveCheck").size(), 1u);
}
