/*
 * Checks the picker that leads from province to city, district and street, and the reading of the
 * region tree behind it. Most tests feed it a tiny tree made here, others let it load its own
 * region data. A tap is a level plus a row, so rows are looked up by name in the list the picker
 * holds at that moment; lists of deeper levels depend on earlier taps. The result arrives through
 * the callback as a map from level to name, while closing sends the finished signal alone.
 */
#include "core/Json.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/region/CityPicker.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTabBar>
#include <gtest/gtest.h>

using kit::CityAddress;
using kit::CityItem;
using kit::CityPicker;
using kit::PickerType;

namespace {

// 甲省 → 甲市 → (甲区 → 甲街道, 乙区 without streets); 乙省 without cities.
std::vector<CityItem> smallRegions()
{
    // A branch can end in three ways and the tree has them all: `child` missing (甲街道, 乙省), `child`
    // null (乙区) and a last level reached through a full chain. The text is parsed and dumped again
    // to give the reader plain bytes; the parse must succeed, as its result is dereferenced
    // unchecked.
    const auto json = core::parseJson(std::string_view(R"({"data":[
        {"id":1,"name":"甲省","child":[{"id":11,"name":"甲市","child":[
            {"id":111,"name":"甲区","child":[{"id":1111,"name":"甲街道"}]},
            {"id":112,"name":"乙区","child":null}]}]},
        {"id":2,"name":"乙省"}]})"));
    return kit::readRegionFile(QByteArray::fromStdString(core::dumpJson(*json).toStdString()));
}

CityAddress address(const QString& p, const QString& c, const QString& d, const QString& s)
{
    // All four keys are set, with empty text for a level not chosen. A reported address that ends
    // early has no key for the deeper levels, so it does not equal one built here with empty
    // strings.
    return {{"province", p}, {"city", c}, {"district", d}, {"street", s}};
}

std::vector<QString> checkedNames(const CityPicker& picker, PickerType level)
{
    // Names are optional; a ticked item without one counts as an empty string rather than being
    // dropped, so the size of the result is still the number of ticks.
    std::vector<QString> names;
    for (const CityItem& item : picker.items(level))
        if (item.isChecked)
            names.push_back(item.name.value_or(QString()));
    return names;
}

int rowOf(const CityPicker& picker, PickerType level, const QString& name)
{
    // Gives the first match, or -1 if the name is not in the list. An item without a name never
    // matches, not even an empty `name`.
    const auto& list = picker.items(level);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(CityItemTest, ReadsTheTreeAndWritesItBack)
{
    const std::vector<CityItem> regions = smallRegions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].child[0].child[0].child[0].name, QStringLiteral("甲街道"));
    EXPECT_TRUE(regions[0].child[0].child[1].child.empty()); // null child
    EXPECT_TRUE(regions[1].child.empty());                   // missing child
    // An absent `child` is written as an empty array, so the output is not the same text as the
    // input. The keys come out in alphabetical order.
    EXPECT_EQ(core::dumpJson(regions[1].toJson()), QByteArray(R"({"child":[],"id":2,"name":"乙省"})"));
    EXPECT_EQ(kit::pickerTypeText(PickerType::DISTRICT), QStringLiteral("PICKER_TYPE.DISTRICT"));
    // Both a value of the wrong type (text for the id) and a missing `data` list must throw,
    // rather than give an empty or partial tree.
    EXPECT_THROW(kit::readRegionFile(R"({"data":[{"id":"x"}]})"), core::JsonReadError);
    EXPECT_THROW(kit::readRegionFile(R"({"list":[]})"), core::JsonReadError);
}

TEST(CityPickerTest, WalksDownTheLevelsAndReportsAsDeepAsTheBranchGoes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<PickerType, QString>> taps;
        CityAddress start;
        CityAddress reported;
    };
    // In the second case the start is 甲区 with 甲街道. Tapping 乙区, which has no streets, ends the walk
    // at once, and the old street belongs to another district, so the expected map has three keys
    // and no street.
    const std::vector<Case> cases = {
        {"province without cities", {{PickerType::PROVINCE, "乙省"}}, address("", "", "", ""), {{"province", "乙省"}}},
        {"district without streets drops the starting street",
         {{PickerType::DISTRICT, "乙区"}},
         address("甲省", "甲市", "甲区", "甲街道"),
         {{"province", "甲省"}, {"city", "甲市"}, {"district", "乙区"}}},
        {"down to a street",
         {{PickerType::PROVINCE, "甲省"}, {PickerType::CITY, "甲市"}, {PickerType::DISTRICT, "甲区"},
          {PickerType::STREET, "甲街道"}},
         address("", "", "", ""),
         address("甲省", "甲市", "甲区", "甲街道")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CityAddress> reported;
        CityPicker picker([&](const CityAddress& a) { reported = a; }, c.start, smallRegions());
        for (const auto& [level, name] : c.taps) {
            // Checked before each tap: a report may come after the last tap of a case and not
            // earlier.
            ASSERT_FALSE(reported);
            picker.tapItem(level, rowOf(picker, level, name));
        }
        ASSERT_TRUE(reported);
        EXPECT_EQ(*reported, c.reported);
    }
}

