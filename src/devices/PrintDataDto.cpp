/*
 * Carries print items to and from JSON and builds the kinds of item the layouts need. toJson and
 * fromMap share one field table, in which the enum members go through their wire texts instead of
 * numbers. The builders start from a type and a content, then set the members that matter for that
 * kind and leave the rest at their defaults.
 */
#include "devices/PrintDataDto.h"

#include "core/Fields.h"

namespace devices {

namespace {

template <class E>
std::optional<E> enumRead(const core::Json& v)
{
    // The type is checked first because get would throw on a number or null; such a value gives no
    // enum value instead.
    return v.is_string() ? model::fromWire<E>(QString::fromStdString(v.get<std::string>())) : std::nullopt;
}

template <class E>
core::Json enumWrite(const E& value)
{
    return model::wireText(value).toStdString();
}

template <class E, class M>
auto enumField(std::string_view key, M PrintDataDto::*member)
{
    return core::fields::field(key, member).with(nullptr, &enumWrite<E>).convertedBy(&enumRead<E>);
}

// A member without an entry, such as columnWeight, is neither written nor read. The keys are wire
// names, so respelling one changes the JSON.
const auto& printDataFields()
{
    namespace f = core::fields;
    using D = PrintDataDto;
    static const auto table = f::table(
        f::field("data", &D::data).lenient(),
        enumField<PrintTypeEnum>("type", &D::type),
        f::field("content", &D::content).lenient(),
        enumField<PrintFontSizeEnum>("fontSize", &D::fontSize),
        enumField<PrintAlignEnum>("align", &D::align),
        f::field("maxChar", &D::maxChar),
        f::field("columnWidthRatio", &D::columnWidthRatio),
        f::field("numColumns", &D::numColumns).lenient(),
        f::field("commandIndexs", &D::commandIndexs),
        f::field("isFillLine", &D::isFillLine),
        f::field("width", &D::width).lenient(),
        f::field("widths", &D::widths).lenient(),
        f::field("lineGap", &D::lineGap).lenient(),
        f::field("size", &D::size).lenient(),
        f::field("columnWidth_English", &D::columnWidth_English).lenient(),
        f::field("lines", &D::lines).lenient(),
        f::field("start_lines", &D::start_lines).lenient(),
        f::field("isBold", &D::isBold).lenient(),
        f::field("imageWidth", &D::imageWidth).lenient());
    return table;
}

} // namespace

std::optional<PrintPaperSize> paperSizeOf(const QString& pageSize)
{
    return model::fromWire<PrintPaperSize>(pageSize);
}

core::Json PrintDataDto::toJson() const
{
    return core::fields::write(printDataFields(), *this);
}

PrintDataDto PrintDataDto::fromMap(const core::Json& map)
{
    return core::fields::readNew<PrintDataDto>(printDataFields(), map, "print item");
}

PrintDataDto PrintDataDto::text(QString content, PrintFontSizeEnum fontSize, PrintAlignEnum align, bool isBold)
{
    PrintDataDto item(PrintTypeEnum::TEXT, std::move(content));
    item.fontSize = fontSize;
    item.align = align;
    item.isBold = isBold;
    return item;
}

// Weights count only relative to the others of the group: 2 and 1 become 8 and 4 of the 12 grid
// units. With a weight of zero or less the renderer leaves the column out.
PrintDataDto PrintDataDto::column(QString content, double columnWeight, PrintAlignEnum align, bool isBold)
{
    PrintDataDto item = text(std::move(content), PrintFontSizeEnum::SMALL, align, isBold);
    item.columnWeight = columnWeight;
    return item;
}

PrintDataDto PrintDataDto::group(std::vector<PrintDataDto> columns)
{
    PrintDataDto item(PrintTypeEnum::GROUP, QString());
    item.data = std::move(columns);
    return item;
}

PrintDataDto PrintDataDto::empty(int lines)
{
    PrintDataDto item(PrintTypeEnum::EMPTY, QString());
    item.lines = lines;
    return item;
}

// The width matters for the JSON only; the ESC/POS renderer scales a picture to its own 240-dot
// canvas.
PrintDataDto PrintDataDto::image(QString base64, int imageWidth)
{
    PrintDataDto item(PrintTypeEnum::IMAGE, std::move(base64));
    item.imageWidth = imageWidth;
    return item;
}

core::Json itemsJson(const std::vector<PrintDataDto>& items)
{
    // Starting as an array makes an empty list come out as [] rather than null.
    core::Json list = core::Json::array();
    for (const PrintDataDto& item : items)
        list.push_back(item.toJson());
    return list;
}

} // namespace devices
