// The data model's calls beside the bill calls, through the back-end
// simulator: bodies with their keys in order, replies read into records, and
// what a reply without data or a refusal gives.
#include "SimFixture.h"
#include "backend/OfflineMode.h"
#include "model/calls/BillModelOther.h"
#include "model/card/SsCardDto.h"
#include "model/promotion/BillPromotionInfoDto.h"
#include "JsonKeys.h"

#include <QSignalSpy>

using core::Json;
using model::BillModelOther;

namespace {

using testsupport::keysOf;

using Keys = std::vector<std::string>;

} // namespace

// Fixture of every test here. A test sends a call with run(), then compares what came back with
// what the simulator recorded in sim() and with the messages collected in ui_. The two helpers
// below take a path without its leading "/sale/", while sim().requestsTo and lastRequestTo need
// the whole path.
class BillModelOtherTest : public SimTest {
protected:
    // The base class sets up first and the login comes second, so each test body starts with a
    // logged-in user.
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }

    // The body of the last request to a tenant path.
    Json lastBody(const std::string& path)
    {
        // The last entry is taken, so a test can repeat a call and look at each body in turn, as
        // the cost mode loop does.
        const auto sent = sim().requestsTo("/sale/" + path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. The null body below keeps back() away from an empty list.
        EXPECT_FALSE(sent.empty()) << path;
        return sent.empty() ? Json() : sent.back().json();
    }

    // Puts a prepared reply in place of the simulator's own for the next requests to the path. The
    // HTTP status stays 200, so a "code" of 500 or "202" inside the body tests how the envelope is
    // read, not a transport failure. With the default of one time the reply is used up by the next
    // request, and the one after it gets the simulator's own answer again.
    void answer(const std::string& path, const std::string& body, int times = 1)
    {
        backendsim::Fault f;
        f.status = 200;
        f.body = body;
        f.times = times;
        sim().setFault("/sale/" + path, f);
    }

    // Returned by reference, so that a test can clear the list between two steps and then compare
    // the whole list for the second step alone.
    QStringList& toasts() { return ui_.ui.toasts; }
};

// ---- promotions and cards of the demo data ----

TEST_F(BillModelOtherTest, DemoPromotionsOfEveryKindReadAsRecords)
{
    // The body is the bare store id as a JSON string, not an object with a key.
    auto r = run(backend::HttpUtil::request(nullptr, QStringLiteral("shopsale/promotionExecute/getFullPromotionList"),
                                            backend::NetMethod::POST, Json("300001")));
    ASSERT_TRUE(r.ok());
    const auto list = model::BillPromotionInfoDto::listFromJson(*r.value().data);
    // A set, because the demo data may hold several promotions of one type. The comparison then
    // asks that each type from 0 to 5 occurs at least once and that no other type does.
    std::set<long long> kinds;
    for (const auto& p : list) {
        kinds.insert(p.promotionType);
        EXPECT_EQ(*p.otypeIds, QStringList{"300001"});
    }
    EXPECT_EQ(kinds, (std::set<long long>{0, 1, 2, 3, 4, 5}));
    // The kept list (written form) keeps the store ids.
    const auto kept = model::BillPromotionInfoDto::listFromJson(model::BillPromotionInfoDto::listToJson(list));
    // Guards the way there and back: a store id lost in either listToJson or listFromJson would
    // leave the kept promotion without its store.
    EXPECT_EQ(*kept.front().otypeIds, QStringList{"300001"});

    auto other = run(backend::HttpUtil::request(nullptr, QStringLiteral("shopsale/promotionExecute/getFullPromotionList"),
                                                backend::NetMethod::POST, Json("300002")));
    ASSERT_TRUE(other.ok());
    // The same request for another store succeeds with nothing in it, which shows that the id in
    // the body decides what is listed.
    EXPECT_TRUE(other.value().data->empty());
}

TEST_F(BillModelOtherTest, DemoMembersHoldCardsAndCoupons)
{
    // Fetches one member's cards and reads them into records. It returns a value, so its check
    // inside has to be an EXPECT.
    const auto cardsOf = [&](const char* vipId) {
        Json body = Json::object();
        body["vipId"] = vipId;
        auto r = run(backend::HttpUtil::request(nullptr, QStringLiteral("member/card/getCardByVipId"),
                                                backend::NetMethod::POST, body));
        EXPECT_TRUE(r.ok());
        return model::SsCardDto::listFromJson(*r.value().data);
    };
    const auto first = cardsOf("950001");
    ASSERT_EQ(first.size(), 4u);
    QStringList limits;
    for (const auto& c : first)
        limits << c.cardLimit();
    // The texts are compared in list order. The first card has no limit and gives an empty text;
    // the others build theirs from their own figures, such as 100 and 10 in "满100元减10元".
    EXPECT_EQ(limits, (QStringList{"", "满100元减10元", "满50元打8.5折", "可提货2件"}));
    // The card with the empty limit text does carry a discount right, so an empty text must not be
    // taken for a card without one.
    ASSERT_NE(first[0].discountRight(), nullptr);
    const auto second = cardsOf("950002");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].cardLimit(), "满30元减5元");
}

// ---- goods, batches and classes ----

