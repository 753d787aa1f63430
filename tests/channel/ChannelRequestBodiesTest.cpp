// The request records of the channel orders and the regrouping of an order's
// goods rows for display.
#include "JsonKeys.h"
#include "channel/BillChannelModel.h"

#include <gtest/gtest.h>

using channel::BillChannelDetailDto;
using channel::BillChannelTaskDetail;
using core::Json;
using testsupport::keysOf;
using Keys = std::vector<std::string>;

TEST(ChannelListBody, AlwaysFourteenKeysWithTheUnusedOnesNull)
{
    channel::BillChannelRequestPage page;
    page.queryParams.beginTime = "2026-12-07 10:00:00";
    page.queryParams.endTime = "2026-12-14 10:00:00";
    page.queryParams.ktypeId = "600001";
    page.queryParams.stateEnum = "WAITE";
    page.queryParams.sendFlag = false; // the record's flag is never what is sent
    const Json body = page.toJson();
    EXPECT_EQ(keysOf(body), (Keys{"pageIndex", "pageSize", "queryParams"}));
    // Comparing the dump pins the key order, the nulls and the value kinds at once. sendFlag reads
    // true here although the record was set to false.
    EXPECT_EQ(body["queryParams"].dump(),
              R"({"vchcode":null,"warehouseTaskId":null,"eshopId":null,"beginTime":"2026-12-07 10:00:00",)"
              R"("endTime":"2026-12-14 10:00:00","verificateNumber":null,"billNumber":null,"ktypeId":"600001",)"
              R"("stateEnums":null,"stateEnum":"WAITE","sendFlag":true,"selfDeliveryModeEnum":null,)"
              R"("eshopType":null,"orgId":null})");

    page.queryParams.billNumber = "XS0001";
    page.queryParams.selfDeliveryModeEnum = "CUSTOMER_COLLECT";
    // Both lists go out as arrays of text, so the "3" keeps its quotes.
    page.queryParams.eshopType = QStringList{"3", "JD"};
    page.queryParams.orgId = QStringList{"E1"};
    const Json q = page.toJson()["queryParams"];
    EXPECT_EQ(q["billNumber"], "XS0001");
    EXPECT_EQ(q["selfDeliveryModeEnum"], "CUSTOMER_COLLECT");
    EXPECT_EQ(q["eshopType"].dump(), R"(["3","JD"])");
    EXPECT_EQ(q["orgId"].dump(), R"(["E1"])");
}

namespace {

// Builds the smallest row these tests need. Grouping depends on the combo ids: a detail row points
// to its header through comboRowParId, which equals the header's comboRowId, and "0" means no
// parent.
Json comboRow(const char* id, const char* comboId, const char* rowId, const char* parId, bool combo = false)
{
    Json r = Json::object();
    r["ptypeId"] = "500001";
    r["unitId"] = "520001";
    r["gift"] = false;
    r["warehouseTaskDetailId"] = id;
    r["comboId"] = comboId;
    r["comboRowId"] = rowId;
    r["comboRowParId"] = parId;
    r["combo"] = combo;
    return r;
}

// Reduces rows to their ids, so one comparison checks both which rows are present and their order.
std::vector<std::string> idsOf(const std::vector<BillChannelTaskDetail>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.warehouseTaskDetailId.toStdString());
    return out;
}

} // namespace

TEST(ChannelRegrouping, ComboHeadersGatherTheirDetailRows)
{
    // Row h has comboRowId 7, and d1 and d2 name 7 as their parent, so both move under h. Row p
    // has no parent and no combo id and stays a plain row.
    Json rows = Json::array({comboRow("h", "12", "7", "0"), comboRow("d1", "0", "71", "7"),
                             comboRow("d2", "0", "72", "7"), comboRow("p", "0", "8", "0"),
                             // a header known by its flag alone, with no details
                             comboRow("f", "0", "9", "0", true)});
    Json order = Json::object();
    order["deliverDetail"] = rows;
    BillChannelDetailDto o = BillChannelDetailDto::fromJson(order);
    // Changes the order in place: deliverDetail shrinks from five rows to three, while
    // flatDeliverDetail takes all five in the order they arrived.
    channel::regroupDeliverDetail(o);

    EXPECT_EQ(idsOf(o.deliverDetail), (std::vector<std::string>{"h", "p", "f"}));
    EXPECT_EQ(idsOf(o.flatDeliverDetail), (std::vector<std::string>{"h", "d1", "d2", "p", "f"}));
    const auto& header = o.deliverDetail[0];
    ASSERT_EQ(header.comboChildList.size(), 2u);
    // Details are held through pointers to a base type, so the cast also proves that regrouping
    // kept them as channel rows.
    const auto* first = dynamic_cast<const BillChannelTaskDetail*>(header.comboChildList[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->warehouseTaskDetailId, "d1");
    EXPECT_TRUE(o.deliverDetail[1].comboChildList.empty());
    EXPECT_TRUE(o.deliverDetail[2].comboChildList.empty());

    // A row update sends the flat rows; an order never regrouped, its rows.
    EXPECT_EQ(channel::rowsToSend(o).size(), 5u);
    // Both counts are five although the regrouped deliverDetail has three rows; sending that list
    // would lose d1 and d2.
    EXPECT_EQ(channel::rowsToSend(BillChannelDetailDto::fromJson(order)).size(), 5u);
    channel::BillChannelDetailRequest request;
    request.taskId = "7001";
    request.taskDetails = channel::rowsToSend(o);
    const Json body = request.toJson();
    EXPECT_EQ(keysOf(body), (Keys{"taskId", "taskDetails"}));
    // The second row sent is the detail d1 right after its header, so the details travel as rows
    // of their own in the arrival order.
    EXPECT_EQ(body["taskDetails"][1]["warehouseTaskDetailId"], "d1");
}
