// Order bills (requisitions) and the records of the bill list and of shipping.
#include "model/json/ReadRecord.h"
#include "model/order/OrderBillDTO.h"
#include "model/order/OrderBillList.h"
#include "JsonKeys.h"

#include <gtest/gtest.h>

using core::Json;
using model::OrderBillDTO;

namespace {

using testsupport::keysOf;

// The keys an order writes after those of the bill head, in written order. The list is compared as
// a whole, so a key added to the order needs its entry here at the right position. Keys shared
// with the head are left out, since they keep the head's place.
const std::vector<std::string> kOwnKeys = {
    "estimateFreightFee", "ktypeId2", "kfullname2", "show", "currencyOrderBuyerFreightFee", "detail", "deliveryType",
    "accountDetail", "buyer", "senderInfo", "intSubmitState", "submitState", "intAuditState", "auditState",
    "intOrderOverState", "orderOverState", "currencyDepositTotal", "toDate", "uncompleteTotal", "uncompleteQty",
    "uncompleteSubQty", "activityNo", "mappingState", "tradeId", "yuanqiRequestFlag", "platformOrderFlag",
    "platformOrderType", "validityStartDate", "validityEndDate", "carId", "driverId", "carNumber", "drfullname",
    "selfDeliveryMode", "goodBillList", "accountBillList", "vchtypeName"};

// A related bill head with all seventy keys.
Json tdBill()
{
    // Gives each key a value made from its position, so two fields mixed up in reading or writing
    // show up as a difference. The names in the two lists decide the kind; a key in neither
    // becomes a text.
    Json j = Json::object();
    const char* ints[] = {"vchtype", "processType", "deliveryType", "accountingType", "period", "createType",
                          "invoiceType", "postState", "changeType", "printCount", "postAndauditState"};
    const char* nums[] = {"ptypeSubQty", "ptypeCompletedSubQty", "exchangeRate", "orderFeeAllotTotal",
                          "orderOtherincomeTotal", "preferentialTotal", "billTotal", "currencyOrderFeeAllotTotal",
                          "currencyOrderPreferentialAllotTotal", "currencyBillTotal", "balanceSettled", "countQty",
                          "currencyDepositTotal", "ptypeunitQty"};
    // Fill in the written order, taking each key's kind from the lists.
    const Json order = model::TdBillCoreDTO().toJson();
    // Position in the written order, counted from 0. vchtype stands at 7 and so gets 9005 + 7 =
    // 9012, which the last test of this file relies on.
    int n = 0;
    for (auto it = order.begin(); it != order.end(); ++it, ++n) {
        const std::string& k = it.key();
        if (std::find(std::begin(ints), std::end(ints), k) != std::end(ints))
            j[k] = 9005 + n;
        else if (std::find(std::begin(nums), std::end(nums), k) != std::end(nums))
            j[k] = n % 2 ? Json(n + 0.5) : Json(n);
        else
            j[k] = "t" + std::to_string(n);
    }
    return j;
}

// A valid reply that the tests read as it is or spoil in one place. It holds the keys shared with
// the bill head, an empty goods list, an empty buyer, one related bill and one account line.
Json orderReply()
{
    Json j = Json::object();
    j["vchcode"] = "880001";
    j["vchtype"] = "TransferOrder";
    j["businessType"] = "GoodsTrans";
    j["ktypeId"] = "600002";
    j["kfullname"] = "二店仓库";
    j["ktypeId2"] = "600001";
    j["kfullname2"] = "一店仓库";
    j["billDeliverType"] = "NONE";
    j["freightCollectType"] = 0;
    j["paymentDate"] = "2026-12-14";
    j["wmsRealityQty"] = 3;
    j["intVchtype"] = 9005;
    j["show"] = true;
    j["detail"] = Json::array();
    j["buyer"] = Json::object();
    j["intOrderOverState"] = 0;
    j["goodBillList"] = Json::array({tdBill()});
    // The zero is spelled 0.0 because the amounts of an account line must be fractional numbers; a
    // whole one fails the bill.
    j["accountDetail"] = Json::array({Json::parse(R"({"id":"1","creditTotal":12.5,"debitTotal":0.0,"typeid":"00001"})")});
    return j;
}

} // namespace

// Reading leaves absent fields without a value, and they are written as null. A newly made order
// is different: its three flags start as false.
TEST(OrderBill, EmptyObjectReadsWithoutValues)
{
    const OrderBillDTO o = OrderBillDTO::fromMap(Json::object());
    EXPECT_FALSE(o.show.has_value());
    EXPECT_FALSE(o.yuanqiRequestFlag.has_value());
    EXPECT_FALSE(o.platformOrderFlag.has_value());
    EXPECT_FALSE(o.detail.has_value());
    EXPECT_FALSE(o.buyer.has_value());
    EXPECT_FALSE(o.ktypeId2.has_value());
    const Json j = o.toJson();
    EXPECT_TRUE(j["detail"].is_null());
    EXPECT_TRUE(j["buyer"].is_null());
    EXPECT_TRUE(j["show"].is_null());

    const Json fresh = OrderBillDTO().toJson();
    EXPECT_EQ(fresh["show"], false);
    EXPECT_EQ(fresh["yuanqiRequestFlag"], false);
    EXPECT_EQ(fresh["platformOrderFlag"], false);
}

