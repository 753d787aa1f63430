/*
 * Checks the text helpers that decide what counts as empty, trim and compare texts, print numbers
 * in short form, draw random digits and find an enum value by its printed name. A missing text, a
 * blank one and the exact word null all count as empty, and equal treats them as the same. Several
 * cases also run against core::basic::StringUtil, which must agree. EnumHolder is a Q_OBJECT
 * declared in this source, so its moc output has to be included at the end.
 */
#include "core/Decimal.h"
#include "core/StringUtil.h"

#include <QObject>
#include <gtest/gtest.h>

using core::StringUtil;
using Text = std::optional<QString>;

TEST(StringUtil, EmptyAndZero)
{
    // Zero is recognised by its text, not its value: just 0 and 0E-8 match, while 0.0 and a
    // lower-case 0e-8 do not. The word null is matched before trimming, so a space in front of it
    // makes the text non-empty.
    struct Case {
        Text text;
        bool empty;
        bool zeroOrEmpty;
    } cases[] = {
        {std::nullopt, true, true}, {"", true, true}, {"   ", true, true}, {"\t\n", true, true},
        {"null", true, true}, {"NULL", false, false}, {" null", false, false}, {"0", false, true},
        {"0E-8", false, true}, {"0.0", false, false}, {"00", false, false}, {"0.00", false, false},
        {"0e-8", false, false}, {"a", false, false},
    };
    for (const auto& c : cases) {
        const std::string name = c.text.value_or("<none>").toStdString();
        EXPECT_EQ(StringUtil::isEmpty(c.text), c.empty) << name;
        // The negative forms must be exact opposites for each row, the missing text included.
        EXPECT_EQ(StringUtil::isNotEmpty(c.text), !c.empty) << name;
        EXPECT_EQ(StringUtil::isZeroOrEmpty(c.text), c.zeroOrEmpty) << name;
        EXPECT_EQ(StringUtil::isNotZeroOrEmpty(c.text), !c.zeroOrEmpty) << name;
        // The smaller class behaves the same.
        EXPECT_EQ(core::basic::StringUtil::isEmpty(c.text), c.empty) << name;
        EXPECT_EQ(core::basic::StringUtil::isZeroOrEmpty(c.text), c.zeroOrEmpty) << name;
    }
}

TEST(StringUtil, EqualComparesTrimmedTexts)
{
    EXPECT_TRUE(StringUtil::equal(std::nullopt, ""));
    EXPECT_TRUE(StringUtil::equal("null", "   "));
    EXPECT_TRUE(StringUtil::equal(" abc ", "abc"));
    EXPECT_TRUE(StringUtil::equal(std::nullopt, std::nullopt));
    EXPECT_FALSE(StringUtil::equal("abc", "ABC"));
    EXPECT_FALSE(StringUtil::equal("a", std::nullopt));
    EXPECT_TRUE(core::basic::StringUtil::equal(" x", "x "));
}

TEST(StringUtil, Trim)
{
    // Without a cut text, whitespace is trimmed. With one, only that text goes from the ends: "
    // -a- " cut by a dash stays whole because spaces shield the dashes, and "-- --" leaves the
    // single space. A longer cut text counts as a unit, so ab is taken off "abab x abab" twice at
    // each end.
    struct Case {
        Text text;
        Text cut;
        const char* expected;
    } cases[] = {
        {"  a b  ", std::nullopt, "a b"}, {"null", std::nullopt, ""}, {std::nullopt, "-", ""},
        {"--a--", "-", "a"}, {"ab", "ab", ""}, {"-null-", "-", "null"}, {"--null", "-", "null"}, {"nnull", "n", ""}, {"nullnullnull", "null", "nullnullnull"},
        {"-a", "-", "a"}, {"a-", "-", "a"}, {"abab x abab", "ab", " x "}, {"xyx", "y", "xyx"},
        {" -a- ", "-", " -a- "}, {"-a-", " ", "-a-"}, {"-- --", "-", " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtil::trim(c.text, c.cut), QString::fromUtf8(c.expected))
            << c.text.value_or("<none>").toStdString() << " / " << c.cut.value_or("<none>").toStdString();
    EXPECT_EQ(core::basic::StringUtil::trim("--a--", "-"), "a");
}

TEST(StringUtil, TrimLeftAndFixedForms)
{
    // Leading zeros go without regard to what remains: 000 becomes empty rather than 0, and 0.50
    // loses the zero before its point.
    EXPECT_EQ(StringUtil::trimLeft("000"), "");
    EXPECT_EQ(StringUtil::trimLeft("0.50"), ".50");
    EXPECT_EQ(StringUtil::trimLeft("007"), "7");
    EXPECT_EQ(StringUtil::trimLeft("null"), "");
    EXPECT_EQ(StringUtil::trimLeft(std::nullopt), "");

    // A double prints with the fewest digits that read back to the same value. Plain digits are
    // used at 1e20 but an exponent at 1e21 and 1e-7, and negative zero loses its sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {12.50, "12.5"}, {3.0, "3"}, {100, "100"}, {0.0, "0"}, {-0.0, "0"}, {-2.5, "-2.5"},
        {0.1 + 0.2, "0.30000000000000004"}, {1e-7, "1e-7"}, {1e21, "1e+21"}, {1e20, "100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtil::double2FixedString(c.value), c.text) << c.text;
    EXPECT_EQ(StringUtil::double2FixedString(100LL), "100");
    EXPECT_EQ(StringUtil::double2FixedString(core::Decimal::parseOr0("12.500")), "12.5");
    EXPECT_EQ(StringUtil::double2FixedString(core::Decimal::parseOr0("0.00")), "0");
}

TEST(StringUtil, BuildRandomGivesFourDigits)
{
    // The length check alone would pass for draws limited to 1000 to 9999; this flag shows that
    // smaller values occur and keep their zeros.
    bool sawLeadingZero = false;
    for (int i = 0; i < 2000; ++i) {
        const QString r = StringUtil::buildRandom();
        ASSERT_EQ(r.size(), 4) << r.toStdString();
        for (QChar c : r)
            ASSERT_TRUE(c >= u'0' && c <= u'9') << r.toStdString();
        sawLeadingZero = sawLeadingZero || r.startsWith(u'0');
    }
    EXPECT_TRUE(sawLeadingZero); // about 1 in 10 starts with 0; 2000 draws make a miss negligible
}

namespace {
// Q_ENUM registers the names of Mode with Qt's meta-object system, which lets a value be found by
// the text Card without a printing function.
class EnumHolder : public QObject {
    Q_OBJECT
public:
    enum class Mode { Cash, Card };
    Q_ENUM(Mode)
};
} // namespace

TEST(StringUtil, EnumFromString)
{
    const EnumHolder::Mode modes[] = {EnumHolder::Mode::Cash, EnumHolder::Mode::Card};
    EXPECT_EQ(StringUtil::enumFromString<EnumHolder::Mode>(modes, "Card"), EnumHolder::Mode::Card);
    EXPECT_EQ(StringUtil::enumFromString<EnumHolder::Mode>(modes, "card"), std::nullopt);
    const int plain[] = {1, 2};
    // This printer puts a type name and a dot before the value. The search compares what follows
    // the dot, so two finds 2 and the full Kind.two finds nothing.
    auto printed = [](int v) { return v == 1 ? QStringLiteral("Kind.one") : QStringLiteral("Kind.two"); };
    EXPECT_EQ(StringUtil::enumFromString<int>(plain, "two", printed), 2);
    EXPECT_EQ(StringUtil::enumFromString<int>(plain, "Kind.two", printed), std::nullopt);
}

#include "StringUtilTest.moc"
