#pragma once

#include "core/Decimal.h"
#include "model/bill/PreferentialDto.h"
#include "model/enums/Preferential.h"

#include <QString>
#include <optional>

namespace model {

// Makes one preferential entry and files it under its kind in the map of a
// goods line or a goods bill (anything with a `preferentialHelp` map). An
// entry already filed under that kind is replaced in its place.
class PreferentialHelper {
public:
    // The entry as filed; stays valid until the map changes.
    static PreferentialDto& file(PreferentialMap& map, Preferential kind, const core::Decimal& total,
                                 const std::optional<QString>& typeId = std::nullopt);

    template <typename Line>
    static PreferentialDto& setGoodsPreferential(Line& line, Preferential kind, const core::Decimal& total,
                                                 const std::optional<QString>& typeId = std::nullopt)
    {
        return file(line.preferentialHelp, kind, total, typeId);
    }

    template <typename Bill>
    static PreferentialDto& setBillPreferential(Bill& bill, Preferential kind, const core::Decimal& total,
                                                const std::optional<QString>& typeId = std::nullopt)
    {
        return file(bill.preferentialHelp, kind, total, typeId);
    }
};

} // namespace model
