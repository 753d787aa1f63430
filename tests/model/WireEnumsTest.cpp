/*
 * Pins the texts, codes and positions that stand for enum values outside the program, and the
 * lookups that turn them back into values. The expected results are written out as literals, so
 * renaming or renumbering a value fails here. Lookups given an unknown text or number return an
 * empty optional, while saveModelOf falls back to SAVE_NEW.
 */
#include "model/enums/BillEnums.h"
#include "model/enums/Preferential.h"

#include <gtest/gtest.h>

using namespace model;

TEST(WireEnums, WireTextIsTheValueNameExactly)
{
    EXPECT_EQ(wireText(BillType::SaleChangeBill), "SaleChangeBill");
    EXPECT_EQ(wireText(BillPayState::Paied), "Paied");
    EXPECT_EQ(wireText(SaveModel::Save_MODIFY), "Save_MODIFY");
    EXPECT_EQ(wireText(BillPostState::ACCOUNTING_CANCELLED), "ACCOUNTING_CANCELLED");
    EXPECT_EQ(wireText(CalculateType::giftTotal), "giftTotal");
    // The literal count makes adding or removing a post state a deliberate change; the loop below
    // then covers whatever the table holds.
    EXPECT_EQ(enumTable<BillPostState>().size(), 11u);
    // Every value of a table reads back from its own text.
    for (const auto& [v, t] : enumTable<BillPostState>())
        EXPECT_EQ(fromWire<BillPostState>(wireText(v)), v);
}

TEST(WireEnums, TextsMatchOnlyInTheirOwnCase)
{
    EXPECT_EQ(fromWire<BillSaveResultType>(QStringLiteral("PERIOD_OVER_ONE_YEAR")),
              BillSaveResultType::PERIOD_OVER_ONE_YEAR);
    EXPECT_FALSE(fromWire<BillSaveResultType>(QStringLiteral("period_over_one_year")));
    EXPECT_FALSE(fromWire<BillSaveResultType>(QStringLiteral("success")));
    EXPECT_FALSE(fromWire<BillPayState>(QStringLiteral("Paid")));
    EXPECT_EQ(saveModelOf(QStringLiteral("Save_MODIFY")), SaveModel::Save_MODIFY);
    // The text differs from Save_MODIFY only in case, so it matches nothing and gives the same
    // SAVE_NEW as a missing text.
    EXPECT_EQ(saveModelOf(QStringLiteral("SAVE_MODIFY")), SaveModel::SAVE_NEW);
    EXPECT_EQ(saveModelOf(std::nullopt), SaveModel::SAVE_NEW);
}

