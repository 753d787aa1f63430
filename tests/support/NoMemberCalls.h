#pragma once

// A sale business's member calls for tests of a sale without a member: no
// cards found, and no member on a reload. For the test programs that link
// the sale library.

#include "sale/SaleBusiness.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace testsupport {

inline sale::MemberSource noMemberCalls()
{
    sale::MemberSource s;
    s.cards = [](QObject*, QString) -> QCoro::Task<backend::Result<std::optional<sale::Cards>>> {
        co_return std::optional<sale::Cards>(sale::Cards{});
    };
    s.reload = [](QObject*, QString) -> QCoro::Task<backend::Result<std::optional<sale::Member>>> {
        co_return std::optional<sale::Member>();
    };
    return s;
}

} // namespace testsupport
