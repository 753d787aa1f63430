/*
 * Keeps the slot list in a function-local static, so that registrations running during static
 * initialisation of other source files find it constructed.
 */
#include "core/Seams.h"

namespace core {

namespace {

std::vector<SeamSlot>& registeredSeams()
{
    static std::vector<SeamSlot> registered;
    return registered;
}

} // namespace

const std::vector<SeamSlot>& seamSlots() { return registeredSeams(); }

bool registerSeam(QString name, std::function<bool()> isFilled, std::function<void()> clear)
{
    registeredSeams().push_back({std::move(name), std::move(isFilled), std::move(clear)});
    return true;
}

} // namespace core