TEST_F(BillModelOtherTest, BatchStockOfQueryLines)
{
    model::PtypeBatchParamQtyDetailDto line;
    line.comboRowId = QStringLiteral("17000001");
    line.ptypeId = QStringLiteral("500001");
    line.skuId = QStringLiteral("510001");
    auto r = run(BillModelOther::getPtypeBatch(nullptr, QStringLiteral("600001"), {line}));
    ASSERT_TRUE(r.ok());
    // One query line gives two batches, so the result does not match the query line by line. The
    // comboRowId on the returned row is what leads back to the line that asked.
    ASSERT_EQ(r.value().size(), 2u);
    EXPECT_EQ(r.value()[0].comboRowId, "17000001");
    const Json body = lastBody("shopsale/bill/getPtypeBatchQty");
    EXPECT_EQ(keysOf(body), (Keys{"ktypeId", "ktypePointId", "ktypePointType", "ptypeList"}));
    // The test sets neither the point id nor the count; the call fills in 0 here and 1.0 for the
    // count.
    EXPECT_EQ(body["ktypePointId"], 0);
    // Compared as text because the written form matters: as numbers 1 and 1.0 would be equal, and
    // a count sent as an integer would pass unnoticed.
    EXPECT_EQ(body["ptypeList"][0]["count"].dump(), "1.0");

    // Null data counts as "no batches" for this call and gives a success with an empty list. Other
    // calls in this file treat the same reply as a failure, so the rule belongs to each call.
    answer("shopsale/bill/getPtypeBatchQty", R"({"code":200,"data":null})");
    auto none = run(BillModelOther::getPtypeBatch(nullptr, QStringLiteral("600001"), {line}));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());
}

TEST_F(BillModelOtherTest, BatchListAsksForOnePageAndSearchesStockByCostMode)
{
    // Only cost mode 1 turns searchInventryBatch on; modes 0 and 2 send false. All three are run
    // so that a test for "not zero" in the call would be caught at mode 2.
    for (long long costMode : {0LL, 1LL, 2LL}) {
        SCOPED_TRACE(costMode);
        auto r = run(BillModelOther::getGoodsBatchList(nullptr, costMode, "600001", "500001", "510001"));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value().size(), 2u);
        const Json body = lastBody("shopsale/bill/getGoodsBatchList");
        EXPECT_EQ(keysOf(body), (Keys{"ktypeId", "ptypeId", "skuId", "costMode", "searchInventryBatch", "showZone",
                                      "pageIndex", "pageSize", "searchOut"}));
        EXPECT_EQ(body["searchInventryBatch"], costMode == 1);
        // The call has no page argument and asks for one page of this size, so its callers receive
        // the list in one go.
        EXPECT_EQ(body["pageSize"], 99999);
    }
    // Here data is an object, but its list is absent. That too is an empty result and not a
    // failure.
    answer("shopsale/bill/getGoodsBatchList", R"({"code":200,"data":{"pageIndex":1}})");
    auto noList = run(BillModelOther::getGoodsBatchList(nullptr, 0, "600001", "500001", "510001"));
    ASSERT_TRUE(noList.ok());
    EXPECT_TRUE(noList.value().empty());
}

TEST_F(BillModelOtherTest, GoodsClassesAndSavingAGoodsItem)
{
    auto classes = run(BillModelOther::getBaseInfoClass(nullptr));
    ASSERT_TRUE(classes.ok());
    ASSERT_EQ(classes.value().size(), 4u);
    EXPECT_EQ(classes.value()[1].typeid_, "00001");
    // The raw body is checked because this call sends none at all, not even an empty object.
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/getBaseInfoClass").body, "");

    answer("shopsale/bill/getBaseInfoClass", R"({"code":200,"data":null})");
    // Without data there are no classes to offer, and the call fails instead of returning an empty
    // list. The next reply shows that a list wrapped in an object fails as well.
    EXPECT_FALSE(run(BillModelOther::getBaseInfoClass(nullptr)).ok());
    answer("shopsale/bill/getBaseInfoClass", R"({"code":200,"data":{"list":[]}})");
    EXPECT_FALSE(run(BillModelOther::getBaseInfoClass(nullptr)).ok());

    Json goods = Json::object();
    goods["fullname"] = "自制豆浆";
    goods["retailPrice"] = 4.0;
    auto saved = run(BillModelOther::saveBaseInfoPtype(nullptr, goods));
    ASSERT_TRUE(saved.ok());
    // This call hands back the whole envelope, so the caller reads code and data itself.
    EXPECT_EQ(saved.value().code, 200);
    EXPECT_TRUE(saved.value().data->is_string());
    // The goods object goes out exactly as the caller built it, with no keys added or moved.
    EXPECT_EQ(lastBody("shopsale/bill/saveBaseInfoPtype").dump(), goods.dump());

    // An object without a fullname is refused by the back end. The call then fails, and the back
    // end's message has already been shown to the user.
    auto refused = run(BillModelOther::saveBaseInfoPtype(nullptr, Json::object()));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(toasts().contains("商品名称不能为空"));
}

