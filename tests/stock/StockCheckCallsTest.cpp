// The stocktaking calls through the back-end simulator: the bodies as the
// back end gets them (bare ids included), a stocktaking from its number to
// its finish with what is counted kept, paging, and what a refused, offline
// or empty answer gives: a failure, never a success.
#include "JsonKeys.h"
#include "SimFixture.h"
#include "backend/OfflineMode.h"
#include "settings/SpTool.h"
#include "stock/StockCheckModel.h"

using core::Decimal;
using core::Json;
using stock::StockCheckInfoEntity;
using stock::StockCheckModel;
using stock::StockCreateEntity;
using testsupport::keysOf;

// Runs the stocktaking calls against the simulator as a signed-in user of store 300001 with
// warehouse 600001. The helpers read back what was sent, replace single answers and build the
// usual requests, so a test holds only what is special to it.
class StockCheckCallsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        // The record list is refused without this right, so it is given by default and taken away
        // only where the refusal is tested.
        allowRecords(true);
    }

    // Saves a rights object that holds just this one key, and waits for it so that the next call
    // sees the change.
    static void allowRecords(bool view)
    {
        Json rights = Json::object();
        rights["analysiscloudStockCheckRecordview"] = view;
        testsupport::waitFor(settings::SpTool::savePermission(rights));
    }

    // The argument is the last part of the path, the call's name. The newest request is at the
    // back.
    std::vector<backendsim::RecordedRequest> sent(const std::string& call)
    {
        return sim().requestsTo("/sale/shopsale/analysiscloud/" + call);
    }
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value. The
    // test goes on after a failure, so the empty case needs its own return before back().
    std::string lastRawBody(const std::string& call)
    {
        const auto s = sent(call);
        EXPECT_FALSE(s.empty()) << call;
        return s.empty() ? std::string() : s.back().body;
    }
    // Parsing does not throw: a body that is no JSON, an empty one included, gives a discarded
    // value.
    Json lastBody(const std::string& call) { return Json::parse(lastRawBody(call), nullptr, false); }

    // The given body replaces one answer only; the call after it reaches the simulator again.
    void answer(const std::string& call, const std::string& body)
    {
        backendsim::Fault f;
        f.status = 200;
        f.body = body;
        f.times = 1;
        sim().setFault("/sale/shopsale/analysiscloud/" + call, f);
    }

    // A reference, so that a test can clear the list before the call whose toasts it checks.
    QStringList& toasts() { return ui_.ui.toasts; }

    static StockCheckInfoEntity row(const char* json) { return StockCheckInfoEntity::fromJson(Json::parse(json)); }

    // A new stocktaking of chosen goods holding one row; its id.
    QString createWithOneRow()
    {
        StockCreateEntity create;
        create.checkBatchStock = true;
        create.checkKtypeId = "600001";
        create.summary = "盘点开单";
        create.number = "PD-1";
        // Type 1 is a stocktaking of chosen goods; type 2, used with pageRequest, covers the whole
        // warehouse.
        create.checkType = 1;
        create.checkEtypeId = "200001";
        // The row has a stock of 120 and no count yet. The adjustment of -115 in the first test
        // starts from this number.
        create.checkPtypes.push_back(row(R"({"ptypeId":"500001","id":"500001","skuId":"510001","stockQty":120})"));
        auto created = run(StockCheckModel::createCheck(nullptr, create));
        EXPECT_TRUE(created.ok());
        // A failed creation gives an empty id, which the caller can test before it goes on.
        return created ? created->checkId : QString();
    }

    // Pages are counted from 1 and hold twenty rows. The whole-warehouse flag follows from the
    // type, so a test cannot set the two against each other.
    stock::StockCheckInfosRequestEntity pageRequest(const QString& checkId, long long checkType, long long page)
    {
        stock::StockCheckInfosRequestEntity r;
        r.pageSize = 20;
        r.pageIndex = page;
        r.queryParams.checkId = checkId;
        r.queryParams.ktypeId = "600001";
        r.queryParams.checkType = checkType;
        r.queryParams.viewMode = 2;
        r.queryParams.checkAllStock = checkType == 2;
        return r;
    }
};

