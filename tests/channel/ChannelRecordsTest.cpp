// The channel order records: the strict reading of an order, its nested
// records and goods rows, what the writers emit, and the saved and working
// batch and serial numbers of a row.
#include "JsonKeys.h"
#include "channel/BillChannelDetailDto.h"

#include <gtest/gtest.h>

#include <algorithm>

using channel::BillChannelDetailDto;
using channel::BillChannelTaskDetail;
using core::Json;
using testsupport::keysOf;
using Keys = std::vector<std::string>;

namespace {

// A goods row as the back end lists it, with `extra` keys set over it.
Json taskRow(const Json& extra = Json::object())
{
    // The line's own batchNo and pFullName are decoys: the batch is read from the lower-case
    // batchno and the name from ptype.fullName, so a reader that mixes up the sources shows up as
    // FROM-LINE or "line name" in the row tests.
    Json row = Json::parse(R"({"ptypeId":"500001","unitId":"520001","gift":false,"unitQty":2,"qty":2,"comboRowId":"1","comboRowParId":"0",
        "comboId":"0","batchNo":"FROM-LINE","pFullName":"line name","warehouseTaskDetailId":"71",
        "warehouseTaskId":"7001","ptype":{"fullName":"可乐 500ml","picUrl":"https://img/1.png","snEnabled":1,
        "batchenabled":true,"costMode":0}})");
    // Each extra key replaces the whole value under it and nothing is merged, so passing a ptype
    // with only fullName drops picUrl, snEnabled, batchenabled and costMode from the row. The case
    // of a ptype that lacks a key relies on this.
    for (const auto& [k, v] : extra.items())
        row[k] = v;
    return row;
}

// An order holding one key and nothing else reads without error, since absent keys are allowed, so
// a failure in the table below can come only from the value under test.
Json orderWith(const char* key, const Json& value)
{
    Json o = Json::object();
    o[key] = value;
    return o;
}

} // namespace

// A present value must already have its field's kind; whatever fails, fails
// the whole order.
TEST(ChannelOrderReading, ValuesOfAnotherKindFailTheWholeOrder)
{
    // The same nested record is tried twice: deliverTime accepts a number because its field takes
    // any kind, while deliverEtypeName is text and must reject 5. Together they show that the
    // strictness belongs to the field and not to the record.
    const Json freightDeliverTime = Json::parse(R"({"deliverTime": 1733000000})");
    const Json freightBadName = Json::parse(R"({"deliverEtypeName": 5})");
    // The reads flag holds the expected outcome. Cases that must read sit beside the failing ones,
    // so a reader that rejected everything would not pass.
    struct Case {
        const char* what;
        Json order;
        bool reads;
    } cases[] = {
        {"empty order", Json::object(), true},
        {"number under a text key", orderWith("billNumber", 12), false},
        {"numeric text under a number key", orderWith("wholesaleBill", "1"), false},
        {"decimal under an integer key", orderWith("corviStatus", 1.5), false},
        {"text under a flag", orderWith("ddBic", "true"), false},
        {"any key takes a list", orderWith("billEx", Json::array({1, "a"})), true},
        {"empty vchcode", orderWith("vchcode", ""), true},
        {"unknown delivery mode held", orderWith("selfDeliveryMode", "DRONE"), true},
        {"nested record that is no object", orderWith("state", Json::array()), false},
        {"nested any key takes a number", orderWith("freightInfo", freightDeliverTime), true},
        {"nested text key given a number", orderWith("freightInfo", freightBadName), false},
        {"rows that are no list", orderWith("deliverDetail", "rows"), false},
        {"row that is no object", orderWith("deliverDetail", Json::array({1})), false},
        {"row with a numeric batchno", orderWith("deliverDetail", Json::array({taskRow({{"batchno", 5}})})), false},
        {"row whose ptype lacks a key",
         orderWith("deliverDetail", Json::array({taskRow({{"ptype", {{"fullName", "x"}}}})})), false},
        {"row with a text combo flag", orderWith("deliverDetail", Json::array({taskRow({{"combo", "1"}})})), false},
        {"row with a numeric billDate", orderWith("deliverDetail", Json::array({taskRow({{"billDate", 1}})})), false},
        {"row with serial numbers that are no list",
         orderWith("deliverDetail", Json::array({taskRow({{"serialNo", "SN1"}})})), false},
        {"marks that are no list", orderWith("deliverMarks", Json::object()), false},
        {"goods bill that is no object", orderWith("goodsBillDTO", "bill"), false},
    };
    // Every failing case must throw JsonReadError itself; another exception type, such as one from
    // the JSON library, would fail the test.
    for (const Case& c : cases) {
        // Names the case in the failure message, since all cases share the same two assertions.
        SCOPED_TRACE(c.what);
        if (c.reads)
            EXPECT_NO_THROW(BillChannelDetailDto::fromJson(c.order));
        else
            EXPECT_THROW(BillChannelDetailDto::fromJson(c.order), core::JsonReadError);
    }
    // The outermost value must be an object too; a list is refused even when it is empty.
    EXPECT_THROW(BillChannelDetailDto::fromJson(Json::array()), core::JsonReadError);
}

