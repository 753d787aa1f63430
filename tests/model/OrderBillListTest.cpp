// The bill list reply, its rows and marks, the requisition rows and the
// shipping requests.
#include "model/json/ReadRecord.h"
#include "model/order/OrderBillDTO.h"
#include "model/order/OrderBillList.h"

#include <gtest/gtest.h>

using core::Json;
using model::OrderBillItem;
using model::OrderBillQueryListDto;

namespace {

// Reads through readRecord, so a reply of the wrong shape comes back as a failed result. The text
// itself is parsed before that call, so malformed JSON would throw out of the helper instead.
backend::Result<OrderBillQueryListDto> readList(const char* text)
{
    return model::readRecord<OrderBillQueryListDto>(Json::parse(text),
                                                    [](const Json& j) { return OrderBillQueryListDto::fromModel(j); });
}

} // namespace

// A null reply or a missing total is accepted, while one value of the wrong kind anywhere in the
// reply fails all of it.
TEST(BillListReply, DataShapes)
{
    auto none = readList("null");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().list.empty());
    EXPECT_FALSE(none.value().total.has_value());

    auto empty = readList(R"({"list":[]})");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().list.empty());
    EXPECT_FALSE(empty.value().total.has_value());

    // The total has to be a text, so the number 3 is refused even beside a good empty list.
    EXPECT_FALSE(readList(R"({"total":3,"list":[]})").ok());
    // The total is fine here; the missing list is what fails. A null reply may go without a list,
    // an object may not.
    EXPECT_FALSE(readList(R"({"total":"3"})").ok());
    // A row given as an object must carry its vchcode.
    EXPECT_FALSE(readList(R"({"total":"1","list":[{"billNumber":"X"}]})").ok());
    EXPECT_FALSE(readList(R"({"total":"1","list":[5]})").ok());
    // The bill total has to be a fractional number: 12 is refused here, while 12.5 is read in the
    // row test below.
    EXPECT_FALSE(readList(R"({"total":"1","list":[{"vchcode":"1","billTotal":12}]})").ok());

    // A null row is kept as a row of defaults, with an empty vchcode, although an object lacking
    // that key is refused. The list therefore keeps its length.
    auto nullRow = readList(R"({"total":"1","list":[null]})");
    ASSERT_TRUE(nullRow.ok());
    ASSERT_EQ(nullRow.value().list.size(), 1u);
    EXPECT_EQ(nullRow.value().list[0].vchcode, "");
    EXPECT_TRUE(nullRow.value().list[0].marks.empty());
    EXPECT_EQ(*nullRow.value().total, "1");
}

// The four marks cover two known codes, an unknown one and one with no code, and their places in
// the list must stay as they came.
TEST(BillListReply, RowValuesAndMarks)
{
    const OrderBillItem row = OrderBillItem::fromMap(Json::parse(R"({"vchcode":"1","postState":500,"vchtype":"2000",
        "billTotal":12.5,"mark":[{"markCode":"60000001"},{"markCode":"69999999"},{},{"markCode":"60000002"}]})"));
    // The key is absent from the input, and the amount reads as zero.
    EXPECT_EQ(row.giftPreferentialBillTotal, core::Decimal(0));
    EXPECT_EQ(row.postState, 500);
    EXPECT_EQ(row.vchtype, "2000");
    ASSERT_EQ(row.marks.size(), 4u);
    EXPECT_EQ(row.marks[0].baseOrderMarkEnum, model::BillMarkEnum::INTEGRAL_EXCHANGE);
    // An unknown code leaves the mark without an enum value, but the mark stays in the list.
    EXPECT_FALSE(row.marks[1].baseOrderMarkEnum.has_value());
    // A mark with no code at all counts as a normal bill, unlike the unknown code before it.
    EXPECT_EQ(row.marks[2].baseOrderMarkEnum, model::BillMarkEnum::NORMAL_BILL);
    EXPECT_EQ(row.marks[3].baseOrderMarkEnum, model::BillMarkEnum::RECHARGE_GIFTS);
    EXPECT_EQ(row.marks[0].displayText(), "积分兑换");
    // This mark has no enum value, and its display text is then the recharge gift one.
    EXPECT_EQ(row.marks[1].displayText(), "充值赠品");
    EXPECT_EQ(row.marks[2].toJson()["baseOrderMarkEnum"], "NORMAL_BILL");
    EXPECT_TRUE(row.marks[1].toJson()["baseOrderMarkEnum"].is_null());
    // All keys are written even though the input held just the code.
    EXPECT_EQ(row.marks[0].toJson().size(), 26u);

    EXPECT_TRUE(OrderBillItem::fromMap(Json::parse(R"({"vchcode":"1","mark":null})")).marks.empty());

    // A kept row reads back whole, marks included.
    const Json written = row.toJson();
    // Comparing the dumps covers key order and number kinds as well as values. It also means the
    // null written for the unknown mark must be accepted when read again.
    EXPECT_EQ(OrderBillItem::fromMap(written).toJson().dump(), written.dump());
    EXPECT_EQ(written["billTotal"].dump(), "12.5");
}

