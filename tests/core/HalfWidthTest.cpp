/*
 * Checks that full-width characters, as an input method may type them, become their ASCII forms,
 * and that typed numbers also accept a comma as the decimal point.
 */
#include "core/HalfWidth.h"

#include <gtest/gtest.h>

TEST(HalfWidth, FullWidthFormsReadAsTheCharactersTheyStandFor)
{
    struct Case {
        const char* typed;
        const char* halfWidth;
        // The full-width "１，５" becomes "1,5" and then "1.5"; text that is no number, such as
        // "P001", is only made half-width.
        const char* number;
    } cases[] = {
        {"１２", "12", "12"},
        {"６９０００００００００２８", "6900000000028", "6900000000028"},
        {"１２．５", "12.5", "12.5"},
        {"Ｐ００１", "P001", "P001"},
        {"１，５", "1,5", "1.5"},
        {"1,5", "1,5", "1.5"},
        {"１　２", "1 2", "1 2"},
        {"可乐５００ml", "可乐500ml", "可乐500ml"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(core::toHalfWidth(QString::fromUtf8(c.typed)), QString::fromUtf8(c.halfWidth));
        EXPECT_EQ(core::typedNumber(QString::fromUtf8(c.typed)), QString::fromUtf8(c.number));
    }
    // Only the full-width block moves: its neighbours stay.
    EXPECT_EQ(core::toHalfWidth(QString(QChar(0xFF00)) + QChar(0xFF5F)), QString(QChar(0xFF00)) + QChar(0xFF5F));
}
