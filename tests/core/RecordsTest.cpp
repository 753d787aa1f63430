/*
 * Checks how loosely typed JSON values become typed ones and how small records survive a trip
 * through JSON. The converters for whole numbers, decimals and booleans answer none or the
 * caller's fallback when a value does not fit, whereas the records throw JsonReadError on a value
 * of the wrong type. The round-trip cases parse a text, build the record, write it again and
 * compare the dumps, so key order and written nulls are part of what is checked. Name case
 * conversion and the save mode's wire texts are covered too.
 */
#include "core/BaseTypeUtil.h"
#include "core/Json.h"
#include "core/UserInfo.h"
#include "core/ZeltoTreeNodeDto.h"

#include <gtest/gtest.h>

using core::BaseTypeUtil;
using core::Json;

namespace {
// The argument is JSON text, so a string value needs its own quotes inside the raw literal: 12 is
// a number, "12" with quotes a string.
Json json(const char* text)
{
    return Json::parse(text);
}
} // namespace

TEST(BaseTypeUtil, ToInt)
{
    // Strings must be whole numbers as they stand, with a sign allowed but no spaces. A fraction
    // is refused even when it is zero, as in 3.0. The largest long long, 9223372036854775807,
    // still fits; one more, given as a string, yields none instead of wrapping round.
    struct Case {
        const char* value;
        std::optional<long long> expected;
    } cases[] = {
        {"12", 12}, {R"("12")", 12}, {R"("-7")", -7}, {R"("+7")", 7}, {"null", std::nullopt},
        {R"("abc")", std::nullopt}, {"3.0", std::nullopt}, {R"("3.0")", std::nullopt}, {"true", std::nullopt},
        {R"(" 12")", std::nullopt}, {R"("")", std::nullopt}, {"9223372036854775807", 9223372036854775807LL},
        {R"("9223372036854775808")", std::nullopt}, {"[1]", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseTypeUtil::toInt(json(c.value)), c.expected) << c.value;
}

TEST(BaseTypeUtil, ToNum)
{
    auto num = [](const char* v, std::optional<core::Decimal> fb = std::nullopt) {
        auto r = BaseTypeUtil::toNum(json(v), fb);
        return r ? r->toString() : std::string("<none>");
    };
    EXPECT_EQ(num(R"("1.5")"), "1.5");
    // Spaces around the number are accepted here, unlike in toInt.
    EXPECT_EQ(num(R"(" 1.5 ")"), "1.5");
    EXPECT_EQ(num("0.1"), "0.1"); // a double is taken by its printed form, not its binary expansion
    EXPECT_EQ(num("9007199254740993"), "9007199254740993");
    EXPECT_EQ(num(R"("x")", core::Decimal(0)), "0");
    EXPECT_EQ(num(R"("x")"), "<none>");
    EXPECT_EQ(num("null", core::Decimal(3)), "3");
    // A JSON true is not taken as 1, so the fallback applies, although toBoolean does take 1 as
    // true.
    EXPECT_EQ(num("true", core::Decimal(3)), "3");
}

TEST(BaseTypeUtil, ToBoolean)
{
    // Only 0 and 1 as numbers, and the exact lower-case texts, are understood. The number 2 is not
    // true, and TRUE is not matched.
    struct Case {
        const char* value;
        std::optional<bool> expected; // with fallback none
    } cases[] = {
        {"true", true}, {"false", false}, {"1", true}, {"1.0", true}, {"0", false}, {"0.0", false},
        {R"("1")", true}, {R"("true")", true}, {R"("0")", false}, {R"("false")", false}, {R"("yes")", std::nullopt},
        {R"("TRUE")", std::nullopt}, {"2", std::nullopt}, {"null", std::nullopt}, {"{}", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseTypeUtil::toBoolean(json(c.value)), c.expected) << c.value;
    // The fallback is used only because the value is not understood; it does not override a
    // readable one.
    EXPECT_EQ(BaseTypeUtil::toBoolean(json(R"("yes")"), true), true);
    EXPECT_EQ(BaseTypeUtil::toBoolean(json("null"), false), false);
}

TEST(BaseTypeUtil, CaseConversions)
{
    // An underscore is dropped and the character after it raised. In a__b the second underscore is
    // that character, so it stays and b is not raised: a_b. The way back puts an underscore before
    // each capital, even the first, so ABC gives _a_b_c. The two are not exact inverses: a_1b
    // becomes a1b, which has no capital left to split at.
    struct Case {
        const char* in;
        const char* out;
    } toCamel[] = {{"ptype_id", "ptypeId"}, {"a__b", "a_b"}, {"ab_", "ab"}, {" a_b ", "aB"}, {"plain", "plain"},
                   {"_x", "X"}, {"", ""}, {"a_1b", "a1b"}},
      toUnderscore[] = {{"ptypeId", "ptype_id"}, {"ABC", "_a_b_c"}, {" aB ", "a_b"}, {"lower", "lower"},
                        {"", ""}, {"x1Y", "x1_y"}};
    for (const auto& c : toCamel)
        EXPECT_EQ(BaseTypeUtil::changeUnderscoreCaseToCamelCase(c.in), c.out) << c.in;
    for (const auto& c : toUnderscore)
        EXPECT_EQ(BaseTypeUtil::changeCamelCaseToUnderscoreCase(c.in), c.out) << c.in;
}

TEST(EnumUtil, SaveModeByExactWireText)
{
    // The wire text mixes upper and lower case and must match exactly. The near misses below, and
    // the empty text, fall back to SAVE_NEW.
    EXPECT_EQ(core::EnumUtil::valueToEnum("Save_MODIFY"), core::SaveModel::Save_MODIFY);
    EXPECT_EQ(core::EnumUtil::valueToEnum("SAVE_NEW"), core::SaveModel::SAVE_NEW);
    EXPECT_EQ(core::EnumUtil::valueToEnum("SAVE_MODIFY"), core::SaveModel::SAVE_NEW);
    EXPECT_EQ(core::EnumUtil::valueToEnum("save_modify"), core::SaveModel::SAVE_NEW);
    EXPECT_EQ(core::EnumUtil::valueToEnum(""), core::SaveModel::SAVE_NEW);
    EXPECT_EQ(core::wireText(core::SaveModel::Save_MODIFY), "Save_MODIFY");
    EXPECT_EQ(core::toString(core::CheckTableType::select), "CheckTableType.select");
}

TEST(SmallRecords, UserInfoAndViewConfig)
{
    EXPECT_EQ(core::UserInfo::fromMap(nullptr), std::nullopt);
    EXPECT_EQ(core::UserInfo::fromMap(json("null")), std::nullopt);
    EXPECT_EQ(core::QiniuViewConfig::fromMap(nullptr), std::nullopt);

    // The null entries must come back as written nulls, and the product id is 2^53 + 1, so a
    // detour through double would change it.
    const char* text = R"({"fullname":"张三","shortname":null,"isadmin":true,"companyName":"店",)"
                       R"("gwProductId":9007199254740993,"groupId":null,"ptypeLimited":0})";
    const auto user = core::UserInfo::fromMap(json(text));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->fullname, QStringLiteral("张三"));
    EXPECT_EQ(user->gwProductId, 9007199254740993LL);
    EXPECT_EQ(user->toJson().dump(), json(text).dump());
    // Keys written in declaration order even when read from another order or absent.
    EXPECT_EQ(core::UserInfo::fromMap(json(R"({"ptypeLimited":1})"))->toJson().dump(),
              R"({"fullname":null,"shortname":null,"isadmin":null,"companyName":null,"gwProductId":null,)"
              R"("groupId":null,"ptypeLimited":1})");
    // No conversion is tried inside a record: a text where a boolean belongs throws, where
    // toBoolean would have answered none.
    EXPECT_THROW(core::UserInfo::fromMap(json(R"({"isadmin":"yes"})")), core::JsonReadError);
    EXPECT_THROW(core::UserInfo::fromMap(json("[]")), core::JsonReadError);

    const char* view = R"({"domain":"img.example","region":null,"thumbnailCode":"?x"})";
    EXPECT_EQ(core::QiniuViewConfig::fromMap(json(view))->toJson().dump(), json(view).dump());
}

TEST(SmallRecords, VersionInfo)
{
    // An empty object is valid input, and every key is still written, with its default.
    const auto empty = core::VersionInfo::fromJson(json("{}"));
    EXPECT_EQ(empty.toJson().dump(),
              R"({"updateUrl":"","fullVersionAndroid":"","forceUpdateAndroid":false,"minVersion":"","apiVersion":500})");

    // The text is split at the bars: the second part is the name, the third without its last
    // character is the message. For 1|2|34|5 that gives 2 and 3. With only two parts, as in
    // 12|1.2.0, both come out empty.
    struct Case {
        const char* full;
        const char* name;
        const char* msg;
    } cases[] = {
        {"12|1.2.0|<p>修复</p>#", "1.2.0", "<p>修复</p>"}, {"12|1.2.0|", "1.2.0", ""}, {"12|1.2.0", "", ""},
        {"", "", ""}, {"1|2|34|5", "2", "3"},
    };
    for (const auto& c : cases) {
        core::VersionInfo v;
        v.fullVersionAndroid = QString::fromUtf8(c.full);
        EXPECT_EQ(v.versionName(), QString::fromUtf8(c.name)) << c.full;
        EXPECT_EQ(v.updateMsg(), QString::fromUtf8(c.msg)) << c.full;
    }
    // Each value differs from its default, so a key that was not read would show in the dump.
    const char* text = R"({"updateUrl":"http://u/","fullVersionAndroid":"a|b|c.","forceUpdateAndroid":true,)"
                       R"("minVersion":"1.0.0","apiVersion":501})";
    const auto v = core::VersionInfo::fromJson(json(text));
    EXPECT_TRUE(v.forceUpdateAndroid);
    EXPECT_EQ(v.toJson().dump(), json(text).dump());
    EXPECT_THROW(core::VersionInfo::fromJson(json(R"({"forceUpdateAndroid":"true"})")), core::JsonReadError);
}

TEST(ZeltoTreeNodeDto, ReadsAndWritesNineKeys)
{
    const char* text = R"({"basicname":"饮料","fullname":"饮料","icon":null,"id":"7","leveal":2,)"
                       R"("partypeid":"0001","rowindex":"3","typeid":"00010002","expand":true})";
    const auto node = core::ZeltoTreeNodeDto::fromJson(json(text));
    EXPECT_EQ(node.typeid_, QStringLiteral("00010002"));
    EXPECT_EQ(node.leveal, 2);
    EXPECT_TRUE(node.expand);
    EXPECT_FALSE(node.childNodes.has_value());
    EXPECT_EQ(node.toJson().dump(), json(text).dump());

    // A missing expand and a null one both read as false rather than failing.
    EXPECT_FALSE(core::ZeltoTreeNodeDto::fromJson(json(R"({"id":"1"})")).expand);
    EXPECT_FALSE(core::ZeltoTreeNodeDto::fromJson(json(R"({"expand":null})")).expand);

    core::ZeltoTreeNodeDto root;
    root.fullname = QStringLiteral("全部");
    root.typeid_ = QStringLiteral("0");
    root.id = QStringLiteral("0");
    root.leveal = 0;
    root.childNodes = std::vector<core::ZeltoTreeNodeDto>{node}; // not written
    // Unset fields are written as null, not left out, and the child set above leaves no trace in
    // the text.
    EXPECT_EQ(root.toJson().dump(), R"({"basicname":null,"fullname":"全部","icon":null,"id":"0","leveal":0,)"
                                    R"("partypeid":null,"rowindex":null,"typeid":"0","expand":false})");
    EXPECT_THROW(core::ZeltoTreeNodeDto::fromJson(json(R"({"leveal":"2"})")), core::JsonReadError);
}
