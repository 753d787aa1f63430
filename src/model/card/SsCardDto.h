#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/card/PtypeListBean.h"

#include <QString>
#include <optional>
#include <vector>

// The cards of a member: rights cards and coupons, their rights, the rights'
// details with the goods they concern, and the member's instances of a card.
// (Not to be mixed up with the stock error line model::operation::DetailListBean.)
namespace model::card {

// One detail of a card's right.
class DetailListBean {
public:
    std::optional<QString> id;
    core::Json createTime, updateTime, deleted, stoped, equityValueId; // as they came
    core::Decimal valueCondition;               // the amount the bill must reach; 0 when not sent
    std::optional<core::Decimal> valueDetail;   // amount off, discount rate (a fraction of 1) or gift pieces
    core::Json priority, profileId;             // as they came
    std::optional<long long> miniCostType;
    // Goods scope: 0 every goods, 1 the goods of ptypeList, 3 every goods but
    // those; any other value or none: no goods.
    std::optional<long long> ptypeRang;
    std::vector<PtypeListBean> ptypeList;

    // A map (null fails).
    static DetailListBean fromMap(const core::Json& map);
    core::Json toJson() const; // 13 keys

    // Whether a goods line with these ids is in the detail's goods scope (a
    // row matches when goods, SKU and unit ids are all equal).
    bool covers(const QString& ptypeId, const QString& skuId, const QString& unitId) const;
};

// One right of a card.
class MemberEquityValuesBean {
public:
    std::optional<QString> id;
    std::optional<QString> valueType; // "discount": a discount right
    std::optional<QString> fullName;
    std::optional<QString> rightsDesc;
    core::Json codes, profileId; // as they came
    std::optional<long long> deleted;
    core::Json createTime, updateTime, stoped, cardTemplateId, cardDeleted; // as they came
    std::optional<bool> check;
    std::vector<DetailListBean> detailList;

    // Null gives an empty right.
    static MemberEquityValuesBean fromMap(const core::Json& map);
    core::Json toJson() const; // 14 keys

    // The discount of a discount right: its first detail's valueDetail (1
    // when that is none); 1 for any other right or one without details.
    core::Decimal discountValue() const;
};

// A member's own instance of a card.
class CardDetailsBean {
public:
    QString id; // required: the instance id a bill sends for a used coupon
    std::optional<QString> profileId, vipId, cardTemplateId, cardId, equityValueId, memo;
    std::optional<long long> userCount;
    std::optional<long long> count;

    // A map (null fails) holding "id".
    static CardDetailsBean fromMap(const core::Json& map);
    core::Json toJson() const; // 9 keys
};

// One card of a member.
class SsCardDto {
public:
    std::optional<QString> id;
    std::optional<QString> cardTemplateId;
    std::optional<QString> fullname;
    // 2 money coupon, 3 discount coupon, 4 gift coupon; rights cards are
    // asked for with the kinds 0 and 1.
    std::optional<long long> cardType;
    std::optional<QString> cardNo;
    std::optional<QString> expiryDay;
    std::optional<QString> createTime;
    std::vector<MemberEquityValuesBean> memberEquityValues;
    std::vector<CardDetailsBean> cardDetails;
    core::Json equityStr, expiryStr, expiryDayStr; // display texts, as they came
    std::optional<long long> validType;
    std::optional<QString> validValue;

    // Null gives a card with two empty lists.
    static SsCardDto fromMap(const core::Json& map);
    core::Json toJson() const; // 14 keys

    // A reply list of cards (null gives an empty list).
    static std::vector<SsCardDto> listFromJson(const core::Json& list);

    // The coupon's limit text from the first detail of its first right:
    // "满100元减10元", "满100元打8.5折", "可提货2件"; empty for other kinds
    // and for a card without rights or details. Numbers print without
    // needless zeros; the discount is computed exactly (0.7 gives 7).
    QString cardLimit() const;

    // The card's discount right: its first right whose discount is below 1.
    const MemberEquityValuesBean* discountRight() const;
};

} // namespace model::card

namespace model {
using card::CardDetailsBean;
using card::MemberEquityValuesBean;
using card::SsCardDto;
} // namespace model