TEST(ChannelOrderReading, MissingAndNullLeaveFieldsAbsentAndRowListsEmpty)
{
    // A default-constructed order starts these two states at 0, while an order read from JSON
    // leaves them absent. Code that tests for presence therefore sees a difference between a new
    // order and one read without the keys.
    const BillChannelDetailDto plain;
    EXPECT_EQ(plain.tripartiteDeliveryState, 0);
    EXPECT_EQ(plain.corviStatus, 0);

    const auto read = BillChannelDetailDto::fromJson(Json::object());
    EXPECT_FALSE(read.tripartiteDeliveryState); // absent, not the plain order's 0
    EXPECT_FALSE(read.corviStatus);
    EXPECT_FALSE(read.vchcode);
    EXPECT_FALSE(read.state);
    // This field takes any kind of value, so its absence shows as a JSON null inside the field and
    // not as an empty optional.
    EXPECT_TRUE(read.billEx.is_null());
    EXPECT_TRUE(read.deliverDetail.empty());
    EXPECT_TRUE(read.flatDeliverDetail.empty());

    // Null and an empty list must give the same result as a missing key, so code that walks the
    // rows needs no null check.
    for (const Json& rows : {Json(nullptr), Json::array()})
        EXPECT_TRUE(BillChannelDetailDto::fromJson(orderWith("deliverDetail", rows)).deliverDetail.empty());

    const auto kept = BillChannelDetailDto::fromJson(
        Json::parse(R"({"selfDeliveryMode":"CUSTOMER_COLLECT","disedTaxedTotal":12.50,"ptypeQty":3})"));
    EXPECT_EQ(kept.selfDeliveryMode, "CUSTOMER_COLLECT");
    // The decimal's text drops trailing zeros: 12.50 comes out as 12.5, and the whole number 3
    // stays 3 without a fraction.
    EXPECT_EQ(kept.disedTaxedTotal->toString(), "12.5");
    EXPECT_EQ(kept.ptypeQty->toString(), "3");
}

TEST(ChannelOrderWriting, PlainKeysAlwaysNestedRecordsOnlyWhenPresent)
{
    // Only billNumber is given, so every other key in the output comes from the writer's handling
    // of absent fields.
    const Json written = BillChannelDetailDto::fromJson(Json::parse(R"({"billNumber":"XS001"})")).toJson();
    const Keys keys = keysOf(written);
    // The order of the keys is part of what is checked, so moving a field in the writer breaks
    // these position checks even when the values stay right.
    EXPECT_EQ(Keys(keys.begin(), keys.begin() + 4),
              (Keys{"tripartiteDeliveryState", "corviStatus", "platformDispatcherMobile", "platformDispatcherName"}));
    EXPECT_EQ(keys.back(), "senderId");
    for (const char* absent : {"extend", "state", "wmsBillDeliver", "printBatch", "billDeliverPrint", "freightInfo",
                               "deliverPrintBatchDetail", "buyer", "sender", "invoice", "deliverTiming", "stock",
                               "goodsBillDTO", "deliverMarks", "businessMarks"})
        EXPECT_FALSE(written.contains(absent)) << absent;
    // A full order has 155 keys; the 15 listed above are left out when absent, which leaves 140. A
    // new plain field raises the first number, and a new nested record or mark list raises both.
    EXPECT_EQ(keys.size(), 155u - 15u);
    EXPECT_EQ(written["billNumber"], "XS001");
    EXPECT_TRUE(written["tripartiteDeliveryState"].is_null());
    // Rows differ from the other absent fields: they are written as an empty list and not as null.
    EXPECT_EQ(written["deliverDetail"], Json::array());
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "disedTaxedTotal"), 1);
    // Gives a key's position in the written order. A missing key gives the number of keys, so the
    // two neighbour checks below also depend on the keys being there.
    const auto at = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    EXPECT_EQ(at("disedTaxedTotal"), at("distributionFreightFee") + 1);
    EXPECT_EQ(at("taxTotal"), at("disedTaxedTotal") + 1);
}

