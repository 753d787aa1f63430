// The unit and SKU choice of a goods shown once per goods: the groups and
// units it offers, which values stay pickable, the record it answers, and
// the dialog's refusals.
#include "TestSupport.h"
#include "goods/UnitSkuChoice.h"
#include "goods/UnitSkuSelectDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using goods::UnitSkuChoice;
using model::PtypeListModel;

namespace {

// The code matters beyond display: the unit with code 1 is the one chosen at the start.
model::UnitsBean unit(const QString& id, long long code, const QString& name)
{
    model::UnitsBean u;
    u.id = id;
    u.unitCode = code;
    u.unitName = name;
    return u;
}

// A record of the unit with colour (prop "C") and size (prop "S") values;
// an empty value id leaves the slot out.
PtypeListModel record(const QString& id, const model::UnitsBean& u, const QString& colour, const QString& size)
{
    // With both values empty the record gets no SKU at all, which is how goods that differ only by
    // unit are built.
    PtypeListModel r;
    r.id = id;
    r.fullname = QStringLiteral("T恤");
    r.unit = u;
    if (!colour.isEmpty() || !size.isEmpty()) {
        model::SkuBean sku;
        sku.propId1 = QStringLiteral("C");
        sku.propName1 = QStringLiteral("颜色");
        sku.propvalueId1 = colour;
        // Just "r" is named red and any other id blue, so a third colour would need its own name
        // here. Sizes take their id in capitals, "m" becoming "M".
        sku.propvalueName1 = colour == QLatin1String("r") ? QStringLiteral("红") : QStringLiteral("蓝");
        sku.propId2 = QStringLiteral("S");
        sku.propName2 = QStringLiteral("尺码");
        sku.propvalueId2 = size;
        sku.propvalueName2 = size.toUpper();
        sku.propId3 = QStringLiteral("0"); // an unused slot
        r.sku = sku;
    }
    return r;
}

// Piece has unit code 1 and so is the starting unit; box has code 2 and is reached by a tap.
const model::UnitsBean piece = unit(QStringLiteral("u1"), 1, QStringLiteral("件"));
const model::UnitsBean box = unit(QStringLiteral("u2"), 2, QStringLiteral("箱"));

// Red in M and L, blue only in L; the box only in red M.
PtypeListModel shirts()
{
    // The gaps in this set drive the tests: there is no blue M, and M in red exists in both units
    // under different record ids, "rm" and "rl" being the pieces' two reds.
    PtypeListModel goods;
    goods.id = QStringLiteral("p1");
    goods.fullname = QStringLiteral("T恤");
    goods.propenabled = true;
    goods.unitSkuPtypeList = {record("rm", piece, "r", "m"), record("rl", piece, "r", "l"),
                              record("bl", piece, "b", "l"), record("rm2", box, "r", "m")};
    return goods;
}

// The flags come in the order the values first appear: red, blue for group 0 and M, L for group 1.
std::vector<bool> enabledOf(const UnitSkuChoice& choice, int group)
{
    std::vector<bool> out;
    for (const auto& v : choice.groups()[size_t(group)].values)
        out.push_back(v.enabled);
    return out;
}

} // namespace

TEST(UnitSkuChoiceTest, GroupsAndUnitsInTheOrderOfFirstAppearance)
{
    const UnitSkuChoice choice(shirts());
    ASSERT_EQ(choice.groups().size(), 2u) << "the slot with id 0 is no group";
    EXPECT_EQ(choice.groups()[0].name, QStringLiteral("颜色"));
    ASSERT_EQ(choice.groups()[0].values.size(), 2u) << "red met on three records is listed once";
    // M stands first because the first record, "rm", carries it.
    EXPECT_EQ(choice.groups()[1].values[0].value.propvalueName, QStringLiteral("M"));
    ASSERT_EQ(choice.units().size(), 2u);
    EXPECT_EQ(choice.chosenUnit(), piece);
    EXPECT_FALSE(choice.chosenRecord()) << "no record until every group is chosen";
}

TEST(UnitSkuChoiceTest, UnitsWithoutPropertiesChooseTheBaseUnitRecordAtOnce)
{
    PtypeListModel goods;
    goods.id = QStringLiteral("p2");
    goods.fullname = QStringLiteral("大米");
    // The bag is listed first but has unit code 2, so taking simply the first record would give
    // the wrong one.
    goods.unitSkuPtypeList = {record("bag", box, {}, {}), record("kg", piece, {}, {})};
    const UnitSkuChoice choice(goods);
    // With no groups there is nothing left to choose, so the record is settled as soon as the
    // choice is built.
    EXPECT_TRUE(choice.groups().empty());
    ASSERT_TRUE(choice.chosenRecord());
    EXPECT_EQ(choice.chosenRecord()->id, QStringLiteral("kg")) << "the unit with unitCode 1, not the first";
    const auto answer = choice.confirm();
    ASSERT_TRUE(answer);
    // The quantity starts at 1, so confirming without touching it answers one.
    EXPECT_EQ(answer->count, core::Decimal(1));
}

