/*
 * Turns print items into the lines the preview draws, measured with the same EscPosGenerator and
 * PrintRender code that printing is built on. layoutReceiptPaper sends each item to a helper that
 * appends zero or more lines, and items that cannot be laid out append none. Wrapping is not done
 * here but in wrappedOnPaper, which callers apply to a finished line with the paper's character
 * count.
 */
#include "shell/receipt/ReceiptPreviewLines.h"

#include "devices/EscPosGenerator.h"
#include "devices/PrintRender.h"

#include <algorithm>

namespace shell {

namespace {

using devices::PrintDataDto;
using devices::PrintTypeEnum;

int scaleOf(const PrintDataDto& item)
{
    return item.fontSize == devices::PrintFontSizeEnum::BIG ? 3 : item.fontSize == devices::PrintFontSizeEnum::MIDDLE ? 2 : 1;
}

// Control characters go out as blanks, as the printer gets them.
QString printable(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return text;
}

// Empty text gives a line without runs, which is how a blank feed is told apart: it takes up
// height but draws nothing.
PreviewLine textLine(const QString& text, devices::PrintAlignEnum align = devices::PrintAlignEnum::LEFT, bool bold = false,
                     int scale = 1)
{
    PreviewLine line;
    line.align = align;
    line.text = text;
    if (!text.isEmpty())
        line.runs.push_back(PreviewRun{0, text, bold, scale});
    return line;
}

// Columns and pieces are worked out completely before the first line is appended, so an item that
// raises EscPosError leaves no half-finished row behind.
void addRow(std::vector<PreviewLine>& out, const devices::EscPosGenerator& generator, const PrintDataDto& item)
{
    std::vector<devices::PosColumn> columns;
    std::vector<std::vector<devices::EscPosGenerator::RowPiece>> rows;
    try {
        columns = devices::PrintRender::groupColumns(item);
        if (columns.empty())
            return;
        rows = generator.rowLines(columns);
    } catch (const devices::EscPosError&) {
        return;
    }
    for (const auto& pieces : rows) {
        PreviewLine line;
        line.row = true;
        // Counts columns of size 1. A piece with 2 before it, text of width 4 at scale 2 and 1
        // after it starts at 2, and the next piece begins counting at 2 + 8 + 1 = 11.
        int at = 0;
        for (const auto& p : pieces) {
            at += p.before;
            const QString text = printable(p.text);
            if (!text.isEmpty())
                line.runs.push_back(PreviewRun{at, text, p.column->styles.bold, std::clamp(p.column->styles.width, 1, 3)});
            // Enlarged text is added once per character, so an index into this string is not a
            // paper column; columns are in the runs.
            line.text += QString(p.before, QLatin1Char(' ')) + text + QString(p.after, QLatin1Char(' '));
            at += devices::EscPosGenerator::printedWidth(text) * std::clamp(p.column->styles.width, 1, 3) + p.after;
        }
        out.push_back(std::move(line));
    }
}

void addPicture(std::vector<PreviewLine>& out, const PrintDataDto& item)
{
    if (item.content.isEmpty())
        return;
    // Strict decoding: a single invalid character refuses the picture instead of being skipped.
    // All checks come before the first blank line, so a refused picture adds no empty space
    // either.
    const auto decoded = QByteArray::fromBase64Encoding(item.content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return;
    QImage picture;
    if (!picture.loadFromData(*decoded) || picture.isNull())
        return;
    out.push_back(textLine(QString()));
    PreviewLine line;
    line.kind = PreviewLine::Kind::picture;
    line.align = devices::PrintAlignEnum::CENTER;
    line.picture = picture;
    line.pictureWidth = item.imageWidth;
    out.push_back(std::move(line));
    out.push_back(textLine(QString()));
}

} // namespace

int paperChars(bool paper80mm)
{
    return devices::EscPosGenerator(paper80mm ? devices::PaperWidth::mm80 : devices::PaperWidth::mm58).charsPerLine();
}

std::vector<PreviewLine> layoutReceiptPaper(const std::vector<PrintDataDto>& items, bool paper80mm)
{
    const devices::EscPosGenerator generator(paper80mm ? devices::PaperWidth::mm80 : devices::PaperWidth::mm58);
    std::vector<PreviewLine> out;
    for (const PrintDataDto& item : items) {
        switch (item.type) {
        case PrintTypeEnum::TEXT:
            if (!item.content.isEmpty()) {
                // Bold comes from the renderer's style, the size from the item's own font size
                // through scaleOf.
                const auto style = devices::PrintRender::styleOf(item);
                out.push_back(textLine(printable(item.content), item.align, style.bold, scaleOf(item)));
            }
            break;
        case PrintTypeEnum::GROUP:
            addRow(out, generator, item);
            break;
        case PrintTypeEnum::LINE:
            out.push_back(textLine(QString(generator.charsPerLine(), QLatin1Char('-'))));
            break;
        case PrintTypeEnum::DOUBLE_LINE:
            out.push_back(textLine(QString(generator.charsPerLine(), QLatin1Char('='))));
            break;
        case PrintTypeEnum::TABLE:
            break;
        case PrintTypeEnum::IMAGE:
            addPicture(out, item);
            break;
        case PrintTypeEnum::EMPTY:
            // A count of zero or less adds no line.
            for (int i = 0; i < item.lines; ++i)
                out.push_back(textLine(QString()));
            break;
        }
    }
    return out;
}

// Blank feeds stay in the list as empty strings, so positions still match the text lines. Only
// ordinary spaces are trimmed, not full-width ones.
QStringList paperTexts(const std::vector<PreviewLine>& lines)
{
    QStringList out;
    for (const PreviewLine& line : lines) {
        if (line.kind != PreviewLine::Kind::text)
            continue;
        QString t = line.text;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        out << t;
    }
    return out;
}

QStringList wrappedOnPaper(const PreviewLine& line, int chars)
{
    // Rows are already fitted to the paper and blank feeds have nothing to wrap; both return
    // exactly one piece, so heightForWidth counts one line for them.
    if (line.row || line.runs.empty())
        return {line.text};
    const int scale = line.runs.front().scale;
    // The room shrinks with the scale and is rounded down: 32 characters at scale 3 leave 10, so
    // 12 letters become pieces of 10 and 2, while Chinese characters fit five to a piece.
    const int room = std::max(1, chars / scale);
    QStringList pieces;
    QString current;
    int used = 0;
    for (const QChar c : line.text) {
        const int w = c.unicode() < 0x80 ? 1 : 2;
        // A piece that is still empty takes the next character even when it is wider than the
        // room; otherwise an empty piece would be added in front of it.
        if (!current.isEmpty() && used + w > room) {
            pieces << current;
            current.clear();
            used = 0;
        }
        current += c;
        used += w;
    }
    if (!current.isEmpty() || pieces.isEmpty())
        pieces << current;
    return pieces;
}

} // namespace shell
