#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace core {

// The printed form of numbers that records and texts of the till rely on:
// a whole double prints "3.0", other doubles their shortest round-trip
// digits, with exponent forms below 1e-6 and from 1e21 on ("1e-7",
// "1.5e+21"); integers print their digits.
struct NumberText {
    static std::string ofDouble(double d);
    static std::string ofInt(long long v);
    static QString qOfDouble(double d) { return QString::fromStdString(ofDouble(d)); }
};

} // namespace core