TEST_F(BillModelOtherTest, GoodsLineOfASerialNumber)
{
    // Without the saved store nothing is sent.
    auto noStore = run(BillModelOther::getGoodsWithoutPriceBySn(nullptr, model::BillType::SaleBill, "2026-12-14", "SN0001"));
    ASSERT_FALSE(noStore.ok());
    // The request body takes its warehouse and its btypeId from the saved store, so the call has
    // to stop before sending when no store is saved.
    EXPECT_EQ(noStore.error().message, BillModelOther::kNoStoreMessage);
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/getGoodsInfoBySnWithoutPrice").empty());

    settings::StoreInfo store;
    store.otypeId = QStringLiteral("300001");
    store.ktypeId = QStringLiteral("600001");
    store.btypeId = QStringLiteral("700001");
    // From here on the calls below find a store. The ids differ from each other, so a mix-up
    // between them would show in the body checked further down.
    ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));

    auto withSn = run(BillModelOther::getGoodsWithoutPriceBySn(nullptr, model::BillType::SaleChangeBill, "2026-12-14", "SN0001"));
    ASSERT_TRUE(withSn.ok() && withSn.value().has_value());
    // The batch comes from the serial number's own data, while the line's vchtype is taken from
    // the bill type passed in.
    EXPECT_EQ(withSn.value()->batchNo, "20261201");
    EXPECT_EQ(withSn.value()->vchtype, "SaleChangeBill");
    // Only two of the three store ids are sent: 600001 as ktypeId and 700001 as btypeId. The
    // priceTypeEnum is "SALE" here although the bill type is SaleChangeBill.
    EXPECT_EQ(lastBody("shopsale/bill/getGoodsInfoBySnWithoutPrice").dump(),
              R"({"ktypeId":"600001","code":"SN0001","priceTypeEnum":"SALE","btypeId":"700001","billDate":"2026-12-14"})");

    auto withoutSn = run(BillModelOther::getGoodsWithoutPriceBySn(nullptr, model::BillType::SaleBill, "2026-12-14", "SN0003"));
    ASSERT_TRUE(withoutSn.ok() && withoutSn.value().has_value());
    // The expected line is made by the ordinary goods conversion instead of being written out. The
    // check therefore says that, without serial data, the call leaves the batch number as that
    // conversion gives it.
    const model::GoodsDetailDto plain = model::PtypeListModel::fromMap(
        Json::parse(R"({"id":"500003","fullname":"矿泉水 550ml","batchNo":"ITEM-BATCH","batchenabled":true})")).changeModel();
    EXPECT_EQ(withoutSn.value()->batchNo, plain.batchNo);

    // An unknown code is a success without a value. Callers have to test has_value() as well as
    // ok().
    auto unknown = run(BillModelOther::getGoodsWithoutPriceBySn(nullptr, model::BillType::SaleBill, "2026-12-14", "X"));
    ASSERT_TRUE(unknown.ok());
    EXPECT_FALSE(unknown.value().has_value());

    backend::OfflineMode::setOffline(true);
    auto offline = run(BillModelOther::getGoodsWithoutPriceBySn(nullptr, model::BillType::SaleBill, "2026-12-14", "SN0001"));
    // Switched back before the checks, because a failing ASSERT leaves the test at once and would
    // skip this line.
    backend::OfflineMode::setOffline(false);
    ASSERT_TRUE(offline.ok());
    EXPECT_FALSE(offline.value().has_value());
}

TEST_F(BillModelOtherTest, ComboById)
{
    auto combo = run(BillModelOther::getComboById(nullptr, QStringLiteral("800001")));
    ASSERT_TRUE(combo.ok() && combo.value().has_value());
    EXPECT_EQ(combo.value()->id, "800001");
    EXPECT_EQ(combo.value()->suitDetails.size(), 2u);
    // The id travels as plain text without JSON quotes, unlike the store id in the promotion
    // request, which is sent as a JSON string.
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/getComboById").body, "800001");
    // An id that matches no combo is a success without a value, not an error.
    auto none = run(BillModelOther::getComboById(nullptr, QStringLiteral("1")));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().has_value());
}

TEST_F(BillModelOtherTest, SoldBillForAReturn)
{
    auto r = run(BillModelOther::getGoodsDetailsAndPreferential(nullptr, QStringLiteral("870002")));
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r.value().billDetail.has_value());
    EXPECT_EQ(r.value().billDetail->vchcode, "870002");
    // This body is the bare id as well, with no key and no quotes.
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/getGoodsDetailsAndPreferential").body, "870002");

    answer("shopsale/bill/getGoodsDetailsAndPreferential", R"({"code":200,"data":null})");
    auto empty = run(BillModelOther::getGoodsDetailsAndPreferential(nullptr, QStringLiteral("870002")));
    ASSERT_TRUE(empty.ok());
    // Null data still gives a record, only with nothing in it, so ok() alone does not mean that a
    // sold bill was found.
    EXPECT_FALSE(empty.value().billDetail.has_value());

    // The text code "202" adds its own message before the automatic one.
    answer("shopsale/bill/getGoodsDetailsAndPreferential", R"({"code":"202","message":"没有权限","data":null})");
    auto refused = run(BillModelOther::getGoodsDetailsAndPreferential(nullptr, QStringLiteral("870002")));
    EXPECT_FALSE(refused.ok());
    // The whole list is compared, which fixes both the order of the two messages and that there
    // are just two. The reply carries its code as the text "202", not as a number.
    EXPECT_EQ(toasts(), (QStringList{"没有调拨单据明细查看权限", "没有权限"}));
    // Without this the two messages above would still be in the list compared next.
    toasts().clear();
    auto missing = run(BillModelOther::getGoodsDetailsAndPreferential(nullptr, QStringLiteral("999")));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(toasts(), QStringList{"单据不存在"});
}

// ---- store, settlement and member ----

