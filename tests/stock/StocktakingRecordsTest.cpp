// The stocktaking records: lenient reading through the converter, writers
// that write every key in order, and copies through the JSON form.
#include "stock/StocktakingRecords.h"

#include "channel/ChannelFilter.h"

#include "JsonKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>

using core::Decimal;
using core::Json;
using testsupport::keysOf;
using namespace stock;

namespace {

// `checkQty` is null in an empty row, so `filledRow` cannot tell it from a raw key by the kind of
// its value. These keys are recognised by name instead.
const char* const kQuantities[] = {"batchQty", "batchLifeQty", "stockQty", "checkQty"};

bool isQuantity(const std::string& key)
{
    return std::any_of(std::begin(kQuantities), std::end(kQuantities), [&](const char* q) { return key == q; });
}

// A goods row object with a value other than the default in every key, of
// the kind each key holds (raw keys get an object).
Json filledRow()
{
    // Starting from what a default row writes means a newly added key is filled as well, without a
    // change here.
    Json row = StockCheckInfoEntity().toJson();
    // The quantity check must come first, or a null quantity would end in the last branch and get
    // an object. The serial number entries pass through `fromJson` and `toJson` so that they hold
    // every key; otherwise writing the row back would add the missing ones and it would no longer
    // equal the input.
    for (auto& [key, value] : row.items()) {
        if (isQuantity(key))
            value = 2.5;
        else if (value.is_string())
            value = "v-" + key;
        else if (value.is_boolean())
            value = true;
        else if (value.is_number())
            value = 3;
        else if (value.is_array())
            value = {StockCheckInfoMySnList::fromJson(
                         Json::parse(R"({"id":"1","snno":"SN1","detailId":{"d":1},"batchPrice":4})"))
                         .toJson(),
                StockCheckInfoMySnList::fromJson(Json::parse(R"({"snno":"SN2"})")).toJson()};
        else
            value = Json {{"raw", key}};
    }
    // The loop gave these prices a whole number, which would hide a lost fraction. 3.9 and 12.75
    // make truncation visible in the round trip.
    row["skuPrice"] = 3.9;
    row["stockPrice"] = 12.75;
    return row;
}

} // namespace

TEST(StocktakingRow, AnEmptyObjectReadsAsDefaultsAndWritesEveryKeyInOrder)
{
    const StockCheckInfoEntity row = StockCheckInfoEntity::fromJson(Json::object());
    EXPECT_EQ(row.ptypeId, "");
    EXPECT_EQ(row.index, 0);
    EXPECT_FALSE(row.checked);
    // No count is not the same as a count of zero: the member is empty here and the writer gives
    // null for it below, while a missing price is written as 0.
    EXPECT_FALSE(row.checkQty.has_value());
    EXPECT_TRUE(row.picUrl.is_null());
    EXPECT_TRUE(row.mySnList.empty());
    EXPECT_TRUE(row.checkSnList.empty());
    EXPECT_TRUE(row.countText.isEmpty());

    const Json out = row.toJson();
    const auto keys = keysOf(out);
    // This stops the test at a wrong size, since the fixed positions below would otherwise read
    // the wrong keys or run past the end. A key added to the row changes this number, and perhaps
    // those positions.
    ASSERT_EQ(keys.size(), 143U);
    EXPECT_EQ(keys.front(), "index");
    EXPECT_EQ(keys.back(), "inoutId");
    // The two serial-number switches are separate keys, side by side.
    EXPECT_EQ(keys[94], "snenabled");
    EXPECT_EQ(keys[95], "snEnabled");
    // The typed text lives only in the `countText` member and must not appear among the written
    // keys.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "textEditingController"), 0);
    EXPECT_TRUE(out["checkQty"].is_null());
    EXPECT_EQ(out["skuPrice"], 0);
    EXPECT_EQ(out["checkSnList"], Json::array());
}

