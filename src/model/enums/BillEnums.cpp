/*
 * Translates the bill enumerations to and from the back end's numbers, wire texts and save paths.
 * An incoming number is first matched to an enumerator and then spelt by wireText, so the spelling
 * comes from the EnumTexts tables. Most lookups answer a miss with nullopt and leave the decision
 * to the caller, while saveModelOf settles on a value itself.
 */
#include "model/enums/BillEnums.h"

namespace model {

std::optional<int> billTypeCode(BillType type)
{
    for (const auto& [t, code] : kBillTypeCodes)
        if (t == type)
            return code;
    return std::nullopt;
}

std::optional<QString> billTypeTextOfCode(long long code)
{
    for (const auto& [t, c] : kBillTypeCodes)
        if (c == code)
            return wireText(t);
    return std::nullopt;
}

std::optional<int> billBusinessTypeCode(BillBusinessType type)
{
    // The two directions are not symmetric: 300 is read as GoodsTrans below, but GoodsTrans gives
    // no number here.
    if (type == BillBusinessType::SaleNormal)
        return 201;
    return std::nullopt;
}

std::optional<QString> billBusinessTypeTextOfCode(long long code)
{
    if (code == 201)
        return wireText(BillBusinessType::SaleNormal);
    if (code == 300)
        return wireText(BillBusinessType::GoodsTrans);
    return std::nullopt;
}

int orderBillModelCode(OrderBillModel) { return 6; }

SaveModel saveModelOf(const std::optional<QString>& text)
{
    // A missing text is looked up as an empty one, which matches no entry. The match is
    // case-sensitive, so "save_modify" also ends as SAVE_NEW.
    return fromWire<SaveModel>(text.value_or(QString())).value_or(SaveModel::SAVE_NEW);
}

QString saveBillPath(PaySaveBillEnum mode)
{
    switch (mode) {
    case PaySaveBillEnum::COMMON:
        return QStringLiteral("shopsale/bill/submitGoodsBill");
    case PaySaveBillEnum::SCANPAY:
        return QStringLiteral("shopsale/bill/payOrderAndSaveBill");
    case PaySaveBillEnum::SCANREFUND:
        return QStringLiteral("shopsale/bill/payRefundAndSaveBill");
    }
    return QString();
}

std::optional<CardType> cardTypeOfNumber(long long number)
{
    // A plain cast would also let 0 and 1 through, as the unused kinds.
    switch (number) {
    case 2:
        return CardType::amountCoupon;
    case 3:
        return CardType::discountCoupon;
    case 4:
        return CardType::giftCoupon;
    default:
        return std::nullopt;
    }
}

std::optional<CardType> cardTypeOfKindName(const QString& name)
{
    if (name == QStringLiteral("代金券"))
        return CardType::amountCoupon;
    if (name == QStringLiteral("折扣券"))
        return CardType::discountCoupon;
    if (name == QStringLiteral("提货券") || name == QStringLiteral("礼品券"))
        return CardType::giftCoupon;
    return std::nullopt;
}

} // namespace model