// The steps build on one another: the rows added decide the later row count, the checker changed
// here appears in the record, and finishing comes last because it closes the stocktaking for
// changes.
TEST_F(StockCheckCallsTest, AStocktakingFromItsNumberToItsFinish)
{
    auto number = run(StockCheckModel::getBillNumber(nullptr));
    ASSERT_TRUE(number.ok());
    EXPECT_TRUE(number.value().startsWith("PD-"));
    // The number is asked for with an empty body, not with an empty JSON object.
    EXPECT_EQ(lastRawBody("getDefaultNumber"), "");

    const QString id = createWithOneRow();
    ASSERT_FALSE(id.isEmpty());
    const Json createBody = lastBody("createCheck");
    // Creating and adding send the stocktaking's id as an integer, while the row update and the
    // saves below send it as a string.
    EXPECT_TRUE(createBody["checkId"].is_number_integer());
    // The whole row goes out, not only the four fields set. A field added to or dropped from the
    // row's JSON changes this number.
    EXPECT_EQ(createBody["checkPtypes"][0].size(), 143U);

    // Adding one row answers its detail id; two rows answer none.
    StockCreateEntity add;
    add.checkId = id.toLongLong();
    add.checkBatchStock = true;
    // Added as chosen goods: a scan would count them on their rows.
    add.checkPtypes.push_back(row(R"({"ptypeId":"500002","id":"500002"})"));
    auto one = run(StockCheckModel::insertCheckDetail(nullptr, add));
    ASSERT_TRUE(one.ok());
    ASSERT_TRUE(one->detailId.is_string());
    // The first added row is still in the list, so this call sends two rows and 500002 is added a
    // second time.
    add.checkPtypes.push_back(row(R"({"ptypeId":"500003","id":"500003"})"));
    auto two = run(StockCheckModel::insertCheckDetail(nullptr, add));
    ASSERT_TRUE(two.ok());
    EXPECT_TRUE(two->detailId.is_null());
    EXPECT_EQ(lastBody("insertCheckDetail")["checkId"], id.toLongLong());

    // A count goes out with the stocktaking's id and the table's switch.
    auto rows = run(StockCheckModel::getListStockCheckInfos(nullptr, pageRequest(id, 1, 1)));
    ASSERT_TRUE(rows.ok());
    // One row from the creation, one from the first call and two from the second make four.
    ASSERT_EQ(rows->size(), 4U);
    StockCheckInfoEntity counted = rows->at(0);
    counted.checkQty = Decimal(5);
    counted.checked = true;
    // The count less the stock: 5 - 120 = -115.
    counted.adjustQty = Json(-115);
    counted.snEnabled = 2;
    ASSERT_TRUE(run(StockCheckModel::updateCheckDetail(nullptr, StockCheckModel::rowForUpdate(counted, id))).ok());
    const Json update = lastBody("updateCheckDetail");
    // The row as read does not have to know its stocktaking; rowForUpdate takes the id separately
    // and puts it in.
    EXPECT_EQ(update["stockCheckId"], id.toStdString());
    // The key is written "snenabled" in the body, in lower case, unlike the field's name.
    EXPECT_EQ(update["snenabled"], 2);
    EXPECT_EQ(update["checkQty"].dump(), "5.0");

    // Reading the page again: the counted row shows its count, the others
    // nothing, even where the back end gives a quantity.
    sim().exec("UPDATE sim_stock_check_row SET row = json_set(row, '$.checkQty', 3) WHERE id = " +
        rows->at(1).detailId.toStdString());
    rows = run(StockCheckModel::getListStockCheckInfos(nullptr, pageRequest(id, 1, 1)));
    ASSERT_TRUE(rows.ok());
    // The text depends on the counted mark, not on the quantity: the first row shows "5.0", the
    // second stays blank although its checkQty has a value.
    EXPECT_EQ(rows->at(0).countText, "5.0");
    EXPECT_EQ(rows->at(1).countText, "");
    EXPECT_TRUE(rows->at(1).checkQty.has_value());

    // Reopened, the head keeps the chosen-goods mode and the checker.
    auto info = run(StockCheckModel::getCheckBillInfo(nullptr, id));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->checkId, id.toLongLong());
    EXPECT_EQ(info->checkType, 1);
    EXPECT_EQ(info->number, "PD-1");

    ASSERT_TRUE(run(StockCheckModel::updateCheckModel(nullptr, id, "200002")).ok());
    // Comparing the dumped text checks the order of the keys too, not just their values.
    EXPECT_EQ(
        lastBody("updateCheckModel").dump(), R"({"checkEtypeId":"200002","checkId":")" + id.toStdString() + "\"}");
    EXPECT_TRUE(toasts().contains("盘点人修改成功"));

    // With false the request is for saving the state so far; the same helper with true makes the
    // one that finishes. They differ in the memo, which is empty when finishing.
    auto saved = run(StockCheckModel::saveCheck(nullptr, StockCheckModel::saveRequest(id, "200002", false)));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(lastBody("saveCheck").dump(),
        R"({"stockCheckId":")" + id.toStdString() +
            R"(","memo":"新增盘点，保存盘点","checkMemo":"","etypeId":"200002"})");
    // The message the call returns is also the one shown to the user.
    EXPECT_TRUE(toasts().contains(saved.value()));

    ASSERT_TRUE(run(StockCheckModel::saveInout(nullptr, StockCheckModel::saveRequest(id, "200002", true))).ok());
    EXPECT_EQ(lastBody("saveInout")["memo"], "");

    // Finished, it lists as such and takes no more changes.
    auto records = run(StockCheckModel::getListStockCheckRecord(nullptr, stock::StockCheckRecordRequestEntity()));
    ASSERT_TRUE(records.ok());
    ASSERT_EQ(records->size(), 1U);
    EXPECT_EQ(records->at(0).checkState, 1);
    // The list names the checker set by updateCheckModel, 200002, not 200001 from the creation.
    EXPECT_EQ(records->at(0).etypeName, "李四");
    // The same update that was accepted before is sent again, so only the finished state can be
    // the reason for the refusal.
    const auto refused = run(StockCheckModel::updateCheckDetail(nullptr, StockCheckModel::rowForUpdate(counted, id)));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(toasts().contains("盘点已完成，不能修改"));
}

