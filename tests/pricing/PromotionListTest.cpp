// The promotion download through the simulator and the kept list with its
// running filter.
#include "SimFixture.h"
#include "backend/OfflineMode.h"
#include "pricing/promotion/PromotionHandler.h"
#include "pricing/promotion/PromotionList.h"
#include "pricing/promotion/SpecialPricePromotionHandler.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "settings/SpTool.h"

using core::Json;
using pricing::PromotionListCache;
using pricing::PromotionModel;

namespace {

// The format demands all three millisecond digits. A text without them, such as "2026-03-05
// 12:00:00", gives an invalid QDateTime rather than noon.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss.zzz"); }

// Builds a promotion record in the shape the back end sends, running all day through 2026. The
// "state" key is written only when a state is passed, so a record without the key can be tested
// apart from one with a value.
Json promotionMap(const char* id, long long type, std::optional<long long> state = std::nullopt)
{
    Json p = Json::object();
    p["id"] = id;
    p["vipRights"] = false;
    p["calIntegral"] = true;
    p["joinOrder"] = true;
    p["promotionType"] = type;
    p["startDate"] = "2026-01-01 00:00:00";
    p["endDate"] = "2026-12-31 23:59:59";
    p["startTime"] = "00:00:00";
    p["endTime"] = "23:59:59";
    if (state)
        p["state"] = *state;
    return p;
}

// Keeps the order of the list, so a comparison with the expected ids checks the order as well as
// the selection.
std::vector<QString> idsOf(const std::vector<model::BillPromotionInfoDto>& list)
{
    std::vector<QString> ids;
    for (const auto& p : list)
        ids.push_back(p.id);
    return ids;
}

} // namespace

class PromotionListTest : public SimTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because loginAs and run depend on the simulator fixture. The
        // store id must be saved before any download, since it is what the request sends.
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        run(settings::SpTool::saveStoreInfo(store));
        // The kept list is static and would otherwise carry over from one test to the next.
        PromotionListCache::reset();
    }
    void TearDown() override
    {
        PromotionListCache::reset();
        SimTest::TearDown();
    }

    // A fault with status 200 serves as a canned reply: the client sees a successful answer whose
    // body is the given text. A later call puts another body in place for the same path.
    void answer(const std::string& body)
    {
        backendsim::Fault f;
        f.status = 200;
        f.body = body;
        sim().setFault("/sale/shopsale/promotionExecute/getFullPromotionList", f);
    }
    std::vector<backendsim::RecordedRequest> sent()
    {
        return sim().requestsTo("/sale/shopsale/promotionExecute/getFullPromotionList");
    }
};

TEST_F(PromotionListTest, DemoStoreListLeavesOutPointsExchangeAndStopped)
{
    auto r = run(PromotionModel::getFullPromotionList(nullptr, false));
    ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
    ASSERT_TRUE(r.value());
    EXPECT_EQ(idsOf(*r.value()), (std::vector<QString>{"910000", "910001", "910002", "910003", "910005"}));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].body, "300001"); // the store id is the whole body
    EXPECT_TRUE(ui_.ui.loadingTexts.isEmpty());

    // Without the second argument the download shows the loading text; the call above passed false
    // and left loadingTexts empty.
    run(PromotionModel::getFullPromotionList(nullptr));
    EXPECT_FALSE(ui_.ui.loadingTexts.isEmpty());
}

TEST_F(PromotionListTest, RepliesAndRefusals)
{
    // Type 4 drops "a" and state 2 drops "b". State 1 keeps "c", and "d" stays because a record
    // without a state is not taken as stopped.
    const Json mixed = Json::array({promotionMap("a", 4), promotionMap("b", 0, 2), promotionMap("c", 0, 1),
                                    promotionMap("d", 2)});
    answer(R"({"code":200,"data":)" + mixed.dump() + "}");
    auto kept = run(PromotionModel::getFullPromotionList(nullptr, false));
    ASSERT_TRUE(kept.ok() && kept.value());
    EXPECT_EQ(idsOf(*kept.value()), (std::vector<QString>{"c", "d"}));

    answer(R"({"code":200,"data":null})");
    // A null list is a successful call with no value. Callers must test the value separately from
    // ok().
    auto none = run(PromotionModel::getFullPromotionList(nullptr, false));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value());

    // An object in place of the list and a record with a numeric id are both format errors. One
    // bad record refuses the whole download, whereas the kept list only skips such an entry.
    for (const char* data : {R"({"id":"x"})", R"([{"id":1}])"}) {
        answer(std::string(R"({"code":200,"data":)") + data + "}");
        auto bad = run(PromotionModel::getFullPromotionList(nullptr, false));
        ASSERT_FALSE(bad.ok()) << data;
        EXPECT_EQ(bad.error().kind, backend::RequestError::Kind::Format) << data;
    }

    // The count is taken before the offline and the no-store calls, so the comparison at the end
    // shows that neither of them sent a request.
    const auto before = sent().size();
    backend::OfflineMode::setOffline(true);
    auto offline = run(PromotionModel::getFullPromotionList(nullptr, false));
    ASSERT_TRUE(offline.ok());
    EXPECT_FALSE(offline.value());
    // Back online first, so that the refusal below comes from the missing store alone.
    backend::OfflineMode::setOffline(false);

    run(settings::SpTool::saveStoreInfo(settings::StoreInfo()));
    auto noStore = run(PromotionModel::getFullPromotionList(nullptr, false));
    ASSERT_FALSE(noStore.ok());
    EXPECT_EQ(noStore.error().message, QString::fromUtf8(PromotionModel::kNoStoreMessage));
    EXPECT_EQ(sent().size(), before);
}