// The full row reads, and then one key at a time is taken out. The null relation fields in it show
// that those two may be empty.
TEST(RequisitionRow, RequiredKeys)
{
    const Json full = Json::parse(R"({"vchcode":"1","billNumber":"N","billDate":"2026-12-01","postState":0,
        "ktypeId":"600002","ktypeId2":"600001","orderoverState":0,"relationVchcode":null,"relationState":null})");
    const auto ok = model::TransferOrderDTO::fromMap(full);
    EXPECT_EQ(ok.orderoverState, 0);
    for (const char* key : {"vchcode", "billNumber", "billDate", "postState", "orderoverState"}) {
        SCOPED_TRACE(key);
        // A fresh copy for each key, so that one missing key at a time is the cause of the
        // failure.
        Json j = full;
        j.erase(key);
        EXPECT_FALSE(model::readRecord<model::TransferOrderDTO>(j).ok());
    }
}

// Follows an order through both shipping steps: the check request is built from the order, and the
// create request from the check request.
TEST(ShippingRequests, WrittenForms)
{
    const Json filter = model::BillCoreListRequestDto().toJson();
    EXPECT_EQ(filter.size(), 46u);
    // An unset filter still writes all its keys. The two lists go out as empty arrays and the rest
    // as null.
    for (auto it = filter.begin(); it != filter.end(); ++it) {
        if (it.key() == "vchtypes" || it.key() == "businessTypeList")
            EXPECT_EQ(it.value(), Json::array()) << it.key();
        else
            EXPECT_TRUE(it.value().is_null()) << it.key();
    }

    // Shipping a whole order: every line in order, a line without an id too.
    model::OrderBillDTO order = model::OrderBillDTO::fromMap(Json::parse(R"({"vchtype":"TransferOrder","vchcode":"880001"})"));
    // Line a has an id and both quantities, line b just a unit quantity, so one request shows the
    // filled and the unfilled form.
    model::GoodsDetailDto a, b;
    a.detailId = QStringLiteral("881001");
    a.unitQty = core::Decimal(24);
    // Parsed from text to keep the fraction: it is written as 2.0 below, while the unit quantity
    // made from 24 is written as 24.
    a.subQty = core::Decimal::parseOr0("2.0");
    b.unitQty = core::Decimal(1);
    order.detail = std::vector<model::GoodsDetailDto>{a, b};
    const auto check = model::CheckDetailBillRequest::forShipping(order);
    const Json c = check.toJson();
    // The missing id of line b is an empty text in this list but null in the detail list below.
    // The two lists stay in step, one entry for each order line.
    EXPECT_EQ(c["detailIdList"], Json::parse(R"(["881001",""])"));
    EXPECT_EQ(c["newDetailList"].dump(),
              R"([{"detailId":"881001","selectQty":24,"selectSubQty":2.0},{"detailId":null,"selectQty":1,"selectSubQty":null}])");
    EXPECT_TRUE(c["createType"].is_null());
    EXPECT_EQ(c["source"], "POS");

    const Json s = model::SelectDetailCreateBillRequest::fromCheck(check).toJson();
    // The items key has to be present with a null value; leaving it out would be a different
    // request.
    EXPECT_TRUE(s.contains("items"));
    EXPECT_TRUE(s["items"].is_null());
    EXPECT_EQ(s["detailIdList"], c["detailIdList"]);
    EXPECT_EQ(s["newDetailList"], c["newDetailList"]);
    EXPECT_EQ(s["createVchtype"], "GoodsTrans");
    EXPECT_EQ(s["customType"], 1);
    EXPECT_TRUE(model::SelectDetailCreateBillRequest().toJson()["items"].is_null());
}

TEST(ShippingRequests, CreateReply)
{
    const char* text = R"({"success":false,"message":"库存不足","responses":[{"vchcode":null,"billNumber":null,
        "efullname":"张三","kfullname":"二店仓库","message":"库存不足"}],"createCount":0,"failCount":1,"vchcodeList":[]})";
    const auto r = model::CreteBillResponse::fromMap(Json::parse(text));
    // The null vchcode and billNumber inside the response row must be written back as nulls, not
    // dropped.
    EXPECT_EQ(r.toJson().dump(), Json::parse(text).dump());
    // An empty key list gives no value and does not throw.
    EXPECT_FALSE(r.firstVchcode().has_value());
    // The reply's message is put after a fixed opening; with no message, as in the next check, the
    // opening stands alone.
    EXPECT_EQ(r.failureText(), "生成调拨单失败。库存不足");
    EXPECT_EQ(model::CreteBillResponse().failureText(), "生成调拨单失败。");

    // The keys are checked only where one is taken.
    const auto odd = model::CreteBillResponse::fromMap(Json::parse(R"({"success":true,"vchcodeList":[890001]})"));
    // Reading the reply let the number 890001 through, and taking it as the first key is what
    // throws.
    EXPECT_THROW(odd.firstVchcode(), core::JsonReadError);
    // The 5 in second place does no harm, because taking the first key does not look at the
    // elements after it.
    const auto good = model::CreteBillResponse::fromMap(Json::parse(R"({"success":true,"vchcodeList":["890001",5]})"));
    EXPECT_EQ(good.firstVchcode(), "890001");

    const auto store = model::OtypeWithKtypeDTO::fromMap(
        Json::parse(R"({"otypeId":"300002","ofullname":"二店","ktypeId":"600002","kfullname":"二店仓库"})"));
    EXPECT_EQ(store.toJson().dump(), R"({"otypeId":"300002","ofullname":"二店","ktypeId":"600002","kfullname":"二店仓库"})");
}
