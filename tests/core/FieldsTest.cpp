/*
 * Checks the field tables that map a record's members to JSON keys in both directions. One table
 * drives both ways: readNew builds a record from an object by walking the entries, and write puts
 * out the keys in the order of the entries. Modifiers on an entry change how it treats a missing
 * value, another JSON type or its written form. A strict entry reports a bad value by throwing
 * JsonReadError with the key in its message, while a lenient one treats it as absent.
 */
#include "core/Fields.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
namespace f = core::fields;

namespace {

// Nested record, used to check a list of records inside another record.
struct Part {
    std::optional<QString> name;
    static Part fromMap(const Json& m);
    Json toJson() const;
};

struct Sample {
    std::optional<QString> id;
    long long count = 7;
    std::optional<bool> on;
    std::optional<Decimal> price;
    // The same value as the entry's fallback but at scale 0, where the fallback 1.0 has scale 1,
    // so the plain text shows which of the two was applied.
    Decimal rate = Decimal(1);
    std::optional<Decimal> text;
    std::optional<Decimal> frac;
    std::optional<std::vector<Part>> parts;
    std::optional<QStringList> tags;
    Json extra;
    QString required;
    // After a read this is 2 for the text "B" and 1 for anything else, a missing key included;
    // writing turns 2 into "B" and the rest into "A".
    int kind = 0;

    static const auto& fields()
    {
        // Built once, on the first call, and shared by reading and writing. The order of the
        // entries is the order of the written keys, so moving one changes the output.
        static const auto t = f::table(
            f::field("id", &Sample::id), f::field("count", &Sample::count), f::field("on", &Sample::on),
            f::field("price", &Sample::price), f::field("rate", &Sample::rate).orElse(Decimal::parseOr0("1.0")),
            f::field("text", &Sample::text).asText().textToo(), f::field("frac", &Sample::frac).fractional(),
            f::field("parts", &Sample::parts), f::field("tags", &Sample::tags).omitAbsent(),
            f::field("extra", &Sample::extra), f::field("required", &Sample::required).required(),
            f::custom<Sample>(
                "kind", [](const Json* v, Sample& s) { s.kind = v && v->is_string() && *v == "B" ? 2 : 1; },
                [](const Sample& s) { return Json(s.kind == 2 ? "B" : "A"); }));
        return t;
    }
    static Sample fromMap(const Json& m) { return f::readNew<Sample>(fields(), m, "sample"); }
    Json toJson() const { return f::write(fields(), *this); }
};

Part Part::fromMap(const Json& m)
{
    static const auto t = f::table(f::field("name", &Part::name));
    // Passes a final true that Sample's own read does not. A null in the list of parts becomes a
    // Part without a name and not an error.
    return f::readNew<Part>(t, m, "part", true);
}

Json Part::toJson() const
{
    // Repeats the table in fromMap; an entry added to only one of them would be read but not
    // written, or the reverse.
    static const auto t = f::table(f::field("name", &Part::name));
    return f::write(t, *this);
}

} // namespace

TEST(Fields, ReadsAndWritesInTableOrder)
{
    // Keys come in another order; the written order is the table's.
    const Json in = Json::parse(R"({"required":"r","price":5.0,"id":"9","count":3,"on":true,"rate":2,
        "text":"1.50","frac":2.5,"parts":[{"name":"a"},null],"tags":["x"],"extra":{"k":1},"kind":"B"})");
    const Sample s = Sample::fromMap(in);
    EXPECT_EQ(s.price->scale(), 1); // 5.0 keeps its fractional kind
    EXPECT_EQ(s.parts->size(), 2u);
    EXPECT_EQ(s.kind, 2);
    // The text entry loses its trailing zero, "1.50" to "1.5", while price stays 5.0 and rate
    // stays a whole 2. The null part comes back as an object with a null name.
    EXPECT_EQ(s.toJson().dump(),
              R"({"id":"9","count":3,"on":true,"price":5.0,"rate":2,"text":"1.5","frac":2.5,)"
              R"("parts":[{"name":"a"},{"name":null}],"tags":["x"],"extra":{"k":1},"required":"r","kind":"B"})");
}

TEST(Fields, MissingValuesTakeDefaultsFallbacksOrFail)
{
    // A null count is handled like a missing key, so it does not overwrite the default.
    const Sample s = Sample::fromMap(Json::parse(R"({"required":"r","count":null})"));
    EXPECT_EQ(s.count, 7); // the record's own default
    EXPECT_EQ(s.rate.toPlainString(), "1.0"); // the entry's fallback
    EXPECT_FALSE(s.id.has_value());
    // An absent optional writes null, unless the entry omits it.
    const Json out = s.toJson();
    EXPECT_TRUE(out.at("id").is_null());
    EXPECT_FALSE(out.contains("tags"));

    // Except in the first and last rows "required" is present, so the one wrong value causes the
    // error. The last row has no key to name and shows the label given to readNew.
    struct Case {
        const char* json;
        const char* error;
    } failures[] = {
        {R"({})", "\"required\": required value missing"},
        {R"({"required":"r","count":"3"})", "\"count\": expected integer, got string"},
        {R"({"required":"r","price":"3"})", "\"price\": expected number, got string"},
        {R"({"required":"r","frac":3})", "\"frac\": expected fractional number, got number"},
        {R"({"required":"r","tags":[1]})", "\"tags\": expected list of texts, got number"},
        {R"([])", "\"sample\": expected object, got array"},
    };
    for (const auto& c : failures) {
        try {
            Sample::fromMap(Json::parse(c.json));
            // Reached only when the read did not throw.
            ADD_FAILURE() << c.json;
        } catch (const core::JsonReadError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.json;
        }
    }
}