TEST(WireEnums, BillTypeCodes)
{
    struct Case {
        BillType type;
        std::optional<int> code;
    } cases[] = {{BillType::SaleBill, 2000},     {BillType::SaleBackBill, 2100},  {BillType::SaleChangeBill, 2200},
                 {BillType::GoodsTrans, 3000},   {BillType::TransferOrder, 9005}, {BillType::ChannelBill, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(billTypeCode(c.type), c.code) << wireText(c.type).toStdString();
        // ChannelBill has no code, so the way back from code to text can only be checked for the
        // other types.
        if (c.code) {
            EXPECT_EQ(billTypeTextOfCode(*c.code), wireText(c.type));
        }
    }
    EXPECT_FALSE(billTypeTextOfCode(2300));
    // The back end's code table lists TransferOrder before GoodsTrans.
    EXPECT_EQ(kBillTypeCodes[3].first, BillType::TransferOrder);
    EXPECT_EQ(kBillTypeCodes[4].first, BillType::GoodsTrans);
}

TEST(WireEnums, BusinessTypeCodesAreAsymmetric)
{
    EXPECT_EQ(billBusinessTypeCode(BillBusinessType::SaleNormal), 201);
    // GoodsTrans has no code when written, yet code 300 is read as GoodsTrans below. SaleNormal
    // and 201 convert both ways.
    EXPECT_FALSE(billBusinessTypeCode(BillBusinessType::GoodsTrans));
    EXPECT_EQ(billBusinessTypeTextOfCode(201), "SaleNormal");
    EXPECT_EQ(billBusinessTypeTextOfCode(300), "GoodsTrans");
    EXPECT_FALSE(billBusinessTypeTextOfCode(202));
    EXPECT_EQ(orderBillModelCode(OrderBillModel::STORE_SALE), 6);
}

TEST(WireEnums, PositionsWithGapsAreKept)
{
    // A position is the number fixed for a value, not its rank among the values: PRICE is 2 and
    // DISCOUNT is 4. Closing the gaps would shift every later number.
    EXPECT_EQ(position(PtypePopValueChangeType::Gift), 0);
    EXPECT_EQ(position(PtypePopValueChangeType::PRICE), 2);
    EXPECT_EQ(position(PtypePopValueChangeType::DISCOUNT), 4);
    EXPECT_EQ(position(PtypePopValueChangeType::DISCOUNT_TAXED_PRICE), 5);
    EXPECT_EQ(position(PtypePopValueChangeType::PREFERENTIAL_SHARE), 7);
    EXPECT_EQ(position(PtypePopValueChangeType::DISCOUNT_PRICE), 10);
    EXPECT_EQ(position(PtypePopValueChangeType::giftTotal), 12);
    EXPECT_EQ(position(CardType::amountCoupon), 2);
    EXPECT_EQ(position(CardType::giftCoupon), 4);
    EXPECT_EQ(cardTypeOfNumber(3), CardType::discountCoupon);
    // Number 1 stands for no card type, so the result is empty and no neighbouring type is chosen.
    EXPECT_FALSE(cardTypeOfNumber(1));
    EXPECT_EQ(cardTypeOfKindName(QStringLiteral("礼品券")), CardType::giftCoupon);
    EXPECT_EQ(cardTypeOfKindName(QStringLiteral("代金券")), CardType::amountCoupon);
    // Kind names must be known exactly; another coupon name gives nothing instead of a default
    // type.
    EXPECT_FALSE(cardTypeOfKindName(QStringLiteral("优惠券")));
    EXPECT_EQ(promotionGiftScopeRuleType(PromotionGiftScope::specifiedGoods), 1);
    EXPECT_EQ(preferentialTypeNumber(PreferentialType::Promotion), 1);
    EXPECT_EQ(preferentialTypeNumber(PreferentialType::BillPreferential), 9);
}

TEST(WireEnums, PreferentialKindToTypeNumber)
{
    // Several kinds share a number: giftCoupon, discountCoupon and moneyCoupon all give 3, and
    // both promotions give 1. The number alone therefore cannot be turned back into a kind.
    struct Case {
        Preferential kind;
        int type;
    } cases[] = {
        {Preferential::vipPrice, 8},       {Preferential::manualPrice, 5},       {Preferential::goodsPromotion, 1},
        {Preferential::billPromotion, 1},  {Preferential::discountRightsCard, 2}, {Preferential::giftCoupon, 3},
        {Preferential::discountCoupon, 3}, {Preferential::giftStore, 6},          {Preferential::scoreDiscount, 4},
        {Preferential::billPreferential, 9}, {Preferential::moneyCoupon, 3},      {Preferential::eraseZero, 7},
    };
    // Comparing the sizes makes a newly added kind fail until it gets a row here.
    ASSERT_EQ(std::size(cases), enumTable<Preferential>().size());
    for (const auto& c : cases)
        EXPECT_EQ(preferentialTypeNumber(c.kind), c.type) << wireText(c.kind).toStdString();
}

TEST(WireEnums, BillPreferentialChainOrderIsFixed)
{
    // The order matters to amounts worked out before a kind: those for eraseZero come after the
    // coupon, the manual amount and the score discount have been taken off.
    const auto list = sortedBillPreferentialList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Preferential::moneyCoupon);
    EXPECT_EQ(list[1], Preferential::billPreferential);
    EXPECT_EQ(list[2], Preferential::scoreDiscount);
    EXPECT_EQ(list[3], Preferential::eraseZero);
    // A view of const elements: the list cannot be changed through it.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(list[0])>>);
    // Two calls must point at the same storage, which shows that the list is not built anew for
    // each call.
    EXPECT_EQ(sortedBillPreferentialList().data(), list.data());
}

TEST(WireEnums, SaveCallsPerMode)
{
    EXPECT_EQ(saveBillPath(PaySaveBillEnum::COMMON), "shopsale/bill/submitGoodsBill");
    EXPECT_EQ(saveBillPath(PaySaveBillEnum::SCANPAY), "shopsale/bill/payOrderAndSaveBill");
    EXPECT_EQ(saveBillPath(PaySaveBillEnum::SCANREFUND), "shopsale/bill/payRefundAndSaveBill");
}