TEST_F(BillModelOtherTest, PaymentWaysOfTheStore)
{
    auto r = run(BillModelOther::getPaymentListByOtypeId(nullptr, "300001", "870003", "SaleBackBill", "SaleNormal"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value().storePaywayList.size(), 3u);
    EXPECT_EQ(r.value().storePaywayList[0].paywayName, "现金");
    const Json body = lastBody("shopsale/store/getPaymentListByOtypeIdMap");
    // The last two keys, orderSaleMode 6 and customType 0, are not arguments; the call adds them
    // itself. Comparing the dump also fixes the key order.
    EXPECT_EQ(body.dump(),
              R"({"otypeId":"300001","vchcode":"870003","vchtype":"SaleBackBill","businessType":"SaleNormal","orderSaleMode":6,"customType":0})");

    // A store without payment data cannot be settled with, so null fails the call where a batch
    // query would give an empty list.
    answer("shopsale/store/getPaymentListByOtypeIdMap", R"({"code":200,"data":null})");
    EXPECT_FALSE(run(BillModelOther::getPaymentListByOtypeId(nullptr, "300001", "1", "SaleBill", "SaleNormal")).ok());
}

TEST_F(BillModelOtherTest, PromotionSwitchIsOffOnlyForTheText1)
{
    struct Case {
        const char* reply;
        bool on;
    };
    // Each reply differs from the first in type or value. The number 1 leaves the switch on
    // although the text "1" turns it off, so a comparison that converts between the two would fail
    // the second row.
    const Case cases[] = {
        {R"({"code":200,"data":"1"})", false},
        {R"({"code":200,"data":1})", true},
        {R"({"code":200,"data":"0"})", true},
        {R"({"code":200,"data":null})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        answer("shopsale/promotion/getPromotionAutomation", c.reply);
        auto r = run(BillModelOther::getPromotionAutomation(nullptr));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value(), c.on);
    }
    // The four prepared replies are used up by now, so this call is answered from the demo data.
    auto demo = run(BillModelOther::getPromotionAutomation(nullptr));
    ASSERT_TRUE(demo.ok());
    EXPECT_TRUE(demo.value());
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/shopsale/promotion/getPromotionAutomation").body, "");
    // None of the five calls above may have shown a loading text; the check stands at the end to
    // cover them all.
    EXPECT_TRUE(ui_.ui.loadingTexts.isEmpty());
}

TEST_F(BillModelOtherTest, PointsRulesAreFetchedWithGet)
{
    auto r = run(BillModelOther::getScoreConfiguration(nullptr));
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r.value().has_value());
    EXPECT_EQ(r.value()->discountingProportion, 100);
    const auto sent = sim().requestsTo("/sale/member/scoreConfiguration/getScoreConfiguration");
    // Exactly one request is expected, which also makes sent[0] below valid.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_TRUE(ui_.ui.loadingTexts.isEmpty());

    answer("member/scoreConfiguration/getScoreConfiguration", R"({"code":200,"data":null})");
    auto none = run(BillModelOther::getScoreConfiguration(nullptr));
    ASSERT_TRUE(none.ok());
    // Null data means that no points rules are set, and the caller gets a success without a value.
    EXPECT_FALSE(none.value().has_value());
}

TEST_F(BillModelOtherTest, CashBoxMovementIsSignedOnEverySendAlike)
{
    // The record keeps a positive amount, and the sign is put on while the body is written. Types
    // 1 and 3 go out negative, types 0 and 2 positive.
    model::CashBoxPaymentRequestDto out;
    out.amount = 50;
    out.paymentType = 1;
    out.cashierId = QStringLiteral("400001");
    out.etypeId = QStringLiteral("200001");
    out.otypeId = QStringLiteral("300001");

    // A retry of the same record sends the same sign.
    EXPECT_TRUE(run(BillModelOther::uploadCashBoxPayment(nullptr, out)));
    EXPECT_EQ(lastBody("shopsale/cashbox/insertPayment").dump(),
              R"({"amount":-50.0,"paymentType":1,"cashierId":"400001","etypeId":"200001","otypeId":"300001"})");
    EXPECT_TRUE(run(BillModelOther::uploadCashBoxPayment(nullptr, out)));
    EXPECT_EQ(lastBody("shopsale/cashbox/insertPayment")["amount"].dump(), "-50.0");
    // The caller's record must stay unchanged. If the call turned the sign in the record itself,
    // the first send would leave -50 there and the retry would send 50.
    EXPECT_EQ(out.amount, 50);

    for (long long type : {0LL, 2LL, 3LL}) {
        SCOPED_TRACE(type);
        out.paymentType = type;
        EXPECT_TRUE(run(BillModelOther::uploadCashBoxPayment(nullptr, out)));
        // With type 3 the amount of 50 is written as -50.0, with 0 and 2 as 50.0.
        EXPECT_EQ(lastBody("shopsale/cashbox/insertPayment")["amount"].dump(), type == 3 ? "-50.0" : "50.0");
    }
    // Two sends of type 1 and three in the loop make five, so each call sends once and none is
    // repeated on its own.
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/cashbox/insertPayment").size(), 5u);

    // Only the boolean true counts; every failure gives false.
    answer("shopsale/cashbox/insertPayment", R"({"code":200,"data":"true"})");
    EXPECT_FALSE(run(BillModelOther::uploadCashBoxPayment(nullptr, out)));
    answer("shopsale/cashbox/insertPayment", R"({"code":500,"message":"钱箱未启用"})");
    EXPECT_FALSE(run(BillModelOther::uploadCashBoxPayment(nullptr, out)));
    // The call returns only a bool, so the message shown to the user is the one place where the
    // back end's reason can be seen.
    EXPECT_TRUE(toasts().contains("钱箱未启用"));
}

TEST_F(BillModelOtherTest, MemberSmsAnswersWithTheServicesText)
{
    auto r = run(BillModelOther::sendMsg(nullptr, "13900000001", "4821"));
    ASSERT_TRUE(r.ok());
    // The service's answer is passed on as text. An ok() result says that a reply came back; the
    // Result figure inside the text is left to the caller.
    EXPECT_TRUE(r.value().contains("<Result>0</Result>"));
    EXPECT_EQ(lastBody("shopsale/bill/sendSMS").dump(), R"({"phone":"13900000001","code":"4821"})");
}

