/*
 * Checks how goods bills, sold-bill replies and promotion gift records are read from JSON, written
 * back and totalled for display. Reading mostly goes through model::readRecord, whose result holds
 * either the record or an error with a message, so tests ask ok() before they use value().
 * Expectations on written JSON compare values, key order or the dumped text, depending on which of
 * these the test is meant to fix. The sold-bill tests begin with a complete reply and spoil one
 * key at a time, so a failure points at that key. The tests share no state beyond the small
 * helpers below.
 */
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PromotionGiftRecord.h"
#include "model/json/ReadRecord.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
using model::GoodsBillDto;

namespace {

// The parse result is dereferenced without a check, so pass only text that is a valid decimal.
Decimal d(const char* text) { return *Decimal::parse(text); }

// Returns the result object instead of the bare bill, which lets a test look at a failed read and
// its message.
backend::Result<GoodsBillDto> readBill(const Json& j) { return model::readRecord<GoodsBillDto>(j); }

// Fills only the amounts and the flag that the displayed preferential total depends on. The other
// fields keep the defaults of a new line.
model::GoodsDetailDto preferentialLine(const char* preferential, const char* given, bool comboHead = false)
{
    model::GoodsDetailDto l;
    l.currencyPreferentialTotal = d(preferential);
    l.currencyGivePreferentialTotal = d(given);
    l.comboRow = comboHead;
    return l;
}

} // namespace

TEST(GoodsBill, ANewBillWritesEmptyListsNullsAndATextPreferentialTotal)
{
    const Json j = GoodsBillDto().toJson();
    EXPECT_EQ(j["isProperty"], false);
    EXPECT_EQ(j["preferentialTotal"], "0");
    // Lists of a new bill are written as empty arrays, while the optional parts checked next are
    // written as null. A reader can therefore tell "no entries" from "not set".
    for (const char* key : {"inDetail", "outDetail", "giftCouponList", "giftCouponListOld", "sourcePayment"})
        EXPECT_EQ(j[key], Json::array()) << key;
    for (const char* key : {"fee", "complexFee", "promotionGiftRecord", "promotionHints", "cashBoxPayment"})
        EXPECT_TRUE(j[key].is_null()) << key;
    EXPECT_EQ(j["preferentialHelp"], Json::object());
    EXPECT_EQ(j["discountPreferential"], "0");

    // Head keys written again keep their place among the head's keys.
    const Json head = model::AbstractBillDto().toJson();
    // The keys are collected in iteration order, so this check relies on a Json type that keeps
    // insertion order instead of sorting its keys.
    std::vector<std::string> order;
    for (auto it = j.begin(); it != j.end(); ++it)
        order.push_back(it.key());
    std::vector<std::string> headOrder;
    for (auto it = head.begin(); it != head.end(); ++it)
        headOrder.push_back(it.key());
    // This must stop the test on failure: std::equal gets no end for the second range, and the
    // next check indexes order at headOrder.size(). Both need order to be the longer list.
    ASSERT_GT(order.size(), headOrder.size());
    EXPECT_TRUE(std::equal(headOrder.begin(), headOrder.end(), order.begin()));
    EXPECT_EQ(order[headOrder.size()], "isProperty");
    EXPECT_EQ(order.back(), "originalCurrencyGivePreferentialTotal");
}

