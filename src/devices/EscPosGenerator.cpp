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

bool isNumberChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-' || c == u'%';
}

// The text cut into what a line break may not split: each number (a run of
// digits with its point, sign and separators) is one token, every other
// character a token of its own.
std::vector<QString> tokens(const QString& text)
{
    std::vector<QString> out;
    for (const QChar c : text) {
        if (isNumberChar(c) && !out.empty() && !out.back().isEmpty() && isNumberChar(out.back().back()))
            out.back() += c;
        else
            out.push_back(QString(c));
    }
    return out;
}

// The widest number in a text: the least room its cell needs so that no
// number is split over two lines.
int widestNumber(const QString& text)
{
    int widest = 0;
    for (const QString& t : tokens(text))
        if (isNumberChar(t.front()))
            widest = std::max(widest, int(t.size()));
    return widest;
}

// Splits a text into pieces no wider than `room`, never inside a number that
// fits the room (at least one character each, so a character or a number
// wider than the room still goes out, over several pieces).
std::vector<QString> wrap(const QString& text, int room)
{
    std::vector<QString> pieces;
    QString current;
    int used = 0;
    auto put = [&](const QString& piece, int w) {
        if (!current.isEmpty() && used + w > room) {
            pieces.push_back(current);
            current.clear();
            used = 0;
        }
        current += piece;
        used += w;
    };
    for (const QString& t : tokens(text)) {
        const int w = EscPosGenerator::printedWidth(t);
        if (w <= room) {
            put(t, w);
            continue;
        }
        for (const QChar c : t)
            put(QString(c), charWidth(c));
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

namespace {

int widthOf(const PosColumn& c, const QString& text)
{
    return EscPosGenerator::printedWidth(text) * clampMultiplier(c.styles.width);
}

// Gives a cell too narrow for a number in it what the cells beside it leave
// unused, nearest first. False when some number still lacks room.
bool reflow(const std::vector<const PosColumn*>& columns, std::vector<int>& rooms)
{
    const std::size_t n = columns.size();
    std::vector<int> spare(n);
    // A cell that gives keeps a blank beside its text, so that two numbers
    // never touch and read as one.
    for (std::size_t i = 0; i < n; ++i)
        spare[i] = std::max(0, rooms[i] - widthOf(*columns[i], columns[i]->text) - 1);
    bool fits = true;
    for (std::size_t i = 0; i < n; ++i) {
        int lacking = widestNumber(columns[i]->text) * clampMultiplier(columns[i]->styles.width) - rooms[i];
        for (std::size_t d = 1; d < n && lacking > 0; ++d) {
            for (const std::size_t j : {i + d, i - d}) { // i - d wraps past 0 to a value >= n
                if (j >= n || lacking <= 0)
                    continue;
                const int taken = std::min(spare[j], lacking);
                spare[j] -= taken;
                rooms[j] -= taken;
                rooms[i] += taken;
                lacking -= taken;
            }
        }
        fits = fits && lacking <= 0;
    }
    return fits;
}

} // namespace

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

    // Each cell's share of the line in characters.
    std::vector<const PosColumn*> cells;
    std::vector<int> rooms;
    int start = 0;
    for (const PosColumn& c : columns) {
        const int from = chars_ * start / 12;
        start += c.width;
        cells.push_back(&c);
        rooms.push_back(chars_ * start / 12 - from);
    }
    std::vector<std::vector<RowPiece>> out;
    // A number is never split over two lines. When the row is too narrow
    // for its numbers even with the room the cells leave unused, its first
    // cell (the goods' code) goes on a line of its own and the others share
    // the whole line.
    std::vector<int> tried = rooms;
    if (!reflow(cells, tried) && cells.size() > 1) {
        std::vector<const PosColumn*> rest(cells.begin() + 1, cells.end());
        std::vector<int> restRooms(rooms.begin() + 1, rooms.end());
        restRooms.front() += rooms.front();
        std::vector<int> restTried = restRooms;
        if (reflow(rest, restTried)) {
            const PosColumn& first = *cells.front();
            const int scale = clampMultiplier(first.styles.width);
            const std::vector<QString> firstLines =
                first.text.trimmed().isEmpty() ? std::vector<QString>() : wrap(first.text, std::max(1, chars_ / scale));
            for (const QString& piece : firstLines) {
                const int spare = std::max(0, chars_ - widthOf(first, piece));
                out.push_back({RowPiece{0, piece, spare, &first}});
            }
            cells = std::move(rest);
            tried = std::move(restTried);
        }
    }
    rooms = std::move(tried);

    // Each cell's text in pieces that fit its room at the cell's character
    // width.
    std::vector<std::vector<QString>> pieces;
    std::size_t lines = 1;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int scale = clampMultiplier(cells[i]->styles.width);
        pieces.push_back(wrap(cells[i]->text, std::max(1, rooms[i] / scale)));
        lines = std::max(lines, pieces.back().size());
    }
    for (std::size_t line = 0; line < lines; ++line) {
        std::vector<RowPiece> row;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const PosColumn& c = *cells[i];
            const QString piece = line < pieces[i].size() ? pieces[i][line] : QString();
            const int spare = std::max(0, rooms[i] - widthOf(c, piece));
            int before = 0;
            if (c.styles.align == PosAlign::right)
                before = spare;
            else if (c.styles.align == PosAlign::center)
                before = spare / 2;
            row.push_back(RowPiece{before, piece, spare - before, &c});
        }
        out.push_back(std::move(row));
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