// ---- warehouses and stock ----

TEST_F(BillModelOtherTest, WarehousesAndStockDistribution)
{
    Json query = Json::parse(R"({"queryParams":{"stoped":false}})");
    auto k = run(BillModelOther::getKtypeList(nullptr, query));
    ASSERT_TRUE(k.ok());
    ASSERT_EQ(k.value().size(), 2u);
    EXPECT_EQ(k.value()[0].id, "600001");
    // The filter is built by the caller and sent on as it is.
    EXPECT_EQ(lastBody("shopsale/baseInfo/ktype/list").dump(), query.dump());
    answer("shopsale/baseInfo/ktype/list", R"({"code":200,"data":null})");
    auto noData = run(BillModelOther::getKtypeList(nullptr, query));
    ASSERT_TRUE(noData.ok());
    EXPECT_TRUE(noData.value().empty());

    auto rows = run(BillModelOther::getNventoryGoodsDistList(nullptr, "可乐", "510001", QStringList{"600001", "600002"}));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 1u);
    const model::StockStatisticsDto& row = rows.value()[0];
    ASSERT_TRUE(row.sourceMap.has_value());
    // The original row is kept next to the typed fields because its stock columns have the
    // warehouse id in their key, as in 600002_inventoryQty, and a fixed field could not name them.
    EXPECT_EQ((*row.sourceMap)["600002_inventoryQty"], 40);
    EXPECT_EQ(row.pFullName, "可乐 500ml");
    EXPECT_EQ(row.stockQty, 160);
    const Json body = lastBody("shopsale/analysiscloud/getNventoryGoodsDistList");
    EXPECT_EQ(keysOf(body), (Keys{"pageIndex", "pageSize", "queryParams"}));
    EXPECT_EQ(body["pageSize"], 10000);
    // Only filterValue, ktypeIds and skuId come from the arguments; the call supplies the rest.
    // The written types are fixed too: isPC is the text "true", not a boolean.
    EXPECT_EQ(body["queryParams"].dump(),
              R"({"filterValue":"可乐","filterKey":"quick","partypeid":"","stopType":1,"showSkuStop":0,"priceType":13,"isPC":"true","ktypeIds":["600001","600002"],"stockColumnsShowtype":[0,2,1,3],"showStockPtype":false,"skuId":"510001"})");

    run(BillModelOther::getNventoryGoodsDistList(nullptr, "", "0", std::nullopt));
    // No warehouse list gives null, which differs from an empty array of warehouses.
    EXPECT_TRUE(lastBody("shopsale/analysiscloud/getNventoryGoodsDistList")["queryParams"]["ktypeIds"].is_null());

    // Unlike the batch list, this call does not accept data without a list and fails.
    answer("shopsale/analysiscloud/getNventoryGoodsDistList", R"({"code":200,"data":{"total":"0"}})");
    EXPECT_FALSE(run(BillModelOther::getNventoryGoodsDistList(nullptr, "", "0", std::nullopt)).ok());
}

// ---- order bills ----

