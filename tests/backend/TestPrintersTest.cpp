// A failed expectation on texts shows the texts, not the bytes of Qt's
// objects.
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(TestPrintersTest, TextsPrintQuotedAsTheyRead)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("会员 A")), "\"会员 A\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{QStringLiteral("取消"), QString()}), "{ \"取消\", \"\" }");
    EXPECT_EQ(::testing::PrintToString(QStringList{}), "{}");
}
