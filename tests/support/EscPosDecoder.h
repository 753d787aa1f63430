#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace testsupport {

// Reads the printer bytes of the till back into "virtual paper": the lines as
// a printer would print them, with alignment, weight and size, and the
// pictures rebuilt from their raster bands. Only the commands the till's
// generator writes are known; any other byte stops the decoding with an
// error naming it and its offset, so stray bytes fail the test that reads them.

enum class PaperAlign { left = 0, center = 1, right = 2 };

// A stretch of one line printed in one style.
struct PaperRun {
    QString text;
    bool bold = false;
    int width = 1;  // character width multiplier
    int height = 1; // character height multiplier
};

struct PaperLine {
    enum class Kind { text, picture, cut, drawer };
    Kind kind = Kind::text;
    PaperAlign align = PaperAlign::left;
    // The style of the line's first run with visible text.
    bool bold = false;
    int width = 1;
    int height = 1;
    QString text; // the whole line (a row with its padding); "" for a blank feed
    std::vector<PaperRun> runs;
    QImage picture;          // pictures: black dots on white
    QByteArray drawerPulse;  // drawer: the bytes after ESC p
};

struct VirtualPaper {
    std::vector<PaperLine> lines;
    QString error; // empty when every byte was understood

    bool ok() const { return error.isEmpty(); }
    // The text lines only, trailing spaces removed (pictures, cut and drawer
    // left out).
    QStringList texts() const;
    // One readable line per paper line, for golden texts:
    //   "<C B x2> 门店" - a text line with its non-default marks (C/R alignment,
    //   B bold, x2/x3 size, or wNhM when width and height differ);
    //   "[picture 240x240]", "[cut]", "[drawer 00 3c ff]".
    QString dump() const;
};

VirtualPaper decodeEscPos(const QByteArray& bytes);

// The text of the QR code in a picture (read with zbar after a white border is
// added), or nothing.
std::optional<QString> readQrCode(const QImage& picture);

} // namespace testsupport
