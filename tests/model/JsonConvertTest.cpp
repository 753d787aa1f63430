#include "model/convert/JsonConvert.h"
#include "model/pay/PayResult.h"

#include <gtest/gtest.h>

using core::Json;
using model::JsonConvert;

namespace {

// Captures the converter's debug lines for one test.
struct DebugLines {
    QStringList lines;
    DebugLines()
    {
        JsonConvert::setDebugSink([this](const QString& l) { lines << l; });
    }
    ~DebugLines() { JsonConvert::setDebugSink({}); }
};

JsonConvert& jc() { return JsonConvert::instance(); }

} // namespace

TEST(JsonConvert, IntegersFromTextsAndNumbers)
{
    DebugLines debug;
    struct Case {
        Json value;
        std::optional<long long> expected;
    } cases[] = {
        {"12", 12}, {"12.9", 12}, {"-3.7", -3}, {12.0, 12}, {7, 7}, {"abc", std::nullopt}, {nullptr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jc().convert<long long>(c.value), c.expected) << c.value.dump();
    EXPECT_TRUE(debug.lines.isEmpty()) << debug.lines.join("|").toStdString();
}

TEST(JsonConvert, DoublesBooleansAndTexts)
{
    DebugLines debug;
    EXPECT_EQ(jc().convert<double>(Json(3)), 3.0);
    EXPECT_EQ(jc().convert<double>(Json("2.5")), 2.5);
    EXPECT_FALSE(jc().convert<double>(Json("abc")).has_value());
    ASSERT_EQ(debug.lines.size(), 1);
    EXPECT_TRUE(debug.lines[0].startsWith("asT<double> ")) << debug.lines[0].toStdString();

    struct BoolCase {
        Json value;
        bool expected;
    } bools[] = {{"1", true}, {"0", false}, {"true", true}, {"TRUE", false}, {"yes", false},
                 {1, true},   {0, false},   {false, false}, {true, true}};
    for (const BoolCase& c : bools)
        EXPECT_EQ(jc().convert<bool>(c.value), c.expected) << c.value.dump();

    EXPECT_EQ(jc().convert<QString>(Json(5)), QString("5"));
    EXPECT_EQ(jc().convert<QString>(Json(12.5)), QString("12.5"));
    EXPECT_EQ(jc().convert<QString>(Json(true)), QString("true"));
}

TEST(JsonConvert, DatesMapsAndRegisteredRecords)
{
    DebugLines debug;
    const auto t = jc().convert<QDateTime>(Json("2026-12-14 10:20:30"));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->time().hour(), 10);
    EXPECT_TRUE(jc().convert<QDateTime>(Json("2026-12-14T10:20:30")).has_value());
    EXPECT_FALSE(jc().convert<QDateTime>(Json("yesterday")).has_value());
    EXPECT_FALSE(jc().convert<Json>(Json::array()).has_value());

    const auto entity = jc().convert<model::PayResultDtoEntity>(
        Json::parse(R"({"status": 1, "outNo": "T1", "tradeAmount": "1250", "ordType": "2.9"})"));
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ(entity->status, "1");
    EXPECT_EQ(entity->outNo, "T1");
    EXPECT_EQ(entity->tradeAmount, 1250);
    EXPECT_EQ(entity->ordType, 2);
    EXPECT_EQ(entity->ordNo, "");

    EXPECT_TRUE(jc().collection().containsKey("PayResultDtoTradeResult"));
    EXPECT_FALSE(jc().collection().containsKey("NoSuchRecord"));
    // The pay records register themselves, the status answer first.
    const std::vector<QString> names = jc().collection().names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "PayResultDtoEntity");
    EXPECT_EQ(names[1], "PayResultDtoTradeResult");
}

namespace {
struct Unregistered {};
} // namespace
template <>
struct model::JsonConvertName<Unregistered> {
    static constexpr const char* value = "Unregistered";
};

TEST(JsonConvert, AnUnregisteredTypeGivesNoneWithItsName)
{
    DebugLines debug;
    EXPECT_FALSE(jc().convert<Unregistered>(Json::object()).has_value());
    ASSERT_EQ(debug.lines.size(), 1);
    EXPECT_TRUE(debug.lines[0].contains("Unregistered unimplemented,you can try running the app again"));
}