TEST(StocktakingRow, ValuesConvertToTheirMembersKinds)
{
    // Whole-number members drop the fraction toward zero: "2.9" gives 2 and "-3.5" gives -3, not
    // -4. Unreadable text gives null for a quantity but 0 for a price or a whole number. Among the
    // texts tried for a switch only "1" counts as true; "True" and "yes" do not.
    struct Case {
        const char* input;
        const char* key;
        Json written; // what the writer gives back for the key
    } cases[] = {
        {R"({"checkQty":7})", "checkQty", 7.0},
        {R"({"checkQty":"2.5"})", "checkQty", 2.5},
        {R"({"checkQty":"abc"})", "checkQty", nullptr},
        {R"({"stockQty":null})", "stockQty", nullptr},
        {R"({"skuName":"Tea"})", "skuName", 0},
        {R"({"skuName":"2.9"})", "skuName", 2},
        {R"({"unitCode":"-3.5"})", "unitCode", -3},
        {R"({"checked":1})", "checked", true},
        {R"({"checked":"1"})", "checked", true},
        {R"({"checked":"True"})", "checked", false},
        {R"({"checked":true})", "checked", true},
        {R"({"ptypeId":123})", "ptypeId", "123"},
        {R"({"hasPerm":"yes"})", "hasPerm", false},
        // Prices keep their fraction and their form: never truncated.
        {R"({"skuPrice":"3.9"})", "skuPrice", 3.9},
        {R"({"stockPrice":12.75})", "stockPrice", 12.75},
        {R"({"costPrice":5})", "costPrice", 5},
        {R"({"batchPrice":"abc"})", "batchPrice", 0},
        {R"({"picUrl":[1,"a"]})", "picUrl", Json::parse(R"([1,"a"])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(StockCheckInfoEntity::fromJson(Json::parse(c.input)).toJson()[c.key], c.written);
    }

    // The two keys differ only in case, so reading must respect case: setting one to 1 has to
    // leave the other at 0.
    const auto row = StockCheckInfoEntity::fromJson(Json::parse(R"({"snEnabled":1,"checkQty":"2.50"})"));
    EXPECT_EQ(row.snEnabled, 1);
    EXPECT_EQ(row.snenabled, 0);
    // Quantities compare by value, so "2.50" equals 2.5.
    EXPECT_EQ(*row.checkQty, Decimal::parseOr0("2.5"));
    const Json out = row.toJson();
    EXPECT_EQ(out["snEnabled"], 1);
    EXPECT_EQ(out["snenabled"], 0);
}

TEST(StocktakingRow, ACopyThroughJsonEqualsTheRowInEveryKey)
{
    const Json input = filledRow();
    StockCheckInfoEntity row = StockCheckInfoEntity::fromJson(input);
    // Set on purpose before writing and copying: the row must still equal the input, which has no
    // key for this text.
    row.countText = "5";
    EXPECT_EQ(row.toJson(), input);
    EXPECT_EQ(row.skuPrice, Decimal::parseOr0("3.9"));
    EXPECT_EQ(row.checkSnList.size(), 2U);

    // The copy is made through the JSON form, so it keeps what is written and loses the rest.
    // `countText` was "5" in the row and is empty in the copy; code that needs the typed text has
    // to carry it over itself.
    const StockCheckInfoEntity copy = row.copy();
    EXPECT_EQ(copy.toJson(), input);
    EXPECT_TRUE(copy.countText.isEmpty());
    EXPECT_EQ(copy.checkSnList, row.checkSnList);

    // The text-input state is never taken from the input.
    Json withState = input;
    withState["textEditingController"] = "9";
    EXPECT_TRUE(StockCheckInfoEntity::fromJson(withState).countText.isEmpty());
}

TEST(StocktakingRecords, AMalformedListFailsTheRead)
{
    // A list must be an array and its entries objects. One bad entry fails the whole read, as with
    // the 7 that follows a good serial number, instead of being skipped. This is stricter than
    // single values, where unreadable text falls back to a default.
    struct Case {
        std::function<void(const Json&)> read;
        const char* input;
    } cases[] = {
        {[](const Json& j) { StockCheckInfoEntity::fromJson(j); }, R"({"mySnList":"SN1"})"},
        {[](const Json& j) { StockCheckInfoEntity::fromJson(j); }, R"({"checkSnList":[null]})"},
        {[](const Json& j) { StockCheckInfoEntity::fromJson(j); }, R"({"checkSnList":[{"snno":"a"},7]})"},
        {[](const Json& j) { StockCreateEntity::fromJson(j); }, R"({"checkPtypes":[1]})"},
        {[](const Json& j) { StockCheckResultEntity::fromJson(j); }, R"({"repeatDetails":[null]})"},
        {[](const Json& j) { StockCheckBillQueryEntity::fromJson(j); }, R"({"ptypeIds":[null]})"},
        {[](const Json& j) { StockCheckInfosRequestQueryParams::fromJson(j); }, R"({"gridFilter":{}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_THROW(c.read(Json::parse(c.input)), core::JsonReadError);
    }
    // A missing or null list stays empty.
    EXPECT_TRUE(StockCheckInfoEntity::fromJson(Json::parse(R"({"mySnList":null})")).mySnList.empty());
}

TEST(StocktakingRequests, NewRequestsWriteTheirDefaults)
{
    // The full text is compared because order, and the choice between null, "" and 0, are all part
    // of the form. `ktypeId` starts as null here but as "" in the goods request further down.
    EXPECT_EQ(StockCheckRecordRequestEntity().toJson().dump(),
        R"({"refresh":false,"queryParams":{"filter":null,"selectType":null,"isPC":"","batchno":null,)"
        R"("startDate":"","endDate":"","filterValue":"","ktypeId":null,"ktypeName":"","etypeId":null,)"
        R"("filterFinish":0},"pageSize":0,"pageIndex":0,"first":0,"count":0})");
    // The query part is optional in this request, so a new one writes null, whereas the requests
    // around it write a nested object with defaults.
    EXPECT_EQ(StockCheckInoutEntity().toJson().dump(), R"({"queryParams":null})");
    EXPECT_EQ(StockCheckInfosRequestEntity().toJson().dump(),
        R"({"pageSize":0,"pageIndex":0,"queryParams":{"checkId":"","ktypeId":"","checkType":0,)"
        R"("checkScanPtype":false,"viewMode":0,"gridFilter":[],"checkAllStock":false,"filterValue":""},)"
        R"("sorts":null})");
    EXPECT_EQ(StockCheckSaveEntity().toJson().dump(), R"({"stockCheckId":"","memo":"","checkMemo":"","etypeId":""})");

    const Json create = StockCreateEntity().toJson();
    EXPECT_EQ(keysOf(create),
        (std::vector<std::string> {"checkPtypes", "checkId", "checkBatchStock", "scanMode", "scanPtypeFilter",
            "checkMode", "checkKtypeId", "summary", "checkTime", "memo", "number", "reCheck", "checkType",
            "checkEtypeId"}));
    EXPECT_EQ(create["checkPtypes"], Json::array());

    // Both of these row types write 141 keys, two fewer than the 143 of `StockCheckInfoEntity`, so
    // the row types cannot stand in for one another.
    EXPECT_EQ(keysOf(StockCreateCheckPtypes().toJson()).size(), 141U);
    EXPECT_EQ(keysOf(StockCheckResultRepeatDetails().toJson()).size(), 141U);
    EXPECT_EQ(StockCreateCheckPtypes().toString().toStdString(), StockCreateCheckPtypes().toJson().dump());
}

TEST(StocktakingRequests, WrittenFormsOfTheFilledRequests)
{
    StockCreateEntity add;
    add.checkId = 1024;
    add.checkBatchStock = true;
    // Only two keys are given, yet the row is written with all 143: reading fills in the defaults
    // and the writer leaves nothing out.
    add.checkPtypes.push_back(StockCheckInfoEntity::fromJson(Json::parse(R"({"ptypeId":"P1","checkQty":5})")));
    const Json out = add.toJson();
    EXPECT_TRUE(out["checkId"].is_number_integer());
    EXPECT_EQ(out["checkId"], 1024);
    ASSERT_EQ(out["checkPtypes"].size(), 1U);
    EXPECT_EQ(out["checkPtypes"][0].size(), 143U);
    // The text is compared to show the decimal form: a whole count of 5 is written as 5.0.
    EXPECT_EQ(out["checkPtypes"][0]["checkQty"].dump(), "5.0");

    StockCheckRecordRequestEntity list;
    list.queryParams.isPC = "true";
    list.queryParams.ktypeId = "K1";
    EXPECT_EQ(list.toJson()["queryParams"]["isPC"], "true");
    EXPECT_EQ(list.toJson()["queryParams"]["ktypeId"], "K1");

    // A queryParams that is no object leaves the default; an object is read.
    const auto infos =
        StockCheckInfosRequestEntity::fromJson(Json::parse(R"({"pageSize":"20","queryParams":"x","sorts":[{"a":1}]})"));
    // The page size arrives as text and is converted to a number. `sorts` is kept as raw JSON,
    // whatever it holds.
    EXPECT_EQ(infos.pageSize, 20);
    EXPECT_EQ(infos.queryParams.toJson(), StockCheckInfosRequestQueryParams().toJson());
    EXPECT_EQ(infos.sorts, Json::parse(R"([{"a":1}])"));
    EXPECT_EQ(
        StockCheckInoutEntity::fromJson(Json::parse(R"({"queryParams":{"source":"s"}})")).queryParams->source, "s");
    // In this request a `queryParams` of the wrong kind leaves the member empty; in the goods
    // request above it leaves an object with defaults. Neither throws, unlike a malformed list.
    EXPECT_FALSE(StockCheckInoutEntity::fromJson(Json::parse(R"({"queryParams":3})")).queryParams.has_value());
}

TEST(StocktakingRequests, GoodsQueriesFromScanHitsAndFromAChosenRow)
{
    const auto hit = [](const char* json) { return StockCheckInfoEntity::fromJson(Json::parse(json)); };
    // The two hits differ where the query has to choose: the first has an empty `ptypeId` and no
    // serial number, the second has a `ptypeId` unlike its `id` and a serial number.
    const std::vector<StockCheckInfoEntity> hits = {
        hit(R"({"id":"G1","ptypeId":"","skuId":"S1","propvalueName1":"红","propenabled":true})"),
        hit(R"({"id":"G2","ptypeId":"P2","skuId":"S2","snno":"SN9"})"),
    };
    // `ptypeIds` takes the `id` of both hits, G1 and G2. Inside `checkPtypes` the `ptypeId` is
    // preferred and `id` only fills in when it is empty, which gives G1 and P2. The serial number
    // comes from the second hit, the only one that has one.
    const Json scan = StockCheckBillQueryEntity::ofScanHits(hits, "K1").toJson();
    EXPECT_EQ(scan.dump(),
        R"({"ptypeIds":["G1","G2"],"skuIds":["S1","S2"],"ktypeId":"K1","checkBatchStock":true,)"
        R"("scanSnAndBarcode":true,"scanPtype":false,"checkPtypes":[)"
        R"({"id":"G1","skuId":"S1","propvalueName1":"红","propvalueName2":"","propvalueName3":"",)"
        R"("propvalueName4":"","propvalueName5":"","propvalueName6":"","propenabled":true},)"
        R"({"id":"P2","skuId":"S2","propvalueName1":"","propvalueName2":"","propvalueName3":"",)"
        R"("propvalueName4":"","propvalueName5":"","propvalueName6":"","propenabled":false}],"snNo":"SN9"})");

    // The same second hit gives a different query when chosen by hand: its `id` G2 is used in both
    // places, not P2, and its serial number SN9 is left out.
    const Json chosen = StockCheckBillQueryEntity::ofChosen(hits[1], "K1").toJson();
    EXPECT_EQ(chosen["ptypeIds"], Json::parse(R"(["G2"])"));
    EXPECT_EQ(chosen["checkPtypes"][0]["id"], "G2");
    EXPECT_EQ(chosen["scanSnAndBarcode"], false);
    EXPECT_EQ(chosen["snNo"], "");

    // A number in the list is turned into text, whereas a null entry makes the read fail.
    EXPECT_EQ(StockCheckBillQueryEntity::fromJson(Json::parse(R"({"ptypeIds":[5]})")).ptypeIds, QStringList {"5"});
}

TEST(StocktakingAnswers, AnswersReadAsTheCallsUseThem)
{
    // The answer holds the check id as text, even when it arrives as a number; a missing id reads
    // as an empty string.
    EXPECT_EQ(StockCheckCreateEntity::fromJson(Json::parse(R"({"checkId":1024})")).checkId, "1024");
    EXPECT_EQ(StockCheckCreateEntity::fromJson(Json::object()).checkId, "");

    const auto added =
        StockCheckResultEntity::fromJson(Json::parse(R"({"message":"","detailId":"D7","repeatDetails":[{}]})"));
    EXPECT_EQ(added.detailId, "D7");
    EXPECT_TRUE(added.message.isEmpty());
    // An empty object still counts as one repeated row, so the size of the list can be relied on
    // even when its entries carry no values.
    EXPECT_EQ(added.repeatDetails.size(), 1U);

    const Json record =
        Json::parse(R"({"id":"C1","ktypeUsercode":"01","ktypeId":"K1","ktypeName":"主仓","otypeId":"O1",)"
                    R"("otypeName":{"n":"门店"},"etypeName":"张三","number":"PD-1","checkTime":"2026-12-01 10:00:00",)"
                    R"("checkState":1,"checkStateName":"已完成","memo":"m","summary":"s","checkType":1})");
    // `otypeName` is an object in this record and has to come back unchanged, which a conversion
    // to text would break.
    EXPECT_EQ(StockCheckRecordEntity::fromJson(record).toJson(), record);
    EXPECT_EQ(StockCheckRecordEntity::fromJson(Json::parse(R"({"id":"C1"})")).checkState, 0);

    // The create request holds the id as a number, the reverse of the answer above: "77" reads as
    // 77. Text that is no number gives 0, the same value a new create body sends, and does not
    // throw.
    EXPECT_EQ(StockCreateEntity::fromJson(Json::parse(R"({"checkId":"77"})")).checkId, 77);
    EXPECT_EQ(StockCreateEntity::fromJson(Json::parse(R"({"checkId":"abc"})")).checkId, 0);
}

TEST(StocktakingRecords, TheConverterReadsThemByName)
{
    // The converter looks record types up in a registry, so they have to be registered before the
    // first `convertValue`.
    registerJsonConvertRecords();
    const auto row = model::convertValue<StockCheckInfoEntity>(Json::parse(R"({"checkQty":3,"checkSnList":[{}]})"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(*row->checkQty, Decimal(3));
    // An array is no record, and the converter answers with an empty optional instead of throwing.
    EXPECT_FALSE(model::convertValue<StockCheckRecordEntity>(Json::array()).has_value());
}

// With the channel's and the stocktaking's records added by their owners,
// the registry holds every name it lists, and each reads its own record.
TEST(JsonConvertRegistry, OwnersFillEveryListedName)
{
    // Both owners have to register before the names are compared, as each adds only its own
    // records. The unqualified call is the one from `stock`, through the using directive above.
    channel::registerJsonConvertRecords();
    registerJsonConvertRecords();
    auto& registry = model::JsonConvert::instance().collection();
    EXPECT_EQ(registry.names(), model::JsonConvertClassCollection::typeNames());
    // A new record type changes this number, and its name has to be both listed and registered for
    // the comparison above to hold.
    EXPECT_EQ(registry.names().size(), 24U);

    const Json row = Json::parse(R"({"ptypeId":"P1","checkQty":"2.5","checkSnList":[{"snno":"SN1"}]})");
    // `std::any_cast` to a value throws if the reader under this name returns another type, so a
    // name bound to the wrong record fails here. Comparing the JSON then shows that it reads just
    // as `fromJson` does.
    EXPECT_EQ(std::any_cast<StockCheckInfoEntity>((*registry["StockCheckInfoEntity"])(row)).toJson(),
              StockCheckInfoEntity::fromJson(row).toJson());
    const Json record = Json::parse(R"({"id":"C1","checkState":"1"})");
    EXPECT_EQ(std::any_cast<StockCheckRecordEntity>((*registry["StockCheckRecordEntity"])(record)).checkState, 1);
}