TEST_F(StockCheckCallsTest, IdsAreSentAsTheBareBody)
{
    const QString id = createWithOneRow();
    auto rows = run(StockCheckModel::getListStockCheckInfos(nullptr, pageRequest(id, 1, 1)));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1U);
    const QString detailId = rows->at(0).detailId;

    ASSERT_TRUE(run(StockCheckModel::getCheckBillInfo(nullptr, id)).ok());
    // The body is the id's digits alone, without quotes or an object around them.
    EXPECT_EQ(lastRawBody("getCheckBillInfo"), id.toStdString());
    ASSERT_TRUE(run(StockCheckModel::deleteDetail(nullptr, detailId)).ok());
    EXPECT_EQ(lastRawBody("deleteDetail"), detailId.toStdString());
    // The only row is already gone, so this also shows that clearing a stocktaking without rows
    // succeeds.
    ASSERT_TRUE(run(StockCheckModel::deleteDetailByCheckId(nullptr, id)).ok());
    EXPECT_EQ(lastRawBody("deleteDetailByCheckId"), id.toStdString());

    rows = run(StockCheckModel::getListStockCheckInfos(nullptr, pageRequest(id, 1, 1)));
    ASSERT_TRUE(rows.ok());
    // No rows left is a successful read with an empty list, not a failure.
    EXPECT_TRUE(rows->empty());
}