TEST_F(PromotionListTest, RunningFilterBoundsAreStrict)
{
    model::BillPromotionInfoDto p;
    p.startDate = QStringLiteral("2026-03-01 10:00:00"); // only the day counts
    p.endDate = QStringLiteral("2026-03-10");
    p.startTime = QStringLiteral("00:00:00");
    p.endTime = QStringLiteral("23:59:59");
    // The time is cut to whole seconds and must then lie strictly between the two daily bounds.
    // 00:00:00.999 becomes 00:00:00, which equals the start and fails; 23:59:58.999 becomes
    // 23:59:58 and passes. PromotionUtil::isPromotionActive counts its bounds as inside, so the
    // two checks cannot stand in for each other.
    const struct {
        const char* now;
        bool running;
    } cases[] = {
        {"2026-03-05 00:00:00.000", false}, // the daily window's own bounds
        {"2026-03-05 00:00:00.999", false}, // cut to the second
        {"2026-03-05 00:00:01.000", true},
        {"2026-03-05 23:59:59.000", false},
        {"2026-03-10 23:59:58.999", true},  // the last day until 23:59:58
        {"2026-03-01 00:00:01.000", true},  // before the start time of day one
        {"2026-02-28 12:00:00.000", false},
        {"2026-03-11 00:00:01.000", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromotionListCache::isRunning(p, at(c.now)), c.running) << c.now;

    p.startTime = QStringLiteral("09:00:00");
    p.endTime = QStringLiteral("18:00:00");
    EXPECT_TRUE(PromotionListCache::isRunning(p, at("2026-03-05 17:59:59.000")));
    EXPECT_FALSE(PromotionListCache::isRunning(p, at("2026-03-05 18:00:00.000")));
    // A missing end time does not leave the window open; the promotion counts as not running.
    p.endTime.reset();
    EXPECT_FALSE(PromotionListCache::isRunning(p, at("2026-03-05 12:00:00.000")));
}

TEST_F(PromotionListTest, KeptListIsReadAgainOnlyWhenItChanges)
{
    const auto noon = at("2026-06-01 12:00:00.000");
    EXPECT_TRUE(PromotionListCache::getPromotionList(noon).empty());

    auto first = model::BillPromotionInfoDto::fromMap(promotionMap("a", 0));
    auto second = model::BillPromotionInfoDto::fromMap(promotionMap("b", 2));
    second.endDate = QStringLiteral("2026-05-31 23:59:59"); // over by noon
    run(PromotionListCache::savePromotionList({first, second}));
    // This list holds on to the first records for the rest of the test, so their addresses cannot
    // be reused by newly read ones and the pointer comparisons below mean what they say.
    const auto read = PromotionListCache::getPromotionList(noon);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->id, "a");
    // The same stored list: the same records, filtered anew.
    EXPECT_EQ(PromotionListCache::getPromotionList(noon)[0].get(), read[0].get());
    // On the first of May the second promotion has not ended yet. It comes back from the same
    // stored list, so what is kept is the unfiltered list and not the result for one moment.
    EXPECT_EQ(PromotionListCache::getPromotionList(at("2026-05-01 12:00:00.000")).size(), 2u);

    second.endDate = QStringLiteral("2026-12-31");
    run(PromotionListCache::savePromotionList({first, second}));
    const auto again = PromotionListCache::getPromotionList(noon);
    ASSERT_EQ(again.size(), 2u);
    // Saving changed content replaces the records, even for the first promotion, whose own data
    // stayed the same.
    EXPECT_NE(again[0].get(), read[0].get());

    // A kept entry that is no promotion is left out, the others stay.
    std::vector<Json> maps{promotionMap("c", 0), Json::object({{"id", 5}})};
    // This write goes straight to the settings and past PromotionListCache. The next read still
    // sees the new entries, so a change is noticed from the stored list and does not depend on the
    // cache's own save.
    run(settings::SpTool::savePromotionList(maps));
    const auto rest = PromotionListCache::getPromotionList(noon);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]->id, "c");
}

