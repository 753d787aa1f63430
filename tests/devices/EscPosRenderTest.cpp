/*
 * Checks the ESC/POS bytes that PrintRender makes from print items, mostly by decoding them again
 * and comparing the lines, runs and pictures that come out. render() runs a job that must succeed,
 * and paperOf() builds on it, taking off the closing bytes before decoding. Jobs that must be
 * refused call renderJob() directly, because render() counts an error as a failed test. Column
 * widths, the picture canvas and the drawer pulse are also checked on their own. The last test
 * feeds the decoder bad bytes, since a decoder that accepted anything would prove nothing about
 * the renderer.
 */
#include "EscPosDecoder.h"
#include "devices/PrintRender.h"
#include "devices/PrintTool.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using devices::PrintAlignEnum;
using devices::PrintDataDto;
using devices::PrintFontSizeEnum;
using devices::PrintRender;
using devices::PrintTypeEnum;
using testsupport::PaperAlign;
using testsupport::PaperLine;

// Four line feeds, then ESC i, which cuts the paper.
const QByteArray kJobEnd("\x0a\x0a\x0a\x0a\x1b\x69", 6);

// The check doesn't stop the test: after a failed render the bytes are still returned, and later
// comparisons report their own failures.
QByteArray render(const std::vector<PrintDataDto>& items, const QString& pageSize = QStringLiteral("58mm"))
{
    const devices::RenderResult r = PrintRender::renderJob(items, pageSize);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    return r.bytes;
}

// The paper of a job, less its closing feed and cut (checked here once).
testsupport::VirtualPaper paperOf(const std::vector<PrintDataDto>& items,
                                  const QString& pageSize = QStringLiteral("58mm"))
{
    const QByteArray bytes = render(items, pageSize);
    EXPECT_TRUE(bytes.endsWith(kJobEnd));
    // The closing bytes come off by length, so the decoded lines hold just what the items printed
    // and line counts needn't allow for the feed.
    testsupport::VirtualPaper paper = testsupport::decodeEscPos(bytes.chopped(kJobEnd.size()));
    EXPECT_TRUE(paper.ok()) << paper.error.toStdString();
    return paper;
}

