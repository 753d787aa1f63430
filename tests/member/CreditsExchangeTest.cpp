// The points exchange: item names and pictures, the list and exchange
// bodies, the page's state, and exchanges through the back-end simulator
// (refusals before sending, the back end's refusal, offline, a second
// confirm while one runs).
#include "JsonKeys.h"
#include "SimFixture.h"
#include "backend/HttpUtil.h"
#include "backend/OfflineMode.h"
#include "member/CreditsExchangeBill.h"
#include "member/CreditsExchangeRules.h"
#include "member/CreditsModel.h"
#include "member/VipModel.h"
#include "settings/LoginUserModel.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QWidget>

using core::Decimal;
using core::Json;
using member::CreditsExchangeOutcome;
using member::CreditsExchangeState;
using member::CreditsModel;
using member::PromotionCreditsDTO;
using member::PromotionCreditsEntity;

namespace {

PromotionCreditsDTO itemOf(const char* json) { return PromotionCreditsDTO::fromMap(Json::parse(json)); }

member::VipWithLevelAssertsRightsCardDTO memberWith(long long available, bool paid = false,
                                                    const char* validDate = nullptr)
{
    member::VipWithLevelAssertsRightsCardDTO r;
    r.vip = member::Vip{};
    r.vip->id = QStringLiteral("950001");
    r.vip->name = QStringLiteral("王芳");
    if (validDate)
        r.vip->validDate = QString::fromUtf8(validDate);
    r.ssVipAsserts = member::VipAsserts{};
    r.ssVipAsserts->availableScore = available;
    r.level = member::Level{};
    r.level->vipType = paid;
    return r;
}

PromotionCreditsEntity pageOf(std::vector<PromotionCreditsDTO> items)
{
    PromotionCreditsEntity p;
    p.list = std::move(items);
    return p;
}

} // namespace

