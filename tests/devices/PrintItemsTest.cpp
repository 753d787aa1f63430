/*
 * Checks the items a receipt is made of, from building them to the JSON and the column widths the
 * printer channel gets. PrintTool builds text, line and time values, PrintDataDto and
 * PrintConfigDto turn into JSON and back through toJson and fromMap, and
 * BluetoothPrint::_handleGroupData writes character widths into the columns of group items in
 * place. The weights of the columns are the input of that last step and are not part of the JSON,
 * so a group has to get its widths while it is still a PrintDataDto.
 */
#include "devices/BluetoothPrint.h"
#include "devices/PrintConfigDto.h"
#include "devices/PrintDataDto.h"
#include "devices/PrintTool.h"

#include <gtest/gtest.h>

namespace {

using devices::PrintAlignEnum;
using devices::PrintDataDto;
using devices::PrintFontSizeEnum;
using devices::PrintTool;
using devices::PrintTypeEnum;

} // namespace

TEST(PrintItemJson, TextItemWritesAllKeysInChannelOrder)
{
    // The dump is compared as text, so the order and spelling of the keys count as well as the
    // values. Values that are not set are written as null instead of being left out, and a width
    // of 0 means that no layout has run yet.
    const PrintDataDto item(PrintTypeEnum::TEXT, QStringLiteral("合计"));
    EXPECT_EQ(item.toJson().dump(),
              R"({"data":null,"type":"text","content":"合计","fontSize":"small","align":"left","maxChar":null,)"
              R"("columnWidthRatio":null,"numColumns":1,"commandIndexs":null,"isFillLine":null,"width":0,)"
              R"("widths":0,"lineGap":-1,"size":-1,"columnWidth_English":0,"lines":0,"start_lines":0,)"
              R"("isBold":false,"imageWidth":0})");
}

TEST(PrintItemJson, GroupWritesItsColumnsAndEnumerationsAsWireTexts)
{
    PrintDataDto group = PrintDataDto::group(
        {PrintDataDto::column(QStringLiteral("商品"), 3.2, PrintAlignEnum::CENTER, true),
         PrintDataDto::column(QStringLiteral("金额"), 1, PrintAlignEnum::RIGHT)});
    // The font size is set on the finished column, since the column calls above pass text, weight,
    // alignment and bold but no size.
    group.data->front().fontSize = PrintFontSizeEnum::BIG;
    const core::Json j = group.toJson();
    EXPECT_EQ(j["type"], "group");
    ASSERT_EQ(j["data"].size(), 2u);
    EXPECT_EQ(j["data"][0]["content"], "商品");
    EXPECT_EQ(j["data"][0]["align"], "center");
    EXPECT_EQ(j["data"][0]["fontSize"], "big");
    EXPECT_EQ(j["data"][0]["isBold"], true);
    EXPECT_EQ(j["data"][1]["align"], "right");
    // The weight 3.2 serves the layout alone. A group read back from this JSON has no weights to
    // share out the paper by.
    EXPECT_FALSE(j["data"][0].contains("columnWeight"));

    // The way back has to turn the texts into the same enumeration values, here center and big,
    // and keep the order of the columns.
    const PrintDataDto back = PrintDataDto::fromMap(j);
    ASSERT_TRUE(back.data);
    EXPECT_EQ(back.data->at(0).align, PrintAlignEnum::CENTER);
    EXPECT_EQ(back.data->at(0).fontSize, PrintFontSizeEnum::BIG);
    EXPECT_EQ(back.data->at(1).content, QStringLiteral("金额"));
}

TEST(PrintItemJson, EveryKindHasItsWireText)
{
    const std::pair<PrintTypeEnum, const char*> kinds[] = {
        {PrintTypeEnum::TEXT, "text"},   {PrintTypeEnum::GROUP, "group"}, {PrintTypeEnum::LINE, "line"},
        {PrintTypeEnum::DOUBLE_LINE, "doubleLine"}, {PrintTypeEnum::TABLE, "table"},
        {PrintTypeEnum::IMAGE, "image"}, {PrintTypeEnum::EMPTY, "empty"},
    };
    // Runs both directions for each kind, so a text known to toJson but not to fromMap is caught
    // as well.
    for (const auto& [kind, text] : kinds) {
        const core::Json j = PrintDataDto(kind, QString()).toJson();
        EXPECT_EQ(j["type"], text);
        EXPECT_EQ(PrintDataDto::fromMap(j).type, kind) << text;
    }
}

TEST(PrintConfigJson, KeysInOrder)
{
    devices::PrintConfigDto config;
    EXPECT_EQ(config.toJson().dump(), R"({"address":"","pageSize":"58mm","isPagerCut":false,"printCount":1})");
    config.pageSize = QStringLiteral("80mm");
    config.isPagerCut = true;
    // Uses values other than the defaults for page size and cut, because fromMap could ignore
    // those keys and still pass with a default config.
    EXPECT_EQ(devices::PrintConfigDto::fromMap(config.toJson()).toJson(), config.toJson());
}