TEST_F(BillModelOtherTest, RequisitionFromTemplateToShipping)
{
    // The supplying store is chosen from the stores with their warehouses.
    auto stores = run(backend::HttpUtil::request(nullptr, QStringLiteral("shopsale/baseinfo/selectOtypeWithKtypeInfo"),
                                                 backend::NetMethod::POST));
    ASSERT_TRUE(stores.ok());
    ASSERT_EQ(stores.value().data->size(), 2u);
    const auto supplier = model::OtypeWithKtypeDTO::fromMap((*stores.value().data)[1]);
    EXPECT_EQ(supplier.ktypeId, "600002");
    EXPECT_EQ(supplier.kfullname, "二店仓库");

    // No vchcode is set, so the back end answers with a template for a new order. The same request
    // is used again below with the code filled in.
    model::BillLoadRequest load;
    load.vchtype = QStringLiteral("TransferOrder");
    load.sourceVchtype = QStringLiteral("TransferOrder");
    load.targetVchtype = QStringLiteral("TransferOrder");
    load.businessType = QStringLiteral("GoodsTrans");
    auto tpl = run(BillModelOther::getOrderBill(nullptr, load));
    ASSERT_TRUE(tpl.ok());
    ASSERT_TRUE(tpl.value().has_value());
    // Only the keys and their order are compared with the record's own written form, so a field
    // added to the record needs no change here.
    EXPECT_EQ(keysOf(lastBody("shopsale/orderbill/getBill")), keysOf(load.toJson()));

    // Works on a copy of the template. The warehouse in ktypeId is the supplying one, 600002, and
    // ktypeId2 is the receiving one, 600001; swapping them would turn the transfer round.
    model::OrderBillDTO order = *tpl.value();
    order.ktypeId = QStringLiteral("600002");
    order.kfullname = QStringLiteral("二店仓库");
    order.ktypeId2 = QStringLiteral("600001");
    order.kfullname2 = QStringLiteral("一店仓库");
    order.postState = QStringLiteral("PROCESS_COMPLETED");
    model::GoodsDetailDto line;
    line.ptypeId = QStringLiteral("500001");
    line.unitId = QStringLiteral("520001");
    line.unitQty = core::Decimal(6);
    line.vchcode = QStringLiteral("0");
    line.vchtype = QStringLiteral("TransferOrder");
    order.detail = std::vector<model::GoodsDetailDto>{line};
    auto saved = run(BillModelOther::submitOrderBill(nullptr, order));
    ASSERT_TRUE(saved.ok());
    ASSERT_TRUE(saved.value().has_value());
    EXPECT_EQ(saved.value()->resultType, model::BillSaveResultType::SUCCESS);
    // The code given by the save ties the remaining steps together: loading, listing, shipping and
    // the refused delete all refer to this order.
    const QString vchcode = *saved.value()->vchcode;
    EXPECT_EQ(keysOf(lastBody("shopsale/orderbill/submitBill")), keysOf(order.toJson()));

    // With the code filled in, the same request now loads the saved order instead of a template.
    load.vchcode = vchcode;
    load.show = true;
    auto loaded = run(BillModelOther::getOrderBill(nullptr, load));
    ASSERT_TRUE(loaded.ok() && loaded.value().has_value());
    const model::OrderBillDTO& o = *loaded.value();
    ASSERT_EQ(o.detail->size(), 1u);
    EXPECT_EQ(o.ktypeId2, "600001");

    auto list = run(BillModelOther::getTransferOrderList(nullptr, std::nullopt, nullptr, std::nullopt, std::nullopt,
                                                         std::nullopt, 1, std::vector<long long>{500}, std::nullopt));
    ASSERT_TRUE(list.ok());
    const Json listBody = lastBody("shopsale/orderbill/getTransferOrderList");
    EXPECT_EQ(keysOf(listBody), (Keys{"pageSize", "pageIndex", "queryParams"}));
    EXPECT_EQ(listBody["pageSize"], 20);
    // All seven filter keys are sent although only the state list has a value in this call.
    EXPECT_EQ(keysOf(listBody["queryParams"]),
              (Keys{"startTime", "endTime", "billNumber", "ktypeId", "ktypeId2", "postStateList", "deliveryState"}));
    // The list may hold other orders of the demo data, so the test looks for its own order and
    // does not count rows.
    EXPECT_TRUE(std::any_of(list.value().begin(), list.value().end(), [&](const auto& t) { return t.vchcode == vchcode; }));

    // Shipping: the check, then the transfer bill.
    const auto check = model::CheckDetailBillRequest::forShipping(o);
    auto checked = run(BillModelOther::checkBillByDetail(nullptr, check));
    ASSERT_TRUE(checked.ok());
    EXPECT_EQ(checked.value().code, 200);
    const Json checkBody = lastBody("shopsale/orderbill/checkBillByDetail");
    // The expected list starts with the keys of the base request, because the derived requests
    // write those first and their own after them.
    Keys checkKeys = keysOf(model::BaseRequestDto().toJson());
    for (const char* k : {"detailIdList", "newDetailList", "createVchtype", "createType", "batch", "vchcodeList",
                          "fromVchtype", "customType"})
        checkKeys.push_back(k);
    EXPECT_EQ(keysOf(checkBody), checkKeys);
    EXPECT_EQ(checkBody["createVchtype"], "GoodsTrans");
    EXPECT_EQ(checkBody["customType"], 1);
    EXPECT_EQ(checkBody["batch"], false);
    // The quantity to ship is the full ordered quantity, 6 from the line above.
    EXPECT_EQ(checkBody["newDetailList"][0]["selectQty"], 6);

    // The create request is made out of the check request, so the bill is created for the very
    // lines that were checked; the detailIdList comparison below holds the two together.
    auto made = run(BillModelOther::selectDetailCreateBill(nullptr, model::SelectDetailCreateBillRequest::fromCheck(check)));
    ASSERT_TRUE(made.ok() && made.value().has_value());
    EXPECT_EQ(made.value()->success, true);
    const auto transfer = made.value()->firstVchcode();
    ASSERT_TRUE(transfer.has_value());
    const Json madeBody = lastBody("shopsale/orderbill/selectDetailCreateBill");
    Keys madeKeys = keysOf(model::BaseRequestDto().toJson());
    for (const char* k : {"items", "spilt", "createVchtype", "createBusinessType", "detailIdList", "newDetailList",
                          "vchcodeList", "fromVchtype", "ktypeId", "kfullname", "customType"})
        madeKeys.push_back(k);
    EXPECT_EQ(keysOf(madeBody), madeKeys);
    EXPECT_TRUE(madeBody["items"].is_null());
    EXPECT_EQ(madeBody["detailIdList"], checkBody["detailIdList"]);

    // The order now names its transfer; a second check is refused with the
    // back end's envelope and no automatic message.
    auto again = run(BillModelOther::getOrderBill(nullptr, load));
    EXPECT_EQ(again.value()->goodBillList->front().vchcode, *transfer);
    toasts().clear();
    auto refused = run(BillModelOther::checkBillByDetail(nullptr, check));
    ASSERT_TRUE(refused.ok());
    // The refusal arrives as a success whose envelope has code 500. A caller that tests only ok()
    // would go on shipping, so it must read the code and show the message itself.
    EXPECT_EQ(refused.value().code, 500);
    EXPECT_EQ(refused.value().message, "订单已完成，不能再次发货");
    EXPECT_TRUE(toasts().isEmpty());

    // A shipped order cannot be deleted; a fresh one can.
    auto notDeleted = run(BillModelOther::deleteOrderBill(nullptr, vchcode));
    ASSERT_TRUE(notDeleted.ok() && notDeleted.value().has_value());
    // This refusal sits one level deeper than the others: the call succeeds, and the record inside
    // says success false and gives its reasons.
    EXPECT_EQ(notDeleted.value()->success, false);
    EXPECT_EQ(notDeleted.value()->errorMessages(), QStringList{"订单已生成调拨单，不能删除"});
    EXPECT_EQ(lastBody("shopsale/orderbill/delete").dump(), R"({"vchcode":")" + vchcode.toStdString() + R"("})");
    // This order belongs to the demo data and has no transfer made from it in this test.
    auto deleted = run(BillModelOther::deleteOrderBill(nullptr, QStringLiteral("880001")));
    ASSERT_TRUE(deleted.ok());
    EXPECT_EQ(deleted.value()->success, true);
}

