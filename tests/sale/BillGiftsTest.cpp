// The cashier's choice of promotion gifts onto the bill, the coupons granted
// with it and the gift lines of a gift coupon.
#include "TestSupport.h"
#include "PromotionRunKit.h"

#include "pricing/CouponUtil.h"
#include "sale/BillGifts.h"

#include <QCoro/QCoroTask>

using core::Decimal;

namespace {

// Spends 100 for one gift, 200 for two, from the gift list g1 and g2;
// `giftKind` 1 gives goods, 6 coupons.
std::shared_ptr<model::BillPromotionInfoDto> spendGifts(long long giftKind)
{
    // The number is spliced into a small JSON object, so 6 becomes {"type":6}. The string is kept
    // in a named variable because only its character pointer is passed on below.
    const std::string kind = R"({"type":)" + std::to_string(giftKind) + "}";
    // The last strategy is a ladder: a bill of 150 reaches the step at 100 but not the one at 200,
    // so exactly one gift is won. The tests on the limit depend on that.
    auto p = runkit::promotion(
        "A", 5,
        {runkit::strategy(0, R"({"type":0})"), runkit::strategy(1, kind.c_str()),
         runkit::strategy(
             2,
             R"({"1":{"typeWay":0,"conditionList":[{"conditionTotal":100,"preferential":1},{"conditionTotal":200,"preferential":2}]}})")},
        0);
    // Both gifts differ only in their ids. Their order matters, since the tests pick them by
    // index: 0 is g1 and 1 is g2.
    for (const char* id : {"g1", "g2"}) {
        model::PromotionPtype e = runkit::entry(id);
        e.skuId = QString();
        e.retailPrice = runkit::num("3");
        // The id is also the pid and the name, so the template ids asked for later can be compared
        // with a plain "g1".
        e.pid = QString::fromLatin1(id);
        e.ptypeName = QString::fromLatin1(id);
        p->giftPtypeList.push_back(e);
    }
    return p;
}

// Stands in for the coupon dialog and keeps a record of each opening instead of showing anything.
class RecordingRights : public sale::GiftRightsView {
public:
    // One entry for each call, in call order: how many templates were handed over and the rebuild
    // flag.
    std::vector<std::pair<size_t, bool>> shown;
    void showGiftRights(std::vector<member::CardCouponCardTemplate> templates, bool rebuild) override
    {
        // Only the count is kept, as the templates made by this fixture are default ones with
        // nothing in them to compare.
        shown.emplace_back(templates.size(), rebuild);
    }
};

} // namespace

// Puts a priced bill on a sale page and builds the gift code under test around it, with the
// cashier's answer, the toasts and the template request all replaced by values a test can set or
// read.
class BillGiftsTest : public runkit::RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // The flag is static and outlives a single test, so it is set before each one. The gifts
        // here are to come from the scripted choice.
        pricing::PromotionHelper::promotionAutomation = false;
    }
    // The page's bill: one line of 150 after a run of the promotion.
    void billOf(const std::shared_ptr<model::BillPromotionInfoDto>& p)
    {
        // One piece at 150 lies between the two steps of the ladder, which fixes the number of
        // gifts won at one.
        bill.outDetail = {runkit::line("p1", "150", "1")};
        reprice({p});
        // The page takes the bill after the repricing, so it carries the results of the promotion
        // run. Assigned earlier, it would hold the bare line.
        page.goodsBillDto = bill;
        // Kept for two uses: the promotion lookup in gifts() and the picks, which point into its
        // gift list.
        promotion = p;
    }
    // The callbacks capture the fixture, so the result must not outlive the test. The promotion
    // lookup dereferences the promotion when it is called, so a test that selects gifts has to
    // call billOf first.
    sale::BillGifts gifts()
    {
        return sale::BillGifts(
            page, choice, [this](const QString& t) { toasts << t; }, nullptr,
            [this] { return pricing::PromotionsById{{promotion->id, promotion}}; },
            [this](QObject*, QStringList ids)
                -> QCoro::Task<backend::Result<std::optional<std::vector<member::CardCouponCardTemplate>>>> {
                // Appending one list to another adds its elements, so ids from several requests
                // end up in one flat list and its size counts ids, not calls.
                askedTemplates << ids;
                // Answers with one default template for each id asked, so the count the dialog
                // receives equals the number of ids.
                co_return std::optional<std::vector<member::CardCouponCardTemplate>>(
                    std::vector<member::CardCouponCardTemplate>(static_cast<size_t>(ids.size())));
            });
    }

    sale::SaleBusiness page;
    std::shared_ptr<model::BillPromotionInfoDto> promotion;
    QStringList toasts;
    QStringList askedTemplates;
};

