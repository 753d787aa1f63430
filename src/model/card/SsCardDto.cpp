/*
 * Reads and writes a member's cards and answers what a card is worth. A card holds rights, a right
 * holds details, and a detail holds goods rows; each level has its own field table, used for both
 * directions. The questions go down the same path: cardLimit and discountValue look only at the
 * first detail, while discountRight tries the rights in order. An absent kind, scope or amount
 * falls back to a neutral answer (empty text, no goods, discount 1) instead of failing.
 */
#include "model/card/SsCardDto.h"

#include "core/Fields.h"

namespace model::card {

using core::Decimal;
using core::Json;
namespace f = core::fields;

namespace {

const auto& cardDetailFields()
{
    using D = DetailListBean;
    // valueCondition is the one field here with a default: without the key it becomes 0, a
    // threshold that every bill reaches. valueDetail stays optional so that its readers choose the
    // fallback themselves: 1 as a discount rate, 0 in the limit text.
    static const auto table = f::table(
        f::field("id", &D::id), f::field("createTime", &D::createTime), f::field("updateTime", &D::updateTime),
        f::field("deleted", &D::deleted), f::field("stoped", &D::stoped), f::field("equityValueId", &D::equityValueId),
        f::field("valueCondition", &D::valueCondition).orElse(Decimal(0)), f::field("valueDetail", &D::valueDetail),
        f::field("priority", &D::priority), f::field("profileId", &D::profileId),
        f::field("miniCostType", &D::miniCostType), f::field("ptypeRang", &D::ptypeRang),
        f::field("ptypeList", &D::ptypeList));
    return table;
}

const auto& rightFields()
{
    using M = MemberEquityValuesBean;
    static const auto table = f::table(
        f::field("id", &M::id), f::field("valueType", &M::valueType), f::field("fullName", &M::fullName),
        f::field("rightsDesc", &M::rightsDesc), f::field("codes", &M::codes), f::field("profileId", &M::profileId),
        f::field("deleted", &M::deleted), f::field("createTime", &M::createTime),
        f::field("updateTime", &M::updateTime), f::field("stoped", &M::stoped),
        f::field("cardTemplateId", &M::cardTemplateId), f::field("cardDeleted", &M::cardDeleted),
        f::field("check", &M::check), f::field("detailList", &M::detailList));
    return table;
}

const auto& instanceFields()
{
    using C = CardDetailsBean;
    // Only the instance id is required, since a used coupon is sent by it.
    static const auto table = f::table(
        f::field("id", &C::id).required(), f::field("profileId", &C::profileId), f::field("vipId", &C::vipId),
        f::field("cardTemplateId", &C::cardTemplateId), f::field("cardId", &C::cardId),
        f::field("equityValueId", &C::equityValueId), f::field("memo", &C::memo),
        f::field("userCount", &C::userCount), f::field("count", &C::count));
    return table;
}

const auto& cardFields()
{
    using S = SsCardDto;
    static const auto table = f::table(
        f::field("id", &S::id), f::field("cardTemplateId", &S::cardTemplateId), f::field("fullname", &S::fullname),
        f::field("cardType", &S::cardType), f::field("cardNo", &S::cardNo), f::field("expiryDay", &S::expiryDay),
        f::field("createTime", &S::createTime), f::field("memberEquityValues", &S::memberEquityValues),
        f::field("cardDetails", &S::cardDetails), f::field("equityStr", &S::equityStr),
        f::field("expiryStr", &S::expiryStr), f::field("expiryDayStr", &S::expiryDayStr),
        f::field("validType", &S::validType), f::field("validValue", &S::validValue));
    return table;
}

} // namespace

// ---- DetailListBean ----

DetailListBean DetailListBean::fromMap(const Json& map)
{
    // Null fails here, while a right and a card accept it (the extra true in their reads).
    return f::readNew<DetailListBean>(cardDetailFields(), map, "right detail");
}

Json DetailListBean::toJson() const { return f::write(cardDetailFields(), *this); }

// Decides by the scope first and searches the rows only for scopes 1 and 3. With an empty
// ptypeList, scope 1 covers nothing and scope 3 covers everything.
bool DetailListBean::covers(const QString& ptypeId, const QString& skuId, const QString& unitId) const
{
    // A lambda, so the search is not run for scopes that do not need it. All three ids must agree:
    // the same SKU in another unit is a different line and does not match.
    const auto listed = [&] {
        for (const PtypeListBean& row : ptypeList)
            if (row.ptypeId == ptypeId && row.skuId == skuId && row.unitId == unitId)
                return true;
        return false;
    };
    // A missing scope becomes -1, which no case uses, so it ends in the default and covers no
    // goods.
    switch (ptypeRang.value_or(-1)) {
    case 0: return true;
    case 1: return listed();
    case 3: return !listed();
    default: return false;
    }
}

// ---- MemberEquityValuesBean ----

MemberEquityValuesBean MemberEquityValuesBean::fromMap(const Json& map)
{
    return f::readNew<MemberEquityValuesBean>(rightFields(), map, "card right", true);
}

Json MemberEquityValuesBean::toJson() const { return f::write(rightFields(), *this); }

// Gives 1, meaning no reduction, wherever there is no rate to apply, so discountRight can compare
// the result without checking the right's kind.
Decimal MemberEquityValuesBean::discountValue() const
{
    // A right without a valueType also differs from "discount" and gives 1. The test for an empty
    // list must come before front() below, which is undefined on an empty vector.
    if (valueType != QStringLiteral("discount") || detailList.empty())
        return Decimal(1);
    return detailList.front().valueDetail.value_or(Decimal(1));
}

// ---- CardDetailsBean ----

CardDetailsBean CardDetailsBean::fromMap(const Json& map)
{
    return f::readNew<CardDetailsBean>(instanceFields(), map, "card detail");
}

Json CardDetailsBean::toJson() const { return f::write(instanceFields(), *this); }

// ---- SsCardDto ----

SsCardDto SsCardDto::fromMap(const Json& map) { return f::readNew<SsCardDto>(cardFields(), map, "card", true); }

Json SsCardDto::toJson() const { return f::write(cardFields(), *this); }

// Keeps the order of the reply. One card that cannot be read throws and discards the whole list; a
// null element becomes an empty card, because fromMap accepts null.
std::vector<SsCardDto> SsCardDto::listFromJson(const Json& list)
{
    std::vector<SsCardDto> out;
    if (list.is_null())
        return out;
    // Null has already been answered with an empty list, so only a value of another type, such as
    // an object, gets here.
    if (!list.is_array())
        throw core::JsonReadError("card list: expected array, got " + std::string(list.type_name()));
    for (const Json& item : list)
        out.push_back(fromMap(item));
    return out;
}

QString SsCardDto::cardLimit() const
{
    // Both levels are tested, left to right, before the two front() calls below rely on them.
    if (memberEquityValues.empty() || memberEquityValues.front().detailList.empty())
        return QString();
    const DetailListBean& d = memberEquityValues.front().detailList.front();
    const Decimal detail = d.valueDetail.value_or(Decimal(0));
    // A card without a kind takes -1 and so falls to the empty text.
    switch (cardType.value_or(-1)) {
    case 2:
        return QStringLiteral("满%1元减%2元").arg(d.valueCondition.toQString(), detail.toQString());
    case 3:
        // The rate is stored as a fraction but shown in tenths: a condition of 100 and a rate of
        // 0.85 give 0.85 * 10 = 8.5, so the text reads "满100元打8.5折".
        return QStringLiteral("满%1元打%2折").arg(d.valueCondition.toQString(), (detail * Decimal(10)).toQString());
    case 4:
        return QStringLiteral("可提货%1件").arg(detail.toQString());
    default:
        return QString();
    }
}

// The pointer refers into this card's own memberEquityValues: it must not outlive the card or a
// change to that list. Null means no right lowers the price.
const MemberEquityValuesBean* SsCardDto::discountRight() const
{
    // The comparison is strict, so rights of other kinds and discount rights without a rate, all
    // giving 1, are passed over.
    for (const MemberEquityValuesBean& m : memberEquityValues)
        if (m.discountValue() < Decimal(1))
            return &m;
    return nullptr;
}

} // namespace model::card
