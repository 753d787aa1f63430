/*
 * Parses a printer byte stream in one pass by a small state machine, turns the result into text
 * for comparison, and reads QR codes out of the rebuilt pictures. Each step looks at the byte
 * under the cursor and either moves past a whole command or records an error, which ends the loop.
 * Style commands only change the current state; text collects as runs until a line feed turns them
 * into a line. A picture is a bracket of its own: ESC 3 opens it, each raster band needs its own
 * line feed, and ESC 2 joins the bands into one image.
 */
#include "EscPosDecoder.h"

#include <QTextCodec>

#include <zbar.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace testsupport {

namespace {

// Holds the state of a single decoding; the cursor, style and lines carry on from where they
// stand, so each stream needs a new object.
class Decoder {
public:
    explicit Decoder(const QByteArray& bytes)
        : b_(bytes)
    {
    }

    VirtualPaper run()
    {
        // Ends because each step either advances the cursor or sets the error. Lines finished
        // before an error stay in the result.
        while (pos_ < b_.size() && paper_.ok())
            step();
        if (paper_.ok() && bands_ > 0)
            fail(QStringLiteral("picture not closed by ESC 2"));
        // Text reaches the paper only through a line feed, so without this check a last line
        // lacking one would vanish unnoticed.
        if (paper_.ok() && hasOpenLine())
            fail(QStringLiteral("text without a closing line feed"));
        return paper_;
    }

private:
    unsigned char at(qsizetype i) const { return static_cast<unsigned char>(b_.at(i)); }

    // Checks that n bytes, counted from the start of the command and not from its parameters, are
    // left. Callers must ask before reading a parameter, since the cursor still stands on the
    // command byte.
    bool need(qsizetype n, const char* what)
    {
        if (pos_ + n <= b_.size())
            return true;
        fail(QStringLiteral("%1 cut short").arg(QLatin1String(what)));
        return false;
    }

    void fail(const QString& why)
    {
        // The first error wins. The offset is that of the command being read, because the cursor
        // moves only once a command is accepted.
        if (paper_.ok())
            paper_.error = QStringLiteral("at byte %1: %2").arg(pos_).arg(why);
    }

    bool hasOpenLine() const { return !runs_.empty(); }

    void step()
    {
        const unsigned char c = at(pos_);
        if (c == 0x0a) {
            ++pos_;
            endLine();
        } else if (c == 0x1b) {
            escape();
        } else if (c == 0x1d) {
            if (!need(3, "GS !"))
                return;
            if (at(pos_ + 1) != '!')
                return fail(QStringLiteral("unknown command GS 0x%1").arg(at(pos_ + 1), 2, 16, QLatin1Char('0')));
            const unsigned char n = at(pos_ + 2);
            // The high four bits hold the width less one, the low four the height less one: 0x11
            // gives 2 by 2, 0x01 gives width 1 and height 2, and 0x80 would give width 9 and is
            // refused.
            width_ = (n >> 4) + 1;
            height_ = (n & 0x0f) + 1;
            if (width_ > 8 || height_ > 8)
                return fail(QStringLiteral("bad size 0x%1").arg(n, 2, 16, QLatin1Char('0')));
            pos_ += 3;
        } else if (c == 0x1c) {
            if (!need(2, "FS"))
                return;
            if (at(pos_ + 1) == '&')
                doubleByte_ = true;
            else if (at(pos_ + 1) == '.')
                doubleByte_ = false;
            else
                return fail(QStringLiteral("unknown command FS 0x%1").arg(at(pos_ + 1), 2, 16, QLatin1Char('0')));
            pos_ += 2;
        } else if (c < 0x20 || c == 0x7f) {
            fail(QStringLiteral("unknown byte 0x%1").arg(c, 2, 16, QLatin1Char('0')));
        } else {
            text();
        }
    }