TEST(GoodsBill, ReadingRules)
{
    // A number and a text are both accepted for the total, and either one is written back as the
    // text "3.5".
    for (const Json& total : {Json(3.5), Json("3.5")}) {
        auto bill = readBill(Json{{"preferentialTotal", total}});
        ASSERT_TRUE(bill.ok()) << bill.error().message.toStdString();
        EXPECT_EQ(bill.value().preferentialTotal, d("3.5"));
        EXPECT_EQ(bill.value().toJson()["preferentialTotal"], "3.5");
    }
    // Text that is no number fails the read, and so does empty text. Neither falls back to zero.
    EXPECT_FALSE(readBill(Json{{"preferentialTotal", "abc"}}).ok());
    EXPECT_FALSE(readBill(Json{{"preferentialTotal", ""}}).ok());

    // A missing fee and a complexFee that is not a list both come out as lists that are present
    // but empty. On a new bill the same two fields are null, so reading changes that state.
    auto plain = readBill(Json{{"complexFee", "none"}});
    ASSERT_TRUE(plain.ok());
    ASSERT_TRUE(plain.value().fee && plain.value().complexFee);
    EXPECT_TRUE(plain.value().fee->empty());
    EXPECT_TRUE(plain.value().complexFee->empty());

    // Null items: fees and payments become empty records, lines fail.
    auto nulls = readBill(Json::parse(R"({"fee":[null],"sourcePayment":[null]})"));
    ASSERT_TRUE(nulls.ok());
    EXPECT_EQ(nulls.value().fee->size(), 1u);
    EXPECT_EQ(nulls.value().sourcePayment.size(), 1u);
    // Each key gets a bill of its own, so a list that wrongly accepts null cannot hide behind
    // another one that fails.
    for (const char* key : {"inDetail", "outDetail", "giftCouponListOld", "giftCouponList", "promotionGiftRecord", "promotionHints"})
        EXPECT_FALSE(readBill(Json{{key, Json::array({nullptr})}}).ok()) << key;
    // A number is not converted to text here; the whole read fails.
    EXPECT_FALSE(readBill(Json{{"couponMemo", 5}}).ok());

    // The entries keep the order of the input. eraseZero stands first in the text, is first in
    // entries() and is also the first key written.
    auto helped = readBill(Json::parse(R"({"preferentialHelp":{"eraseZero":{"type":7,"total":0.3},"moneyCoupon":{"type":3,"typeId":"C9","total":5.0}}})"));
    ASSERT_TRUE(helped.ok());
    EXPECT_EQ(helped.value().preferentialHelp.entries()[0].first, "eraseZero");
    EXPECT_EQ(helped.value().preferentialHelp.find("moneyCoupon")->typeId, "C9");
    EXPECT_EQ(helped.value().toJson()["preferentialHelp"].begin().key(), "eraseZero");
}

TEST(GoodsBill, RoundTripKeepsLinesPaymentsAndRecords)
{
    GoodsBillDto b;
    b.vchtype = "SaleBill";
    b.preferentialTotal = d("1.25");
    b.outDetail.push_back(preferentialLine("1", "0"));
    b.outDetail[0].ptypeId = "P1";
    model::PaymentDto pay;
    pay.paywayId = "W1";
    pay.currencyAtypeTotal = "12.5";
    b.payment.push_back(pay);
    b.sourcePayment.push_back(pay);
    // The values in braces are the promotion id, the promotion type, the gift type and the gift
    // count, in that order.
    b.promotionGiftRecord = std::vector<model::PromotionGiftRecord>{{"PR1", 3, 1, Decimal(2)}};
    b.arTotal = Decimal(5);
    model::CashBoxPaymentRequestDto cash;
    cash.amount = 12.5;
    cash.paymentType = 2;
    b.cashBoxPayment = cash;

    const Json written = b.toJson();
    // The dumped text is compared because 5 and 5.0 are equal as JSON numbers. Only the text shows
    // that this total is written with a decimal place.
    EXPECT_EQ(written["arTotal"].dump(), "5.0");
    auto back = readBill(written);
    ASSERT_TRUE(back.ok()) << back.error().message.toStdString();
    // Reading fills the read defaults once; from then on the form is stable.
    const Json again = back.value().toJson();
    EXPECT_EQ(readBill(again).value().toJson(), again);
    EXPECT_EQ(again["preferentialTotal"], "1.25");
    // These parts are compared with the first written form, not the second, so they must survive
    // reading without gaining or losing anything.
    EXPECT_EQ(again["payment"], written["payment"]);
    EXPECT_EQ(again["sourcePayment"], written["sourcePayment"]);
    EXPECT_EQ(again["promotionGiftRecord"], written["promotionGiftRecord"]);
    EXPECT_EQ(again["cashBoxPayment"], written["cashBoxPayment"]);
    EXPECT_EQ(back.value().outDetail.at(0).ptypeId, "P1");
    EXPECT_EQ(back.value().promotionGiftRecord->at(0).giftCount, Decimal(2));
    EXPECT_EQ(back.value().cashBoxPayment->amount, 12.5);
}