// Follows one won gift through two selections: the first uses up the allowance, the second must be
// turned down without touching the bill.
TEST_F(BillGiftsTest, ChosenGoodsGiftsJoinTheBillUpToTheLimit)
{
    billOf(spendGifts(1));
    auto g = gifts();
    // A pick holds the address of an entry in the promotion's own list, so that list must not grow
    // or be replaced while the answer is in use.
    choice.answer = std::vector<pricing::GiftPick>{{&promotion->giftPtypeList[1], Decimal(1)}};
    EXPECT_TRUE(testsupport::waitFor(g.selectPromotionGift()));
    ASSERT_EQ(page.goodsBillDto.outDetail.size(), 2u);
    EXPECT_EQ(page.goodsBillDto.outDetail[1].ptypeId, "g2");
    // One piece bought plus one piece given makes 2, so the page's totals were refreshed after the
    // gift line was added.
    EXPECT_EQ(page.sumQty, QStringLiteral("2"));

    // The one gift won is taken: the mark of that promotion says so.
    EXPECT_FALSE(testsupport::waitFor(g.selectPromotionGift(QStringLiteral("A"))));
    // The scripted answer is still g2, yet only the limit message appears. Comparing the whole
    // list also proves that the first selection raised no toast.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("已经达到赠品上限")});
    EXPECT_EQ(page.goodsBillDto.outDetail.size(), 2u);
}

TEST_F(BillGiftsTest, CouponGiftsAddNoLineAndShowWithAMember)
{
    billOf(spendGifts(6));
    auto g = gifts();
    choice.answer = std::vector<pricing::GiftPick>{{&promotion->giftPtypeList[0], Decimal(1)}};
    EXPECT_TRUE(testsupport::waitFor(g.selectPromotionGift()));
    EXPECT_EQ(page.goodsBillDto.outDetail.size(), 1u);
    // The size is asserted fatally because the steps below depend on this one coupon being there.
    ASSERT_EQ(page.goodsBillDto.giftCouponList.size(), 1u);
    // The same bill is asked twice, without and then with a member, so the member alone makes the
    // difference.
    EXPECT_FALSE(g.showGiftCoupon());
    page.vip.emplace();
    EXPECT_TRUE(g.showGiftCoupon());

    RecordingRights rights;
    testsupport::waitFor(g.checkGiftCoupon(rights));
    EXPECT_EQ(askedTemplates, QStringList{QStringLiteral("g1")});
    // Emptying the list by hand gives the second check a bill without coupons while the member
    // stays set.
    page.goodsBillDto.giftCouponList.clear();
    testsupport::waitFor(g.checkGiftCoupon(rights));
    // Without granted coupons the dialog opens empty and nothing is asked.
    EXPECT_EQ(rights.shown, (std::vector<std::pair<size_t, bool>>{{1, true}, {0, false}}));
    // Still the one id from the first check, so the second one sent no request.
    EXPECT_EQ(askedTemplates.size(), 1);
}

TEST_F(BillGiftsTest, ACancelledChoiceChangesNothing)
{
    billOf(spendGifts(1));
    auto g = gifts();
    // The whole bill is compared as JSON, so a change to any field that is written out would show,
    // not just a new line.
    const core::Json before = page.goodsBillDto.toJson();
    // No value at all means that the cashier made no choice.
    choice.answer = std::nullopt;
    EXPECT_FALSE(testsupport::waitFor(g.selectPromotionGift()));
    EXPECT_EQ(page.goodsBillDto.toJson(), before);
}

TEST_F(BillGiftsTest, GiftCouponLinesLeaveOnlyWithAGiftCouponChosen)
{
    model::GoodsDetailDto gift = runkit::line("g9", "0", "1");
    gift.gift = true;
    // The line counts as a coupon's gift through this entry, whose content is left at its
    // defaults. The price of 0 and the gift flag alone would not tell it from other gifts.
    gift.preferentialHelp.set(QStringLiteral("giftCoupon"), model::PreferentialDto());
    page.goodsBillDto.outDetail = {runkit::line("p1", "10", "1"), gift};
    auto g = gifts();
    // With no card selected the call must leave both lines in place.
    g.deleteGiftCouponGift();
    EXPECT_EQ(page.goodsBillDto.outDetail.size(), 2u);
    model::card::SsCardDto coupon;
    coupon.id = QStringLiteral("c4");
    // This card type is what makes the second call remove the marked line.
    coupon.cardType = 4;
    page.selectedCards = {coupon};
    g.deleteGiftCouponGift();
    ASSERT_EQ(page.goodsBillDto.outDetail.size(), 1u);
    // The bought line carries no coupon entry and therefore stays.
    EXPECT_EQ(page.goodsBillDto.outDetail[0].ptypeId, "p1");
}