TEST_F(BillModelOtherTest, OrderCallsWithoutData)
{
    const std::pair<const char*, std::string> paths[] = {
        {"submitBill", "shopsale/orderbill/submitBill"}, {"getBill", "shopsale/orderbill/getBill"},
        {"create", "shopsale/orderbill/selectDetailCreateBill"}, {"delete", "shopsale/orderbill/delete"},
        {"in", "shopsale/bill/goodsTrans/in"}, {"transfers", "shopsale/orderbill/getTransferOrderList"}};
    // Each path gets one reply without data, used up by the one call to it below.
    for (const auto& [name, path] : paths)
        answer(path, R"({"code":200,"data":null})");
    EXPECT_FALSE(run(BillModelOther::submitOrderBill(nullptr, model::OrderBillDTO())).value().has_value());
    EXPECT_FALSE(run(BillModelOther::getOrderBill(nullptr, model::BillLoadRequest())).value().has_value());
    EXPECT_FALSE(run(BillModelOther::selectDetailCreateBill(nullptr, {})).value().has_value());
    EXPECT_FALSE(run(BillModelOther::deleteOrderBill(nullptr, "1")).value().has_value());
    EXPECT_FALSE(run(BillModelOther::goodsTransInStock(nullptr, Json::object())).value().has_value());
    auto transfers = run(BillModelOther::getTransferOrderList(nullptr, {}, nullptr, {}, {}, {}, 1, {}, {}));
    ASSERT_TRUE(transfers.ok());
    // A list call turns missing data into an empty list, while the five calls above give no value.
    EXPECT_TRUE(transfers.value().empty());

    // An order reply of the wrong kind ends the call with a format failure.
    answer("shopsale/orderbill/getBill", R"({"code":200,"data":{"vchtype":"TransferOrder","businessType":300}})");
    auto bad = run(BillModelOther::getOrderBill(nullptr, model::BillLoadRequest()));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, backend::RequestError::Kind::Format);
}

// Offline nothing is sent and only the request entry's notice is shown. A
// call that has an outcome for a reply without data gives it; the calls that
// cannot go on without a reply fail with the refusal.
TEST_F(BillModelOtherTest, OfflineCallsGiveTheirEmptyOutcomeOrTheRefusal)
{
    // Drops whatever the set-up sent, because the check at the end expects no recorded request at
    // all.
    sim().clearRequests();
    backend::OfflineMode::setOffline(true);
    // Counts every call made, since each must show exactly one notice. A call added to this test
    // has to pass through one of the three helpers or raise the count by hand, or the last check
    // fails.
    int calls = 0;
    // A success that holds an empty list or an empty text. The branch is chosen at compile time
    // because text is tested with isEmpty() and lists with empty().
    auto empty = [&](const auto& r) {
        ++calls;
        if constexpr (std::is_same_v<std::decay_t<decltype(r.value())>, QString>)
            return r.ok() && r.value().isEmpty();
        else
            return r.ok() && r.value().empty();
    };
    auto none = [&](const auto& r) {
        ++calls;
        return r.ok() && !r.value().has_value();
    };
    // A failure that is marked as the offline refusal and as already reported, so the caller has
    // no reason to show a second message.
    auto refused = [&](const auto& r) {
        ++calls;
        return r.isOfflineRefusal() && r.error().reported;
    };

    EXPECT_TRUE(empty(run(BillModelOther::getPtypeBatch(nullptr, "600001", {}))));
    EXPECT_TRUE(empty(run(BillModelOther::getGoodsBatchList(nullptr, 1, "600001", "500001", "0"))));
    EXPECT_TRUE(empty(run(BillModelOther::getKtypeList(nullptr, Json::object()))));
    EXPECT_TRUE(empty(run(BillModelOther::getTransferOrderList(nullptr, {}, nullptr, {}, {}, {}, 1, {}, {}))));
    EXPECT_TRUE(empty(run(BillModelOther::orderBillAllList(nullptr, Json::object()))));
    EXPECT_TRUE(empty(run(BillModelOther::sendMsg(nullptr, "13800000000", "1234"))));

    EXPECT_TRUE(none(run(BillModelOther::getComboById(nullptr, "800001"))));
    EXPECT_TRUE(none(run(BillModelOther::getScoreConfiguration(nullptr))));
    EXPECT_TRUE(none(run(BillModelOther::submitOrderBill(nullptr, model::OrderBillDTO()))));
    EXPECT_TRUE(none(run(BillModelOther::getOrderBill(nullptr, model::BillLoadRequest()))));
    EXPECT_TRUE(none(run(BillModelOther::selectDetailCreateBill(nullptr, {}))));
    EXPECT_TRUE(none(run(BillModelOther::deleteOrderBill(nullptr, "1"))));
    EXPECT_TRUE(none(run(BillModelOther::goodsTransInStock(nullptr, Json::object()))));

    // The empty record, the promotion engine on, the drawer not booked.
    ++calls;
    // This result and the next two fit none of the helpers, which is why they are counted by hand.
    EXPECT_TRUE(run(BillModelOther::getGoodsDetailsAndPreferential(nullptr, "1")).ok());
    ++calls;
    auto automation = run(BillModelOther::getPromotionAutomation(nullptr));
    EXPECT_TRUE(automation.ok() && automation.value());
    ++calls;
    EXPECT_FALSE(run(BillModelOther::uploadCashBoxPayment(nullptr, model::CashBoxPaymentRequestDto())));

    EXPECT_TRUE(refused(run(BillModelOther::getBaseInfoClass(nullptr))));
    EXPECT_TRUE(refused(run(BillModelOther::getPaymentListByOtypeId(nullptr, "300001", "", "SaleBill", "SaleNormal"))));
    EXPECT_TRUE(refused(run(BillModelOther::getNventoryGoodsDistList(nullptr, "", "", std::nullopt))));
    EXPECT_TRUE(refused(run(BillModelOther::saveBaseInfoPtype(nullptr, Json::object()))));
    EXPECT_TRUE(refused(run(BillModelOther::checkBillByDetail(nullptr, {}))));

    EXPECT_TRUE(sim().requests().empty());
    // Six empty results, seven without a value, three counted by hand and five refusals make 21
    // calls, so the list must hold the same notice 21 times and nothing else.
    EXPECT_EQ(toasts(), QStringList(calls, QString::fromUtf8(backend::kOfflineMessage)));
}

