/*
 * Checks the lenient JsonConvert and the registry of record readers behind it. The shared
 * converter, reached through jc(), turns a Json value into an optional of the wanted type and
 * gives none when it can't. Some of those failures also send a debug line to a process-wide sink,
 * which DebugLines captures for the length of a test. The registry tests make their own
 * JsonConvertClassCollection, so the readers they add do not leak into the shared converter.
 */
#include "model/convert/JsonConvert.h"
#include "model/pay/PayResult.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>

using core::Json;
using model::JsonConvert;

namespace {

// Captures the converter's debug lines for one test.
struct DebugLines {
    QStringList lines;
    DebugLines()
    {
        // The sink holds this object's address, so the object must stay where it was made while
        // the sink is set. Only one capture can be live at a time, since a second one replaces the
        // sink.
        JsonConvert::setDebugSink([this](const QString& l) { lines << l; });
    }
    // The destructor body runs before lines is destroyed, so the sink is gone before the list it
    // writes to.
    ~DebugLines() { JsonConvert::setDebugSink({}); }
};

JsonConvert& jc() { return JsonConvert::instance(); }

} // namespace

TEST(JsonConvert, IntegersFromTextsAndNumbers)
{
    DebugLines debug;
    // Fractions are cut towards zero, in texts as in numbers: "12.9" gives 12, and "-3.7" gives -3
    // where rounding down would give -4.
    struct Case {
        Json value;
        std::optional<long long> expected;
    } cases[] = {
        {"12", 12}, {"12.9", 12}, {"-3.7", -3}, {12.0, 12}, {7, 7}, {"abc", std::nullopt}, {nullptr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jc().convert<long long>(c.value), c.expected) << c.value.dump();
    // An unreadable integer gives none silently, unlike the double in the next test.
    EXPECT_TRUE(debug.lines.isEmpty()) << debug.lines.join("|").toStdString();
}

TEST(JsonConvert, DoublesBooleansAndTexts)
{
    DebugLines debug;
    EXPECT_EQ(jc().convert<double>(Json(3)), 3.0);
    EXPECT_EQ(jc().convert<double>(Json("2.5")), 2.5);
    EXPECT_FALSE(jc().convert<double>(Json("abc")).has_value());
    // The failed "abc" leaves exactly one line, which starts with the target type; the two good
    // conversions before it leave none.
    ASSERT_EQ(debug.lines.size(), 1);
    EXPECT_TRUE(debug.lines[0].startsWith("asT<double> ")) << debug.lines[0].toStdString();

    // Only the exact texts "1" and "true" are true. Other texts such as "TRUE" or "yes" give
    // false, not none.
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
    // Date and time may be separated by a space or by a T; a text that is no date gives none.
    const auto t = jc().convert<QDateTime>(Json("2026-12-14 10:20:30"));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->time().hour(), 10);
    EXPECT_TRUE(jc().convert<QDateTime>(Json("2026-12-14T10:20:30")).has_value());
    EXPECT_FALSE(jc().convert<QDateTime>(Json("yesterday")).has_value());
    // An array gives none even when the target is Json itself.
    EXPECT_FALSE(jc().convert<Json>(Json::array()).has_value());

    // The fields of a record are converted leniently too: the number 1 becomes the text "1",
    // "1250" becomes 1250, "2.9" is cut to 2, and the missing ordNo becomes an empty text.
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
}

// The registry is filled when it is made, whichever headers a program
// includes: a fresh one already holds every generated record of the model.
TEST(JsonConvertRegistry, AFreshRegistryHoldsTheModelsGeneratedRecords)
{
    const model::JsonConvertClassCollection fresh;
    EXPECT_EQ(fresh.names(), (std::vector<QString>{"PayResultDtoEntity", "PayResultDtoTradeResult"}));
    EXPECT_EQ(jc().collection().names(), fresh.names());
    // Looking up a name without a reader gives a null pointer, so callers must test the result
    // before calling through it.
    EXPECT_EQ(fresh["StockCheckInfoEntity"], nullptr);
}