TEST(CreditsItemTest, NamesShownOnCards)
{
    struct Case {
        const char* json;
        const char* name;
    } cases[] = {
        // goods: blank, name, ":" per property name; empty ones left out;
        // the unit in full-width brackets without a blank before them
        {R"({"ptypeGroup":3,"creditsName":"A","propValueName1":"B","propValueName2":"","unitName":"C"})",
         "A B:（C）"},
        {R"({"ptypeGroup":3,"creditsName":"A","unitName":"C"})", "A（C）"},
        {R"({"ptypeGroup":3,"propValueName2":"红","propValueName6":"大"})", " 红: 大:"},
        // a combo keeps its name alone, even with property names
        {R"({"ptypeGroup":2,"creditsName":"套餐","propValueName1":"B","unitName":"C"})", "套餐"},
        // stored value: the amount with at least one decimal place
        {R"({"ptypeGroup":7,"creditsName":"储值","price":100})", "储值金额：100.0元"},
        {R"({"ptypeGroup":7,"creditsName":"储值","price":"12.5"})", "储值金额：12.5元"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(itemOf(c.json).titleLine(), QString::fromUtf8(c.name)) << c.json;
}

TEST(CreditsItemTest, PicturesByKind)
{
    struct Case {
        const char* json;
        QString picture;
    } cases[] = {
        {R"({"ptypeGroup":3,"picUrl":"https://img/x.png"})", QStringLiteral("https://img/x.png")},
        {R"({"ptypeGroup":5})", QStringLiteral("assets/images/quanyika.png")},
        {R"({"ptypeGroup":6,"valueType":"2"})", QStringLiteral("assets/images/daijinquan.png")},
        {R"({"ptypeGroup":6,"valueType":"3"})", QStringLiteral("assets/images/dikouquan.png")},
        {R"({"ptypeGroup":6,"valueType":"4"})", QStringLiteral("assets/images/lipingquan.png")},
        {R"({"ptypeGroup":6,"valueType":"x"})", QStringLiteral("assets/images/nodata.png")},
        {R"({"ptypeGroup":6})", QStringLiteral("assets/images/nodata.png")},
        {R"({"ptypeGroup":7})", QStringLiteral("assets/images/chuzhika.png")},
        {R"({"ptypeGroup":9,"picUrl":"https://img/x.png"})", QStringLiteral("assets/images/nodata.png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(itemOf(c.json).picture(), c.picture) << c.json;
}

TEST(CreditsItemTest, ListBodyByRange)
{
    struct Case {
        int range;
        bool hasMin, hasMax;
        long long min, max;
    } cases[] = {{0, false, false, 0, 0}, {1, true, true, 1, 100}, {4, true, false, 3001, 0}};
    for (const auto& c : cases) {
        const auto& r = member::creditsRanges()[static_cast<std::size_t>(c.range)];
        const Json body = member::creditsListBody(0, 2, r.lowest, r.highest, QStringLiteral("300001"));
        EXPECT_EQ(testsupport::keysOf(body), (std::vector<std::string>{"pageIndex", "pageSize", "queryParams"}));
        EXPECT_EQ(body["pageIndex"], 1); // 0 asks for page 1
        EXPECT_EQ(body["pageSize"], 20);
        const Json& q = body["queryParams"];
        EXPECT_EQ(q["sortType"], 2);
        EXPECT_EQ(q.contains("betweenMin"), c.hasMin) << r.text.toStdString();
        EXPECT_EQ(q.contains("betweenMax"), c.hasMax) << r.text.toStdString();
        if (c.hasMin) {
            EXPECT_EQ(q["betweenMin"], c.min);
        }
        if (c.hasMax) {
            EXPECT_EQ(q["betweenMax"], c.max);
        }
        EXPECT_EQ(q["otypeId"], 300001); // the store id as a number
    }
}

TEST(CreditsItemTest, ExchangeRequestKeysAndValues)
{
    const auto item = itemOf(R"({"ptypeGroup":3,"ptypeId":"1002","promotionPtypeId":"PP1","price":3.50,
        "preferential":"30","changeCount":2,"propvalueId1":"7","propValueName1":"红","propValueName2":"null",
        "propValueName3":" ","unitRate":"1"})");
    settings::StoreInfo store;
    store.ktypeId = QStringLiteral("K1");
    store.btypeId = QStringLiteral("B1");
    store.otypeId = QStringLiteral("300001");
    settings::LoginUserModel user;
    user.employeeId = QStringLiteral("200001");
    const auto body = member::buildExchangeRequest(item, memberWith(100), store, user);
    ASSERT_TRUE(body);
    EXPECT_EQ(testsupport::keysOf(*body),
              (std::vector<std::string>{"vipId", "ktypeId", "etypeId", "btypeId", "propValueId1", "propValueId2",
                                        "propValueId3", "propValueId4", "propValueId5", "propValueId6", "pid",
                                        "fullbarcode", "ptypeId", "skuId", "unitId", "amount", "score",
                                        "changeCount", "ptypeGroup", "promotionPtypeId", "otypeId",
                                        "propValueName1", "propValueName2", "propValueName3", "propValueName4",
                                        "propValueName5", "propValueName6", "unitRate", "goodsBill", "cashierId"}));
    EXPECT_EQ((*body)["vipId"], "950001");
    EXPECT_EQ((*body)["propValueId1"], "7");
    EXPECT_EQ((*body)["amount"], "3.5");
    EXPECT_EQ((*body)["score"], "30");
    EXPECT_EQ((*body)["changeCount"], 2);
    EXPECT_EQ((*body)["propValueName1"], "红");
    EXPECT_TRUE((*body)["propValueName2"].is_null()); // "null" and blank count as empty
    EXPECT_TRUE((*body)["propValueName3"].is_null());
    EXPECT_TRUE((*body)["goodsBill"].is_null());

    // No points text that is a whole number, or no price: no request.
    EXPECT_FALSE(member::buildExchangeRequest(itemOf(R"({"ptypeGroup":7,"price":1,"preferential":"1.5"})"),
                                              memberWith(100), store, user));
    EXPECT_FALSE(member::buildExchangeRequest(itemOf(R"({"ptypeGroup":7,"preferential":"10"})"), memberWith(100),
                                              store, user));
}

TEST(CreditsExchangeStateTest, PagesAndOptions)
{
    CreditsExchangeState s(memberWith(100));
    EXPECT_FALSE(s.loadMore()); // not before the first page
    s.receive(s.request(), pageOf({itemOf(R"({"creditsName":"a"})"), itemOf(R"({"price":1})"), itemOf(R"({"creditsName":"b"})")}));
    ASSERT_EQ(s.items().size(), 2u); // the item without a name is dropped
    ASSERT_TRUE(s.loadMore());
    EXPECT_EQ(s.page(), 2);
    s.receive(s.request(), pageOf({itemOf(R"({"creditsName":"c"})")}));
    EXPECT_EQ(s.items().size(), 3u);
    s.chooseRange(4);
    EXPECT_EQ(s.page(), 1);
    EXPECT_EQ(s.lowest(), 3001);
    EXPECT_EQ(s.highest(), std::nullopt);
    EXPECT_EQ(s.items().size(), 3u); // kept until the new first page comes
    s.receive(s.request(), pageOf({itemOf(R"({"price":1})")}));
    EXPECT_TRUE(s.items().empty()); // a first page without names: the empty view
}

TEST(CreditsExchangeStateTest, TheNewestSearchWinsOverLateAnswers)
{
    CreditsExchangeState s(memberWith(100));
    const auto first = s.request();
    s.chooseSort(1);
    const auto byPoints = s.request();
    s.chooseRange(2);
    const auto inRange = s.request();
    // The newest choice's page comes first; the two earlier ones come late
    // and change nothing.
    ASSERT_TRUE(s.receive(inRange, pageOf({itemOf(R"({"creditsName":"range"})")})));
    EXPECT_FALSE(s.receive(byPoints, pageOf({itemOf(R"({"creditsName":"sort"})")})));
    EXPECT_FALSE(s.receive(first, pageOf({itemOf(R"({"creditsName":"first"})")})));
    ASSERT_EQ(s.items().size(), 1u);
    EXPECT_EQ(s.items()[0].creditsName.value_or(QString()), QStringLiteral("range"));

    // One load-more at a time: the next page only after the asked one came.
    ASSERT_TRUE(s.loadMore());
    const auto second = s.request();
    EXPECT_FALSE(s.loadMore());
    EXPECT_EQ(s.page(), 2);
    // A page that did not come is asked for again.
    s.loadFailed(second);
    EXPECT_EQ(s.page(), 1);
    ASSERT_TRUE(s.loadMore());
    ASSERT_TRUE(s.receive(s.request(), pageOf({itemOf(R"({"creditsName":"more"})")})));
    EXPECT_EQ(s.items().size(), 2u);
    // A new choice drops the page still on its way for the old one.
    ASSERT_TRUE(s.loadMore());
    const auto third = s.request();
    s.refresh();
    EXPECT_FALSE(s.receive(third, pageOf({itemOf(R"({"creditsName":"stale"})")})));
    EXPECT_EQ(s.items().size(), 2u);
}

TEST(CreditsExchangeStateTest, RefusalsBeforeSending)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    struct Case {
        long long available;
        bool paid;
        const char* validDate;
        const char* points;
        std::optional<QString> refusal;
    } cases[] = {
        {100, false, nullptr, "100", std::nullopt}, // equal is enough
        {100, false, nullptr, "101", QStringLiteral("会员积分不足!")},
        {100, true, "2099-01-01 00:00:00", "30", std::nullopt},
        {100, true, "2025-06-30 23:59:59", "30", QStringLiteral("该会员已经过期，无法积分兑换")},
        {100, false, "2025-06-30 23:59:59", "30", std::nullopt}, // a free member never expires
        {100, false, nullptr, "abc", QStringLiteral("兑换积分有误")},
    };
    for (const auto& c : cases) {
        CreditsExchangeState s(memberWith(c.available, c.paid, c.validDate));
        s.receive(s.request(), pageOf({itemOf((std::string(R"({"creditsName":"a","ptypeGroup":7,"price":1,"preferential":")")
                                  + c.points + "\"}")
                                     .c_str())}));
        EXPECT_EQ(s.refusalOf(0, now), c.refusal) << c.points << " " << (c.validDate ? c.validDate : "");
    }
}

class CreditsExchangeCallsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("400001");
        store.btypeId = QStringLiteral("500001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }

    CreditsExchangeState loadedFor(const member::VipWithLevelAssertsRightsCardDTO& vip, int range = 0)
    {
        CreditsExchangeState s(vip);
        s.chooseRange(range);
        auto page = run(CreditsModel::getPromotionCreditsList(nullptr, s.page(), s.sortIndex(), s.lowest(),
                                                              s.highest()));
        EXPECT_TRUE(page.ok());
        if (page.ok() && page.value())
            s.receive(s.request(), *page.value());
        return s;
    }

    int indexOf(const CreditsExchangeState& s, const char* promotionPtypeId)
    {
        for (std::size_t i = 0; i < s.items().size(); ++i)
            if (s.items()[i].promotionPtypeId == QString::fromLatin1(promotionPtypeId))
                return static_cast<int>(i);
        ADD_FAILURE() << promotionPtypeId;
        return -1;
    }

    std::size_t exchangesSent() { return sim().requestsTo("/sale/shopsale/promotion/exchangeCreditsGoods").size(); }
};

TEST_F(CreditsExchangeCallsTest, RangeFiltersTheItems)
{
    const auto s = loadedFor(memberWith(100), 4);
    const Json body = testsupport::lastRequestTo(sim(), "/sale/shopsale/promotion/getPromtionCredits").json();
    EXPECT_EQ(body["queryParams"]["betweenMin"], 3001);
    EXPECT_FALSE(body["queryParams"].contains("betweenMax"));
    ASSERT_EQ(s.items().size(), 1u);
    EXPECT_EQ(s.items()[0].promotionPtypeId, QStringLiteral("PP880006"));
}

TEST_F(CreditsExchangeCallsTest, AKeyPictureBecomesItsThumbnail)
{
    core::Json config = core::Json::object();
    config["domain"] = "https://cdn.example";
    config["thumbnailCode"] = "?thumb";
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveQiNiuConfig(config)));
    EXPECT_EQ(itemOf(R"({"ptypeGroup":2,"picUrl":"abc"})").picture(), QStringLiteral("https://cdn.example/abc?thumb"));
    EXPECT_EQ(itemOf(R"({"ptypeGroup":3,"picUrl":"http://x/abc"})").picture(), QStringLiteral("http://x/abc"));
}

TEST_F(CreditsExchangeCallsTest, SimulatorTakesTheDoubleSlashToo)
{
    auto r = run(backend::HttpUtil::request(nullptr, QStringLiteral("/shopsale/promotion/getPromtionCredits"),
                                            backend::NetMethod::POST,
                                            member::creditsListBody(1, 0, {}, {}, QStringLiteral("300001"))));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().isSuccess());
    ASSERT_TRUE(r.value().dataOrNull());
    EXPECT_FALSE((*r.value().dataOrNull())["list"].empty());
}

TEST_F(CreditsExchangeCallsTest, ExchangeTakesThePointsAndCountsIt)
{
    // The demo member has more; the till's check works on what it holds.
    auto s = loadedFor(memberWith(100));
    const int storedValue = indexOf(s, "PP880002"); // 100 points, 100 yuan
    const long long before = s.items()[static_cast<std::size_t>(storedValue)].changeCount;
    QWidget page;
    const auto out = run(member::runCreditsExchange(&page, s, storedValue));
    EXPECT_EQ(out.kind, CreditsExchangeOutcome::Kind::Done);
    EXPECT_EQ(out.message, QStringLiteral("兑换成功"));
    EXPECT_EQ(s.availableScore(), 0);
    EXPECT_EQ(s.items()[static_cast<std::size_t>(storedValue)].changeCount, before + 1);
    const Json body = testsupport::lastRequestTo(sim(), "/sale/shopsale/promotion/exchangeCreditsGoods").json();
    EXPECT_TRUE(body["goodsBill"].is_null()); // stored value goes without a bill
    EXPECT_EQ(body["amount"], "100");
    EXPECT_FALSE(s.exchanging());

    // The back end counts it too: a fresh first page shows one more.
    const auto again = loadedFor(memberWith(100));
    EXPECT_EQ(again.items()[static_cast<std::size_t>(indexOf(again, "PP880002"))].changeCount, before + 1);
}

TEST_F(CreditsExchangeCallsTest, ThirtyOfAHundredLeavesSeventy)
{
    // A stored-value item of 30 points, as the back end lists it.
    CreditsExchangeState s(memberWith(100));
    s.receive(s.request(), pageOf({itemOf(R"({"creditsName":"储值","ptypeGroup":7,"price":10,"preferential":"30",
        "promotionPtypeId":"PP30"})")}));
    sim().setFault("/sale/shopsale/promotion/exchangeCreditsGoods", {200, R"({"code":200,"data":null})"});
    QWidget page;
    EXPECT_EQ(run(member::runCreditsExchange(&page, s, 0)).kind, CreditsExchangeOutcome::Kind::Done);
    EXPECT_EQ(s.availableScore(), 70);
    EXPECT_EQ(s.items()[0].changeCount, 1);
}

TEST_F(CreditsExchangeCallsTest, FailuresChangeNothing)
{
    struct Case {
        const char* what;
        const char* reply; // nullptr: offline
        CreditsExchangeOutcome::Kind kind;
        const char* message;
    } cases[] = {
        {"refused in data", R"({"code":200,"data":{"code":"500","message":"库存不足"}})",
         CreditsExchangeOutcome::Kind::Failed, "库存不足"},
        {"refused without message", R"({"code":200,"data":{"code":"500"}})", CreditsExchangeOutcome::Kind::Failed,
         ""},
        // the HTTP layer reports an envelope without code 200 itself
        {"envelope not 200", R"({"code":201,"message":"处理中","data":null})", CreditsExchangeOutcome::Kind::Error,
         nullptr},
        {"offline", nullptr, CreditsExchangeOutcome::Kind::Error, nullptr},
    };
    for (const auto& c : cases) {
        CreditsExchangeState s(memberWith(100));
        s.receive(s.request(), pageOf({itemOf(R"({"creditsName":"券","ptypeGroup":6,"price":0,"preferential":"30",
            "promotionPtypeId":"PP880003"})")}));
        sim().clearFaults();
        if (c.reply)
            sim().setFault("/sale/shopsale/promotion/exchangeCreditsGoods", {200, c.reply});
        backend::OfflineMode::setOffline(c.reply == nullptr);
        QWidget page;
        const auto out = run(member::runCreditsExchange(&page, s, 0));
        backend::OfflineMode::setOffline(false);
        EXPECT_EQ(out.kind, c.kind) << c.what;
        if (c.message) {
            EXPECT_EQ(out.message, QString::fromUtf8(c.message)) << c.what;
        }
        EXPECT_EQ(s.availableScore(), 100) << c.what;
        EXPECT_EQ(s.items()[0].changeCount, 0) << c.what;
    }
}

TEST_F(CreditsExchangeCallsTest, TheSimulatorRefusesMorePointsThanTheMemberHas)
{
    // 李强 has 80 points; the till is told 1000 and lets it through.
    auto vip = run(member::VipModel::getVipById(nullptr, QStringLiteral("950002")));
    ASSERT_TRUE(vip.ok() && vip.value());
    vip.value()->ssVipAsserts->availableScore = 1000;
    auto s = loadedFor(*vip.value());
    QWidget page;
    const auto out = run(member::runCreditsExchange(&page, s, indexOf(s, "PP880003")));
    EXPECT_EQ(out.kind, CreditsExchangeOutcome::Kind::Failed);
    EXPECT_EQ(out.message, QStringLiteral("会员积分不足"));
}

TEST_F(CreditsExchangeCallsTest, GoodsWithoutABillToolAndASecondConfirm)
{
    auto s = loadedFor(memberWith(100));
    QWidget page;
    // Goods need their bill; without the tool that makes it nothing is sent.
    const auto goods = run(member::runCreditsExchange(&page, s, indexOf(s, "PP880001")));
    EXPECT_EQ(goods.kind, CreditsExchangeOutcome::Kind::Refused);
    EXPECT_EQ(goods.message, QStringLiteral("获取单据失败"));
    EXPECT_EQ(exchangesSent(), 0u);

    // A second confirm while the first runs sends nothing.
    sim().setFault("/sale/shopsale/promotion/exchangeCreditsGoods", {200, R"({"code":200,"data":null})", 300});
    const int storedValue = indexOf(s, "PP880002");
    auto first = member::runCreditsExchange(&page, s, storedValue);
    const auto second = run(member::runCreditsExchange(&page, s, storedValue));
    EXPECT_EQ(second.kind, CreditsExchangeOutcome::Kind::Busy);
    EXPECT_EQ(run(std::move(first)).kind, CreditsExchangeOutcome::Kind::Done);
    EXPECT_EQ(exchangesSent(), 1u);
}

TEST(CreditsExchangeBillTest, GoodsLineAndHead)
{
    settings::StoreInfo store;
    store.ktypeId = QStringLiteral("600001");
    store.ktypeName = QStringLiteral("门店仓");
    struct Case {
        const char* json;
        std::vector<const char*> propIds;
        const char* unitRate;
    } cases[] = {
        {R"({"ptypeGroup":3,"propvalueId1":"0","propvalueId2":"12","propValueName2":"红","unitRate":"abc"})", {"12"}, "1"},
        {R"({"ptypeGroup":3,"propvalueId1":"7","propvalueId3":"null","unitRate":"2.5"})", {"7"}, "2.5"},
        {R"({"ptypeGroup":3})", {}, "1"},
    };
    for (const auto& c : cases) {
        const auto line = member::exchangeGoodsLine(itemOf(c.json), store);
        ASSERT_TRUE(line.prop) << c.json;
        std::vector<std::string> ids;
        for (const auto& p : *line.prop)
            ids.push_back(p.propvalueId.value_or(QString()).toStdString());
        EXPECT_EQ(ids, std::vector<std::string>(c.propIds.begin(), c.propIds.end())) << c.json;
        EXPECT_EQ(line.unitRate, Decimal::parseOr0(c.unitRate)) << c.json;
        EXPECT_EQ(line.unitQty, Decimal(1));
        EXPECT_EQ(line.ptypeId, QStringLiteral("0")); // absent keys give "0"
        EXPECT_EQ(line.ktypeId, QStringLiteral("600001"));
    }
}
