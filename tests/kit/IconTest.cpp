/*
 * Checks the two icon sets as SVG text and as painted pixels. The first test walks both drawing
 * tables, builds the SVG for an entry with no colour given, and renders its paths one at a time.
 * The others go through the widgets and their static functions: recolouring, placing a drawing in
 * its box, and lookup by text. Text checks compare fill attributes in document order, and pixel
 * checks read an off-screen image.
 */
#include "kit/icons/IconFont.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// Collects fill values in the order they stand in the SVG, so a comparison also checks path order.
// The pattern needs the equals sign right after the word fill, so fill-opacity is not picked up.
QStringList fills(const QString& svg)
{
    QStringList out;
    static const QRegularExpression re(QStringLiteral("fill=\"([^\"]*)\""));
    for (auto it = re.globalMatch(svg); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

QImage render(QWidget& icon)
{
    QImage image(icon.size(), QImage::Format_ARGB32);
    // QImage starts with undefined contents, so it is cleared before the widget paints over it.
    image.fill(Qt::transparent);
    icon.render(&image);
    return image;
}

} // namespace

TEST(IconSets, EveryIconIsAValidDrawingWithItsDefaultColours)
{
    struct Set {
        const std::vector<icons::IconDrawing>* table;
        std::size_t size;
    } sets[] = {{&icons::applicationIcons(), 91}, {&icons::packageIcons(), 48}};
    for (const Set& set : sets) {
        ASSERT_EQ(set.table->size(), set.size);
        for (const icons::IconDrawing& icon : *set.table) {
            // The null colour asks for the drawing's own fills, which is why they can be compared
            // with the table below.
            const QString svg = iconSvgText(icon, QString());
            EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 %1 1024\"").arg(icon.width))) << icon.name.toStdString();
            QStringList defaults;
            for (const auto& p : icon.paths)
                defaults << p.fill;
            EXPECT_EQ(fills(svg), defaults) << icon.name.toStdString();
            QSvgRenderer renderer(svg.toUtf8());
            ASSERT_TRUE(renderer.isValid()) << icon.name.toStdString();
            // Every path puts some paint down (on black, so white paths show too).
            for (std::size_t i = 0; i < icon.paths.size(); ++i) {
                // The path is drawn alone, in pure red and without its opacity. A pale, dark or
                // faint path then still passes the red threshold of 128, while the black ground
                // has a red value of 0.
                icons::IconDrawing one{icon.name, icon.width, {icon.paths[i]}};
                one.paths[0].fill = QStringLiteral("#FF0000");
                one.paths[0].opacity.clear();
                QSvgRenderer single(iconSvgText(one, QString()).toUtf8());
                QImage image(64, 64, QImage::Format_ARGB32);
                image.fill(Qt::black);
                QPainter p(&image);
                single.render(&p, iconDrawRect(one, QRectF(0, 0, 64, 64)));
                p.end();
                int red = 0;
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x)
                        red += qRed(image.pixel(x, y)) > 128 ? 1 : 0;
                EXPECT_GT(red, 0) << icon.name.toStdString() << " path " << i;
            }
        }
    }
}

