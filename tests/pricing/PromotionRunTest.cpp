// The promotion run: which promotions run for whom and when, their order,
// and what a run leaves on the bill.
#include "PromotionRunKit.h"

#include "pricing/promotion/PromotionHandler.h"

#include <random>

using core::Decimal;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::Preferential;
using pricing::PromotionUtil;


namespace {

// Takes whole seconds only; a text with milliseconds does not fit the format and gives an invalid
// time.
QDateTime runAt(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss"); }

// Special price on listed goods p1 at the given price.
std::shared_ptr<BillPromotionInfoDto> runSpecial(const char* id, const char* price, long long priority = 0)
{
    // The strategy of type 0 sets which goods take part: rule type 1 limits it to ptypeList, rule
    // type 0 opens it to all goods. A special price needs the list anyway, since the price stands
    // in its entry.
    auto p = runkit::promotion(id, 0, {runkit::strategy(0, R"({"type":1})"), runkit::strategy(1, R"({"type":0})")}, priority);
    p->ptypeList = {runkit::entry("p1", price)};
    return p;
}

std::shared_ptr<BillPromotionInfoDto> runHalf(const char* id)
{
    // Open to all goods, so no list is filled. Tests that want it limited overwrite the rule of
    // strategy[0] and add entries.
    return runkit::promotion(id, 2, {runkit::strategy(0, R"({"type":0})")});
}

} // namespace

TEST(PromotionRunSelectionTest, ActiveByDatesAndDailyWindow)
{
    // Here the bounds themselves count as inside, and the dates are compared with their time of
    // day. A last date without a time means midnight at its start, so 2026-06-15 is over one
    // second into that day. A window such as 22:00 to 02:00 matches at no time tested: 23:00 is
    // past its end and 01:00 is before its start. Missing, empty or unreadable values make the
    // promotion inactive and raise no error.
    const struct {
        const char* name;
        const char* start;
        const char* end;
        std::optional<const char*> from;
        std::optional<const char*> to;
        const char* now;
        bool active;
    } cases[] = {
        {"inside", "2026-01-01 00:00:00", "2026-12-31 23:59:59", "08:00:00", "20:00:00", "2026-06-15 12:00:00", true},
        {"window start counts", "2026-01-01", "2026-12-31", "08:00:00", "20:00:00", "2026-06-15 08:00:00", true},
        {"window end counts", "2026-01-01", "2026-12-31", "08:00:00", "20:00:00", "2026-06-15 20:00:00", true},
        {"after the window", "2026-01-01", "2026-12-31", "08:00:00", "20:00:00", "2026-06-15 20:00:01", false},
        {"whole day at midnight", "2026-01-01", "2026-12-31", "00:00:00", "23:59:59", "2026-06-15 00:00:00", true},
        {"over midnight, late", "2026-01-01", "2026-12-31", "22:00:00", "02:00:00", "2026-06-15 23:00:00", false},
        {"over midnight, early", "2026-01-01", "2026-12-31", "22:00:00", "02:00:00", "2026-06-15 01:00:00", false},
        {"first moment counts", "2026-06-15 12:00:00", "2026-12-31", "00:00:00", "23:59:59", "2026-06-15 12:00:00", true},
        {"before the first moment", "2026-06-15 12:00:01", "2026-12-31", "00:00:00", "23:59:59", "2026-06-15 12:00:00", false},
        {"a last date alone ends at its midnight", "2026-01-01", "2026-06-15", "00:00:00", "23:59:59", "2026-06-15 00:00:01", false},
        {"no daily window", "2026-01-01", "2026-12-31", std::nullopt, "20:00:00", "2026-06-15 12:00:00", false},
        {"empty daily window", "2026-01-01", "2026-12-31", "", "20:00:00", "2026-06-15 12:00:00", false},
        {"unreadable time", "2026-01-01", "2026-12-31", "8 o'clock", "20:00:00", "2026-06-15 12:00:00", false},
        {"unreadable date", "soon", "2026-12-31", "00:00:00", "23:59:59", "2026-06-15 12:00:00", false},
    };
    for (const auto& c : cases) {
        BillPromotionInfoDto p;
        p.startDate = QString::fromLatin1(c.start);
        p.endDate = QString::fromLatin1(c.end);
        // The field stays unset when the case names no time, which keeps the missing window apart
        // from the empty one.
        if (c.from)
            p.startTime = QString::fromLatin1(*c.from);
        if (c.to)
            p.endTime = QString::fromLatin1(*c.to);
        EXPECT_EQ(PromotionUtil::isPromotionActive(p, runAt(c.now)), c.active) << c.name;
    }
}

TEST(PromotionRunSelectionTest, WhoMayUseAPromotion)
{
    // Range text for member kinds: type 0 is the free member, type 1 the paid one, and value says
    // whether that kind may use the promotion. Here only paid members may.
    const char* byKind = R"([{"type":0,"value":false},{"type":1,"value":true}])";
    // Range text for member levels, listed separately under each kind. L1 carries selected false
    // and is still expected to be usable, so being listed is what counts.
    const char* byLevel = R"([{"type":0,"value":[{"id":"L1","vipName":"silver","selected":false}]},
                              {"type":1,"value":[{"id":"L9","vipName":"gold","selected":true}]}])";
    // Range type 2 checks the member's kind and 3 the member's level; with no range type or with 1
    // the promotion is open and a range text is ignored. Both checks need a member, and an expired
    // paid member loses the right by kind. A level is looked up only under the member's own kind,
    // so L9, listed for paid members, does not help a free one. A missing or unreadable range text
    // refuses the promotion.
    const struct {
        const char* name;
        long long type;
        std::optional<long long> rangType;
        std::optional<const char*> rangValue;
        bool hasMember;
        bool expired;
        const char* level;
        long long kind;
        bool usable;
    } cases[] = {
        {"open to all", 0, std::nullopt, std::nullopt, false, false, "", 0, true},
        {"another range kind is open", 0, 1, byKind, false, false, "", 0, true},
        {"points exchange never", 4, std::nullopt, std::nullopt, true, false, "L1", 0, false},
        {"by kind without a member", 0, 2, byKind, false, false, "", 1, false},
        {"by kind, paid member", 0, 2, byKind, true, false, "L9", 1, true},
        {"by kind, free member not named", 0, 2, byKind, true, false, "L1", 0, false},
        {"by kind, expired paid member", 0, 2, byKind, true, true, "L9", 1, false},
        {"by kind, no range text", 0, 2, std::nullopt, true, false, "L9", 1, false},
        {"by kind, empty range text", 0, 2, "", true, false, "L9", 1, false},
        {"by kind, range not JSON", 0, 2, "[{", true, false, "L9", 1, false},
        {"by kind, range no list", 0, 2, R"({"type":1})", true, false, "L9", 1, false},
        {"by level, level listed", 0, 3, byLevel, true, false, "L1", 0, true},
        {"by level, listed under the other kind", 0, 3, byLevel, true, false, "L9", 0, false},
        {"by level, level not listed", 0, 3, byLevel, true, false, "L5", 1, false},
    };
    for (const auto& c : cases) {
        BillPromotionInfoDto p;
        p.promotionType = c.type;
        p.rangType = c.rangType;
        if (c.rangValue)
            p.rangValue = QString::fromUtf8(*c.rangValue);
        // The expired flag comes before the member flag in this call, the reverse of the table's
        // order. Both are plain bool, so a swap would compile.
        EXPECT_EQ(PromotionUtil::isPromotionCanUseByUser(c.expired, c.hasMember, QString::fromLatin1(c.level), p,
                                                         c.kind),
                  c.usable)
            << c.name;
    }
}

