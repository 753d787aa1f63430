// The channel order slip: the receipts' title and goods blocks under the
// channel print fields, and the slip's own footer.
#include "ReceiptFixture.h"
#include "channel/ChannelSlip.h"

using channel::BillChannelDetailDto;
using channel::ChannelSlip;
using receiptfixture::describe;
using receiptfixture::fieldsOn;
using receiptfixture::Till;

namespace {

using Lines = std::vector<std::string>;

// An order paid on the last evening of 2024 (kept in UTC) for pick-up, with
// a cola and a discounted water.
BillChannelDetailDto pickUpOrder()
{
    return BillChannelDetailDto::fromJson(core::Json::parse(R"({"billNumber":"XS001","payTime":"2024-12-31 20:30:00",
        "buyerMessage":"请放前台","disedTaxedTotal":12.50,"pickupCode":"80001234",
        "freightInfo":{"buyerFreightFee":3},
        "buyer":{"customerReceiver":"王芳","customerReceiverMobile":"13800000001",
                 "customerReceiverFullAddress":"北京市朝阳区建国路1号"},
        "deliverDetail":[
          {"ptypeId":"500001","unitId":"520001","gift":false,"comboRowId":"1","comboRowParId":"0","unitQty":2,"unitName":"瓶","disedTaxedTotal":6,
           "ptype":{"fullName":"可乐","picUrl":"","snEnabled":0,"batchenabled":false,"costMode":0}},
          {"ptypeId":"500003","unitId":"520003","gift":false,"comboRowId":"2","comboRowParId":"0","unitQty":1,"unitName":"瓶","disedTaxedTotal":6.5,
           "currencyPreferentialTotal":0.5,
           "ptype":{"fullName":"矿泉水","picUrl":"","snEnabled":0,"batchenabled":false,"costMode":0}}]})"));
}

channel::ChannelSlipSources slipSources(const Till& till)
{
    channel::ChannelSlipSources s;
    s.receipt = till.sources();
    s.cashierName = QStringLiteral("张三");
    s.cashierCode = QStringLiteral("Z001");
    return s;
}

Till tillWithChannelFields(std::initializer_list<const char*> keys)
{
    Till till;
    core::Json fields = core::Json::object();
    for (const char* k : keys)
        fields[k] = true;
    till.templates["ChannelBill"] = fields;
    return till;
}

} // namespace

class ChannelSlipTest : public receiptfixture::ReceiptTest {};

TEST_F(ChannelSlipTest, EveryFieldOn)
{
    const Till till = tillWithChannelFields({"shopName", "cashierName", "cashierNo", "orderNumber", "PAY_DATE",
                                             "BUYER_MESSAGE", "sumQty", "sumTotal", "wotal", "BUYER_FREIGHT",
                                             "printDate", "address", "PICKUP_CODE", "RECIVER_NAME", "RECIVER_MOBILE",
                                             "RECIVER_ADDRESS"});
    const auto items = ChannelSlip::_buildChannelBillPrintData(pickUpOrder(), slipSources(till));
    EXPECT_EQ(describe(items), (Lines{
        "<M,C,B>演示门店-全渠道订单",
        " ",
        "收银员姓名: 张三",
        "收银员工号: Z001",
        "订单编号: XS001",
        "付款时间: 2025-01-01 04:30:00",
        "买家备注: 请放前台",
        // the goods block follows the title without a rule
        "[<B>商品@1 | <C,B>现价@1 | <C,B>数量@1 | <R,B>金额@1]",
        "可乐",
        "[<B> @1 | <C,B> 3@1 | <C,B> 2瓶@1 | <R,B> 6.00@1]",
        "矿泉水",
        "[<B> @1 | <C,B> 6.5@1 | <C,B> 1瓶@1 | <R,B> 6.50@1]",
        "-----",
        "[合计@2 | <C>3@1 | <C>12.5@1]",
        " ",
        "合计数量: 3.0",
        "合计金额: 12.5",
        "优惠金额: 0.5",
        "买家运费: 3",
        "=====",
        "打印日期: 2024-06-01 12:00:00",
        "浙江省杭州市西湖区文三路1号",
        "[提货码:@1 | <M,B>80001234@3]",
        "收货人姓名: 王芳",
        "收货人手机: 13800000001",
        "收货人地址: 北京市朝阳区建国路1号",
    }));
}

