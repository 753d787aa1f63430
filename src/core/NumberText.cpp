/*
 * Prints numbers the same way in every locale. ofDouble settles NaN, infinities and zeros first,
 * then takes the shortest digits and the exponent from to_chars and places the decimal point
 * itself.
 */
#include "core/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace core {

std::string NumberText::ofDouble(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    // -0.0 == 0 holds as well, so only signbit tells the two zeros apart.
    if (d == 0)
        return std::signbit(d) ? "-0.0" : "0.0";
    // Shortest round-trip digits in scientific form: d.ddde±x
    std::array<char, 64> buf{};
    // The longest such form of a double has 24 characters, so the buffer cannot run out.
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::scientific);
    (void)ec;
    std::string sci(buf.data(), end);
    const bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    const size_t ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits.push_back(c);
    // value = 0.digits * 10^(exponent + 1)
    const int pointPos = exponent + 1; // digits before the point
    std::string out;
    if (exponent < -6 || exponent >= 21) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.'; // piece by piece: GCC 12 warns wrongly (-Wrestrict) on "." + string at -O2
            out += digits.substr(1);
        }
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    } else if (pointPos <= 0) {
        // 0.00125 has digits 125 and pointPos -2: two zeros go in after the point.
        out = "0." + std::string(static_cast<size_t>(-pointPos), '0') + digits;
    } else if (pointPos >= static_cast<int>(digits.size())) {
        // 1200 has digits 12 and pointPos 4: two zeros fill up to the point, giving "1200.0".
        out = digits + std::string(static_cast<size_t>(pointPos) - digits.size(), '0') + ".0";
    } else {
        out = digits.substr(0, static_cast<size_t>(pointPos)) + "." + digits.substr(static_cast<size_t>(pointPos));
    }
    return negative ? "-" + out : out;
}

std::string NumberText::ofInt(long long v)
{
    return std::to_string(v);
}

} // namespace core
