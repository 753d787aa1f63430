/*
 * Checks the rules that turn stocktaking screen state into request bodies, scan decisions and
 * permission messages. Each test builds small inputs by hand, calls the functions in `stock`
 * directly and compares the results, for the request bodies mostly through `toJson`. The create
 * tests share `head`, whose values reappear in the expected body, so a change there must be made
 * in both places. No test depends on another or on their order.
 */
#include "core/Json.h"
#include "settings/PermissionDto.h"
#include "stock/StockCheckRules.h"
#include "stock/StockRecordRules.h"

#include <gtest/gtest.h>

using stock::CheckTableType;

namespace {

// Month, day, hour, minute and second are all single digits, so the expected "2024-03-05 09:08:07"
// also proves the zero padding.
stock::CheckHead head(CheckTableType mode)
{
    stock::CheckHead h;
    h.ktypeId = "K1";
    h.startTime = QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7));
    h.number = "PD-001";
    h.checker = "E1";
    h.mode = mode;
    return h;
}

} // namespace

TEST(StockCheckSend, ScanKeysFollowHowTheGoodsWereFound)
{
    // The typed "690" travels as a filter only when the goods were scanned; without a scan both
    // keys stay empty. With a scan, `snno` decides between "snno" and "barcode".
    struct Case {
        bool scan;
        bool snno;
        const char* mode;
        const char* filter;
    } cases[] = {{false, false, "", ""}, {true, false, "barcode", "690"}, {true, true, "snno", "690"}};
    for (const auto& c : cases) {
        const auto k = stock::scanKeys(c.scan, c.snno, "690");
        EXPECT_EQ(k.scanMode, QString::fromUtf8(c.mode));
        EXPECT_EQ(k.scanPtypeFilter, QString::fromUtf8(c.filter));
    }
}

TEST(StockCheckSend, FirstGoodsCreateWhateverTheCallerAsked)
{
    // An empty check id means there is nothing to add to yet, so the flag is ignored. With id "77"
    // the flag decides: true adds, false updates.
    EXPECT_EQ(stock::sendKind("", true), stock::SendKind::create);
    EXPECT_EQ(stock::sendKind("", false), stock::SendKind::create);
    EXPECT_EQ(stock::sendKind("77", true), stock::SendKind::add);
    EXPECT_EQ(stock::sendKind("77", false), stock::SendKind::update);
}

TEST(StockCheckSend, CreateBodyCarriesTheHeadAndTheChosenMode)
{
    stock::StockCheckInfoEntity row;
    row.ptypeId = "P1";
    const auto b = stock::createBody({row}, head(CheckTableType::select), stock::scanKeys(true, false, "690")).toJson();
    EXPECT_EQ(b["checkPtypes"][0]["ptypeId"], "P1");
    // The goods row is taken out because it writes its own long set of keys; what remains is the
    // head, the scan keys and the fixed values.
    core::Json rest = b;
    rest.erase("checkPtypes");
    const auto expected = core::Json::parse(R"({
        "checkId": 0, "checkBatchStock": true,
        "scanMode": "barcode", "scanPtypeFilter": "690", "checkMode": 0, "checkKtypeId": "K1",
        "summary": "盘点开单", "checkTime": "2024-03-05 09:08:07", "memo": "", "number": "PD-001",
        "reCheck": false, "checkType": 1, "checkEtypeId": "E1"})");
    // Comparing the dumped text makes key order and the written form of each value count, not just
    // the values.
    EXPECT_EQ(rest.dump(), expected.dump());
    // The mode survives reopening: what is sent reads back as the same mode.
    for (const auto mode : {CheckTableType::select, CheckTableType::all})
        EXPECT_EQ(stock::modeOf(stock::createBody({}, head(mode), {}).checkType), mode);
    // The round trip above would still pass if both directions swapped the two modes. The literal
    // 2 here, and "checkType": 1 in the expected body, tie each mode to its number.
    EXPECT_EQ(stock::modeOf(2), CheckTableType::all);
    EXPECT_EQ(stock::createBody({}, head(CheckTableType::all), {}).toJson()["checkPtypes"], core::Json::array());
}

TEST(StockCheckSend, AddBodyReusesTheCheckId)
{
    const auto b = stock::addBody({}, 77, stock::scanKeys(true, true, "SN9")).toJson();
    // The id goes out as a number. No head is passed to `addBody`, so the head's keys are still
    // written, but as empty strings.
    EXPECT_EQ(b["checkId"], 77);
    EXPECT_EQ(b["checkBatchStock"], true);
    EXPECT_EQ(b["scanMode"], "snno");
    EXPECT_EQ(b["scanPtypeFilter"], "SN9");
    EXPECT_EQ(b["checkEtypeId"], "");
    EXPECT_EQ(b["summary"], "");
}