// What an order reads is what it writes: kinds (1 and 1.0), nested records
// and carried values come back unchanged.
TEST(ChannelOrderWriting, AFullOrderWritesBackWhatItRead)
{
    const Json order = Json::parse(R"({"tripartiteDeliveryState":0,"corviStatus":1,"vchcode":"900001",
        "warehouseTaskId":"7001","wholesaleBill":1.0,"ddBic":false,"billNumber":"XS001","disedTaxedTotal":12.5,
        "buyerTradeTotal":13,"balanceBtypeId":{"a":1},"extend":{"payNo":"P1","insured":true},
        "state":{"processState":"SENDED","freightSyncState":"SUCCESS"},
        "freightInfo":{"buyerFreightFee":2,"deliverTime":"2026-12-01 10:00:00"},
        "buyer":{"customerReceiver":"王芳"},"deliverMarks":[1,"x"],"stock":{"profileid":"100001"}})");
    const Json once = BillChannelDetailDto::fromJson(order).toJson();
    // Reading the written order and writing it again must change nothing, which also covers the
    // nulls and empty lists the writer added to the first output.
    EXPECT_EQ(BillChannelDetailDto::fromJson(once).toJson(), once);
    // Walks the input and not the output, because the output holds many more keys, written as null
    // for fields the input did not have.
    for (const auto& [key, value] : order.items()) {
        if (value.is_object()) {
            // Nested records are compared key by key: the writer fills in the record's other keys
            // as null, so comparing whole objects would fail.
            for (const auto& [k, v] : value.items())
                EXPECT_EQ(once[key][k], v) << key << "." << k;
        } else {
            // Compares the text because JSON numbers compare by value: 1 equals 1.0, so only the
            // dump shows that wholesaleBill kept its 1.0 and corviStatus its 1.
            EXPECT_EQ(once[key].dump(), value.dump()) << key;
        }
    }
}

TEST(ChannelNestedRecords, ReadOnlyWhatIsThereAndWriteEveryKey)
{
    const auto buyer = channel::Buyer::fromJson(Json::parse(R"({"customerReceiver":"王芳"})"));
    EXPECT_EQ(buyer.customerReceiver, "王芳");
    const Json buyerWritten = buyer.toJson();
    // One key was read and 33 are written; the loop below checks that the other 32 are null.
    EXPECT_EQ(buyerWritten.size(), 33u);
    for (const auto& [k, v] : buyerWritten.items())
        EXPECT_TRUE(k == "customerReceiver" || v.is_null()) << k;

    const Json timing = channel::DeliverTiming::fromJson(Json::object()).toJson();
    EXPECT_EQ(timing.size(), 13u);
    EXPECT_TRUE(std::all_of(timing.begin(), timing.end(), [](const Json& v) { return v.is_null(); }));

    // The warehouse spells some keys in lower case.
    const auto stock = channel::Stock::fromJson(Json::parse(R"({"profileId":"100001","typeid":"T1"})"));
    // Keys match by exact case: the input's profileId is not the record's profileid, so the field
    // stays null while typeid is read.
    EXPECT_TRUE(stock.profileid.is_null());
    EXPECT_EQ(stock.typeid_, "T1");
    EXPECT_EQ(keysOf(stock.toJson())[1], "profileid");
    EXPECT_EQ(stock.toJson()["typeid"], "T1");
}

