/*
 * Turns the settings of a print job into JSON and back through one field table, so both directions
 * use the same four keys.
 */
#include "devices/PrintConfigDto.h"

#include "core/Fields.h"

namespace devices {

namespace {

// The table is built at the first call; a new member must be listed here to be written or read.
const auto& printConfigFields()
{
    namespace f = core::fields;
    using C = PrintConfigDto;
    static const auto table = f::table(f::field("address", &C::address).lenient(),
                                       f::field("pageSize", &C::pageSize).lenient(),
                                       f::field("isPagerCut", &C::isPagerCut).lenient(),
                                       f::field("printCount", &C::printCount).lenient());
    return table;
}

} // namespace

core::Json PrintConfigDto::toJson() const
{
    return core::fields::write(printConfigFields(), *this);
}

PrintConfigDto PrintConfigDto::fromMap(const core::Json& map)
{
    return core::fields::readNew<PrintConfigDto>(printConfigFields(), map, "print config");
}

} // namespace devices
