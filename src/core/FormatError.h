#pragma once

#include <stdexcept>

namespace core {

// Raised where a helper is documented to reject a malformed text outright
// (MathUtil::stringToDouble, ColorUtil::stringColor) instead of reading it as 0.
class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

} // namespace core