TEST(PrintToolItems, NormalItemJoinsLabelAndValue)
{
    struct Case {
        std::optional<QString> label;
        std::optional<QString> text;
        QString content;
    };
    // A value that is missing, blank or the literal text null leaves the label with its colon and
    // a space, as in "会员: ". An empty or blank label drops the colon too, so just the value is
    // printed. With neither, the item still exists and its content is empty.
    const Case cases[] = {
        {QStringLiteral("单号"), QStringLiteral("XS-1"), QStringLiteral("单号: XS-1")},
        {QStringLiteral("会员"), std::nullopt, QStringLiteral("会员: ")},
        {QStringLiteral("会员"), QStringLiteral("null"), QStringLiteral("会员: ")},
        {QStringLiteral("会员"), QStringLiteral("  "), QStringLiteral("会员: ")},
        {QString(), QStringLiteral("谢谢惠顾"), QStringLiteral("谢谢惠顾")},
        {QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("x")},
        {std::nullopt, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        const auto item = PrintTool::getNormalItem(c.label, c.text);
        // The result is optional, so it has to be checked before the fields are read.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->content, c.content);
        EXPECT_EQ(item->type, PrintTypeEnum::TEXT);
        EXPECT_EQ(item->fontSize, PrintFontSizeEnum::SMALL);
        EXPECT_EQ(item->align, PrintAlignEnum::LEFT);
        EXPECT_FALSE(item->isBold);
    }
    // With false as the third argument there is no item at all, which differs from an item with
    // empty content.
    EXPECT_FALSE(PrintTool::getNormalItem(QStringLiteral("单号"), QStringLiteral("1"), false));
}

TEST(PrintToolItems, LineAndLineBreak)
{
    EXPECT_EQ(PrintTool::getLine().type, PrintTypeEnum::LINE);
    // A blank line is a text item with one space, not an item of the kind EMPTY.
    const PrintDataDto blank = PrintTool::getLineBreak();
    EXPECT_EQ(blank.type, PrintTypeEnum::TEXT);
    EXPECT_EQ(blank.content, QStringLiteral(" "));
}

TEST(PrintToolItems, ServerTimePrintsEightHoursLater)
{
    // 20:30 plus eight hours is 04:30 on the next day, here in the next year. The third row shows
    // that the fraction and the offset after the seconds are ignored: 23:59:59 still moves by
    // eight hours, to 07:59:59 on the leap day. A time without seconds, a month 13 or no value
    // gives an empty text. The text that is no time has 19 characters, as many as a real one, so a
    // check of the length alone would let it through.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("2024-05-06 10:00:00"), QStringLiteral("2024-05-06 18:00:00")},
        {QStringLiteral("2024-12-31 20:30:00"), QStringLiteral("2025-01-01 04:30:00")},
        {QStringLiteral("2024-02-28 23:59:59.123+08:00"), QStringLiteral("2024-02-29 07:59:59")},
        {QStringLiteral("2024-05-06 10:00"), QString()},
        {QStringLiteral("2024-13-06 10:00:00"), QString()},
        {QStringLiteral("not a time at all!!"), QString()},
        {std::nullopt, QString()},
    };
    for (const auto& [stored, printed] : cases)
        EXPECT_EQ(PrintTool::_getTimeStr(stored), printed) << stored.value_or("(none)").toStdString();
}

TEST(PrintChannelWidths, ColumnsGetTheirShareOfThePaperInCharacters)
{
    const auto row = [](std::vector<double> weights) {
        std::vector<PrintDataDto> columns;
        for (double w : weights)
            columns.push_back(PrintDataDto::column(QStringLiteral("x"), w));
        return PrintDataDto::group(columns);
    };
    // Reads the children directly, so it may be called for group items alone; a text item has no
    // data to go through.
    const auto widths = [](const PrintDataDto& group) {
        std::vector<int> out;
        for (const PrintDataDto& c : *group.data)
            out.push_back(c.width);
        return out;
    };
    struct Case {
        const char* page;
        std::vector<double> weights;
        std::vector<int> widths;
    };
    // The share is the weight divided by the sum of the weights, times the characters of a line,
    // cut to a whole number. For 58mm that is 3.2 / 6.2 * 32 = 16.5, so 16, and 1 / 6.2 * 32 =
    // 5.2, so 5. The columns then add up to 31, and the character lost to rounding is not handed
    // out. An empty page size shares out 32 characters, as 58mm does.
    const Case cases[] = {
        {"58mm", {3.2, 1, 1, 1}, {16, 5, 5, 5}},
        {"80mm", {1, 1, 1}, {16, 16, 16}},
        {"110mm", {2, 1}, {46, 23}},
        {"", {1, 3}, {8, 24}},
    };
    for (const Case& c : cases) {
        std::vector<PrintDataDto> items = {PrintDataDto::text(QStringLiteral("t")), row(c.weights)};
        devices::PrintConfigDto config;
        config.pageSize = QString::fromLatin1(c.page);
        devices::BluetoothPrint::_handleGroupData(items, config);
        EXPECT_EQ(widths(items[1]), c.widths) << c.page;
        // An item outside a group keeps its width of 0.
        EXPECT_EQ(items[0].width, 0);
    }

    // Unlike the printer rendering, every child gets a width, whatever its
    // kind; a group whose weights add up to 0 stops the pass there.
    PrintDataDto mixed = row({1, 1});
    mixed.data->at(1).type = PrintTypeEnum::LINE;
    // The last row has the same weights as the first, which gets 16 and 16 of the 32 characters of
    // the default page. Its widths of 0 therefore show that the pass ended at the row before it
    // and did not just skip that row.
    std::vector<PrintDataDto> items = {mixed, row({0, 0}), row({1, 1})};
    devices::BluetoothPrint::_handleGroupData(items, devices::PrintConfigDto());
    EXPECT_EQ(widths(items[0]), (std::vector<int>{16, 16}));
    EXPECT_EQ(widths(items[1]), (std::vector<int>{0, 0}));
    EXPECT_EQ(widths(items[2]), (std::vector<int>{0, 0}));
}