TEST(PromotionRunSelectionTest, FilterKeepsRunningPromotionsOpenToTheMember)
{
    auto open = runSpecial("open", "8");
    auto paidOnly = runSpecial("paid", "8");
    // This one differs from the open promotion only in its range, and the next one only in its
    // daily window, so each tests one ground for being dropped.
    paidOnly->rangType = 2;
    paidOnly->rangValue = QStringLiteral(R"([{"type":1,"value":true}])");
    auto night = runSpecial("night", "8");
    night->startTime = QStringLiteral("22:00:00");
    night->endTime = QStringLiteral("02:00:00");

    // A default member stands for a sale without a member.
    pricing::PromotionMember member;
    std::vector<pricing::PromotionRef> list{open, paidOnly, night};
    // The list is filtered in place and loses entries for good, which is why it is filled again
    // before each of the later calls.
    PromotionUtil::filterPromotionByVipAndExpiredDate(member, list, runkit::noon());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->id, "open");

    member.id = QStringLiteral("m1");
    // As a paid member the customer now passes the range of "paid". The night promotion is still
    // dropped, as noon lies outside its window.
    member.paidLevel = true;
    list = {open, paidOnly, night};
    PromotionUtil::filterPromotionByVipAndExpiredDate(member, list, runkit::noon());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->id, "paid");

    // An expired member is treated like no member for "paid", while "open" stays.
    member.expired = true;
    list = {open, paidOnly};
    PromotionUtil::filterPromotionByVipAndExpiredDate(member, list, runkit::noon());
    EXPECT_EQ(list.size(), 1u);
}

