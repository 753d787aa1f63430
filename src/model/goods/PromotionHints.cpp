/*
 * Converts a hint row to and from JSON through one table that both directions share, so the two
 * cannot drift apart in their keys.
 */
#include "model/goods/PromotionHints.h"

#include "core/Fields.h"

namespace model {

namespace f = core::fields;

namespace {

const auto& hintFields()
{
    using H = PromotionHints;
    // Every entry is required, so a new key added the same way makes maps without it unreadable.
    static const auto table = f::table(
        f::field("promotionId", &H::promotionId).required(), f::field("promotionType", &H::promotionType).required(),
        f::field("typeName", &H::typeName).required(), f::field("hints", &H::hints).required(),
        f::field("showDetail", &H::showDetail).required());
    return table;
}

} // namespace

PromotionHints PromotionHints::fromMap(const core::Json& map)
{
    return f::readNew<PromotionHints>(hintFields(), map, "promotionHints item");
}

core::Json PromotionHints::toJson() const { return f::write(hintFields(), *this); }

} // namespace model