TEST(GoodsBill, PreferentialTotalForDisplay)
{
    GoodsBillDto sale;
    sale.vchtype = "SaleBill";
    // A combo head and its two detail lines: only the details count.
    sale.loadedDetail = {preferentialLine("10", "0", true), preferentialLine("3.3", "0.1"), preferentialLine("2", "0.5")};
    // Each line counts its preferential total less the given part: (3.3 - 0.1) + (2 - 0.5) = 3.2 +
    // 1.5 = 4.7. Had the head been counted too, the result would be 14.7.
    EXPECT_EQ(sale.getPreferentialTotalUI(), d("4.7"));
    // The getter also stores its result in the field, so calling it changes the bill.
    EXPECT_EQ(sale.preferentialTotalUI, d("4.7"));

    GoodsBillDto back;
    back.vchtype = "SaleBackBill";
    back.loadedDetail = {preferentialLine("1", "0")};
    EXPECT_EQ(back.getPreferentialTotalUI(), Decimal(0)); // no inDetail
    // With inDetail filled, the same line counts 1 - 0 = 1. Both lists are equal here, so this
    // shows that inDetail must not be empty, not which list is summed.
    back.inDetail = back.loadedDetail;
    EXPECT_EQ(back.getPreferentialTotalUI(), Decimal(1));

    // A bill without lines gives zero, not an error.
    GoodsBillDto empty;
    empty.vchtype = "SaleChangeBill";
    EXPECT_EQ(empty.getPreferentialTotalUI(), Decimal(0));
}

TEST(PromotionGiftRecord, CountSurvivesTheTillsOwnWrittenForm)
{
    const model::PromotionGiftRecord r("PR1", 2, 6, d("3"));
    const Json written = r.toJson();
    // The count is held as giftCount but written as giftMaxQty. Comparing the whole text also
    // fixes the key order and that 3 is written without a decimal place.
    EXPECT_EQ(written.dump(), R"({"promotionId":"PR1","promotionType":2,"giftType":6,"giftMaxQty":3})");
    // The written form has no giftCount, so the reader has to take the count from giftMaxQty.
    // Without that fallback a record would lose its count when read back.
    EXPECT_EQ(model::PromotionGiftRecord::fromMap(written).giftCount, d("3"));

    // The back end's key wins when both are there.
    EXPECT_EQ(model::PromotionGiftRecord::fromMap(Json{{"giftCount", 5}, {"giftMaxQty", 3}}).giftCount, Decimal(5));
    const auto empty = model::PromotionGiftRecord::fromMap(Json::object());
    EXPECT_EQ(empty.promotionId, "");
    EXPECT_EQ(empty.promotionType, -1);
    EXPECT_EQ(empty.giftType, -1);
    EXPECT_EQ(empty.giftCount, Decimal(0));
    // The default of -1 covers a missing gift type only; a text in its place fails the read.
    EXPECT_FALSE(model::readRecord<model::PromotionGiftRecord>(Json{{"giftType", "1"}}).ok());
}

TEST(SoldBillDetail, RequiredListsAndTheBill)
{
    const Json full = Json::parse(R"({"preferentialBills":[],"preferentialGoodsDetails":[],"billDetail":{"vchtype":"SaleBill"},
                                      "backGoodsBillList":[],"payOutNo":123})");
    auto read = model::readRecord<model::BillSaleBillDetailDto>(full);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_FALSE(read.value().vipBillInfo.has_value());
    EXPECT_FALSE(read.value().vipAssertsBillDto.has_value());
    EXPECT_EQ(read.value().billDetail->vchtype, "SaleBill");
    EXPECT_EQ(read.value().payOutNo, 123);
    // Every pass copies the full reply and removes one key, so the missing key is the sole reason
    // for the failure.
    for (const char* key : {"backGoodsBillList", "preferentialBills", "preferentialGoodsDetails", "billDetail"}) {
        Json without = full;
        without.erase(key);
        EXPECT_FALSE(model::readRecord<model::BillSaleBillDetailDto>(without).ok()) << key;
    }
    // A null reply gives a record without a bill, although an object that lacks billDetail is
    // refused.
    EXPECT_FALSE(model::BillSaleBillDetailDto::fromMap(nullptr).billDetail.has_value());
}

TEST(SoldBillDetail, AFailureNamesTheKey)
{
    const Json full = Json::parse(R"({"preferentialBills":[],"preferentialGoodsDetails":[],"billDetail":{},
                                      "backGoodsBillList":[]})");
    // Three kinds of message are covered: a required list that is null, a value of the wrong JSON
    // type with both types named, and a bad field inside a list entry. The last one names the
    // inner key, not the list.
    const struct {
        const char* key;
        Json value;
        const char* error;
    } cases[] = {
        {"backGoodsBillList", nullptr, "backGoodsBillList: required"},
        {"billDetail", 3, "\"billDetail\": expected object, got number"},
        {"preferentialBills", Json::object(), "\"preferentialBills\": expected array, got object"},
        {"preferentialGoodsDetails", Json::parse(R"([{"statisticsTotal":"1"}])"),
         "statisticsTotal: a boolean or an integer is required"},
    };
    for (const auto& c : cases) {
        Json in = full;
        in[c.key] = c.value;
        const auto r = model::readRecord<model::BillSaleBillDetailDto>(in);
        ASSERT_FALSE(r.ok()) << c.key;
        EXPECT_EQ(r.error().message.toStdString(), c.error);
    }
    // Goods lines must be objects; a null line fails naming its list.
    const auto line = readBill(Json::parse(R"({"outDetail":[null]})"));
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error().message.toStdString(), "\"outDetail\": expected object, got null");
}

