/*
 * Turns a list of print items into the bytes of one ESC/POS job, ended by a feed and a cut.
 * renderJob picks the paper and hands the list to generateList, which adds the bytes item by item
 * in order. A group's weights become grid widths that add up to 12, as the generator's row
 * demands; a picture is scaled onto a square greyscale canvas and sent as bands of dots. A refusal
 * on the way is thrown as EscPosError, and renderJob then returns its message and no bytes.
 */
#include "devices/PrintRender.h"

#include <algorithm>
#include <cmath>

namespace devices {

PosStyles PrintRender::styleOf(const PrintDataDto& item)
{
    PosStyles s;
    const int m = item.fontSize == PrintFontSizeEnum::BIG ? 3 : item.fontSize == PrintFontSizeEnum::MIDDLE ? 2 : 1;
    s.height = m;
    s.width = m;
    s.bold = item.isBold;
    // The two enums number their values differently (CENTER is 0, PosAlign::center is 1), so the
    // alignment is mapped by name; a cast would print centred text at the left.
    s.align = item.align == PrintAlignEnum::CENTER ? PosAlign::center
              : item.align == PrintAlignEnum::RIGHT ? PosAlign::right
                                                    : PosAlign::left;
    return s;
}

namespace {

int luminance(QRgb p)
{
    // The factors add up to 1000, so a grey keeps its own value and can pass through here twice
    // unchanged. Pure red gives 76.
    return (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p)) / 1000;
}

constexpr int kCanvas = 240;

} // namespace

QByteArray PrintRender::cashBoxPulse()
{
    // The length is given because the third byte is zero and would otherwise end the string.
    return QByteArray("\x1b\x70\x00\x3c\xff", 5);
}

RenderResult PrintRender::renderJob(const std::vector<PrintDataDto>& items, const QString& pageSize)
{
    // Any size other than "80mm", "110mm" included, is laid out for 58 mm paper.
    const EscPosGenerator generator(pageSize == QLatin1String("80mm") ? PaperWidth::mm80 : PaperWidth::mm58);
    RenderResult result;
    try {
        result.bytes = generateList(generator, items);
    } catch (const EscPosError& e) {
        return RenderResult{QByteArray(), QString::fromUtf8(e.what())};
    }
    result.bytes += EscPosGenerator::feed(4);
    result.bytes += "\x1b\x69";
    return result;
}

QByteArray PrintRender::generateList(const EscPosGenerator& generator, const std::vector<PrintDataDto>& items)
{
    QByteArray bytes;
    for (const PrintDataDto& item : items) {
        switch (item.type) {
        case PrintTypeEnum::TEXT:
            // Without this check an empty text would still print a blank line, since text ends
            // with a line feed.
            if (!item.content.isEmpty())
                bytes += generator.text(item.content, styleOf(item), true);
            break;
        case PrintTypeEnum::GROUP:
            bytes += generateGroup(generator, item);
            break;
        case PrintTypeEnum::LINE:
            bytes += generator.text(QString(generator.charsPerLine(), QLatin1Char('-')));
            break;
        case PrintTypeEnum::DOUBLE_LINE:
            bytes += generator.text(QString(generator.charsPerLine(), QLatin1Char('=')));
            break;
        case PrintTypeEnum::TABLE:
            break;
        case PrintTypeEnum::IMAGE:
            bytes += generateImage(item.content);
            break;
        case PrintTypeEnum::EMPTY:
            bytes += EscPosGenerator::feed(item.lines);
            break;
        }
    }
    return bytes;
}

std::vector<PosColumn> PrintRender::groupColumns(const PrintDataDto& item)
{
    if (!item.data)
        return {};
    std::vector<const PrintDataDto*> children;
    // Keeping only weights above zero also keeps the sum that groupWidths divides by above zero.
    for (const PrintDataDto& child : *item.data)
        if (child.type == PrintTypeEnum::TEXT && child.columnWeight > 0)
            children.push_back(&child);
    if (children.empty())
        return {};
    if (children.size() > 12)
        throw EscPosError("一个group最多12列");
    std::vector<double> weights;
    for (const PrintDataDto* child : children)
        weights.push_back(child->columnWeight);
    const std::vector<int> widths = groupWidths(weights);
    std::vector<PosColumn> columns;
    for (std::size_t i = 0; i < children.size(); ++i)
        columns.push_back(EscPosGenerator::column(children[i]->content, widths[i], styleOf(*children[i]), true));
    return columns;
}

QByteArray PrintRender::generateGroup(const EscPosGenerator& generator, const PrintDataDto& item)
{
    const std::vector<PosColumn> columns = groupColumns(item);
    if (columns.empty())
        return {};
    return generator.row(columns);
}

std::vector<int> PrintRender::groupWidths(const std::vector<double>& weights)
{
    double sum = 0.0;
    for (double w : weights)
        sum += w;
    std::vector<int> widths;
    for (double w : weights) {
        // Weights 2, 1, 1 give 6, 3, 3. Weights 12 and 1 give 11 and 0, and the 0 is refused.
        // Units lost by rounding down are handed out in transformWidth.
        const int width = static_cast<int>(12 / sum * w);
        if (width < 1 || width > 12)
            throw EscPosError("Column width must be between 1..12");
        widths.push_back(width);
    }
    transformWidth(widths, 12);
    return widths;
}