// Gives a picture the form an image item carries, PNG bytes as Base64 text, as
// PrintTool::toQrImageData() does.
QString pngBase64(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

TEST(EscPosJob, EmptyListIsFeedAndCutOnEveryPaper)
{
    // The empty size and 110mm stand for sizes without a layout of their own; they must not fail
    // the job.
    for (const char* page : {"58mm", "80mm", "", "110mm"})
        EXPECT_EQ(render({}, QString::fromLatin1(page)), kJobEnd) << page;
}

TEST(EscPosJob, ItemsThatPrintNothingAddNoBytes)
{
    // A rule prints when it stands alone, but inside a group just columns count, so this group has
    // nothing to lay out. The next one has a column, but its weight is 0.
    PrintDataDto groupOfRules = PrintDataDto::group({devices::PrintTool::getLine(), PrintDataDto::empty(1)});
    PrintDataDto weightless = PrintDataDto::group({PrintDataDto::column(QStringLiteral("a"), 0)});
    const std::vector<PrintDataDto> nothing = {
        PrintDataDto(PrintTypeEnum::TEXT, QString()),
        PrintDataDto(PrintTypeEnum::TABLE, QStringLiteral("x")),
        PrintDataDto(PrintTypeEnum::IMAGE, QString()),
        PrintDataDto::empty(0),
        PrintDataDto(PrintTypeEnum::GROUP, QString()),
        groupOfRules,
        weightless,
    };
    EXPECT_EQ(render(nothing), kJobEnd);
    // The counterpart of empty(0) above: the number is the count of line feeds, so 2 gives two
    // bytes before the closing ones.
    EXPECT_EQ(render({PrintDataDto::empty(2)}), QByteArray("\n\n") + kJobEnd);
}

TEST(EscPosJob, TextLinesKeepTheirStyle)
{
    const auto paper = paperOf({
        PrintDataDto::text(QStringLiteral("门店一号"), PrintFontSizeEnum::MIDDLE, PrintAlignEnum::CENTER, true),
        PrintDataDto::text(QStringLiteral("合计: 12.50"), PrintFontSizeEnum::SMALL, PrintAlignEnum::RIGHT),
        PrintDataDto::text(QStringLiteral("BIG"), PrintFontSizeEnum::BIG),
        devices::PrintTool::getLineBreak(),
    });
    EXPECT_EQ(paper.dump(), QStringLiteral("<C B x2> 门店一号\n<R> 合计: 12.50\n<x3> BIG\n"));
    // The dump shows three lines but the paper has four. The line break prints a single blank,
    // which is visible only in the line list.
    ASSERT_EQ(paper.lines.size(), 4u);
    EXPECT_EQ(paper.lines[0].align, PaperAlign::center);
    EXPECT_EQ(paper.lines[1].align, PaperAlign::right);
    EXPECT_EQ(paper.lines[3].text, QStringLiteral(" "));
}

TEST(EscPosJob, RulesSpanThePaper)
{
    const std::vector<PrintDataDto> rules = {PrintDataDto(PrintTypeEnum::LINE, QString()),
                                             PrintDataDto(PrintTypeEnum::DOUBLE_LINE, QString())};
    // 58 mm holds 32 characters and 80 mm holds 48. Any other size here falls back to 32.
    for (const auto& [page, chars] : {std::pair{"58mm", 32}, {"80mm", 48}, {"110mm", 32}, {"", 32}}) {
        const auto paper = paperOf(rules, QString::fromLatin1(page));
        EXPECT_EQ(paper.texts(), (QStringList{QString(chars, QLatin1Char('-')), QString(chars, QLatin1Char('='))}))
            << page;
    }
}

TEST(GroupWidths, WeightsGiveTheseColumns)
{
    struct Case {
        std::vector<double> weights;
        std::vector<int> widths;
    };
    // The widths in each case add up to 12 units. Shares seldom come out whole: 2:1:1:1 would be
    // 4.8 and three times 2.4, and becomes 5, 3, 2, 2. Equal weights can therefore give unequal
    // columns, as with five of them.
    const Case cases[] = {
        {{1, 1, 1}, {4, 4, 4}},
        {{2, 1, 1, 1}, {5, 3, 2, 2}},
        {{3.2, 1, 1, 1}, {9, 1, 1, 1}},
        {{3.2, 1.2, 1, 1}, {8, 2, 1, 1}},
        {{1, 1.2, 1, 1}, {3, 5, 2, 2}},
        {{1, 1, 1, 1, 1}, {3, 3, 2, 2, 2}},
        {{1, 1.2, 1, 1, 1}, {3, 3, 2, 2, 2}},
        {{3.2, 1, 1}, {8, 2, 2}},
        {{1, 1, 1, 1}, {3, 3, 3, 3}},
        {{2, 1, 1}, {6, 3, 3}},
        {{1, 3}, {3, 9}},
        {{1}, {12}},
        {std::vector<double>(12, 1.0), std::vector<int>(12, 1)},
        // Seven to eleven columns all come out one unit wide; the spare units
        // go to the first columns.
        {std::vector<double>(7, 1.0), {2, 2, 2, 2, 2, 1, 1}},
        {{1, 1, 1, 1, 1, 1, 1.1}, {2, 2, 2, 2, 2, 1, 1}},
        {std::vector<double>(11, 1.0), {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<int> widths = PrintRender::groupWidths(c.weights);
        EXPECT_EQ(widths, c.widths) << "columns: " << c.weights.size() << ", first weight " << c.weights.front();
    }
}

TEST(GroupWidths, EveryEqualRowFromOneToTwelveColumnsFills12)
{
    // Two rules hold for any count up to 12: no column vanishes, and the row fills the paper
    // exactly. Five columns give 3+3+2+2+2.
    for (std::size_t n = 1; n <= 12; ++n) {
        const std::vector<int> widths = PrintRender::groupWidths(std::vector<double>(n, 1.0));
        int sum = 0;
        for (int w : widths) {
            EXPECT_GE(w, 1);
            sum += w;
        }
        EXPECT_EQ(sum, 12) << n << " columns";
    }
}

TEST(GroupRender, RefusedRowsSendNothing)
{
    struct Case {
        std::vector<double> weights;
        const char* error;
    };
    // Thirteen columns can't each have one of 12 units. In the second case 0.5 of 10.5 is about
    // 0.57 of a unit, less than the one a column needs.
    const Case cases[] = {
        {std::vector<double>(13, 1.0), "一个group最多12列"},
        {{10, 0.5}, "Column width must be between 1..12"},
    };
    for (const Case& c : cases) {
        std::vector<PrintDataDto> columns;
        for (double w : c.weights)
            columns.push_back(PrintDataDto::column(QStringLiteral("x"), w));
        const auto r = PrintRender::renderJob(
            {PrintDataDto::text(QStringLiteral("before")), PrintDataDto::group(columns)}, QStringLiteral("58mm"));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
        // The text item before the group was fine, yet its bytes are withheld too, so a refused
        // job never leaves half a receipt on the paper.
        EXPECT_TRUE(r.bytes.isEmpty());
    }
}

TEST(GroupRender, CellsShareTheLineAndWrapWithinTheirColumn)
{
    // Weights 2:1:1 on 58 mm paper: 16, 8 and 8 characters.
    PrintDataDto row = PrintDataDto::group({
        PrintDataDto::column(QStringLiteral("可口可乐零度无糖汽水"), 2),
        PrintDataDto::column(QStringLiteral("2"), 1, PrintAlignEnum::CENTER),
        PrintDataDto::column(QStringLiteral("12.50"), 1, PrintAlignEnum::RIGHT, true),
    });
    const auto paper = paperOf({row});
    const QString name = QStringLiteral("可口可乐零度无糖");
    // Eight double-width characters fill the 16 of the first column, and the last two wrap. The 2
    // is centred in 8 with three blanks before and four after; 12.50 has three before it, which
    // makes seven blanks between them. On 80 mm the same sums give 4+5=9 and 6+7=13.
    EXPECT_EQ(paper.texts(), (QStringList{name + QStringLiteral("   2       12.50"), QStringLiteral("汽水")}));
    ASSERT_EQ(paper.lines.size(), 2u);
    EXPECT_EQ(paper.lines[0].align, PaperAlign::left);
    // The padding belongs to the plain run, together with the name and the 2. Only the price
    // itself is bold.
    ASSERT_EQ(paper.lines[0].runs.size(), 2u);
    EXPECT_TRUE(paper.lines[0].runs[1].bold);
    EXPECT_EQ(paper.lines[0].runs[1].text, QStringLiteral("12.50"));

    // On 80 mm paper the same row has 24, 12 and 12 characters.
    EXPECT_EQ(paperOf({row}, QStringLiteral("80mm")).texts(),
              (QStringList{name + QStringLiteral("汽水") + QString(9, QLatin1Char(' ')) + QStringLiteral("2")
                           + QString(13, QLatin1Char(' ')) + QStringLiteral("12.50")}));
}

TEST(GroupRender, ColumnsTakeTheirOwnStyleNotTheGroups)
{
    PrintDataDto row = PrintDataDto::group({PrintDataDto::column(QStringLiteral("提货码:"), 1),
                                            PrintDataDto::column(QStringLiteral("8888"), 3)});
    // Bold and big are set on the group, where they must have no effect. The middle size is set on
    // the second column and must show there, as double width and height.
    row.isBold = true;
    row.fontSize = PrintFontSizeEnum::BIG;
    row.data->at(1).fontSize = PrintFontSizeEnum::MIDDLE;
    const auto paper = paperOf({row});
    ASSERT_EQ(paper.lines.size(), 1u);
    EXPECT_FALSE(paper.lines[0].bold);
    EXPECT_EQ(paper.lines[0].width, 1);
    // Searched by its text, because the position of the run depends on how the padding is split.
    const auto code = std::find_if(paper.lines[0].runs.begin(), paper.lines[0].runs.end(),
                                   [](const auto& run) { return run.text == QStringLiteral("8888"); });
    ASSERT_NE(code, paper.lines[0].runs.end());
    EXPECT_EQ(code->width, 2);
    EXPECT_EQ(code->height, 2);
    EXPECT_FALSE(code->bold);
}

TEST(ImageRender, QrCodeOfAbcIsTenBandsThatReadBack)
{
    const QString qr = devices::PrintTool::toQrImageData(QStringLiteral("ABC"));
    const QImage source = QImage::fromData(QByteArray::fromBase64(qr.toLatin1()), "PNG");
    ASSERT_EQ(source.size(), QSize(500, 500));
    ASSERT_EQ(testsupport::readQrCode(source), QStringLiteral("ABC"));

    const QByteArray image = PrintRender::generateImage(qr);
    // 7 opening bytes, ten bands of 726 and 3 closing bytes make 7270.
    ASSERT_EQ(image.size(), 7270);
    // A line feed, line spacing 0 and centring. With any other spacing there would be white gaps
    // between the bands. The lengths are given because the bytes include zeros, at which a plain
    // literal would end.
    EXPECT_TRUE(image.startsWith(QByteArray("\x0a\x1b\x33\x00\x1b\x61\x01", 7)));
    EXPECT_TRUE(image.endsWith(QByteArray("\x1b\x32\x0a", 3)));
    for (int band = 0; band < 10; ++band) {
        // A band is 5 bytes of command, 240 columns of 3 bytes and a line feed: 5+720+1=726. The
        // 0xf0 in the command is the 240 columns, and ten bands of 24 dots make the 240 rows.
        const qsizetype at = 7 + band * 726;
        EXPECT_EQ(image.mid(at, 5), QByteArray("\x1b\x2a\x21\xf0\x00", 5)) << band;
        EXPECT_EQ(image.at(at + 725), '\x0a') << band;
    }

    const auto paper = paperOf({PrintDataDto::image(qr, 300)});
    ASSERT_EQ(paper.lines.size(), 3u); // feed, picture, feed
    const PaperLine& picture = paper.lines[1];
    ASSERT_EQ(picture.kind, PaperLine::Kind::picture);
    EXPECT_EQ(picture.align, PaperAlign::center);
    // The 300 given with the item doesn't change the size; the canvas stays 240 dots square.
    EXPECT_EQ(picture.picture.size(), QSize(240, 240));
    EXPECT_EQ(testsupport::readQrCode(picture.picture), QStringLiteral("ABC"));
}

TEST(ImageRender, WidePictureIsCentredOnTheSquareCanvas)
{
    // A black 100 x 50 picture fits the canvas as 240 x 120 at its top.
    QImage wide(100, 50, QImage::Format_RGB32);
    wide.fill(Qt::black);
    const QImage canvas = PrintRender::imageCanvas(wide);
    EXPECT_EQ(canvas.size(), QSize(240, 240));
    // Rows 0 to 119 are black and row 120 is the first white one, so a wide picture sits at the
    // top edge and is not centred from top to bottom.
    EXPECT_EQ(qGray(canvas.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(canvas.pixel(239, 119)), 0);
    EXPECT_EQ(qGray(canvas.pixel(120, 120)), 255);

    // A tall one (50 x 100) becomes 120 x 240, from x = 60 to 179.
    QImage tall(50, 100, QImage::Format_RGB32);
    tall.fill(Qt::black);
    const QImage narrow = PrintRender::imageCanvas(tall);
    EXPECT_EQ(qGray(narrow.pixel(59, 100)), 255);
    EXPECT_EQ(qGray(narrow.pixel(60, 100)), 0);
    EXPECT_EQ(qGray(narrow.pixel(179, 239)), 0);
    EXPECT_EQ(qGray(narrow.pixel(180, 100)), 255);
}

TEST(ImageRender, PictureThatDoesNotDecodeIsSkippedAndBadBase64StopsTheJob)
{
    // Proper Base64 around something that is no picture: the item is left out and the job goes on.
    // Text that isn't Base64 at all fails the whole job instead.
    const QString notAPicture = QString::fromLatin1(QByteArray("just some text").toBase64());
    EXPECT_EQ(render({PrintDataDto::image(notAPicture, 150)}), kJobEnd);

    const auto r = PrintRender::renderJob({PrintDataDto::image(QStringLiteral("@@not base64@@"), 150)},
                                          QStringLiteral("58mm"));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.bytes.isEmpty());

    QImage grey(24, 24, QImage::Format_RGB32);
    grey.fill(qRgb(127, 127, 127));
    const QByteArray bytes = PrintRender::generateImage(pngBase64(grey));
    ASSERT_EQ(bytes.size(), 7270);
    // Luminance 127 is dark: the whole canvas prints black.
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(7 + 5)), 0xffu);
}

TEST(Drawer, PulseBytes)
{
    // ESC p for pin 0, with on and off times of 0x3c and 0xff. ESC/POS counts these in steps of 2
    // ms, so that is 120 ms on and 510 ms off.
    EXPECT_EQ(PrintRender::cashBoxPulse(), QByteArray("\x1b\x70\x00\x3c\xff", 5));
}

TEST(EscPosDecoder, RefusesBytesOurGeneratorNeverWrites)
{
    // Literals are split where a letter could be read as part of the hex escape before it, as the
    // B after 0x1d would be. FS & and FS . switch double-byte mode on and off: the fourth case has
    // Chinese bytes without it, the fifth has bytes in it that are no GBK character.
    const std::pair<QByteArray, const char*> cases[] = {
        {QByteArray("abc\x07\n"), "unknown byte 0x07"},
        {QByteArray("\x1b" "Z"), "unknown command ESC 0x5a"},
        {QByteArray("\x1d" "B" "\x01"), "unknown command GS 0x42"},
        {QByteArray("\xb9\xfe\n"), "outside double-byte mode"},
        {QByteArray("\x1c" "&" "\xff\xff" "\x1c" ".\n"), "not GBK"},
        {QByteArray("\x1b\x2a\x21\x01\x00\x00\x00\x00\n"), "raster band outside a picture"},
        {QByteArray("no feed"), "without a closing line feed"},
    };
    for (const auto& [bytes, why] : cases) {
        const auto paper = testsupport::decodeEscPos(bytes);
        EXPECT_FALSE(paper.ok()) << why;
        // Compares part of the message, so the decoder is free to add details such as a position.
        EXPECT_TRUE(paper.error.contains(QString::fromUtf8(why))) << paper.error.toStdString();
    }
    // The drawer pulse prints nothing, so it is accepted without the closing line feed that text
    // needs.
    EXPECT_EQ(testsupport::decodeEscPos(QByteArray("\x1b\x70\x00\x3c\xff", 5)).dump(), QStringLiteral("[drawer 00 3c ff]"));
}