    void text()
    {
        if (bands_ > 0)
            return fail(QStringLiteral("text inside a picture"));
        // Takes everything up to the next control byte as one chunk. This can't split a GBK
        // character, whose second byte is 0x40 or higher and never 0x7f.
        qsizetype end = pos_;
        while (end < b_.size() && at(end) >= 0x20 && at(end) != 0x7f)
            ++end;
        const QByteArray chunk = b_.mid(pos_, end - pos_);
        QString decoded;
        if (doubleByte_) {
            static QTextCodec* const gbk = QTextCodec::codecForName("GBK");
            // A fresh state for each chunk: a lead byte at the end without its second byte counts
            // as a remaining character and fails below, instead of joining up with later text.
            QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
            decoded = gbk->toUnicode(chunk.constData(), static_cast<int>(chunk.size()), &state);
            // Bytes outside GBK come back as U+0000, U+FFFD or (0x80, 0xFF) as
            // characters of the private use area.
            const bool foreign = std::any_of(decoded.cbegin(), decoded.cend(), [](QChar ch) {
                return ch.isNull() || ch == QChar::ReplacementCharacter || ch.category() == QChar::Other_PrivateUse;
            });
            if (state.invalidChars > 0 || state.remainingChars > 0 || foreign)
                return fail(QStringLiteral("text that is not GBK"));
        } else {
            for (const char ch : chunk)
                if (static_cast<unsigned char>(ch) >= 0x80)
                    return fail(QStringLiteral("byte 0x%1 outside double-byte mode")
                                    .arg(static_cast<unsigned char>(ch), 2, 16, QLatin1Char('0')));
            decoded = QString::fromLatin1(chunk);
        }
        // The alignment is fixed by the first text of a line; a change in the middle of it counts
        // from the next line on.
        if (runs_.empty())
            lineAlign_ = align_;
        // Text in an unchanged style extends the last run, so switching double-byte mode within a
        // line doesn't split it.
        if (!runs_.empty() && runs_.back().bold == bold_ && runs_.back().width == width_
            && runs_.back().height == height_)
            runs_.back().text += decoded;
        else
            runs_.push_back(PaperRun{decoded, bold_, width_, height_});
        pos_ = end;
    }

    void endLine()
    {
        // The first feed after a band belongs to the picture and prints no line; a second one
        // before the next band is an error.
        if (bands_ > 0 && afterBand_) {
            afterBand_ = false; // the feed that ends a band
            return;
        }
        if (bands_ > 0)
            return fail(QStringLiteral("line feed inside a picture"));
        PaperLine line;
        line.align = runs_.empty() ? align_ : lineAlign_;
        for (const PaperRun& r : runs_)
            line.text += r.text;
        // Leading blank runs don't decide the style: plain padding before a bold name gives a bold
        // line. A line of blanks only keeps the defaults.
        bool styled = false;
        for (const PaperRun& r : runs_) {
            if (!styled && !r.text.trimmed().isEmpty()) {
                line.bold = r.bold;
                line.width = r.width;
                line.height = r.height;
                styled = true;
            }
        }
        line.runs = std::move(runs_);
        // A moved-from vector has no guaranteed content, and the open-line check relies on this
        // one being empty.
        runs_.clear();
        paper_.lines.push_back(std::move(line));
    }

