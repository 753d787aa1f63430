/*
 * Builds a fresh preferential entry and stores it under its kind, so that nothing of an earlier
 * entry for that kind carries over.
 */
#include "model/goodsbill/PreferentialHelper.h"

namespace model {

PreferentialDto& PreferentialHelper::file(PreferentialMap& map, Preferential kind, const core::Decimal& total,
                                          const std::optional<QString>& typeId)
{
    PreferentialDto entry; // typeId "0", discount 1.0, value 0.0
    entry.type = preferentialTypeNumber(kind);
    entry.total = total;
    if (typeId)
        entry.typeId = *typeId;
    map.set(kind, std::move(entry));
    // Looked up again because entry has been moved from.
    return *map.find(kind);
}

} // namespace model