TEST_F(StockCheckCallsTest, PagesOfTwentyRows)
{
    const QString id = createWithOneRow();
    StockCreateEntity add;
    add.checkId = id.toLongLong();
    // With the row from the creation this makes 25: twenty on the first page and five on the
    // second. The 24 rows are alike and must not be merged.
    for (int i = 0; i < 24; ++i)
        add.checkPtypes.push_back(row(R"({"ptypeId":"500002","batchno":"B"})"));
    ASSERT_TRUE(run(StockCheckModel::insertCheckDetail(nullptr, add)).ok());

    auto first = run(StockCheckModel::getListStockCheckInfos(nullptr, pageRequest(id, 1, 1)));
    auto second = run(StockCheckModel::getListStockCheckInfos(nullptr, pageRequest(id, 1, 2)));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->size(), 20U);
    EXPECT_EQ(second->size(), 5U);
    // This is the body for page two, the last one sent. The fields left unset go out too, with
    // their defaults: an empty gridFilter, an empty filterValue and null sorts.
    EXPECT_EQ(lastBody("getListStockCheckInfos").dump(),
        R"({"pageSize":20,"pageIndex":2,"queryParams":{"checkId":")" + id.toStdString() +
            R"(","ktypeId":"600001","checkType":1,"checkScanPtype":false,"viewMode":2,"gridFilter":[],)"
            R"("checkAllStock":false,"filterValue":""},"sorts":null})");

    // The whole warehouse lists the goods it stocks besides the counted rows.
    auto all = run(StockCheckModel::getListStockCheckInfos(nullptr, pageRequest(id, 2, 1)));
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->size(), 20U);
}

TEST_F(StockCheckCallsTest, ScansFindGoodsBySerialNumberAndBarcode)
{
    ui_.ui.toasts.clear();
    // A scan of blanks only is answered on the spot with an empty list, and no request goes out.
    auto nothing = run(StockCheckModel::searchPtypeByScan(nullptr, "  "));
    ASSERT_TRUE(nothing.ok());
    EXPECT_TRUE(nothing->empty());
    EXPECT_TRUE(sent("searchPtypeByScan").empty());

    auto bySn = run(StockCheckModel::searchPtypeByScan(nullptr, "SN0001"));
    ASSERT_TRUE(bySn.ok());
    ASSERT_EQ(bySn->size(), 1U);
    EXPECT_EQ(bySn->at(0).snno, "SN0001");
    // The caller passes only the scanned text; the warehouse is added from the saved store.
    EXPECT_EQ(lastBody("searchPtypeByScan").dump(), R"({"filterValue":"SN0001","ktypeId":"600001"})");

    auto byBarcode = run(StockCheckModel::searchPtypeByScan(nullptr, "6900000000011"));
    ASSERT_TRUE(byBarcode.ok());
    ASSERT_EQ(byBarcode->size(), 1U);
    // A hit by barcode means the goods and not a single piece, so its serial number is null.
    EXPECT_TRUE(byBarcode->at(0).snno.is_null());

    // The hits of a scan are turned into the query for the full goods, and the serial number found
    // goes along as snNo.
    auto goods =
        run(StockCheckModel::getPtypes(nullptr, stock::StockCheckBillQueryEntity::ofScanHits(bySn.value(), "600001")));
    ASSERT_TRUE(goods.ok());
    ASSERT_EQ(goods->size(), 1U);
    EXPECT_EQ(goods->at(0).fullname, "可乐 500ml");
    EXPECT_EQ(*goods->at(0).stockQty, Decimal(120));
    EXPECT_EQ(lastBody("getPtypes")["snNo"], "SN0001");

    // Without the store's warehouse nothing names one.
    testsupport::waitFor(settings::SpTool::saveStoreInfo(settings::StoreInfo()));
    // The result does not matter here, only the body: without a warehouse the id goes out as null,
    // not as an empty string.
    run(StockCheckModel::searchPtypeByScan(nullptr, "P001"));
    EXPECT_TRUE(lastBody("searchPtypeByScan")["ktypeId"].is_null());
}