void PrintRender::transformWidth(std::vector<int>& widths, int total)
{
    if (widths.empty())
        return;
    // The columns still being fitted, and their widths' sum; one-unit
    // columns keep their unit and leave the fitting.
    std::vector<std::size_t> fitted;
    int sum = 0;
    for (std::size_t i = widths.size(); i-- > 0;) {
        if (widths[i] <= 1) {
            widths[i] = 1;
            // The unit comes off the total: seven equal columns arrive as 1 each, leave 5 units to
            // give, and end as 2, 2, 2, 2, 2, 1, 1.
            --total;
        } else {
            sum += widths[i];
            fitted.insert(fitted.begin(), i);
        }
    }
    if (sum == total)
        return;
    int given = 0;
    for (std::size_t i : fitted) {
        // Five equal columns arrive as 2 each, 10 in all: 12 / 10 * 2 rounds down to 2 again, and
        // the 2 units left over make it 3, 3, 2, 2, 2.
        widths[i] = static_cast<int>(double(total) / sum * widths[i]);
        given += widths[i];
    }
    // What rounding left goes to the fitted columns from the first; with none
    // left to fit (seven to eleven columns of nearly equal weight all came
    // out one unit wide), to every column in turn.
    int shortfall = total - given;
    if (fitted.empty())
        for (std::size_t i = 0; i < widths.size(); ++i)
            fitted.push_back(i);
    for (std::size_t k = 0; shortfall > 0; k = (k + 1) % fitted.size(), --shortfall)
        ++widths[fitted[k]];
}

QByteArray PrintRender::generateImage(const QString& base64)
{
    if (base64.isEmpty())
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Damaged Base64 ends the whole job, whereas sound Base64 that holds no readable picture just
    // prints nothing.
    if (!decoded)
        throw EscPosError("Invalid Base64 picture");
    QImage picture;
    if (!picture.loadFromData(*decoded) || picture.isNull())
        return {};
    QByteArray bytes = EscPosGenerator::feed(1);
    bytes += draw2PxPoint(imageCanvas(picture));
    bytes += EscPosGenerator::feed(1);
    return bytes;
}

QImage PrintRender::imageCanvas(const QImage& picture)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    // 240 dots high with the width in proportion; a picture wider than high
    // is made 240 dots wide instead, so that all of it lands on the canvas
    // (at 240 high it would overhang both sides and come out cut and shifted).
    int copyWidth = kCanvas;
    int copyHeight = kCanvas;
    // At least 1 dot is kept on the short side: 1000 by 1 would round to 0, and scaling to a zero
    // side gives a null image.
    if (source.width() > source.height())
        copyHeight = std::max(1, static_cast<int>(std::lround(double(source.height()) * kCanvas / source.width())));
    else
        copyWidth = std::max(1, static_cast<int>(std::lround(double(source.width()) * kCanvas / source.height())));
    const QImage copy = source.scaled(copyWidth, copyHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage canvas(kCanvas, kCanvas, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 255));

    // Centred across but set at the top: a 480 by 120 picture becomes 240 by 60, and the 180 rows
    // below stay white and are still sent.
    const int offset = (canvas.width() - copy.width()) / 2;
    const int n = std::min(canvas.width(), copy.width());
    const int m = std::min(canvas.height(), copy.height());
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const int x = offset + j;
            if (x < 0 || x >= canvas.width())
                continue;
            const int sx = static_cast<int>(double(copy.width()) / n * j);
            const int sy = static_cast<int>(double(i) * copy.height() / m);
            canvas.setPixel(x, i, copy.pixel(std::min(sx, copy.width() - 1), std::min(sy, copy.height() - 1)));
        }
    }
    // Greyscale.
    for (int y = 0; y < canvas.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            const int g = luminance(row[x]);
            row[x] = qRgb(g, g, g);
        }
    }
    return canvas;
}

QByteArray PrintRender::draw2PxPoint(const QImage& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    // Line spacing 0 lets the bands meet without white gaps. The centring stays on afterwards;
    // text and row each set their own alignment.
    QByteArray b("\x1b\x33\x00\x1b\x61\x01", 6);
    // Rounded up to whole bands of 24 rows: 240 rows make 10 bands, 25 would make 2, with the rows
    // past the picture left blank.
    for (int band = 0; band < (h + 23) / 24; ++band) {
        b += "\x1b\x2a\x21";
        b += char(w % 256);
        b += char(w / 256);
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) {
                unsigned char byte = 0;
                for (int l = 0; l < 8; ++l) {
                    // A column is three bytes from top to bottom, the highest bit uppermost: band
                    // 1, k 2, l 3 is row 43.
                    const int y = band * 24 + k * 8 + l;
                    if (y < h && luminance(picture.pixel(x, y)) < 128)
                        byte |= static_cast<unsigned char>(0x80 >> l);
                }
                b += char(byte);
            }
        }
        b += '\n';
    }
    // Back to the default line spacing, or the lines after the picture would keep spacing 0.
    b += "\x1b\x32";
    return b;
}

} // namespace devices