TEST(CityPickerTest, OpensEmptyAndMovesOnToTheCities)
{
    bool reported = false;
    CityPicker picker([&](const CityAddress&) { reported = true; }, address("", "", "", ""), smallRegions());
    EXPECT_FALSE(picker.tabBarShown());
    // The picker itself is never shown here, so isVisible() would be false in any case;
    // isVisibleTo() asks whether the bar would appear along with the picker.
    EXPECT_FALSE(picker.findChild<QTabBar*>()->isVisibleTo(&picker));
    EXPECT_EQ(picker.currentLevel(), 0);
    EXPECT_TRUE(checkedNames(picker, PickerType::PROVINCE).empty());

    // Row 0 is 甲省, which has one city. The walk therefore goes on to level 1, whose tab asks for a
    // choice, and the two deeper tabs stay blank.
    picker.tapItem(PickerType::PROVINCE, 0);
    EXPECT_FALSE(reported);
    EXPECT_TRUE(picker.tabBarShown());
    EXPECT_EQ(picker.tabTitles(), (std::array<QString, 4>{"甲省", "请选择", "", ""}));
    EXPECT_EQ(picker.currentLevel(), 1);
    EXPECT_EQ(picker.items(PickerType::CITY).size(), 1u);
    EXPECT_EQ(picker.findChild<QTabBar*>()->tabText(1), QStringLiteral("请选择"));
}

TEST(CityPickerTest, CloseReportsNothing)
{
    bool reported = false;
    bool finished = false;
    // Starts from a half-filled address, to show that closing does not report the part already
    // chosen.
    CityPicker picker([&](const CityAddress&) { reported = true; }, address("甲省", "甲市", "", ""), smallRegions());
    QObject::connect(&picker, &CityPicker::finished, [&] { finished = true; });
    picker.closePicker();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(reported);
}

// The shipped region file: a real address is found and restored.
TEST(CityPickerTest, RestoresARealAddressFromTheRegionFile)
{
    // Without a tree argument the picker loads the region data itself. A failed load stops the
    // test here, before it turns into confusing missing rows below.
    CityPicker first([](const CityAddress&) {}, address("", "", "", ""));
    ASSERT_FALSE(first.loadFailed());
    std::optional<CityAddress> chosen;
    CityPicker picker([&](const CityAddress& a) { chosen = a; }, address("", "", "", ""));
    for (const auto& [level, name] : std::vector<std::pair<PickerType, QString>>{
             {PickerType::PROVINCE, "广东省"}, {PickerType::CITY, "深圳市"}, {PickerType::DISTRICT, "南山区"}}) {
        const int row = rowOf(picker, level, name);
        ASSERT_GE(row, 0) << name.toStdString();
        picker.tapItem(level, row);
    }
    // The street list must have entries, or the tap on the district would have ended the walk
    // already. The street name is then taken from the data, so the test does not depend on one.
    ASSERT_FALSE(picker.items(PickerType::STREET).empty());
    const QString street = picker.items(PickerType::STREET).front().name.value();
    picker.tapItem(PickerType::STREET, 0);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, address("广东省", "深圳市", "南山区", street));

    // Feeds the reported map back in as the starting address. Levels count from 0, so 3 is the
    // street page, and each level must have exactly its own entry ticked.
    CityPicker reopened([](const CityAddress&) {}, *chosen);
    EXPECT_EQ(reopened.currentLevel(), 3);
    EXPECT_EQ(reopened.tabTitles(), (std::array<QString, 4>{"广东省", "深圳市", "南山区", street}));
    EXPECT_EQ(checkedNames(reopened, PickerType::PROVINCE), std::vector<QString>{"广东省"});
    EXPECT_EQ(checkedNames(reopened, PickerType::CITY), std::vector<QString>{"深圳市"});
    EXPECT_EQ(checkedNames(reopened, PickerType::DISTRICT), std::vector<QString>{"南山区"});
    EXPECT_EQ(checkedNames(reopened, PickerType::STREET), std::vector<QString>{street});
    EXPECT_EQ(reopened.findChild<QTabBar*>()->currentIndex(), 3);

    // Without the street the district page is shown.
    CityPicker noStreet([](const CityAddress&) {}, address("广东省", "深圳市", "南山区", ""));
    EXPECT_EQ(noStreet.currentLevel(), 2);
}

// Opened in a sheet: a choice or the close icon closes the sheet.
TEST(CityPickerTest, OpensInASheetThatClosesOnAChoiceOrTheCloseIcon)
{
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "choose" : "close");
        kit::MainWindow window;
        kit::Navigator::setGlobal(window.navigator());
        window.navigator()->push(new QLabel("home"));
        window.show();
        std::optional<CityAddress> reported;
        // The returned task becomes ready when the sheet is gone, whichever way it was closed.
        // Only the callback tells a choice from a close, so `reported` is what gets compared with
        // `choose`.
        auto task = CityPicker::open(&window, address("", "", "", ""), [&](const CityAddress& a) { reported = a; });
        CityPicker* picker = nullptr;
        // The picker need not exist yet when open() returns, so the event loop runs until it can
        // be found. The assignment inside the condition keeps the pointer for the steps below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (picker = window.findChild<CityPicker*>()) != nullptr; }, 2000));
        if (choose) {
            for (const auto& [level, name] : std::vector<std::pair<PickerType, QString>>{
                     {PickerType::PROVINCE, "北京市"}, {PickerType::CITY, "市辖区"}, {PickerType::DISTRICT, "东城区"}})
                picker->tapItem(level, rowOf(*picker, level, name));
            picker->tapItem(PickerType::STREET, 0);
        } else {
            picker->closePicker();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 2000));
        EXPECT_EQ(reported.has_value(), choose);
        if (choose) {
            EXPECT_EQ(reported->value("district"), QStringLiteral("东城区"));
        }
    }
}
