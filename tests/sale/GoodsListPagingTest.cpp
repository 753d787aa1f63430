// The paged goods search of the choice dialogs, through the simulator.
#include "SimFixture.h"

#include "sale/GoodsListPaging.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <gtest/gtest.h>

using sale::GoodsListPaging;

// Runs the paged goods search against the simulator and checks the list, the page index and the
// offer of more after each answer. SetUp logs in and saves a store, whose ids the request must
// carry. A test then sets the reply with answerRecords, runs request or refresh, and reads the
// state of the paging object. pageIndex names the page to ask for next: 1 before any answer, one
// higher after each page taken in.
class GoodsListPagingTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("100");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }
    // Answers the next searches with `count` records.
    void answerRecords(int count)
    {
        // Ids start from 1 on each call, so two pages set this way would hold the same goods; the
        // tests look only at how many arrive.
        core::Json list = core::Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"id", std::to_string(i + 1)}, {"fullname", "商品" + std::to_string(i + 1)}});
        const core::Json reply = {{"code", 200}, {"message", "成功"}, {"data", {{"list", list}}}};
        sim().setFault("/sale/shopsale/bill/selectPtypeAndCombo", {200, reply.dump(), 0});
    }
};

TEST_F(GoodsListPagingTest, RequestSendsTheDialogsSearch)
{
    GoodsListPaging paging;
    paging.searchText = QStringLiteral("可乐");
    EXPECT_FALSE(paging.canLoadMore()); // not before the first page
    run(paging.request());
    ASSERT_EQ(paging.searchResults.size(), 2u); // the bottle and the box
    const auto sent = core::Json::parse(testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/selectPtypeAndCombo").body);
    EXPECT_EQ(sent["pageSize"], 40);
    // The dumped text is compared, so the order of the keys and the explicit nulls count as much
    // as the values.
    EXPECT_EQ(sent["queryParams"].dump(),
              R"({"btypeId":"100","ktypeId":"600001","otypeId":"300001","etypeId":null,"searchBySn":true,)"
              R"("filterValue":"可乐","fullBarCode":false,"ptypeLimit":true,"stockSelect":false,"typeId":null,)"
              R"("skuBarCode":null,"searchByPtype":false})");
    EXPECT_EQ(paging.pageIndex, 2);
    // Two records do not fill a page of 40, so no further page is offered.
    EXPECT_FALSE(paging.hasMore);
}

TEST_F(GoodsListPagingTest, FullPagesOfferMoreAndRefreshStartsAgain)
{
    GoodsListPaging paging;
    answerRecords(40);
    run(paging.request());
    EXPECT_EQ(paging.searchResults.size(), 40u);
    EXPECT_TRUE(paging.canLoadMore());

    answerRecords(0);
    // An empty page still counts as taken in: the index moves from 2 to 3, the 40 records stay,
    // and loading more ends.
    run(paging.request());
    EXPECT_EQ(paging.searchResults.size(), 40u);
    EXPECT_EQ(paging.pageIndex, 3);
    EXPECT_FALSE(paging.canLoadMore());

    answerRecords(5);
    run(paging.refresh());
    EXPECT_EQ(paging.searchResults.size(), 5u); // page 1 replaces the list
    EXPECT_EQ(paging.pageIndex, 2);

    sim().setFault("/sale/shopsale/bill/selectPtypeAndCombo", {500, "{}", 0});
    run(paging.refresh());
    EXPECT_TRUE(paging.searchResults.empty()); // a failed first page empties the list
    EXPECT_FALSE(paging.hasMore);
}

TEST_F(GoodsListPagingTest, PageAfterTheDialogClosedIsDropped)
{
    auto* dialog = new QObject;
    GoodsListPaging paging(dialog);
    answerRecords(3);
    auto task = paging.request();
    // The dialog goes after the task is made and before it is run to its end. The three records
    // are then dropped and the index stays at 1, so nothing of the late page shows.
    delete dialog;
    run(std::move(task));
    EXPECT_TRUE(paging.searchResults.empty());
    EXPECT_EQ(paging.pageIndex, 1);
}