// Each registered reader builds the record its own generated reader builds,
// through the registry and through the converter.
TEST(JsonConvertRegistry, EachEntryReadsItsRecord)
{
    // All three routes end in written Json, because std::any results can't be compared with each
    // other directly.
    struct Entry {
        const char* name;
        const char* map;
        std::function<Json(const std::any&)> written;      // the registry's result, written
        std::function<Json(const Json&)> direct;           // the record's own reader, written
        std::function<std::optional<Json>(const Json&)> viaConvert;
    };
    const Entry entries[] = {
        {"PayResultDtoEntity",
         R"({"ordNo":"N1","ordMctId":"77","status":1,"outNo":"T1","tradeAmount":1250.0,"remark":{"a":1}})",
         [](const std::any& a) { return std::any_cast<model::PayResultDtoEntity>(a).toJson(); },
         [](const Json& m) { return model::PayResultDtoEntity::fromJson(m).toJson(); },
         [](const Json& m) -> std::optional<Json> {
             auto r = jc().convert<model::PayResultDtoEntity>(m);
             return r ? std::optional(r->toJson()) : std::nullopt;
         }},
        {"PayResultDtoTradeResult", R"({"error_msg":"余额不足","amount":12.5,"status":4})",
         [](const std::any& a) { return std::any_cast<model::PayResultDtoTradeResult>(a).toJson(); },
         [](const Json& m) { return model::PayResultDtoTradeResult::fromJson(m).toJson(); },
         [](const Json& m) -> std::optional<Json> {
             auto r = jc().convert<model::PayResultDtoTradeResult>(m);
             return r ? std::optional(r->toJson()) : std::nullopt;
         }},
    };
    const model::JsonConvertClassCollection fresh;
    // The table must have one row for each built-in record, so a newly generated one fails here
    // until a row is added for it.
    ASSERT_EQ(std::size(entries), fresh.names().size());
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const Json map = Json::parse(e.map);
        const auto* reader = fresh[e.name];
        ASSERT_NE(reader, nullptr);
        const Json expected = e.direct(map);
        EXPECT_EQ(e.written((*reader)(map)), expected);
        EXPECT_EQ(e.viaConvert(map), expected);
        // A value that is no map gives none.
        DebugLines debug;
        // The capture starts after the good conversions, so the single line counted belongs to
        // this call.
        EXPECT_FALSE(e.viaConvert(Json::array()).has_value());
        EXPECT_EQ(debug.lines.size(), 1);
    }
}

// The owners of the other generated records add theirs: only listed names,
// each once, kept in the registry's order whatever the order of adding.
TEST(JsonConvertRegistry, OwnersAddListedRecordsOnce)
{
    model::JsonConvertClassCollection registry;
    // The 7 marks the first reader; the later attempt uses 8, so the result tells which one was
    // kept.
    const auto reader = [](const Json&) { return std::any(7); };
    EXPECT_TRUE(registry.add("StockCheckInfoEntity", reader));
    EXPECT_TRUE(registry.add("BillChannelCountEntity", reader));
    // BillChannelCountEntity comes first although it was added second, and both stand before the
    // built-in records.
    EXPECT_EQ(registry.names(), (std::vector<QString>{"BillChannelCountEntity", "StockCheckInfoEntity",
                                                      "PayResultDtoEntity", "PayResultDtoTradeResult"}));
    EXPECT_EQ(std::any_cast<int>((*registry["StockCheckInfoEntity"])(Json::object())), 7);

    EXPECT_FALSE(registry.add("StockCheckInfoEntity", [](const Json&) { return std::any(8); }));
    EXPECT_EQ(std::any_cast<int>((*registry["StockCheckInfoEntity"])(Json::object())), 7);
    // A built-in record can't be replaced either, and an unknown name is turned away.
    EXPECT_FALSE(registry.add("PayResultDtoEntity", reader));
    EXPECT_FALSE(registry.add("NoSuchRecord", reader));
    EXPECT_FALSE(registry.containsKey("NoSuchRecord"));
    // A null reader is refused and the name stays absent, so a name that is present has something
    // to call.
    EXPECT_FALSE(registry.add("StockCreateEntity", nullptr));
    EXPECT_FALSE(registry.containsKey("StockCreateEntity"));
}

namespace {
struct Unregistered {};
} // namespace
// The specialization has to stand outside the unnamed namespace, in a scope that encloses model,
// and before the first convert of this type.
template <>
struct model::JsonConvertName<Unregistered> {
    static constexpr const char* value = "Unregistered";
};

TEST(JsonConvert, AnUnregisteredTypeGivesNoneWithItsName)
{
    DebugLines debug;
    EXPECT_FALSE(jc().convert<Unregistered>(Json::object()).has_value());
    // A missing reader does not throw: the caller gets none, and the type's name appears only in
    // the debug line.
    ASSERT_EQ(debug.lines.size(), 1);
    EXPECT_TRUE(debug.lines[0].contains("Unregistered unimplemented,you can try running the app again"));
}
