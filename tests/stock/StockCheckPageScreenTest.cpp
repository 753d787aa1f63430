// The stocktaking bill screen over the simulator: the head of a new
// stocktaking, a scan that creates it, a save that closes the screen, and a
// finish tried against every reply the till cannot trust.
#include "BadReplies.h"
#include "StockCheckFixture.h"
#include "backendsim/Store.h"
#include "kit/filters/FilterBox.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "stock/StockCheckPage.h"
#include "stock/StockCheckTableWidget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using core::Json;

class StockCheckPageScreenTest : public StockCheckSimTest {
protected:
    void SetUp() override
    {
        StockCheckSimTest::SetUp();
        window.navigator()->push(new QLabel("records"));
        window.resize(1920, 1080);
        window.show();
    }
    // A new stocktaking opened over the records screen (its close awaited).
    QCoro::Task<QVariant> openNew(stock::StockCheckPage*& page)
    {
        page = new stock::StockCheckPage(std::nullopt, stocktest::allRights(), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        return kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page);
    }
    // The stocktaking's state on the back end (0 open, 1 finished).
    int simCheckState(const QString& checkId)
    {
        int state = -1;
        sim().withStore([&](backendsim::Store& s) {
            if (auto row = s.queryOne("SELECT head FROM sim_stock_check WHERE id = ?", {checkId.toStdString()}))
                state = Json::parse((*row)["head"].get<std::string>()).value("checkState", -1);
        });
        return state;
    }
    kit::MainWindow window;
};

TEST_F(StockCheckPageScreenTest, ANewStocktakingFromScanToSave)
{
    stock::StockCheckPage* page = nullptr;
    auto closed = openNew(page);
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

// Every bad reply of the table answers "完成盘点": one message, and the
// screen stays with its goods and its stocktaking open; once the back end
// answers properly the same screen finishes.
TEST_F(StockCheckPageScreenTest, AFailedFinishTellsWhyAndKeepsTheScreen)
{
    stock::StockCheckPage* page = nullptr;
    auto closed = openNew(page);
    ASSERT_TRUE(waitUntil([&] { return page->scanBox() != nullptr; }));
    page->scanBox()->controller()->setText("6900000000011");
    page->scanBox()->submitScan();
    ASSERT_TRUE(waitUntil([&] { return page->table()->rowCount() > 0 && !page->table()->isLoading(); }));
    const QString checkId = page->session().checkId();
    const int rows = page->table()->rowCount();
    auto* finish = page->findChild<QAbstractButton*>(QStringLiteral("stockFinish"));
    ASSERT_NE(finish, nullptr);

    for (const testsupport::BadReply& c : testsupport::badReplies()) {
        SCOPED_TRACE(c.name);
        ui_.ui.toasts.clear();
        sim().setFault("/sale/shopsale/analysiscloud/saveInout", c.fault);
        QTest::mouseClick(finish, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !ui_.ui.toasts.isEmpty() && ui_.ui.openLoadings.empty(); }));
        // Anything more would have come with the failure itself.
        QCoreApplication::processEvents();
        ASSERT_EQ(ui_.ui.toasts.size(), 1) << ui_.ui.toasts.join(" | ").left(400).toStdString();
        if (c.toastIsPrefix)
            EXPECT_TRUE(ui_.ui.toasts[0].startsWith(c.toast)) << ui_.ui.toasts[0].toStdString();
        else
            EXPECT_EQ(ui_.ui.toasts[0].toStdString(), c.toast.toStdString());
        // Nothing lost: the screen, its goods and its open stocktaking.
        EXPECT_FALSE(closed.isReady());
        EXPECT_EQ(window.navigator()->top(), page);
        EXPECT_EQ(page->session().checkId(), checkId);
        EXPECT_TRUE(page->session().editable());
        EXPECT_EQ(page->table()->rowCount(), rows);
        EXPECT_EQ(simCheckState(checkId), 0);
    }

    sim().clearFaults();
    QTest::mouseClick(finish, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed.isReady(); }));
    EXPECT_EQ(simCheckState(checkId), 1);
}
