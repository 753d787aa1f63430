#pragma once

// What the till sent to one path of the simulator, read so that a request
// that never came fails the test at the caller's line: an empty request
// (no body, its JSON a discarded value) stands in, never a read past the
// end of the list that would end the whole test program.

#include "backendsim/Simulator.h"

#include <gtest/gtest.h>

#include <source_location>
#include <string>

namespace testsupport {

// Request `index` (0: the first) of those sent to `path`.
inline backendsim::RecordedRequest requestTo(const backendsim::Simulator& sim, const std::string& path,
                                             std::size_t index,
                                             std::source_location where = std::source_location::current())
{
    const auto sent = sim.requestsTo(path);
    if (index < sent.size())
        return sent[index];
    ADD_FAILURE_AT(where.file_name(), int(where.line()))
        << "no request " << index << " to " << path << " (" << sent.size() << " sent)";
    return {};
}

// The last request sent to `path`.
inline backendsim::RecordedRequest lastRequestTo(const backendsim::Simulator& sim, const std::string& path,
                                                 std::source_location where = std::source_location::current())
{
    const auto sent = sim.requestsTo(path);
    if (!sent.empty())
        return sent.back();
    ADD_FAILURE_AT(where.file_name(), int(where.line())) << "no request to " << path;
    return {};
}

} // namespace testsupport
