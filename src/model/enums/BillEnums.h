#pragma once

#include "model/enums/WireEnum.h"
#include "settings/SystemConfigDto.h"

#include <QString>
#include <array>
#include <optional>

// The kinds and states that bills carry over the wire, and the enumerations
// the till uses around them. Each enumerator's number is its position in the
// declaration; some positions are held by values the till never uses, and
// those gaps are kept because the back end's numbers line up with positions.
namespace model {

// A bill's kind, its "vchtype".
enum class BillType { SaleBill, SaleBackBill, SaleChangeBill, GoodsTrans, TransferOrder, ChannelBill };
template <>
struct EnumTexts<BillType> {
    static constexpr std::array<std::pair<BillType, std::string_view>, 6> table{{
        {BillType::SaleBill, "SaleBill"},
        {BillType::SaleBackBill, "SaleBackBill"},
        {BillType::SaleChangeBill, "SaleChangeBill"},
        {BillType::GoodsTrans, "GoodsTrans"},
        {BillType::TransferOrder, "TransferOrder"},
        {BillType::ChannelBill, "ChannelBill"},
    }};
};
// The back end's number codes of bill kinds, in the order of its code table
// (TransferOrder before GoodsTrans). ChannelBill has none.
inline constexpr std::array<std::pair<BillType, int>, 5> kBillTypeCodes{{
    {BillType::SaleBill, 2000},
    {BillType::SaleBackBill, 2100},
    {BillType::SaleChangeBill, 2200},
    {BillType::TransferOrder, 9005},
    {BillType::GoodsTrans, 3000},
}};
std::optional<int> billTypeCode(BillType type);
// The wire text of a bill-kind code; nullopt for a code not in the table.
std::optional<QString> billTypeTextOfCode(long long code);

// A bill's business type, its "businessType".
enum class BillBusinessType { SaleNormal, GoodsTrans };
template <>
struct EnumTexts<BillBusinessType> {
    static constexpr std::array<std::pair<BillBusinessType, std::string_view>, 2> table{{
        {BillBusinessType::SaleNormal, "SaleNormal"},
        {BillBusinessType::GoodsTrans, "GoodsTrans"},
    }};
};
// Only SaleNormal has an outgoing code (201).
std::optional<int> billBusinessTypeCode(BillBusinessType type);
// Incoming codes: 201 SaleNormal, 300 GoodsTrans; any other gives nullopt.
std::optional<QString> billBusinessTypeTextOfCode(long long code);

enum class OrderBillModel { STORE_SALE };
template <>
struct EnumTexts<OrderBillModel> {
    static constexpr std::array<std::pair<OrderBillModel, std::string_view>, 1> table{{
        {OrderBillModel::STORE_SALE, "STORE_SALE"},
    }};
};
int orderBillModelCode(OrderBillModel model); // STORE_SALE 6

enum class BillPostState {
    UNCONFIRMED,
    CONFIRM_WAIT,
    CONFIRM_COMPLETED,
    PROCESS_COMPLETED,
    DELIVERY_COMPLETED,
    STOCK_INOUT_PART,
    STOCK_INOUT_COMPLETED,
    STOCK_POST_FAILED,
    STOCK_POST_COMPLETED,
    ACCOUNTING_COMPLETED,
    ACCOUNTING_CANCELLED,
};
template <>
struct EnumTexts<BillPostState> {
    static constexpr std::array<std::pair<BillPostState, std::string_view>, 11> table{{
        {BillPostState::UNCONFIRMED, "UNCONFIRMED"},
        {BillPostState::CONFIRM_WAIT, "CONFIRM_WAIT"},
        {BillPostState::CONFIRM_COMPLETED, "CONFIRM_COMPLETED"},
        {BillPostState::PROCESS_COMPLETED, "PROCESS_COMPLETED"},
        {BillPostState::DELIVERY_COMPLETED, "DELIVERY_COMPLETED"},
        {BillPostState::STOCK_INOUT_PART, "STOCK_INOUT_PART"},
        {BillPostState::STOCK_INOUT_COMPLETED, "STOCK_INOUT_COMPLETED"},
        {BillPostState::STOCK_POST_FAILED, "STOCK_POST_FAILED"},
        {BillPostState::STOCK_POST_COMPLETED, "STOCK_POST_COMPLETED"},
        {BillPostState::ACCOUNTING_COMPLETED, "ACCOUNTING_COMPLETED"},
        {BillPostState::ACCOUNTING_CANCELLED, "ACCOUNTING_CANCELLED"},
    }};
};

// "Paied" is spelt so on the wire.
enum class BillPayState { UnPay, Paied };
template <>
struct EnumTexts<BillPayState> {
    static constexpr std::array<std::pair<BillPayState, std::string_view>, 2> table{{
        {BillPayState::UnPay, "UnPay"},
        {BillPayState::Paied, "Paied"},
    }};
};

// The mixed case of "Save_MODIFY" is part of the wire text.
enum class SaveModel { Save_MODIFY, SAVE_NEW };
template <>
struct EnumTexts<SaveModel> {
    static constexpr std::array<std::pair<SaveModel, std::string_view>, 2> table{{
        {SaveModel::Save_MODIFY, "Save_MODIFY"},
        {SaveModel::SAVE_NEW, "SAVE_NEW"},
    }};
};
// The save model of a wire text; SAVE_NEW for any text that is neither.
SaveModel saveModelOf(const std::optional<QString>& text);

enum class PriceTypeEnum { BUY, SALE, PROSPECT, STOCK, SALE_CONTROL, BUY_CONTROL, COST, OTHER };
template <>
struct EnumTexts<PriceTypeEnum> {
    static constexpr std::array<std::pair<PriceTypeEnum, std::string_view>, 8> table{{
        {PriceTypeEnum::BUY, "BUY"},
        {PriceTypeEnum::SALE, "SALE"},
        {PriceTypeEnum::PROSPECT, "PROSPECT"},
        {PriceTypeEnum::STOCK, "STOCK"},
        {PriceTypeEnum::SALE_CONTROL, "SALE_CONTROL"},
        {PriceTypeEnum::BUY_CONTROL, "BUY_CONTROL"},
        {PriceTypeEnum::COST, "COST"},
        {PriceTypeEnum::OTHER, "OTHER"},
    }};
};

enum class BillMarkEnum { NORMAL_BILL, INTEGRAL_EXCHANGE, RECHARGE_GIFTS };
template <>
struct EnumTexts<BillMarkEnum> {
    static constexpr std::array<std::pair<BillMarkEnum, std::string_view>, 3> table{{
        {BillMarkEnum::NORMAL_BILL, "NORMAL_BILL"},
        {BillMarkEnum::INTEGRAL_EXCHANGE, "INTEGRAL_EXCHANGE"},
        {BillMarkEnum::RECHARGE_GIFTS, "RECHARGE_GIFTS"},
    }};
};

// The "type" of the back end's save result.
enum class BillSaveResultType { SUCCESS, ERROR, CONFIRM, INIOVER, PERIOD_OVER_ONE_YEAR, NUMBER_RESPRET };
template <>
struct EnumTexts<BillSaveResultType> {
    static constexpr std::array<std::pair<BillSaveResultType, std::string_view>, 6> table{{
        {BillSaveResultType::SUCCESS, "SUCCESS"},
        {BillSaveResultType::ERROR, "ERROR"},
        {BillSaveResultType::CONFIRM, "CONFIRM"},
        {BillSaveResultType::INIOVER, "INIOVER"},
        {BillSaveResultType::PERIOD_OVER_ONE_YEAR, "PERIOD_OVER_ONE_YEAR"},
        {BillSaveResultType::NUMBER_RESPRET, "NUMBER_RESPRET"},
    }};
};

// The back end's preferential types. Never sent as text: an entry's "type" is
// the position plus 1.
enum class PreferentialType { Promotion, RightsCard, Coupon, Score, Manual, GiftTotal, EraseZero, VipPrice, BillPreferential };
template <>
struct EnumTexts<PreferentialType> {
    static constexpr std::array<std::pair<PreferentialType, std::string_view>, 9> table{{
        {PreferentialType::Promotion, "Promotion"},
        {PreferentialType::RightsCard, "RightsCard"},
        {PreferentialType::Coupon, "Coupon"},
        {PreferentialType::Score, "Score"},
        {PreferentialType::Manual, "Manual"},
        {PreferentialType::GiftTotal, "GiftTotal"},
        {PreferentialType::EraseZero, "EraseZero"},
        {PreferentialType::VipPrice, "VipPrice"},
        {PreferentialType::BillPreferential, "BillPreferential"},
    }};
};
constexpr int preferentialTypeNumber(PreferentialType type) { return position(type) + 1; }

// ---- used inside the till only ----

// Chooses the save call of a goods bill.
enum class PaySaveBillEnum { COMMON, SCANPAY, SCANREFUND };
template <>
struct EnumTexts<PaySaveBillEnum> {
    static constexpr std::array<std::pair<PaySaveBillEnum, std::string_view>, 3> table{{
        {PaySaveBillEnum::COMMON, "COMMON"},
        {PaySaveBillEnum::SCANPAY, "SCANPAY"},
        {PaySaveBillEnum::SCANREFUND, "SCANREFUND"},
    }};
};
// The back-end path of each save: plain save, save with a scan payment, save
// with a scan refund.
QString saveBillPath(PaySaveBillEnum mode);

// Which of the company's decimal places a rounded computation uses; the
// settings layer owns it (the system configuration maps it to its digits).
using BillDecimalType = settings::BillDecimalType;
template <>
struct EnumTexts<BillDecimalType> {
    static constexpr std::array<std::pair<BillDecimalType, std::string_view>, 4> table{{
        {BillDecimalType::QTY, "QTY"},
        {BillDecimalType::DISCOUNT, "DISCOUNT"},
        {BillDecimalType::PRICE, "PRICE"},
        {BillDecimalType::TOTAL, "TOTAL"},
    }};
};

// Which change the goods-line arithmetic recomputes after.
enum class CalculateType { QTY, DISCOUNT_PRICE, DISCOUNT, PREFERENTIAL_DISCOUNT, PREFERENTIAL_SHARE, giftTotal };
template <>
struct EnumTexts<CalculateType> {
    static constexpr std::array<std::pair<CalculateType, std::string_view>, 6> table{{
        {CalculateType::QTY, "QTY"},
        {CalculateType::DISCOUNT_PRICE, "DISCOUNT_PRICE"},
        {CalculateType::DISCOUNT, "DISCOUNT"},
        {CalculateType::PREFERENTIAL_DISCOUNT, "PREFERENTIAL_DISCOUNT"},
        {CalculateType::PREFERENTIAL_SHARE, "PREFERENTIAL_SHARE"},
        {CalculateType::giftTotal, "giftTotal"},
    }};
};

// Which value of a goods line was edited. The positions are fixed; the
// unusedN values hold positions the till never uses.
enum class PtypePopValueChangeType {
    Gift = 0,
    Qty = 1,
    PRICE = 2,
    unused3 = 3,
    DISCOUNT = 4,
    DISCOUNT_TAXED_PRICE = 5,
    unused6 = 6,
    PREFERENTIAL_SHARE = 7,
    unused8 = 8,
    unused9 = 9,
    DISCOUNT_PRICE = 10,
    unused11 = 11,
    giftTotal = 12,
};
template <>
struct EnumTexts<PtypePopValueChangeType> {
    static constexpr std::array<std::pair<PtypePopValueChangeType, std::string_view>, 13> table{{
        {PtypePopValueChangeType::Gift, "Gift"},
        {PtypePopValueChangeType::Qty, "Qty"},
        {PtypePopValueChangeType::PRICE, "PRICE"},
        {PtypePopValueChangeType::unused3, "unused3"},
        {PtypePopValueChangeType::DISCOUNT, "DISCOUNT"},
        {PtypePopValueChangeType::DISCOUNT_TAXED_PRICE, "DISCOUNT_TAXED_PRICE"},
        {PtypePopValueChangeType::unused6, "unused6"},
        {PtypePopValueChangeType::PREFERENTIAL_SHARE, "PREFERENTIAL_SHARE"},
        {PtypePopValueChangeType::unused8, "unused8"},
        {PtypePopValueChangeType::unused9, "unused9"},
        {PtypePopValueChangeType::DISCOUNT_PRICE, "DISCOUNT_PRICE"},
        {PtypePopValueChangeType::unused11, "unused11"},
        {PtypePopValueChangeType::giftTotal, "giftTotal"},
    }};
};

// Coupon kinds of a member's cards; positions 2, 3, 4 are the back end's card
// type numbers of these kinds. Positions 0 and 1 are not used by the till.
enum class CardType { unused0 = 0, unused1 = 1, amountCoupon = 2, discountCoupon = 3, giftCoupon = 4 };
template <>
struct EnumTexts<CardType> {
    static constexpr std::array<std::pair<CardType, std::string_view>, 5> table{{
        {CardType::unused0, "unused0"},
        {CardType::unused1, "unused1"},
        {CardType::amountCoupon, "amountCoupon"},
        {CardType::discountCoupon, "discountCoupon"},
        {CardType::giftCoupon, "giftCoupon"},
    }};
};
// The card kind of the back end's card type number (2, 3, 4); nullopt otherwise.
std::optional<CardType> cardTypeOfNumber(long long number);
// The kind recognised from its Chinese kind name: "代金券", "折扣券",
// "提货券" or "礼品券"; nullopt for any other name.
std::optional<CardType> cardTypeOfKindName(const QString& name);

// Whether a promotion's gift is the bought goods or goods the promotion names;
// its number in a promotion rule's "type" is the position.
enum class PromotionGiftScope { sameGoods, specifiedGoods };
template <>
struct EnumTexts<PromotionGiftScope> {
    static constexpr std::array<std::pair<PromotionGiftScope, std::string_view>, 2> table{{
        {PromotionGiftScope::sameGoods, "sameGoods"},
        {PromotionGiftScope::specifiedGoods, "specifiedGoods"},
    }};
};
constexpr int promotionGiftScopeRuleType(PromotionGiftScope scope) { return position(scope); }

} // namespace model