TEST_F(BillModelOtherTest, ReceivingATransfer)
{
    Json transfer = Json::parse(R"({"vchcode":"890001","billNumber":"DBD-1","details":[{"detailId":"1","qty":2.0}]})");
    auto r = run(BillModelOther::goodsTransInStock(nullptr, transfer));
    ASSERT_TRUE(r.ok() && r.value().has_value());
    EXPECT_EQ(r.value()->resultType, model::BillSaveResultType::SUCCESS);
    // The transfer is sent back unchanged; the dump comparison would also notice 2.0 being
    // rewritten as 2.
    EXPECT_EQ(lastBody("shopsale/bill/goodsTrans/in").dump(), transfer.dump());
}

TEST_F(BillModelOtherTest, BillListsAndTheUserWhoMaySeeNoBills)
{
    model::BillListScreenFilter f;
    f.startTime = QStringLiteral("2026-12-01 00:00:00");
    f.endTime = QStringLiteral("2026-12-31 23:59:59");
    struct Case {
        bool sale, back;
        std::vector<long long> kinds;
        size_t rows;
    };
    // Kind 2000 goes with the right to see sales, 2100 with the right to see returns, and 2200 is
    // asked for with either. The demo data has one bill of each, so the row count equals the
    // number of kinds.
    const Case cases[] = {{true, true, {2000, 2100, 2200}, 3}, {true, false, {2000, 2200}, 2},
                          {false, true, {2100, 2200}, 2}};
    for (const Case& c : cases) {
        // Gives 31, 21 and 20 for the three cases, so a failure names its case.
        SCOPED_TRACE(c.kinds.size() * 10 + c.sale);
        auto r = run(BillModelOther::orderBillAllList(nullptr, model::BillListQuery::saleBills(1, f, "300001", c.sale, c.back)));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value().size(), c.rows);
        const Json body = lastBody("shopsale/orderbill/getAllBillList");
        EXPECT_EQ(keysOf(body), (Keys{"pageIndex", "pageSize", "queryParams"}));
        // The whole set of filter keys is sent, including those the query leaves unset.
        EXPECT_EQ(keysOf(body["queryParams"]), keysOf(model::BillCoreListRequestDto().toJson()));
        EXPECT_EQ(body["queryParams"]["vchtypes"], Json(c.kinds));
        EXPECT_EQ(body["queryParams"]["postState"], 8);
    }

    // Neither right: nothing is asked, nothing is listed.
    const size_t before = sim().requestsTo("/sale/shopsale/orderbill/getAllBillList").size();
    auto none = run(BillModelOther::orderBillAllList(nullptr, model::BillListQuery::saleBills(1, f, "300001", false, false)));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/orderbill/getAllBillList").size(), before);

    // The held bills and the return picker.
    auto held = run(BillModelOther::orderBillAllList(nullptr, model::BillListQuery::heldBills(1, f, "300001", QStringLiteral("400001"))));
    ASSERT_TRUE(held.ok());
    ASSERT_EQ(held.value().size(), 1u);
    EXPECT_EQ(held.value()[0].vchcode, "870001");
    Json heldBody = lastBody("shopsale/orderbill/getAllBillList");
    // Held bills are picked out by post state 0 and by the cashier, so one cashier's list does not
    // show another's bills.
    EXPECT_EQ(heldBody["queryParams"]["postStateList"], Json::array({0}));
    EXPECT_EQ(heldBody["queryParams"]["cashierId"], "400001");

    // The filter is changed from here on; the queries above were made without a phone number.
    f.phone = QStringLiteral("13900000001");
    auto picker = run(BillModelOther::orderBillAllList(nullptr, model::BillListQuery::returnPicker(1, f, "300001")));
    ASSERT_TRUE(picker.ok());
    ASSERT_EQ(picker.value().size(), 1u);
    EXPECT_EQ(picker.value()[0].marks.at(0).displayText(), "积分兑换");
    Json pickerBody = lastBody("shopsale/orderbill/getAllBillList");
    EXPECT_EQ(pickerBody["pageSize"], 50);
    EXPECT_EQ(pickerBody["queryParams"]["payState"], 1);
    EXPECT_EQ(pickerBody["queryParams"]["businessTypeList"], Json::array({201}));

    // This reply has to end as a failure, so that it is not mistaken for the empty list given to
    // the user without rights.
    answer("shopsale/orderbill/getAllBillList", R"({"code":200,"data":{"total":3,"list":[]}})");
    EXPECT_FALSE(run(BillModelOther::orderBillAllList(nullptr, model::BillListQuery::returnPicker(1, f, "300001"))).ok());
}
