#include "devices/EscPosGenerator.h"

#include <QTextCodec>
#include <algorithm>

namespace devices {

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char FS = 0x1c;
constexpr char LF = 0x0a;

int clampMultiplier(int m)
{
    return std::clamp(m, 1, 3);
}

int charWidth(QChar c)
{
    return c.unicode() < 0x80 ? 1 : 2;
}

// Splits a text into pieces no wider than `room` (at least one character
// each, so a character wider than the room still goes out).
std::vector<QString> wrap(const QString& text, int room)
{
    std::vector<QString> pieces;
    QString current;
    int used = 0;
    for (const QChar c : text) {
        const int w = charWidth(c);
        if (!current.isEmpty() && used + w > room) {
            pieces.push_back(current);
            current.clear();
            used = 0;
        }
        current += c;
        used += w;
    }
    if (!current.isEmpty() || pieces.empty())
        pieces.push_back(current);
    return pieces;
}

} // namespace

EscPosGenerator::EscPosGenerator(PaperWidth paper)
    : chars_(paper == PaperWidth::mm80 ? 48 : 32)
    , dots_(paper == PaperWidth::mm80 ? 558 : 372)
{
}

int EscPosGenerator::printedWidth(const QString& text)
{
    int w = 0;
    for (const QChar c : text)
        w += charWidth(c);
    return w;
}

QByteArray EscPosGenerator::encode(const QString& text, bool chinese) const
{
    if (chinese) {
        static QTextCodec* const gbk = QTextCodec::codecForName("GBK");
        QByteArray bytes;
        bytes += FS;
        bytes += '&';
        // Control characters would be read as commands by the printer.
        QString clean = text;
        for (QChar& c : clean)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = QLatin1Char(' ');
        bytes += gbk ? gbk->fromUnicode(clean) : clean.toLatin1();
        bytes += FS;
        bytes += '.';
        return bytes;
    }
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes += (c.unicode() >= 0x20 && c.unicode() < 0x7f) ? char(c.unicode()) : '?';
    return bytes;
}

QByteArray EscPosGenerator::styleBytes(const PosStyles& styles)
{
    QByteArray b;
    b += ESC;
    b += 'E';
    b += char(styles.bold ? 1 : 0);
    b += GS;
    b += '!';
    b += char(((clampMultiplier(styles.width) - 1) << 4) | (clampMultiplier(styles.height) - 1));
    return b;
}

QByteArray EscPosGenerator::resetBytes()
{
    QByteArray b;
    b += ESC;
    b += 'E';
    b += char(0);
    b += GS;
    b += '!';
    b += char(0);
    return b;
}

QByteArray EscPosGenerator::text(const QString& text, const PosStyles& styles, bool chinese) const
{
    QByteArray b;
    b += ESC;
    b += 'a';
    b += char(static_cast<int>(styles.align));
    b += styleBytes(styles);
    b += encode(text, chinese);
    b += LF;
    b += resetBytes();
    b += ESC;
    b += 'a';
    b += char(0);
    return b;
}

PosColumn EscPosGenerator::column(const QString& text, int width, const PosStyles& styles, bool chinese)
{
    if (width < 1 || width > 12)
        throw EscPosError("Column width must be between 1..12");
    return PosColumn{text, width, styles, chinese};
}

std::vector<std::vector<EscPosGenerator::RowPiece>> EscPosGenerator::rowLines(const std::vector<PosColumn>& columns) const
{
    int total = 0;
    for (const PosColumn& c : columns) {
        if (c.width < 1 || c.width > 12)
            throw EscPosError("Column width must be between 1..12");
        total += c.width;
    }
    if (total != 12)
        throw EscPosError("Total columns width must be equal to 12");

    // Each cell's share of the line in characters, and its text in pieces
    // that fit that share at the cell's character width.
    struct Cell {
        int room;
        std::vector<QString> pieces;
    };
    std::vector<Cell> cells;
    int start = 0;
    std::size_t lines = 1;
    for (const PosColumn& c : columns) {
        const int from = chars_ * start / 12;
        start += c.width;
        const int room = chars_ * start / 12 - from;
        const int scale = clampMultiplier(c.styles.width);
        cells.push_back(Cell{room, wrap(c.text, std::max(1, room / scale))});
        lines = std::max(lines, cells.back().pieces.size());
    }

    std::vector<std::vector<RowPiece>> out(lines);
    for (std::size_t line = 0; line < lines; ++line) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const PosColumn& c = columns[i];
            const QString piece = line < cells[i].pieces.size() ? cells[i].pieces[line] : QString();
            const int used = printedWidth(piece) * clampMultiplier(c.styles.width);
            const int spare = std::max(0, cells[i].room - used);
            int before = 0;
            if (c.styles.align == PosAlign::right)
                before = spare;
            else if (c.styles.align == PosAlign::center)
                before = spare / 2;
            out[line].push_back(RowPiece{before, piece, spare - before, &c});
        }
    }
    return out;
}

QByteArray EscPosGenerator::row(const std::vector<PosColumn>& columns) const
{
    QByteArray b;
    b += ESC;
    b += 'a';
    b += char(0);
    for (const std::vector<RowPiece>& line : rowLines(columns)) {
        for (const RowPiece& p : line) {
            b += QByteArray(p.before, ' ');
            if (!p.text.isEmpty()) {
                b += styleBytes(p.column->styles);
                b += encode(p.text, p.column->chinese);
                b += resetBytes();
            }
            b += QByteArray(p.after, ' ');
        }
        b += LF;
    }
    return b;
}

QByteArray EscPosGenerator::feed(int lines)
{
    return QByteArray(std::max(0, lines), LF);
}

} // namespace devices
