/*
 * Reads and writes a promotion gift record through one field table, except that fromMap fills the
 * count by hand after the table has filled the other fields, since two keys can supply it.
 */
#include "model/goodsbill/PromotionGiftRecord.h"

#include "core/Fields.h"

namespace model {

using core::Json;
namespace f = core::fields;

namespace {

constexpr char kGiftMaxQty[] = "giftMaxQty";
constexpr char kGiftCount[] = "giftCount";

const auto& giftFields()
{
    using G = PromotionGiftRecord;
    // The count is read by fromMap: "giftCount" first, "giftMaxQty" only
    // without it.
    static const auto table = f::table(f::field("promotionId", &G::promotionId).orElse(QString()),
                                       f::field("promotionType", &G::promotionType).orElse(-1),
                                       f::field("giftType", &G::giftType).orElse(-1),
                                       f::field(kGiftMaxQty, &G::giftCount).writeOnly());
    return table;
}

} // namespace

PromotionGiftRecord PromotionGiftRecord::fromMap(const Json& map)
{
    PromotionGiftRecord r = f::readNew<PromotionGiftRecord>(giftFields(), map, "promotion gift record");
    // Older replies name the count "giftMaxQty".
    const auto number = [&map](std::string_view key) -> std::optional<core::Decimal> {
        // A null value counts as absent, so "giftCount" null beside "giftMaxQty" 2 gives 2.
        const Json* v = core::find(map, key);
        if (!v || v->is_null())
            return std::nullopt;
        // A present value of the wrong kind is left to the codec, with the key for its message,
        // and does not lead to the other key.
        return f::Codec<core::Decimal>::read(*v, key, {});
    };
    // A present 0 is a count too and keeps "giftMaxQty" from being looked at.
    if (auto count = number(kGiftCount))
        r.giftCount = *count;
    else
        r.giftCount = number(kGiftMaxQty).value_or(core::Decimal(0));
    return r;
}

Json PromotionGiftRecord::toJson() const { return f::write(giftFields(), *this); }

} // namespace model