TEST_F(StockCheckCallsTest, ARefusedOfflineOrEmptyAnswerIsAFailure)
{
    const QString id = createWithOneRow();
    const auto save = StockCheckModel::saveRequest(id, "200001", false);
    const auto finish = StockCheckModel::saveRequest(id, "200001", true);

    // Accepted without data: it failed, and the toast says so rather than
    // the envelope's "成功".
    const struct {
        const char* call;
        const char* shown;
    } withoutData[] = {{"saveCheck", "保存盘点记录失败，请重试"}, {"saveInout", "完成盘点失败，请重试"}};
    for (const auto& c : withoutData) {
        SCOPED_TRACE(c.call);
        answer(c.call, R"({"code":200,"message":"成功","data":null})");
        toasts().clear();
        auto r = std::string(c.call) == "saveCheck" ? run(StockCheckModel::saveCheck(nullptr, save))
                                                    : run(StockCheckModel::saveInout(nullptr, finish));
        EXPECT_FALSE(r.ok());
        // The error is marked as reported because its toast has already been shown.
        EXPECT_TRUE(r.error().reported);
        // The whole list is compared, so a second toast beside the expected one fails as well.
        EXPECT_EQ(toasts(), QStringList{QString::fromUtf8(c.shown)});
    }

    // Data of another shape fails the read.
    answer("searchPtypeByScan", R"({"code":200,"data":{"list":[]}})");
    // The call expects a list as its data; an object there is a format error, even with code 200.
    EXPECT_EQ(
        run(StockCheckModel::searchPtypeByScan(nullptr, "P001")).error().kind, backend::RequestError::Kind::Format);
    answer("createCheck", R"({"code":200,"data":null})");
    EXPECT_FALSE(run(StockCheckModel::createCheck(nullptr, StockCreateEntity())).ok());

    // Offline nothing is sent and nothing succeeds; a delete gives 0.
    sim().clearRequests();
    backend::OfflineMode::setOffline(true);
    EXPECT_TRUE(run(StockCheckModel::saveCheck(nullptr, save)).isOfflineRefusal());
    EXPECT_TRUE(run(StockCheckModel::saveInout(nullptr, finish)).isOfflineRefusal());
    EXPECT_TRUE(run(StockCheckModel::updateCheckDetail(nullptr, StockCheckInfoEntity())).isOfflineRefusal());
    EXPECT_TRUE(run(StockCheckModel::deleteDetail(nullptr, "1")).isOfflineRefusal());
    stock::StockCheckRecordEntity record;
    record.id = id;
    // deleteCheck returns a number instead of a result, so being offline and having deleted
    // nothing both give 0.
    EXPECT_EQ(run(StockCheckModel::deleteCheck(nullptr, record)), 0);
    EXPECT_TRUE(sim().requests().empty());
    backend::OfflineMode::setOffline(false);

    // Online again, the stocktaking is still there and one is deleted, which proves the offline
    // call left it alone. The repeat below finds nothing and gives 0.
    EXPECT_EQ(run(StockCheckModel::deleteCheck(nullptr, record)), 1);
    // The record goes out with all its fields, although only the id was set.
    EXPECT_EQ(lastBody("deleteCheck").size(), 14U);
    EXPECT_EQ(run(StockCheckModel::deleteCheck(nullptr, record)), 0);
}

TEST_F(StockCheckCallsTest, TheRecordListNeedsTheRightToViewIt)
{
    createWithOneRow();
    stock::StockCheckRecordRequestEntity request;
    request.refresh = true;
    request.pageSize = 20;
    request.pageIndex = 1;
    request.queryParams.isPC = "true";
    request.queryParams.ktypeId = "600001";
    request.queryParams.etypeId = "";

    allowRecords(false);
    auto refused = run(StockCheckModel::getListStockCheckRecord(nullptr, request));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().reported);
    EXPECT_TRUE(toasts().contains("没有盘点记录查看权限"));
    // The right is checked before sending, so the back end never sees the request.
    EXPECT_TRUE(sent("getListStockCheckRecord").empty());

    allowRecords(true);
    struct Case {
        long long filterFinish;
        const char* filterValue;
        size_t found;
    } cases[] = {{0, "", 1}, {1, "", 1}, {2, "", 0}, {0, "PD-1", 1}, {0, "PD-9", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterFinish);
        request.queryParams.filterFinish = c.filterFinish;
        request.queryParams.filterValue = c.filterValue;
        auto r = run(StockCheckModel::getListStockCheckRecord(nullptr, request));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->size(), c.found);
    }
    const Json body = lastBody("getListStockCheckRecord");
    // The keys are compared in order. "first" and "count" are sent too, although the test never
    // sets them.
    EXPECT_EQ(
        keysOf(body), (std::vector<std::string> {"refresh", "queryParams", "pageSize", "pageIndex", "first", "count"}));
    // The flag travels as the string "true", not as a JSON boolean.
    EXPECT_EQ(body["queryParams"]["isPC"], "true");
}