    void escape()
    {
        if (!need(2, "ESC"))
            return;
        const unsigned char cmd = at(pos_ + 1);
        switch (cmd) {
        case 'a': {
            if (!need(3, "ESC a"))
                return;
            const unsigned char n = at(pos_ + 2);
            if (n > 2)
                return fail(QStringLiteral("bad alignment %1").arg(n));
            align_ = static_cast<PaperAlign>(n);
            pos_ += 3;
            return;
        }
        case 'E':
            if (!need(3, "ESC E"))
                return;
            if (at(pos_ + 2) > 1)
                return fail(QStringLiteral("bad bold flag %1").arg(at(pos_ + 2)));
            bold_ = at(pos_ + 2) == 1;
            pos_ += 3;
            return;
        case '3':
            if (!need(3, "ESC 3"))
                return;
            // Only spacing 0 is accepted, as the opening of a picture, so that its bands join
            // without a gap.
            if (at(pos_ + 2) != 0)
                return fail(QStringLiteral("line spacing %1 outside a picture").arg(at(pos_ + 2)));
            if (hasOpenLine())
                return fail(QStringLiteral("picture inside a text line"));
            pictureOpen_ = true;
            pos_ += 3;
            return;
        case '2':
            if (!pictureOpen_)
                return fail(QStringLiteral("ESC 2 without a picture"));
            closePicture();
            pos_ += 2;
            return;
        case '*':
            band();
            return;
        case 'i':
            if (hasOpenLine() || pictureOpen_)
                return fail(QStringLiteral("cut inside a line"));
            paper_.lines.push_back(PaperLine{.kind = PaperLine::Kind::cut});
            pos_ += 2;
            return;
        case 'p': {
            if (!need(5, "ESC p"))
                return;
            PaperLine line{.kind = PaperLine::Kind::drawer};
            line.drawerPulse = b_.mid(pos_ + 2, 3);
            paper_.lines.push_back(std::move(line));
            pos_ += 5;
            return;
        }
        default:
            fail(QStringLiteral("unknown command ESC 0x%1").arg(cmd, 2, 16, QLatin1Char('0')));
        }
    }

    void band()
    {
        if (!pictureOpen_)
            return fail(QStringLiteral("raster band outside a picture"));
        if (!need(5, "ESC *"))
            return;
        if (at(pos_ + 2) != 33)
            return fail(QStringLiteral("raster mode %1").arg(at(pos_ + 2)));
        // The width in dots comes low byte first: 0x2c 0x01 is 44 + 256 = 300. Each column takes 3
        // bytes, one bit per dot for 24 dots, so such a band is 5 + 900 bytes long.
        const int w = at(pos_ + 3) + 256 * at(pos_ + 4);
        if (bands_ > 0 && w != bandWidth_)
            return fail(QStringLiteral("raster bands of different widths"));
        if (afterBand_)
            return fail(QStringLiteral("raster band without its line feed"));
        if (!need(5 + 3 * qsizetype(w), "raster band"))
            return;
        // The first band sets the alignment of the whole picture.
        if (bands_ == 0)
            pictureAlign_ = align_;
        bandWidth_ = w;
        bandBytes_.append(b_.mid(pos_ + 5, 3 * qsizetype(w)));
        ++bands_;
        afterBand_ = true;
        pos_ += 5 + 3 * qsizetype(w);
    }

    void closePicture()
    {
        if (afterBand_)
            return fail(QStringLiteral("raster band without its line feed"));
        PaperLine line{.kind = PaperLine::Kind::picture};
        line.align = pictureAlign_;
        QImage picture(bandWidth_, 24 * bands_, QImage::Format_RGB32);
        picture.fill(qRgb(255, 255, 255));
        for (int band = 0; band < bands_; ++band)
            for (int x = 0; x < bandWidth_; ++x)
                for (int k = 0; k < 3; ++k) {
                    // Bytes run down a column before moving to the next, with the highest bit on
                    // top. At width 240, band 1, column 2, byte 1 is at (240 + 2) * 3 + 1 = 727
                    // and covers rows 32 to 39.
                    const auto byte = static_cast<unsigned char>(bandBytes_.at((band * bandWidth_ + x) * 3 + k));
                    for (int l = 0; l < 8; ++l)
                        if (byte & (0x80 >> l))
                            picture.setPixel(x, band * 24 + k * 8 + l, qRgb(0, 0, 0));
                }
        line.picture = picture;
        paper_.lines.push_back(std::move(line));
        // Back to the state before ESC 3, so that text is allowed again and the next picture may
        // have another width.
        pictureOpen_ = false;
        bands_ = 0;
        bandWidth_ = 0;
        bandBytes_.clear();
    }

