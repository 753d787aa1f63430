// The give dialogs' state (paging, ticks, held rights cards) and the give
// calls through the back-end simulator.
#include "JsonKeys.h"
#include "SimFixture.h"
#include "backend/OfflineMode.h"
#include "member/GiveCards.h"

using core::Json;
using member::GiveCardsKind;
using member::GiveCardsModel;
using member::GiveCardsState;
using member::RightCartItemModel;

namespace {

// Ids run upwards from firstId, so rowsOf(3, 21) gives 21, 22 and 23, which continues a first page
// of 20 without repeating an id.
std::vector<RightCartItemModel> rowsOf(int count, int firstId = 1)
{
    std::vector<RightCartItemModel> rows;
    for (int i = 0; i < count; ++i) {
        RightCartItemModel r;
        r.id = QString::number(firstId + i);
        rows.push_back(r);
    }
    return rows;
}

} // namespace

TEST(GiveCardsStateTest, MorePagesFollowThePageSize)
{
    // A full page of 20 means more may follow, while 19 rows or none end the list. The opening
    // page and a refresh must judge this alike.
    struct Case {
        int rows;
        bool more;
    } cases[] = {{20, true}, {19, false}, {0, false}};
    for (const auto& c : cases) {
        GiveCardsState opened(GiveCardsKind::Coupons);
        opened.openingPage(rowsOf(c.rows));
        EXPECT_EQ(opened.hasMore(), c.more) << c.rows;

        GiveCardsState refreshed(GiveCardsKind::Coupons);
        refreshed.beginRefresh();
        EXPECT_TRUE(refreshed.refreshed(rowsOf(c.rows)));
        EXPECT_EQ(refreshed.hasMore(), c.more) << c.rows;
    }
    // Nothing came: the list stays, and the load counts as failed; a failed
    // load more keeps its raised page.
    GiveCardsState s(GiveCardsKind::Coupons);
    // The page goes from 1 to 2 with the failed load and to 3 with the next one, so the failed
    // page number is not asked for again. The 20 rows stay as they were.
    s.openingPage(rowsOf(20));
    s.beginLoadMore();
    EXPECT_FALSE(s.loadedMore(std::nullopt));
    EXPECT_EQ(s.page(), 2);
    EXPECT_EQ(s.rows().size(), 20u);
    s.beginLoadMore();
    // Three rows are appended to the 20, giving 23, and as 3 is less than a full page hasMore
    // turns false.
    EXPECT_TRUE(s.loadedMore(rowsOf(3, 21)));
    EXPECT_EQ(s.page(), 3);
    EXPECT_EQ(s.rows().size(), 23u);
    EXPECT_FALSE(s.hasMore());
}

TEST(GiveCardsStateTest, TicksAndSelectAll)
{
    GiveCardsState s(GiveCardsKind::Coupons);
    s.openingPage(rowsOf(3));
    s.toggleRow(0);
    s.toggleRow(1);
    EXPECT_FALSE(s.selectAll());
    s.toggleRow(2);
    EXPECT_TRUE(s.selectAll()); // every row ticked one by one
    // Unticking a single row is enough to clear the header; rows 0 and 2 stay ticked, which are
    // ids 1 and 3.
    s.toggleRow(1);
    EXPECT_FALSE(s.selectAll());
    EXPECT_EQ(s.chosenIds(), (QStringList{"1", "3"})); // list order

    // With some rows ticked and the header clear, toggleAll ticks every row instead of flipping
    // each one.
    s.toggleAll();
    EXPECT_TRUE(s.selectAll());
    EXPECT_EQ(s.chosenIds().size(), 3);
    // More rows after select-all: the header clears, the earlier rows stay.
    s.beginLoadMore();
    s.loadedMore(rowsOf(2, 4));
    EXPECT_FALSE(s.selectAll());
    EXPECT_EQ(s.chosenIds(), (QStringList{"1", "2", "3"}));
    // The header is clear at this point, so the first call ticks all five rows and the second
    // clears them all, including the three ticked before the load.
    s.toggleAll();
    s.toggleAll();
    EXPECT_TRUE(s.chosenIds().isEmpty());
}

