// The goods choice of a stocktaking over the simulator: the search of the
// store's warehouse, and a click handing the goods' rows over.
#include "SimFixture.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "stock/StockPtypeSelect.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

using core::Json;

class StockPtypeChoiceTest : public SimTest {
protected:
    // The base set-up and the login come first. Saving the store is waited for, so that it has
    // finished before a test body starts.
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("400001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }
    // Gives the body of the newest request to that path. With no request it records a failure and
    // returns a null value, as a fatal assertion cannot be used in a function that returns
    // something.
    Json lastBody(const std::string& path)
    {
        const auto s = sim().requestsTo("/sale/" + path);
        EXPECT_FALSE(s.empty()) << path;
        return s.empty() ? Json() : Json::parse(s.back().body, nullptr, false);
    }
    settings::StoreInfo store;
};

TEST_F(StockPtypeChoiceTest, SearchesTheWarehouseAndHandsTheClickedGoodsOver)
{
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1600, 1000);
    window.show();
    // Stays unset until the callback runs, which tells "never called" from "called with no rows".
    std::optional<std::vector<stock::StockCheckInfoEntity>> chosen;
    auto* dialog = new stock::StockPtypeSelect(store, [&](auto rows) { chosen = rows; });
    auto closed = dialog->show(&window);
    // The first line widget appears once the opening search has been answered, so its request can
    // be read from here on.
    ASSERT_TRUE(waitUntil([&] { return dialog->lineWidget(0) != nullptr; }));
    const Json search = lastBody("shopsale/bill/selectPtypeAndCombo");
    EXPECT_EQ(search["pageIndex"], 1);
    EXPECT_EQ(search["pageSize"], 20);
    EXPECT_EQ(search["queryParams"]["ktypeId"], "600001");
    EXPECT_EQ(search["queryParams"]["stockSelect"], true);
    EXPECT_EQ(search["queryParams"]["searchBySn"], true);
    EXPECT_EQ(search["queryParams"]["filterValue"], "");

    // Taken after the opening search, as the base for counting the ones that follow.
    const auto searches = sim().requestsTo("/sale/shopsale/bill/selectPtypeAndCombo").size();
    dialog->searchField()->setText("zzz-no-such-goods");
    ASSERT_TRUE(waitUntil([&] { return dialog->lineWidget(0) == nullptr; }));
    EXPECT_EQ(lastBody("shopsale/bill/selectPtypeAndCombo")["queryParams"]["filterValue"], "zzz-no-such-goods");
    dialog->searchField()->clear();
    ASSERT_TRUE(waitUntil([&] { return dialog->lineWidget(0) != nullptr; }));
    // Exactly two more: one for the text set in a single step, one for clearing it.
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/selectPtypeAndCombo").size(), searches + 2);

    const auto& line = dialog->choice().lines().at(0);
    // Copied before the click, because line refers into the dialog's own list and the click closes
    // the dialog.
    const QString id = line.id;
    qobject_cast<QAbstractButton*>(dialog->lineWidget(0))->click();
    ASSERT_TRUE(waitUntil([&] { return closed.isReady(); }));
    const Json query = lastBody("shopsale/analysiscloud/getPtypes");
    // One click asks for exactly the clicked goods, in the same warehouse as the search.
    EXPECT_EQ(query["ptypeIds"], Json::array({id.toStdString()}));
    EXPECT_EQ(query["checkPtypes"].size(), 1u);
    EXPECT_EQ(query["ktypeId"], "600001");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->empty());
}