    // Not a copy: the bytes must outlive the decoder.
    const QByteArray& b_;
    qsizetype pos_ = 0;
    VirtualPaper paper_;
    PaperAlign align_ = PaperAlign::left;
    PaperAlign lineAlign_ = PaperAlign::left;
    bool bold_ = false;
    int width_ = 1;
    int height_ = 1;
    bool doubleByte_ = false;
    std::vector<PaperRun> runs_;
    bool pictureOpen_ = false;
    PaperAlign pictureAlign_ = PaperAlign::left;
    int bands_ = 0;
    int bandWidth_ = 0;
    bool afterBand_ = false;
    QByteArray bandBytes_;
};

QString marks(const PaperLine& line)
{
    QStringList m;
    if (line.align == PaperAlign::center)
        m << QStringLiteral("C");
    else if (line.align == PaperAlign::right)
        m << QStringLiteral("R");
    if (line.bold)
        m << QStringLiteral("B");
    if (line.width != 1 || line.height != 1)
        m << (line.width == line.height ? QStringLiteral("x%1").arg(line.width)
                                        : QStringLiteral("w%1h%2").arg(line.width).arg(line.height));
    return m.isEmpty() ? QString() : QStringLiteral("<%1> ").arg(m.join(QLatin1Char(' ')));
}

QString trimmedRight(QString s)
{
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

} // namespace

VirtualPaper decodeEscPos(const QByteArray& bytes)
{
    return Decoder(bytes).run();
}

QStringList VirtualPaper::texts() const
{
    QStringList out;
    for (const PaperLine& line : lines)
        if (line.kind == PaperLine::Kind::text)
            out << trimmedRight(line.text);
    return out;
}

QString VirtualPaper::dump() const
{
    QStringList out;
    for (const PaperLine& line : lines) {
        switch (line.kind) {
        case PaperLine::Kind::text:
            // Trimmed after the marks are added, so a blank centred line shows as "<C>" without a
            // trailing space.
            out << trimmedRight(marks(line) + line.text);
            break;
        case PaperLine::Kind::picture:
            out << QStringLiteral("[picture %1x%2]").arg(line.picture.width()).arg(line.picture.height());
            break;
        case PaperLine::Kind::cut:
            out << QStringLiteral("[cut]");
            break;
        case PaperLine::Kind::drawer:
            out << QStringLiteral("[drawer %1]").arg(QString::fromLatin1(line.drawerPulse.toHex(' ')));
            break;
        }
    }
    return out.join(QLatin1Char('\n'));
}

std::optional<QString> readQrCode(const QImage& picture)
{
    constexpr int border = 40;
    QImage padded(picture.width() + 2 * border, picture.height() + 2 * border, QImage::Format_Grayscale8);
    padded.fill(255);
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // Copied row by row because QImage pads each row to a multiple of 4 bytes.
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(padded.scanLine(y + border) + border, grey.constScanLine(y), static_cast<size_t>(grey.width()));

    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
        zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    // Order matters: the first call turns every symbology off, the second turns QR back on alone.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);

    // zbar expects rows without padding: a 250 wide picture is 330 with its border, while QImage
    // stores 332 bytes a row. Declared before the image, which only points to this buffer, so that
    // it is destroyed after it.
    QByteArray data(padded.width() * padded.height(), '\0');
    for (int y = 0; y < padded.height(); ++y)
        std::memcpy(data.data() + qsizetype(y) * padded.width(), padded.constScanLine(y),
                    static_cast<size_t>(padded.width()));
    std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(zbar::zbar_image_create(),
                                                                                 &zbar::zbar_image_destroy);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(padded.width()),
                              static_cast<unsigned>(padded.height()));
    zbar::zbar_image_set_data(image.get(), data.constData(), static_cast<unsigned long>(data.size()), nullptr);
    // Zero means nothing was found and a negative value an error; both give no result.
    if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0)
        return std::nullopt;
    const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get());
    if (!symbol)
        return std::nullopt;
    // Copies the text while the image that owns the symbol still exists.
    return QString::fromUtf8(zbar::zbar_symbol_get_data(symbol));
}

} // namespace testsupport