TEST(GiveCardsStateTest, HeldRightsCardsAndCells)
{
    member::CardDto held;
    // A held card is matched by its template id against the row's id. Template 2 is therefore the
    // row at index 1, as rowsOf numbers from 1.
    held.cardTemplateId = QStringLiteral("2");
    GiveCardsState rights(GiveCardsKind::RightsCards, {held});
    rights.openingPage(rowsOf(3));
    EXPECT_FALSE(rights.isHeld(0));
    EXPECT_TRUE(rights.isHeld(1));
    EXPECT_EQ(rights.cellsOf(0).size(), 3);
    // The same held card is ignored for coupons, so a member can be given a coupon again. Coupon
    // rows also have four cells where rights cards have three.
    GiveCardsState coupons(GiveCardsKind::Coupons, {held});
    coupons.openingPage(rowsOf(3));
    EXPECT_FALSE(coupons.isHeld(1));
    EXPECT_EQ(coupons.cellsOf(0).size(), 4);
    // No page was opened here, so index 0 lies outside the list and must answer false.
    EXPECT_EQ(GiveCardsState(GiveCardsKind::RightsCards).isHeld(0), false);
}

class GiveCardsCallsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
};

TEST_F(GiveCardsCallsTest, CouponTemplatesAndTheirGiving)
{
    auto coupons = run(GiveCardsModel::getCouponsList(nullptr, 1));
    // Two levels are checked: ok() says the call did not fail, and the inner optional says a list
    // came. Both must hold before the list is dereferenced.
    ASSERT_TRUE(coupons.ok() && coupons.value());
    GiveCardsState s(GiveCardsKind::Coupons);
    s.openingPage(*coupons.value());
    ASSERT_EQ(s.rows().size(), 4u); // the demo coupons, no rights card
    EXPECT_FALSE(s.hasMore());
    const Json list = testsupport::lastRequestTo(sim(), "/sale/member/cardTemplate/getCardTemplateListGrant").json();
    // The keys are compared as an ordered list, so their order in the request counts as well as
    // their names.
    EXPECT_EQ(testsupport::keysOf(list),
              (std::vector<std::string>{"page", "pageSize", "stoped", "cardTypes", "checkDate", "useRange"}));
    EXPECT_EQ(s.cellsOf(0).mid(0, 3), (QStringList{"满100减10元券", "领取后30天有效", "代金券"}));

    // Indexes 0 and 2 are the templates 940002T and 940004T in the body expected below.
    s.toggleRow(0);
    s.toggleRow(2);
    const auto texts = member::GiveCardsTexts::of(GiveCardsKind::Coupons);
    EXPECT_TRUE(run(GiveCardsModel::giveRightsCardData(nullptr, {QStringLiteral("950001")}, s.chosenIds(),
                                                       texts.comment)));
    const Json give = testsupport::lastRequestTo(sim(), "/sale/member/cardTemplate/giveCardToVip").json();
    // The one comment text goes out twice, as comment and as sourceOperation. Comparing the whole
    // dump also fixes the order of the keys.
    EXPECT_EQ(give.dump(), R"({"vipIds":["950001"],"cardIds":["940002T","940004T"],"comment":"pos发放优惠券",)"
                           R"("sourceOperation":"pos发放优惠券"})");
    EXPECT_EQ(texts.success, QStringLiteral("优惠券发放成功"));
}

TEST_F(GiveCardsCallsTest, RightsTemplatesRefusalAndOffline)
{
    auto rights = run(GiveCardsModel::getRightsCardList(nullptr, 1));
    ASSERT_TRUE(rights.ok() && rights.value());
    ASSERT_EQ(rights.value()->size(), 1u);
    EXPECT_EQ(rights.value()->front().id, QStringLiteral("940001T"));

    // An unknown template is refused; offline nothing is sent: both false.
    EXPECT_FALSE(run(GiveCardsModel::giveRightsCardData(nullptr, {QStringLiteral("950001")}, {QStringLiteral("x")},
                                                        QStringLiteral("pos发放权益卡"))));
    // Counted after the refused giving, so the comparison below covers the offline call alone.
    const auto sent = sim().requestsTo("/sale/member/cardTemplate/giveCardToVip").size();
    backend::OfflineMode::setOffline(true);
    EXPECT_FALSE(run(GiveCardsModel::giveRightsCardData(nullptr, {QStringLiteral("950001")},
                                                        {QStringLiteral("940001T")}, QStringLiteral("pos发放权益卡"))));
    auto offlineList = run(GiveCardsModel::getCouponsList(nullptr, 1));
    // Switched back before the assertions that follow, because the switch is static and a failed
    // ASSERT would leave later tests offline.
    backend::OfflineMode::setOffline(false);
    EXPECT_EQ(sim().requestsTo("/sale/member/cardTemplate/giveCardToVip").size(), sent);
    ASSERT_TRUE(offlineList.ok());
    // Being offline is no error for the list call: it is ok with an empty optional, the same
    // nullopt that GiveCardsState::loadedMore counts as a failed load.
    EXPECT_FALSE(offlineList.value()); // nothing came
}