TEST(SoldBillDetail, RecordsAndTheirKeys)
{
    // Each underscore is dropped and the letter after it is upper-cased. A name without
    // underscores stays as it is.
    EXPECT_EQ(model::toCamelCase("preferential_type_id"), "preferentialTypeId");
    EXPECT_EQ(model::toCamelCase("profile_id"), "profileId");
    EXPECT_EQ(model::toCamelCase("memo"), "memo");

    const Json reply = Json::parse(R"({
        "preferentialBills":[{"preferentialType":6,"preferentialTotal":12.5,"preferentialValue":1.0},null],
        "preferentialGoodsDetails":[{"statisticsTotal":0,"detailId":"D1"},{"statisticsTotal":2},{"statisticsTotal":true}],
        "billDetail":{},
        "backGoodsBillList":[null,{"preferentialBills":[],"preferentialGoodsDetails":[],"goodsbill":{"vchtype":"SaleBackBill"}}],
        "vipAssertsBillDto":{"id":"A1","assertsBillDetailDtoList":[{"qty":12.5,"typed":1},{"qty":"3","typed":"2"},null]}})");
    auto read = model::readRecord<model::BillSaleBillDetailDto>(reply);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    const auto& r = read.value();
    EXPECT_EQ(r.preferentialBills[0].preferentialTotal, d("12.5"));
    EXPECT_EQ(r.preferentialBills[1].preferentialTotal, Decimal(0)); // a null record
    // The flag may be a boolean or an integer: 0 reads as false and 2 as true. The text "1" is
    // refused in the test above.
    EXPECT_EQ(r.preferentialGoodsDetails[0].statisticsTotal, false);
    EXPECT_EQ(r.preferentialGoodsDetails[1].statisticsTotal, true);
    EXPECT_EQ(r.preferentialGoodsDetails[0].detailId, "D1");
    // A null entry keeps its place in the list as a record without a goodsbill, so the second bill
    // is still found at index 1.
    EXPECT_FALSE(r.backGoodsBillList[0].goodsbill.has_value());
    EXPECT_EQ(r.backGoodsBillList[1].goodsbill->vchtype, "SaleBackBill");
    const auto& lines = r.vipAssertsBillDto->assertsBillDetailDtoList;
    // Checked with ASSERT because the lines are indexed up to 2 below. The null entry counts as
    // the third line.
    ASSERT_EQ(lines.size(), 3u);
    // Numbers become text and text stays as it is: 12.5 reads as "12.5", 1 as "1" and "2" as "2".
    EXPECT_EQ(lines[0].qty, "12.5");
    EXPECT_EQ(lines[0].typed, "1");
    EXPECT_EQ(lines[1].typed, "2");
    EXPECT_FALSE(lines[2].qty.has_value());

    // The asset bill's private copy equals the original field by field.
    const Json copy = r.vipAssertsBillDto->toJson();
    EXPECT_EQ(model::VipAssertsBillDtoBean::fromMap(copy)->toJson(), copy);
    EXPECT_EQ(copy["assertsBillDetailDtoList"][0]["qty"], "12.5");
    EXPECT_FALSE(model::VipAssertsBillDtoBean::fromMap(nullptr).has_value());
    // All keys the reply itself requires are present. The read fails because the asset bill inside
    // has no assertsBillDetailDtoList.
    EXPECT_FALSE(model::readRecord<model::BillSaleBillDetailDto>(Json::parse(
                     R"({"preferentialBills":[],"preferentialGoodsDetails":[],"billDetail":{},"backGoodsBillList":[],
                         "vipAssertsBillDto":{"id":"A"}})"))
                     .ok());

    const Json written = r.preferentialBills[0].toJson();
    EXPECT_EQ(written.begin().key(), "updateTime");
    // The input had no preferentialTypeId, yet the key is still written, with null as its value.
    EXPECT_EQ(written["preferentialTypeId"], nullptr);
    EXPECT_EQ(written["preferentialTotal"].dump(), "12.5");
}