TEST(ChannelTaskRows, DefaultsAndTheRowsOwnKeys)
{
    // This row has no ptype. The name, picture, batch, serial and cost values on the line itself
    // must not stand in for it, so those fields keep their defaults below.
    const auto bare = BillChannelTaskDetail::fromMap(Json::parse(R"({"ptypeId":"500001","unitId":"520001","gift":false,"pFullName":"line name",
        "picUrl":"x.png","batchenabled":true,"snenabled":2,"costMode":1})"));
    EXPECT_EQ(bare.pFullName, "");
    EXPECT_EQ(bare.picUrl, "");
    EXPECT_FALSE(bare.batchenabled);
    EXPECT_EQ(bare.snenabled, 0);
    EXPECT_EQ(bare.costMode, 0);
    EXPECT_EQ(bare.warehouseTaskDetailId, "0");
    EXPECT_EQ(bare.warehouseTaskId, "0");
    EXPECT_EQ(bare.batchno, "");
    EXPECT_FALSE(bare.getBatchId());
    // Compares the text, since a whole 0 would equal 0.0 as a number and hide a change of kind.
    EXPECT_EQ(bare.toJson()["currencyPrice"].dump(), "0.0"); // a fractional zero
    EXPECT_EQ(bare.toJson()["currencyDisedTaxedTotal"].dump(), "0.0");
    EXPECT_FALSE(bare.comboRow);
    // The default is the text "0", yet a number that was sent stays a number, as the second row's
    // checkQty of 2 shows.
    EXPECT_EQ(bare.checkQty, "0");
    EXPECT_EQ(bare.finishQty, "0");
    EXPECT_FALSE(bare.billDate);

    // Several fields are filled from keys with other names: combo sets comboRow, disedTaxedPrice
    // 3.5 becomes currencyPrice, and disedTaxedTotal 7 becomes currencyDisedTaxedTotal.
    const auto row = BillChannelTaskDetail::fromMap(taskRow({{"batchno", "B1"}, {"batchId", "BT1"}, {"combo", true},
                                                             {"disedTaxedPrice", 3.5}, {"disedTaxedTotal", 7},
                                                             {"checkQty", 2}, {"billDate", "2026-12-01 09:00:00"}}));
    EXPECT_EQ(row.batchno, "B1");
    EXPECT_EQ(row.batchNo, "B1"); // the goods line's own "batchNo" has no effect
    EXPECT_EQ(row.getBatchId(), "BT1");
    EXPECT_TRUE(row.comboRow);
    EXPECT_EQ(row.currencyPrice.toString(), "3.5");
    EXPECT_EQ(row.currencyDisedTaxedTotal.toString(), "7");
    EXPECT_EQ(row.pFullName, "可乐 500ml");
    EXPECT_TRUE(row.batchenabled);
    EXPECT_EQ(row.snenabled, 1);
    EXPECT_EQ(row.checkQty, 2);
}

TEST(ChannelTaskRows, WrittenKeysAndValues)
{
    const Json bare = BillChannelTaskDetail::fromMap(taskRow()).toJson();
    EXPECT_EQ(bare["checkQty"], "0");
    EXPECT_EQ(bare["finishQty"], "0");
    // A row read without a bill date sends its own null, not a made-up date.
    EXPECT_TRUE(bare["billDate"].is_null());
    // The product record is only a source for reading; its values live on in the row's own fields
    // and the record is not sent back.
    EXPECT_FALSE(bare.contains("ptype"));

    auto row = BillChannelTaskDetail::fromMap(
        taskRow({{"batchno", "B1"}, {"batchId", "BT1"}, {"checkQty", 2}, {"billDate", "2026-12-01 09:00:00"}}));
    // The new value must replace the BT1 that was read, and must not be written as a second
    // batchId beside it.
    row.setBatchId(QStringLiteral("BT2"));
    const Json written = row.toJson();
    const Keys keys = keysOf(written);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "batchId"), 1);
    EXPECT_EQ(written["batchId"], "BT2");
    EXPECT_EQ(written["checkQty"], 2);
    EXPECT_EQ(written["billDate"], "2026-12-01 09:00:00");
    // The channel row's own keys follow all the goods-line keys, in this fixed order.
    EXPECT_EQ(Keys(keys.end() - 7, keys.end()), (Keys{"batchno", "serialNo", "warehouseTaskDetailId",
                                                      "warehouseTaskId", "checkQty", "finishQty", "billDate"}));
    // The goods line's batchId keeps its place among the goods-line keys.
    EXPECT_LT(std::find(keys.begin(), keys.end(), "batchId"), std::find(keys.begin(), keys.end(), "batchno"));
}

