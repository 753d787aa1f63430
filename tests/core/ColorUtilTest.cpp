/*
 * Pins down how colour texts become QColor values and how colours are written back as ARGB hex,
 * including the core::widget form that also takes an opacity.
 */
#include "core/ColorUtil.h"
#include "core/FormatError.h"

#include <gtest/gtest.h>

using core::ColorUtil;

TEST(ColorUtil, ReadsEveryFormOfTheSameColourAsOpaque)
{
    const QColor expected = QColor::fromRgba(0xff2c68ffu);
    // An alpha byte after 0x, be it 00, 80 or ff, is dropped and the result stays opaque.
    for (const char* text : {"#2C68FF", "2C68FF", "0x2C68FF", "0xff2C68FF", "0x002c68ff", "0x802c68ff"})
        EXPECT_EQ(ColorUtil::stringColor(text), expected) << text;
    EXPECT_EQ(ColorUtil::stringColor("#333333"), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(ColorUtil::stringColor("16777215"), QColor(255, 255, 255)); // a decimal literal reads too
    EXPECT_EQ(ColorUtil::stringColor("#000000").alpha(), 255);
}

TEST(ColorUtil, RejectsTextsThatAreNoIntegerLiteral)
{
    // Eight digits are accepted after 0x but not after #.
    for (const char* bad : {"#FF2C68FF", "", "#", "red", "0xGG0000", "#12345", "0x", "0xffffffffffffffffff"})
        EXPECT_THROW(ColorUtil::stringColor(bad), core::FormatError) << bad;
}

TEST(ColorUtil, SecondFormSetsAlpha)
{
    using core::widget::ColorUtil;
    EXPECT_EQ(ColorUtil::stringColor("#2C68FF").alpha(), 255);
    // 0.5 of 255 is 127.5, which is cut to 127, not rounded up.
    EXPECT_EQ(ColorUtil::stringColor("#2C68FF", 0.5).alpha(), 127);
    EXPECT_EQ(ColorUtil::stringColor("#2C68FF", 0.0).alpha(), 0);
    EXPECT_EQ(ColorUtil::stringColor("#2C68FF", 0.5).rgb(), 0xff2c68ffu);
    EXPECT_EQ(ColorUtil::stringColor("0x002C68FF", 2.0).alpha(), 255); // out of range is held to 0..255
}

TEST(ColorUtil, WritesArgbWithoutLeadingZeros)
{
    EXPECT_EQ(ColorUtil::color2String(QColor(255, 0, 0)), "#ffff0000");
    // Alpha, red and green are all 00 and vanish as leading zeros, leaving the blue ff.
    EXPECT_EQ(ColorUtil::color2String(QColor(0, 0, 255, 0)), "#ff");
    EXPECT_EQ(ColorUtil::color2String(QColor(0, 0, 0, 0)), "#0");
    EXPECT_EQ(ColorUtil::color2String(ColorUtil::stringColor("#0A0B0C")), "#ff0a0b0c");
}