TEST(PromotionRunSelectionTest, PointsExchangeHasNoHandler)
{
    model::GoodsBillDto bill;
    pricing::PromotionLines lines(bill);
    // The type is refused while the handler is being created, before any line is looked at; the
    // bill here is empty. FAIL catches a create that returns normally.
    try {
        pricing::PromotionHandler::create(lines, {}, false, {}, pricing::PromotionType::scoreExchange,
                                          [](const GoodsDetailDto& l, bool) { return l.currencyPrice; });
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "促销类型错误");
    }
}

TEST(PromotionRunSelectionTest, PointsAfterThePromotions)
{
    // Builds a line with one preferential entry of the given kind. The calIntegral flag says
    // whether the promotion behind the entry still lets the line earn points.
    const auto withEntry = [](Preferential kind, const char* total, bool calIntegral) {
        GoodsDetailDto l;
        l.calIntegral = calIntegral;
        model::PreferentialDto e;
        e.total = runkit::num(total);
        l.preferentialHelp.set(kind, e);
        return l;
    };
    GoodsDetailDto gift;
    gift.gift = true;
    GoodsDetailDto detail;
    detail.comboRowParId = QStringLiteral("7");
    // The flag is false but the line has no promotion entry, so the flag has nothing to act on and
    // the line earns points.
    GoodsDetailDto plain;
    plain.calIntegral = false;
    // Gifts and the detail lines of a combo earn nothing. Otherwise a promotion entry together
    // with a false calIntegral takes the points away. For the order reduction the amount matters
    // too: an entry of 0 still earns with the flag at false, an entry of 3 does not.
    const struct {
        const char* name;
        GoodsDetailDto line;
        bool earns;
    } cases[] = {
        {"gift", gift, false},
        {"combo detail", detail, false},
        {"goods promotion without points", withEntry(Preferential::goodsPromotion, "2", false), false},
        {"goods promotion with points", withEntry(Preferential::goodsPromotion, "2", true), true},
        {"no order reduction", plain, true},
        {"order reduction of 0", withEntry(Preferential::billPromotion, "0", false), true},
        {"order reduction without points", withEntry(Preferential::billPromotion, "3", false), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromotionUtil::checkPromotionGoodsScoreVerify(c.line), c.earns) << c.name;
}

// The bill, the gift choice and the reprice call used below come from the kit's fixture.
class PromotionRunTest : public runkit::RunTest {};

TEST_F(PromotionRunTest, HigherPriorityIsTriedFirst)
{
    // The same two promotions are given in both orders, so the winner must come from the priority
    // and not from the place in the list.
    for (const bool lowFirst : {true, false}) {
        // The line is built anew in each round, because the previous run has left its promotion on
        // it.
        bill.outDetail = {runkit::line("p1", "10", "1")};
        auto low = runSpecial("low", "9", 1);
        auto high = runSpecial("high", "7", 5);
        reprice(lowFirst ? std::vector<pricing::PromotionRef>{low, high} : std::vector<pricing::PromotionRef>{high, low});
        EXPECT_EQ(bill.outDetail[0].promotionId, "high") << lowFirst;
        EXPECT_EQ(bill.outDetail[0].promotedTotal, runkit::num("7")) << lowFirst;
    }
}

TEST_F(PromotionRunTest, ALineTakesOneGoodsPromotionSpecialPriceFirst)
{
    bill.outDetail = {runkit::line("p1", "10", "2"), runkit::line("p2", "10", "2")};
    // The half-price promotion is open to all goods and stands first in the list, with the same
    // priority. The special price still gets p1, so at equal priority the promotion type decides,
    // and p1 is then closed to the other one.
    reprice({runHalf("H"), runSpecial("S", "8")});
    ASSERT_EQ(bill.outDetail.size(), 3u); // p2 split for its half-price piece
    EXPECT_EQ(bill.outDetail[0].promotionId, "S");
    // Two pieces reduced from 10 to 8 give a goods promotion entry of 4. The entry holds the
    // amount taken off and not the price paid.
    EXPECT_EQ(runkit::entryOf(bill.outDetail[0], Preferential::goodsPromotion), runkit::num("4"));
    EXPECT_EQ(bill.outDetail[1].promotionId, "H");
    EXPECT_EQ(bill.outDetail[2].promotionId, "H");
    // The reduced piece is marked promotionGift although it is paid for, so this flag alone does
    // not mean that a line is free.
    EXPECT_TRUE(bill.outDetail[2].promotionGift);
}

TEST_F(PromotionRunTest, ManualAndGiftLinesKeepTheirMarks)
{
    // All three lines are p1 and would match the special price by their goods. Only the third is
    // taken; the manual price and the gift flag keep the other two out.
    GoodsDetailDto manual = runkit::line("p1", "10", "1");
    manual.manualPrice = true;
    manual.promotionId = QStringLiteral("earlier");
    manual.promotionType = 0;
    GoodsDetailDto gift = runkit::line("p1", "10", "1");
    gift.gift = true;
    // This gift has no promotionGift flag, so the run treats it as coming from elsewhere and
    // leaves both the line and its promotion id alone.
    gift.promotionId = QStringLiteral("coupon gift");
    bill.outDetail = {manual, gift, runkit::line("p1", "10", "1")};
    reprice({runSpecial("S", "8")});
    ASSERT_EQ(bill.outDetail.size(), 3u);
    EXPECT_EQ(bill.outDetail[0].promotionId, "earlier");
    EXPECT_EQ(bill.outDetail[1].promotionId, "coupon gift");
    EXPECT_EQ(bill.outDetail[2].promotionId, "S");
}

TEST_F(PromotionRunTest, ABillWithoutLinesLosesEveryPromotionResult)
{
    model::PreferentialDto e;
    e.total = runkit::num("3");
    // The bill has no lines but carries what an earlier run could have left. The manual price
    // entry is the counter-check: it is no result of a promotion and must survive.
    bill.preferentialHelp.set(Preferential::goodsPromotion, e);
    bill.preferentialHelp.set(Preferential::billPromotion, e);
    bill.preferentialHelp.set(Preferential::manualPrice, e);
    // One default element is enough here. What counts is that the optional holds a value before
    // the run and none after it.
    bill.promotionHints.emplace(1);
    bill.promotionGiftRecord.emplace(1);
    bill.giftCouponList.resize(1);
    reprice({runSpecial("S", "8")});
    EXPECT_FALSE(bill.preferentialHelp.find(Preferential::goodsPromotion));
    EXPECT_FALSE(bill.preferentialHelp.find(Preferential::billPromotion));
    EXPECT_TRUE(bill.preferentialHelp.find(Preferential::manualPrice));
    EXPECT_FALSE(bill.promotionHints);
    EXPECT_FALSE(bill.promotionGiftRecord);
    EXPECT_TRUE(bill.giftCouponList.empty());
}

TEST_F(PromotionRunTest, WithoutCandidatesTheGiftsGo)
{
    // The special price lists p1, so only the manual price keeps this line from being a candidate.
    GoodsDetailDto manual = runkit::line("p1", "10", "1");
    manual.manualPrice = true;
    GoodsDetailDto promotionGift = runkit::line("p1", "10", "1");
    promotionGift.gift = true;
    // Together with gift this marks the line as handed out by a promotion. The run removes such
    // lines, unlike the coupon gift in the test above.
    promotionGift.promotionGift = true;
    promotionGift.promotionType = 3;
    promotionGift.promotionId = QStringLiteral("G");
    bill.outDetail = {manual, promotionGift};
    bill.promotionGiftRecord.emplace();
    // The record names promotion "G", which is not among those passed to the run, so nothing would
    // renew it. It has to go along with the gift line.
    bill.promotionGiftRecord->emplace_back(QStringLiteral("G"), 3, 1, Decimal(1));
    bill.giftCouponList.resize(1);
    reprice({runSpecial("S", "8")});
    ASSERT_EQ(bill.outDetail.size(), 1u);
    EXPECT_TRUE(bill.outDetail[0].manualPrice);
    EXPECT_FALSE(bill.promotionGiftRecord);
    EXPECT_TRUE(bill.giftCouponList.empty());
}

TEST_F(PromotionRunTest, ARerunOnTheSameBillChangesNothing)
{
    // Gives specified goods, key "1", by the amount bought. p3 comes to 12.5 x 2 = 25, which
    // reaches 20 but not 50, so one gift is drawn.
    auto amountGift = runkit::promotion(
        "A", 5,
        {runkit::strategy(0, R"({"type":1})"), runkit::strategy(1, R"({"type":1})"),
         runkit::strategy(2, R"({"1":{"typeWay":0,"conditionList":[{"conditionTotal":20,"preferential":1},
                                                                  {"conditionTotal":50,"preferential":2}]}})")});
    amountGift->ptypeList = {runkit::entry("p3")};
    model::PromotionPtype listed = runkit::entry("g1");
    listed.retailPrice = runkit::num("2");
    amountGift->giftPtypeList = {listed};
    // Gives more of the same goods, key "0". The line of p4 has 4 pieces against a threshold of 3,
    // which earns one gift.
    auto sameGift = runkit::promotion(
        "C", 3,
        {runkit::strategy(0, R"({"type":1})"), runkit::strategy(1, R"({"type":1})"),
         runkit::strategy(2, R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":3,"preferential":1}]}})")});
    sameGift->ptypeList = {runkit::entry("p4")};
    auto order = runkit::promotion(
        "R", 1,
        {runkit::strategy(0, R"({"type":0})"), runkit::strategy(1, R"({"type":0})"),
         runkit::strategy(2, R"({"type":0,"conditionList":[{"conditionTotal":10,"preferential":3}]})")});
    // The helper's promotion is open to all goods; with rule type 1 and this entry it is limited
    // to p2, so each of the four goods has one goods promotion of its own.
    auto half = runHalf("H");
    half->strategy[0].rule = QStringLiteral(R"({"type":1})");
    half->ptypeList = {runkit::entry("p2")};
    const std::vector<pricing::PromotionRef> all{runSpecial("S", "8"), half, amountGift, sameGift, order};

    bill.outDetail = {runkit::line("p1", "10", "2"), runkit::line("p2", "7", "3"), runkit::line("p3", "12.5", "2"),
                      runkit::line("p4", "3", "4")};
    reprice(all);
    // Taken as JSON, because the second run works on the same bill object and would change
    // anything that refers to it.
    const core::Json first = bill.toJson();
    ASSERT_EQ(bill.outDetail.size(), 7u); // half-price piece, drawn gift, same-goods gift
    // The line the half-price piece was split from keeps its entry of 0 (it
    // decides whether the line earns points).
    EXPECT_EQ(bill.outDetail[1].ptypeId, "p2");
    EXPECT_EQ(runkit::entryOf(bill.outDetail[1], Preferential::goodsPromotion), Decimal(0));
    // The second run starts from the seven lines, with the split piece and both gifts in place. It
    // must undo or reuse them; splitting or giving once more would change the number of lines.
    reprice(all);
    const core::Json second = bill.toJson();
    ASSERT_EQ(second["outDetail"].size(), first["outDetail"].size());
    // Comparing field by field first names the line and key that differ. The comparison of the
    // whole bill below also covers the fields outside the lines and keys that only the second run
    // wrote.
    for (size_t i = 0; i < first["outDetail"].size(); ++i)
        for (const auto& [key, value] : first["outDetail"][i].items())
            EXPECT_EQ(second["outDetail"][i][key], value) << i << " " << key;
    EXPECT_EQ(second, first);
}

