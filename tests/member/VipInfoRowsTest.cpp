// The rows the member form and the member detail page share: the title with
// its required star, the one-line value, and the member tag chip.
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "member/VipInfoRows.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using member::VipInfoRowRules;
using member::VipTag;

namespace {

// The id is fixed because the chip test reads it back in the delete callback. Text and colour may
// be missing, which is not the same input as an empty text.
VipTag tagOf(std::optional<QString> text, std::optional<QString> colour)
{
    VipTag t;
    t.id = QStringLiteral("970001");
    t.text = std::move(text);
    t.colour = std::move(colour);
    return t;
}

} // namespace

TEST(VipInfoRowsTest, TagColourIsOpaqueOrTheLightOrange)
{
    // Six digits are read with "#", with "0x" or with no prefix. With eight digits the first two
    // are the alpha, which gives way to FF: 0x803366CC becomes 0xFF3366CC. Missing, empty or
    // unreadable texts fall back to the light orange.
    struct Case {
        std::optional<QString> colour;
        QRgb shown;
    } const cases[] = {
        {std::nullopt, 0xFFFFF4EE},
        {QString(""), 0xFFFFF4EE},
        {QString("#3366CC"), 0xFF3366CC},
        {QString("3366CC"), 0xFF3366CC},
        {QString("0x3366CC"), 0xFF3366CC},
        {QString("0xff3366CC"), 0xFF3366CC},
        {QString("0x803366CC"), 0xFF3366CC}, // the alpha written is replaced
        {QString("orange"), 0xFFFFF4EE},     // not a colour text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour.value_or("<none>").toStdString());
        EXPECT_EQ(VipInfoRowRules::tagColour(tagOf("常客", c.colour)).rgba(), c.shown);
    }
}

TEST(VipInfoRowsTest, ARequiredTitleHasTheRedStarBeforeTheColon)
{
    // The star is part of the markup and comes before the full-width colon, which stays outside
    // the red span.
    EXPECT_EQ(VipInfoRowRules::titleRichText("手机号", true), "手机号<span style=\"color:#ff4141\">*</span>：");
    EXPECT_EQ(VipInfoRowRules::titleRichText("手机号", false), "手机号：");
    EXPECT_EQ(VipInfoRowRules::titleRichText("a<b>", false), "a&lt;b&gt;：") << "a title is text, not markup";
}

TEST(VipInfoRowsTest, TheChipCutsALongNameAndKeepsItsCross)
{
    std::vector<QString> deleted;
    const VipTag tag = tagOf(QStringLiteral("一个名字非常非常非常非常非常非常长的会员标签"), QStringLiteral("#3366CC"));
    // Parent of both chips, which it deletes at the end of the test. It is declared after the list
    // of deleted ids, so the chips and their callback go first.
    QWidget host;
    host.resize(800, 200);
    auto* chip = new member::VipTagChip(tag, [&](const VipTag& t) { deleted.push_back(*t.id); }, &host);
    host.show();
    // The sizes and the place of the cross are read only after the events of showing have run,
    // when the layout is done.
    QApplication::processEvents();

    EXPECT_EQ(chip->height(), kit::ScreenAdapter::hi(56));
    EXPECT_LE(chip->width(), kit::ScreenAdapter::wi(250));
    EXPECT_EQ(chip->colour().rgba(), 0xFF3366CCu);
    auto* text = qobject_cast<kit::ZeltoLabel*>(chip->textLabel());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->options().maxLines, 1);
    EXPECT_TRUE(text->isExpansion()) << "the name is cut with an ellipsis";
    ASSERT_NE(chip->deleteArea(), nullptr);
    const QRect cross = chip->deleteArea()->geometry();
    EXPECT_TRUE(chip->rect().contains(cross)) << "the cross stays inside the chip";
    // Without this check a cross squeezed to no width could still pass as lying inside the chip.
    EXPECT_GT(cross.width(), 0);

    QTest::mouseClick(chip->deleteArea(), Qt::LeftButton, {}, chip->deleteArea()->rect().center());
    EXPECT_EQ(deleted, std::vector<QString>{"970001"});

    // An empty callback is what leaves out the cross. The tag has no colour either, so the
    // fallback colour shows.
    auto* plain = new member::VipTagChip(tagOf(std::nullopt, std::nullopt), {}, &host);
    EXPECT_EQ(plain->deleteArea(), nullptr) << "the detail page's chip has no cross";
    EXPECT_EQ(plain->colour().rgba(), 0xFFFFF4EEu);
}

TEST(VipInfoRowsTest, AValueLongerThanItsRowStaysOnOneLine)
{
    member::VipInfoRowMixin rows;
    QWidget* row = rows.buildStringRow("地址", QString(60, QChar(u'路')));
    // Only the width is forced, to far less than 60 characters need. The height is then compared
    // with the normal row height, which would differ had the row grown to fit wrapped text.
    row->resize(kit::ScreenAdapter::wi(400), row->height());
    row->show();
    QApplication::processEvents();
    EXPECT_EQ(row->height(), kit::ScreenAdapter::hi(100));
    auto* value = row->findChild<kit::ZeltoLabel*>("rowContent");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->options().maxLines, 1);
    EXPECT_TRUE(value->isExpansion());
    // The title column keeps its fixed width; the long value is cut and does not push the title
    // aside.
    EXPECT_EQ(row->findChild<QWidget*>("rowTitle")->width(), kit::ScreenAdapter::wi(188));
    delete row;
}