// Checks the order of the keys as well as their values, since the order writes over some of the
// head's keys without moving them.
TEST(OrderBill, WrittenKeysAreTheHeadsThenTheOrdersOwn)
{
    const Json j = OrderBillDTO::fromMap(orderReply()).toJson();
    // The head's keys are taken from an empty head rather than listed here, so a change to the
    // head does not need a change in this test.
    std::vector<std::string> expected = keysOf(model::AbstractBillDto().toJson());
    expected.insert(expected.end(), kOwnKeys.begin(), kOwnKeys.end());
    EXPECT_EQ(keysOf(j), expected);
    // The seven shared keys hold the order's values where the head wrote them.
    EXPECT_EQ(j["ktypeId"], "600002");
    EXPECT_EQ(j["kfullname"], "二店仓库");
    EXPECT_EQ(j["billDeliverType"], "NONE");
    EXPECT_EQ(j["freightCollectType"], 0);
    EXPECT_EQ(j["paymentDate"], "2026-12-14");
    EXPECT_EQ(j["wmsRealityQty"], 3);
    EXPECT_EQ(j["intVchtype"], 9005);
    EXPECT_EQ(j["businessType"], "GoodsTrans");
    EXPECT_EQ(j["detail"], Json::array());
    // The reply's buyer is an empty object, which still reads as a buyer and gets "0" as its id. A
    // missing buyer would stay null.
    EXPECT_EQ(j["buyer"]["buyerId"], "0");
    EXPECT_EQ(j["accountDetail"][0]["creditTotal"], 12.5);
    EXPECT_EQ(j["accountDetail"][0]["typeid"], "00001");

    // And the order's part of the written form reads back to itself.
    const Json again = OrderBillDTO::fromMap(j).toJson();
    // Compared key by key for the order's own part; the head's keys are not covered by this second
    // pass.
    for (const std::string& k : kOwnKeys)
        EXPECT_EQ(again[k].dump(), j[k].dump()) << k;
}

TEST(OrderBill, RelatedBillHeadKeepsAllSeventyKeys)
{
    const Json in = tdBill();
    // The test bill takes its keys from the record's own output, so a key lost from the record
    // would vanish on both sides of the next comparison. This count is what catches it.
    ASSERT_EQ(in.size(), 70u);
    EXPECT_EQ(model::TdBillCoreDTO::fromMap(in).toJson().dump(), in.dump());
    EXPECT_TRUE(in.contains("customerReceiveFullAddress"));
    // Spelled with a small d here, while the order itself writes "toDate".
    EXPECT_TRUE(in.contains("todate"));
}

// The inputs list the keys in written order and include nulls, so the dumps match only if nulls
// and key order are both kept.
TEST(OrderBill, CompanionsReadAndWriteTheSameKeys)
{
    const char* buyer = R"({"buyerId":"7","receiver":"王","receiverAddress":"路1号","receiverCity":"杭州",
"receiverDistrict":"西湖","receiverMobile":"138","receiverPhone":null,"receiverProvince":"浙江","receiverZipCode":null,
"receiverStreet":null})";
    EXPECT_EQ(model::BuyerDto::fromMap(Json::parse(buyer)).toJson().dump(), Json::parse(buyer).dump());
    const char* sender = R"({"senderId":"1","sender":"李","senderPhone":null,"senderMobile":"139","senderZipCode":null,
"senderProvince":"浙江","senderCity":"杭州","senderDistrict":null,"senderStreet":null,"senderAddress":"路2号"})";
    EXPECT_EQ(model::SenderDTO::fromMap(Json::parse(sender)).toJson().dump(), Json::parse(sender).dump());
    EXPECT_EQ(model::FinanceDetailDTO().toJson().size(), 28u);
}

// A single wrong value, even deep inside a nested list, fails the order as a whole instead of
// being dropped or converted.
TEST(OrderBill, ValuesOfTheWrongKindFailTheWholeBill)
{
    struct Case {
        const char* name;
        // Spoils one value of an otherwise good reply.
        std::function<void(Json&)> change;
    };
    // The number kinds are strict in both directions: a credit total of 12 is refused where 12.5
    // reads, and an integer field refuses 1.0 and 0.0. A null list element fails too, although a
    // null row in the bill list reply is accepted.
    const Case cases[] = {
        {"business type code", [](Json& j) { j["businessType"] = 300; }},
        {"whole credit total", [](Json& j) { j["accountDetail"][0]["creditTotal"] = 12; }},
        {"fractional integer of a related bill", [](Json& j) { j["goodBillList"][0]["vchtype"] = 1.0; }},
        {"fractional order state", [](Json& j) { j["intOrderOverState"] = 0.0; }},
        {"null in a list", [](Json& j) { j["goodBillList"] = Json::array({nullptr}); }},
        {"number under a text", [](Json& j) { j["ktypeId2"] = 600001; }},
        {"text flag", [](Json& j) { j["show"] = "true"; }},
        {"goods line of the wrong kind", [](Json& j) { j["detail"] = Json::array({5}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the changes do not add up.
        Json j = orderReply();
        c.change(j);
        EXPECT_FALSE(model::readRecord<OrderBillDTO>(j).ok());
    }
    // The unspoiled reply must read, otherwise the failures above would prove nothing about the
    // changes.
    const auto ok = model::readRecord<OrderBillDTO>(orderReply());
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value().businessType, "GoodsTrans");
    EXPECT_EQ(*ok.value().goodBillList->front().vchtype, 9012);
}