TEST_F(PromotionListTest, AutomaticGiftChoiceFollowsTheBackEndAndSurvivesAFailure)
{
    const auto path = std::string("/sale/shopsale/promotion/getPromotionAutomation");
    // The first two rows start from the opposite value, so only a reply that was really read gives
    // the expected result: "1" turns the automatic choice off and "0" turns it on. The third row
    // starts from false, which a fall back to true would reveal.
    const struct {
        int status;
        const char* reply;
        bool before, after;
    } cases[] = {
        {200, R"({"code":200,"data":"1"})", true, false},
        {200, R"({"code":200,"data":"0"})", false, true},
        {500, R"({"code":500,"message":"x"})", false, false}, // a failure keeps what was held
    };
    for (const auto& c : cases) {
        backendsim::Fault f;
        f.status = c.status;
        f.body = c.reply;
        sim().setFault(path, f);
        pricing::PromotionHelper::promotionAutomation = c.before;
        run(pricing::PromotionHelper::refreshPromotionAutomation(nullptr));
        EXPECT_EQ(pricing::PromotionHelper::promotionAutomation, c.after) << c.reply;
    }
    // The flag is static and shared with other tests, so it is put back to true.
    pricing::PromotionHelper::promotionAutomation = true;
}

TEST_F(PromotionListTest, DemoRulesDecodeAndTheDemoSpecialPriceApplies)
{
    QStringList log;
    pricing::setRuleLog([&log](const QString& line) { log << line; });
    auto r = run(PromotionModel::getFullPromotionList(nullptr, false));
    ASSERT_TRUE(r.ok() && r.value());
    for (const auto& p : *r.value()) {
        for (const auto& s : p.strategy) {
            // On promotion types 3 and 5 the strategy of type 2 holds an object keyed by gift
            // scope, which parseCondition reads. The other strategies hold a plain rule. Both
            // scopes can be asked for on each promotion because a scope that is not listed decodes
            // to an empty rule, not to a failure.
            const bool giftConditions = s.strategyType == 2 && (p.promotionType == 3 || p.promotionType == 5);
            if (giftConditions) {
                EXPECT_TRUE(pricing::parseCondition(&s, pricing::PromotionGiftScope::sameGoods)) << p.id.toStdString();
                EXPECT_TRUE(pricing::parseCondition(&s, pricing::PromotionGiftScope::specifiedGoods)) << p.id.toStdString();
            } else {
                EXPECT_TRUE(pricing::parseStrategyRule(&s)) << p.id.toStdString();
            }
        }
    }
    EXPECT_TRUE(log.isEmpty());
    // The callback refers to the local list, so it is taken out while that list still exists.
    pricing::setRuleLog({});

    pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
    pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    const auto& special = r.value()->front();
    ASSERT_EQ(special.promotionType, 0);
    const auto& listed = special.ptypeList.front();
    model::GoodsBillDto bill;
    // The line takes its goods, SKU, unit and retail price from the listed entry itself, so it
    // matches the promotion whatever the demo data holds.
    model::GoodsDetailDto line;
    line.ptypeId = *listed.ptypeId;
    line.skuId = listed.skuId;
    line.unitId = *listed.unitId;
    line.currencyPrice = *listed.retailPrice;
    pricing::GoodsQtyUtil::onQtyChange(line, core::Decimal(2));
    bill.outDetail = {line};
    {
        pricing::PromotionLines lines(bill);
        pricing::SpecialPricePromotionHandler handler({std::make_shared<model::BillPromotionInfoDto>(special)}, lines,
                                                      false, {}, [](const model::GoodsDetailDto& l, bool) {
                                                          return l.currencyPrice;
                                                      });
        auto candidates = lines.all();
        // The handler returns nothing here; its effect is the promoted price it leaves on the
        // bill's line, checked after the block.
        EXPECT_TRUE(handler.handle(candidates).empty());
    }
    // The listed preferential is text, so it is parsed and compared as a number; "2.5" and "2.50"
    // would count as equal.
    EXPECT_EQ(bill.outDetail[0].promotedPrice, *core::Decimal::parse(listed.preferential->toStdString()));
    pricing::DecimalDisplayHelper::reset();
}