TEST(Fields, LenientEntriesConvertOrTreatAsAbsent)
{
    struct Loose {
        std::optional<long long> n;
        std::optional<QString> s;
        std::optional<bool> b;
        std::optional<Decimal> d;
        int small = -1;
    };
    static const auto t = f::table(f::field("n", &Loose::n).lenient(), f::field("s", &Loose::s).lenient(),
                                   f::field("b", &Loose::b).lenient(), f::field("d", &Loose::d).lenient(),
                                   f::field("small", &Loose::small).lenient());
    // Numbers become text and text becomes numbers; the spaces around 2.50 are dropped, but its
    // scale is kept. 9999999999 is beyond a 32-bit int.
    const Loose l = f::readNew<Loose>(t, Json::parse(R"({"n":"12","s":3.5,"b":"1","d":" 2.50 ","small":9999999999})"),
                                      "loose");
    EXPECT_EQ(l.n, 12);
    EXPECT_EQ(l.s, QStringLiteral("3.5"));
    EXPECT_EQ(l.b, true);
    EXPECT_EQ(l.d->toPlainString(), "2.50");
    EXPECT_EQ(l.small, -1); // out of range: kept as it was
    // Values with no sensible conversion leave the optionals empty, and nothing is thrown.
    const Loose none = f::readNew<Loose>(t, Json::parse(R"({"n":{},"s":[],"b":"yes","d":"x"})"), "loose");
    EXPECT_FALSE(none.n || none.s || none.b || none.d);
}

TEST(Fields, EntriesWithTheirOwnConversionNeedNoCodec)
{
    // Colour is local to this test and has no conversion of its own, so the two functions given to
    // the entry do all the work.
    enum class Colour { Red, Blue };
    struct Paint {
        Colour colour = Colour::Red;
    };
    static const auto t = f::table(f::field("colour", &Paint::colour)
                                       .with([](const Json& v, std::string_view key) {
                                           // Any text other than "blue" reads as Red.
                                           return core::strict::asString(v, key) == "blue" ? Colour::Blue : Colour::Red;
                                       },
                                             [](const Colour& c) { return Json(c == Colour::Blue ? "blue" : "red"); }));
    const Paint p = f::readNew<Paint>(t, Json::parse(R"({"colour":"blue"})"), "paint");
    EXPECT_EQ(p.colour, Colour::Blue);
    EXPECT_EQ(f::write(t, p).dump(), R"({"colour":"blue"})");
}

TEST(Fields, AConversionThatGivesNothingReadsAsAbsent)
{
    struct Flags {
        std::optional<bool> on;
        // Tells the record's default from the entry's fallback: when the conversion gives nothing,
        // the fallback wins and "kept" is not seen.
        QString word = QStringLiteral("kept");
    };
    // 0/1 and "Y"/"N" flags; anything else is no flag at all.
    static const auto t = f::table(
        f::field("on", &Flags::on).convertedBy([](const Json& v) -> std::optional<bool> {
            // Comparing a Json with a value of another type is simply false, so no type check is
            // needed first.
            if (v == 1 || v == "Y")
                return true;
            if (v == 0 || v == "N")
                return false;
            return std::nullopt;
        }),
        f::field("word", &Flags::word).convertedBy([](const Json& v) -> std::optional<QString> {
            // The type is tested first because get throws when the value is not a string.
            return v.is_string() ? std::optional(QString::fromStdString(v.get<std::string>())) : std::nullopt;
        }).orElse(QStringLiteral("fallback")));
    struct Case {
        const char* json;
        std::optional<bool> on;
        const char* word;
    } cases[] = {
        {R"({"on":1,"word":"w"})", true, "w"},
        {R"({"on":"N","word":7})", false, "fallback"},
        {R"({"on":"maybe"})", std::nullopt, "fallback"},
    };
    for (const auto& c : cases) {
        const Flags r = f::readNew<Flags>(t, Json::parse(c.json), "flags");
        EXPECT_EQ(r.on, c.on) << c.json;
        EXPECT_EQ(r.word, QString::fromLatin1(c.word)) << c.json;
    }
    // convertedBy changes reading only: the flag is written as true, not as 1 or "Y".
    EXPECT_EQ(f::write(t, Flags{true, QStringLiteral("x")}).dump(), R"({"on":true,"word":"x"})");
}