// Without stored switches the channel template prints the store name only:
// title, goods block and the double rule.
TEST_F(ChannelSlipTest, TheDefaultFieldsPrintTheTitleGoodsAndRule)
{
    const auto items = ChannelSlip::_buildChannelBillPrintData(pickUpOrder(), slipSources(Till{}));
    const Lines lines = describe(items);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "<M,C,B>演示门店-全渠道订单");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[2], "[<B>商品@1 | <C,B>现价@1 | <C,B>数量@1 | <R,B>金额@1]");
    EXPECT_EQ(lines.back(), "=====");
}

TEST_F(ChannelSlipTest, FooterEdgeCases)
{
    const Till till;
    auto sources = slipSources(till);
    const auto footer = [&](BillChannelDetailDto order, std::initializer_list<const char*> keys) {
        return describe(ChannelSlip::_buildChannelFooterPrintData(order, fieldsOn(keys), sources));
    };

    // The order's own total, 0 without one; no fee without freight data.
    BillChannelDetailDto bare;
    EXPECT_EQ(footer(bare, {"sumTotal", "sumQty", "wotal", "BUYER_FREIGHT"}),
              (Lines{"合计数量: 0.0", "合计金额: 0", "优惠金额: 0", "买家运费: 0", "====="}));
    bare.disedTaxedTotal = core::Decimal::parseOr0("0.00");
    EXPECT_EQ(footer(bare, {"sumTotal"}).front(), "合计金额: 0");

    // A missing buyer prints the receiver lines with empty values; a missing
    // pick-up code an empty code cell.
    EXPECT_EQ(footer(bare, {"PICKUP_CODE", "RECIVER_NAME", "RECIVER_MOBILE", "RECIVER_ADDRESS"}),
              (Lines{"=====", "[提货码:@1 | <M,B>@3]", "收货人姓名: ", "收货人手机: ",
                     "收货人地址: "}));

    // A store without any address part prints no address line at all.
    sources.receipt.store->province.reset();
    sources.receipt.store->city.reset();
    sources.receipt.store->district.reset();
    sources.receipt.store->address = QStringLiteral("  ");
    EXPECT_EQ(footer(bare, {"address"}), Lines{"====="});
    sources.receipt.store.reset();
    EXPECT_EQ(footer(bare, {"address"}), Lines{"====="});
}

// The pick-up code takes three quarters of its line, in a larger bold font
// beside its small plain label.
TEST_F(ChannelSlipTest, PickUpCodeCells)
{
    const auto items =
        ChannelSlip::_buildChannelFooterPrintData(pickUpOrder(), fieldsOn({"PICKUP_CODE"}), slipSources(Till{}));
    ASSERT_EQ(items.size(), 2u);
    const auto& cells = items[1].data.value();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].content, "提货码:");
    EXPECT_EQ(cells[0].fontSize, devices::PrintFontSizeEnum::SMALL);
    EXPECT_EQ(cells[0].align, devices::PrintAlignEnum::LEFT);
    EXPECT_FALSE(cells[0].isBold);
    EXPECT_EQ(cells[0].columnWeight, 1);
    EXPECT_EQ(cells[1].content, "80001234");
    EXPECT_EQ(cells[1].fontSize, devices::PrintFontSizeEnum::MIDDLE);
    EXPECT_EQ(cells[1].align, devices::PrintAlignEnum::LEFT);
    EXPECT_TRUE(cells[1].isBold);
    EXPECT_EQ(cells[1].columnWeight, 3);
}
