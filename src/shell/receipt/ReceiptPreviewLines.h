#pragma once

#include "devices/PrintDataDto.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace shell {

// A stretch of a paper line in one style, placed at a character column.
struct PreviewRun {
    int column = 0; // in characters of size 1 from the left edge
    QString text;
    bool bold = false;
    int scale = 1; // character size multiplier
};

// One line of receipt paper as the printer prints a list of print items: a
// text line (a text item, one line of a row, a rule, a blank feed) or a
// picture.
struct PreviewLine {
    enum class Kind { text, picture };
    Kind kind = Kind::text;
    devices::PrintAlignEnum align = devices::PrintAlignEnum::LEFT;
    // The whole line as printed (a row with its padding); "" for a blank feed.
    QString text;
    // Rows: one run per cell that holds text. Text items: one run at column 0,
    // placed by the alignment.
    std::vector<PreviewRun> runs;
    bool row = false;
    QImage picture;
    int pictureWidth = 0; // the item's picture width, for the screen
};

// Lays out print items into the lines of paper of that width, as the
// renderer sends them: a text item is one line (the printer wraps a long
// one), a row its cells on the 12-unit grid, a rule a line of "-" or "=",
// a picture a blank line, the picture and a blank line. Items the renderer
// refuses (a group of more than 12 cells, a picture that is not Base64) are
// left out.
std::vector<PreviewLine> layoutReceiptPaper(const std::vector<devices::PrintDataDto>& items, bool paper80mm);

// The printed characters of one line of paper: 48 on 80 mm, 32 on 58 mm.
int paperChars(bool paper80mm);

// The text lines of a layout (pictures left out), trailing spaces removed.
QStringList paperTexts(const std::vector<PreviewLine>& lines);

// How a text line lands on the paper: pieces of at most `chars` printed
// characters (at its scale), the way the printer wraps it.
QStringList wrappedOnPaper(const PreviewLine& line, int chars);

} // namespace shell
