/*
 * Turns the member record's JSON into structs and most of the structs back into JSON. For each
 * type one table pairs JSON keys with member pointers, and both directions go through it: the
 * readers hand it to f::readNew, the writers to f::write. A new key therefore needs one new table
 * entry beside its field, and an entry marked readOnly or writeOnly serves a single direction. The
 * tables hold no values of their own. The one calculation here is the stored-value balance, worked
 * out on request from the fields already read.
 */
#include "member/VipRecord.h"

#include "core/Fields.h"

namespace member {

using core::Decimal;
using core::Json;
namespace f = core::fields;

namespace {

// In the writer's order; the reader takes the same keys plus "sex".
const auto& vipIdentityFields()
{
    using V = Vip;
    // A function-local static is built on the first call and lives until the program ends, so
    // returning a reference is sound and later reads and writes reuse the same table. The order of
    // the entries is the writer's order, so moving one is a change to the output as well.
    static const auto table = f::table(
        f::field("password", &V::password), f::field("id", &V::id), f::field("phone", &V::phone),
        f::field("name", &V::name), f::field("vipLevelId", &V::vipLevelId), f::field("startTime", &V::startTime),
        f::field("endTime", &V::endTime), f::field("growthValue", &V::growthValue),
        f::field("payMoneyCount", &V::payMoneyCount), f::field("payTimeCount", &V::payTimeCount),
        f::field("idCode", &V::idCode), f::field("birthday", &V::birthday), f::field("email", &V::email),
        f::field("sex", &V::sex).readOnly(), f::field("type", &V::type), f::field("tags", &V::tags),
        f::field("validDate", &V::validDate), f::field("address", &V::address),
        f::field("province", &V::province), f::field("city", &V::city), f::field("district", &V::district),
        f::field("street", &V::street), f::field("fullAddress", &V::fullAddress),
        f::field("expired", &V::expired));
    return table;
}

const auto& vipAssetFields()
{
    using A = VipAsserts;
    // The three money entries are read independently. A reply without "total" leaves that field
    // empty rather than filled with a sum; totalDecimal() supplies the sum when asked, and
    // toJson() does not call it.
    static const auto table = f::table(
        f::field("id", &A::id), f::field("vipId", &A::vipId), f::field("profileId", &A::profileId),
        f::field("createTime", &A::createTime), f::field("updateTime", &A::updateTime),
        f::field("deleted", &A::deleted), f::field("protectScore", &A::protectScore),
        f::field("availableScore", &A::availableScore), f::field("score", &A::score),
        f::field("chargeTotal", &A::chargeTotal), f::field("giftTotal", &A::giftTotal),
        f::field("total", &A::total));
    return table;
}

// In the writer's order (the reader takes vipLevel before vipType).
const auto& memberLevelFields()
{
    using L = Level;
    static const auto table = f::table(f::field("levelName", &L::levelName), f::field("levelId", &L::levelId),
                                       f::field("vipType", &L::vipType), f::field("vipLevel", &L::vipLevel));
    return table;
}

const auto& heldCardFields()
{
    using C = CardDto;
    // One member stands here twice, each time for one direction. A fullName of "A" is written as
    // "otypeName": "A"; reading that output back leaves fullName empty, because "otypeName" is not
    // a key the reader takes.
    static const auto table = f::table(
        f::field("id", &C::id), f::field("cardNo", &C::cardNo), f::field("writeOffState", &C::writeOffState),
        f::field("vipId", &C::vipId), f::field("comment", &C::comment),
        f::field("cardTemplateId", &C::cardTemplateId), f::field("rangeType", &C::rangeType),
        f::field("vipName", &C::vipName), f::field("vipPhone", &C::vipPhone),
        f::field("fullName", &C::fullName).readOnly(), f::field("otypeName", &C::fullName).writeOnly(),
        f::field("cardName", &C::cardName), f::field("cardType", &C::cardType),
        f::field("expiryDay", &C::expiryDay), f::field("miniCostType", &C::miniCostType),
        f::field("minConstValue", &C::minConstValue), f::field("createTime", &C::createTime));
    return table;
}

const auto& memberStoreFields()
{
    static const auto table =
        f::table(f::field("otypeId", &Otype::otypeId), f::field("otypeName", &Otype::otypeName));
    return table;
}

const auto& consumeFields()
{
    using D = VipConsumeDTO;
    // The keys "payMoneyCount" and "payTimeCount" also stand in the identity table. The two pairs
    // fill separate fields, and nothing here compares them or copies one to the other.
    static const auto table = f::table(
        f::field("id", &D::id), f::field("vipId", &D::vipId), f::field("payMoneyCount", &D::payMoneyCount),
        f::field("payTimeCount", &D::payTimeCount), f::field("payScoreCount", &D::payScoreCount),
        f::field("rechargeNum", &D::rechargeNum), f::field("accumulateScoreNum", &D::accumulateScoreNum),
        f::field("storedPayCount", &D::storedPayCount), f::field("lastPayTime", &D::lastPayTime));
    return table;
}

// A reply may carry the cards of the member's level; the record has no such
// field, so they are read (a wrong type still fails) and dropped.
void dropLevelCards(const Json* value, VipWithLevelAssertsRightsCardDTO&)
{
    // An absent list and an explicit null count the same: there is nothing to check. This must
    // come first, since the following lines dereference the pointer.
    if (!value || value->is_null())
        return;
    if (!value->is_array())
        core::strict::typeError("levelCardList", "array", *value);
    // Each element goes through the same table as the cards that are kept, so one malformed card
    // fails the read although no card is stored. An empty array passes.
    for (const Json& card : *value)
        (void)CardDto::fromJson(card);
}

const auto& memberRecordFields()
{
    using M = VipWithLevelAssertsRightsCardDTO;
    // This table serves reading only, as the class has no toJson(). The custom entry has no member
    // pointer to store into, so it names the record type explicitly and passes nullptr in place of
    // a writer.
    static const auto table = f::table(
        f::field("vip", &M::vip), f::field("ssVipAsserts", &M::ssVipAsserts), f::field("level", &M::level),
        f::field("rightCardList", &M::rightCardList), f::field("otypeList", &M::otypeList),
        f::field("cardList", &M::cardList), f::custom<M>("levelCardList", &dropLevelCards, nullptr),
        f::field("tagList", &M::tagList), f::field("consume", &M::consume));
    return table;
}

} // namespace

Vip Vip::fromJson(const Json& map) { return f::readNew<Vip>(vipIdentityFields(), map, "vip"); }
Json Vip::toJson() const { return f::write(vipIdentityFields(), *this); }

VipAsserts VipAsserts::fromJson(const Json& map) { return f::readNew<VipAsserts>(vipAssetFields(), map, "ssVipAsserts"); }
Json VipAsserts::toJson() const { return f::write(vipAssetFields(), *this); }

Decimal VipAsserts::totalDecimal() const
{
    // Tests whether a total was sent, not whether it is nonzero: a total of 0 beside a chargeTotal
    // of 100 gives 0.
    if (total)
        return *total;
    // With 100 paid in, 20 given and no total, the result is 120; with all three empty it is 0.
    // The sum is made in Decimal, so rounding to a double happens only afterwards, in
    // totalMoney().
    return chargeTotal.value_or(Decimal(0)) + giftTotal.value_or(Decimal(0));
}

Level Level::fromJson(const Json& map) { return f::readNew<Level>(memberLevelFields(), map, "level"); }
Json Level::toJson() const { return f::write(memberLevelFields(), *this); }

CardDto CardDto::fromJson(const Json& map) { return f::readNew<CardDto>(heldCardFields(), map, "card"); }
Json CardDto::toJson() const { return f::write(heldCardFields(), *this); }

Otype Otype::fromJson(const Json& map) { return f::readNew<Otype>(memberStoreFields(), map, "store"); }
Json Otype::toJson() const { return f::write(memberStoreFields(), *this); }

VipConsumeDTO VipConsumeDTO::fromMap(const Json& map)
{
    return f::readNew<VipConsumeDTO>(consumeFields(), map, "consume");
}
Json VipConsumeDTO::toJson() const { return f::write(consumeFields(), *this); }

VipWithLevelAssertsRightsCardDTO VipWithLevelAssertsRightsCardDTO::fromJson(const Json& map)
{
    return f::readNew<VipWithLevelAssertsRightsCardDTO>(memberRecordFields(), map, "member");
}

} // namespace member
