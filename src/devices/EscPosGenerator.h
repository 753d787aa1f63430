#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

namespace devices {

// Our own ESC/POS command generator, as far as the receipts use it: text lines
// in a style, rows of up to 12 columns on a 12-unit grid, feeds. GBK text for
// Chinese goes out between FS & and FS . (double-byte mode).
//
// Bytes of a text line: ESC a <align>, ESC E <bold>, GS ! <size>, the text
// (Chinese option: FS & <GBK> FS .; else ASCII, other characters as "?"),
// LF, then the style back to the defaults (ESC E 0, GS ! 0, ESC a 0).
// A row is printed as one or more lines, left aligned, each cell padded with
// plain spaces to its share of the line; a cell's text wraps within its cell.

enum class PosAlign { left = 0, center = 1, right = 2 };

struct PosStyles {
    bool bold = false;
    PosAlign align = PosAlign::left;
    int height = 1; // multiplier 1 to 3
    int width = 1;  // multiplier 1 to 3
};

struct PosColumn {
    QString text;
    int width = 1; // units of the 12-unit grid
    PosStyles styles;
    bool chinese = true;
};

// What the generator refuses ("Column width must be between 1..12", ...).
class EscPosError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PaperWidth { mm58, mm80 };

class EscPosGenerator {
public:
    explicit EscPosGenerator(PaperWidth paper);

    int charsPerLine() const { return chars_; } // 32 or 48
    int dotsPerLine() const { return dots_; }   // 372 or 558

    QByteArray text(const QString& text, const PosStyles& styles = {}, bool chinese = false) const;
    // Checks the width (throws EscPosError outside 1..12).
    static PosColumn column(const QString& text, int width, const PosStyles& styles = {}, bool chinese = true);
    // Throws EscPosError when the widths do not add up to 12.
    QByteArray row(const std::vector<PosColumn>& columns) const;
    // A row as the printer prints it: per line, per column, the piece of the
    // cell's text on that line with the spaces before and after it. The
    // receipt preview draws rows from this, so that it matches the paper.
    struct RowPiece {
        int before = 0;
        QString text;
        int after = 0;
        const PosColumn* column = nullptr;
    };
    std::vector<std::vector<RowPiece>> rowLines(const std::vector<PosColumn>& columns) const;
    static QByteArray feed(int lines);

    // Printed width of a text in characters of size 1: two for every
    // double-byte character.
    static int printedWidth(const QString& text);

private:
    QByteArray encode(const QString& text, bool chinese) const;
    static QByteArray styleBytes(const PosStyles& styles);
    static QByteArray resetBytes();

    int chars_;
    int dots_;
};

} // namespace devices