TEST(UnitSkuChoiceTest, PickingValuesDisablesWhatNoRecordCarriesAlongside)
{
    UnitSkuChoice choice(shirts());
    // Among the piece records M exists just as "rm", so red stays open and blue closes. For the
    // sizes the colour is still open, and "rm" and "rl" keep both of them enabled.
    choice.tapValue("S", "m");
    EXPECT_EQ(enabledOf(choice, 0), (std::vector<bool>{true, false})) << "no blue M in pieces";
    EXPECT_EQ(enabledOf(choice, 1), (std::vector<bool>{true, true})) << "the own group looks past its choice";
    choice.tapValue("C", "b"); // disabled: nothing happens
    EXPECT_FALSE(choice.isChosen("C", "b"));

    choice.tapValue("C", "r");
    // One value in both groups now names exactly one piece record.
    ASSERT_TRUE(choice.chosenRecord());
    EXPECT_EQ(choice.chosenRecord()->id, QStringLiteral("rm"));
    // The size comes before the colour because it was tapped first; the text follows the order of
    // the taps, not of the groups.
    EXPECT_EQ(choice.selectedText(), QStringLiteral("已选：1件，M，红"));

    // Another unit keeps the values and their flags, and finds its record.
    choice.tapUnit(1);
    // The argument is an index into the units, so 1 is the box. Red and M are kept and now lead to
    // "rm2" instead of "rm".
    ASSERT_TRUE(choice.chosenRecord());
    EXPECT_EQ(choice.chosenRecord()->id, QStringLiteral("rm2"));
    EXPECT_EQ(enabledOf(choice, 0), (std::vector<bool>{true, false}));

    // Tapping the chosen value again drops the choice and the record.
    choice.tapValue("S", "m");
    EXPECT_FALSE(choice.isChosen("S", "m"));
    EXPECT_FALSE(choice.chosenRecord());
}

TEST(UnitSkuChoiceTest, AnswerIsACopyWithTheQuantity)
{
    UnitSkuChoice choice(shirts());
    choice.tapValue("C", "b");
    choice.tapValue("S", "l");
    // The quantity runs 1, 2, 3 and back to 2. minus() returns true because it could still take
    // one away.
    choice.plus();
    choice.plus();
    EXPECT_TRUE(choice.minus());
    const auto answer = choice.confirm();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, QStringLiteral("bl"));
    EXPECT_EQ(answer->count, core::Decimal(2));
    // Index 2 is "bl", the record just answered. Its own count is still 1, so the 2 was written to
    // a copy and a later choice starts from unchanged goods.
    EXPECT_EQ(choice.ptype().unitSkuPtypeList[2].count, core::Decimal(1)) << "the goods' records stay unchanged";
}

// Both refusals leave the dialog open and its result pending; a complete choice ends it with the
// record.
TEST(UnitSkuChoiceTest, DialogRefusesWithoutRecordAndBelowOne)
{
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1200, 900);
    window.show();
    QApplication::setActiveWindow(&window);
    PtypeListModel empty;
    empty.id = QStringLiteral("p3");
    empty.fullname = QStringLiteral("空");
    // The first goods has no records, so nothing could be chosen; the shirts have records but no
    // value is tapped. Both must be refused alike.
    for (const PtypeListModel& goods : {empty, shirts()}) {
        auto* dialog = new goods::UnitSkuSelectDialog(goods, QSizeF(600, 700));
        auto result = dialog->show(&window);
        QApplication::processEvents();
        // The quantity is still 1, so minus is refused with its own toast. Confirm is then refused
        // because no record is chosen.
        QTest::mouseClick(dialog->minusButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        EXPECT_FALSE(result.isReady()) << goods.fullname.toStdString();
        // The messages are read from the toast views in the window. Two refusals were raised, so
        // each text is looked for among them and not expected alone.
        QStringList toasts;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            toasts << t->spec().message;
        EXPECT_TRUE(toasts.contains(UnitSkuChoice::quantityTooSmallText));
        EXPECT_TRUE(toasts.contains(UnitSkuChoice::nothingChosenText));
        // The refused dialog is still open and has to be closed here, before the next one is shown
        // in the same window.
        dialog->closeDialog();
        QApplication::processEvents();
    }

    // A full choice by taps answers the record with the quantity.
    auto* dialog = new goods::UnitSkuSelectDialog(shirts(), QSizeF(600, 700));
    auto result = dialog->show(&window);
    QApplication::processEvents();
    QTest::mouseClick(dialog->valueChip("C", "r"), Qt::LeftButton);
    QTest::mouseClick(dialog->valueChip("S", "l"), Qt::LeftButton);
    QTest::mouseClick(dialog->plusButton(), Qt::LeftButton);
    // Colour was tapped before size here, so it comes first in the text, and one tap on plus makes
    // the quantity 2.
    EXPECT_EQ(dialog->selectedLabel()->text(), QStringLiteral("已选：2件，红，L"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(result.isReady());
    // The dialog's result is not typed as a record, so the record is taken out of it by naming its
    // type.
    const auto chosen = testsupport::waitFor(result).value<PtypeListModel>();
    EXPECT_EQ(chosen.id, QStringLiteral("rl"));
    EXPECT_EQ(chosen.count, core::Decimal(2));
}
