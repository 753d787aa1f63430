// The stock-distribution row: its reading defaults differ from a record made
// empty, scalars convert leniently, and the two date texts are never read.
#include "model/report/StockStatisticsDto.h"

#include "JsonKeys.h"

#include <gtest/gtest.h>

using core::Json;
using model::StockStatisticsDto;

// Each row pairs a key with what toJson must write for a record read from an empty object and for
// one made from null. JSON types count too: qty falls back to the text "0", but snenabled falls
// back to the number 0.
TEST(StockStatisticsDto, ReadingDefaultsAndARecordMadeEmpty)
{
    const StockStatisticsDto read = StockStatisticsDto::fromMap(Json::object());
    const StockStatisticsDto empty = StockStatisticsDto::fromMap(nullptr);
    struct Case {
        const char* key;
        Json whenRead;
        Json whenEmpty;
    } cases[] = {
        {"brandName", "无", ""},
        {"memo", "无", ""},
        {"sn_memo", "无", ""},
        {"standard", "无", ""},
        {"qty", "0", nullptr},
        {"snenabled", 0, nullptr},
        {"expireToDays", "", nullptr},
        {"fullbarcode", "", ""},
        {"stockQty", nullptr, nullptr},
        {"status", nullptr, nullptr},
        {"shelfLife", 0, 0},
    };
    const Json r = read.toJson();
    const Json e = empty.toJson();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(r[c.key], c.whenRead);
        EXPECT_EQ(e[c.key], c.whenEmpty);
    }
    const auto keys = testsupport::keysOf(r);
    // The count stops the test before front and back are called on a possibly empty list, and it
    // fails when a key is added or dropped.
    ASSERT_EQ(keys.size(), 60U);
    EXPECT_EQ(keys.front(), "batchno");
    EXPECT_EQ(keys.back(), "retailPrice");
    EXPECT_FALSE(read.sourceMap.has_value());
}

TEST(StockStatisticsDto, ValuesAsTheyCome)
{
    // The input mixes types on purpose: the number 7 becomes the text "7", the text "3" becomes a
    // number and the text "1" becomes true.
    const StockStatisticsDto row = StockStatisticsDto::fromMap(Json::parse(
        R"({"pFullName":"可乐","userCode":7,"stockQty":"12.50","status":1,"stockAmount":"3","propenabled":"1",)"
        R"("expireDate":"2027-01-01","produceDate":"2026-01-01","pUrl":null,"price":2.5})"));
    EXPECT_EQ(row.pFullName, "可乐");
    EXPECT_EQ(row.userCode, "7");
    EXPECT_EQ(row.stockQty, "12.50");
    EXPECT_EQ(row.status, "1");
    EXPECT_EQ(row.stockAmount, 3);
    EXPECT_TRUE(row.propenabled);
    EXPECT_EQ(row.expireDate, "");
    EXPECT_EQ(row.produceDate, "");
    // An explicit null leaves pUrl unset; it does not become empty text.
    EXPECT_FALSE(row.pUrl.has_value());
    EXPECT_EQ(row.price, "2.5");
    // An array throws, while the null used in the test above gives an empty record.
    EXPECT_THROW(StockStatisticsDto::fromMap(Json::array()), core::JsonReadError);
}