TEST_F(PromotionRunTest, GeneratedBillsRepriceToTheSameBill)
{
    // Limits a promotion to the given goods by replacing its scope rule, and adds an entry at 2.5
    // for each. It changes the object passed in and returns the same pointer.
    const auto listed = [](std::shared_ptr<BillPromotionInfoDto> p, std::vector<const char*> goods) {
        p->strategy[0].rule = QStringLiteral(R"({"type":1})");
        for (const char* g : goods)
            p->ptypeList.push_back(runkit::entry(g, "2.5"));
        return p;
    };
    auto specified = runkit::promotion(
        "A", 5,
        {runkit::strategy(0, R"({"type":0})"), runkit::strategy(1, R"({"type":1})"),
         runkit::strategy(2, R"({"1":{"typeWay":1,"conditionList":[{"conditionTotal":10,"preferential":1},
                                                                  {"conditionTotal":30,"preferential":2}]}})")});
    // Two goods to choose from, so a different draw could lead to a different gift.
    for (const char* g : {"g1", "g2"}) {
        model::PromotionPtype e = runkit::entry(g);
        e.retailPrice = runkit::num("1.5");
        specified->giftPtypeList.push_back(e);
    }
    // Open to all goods and repeating: each 2 earn one gift, up to 3. It can also reach lines that
    // the listed promotions leave free.
    auto sameGoods = runkit::promotion(
        "C", 3,
        {runkit::strategy(0, R"({"type":0})"), runkit::strategy(1, R"({"type":1})"),
         runkit::strategy(2, R"({"0":{"typeWay":1,"doubleSend":true,"maxTotal":3,
                                      "conditionList":[{"conditionTotal":2,"preferential":1}]}})")});
    auto order = runkit::promotion(
        "R", 1,
        {runkit::strategy(0, R"({"type":0})"), runkit::strategy(1, R"({"type":0})"),
         runkit::strategy(2, R"({"type":1,"conditionList":[{"conditionTotal":20,"preferential":0.95}]})")});
    const std::vector<pricing::PromotionRef> all{listed(runSpecial("S", "2.5"), {"p1"}),
                                                 listed(runHalf("H"), {"p2", "p3"}), listed(specified, {"p4", "p5"}),
                                                 sameGoods, order};
    // p6 is in no promotion's list, so only the two promotions open to all goods can touch it.
    const char* goods[] = {"p1", "p2", "p3", "p4", "p5", "p6"};
    const char* prices[] = {"3", "4.5", "9.99", "12"};
    const char* qtys[] = {"1", "2", "3", "5", "0.5"};
    // The fixed seed makes the same build draw the same bills on each run, so the bill number in a
    // failure message is enough to find the case again.
    std::mt19937 draw(20);
    for (int bills = 0; bills < 150; ++bills) {
        // Clears everything the last bill was left with, not only its lines; hints, gift records
        // or entries would otherwise flow into the next one.
        bill = {};
        // One to six lines. Goods may repeat within a bill, so several lines can count towards the
        // same promotion.
        const int count = 1 + static_cast<int>(draw() % 6);
        for (int i = 0; i < count; ++i)
            bill.outDetail.push_back(runkit::line(goods[draw() % 6], prices[draw() % 4], qtys[draw() % 5]));
        // Changed from bill to bill but not between the two runs of one bill, since both runs must
        // work under the same setting.
        pricing::PromotionHelper::promotionAutomation = draw() % 2 == 0;
        choice.draws = {static_cast<long long>(draw() % 7)};
        reprice(all);
        const core::Json first = bill.toJson();
        // The second run gets a draw of its own, which may differ from the first. The bill must
        // still come out the same, so a gift already chosen has to be kept and not drawn again.
        choice.draws = {static_cast<long long>(draw() % 7)};
        reprice(all);
        ASSERT_EQ(bill.toJson(), first) << "bill " << bills;
    }
}
