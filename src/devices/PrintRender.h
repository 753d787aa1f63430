#pragma once

#include "devices/EscPosGenerator.h"
#include "devices/PrintDataDto.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace devices {

// What rendering a job gives: its bytes, or why it could not be rendered (then
// nothing of it may be sent).
struct RenderResult {
    QByteArray bytes;
    QString error; // empty when rendered
    bool ok() const { return error.isEmpty(); }
};

// Turns print items into the ESC/POS bytes of one job.
class PrintRender {
public:
    // The whole job: the items, a feed of 4 lines and the cut (ESC i). Paper
    // is 80 mm only for exactly "80mm", else 58 mm.
    static RenderResult renderJob(const std::vector<PrintDataDto>& items, const QString& pageSize);

    // The cells of a GROUP item as the printer gets them: its TEXT columns of
    // positive weight on the 12-unit grid; none for a group without any.
    // Throws EscPosError for more than 12 columns or a width that comes out 0.
    static std::vector<PosColumn> groupColumns(const PrintDataDto& item);
    // The style of an item's text.
    static PosStyles styleOf(const PrintDataDto& item);

    // The column widths of a group from its columns' weights, fitted to the
    // 12-unit grid. Throws EscPosError for a width that comes out 0.
    static std::vector<int> groupWidths(const std::vector<double>& weights);
    // Fits widths (each at least 1) to add up to `total`. Columns of width 1
    // keep it; the others grow in proportion and the first ones take what
    // rounding leaves. Always ends: when every column is 1 wide the spare
    // units go to the columns in turn from the first.
    static void transformWidth(std::vector<int>& widths, int total = 12);

    // The picture of an IMAGE item as its raster bytes (feed, raster, feed);
    // empty for empty content or a picture that does not decode. Throws
    // EscPosError for content that is not Base64.
    static QByteArray generateImage(const QString& base64);
    // The 240 x 240 greyscale canvas the raster is made of: the picture
    // scaled to fit it, centred across, at its top.
    static QImage imageCanvas(const QImage& picture);
    // ESC 3 0, ESC a 1, the 24-dot bands (ESC * 33), ESC 2.
    static QByteArray draw2PxPoint(const QImage& picture);

    // The drawer pulse: ESC p 0 60 255.
    static QByteArray cashBoxPulse();

private:
    static QByteArray generateList(const EscPosGenerator& generator, const std::vector<PrintDataDto>& items);
    static QByteArray generateGroup(const EscPosGenerator& generator, const PrintDataDto& item);
};

} // namespace devices
