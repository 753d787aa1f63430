#pragma once

#include "core/Json.h"
#include "model/enums/WireEnum.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// One print item: a printer-independent description of a receipt or slip as a
// flat list of text lines, rows of columns (groups), rules, pictures and blank
// feeds. The layouts build the lists; the renderer turns them into ESC/POS
// bytes, the Android print channel receives them as JSON.
namespace devices {

enum class PrintTypeEnum { TEXT, GROUP, LINE, DOUBLE_LINE, TABLE, IMAGE, EMPTY };
enum class PrintFontSizeEnum { SMALL, MIDDLE, BIG };
enum class PrintAlignEnum { CENTER, RIGHT, LEFT };
// Paper of the Android print channel, looked up from "58mm", "80mm", "110mm".
enum class PrintPaperSize { fiftyEight, eighty, onHundredTen };

std::optional<PrintPaperSize> paperSizeOf(const QString& pageSize);

struct PrintDataDto {
    PrintTypeEnum type = PrintTypeEnum::TEXT;
    QString content;
    PrintFontSizeEnum fontSize = PrintFontSizeEnum::SMALL;
    PrintAlignEnum align = PrintAlignEnum::LEFT;
    bool isBold = false;
    // The columns of a GROUP item, left to right.
    std::optional<std::vector<PrintDataDto>> data;
    // Width in characters of a column on the Android print channel.
    int width = 0;
    // Share of a column in its group; never written.
    double columnWeight = 1.0;
    // Never set by the till; written as null.
    std::optional<core::Json> columnWidthRatio;
    int numColumns = 1;
    std::optional<core::Json> maxChar;
    std::optional<core::Json> commandIndexs;
    std::optional<core::Json> isFillLine;
    int widths = 0;
    int lineGap = -1;
    int size = -1;
    int columnWidth_English = 0;
    // Blank lines of an EMPTY item.
    int lines = 0;
    int start_lines = 0;
    // Width of a picture on the Android print channel.
    int imageWidth = 0;

    PrintDataDto() = default;
    PrintDataDto(PrintTypeEnum type, QString content)
        : type(type)
        , content(std::move(content))
    {
    }

    // All 19 keys in the channel's order, absent values as null.
    core::Json toJson() const;
    // The reverse of toJson (the weight is not carried and reads as 1).
    static PrintDataDto fromMap(const core::Json& map);

    // Convenience builders for the layouts.
    static PrintDataDto text(QString content, PrintFontSizeEnum fontSize = PrintFontSizeEnum::SMALL,
                             PrintAlignEnum align = PrintAlignEnum::LEFT, bool isBold = false);
    static PrintDataDto column(QString content, double columnWeight, PrintAlignEnum align = PrintAlignEnum::LEFT,
                               bool isBold = false);
    static PrintDataDto group(std::vector<PrintDataDto> columns);
    static PrintDataDto empty(int lines);
    static PrintDataDto image(QString base64, int imageWidth);
};

// The JSON text of a list of items (each by toJson), as the print channel gets it.
core::Json itemsJson(const std::vector<PrintDataDto>& items);

} // namespace devices

namespace model {

template <>
struct EnumTexts<devices::PrintTypeEnum> {
    static constexpr std::array<std::pair<devices::PrintTypeEnum, std::string_view>, 7> table{{
        {devices::PrintTypeEnum::TEXT, "text"},
        {devices::PrintTypeEnum::GROUP, "group"},
        {devices::PrintTypeEnum::LINE, "line"},
        {devices::PrintTypeEnum::DOUBLE_LINE, "doubleLine"},
        {devices::PrintTypeEnum::TABLE, "table"},
        {devices::PrintTypeEnum::IMAGE, "image"},
        {devices::PrintTypeEnum::EMPTY, "empty"},
    }};
};
template <>
struct EnumTexts<devices::PrintFontSizeEnum> {
    static constexpr std::array<std::pair<devices::PrintFontSizeEnum, std::string_view>, 3> table{{
        {devices::PrintFontSizeEnum::SMALL, "small"},
        {devices::PrintFontSizeEnum::MIDDLE, "middle"},
        {devices::PrintFontSizeEnum::BIG, "big"},
    }};
};
template <>
struct EnumTexts<devices::PrintAlignEnum> {
    static constexpr std::array<std::pair<devices::PrintAlignEnum, std::string_view>, 3> table{{
        {devices::PrintAlignEnum::CENTER, "center"},
        {devices::PrintAlignEnum::RIGHT, "right"},
        {devices::PrintAlignEnum::LEFT, "left"},
    }};
};
template <>
struct EnumTexts<devices::PrintPaperSize> {
    static constexpr std::array<std::pair<devices::PrintPaperSize, std::string_view>, 3> table{{
        {devices::PrintPaperSize::fiftyEight, "58mm"},
        {devices::PrintPaperSize::eighty, "80mm"},
        {devices::PrintPaperSize::onHundredTen, "110mm"},
    }};
};

} // namespace model
