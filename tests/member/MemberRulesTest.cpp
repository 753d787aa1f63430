// The member rules: expiry of paid membership, the never-ending validity, the
// end date of a membership sold for some months, usable members and the
// member price of a goods line.
#include "member/VipUtil.h"
#include "model/goods/GoodsDetailDto.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Json;

namespace {

// A null pointer becomes nullopt, so a table row can hold a missing date as well as one that does
// not parse; streaming or converting the null itself would not work.
std::optional<QString> text(const char* t) { return t ? std::optional(QString::fromUtf8(t)) : std::nullopt; }

// Without an offset, ISO text is read as local time. A mistyped literal gives an invalid QDateTime
// and no error here.
QDateTime at(const char* t) { return QDateTime::fromString(QString::fromLatin1(t), Qt::ISODate); }

} // namespace

TEST(MemberRules, IsVipExpired)
{
    // The clock is fixed so that the rows one second apart are exact. The rows with a zone take
    // 12:00 here as 12:00 at UTC+8: 04:00Z is the same instant and so expired, 12:00:01+08:00 is
    // one second later and is not.
    const QDateTime now = at("2026-12-14T12:00:00");
    struct Case {
        const char* date;
        int vipType;
        bool expired;
    };
    const Case cases[] = {
        {"2099-01-01", 1, false},
        {"2020-06-30", 1, true},
        {"1900-01-01", 1, false}, // before the zero point: never ends
        {"2000-01-01", 1, true},  // at the zero point: an end, long past
        {"abc", 1, false},
        {nullptr, 1, false},
        {"2020-06-30", 0, false}, // a free member never expires
        {"2020-06-30", 2, false},
        {"2026-12-14 12:00:00", 1, true}, // equal to now counts as expired
        {"2026-12-14 12:00:01", 1, false},
        {"20261214T040000Z", 1, true}, // 12:00 Beijing time, written in UTC
        {"2026-12-14T12:00:01+08:00", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(member::isVipExpired(text(c.date), c.vipType, now), c.expired)
            << (c.date ? c.date : "none") << " type " << c.vipType;
    // The default type is 1, and the present instant the default now.
    EXPECT_TRUE(member::isVipExpired(text("2020-06-30")));
    // The real clock is read here, so the dates lie decades to either side of it.
    EXPECT_FALSE(member::isVipExpired(text("2099-01-01")));
}

TEST(MemberRules, IsForever)
{
    EXPECT_TRUE(member::isForever(std::nullopt));
    EXPECT_TRUE(member::isForever(text("abc")));
    // The last second before the zero point still means never ending; midnight itself, in the next
    // check, is already an ordinary end date.
    EXPECT_TRUE(member::isForever(text("1999-12-31 23:59:59")));
    EXPECT_FALSE(member::isForever(text("2000-01-01 00:00:00")));
    EXPECT_EQ(member::zeroPointDate(), at("2000-01-01T00:00:00"));
}

TEST(MemberRules, GetValidDateCarriesLikeACalendar)
{
    struct Case {
        int months;
        const char* start;
        const char* end;
    };
    // Months are added first, an overflowing day runs into the next month, one day is added and
    // the time is dropped. 2024-01-31 plus 1 month is February 31, which in a leap year is March
    // 2, and the extra day makes March 3.
    const Case cases[] = {
        {12, "2024-02-29T00:00:00", "2025-03-02T00:00:00"},
        {1, "2024-01-31T15:20:00", "2024-03-03T00:00:00"},
        {12, "2023-12-31T23:59:59", "2025-01-01T00:00:00"},
        {6, "2026-08-15T08:00:00", "2027-02-16T00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(member::getValidDate(c.months, at(c.start)), at(c.end)) << c.start << " + " << c.months;
}

TEST(MemberRules, CheckIsVipAndIsValidVip)
{
    const QDateTime now = at("2026-12-14T12:00:00");
    const auto record = [](const char* json) {
        return std::optional(member::VipWithLevelAssertsRightsCardDTO::fromJson(Json::parse(json)));
    };
    struct Case {
        const char* json; // nullptr: no member
        bool isVip;
        bool valid;
    };
    // A member needs a non-empty id. The end date only matters when vipType is true: the same 2020
    // date makes a paid member unusable and leaves a free one valid.
    const Case cases[] = {
        {nullptr, false, false},
        {R"({})", false, false},
        {R"({"vip":{"id":""}})", false, false},
        {R"({"vip":{"id":"1","validDate":"2020-01-01"},"level":{"vipType":true}})", true, false},
        {R"({"vip":{"id":"1","validDate":"2099-01-01"},"level":{"vipType":true}})", true, true},
        {R"({"vip":{"id":"1","validDate":"2020-01-01"},"level":{"vipType":false}})", true, true},
        {R"({"vip":{"id":"1","validDate":"2020-01-01"}})", true, true}, // no level: a free member
    };
    for (const Case& c : cases) {
        const auto r = c.json ? record(c.json) : std::nullopt;
        EXPECT_EQ(member::checkIsVip(r), c.isVip) << (c.json ? c.json : "none");
        EXPECT_EQ(member::isValidVip(r, now), c.valid) << (c.json ? c.json : "none");
    }
}

TEST(MemberRules, GetVipPrice)
{
    struct Case {
        std::optional<const char*> vipPrice;
        bool isVip;
        const char* expected;
    };
    // The member price is used only for a member, and only if it parses, is above zero and is
    // below the normal price of 10. So "8" gives 8, while "12", "0", "-3" and "x" fall back to 10.
    const Case cases[] = {
        {"8", true, "8"},     {"12", true, "10"},    {"10", true, "10"},  {"0", true, "10"},
        {"", true, "10"},     {std::nullopt, true, "10"}, {"x", true, "10"}, {"-3", true, "10"},
        {"8", false, "10"},   {"9.5", true, "9.5"},
    };
    for (const Case& c : cases) {
        model::GoodsDetailDto line;
        line.currencyPrice = Decimal(10);
        if (c.vipPrice)
            line.saleOtypeVipPrice = QString::fromLatin1(*c.vipPrice);
        EXPECT_EQ(member::getVipPrice(line, c.isVip), *Decimal::parse(c.expected))
            << (c.vipPrice ? *c.vipPrice : "missing") << " member " << c.isVip;
    }
}