TEST(ChannelTaskRows, SavedAndWorkingBatchAndSerialNumbers)
{
    // The null entry is there on purpose: it must become a serial record with default values and
    // not be skipped, so the list keeps its three entries.
    const Json serials = Json::parse(R"([{"snno":"SN1"},{"snno":"SN2"},null])");
    auto row = BillChannelTaskDetail::fromMap(taskRow({{"batchno", "B1"}, {"serialNo", serials}}));
    ASSERT_EQ(row.serialNo.size(), 3u);
    ASSERT_EQ(row.serialNoList.size(), 3u);
    // The saved and working lists start with equal entries in separate storage; if they shared it,
    // an edit could not be cancelled.
    EXPECT_NE(&row.serialNo[0], &row.serialNoList[0]);
    EXPECT_EQ(row.serialNo[1].toJson(), row.serialNoList[1].toJson());
    EXPECT_EQ(row.serialNo[2].toJson(), model::PtypeSerialNoDto::fromMap(nullptr).toJson());
    EXPECT_TRUE(BillChannelTaskDetail::fromMap(taskRow({{"serialNo", nullptr}})).serialNoList.empty());

    // Cancel: the working pair comes back from the saved pair.
    row.batchNo = "B9";
    row.serialNoList.pop_back();
    // Restoring copies batchno into batchNo and serialNo into serialNoList, so B9 turns back into
    // B1 and the removed entry returns.
    row.restoreBatchAndSerials();
    EXPECT_EQ(row.batchNo, "B1");
    EXPECT_EQ(row.serialNoList.size(), 3u);

    // Confirm: the saved pair is a copy; a later edit of the working list
    // does not reach it, and the row sends the working serial numbers.
    row.batchNo = "B2";
    row.serialNoList.resize(1);
    row.confirmBatchAndSerials();
    // Added after confirming, so the saved list stays at one entry while the working list has two;
    // the written row below has two, which shows which list is sent.
    row.serialNoList.push_back(model::PtypeSerialNoDto::scanned("SN7", "B2"));
    EXPECT_EQ(row.batchno, "B2");
    EXPECT_EQ(row.serialNo.size(), 1u);
    const Json written = row.toJson();
    EXPECT_EQ(written["batchno"], "B2");
    ASSERT_EQ(written["serialNo"].size(), 2u);
    EXPECT_EQ(written["serialNo"][1]["snno"], "SN7");
    EXPECT_EQ(keysOf(written["serialNo"][0]).size(), 19u);
}

// A copy of an order (as screens keep them) copies its rows' combo details
// as rows of their own kind.
TEST(ChannelTaskRows, ACopyKeepsTheRowKind)
{
    BillChannelTaskDetail header = BillChannelTaskDetail::fromMap(taskRow({{"batchno", "B1"}}));
    header.comboChildList.emplace_back(BillChannelTaskDetail::fromMap(taskRow({{"batchno", "B5"}})).clone());
    const BillChannelTaskDetail copy = header;
    // The cast succeeds only if the copy made a full channel row. A copy through the base type
    // would lose batchno and the other channel fields, and the pointer would be null.
    const auto* child = dynamic_cast<const BillChannelTaskDetail*>(copy.comboChildList.at(0).get());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->batchno, "B5");
    // The copied detail is a separate object, so changing a copied order's combo details leaves
    // the original alone.
    EXPECT_NE(child, header.comboChildList.at(0).get());
}