TEST(IconSets, OneColourReplacesEveryFillAndKeepsOpacities)
{
    const QString recoloured = IconFont::svgText(IconNames::fupingshezhi, "#FFFFFF");
    EXPECT_EQ(fills(recoloured), QStringList({"#FFFFFF", "#FFFFFF", "#FFFFFF"}));
    // The recoloured path keeps its own opacity attribute beside the new fill.
    EXPECT_TRUE(recoloured.contains("fill=\"#FFFFFF\" opacity=\".722\""));
    // The eight-digit form has its alpha first: opaque blue stays opaque blue,
    // a translucent one draws translucent.
    EXPECT_EQ(fills(IconFont::svgText(IconNames::add, "#FF2C68FF")), QStringList({"#2C68FF"}));
    EXPECT_FALSE(IconFont::svgText(IconNames::add, "#FF2C68FF").contains("fill-opacity"));
    // Alpha 0x80 is 128, and 128 / 255 rounds to 0.502. With alpha FF, as above, the attribute is
    // left out.
    EXPECT_TRUE(IconFont::svgText(IconNames::add, "#802C68FF").contains("fill=\"#2C68FF\" fill-opacity=\"0.502\""));
    IconFont blue(IconNames::add, 40, "#FF2C68FF");
    EXPECT_EQ(QColor(render(blue).pixel(20, 20)).name(), "#2c68ff");
    // An empty colour counts as none.
    EXPECT_EQ(IconFont::svgText(IconNames::fupingshezhi, ""), IconFont::svgText(IconNames::fupingshezhi));
    EXPECT_TRUE(ZeltoIconFont::svgText(ZeltoIconNames::shanchu).contains("fill=\"#181F26\" fill-opacity=\".9\""));
    EXPECT_EQ(getColor("", "#333333"), "#333333");
    EXPECT_EQ(getColor("#FFFFFF", "#333333"), "#FFFFFF");
}

TEST(IconSets, TheSwitchKnobMergesIntoItsTrackWhenRecoloured)
{
    IconFont plain(IconNames::kai_1, 60);
    IconFont white(IconNames::kai_1, 60, "#ffffff");
    const QImage a = render(plain);
    const QImage b = render(white);
    // The knob sits at the right end, the track's free part at the left.
    const QPoint knob(60 - 60 * 352 / 1894 - 1, 30), track(12, 30);
    // Integer division gives 60 * 352 / 1894 = 11, so the knob is sampled at x = 60 - 11 - 1 = 48.
    EXPECT_EQ(QColor(a.pixel(knob)).name(), "#ffffff");
    EXPECT_EQ(QColor(a.pixel(track)).name(), "#2769ff");
    EXPECT_EQ(QColor(b.pixel(knob)).name(), "#ffffff");
    EXPECT_EQ(QColor(b.pixel(track)).name(), "#ffffff");
}

TEST(IconSets, AWideIconFillsTheWidthAndIsCentredVertically)
{
    IconFont wide(IconNames::kai_1, 30);
    EXPECT_EQ(wide.size(), QSize(30, 30));
    const QRectF r = wide.drawRect();
    EXPECT_DOUBLE_EQ(r.width(), 30);
    // The drawing is 1024 units high. With the 1894 units of width used in the knob test, 30 *
    // 1024 / 1894 is about 16.22.
    EXPECT_NEAR(r.height(), 16.2, 0.05);
    // The height left over is split evenly above and below, so the middle stays at 30 / 2 = 15.
    EXPECT_NEAR(r.center().y(), 15, 1e-9);
    IconFont square(IconNames::close, 30);
    EXPECT_EQ(square.drawRect(), QRectF(0, 0, 30, 30));
}

TEST(IconSets, NamesAsText)
{
    EXPECT_EQ(IconFont::getIconNames("kai_1"), IconNames::kai_1);
    // Lookup is case-sensitive, and an unknown text gives no value instead of some default icon.
    EXPECT_EQ(IconFont::getIconNames("Kai_1"), std::nullopt);
    EXPECT_EQ(IconFont::getIconNames("roundcheck"), std::nullopt) << "the two sets are never mixed";
    EXPECT_EQ(ZeltoIconFont::getIconNames("roundcheck"), ZeltoIconNames::roundcheck);
    EXPECT_EQ(IconFont::nameOf(IconNames::move), "move");
    // Shared names draw each set's own picture.
    EXPECT_NE(IconFont::svgText(IconNames::gouxuan), ZeltoIconFont::svgText(ZeltoIconNames::gouxuan));
    IconFont byText("shezhi", 24);
    EXPECT_EQ(byText.name(), IconNames::shezhi);
}

TEST(IconSets, APackageIconWithoutANameIsAnEmptyBox)
{
    // The missing name outweighs the requested size of 40: the widget takes no room.
    ZeltoIconFont none(std::nullopt, 40);
    EXPECT_EQ(none.size(), QSize(0, 0));
    EXPECT_TRUE(none.svgText().isEmpty());
}