TEST(StockCheckScan, AHitWithASerialNumberMakesItASerialScan)
{
    stock::StockCheckInfoEntity plain, serial;
    serial.snno = "SN9";
    // One row with a serial number is enough, wherever it stands among the hits.
    EXPECT_FALSE(stock::scanHasSerial({plain, plain}));
    EXPECT_TRUE(stock::scanHasSerial({plain, serial}));
}

TEST(StockRecordList, OpeningRequestSendsTheDefaultRangeAsUtc)
{
    // The tests run at UTC+8: local midnight is 16:00 UTC of the day before.
    const auto filter = stock::RecordFilter::defaults(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
    // The range opens at the first day of the given month and closes at the last second of 31
    // March, whatever the time of day passed in.
    EXPECT_EQ(filter.startTimeText, "2024-03-01 00:00:00");
    EXPECT_EQ(filter.endTimeText, "2024-03-31 23:59:59");
    const auto b = stock::recordPageRequest(filter, 1, QStringLiteral("K1")).toJson();
    const auto& q = b["queryParams"];
    EXPECT_EQ(b["pageIndex"], 1);
    EXPECT_EQ(b["pageSize"], 20);
    EXPECT_EQ(b["refresh"], true);
    EXPECT_EQ(q["isPC"], "true");
    // 2024 is a leap year, so eight hours before 1 March is 29 February. The end, 23:59:59 local,
    // becomes 15:59:59 on the same day.
    EXPECT_EQ(q["startDate"], "2024-02-29T16:00:00.000Z");
    EXPECT_EQ(q["endDate"], "2024-03-31T15:59:59.000Z");
    EXPECT_EQ(q["filterFinish"], 0);
    EXPECT_EQ(q["etypeId"], "");
    EXPECT_EQ(q["filterValue"], "");
    EXPECT_EQ(q["ktypeId"], "K1");
    EXPECT_TRUE(q["filter"].is_null());

    auto chosen = filter;
    // The state is held as text and sent as a number: "2" becomes 2, while the untouched filter
    // above gives 0. Without a store, `ktypeId` is "0", not null or empty.
    chosen.finishStateText = "2";
    chosen.numberText = "PD-9";
    const auto c = stock::recordPageRequest(chosen, 2, std::nullopt).toJson();
    EXPECT_EQ(c["queryParams"]["filterFinish"], 2);
    EXPECT_EQ(c["queryParams"]["filterValue"], "PD-9");
    EXPECT_EQ(c["queryParams"]["ktypeId"], "0");
}

TEST(StockRecordList, RightsRefuseWithTheirMessages)
{
    settings::PermissionDto none;
    const auto refused = stock::RecordRights::from(none);
    EXPECT_EQ(refused.listRefusal(), "没有盘点记录查看权限");
    EXPECT_EQ(refused.createRefusal(), "没有新增盘点的权限");
    EXPECT_EQ(refused.deleteRefusal(), "没有删除盘点记录的权限，请到PC端设置");
    // Without rights, 0 is refused on opening, whereas 1 may be opened but not changed. The two
    // checks therefore have to be read together: `mayChange(0)` alone is true even here.
    EXPECT_EQ(refused.openRefusal(0), "你没有修改盘点记录的权限");
    EXPECT_TRUE(refused.openRefusal(1).isEmpty());
    EXPECT_TRUE(refused.mayChange(0));
    EXPECT_FALSE(refused.mayChange(1));

    settings::PermissionDto all;
    all.analysiscloudStockCheckRecordview = true;
    all.analysiscloudStockCheckRecordcreate = true;
    all.analysiscloudStockCheckRecordmodify = true;
    all.analysiscloudStockCheckRecorddelete = true;
    const auto granted = stock::RecordRights::from(all);
    for (const QString& refusal :
         {granted.listRefusal(), granted.createRefusal(), granted.deleteRefusal(), granted.openRefusal(0)})
        EXPECT_TRUE(refusal.isEmpty());
    EXPECT_TRUE(granted.mayChange(1));
}

TEST(StockCheckScan, BlankScansSendNothing)
{
    // Whitespace counts as blank, so a lone tab is held back just like an empty text.
    for (const char* text : {"", " ", "\t"})
        EXPECT_FALSE(stock::scanSendable(QString::fromUtf8(text)));
    EXPECT_TRUE(stock::scanSendable("690"));
}
