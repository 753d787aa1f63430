/*
 * Tests the choice of which table columns are shown, first as bare state and then through the page
 * with real clicks and storage. The state tests tap rows directly and look at ticks, icons and
 * locks. The page tests take the path from a click on a row's box to the stored list and on to the
 * callback, which receives the whole list. Rows are found by their title, so the tests do not
 * depend on column order.
 */
#include "StoreFixture.h"

#include "kit/fields/ChoiceControls.h"
#include "kit/settings/ColumnConfigPages.h"
#include "settings/SpTool.h"

#include <QTest>
#include <memory>

using kit::ColumnConfigPages;
using kit::ColumnConfigState;
using kit::IconNames;
using settings::ColumnConfig;
using settings::ColumnPagesType;
using settings::SpTool;

namespace {

std::vector<ColumnConfig> read(const std::vector<core::Json>& list)
{
    std::vector<ColumnConfig> out;
    for (const auto& j : list)
        out.push_back(ColumnConfig::fromMap(j));
    return out;
}

std::vector<ColumnConfig> stored(ColumnPagesType type)
{
    // The bills table leaves the switch and uses the return at the end, which also gives the
    // function a result on every path.
    switch (type) {
    case ColumnPagesType::ColumnPagesBillingSale:
        return SpTool::getBillingColumnConfigSale();
    case ColumnPagesType::ColumnPagesBillingSaleBack:
        return SpTool::getBillingColumnConfigSaleBack();
    case ColumnPagesType::ColumnPagesBills:
        break;
    }
    return SpTool::getBillsColumnConfig();
}

// A missing title marks the test as failed but still returns row 0, so the caller runs on with a
// valid index as long as the list is not empty.
std::size_t rowOf(const ColumnConfigState& s, const QString& title)
{
    for (std::size_t i = 0; i < s.columns().size(); ++i)
        if (s.columns()[i].title == title)
            return i;
    ADD_FAILURE() << "no row " << title.toStdString();
    return 0;
}

class ColumnPageTest : public StoreTest {
protected:
    void TearDown() override
    {
        // The page goes first, while what the base fixture set up still exists.
        page.reset();
        StoreTest::TearDown();
    }
    void open(ColumnPagesType type)
    {
        // A second call in the same test replaces the page; the old one is destroyed after the new
        // one has been built. The callback holds `this`, so the page must not outlive the fixture.
        page = std::make_unique<ColumnConfigPages>(type, [this](const std::vector<ColumnConfig>& list) { reported.push_back(list); });
        page->resize(page->width(), 900);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void tap(const QString& title)
    {
        auto* box = page->rowBox(rowOf(page->state(), title));
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    }
    // Waits for the stored change to be reported.
    bool waitReported(std::size_t count)
    {
        // Waits for at least `count` reports and then demands exactly that many, so a duplicate
        // that has arrived by then makes it return false.
        return QTest::qWaitFor([&] { return reported.size() >= count; }) && reported.size() == count;
    }

    std::unique_ptr<ColumnConfigPages> page;
    std::vector<std::vector<ColumnConfig>> reported;
};

} // namespace

TEST(ColumnConfigStateTest, AllIsTickedOnlyWhenEveryRecordItsOwnIncludedIsShown)
{
    const auto sale = read(settings::columnBillingConfigListSale());
    ColumnConfigState s(ColumnPagesType::ColumnPagesBillingSale, sale);
    const std::size_t all = rowOf(s, "全部");
    // The record of "全部" is itself shown at the start, yet its row is unticked: the row follows
    // getIsAllShow(), which one hidden column is enough to make false.
    EXPECT_TRUE(s.columns()[all].isShow);
    EXPECT_FALSE(s.getIsAllShow()); // some columns start hidden
    EXPECT_FALSE(s.rowValue(all));
    EXPECT_EQ(s.rowIcon(all), IconNames::weixuanzhong);

    // Not ticked: every column that may be hidden shows.
    ASSERT_TRUE(s.tap(all, false));
    EXPECT_TRUE(s.getIsAllShow());
    EXPECT_EQ(s.rowIcon(all), IconNames::xuanzhong);

    // Ticked: every column that is not required hides, "全部" included.
    ASSERT_TRUE(s.tap(all, true));
    for (const auto& c : s.columns())
        EXPECT_EQ(c.isShow, c.isRequired) << c.title.toStdString();

    // Ticking the columns one by one leaves "全部" unticked: its own record stays hidden.
    for (std::size_t i = 0; i < s.columns().size(); ++i)
        if (i != all && s.rowEnabled(i))
            s.tap(i, s.rowValue(i));
    // The second argument of tap() is the value the row has now, not the wanted one, so passing
    // rowValue() turned each hidden column on. That leaves the hidden "全部" record as the one that
    // keeps getIsAllShow() false.
    EXPECT_FALSE(s.rowValue(all));
    EXPECT_FALSE(s.columns()[all].isShow);

    // With no records there is none that is hidden, so "all shown" holds for an empty list.
    const ColumnConfigState none(ColumnPagesType::ColumnPagesBills, {});
    EXPECT_TRUE(none.getIsAllShow());
    EXPECT_TRUE(none.toJson().empty());
}

TEST(ColumnConfigStateTest, RequiredColumnsShowTheLockAndKeepTheirValueThroughAll)
{
    struct Case {
        ColumnPagesType type;
        const std::vector<core::Json>& list;
        QStringList required;
    } cases[] = {
        {ColumnPagesType::ColumnPagesBillingSale, settings::columnBillingConfigListSale(), {"商品名称", "数量"}},
        {ColumnPagesType::ColumnPagesBillingSaleBack, settings::columnBillingConfigListSaleBack(), {"商品名称", "数量"}},
        {ColumnPagesType::ColumnPagesBills, settings::columnBillsConfigList(), {"商品名称", "数量", "单价(元)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(settings::toString(c.type).toStdString());
        ColumnConfigState s(c.type, read(c.list));
        // Filled in row order, so the comparison below checks the order of the locked columns as
        // well as which they are.
        QStringList locked;
        for (std::size_t i = 0; i < s.columns().size(); ++i)
            if (!s.rowEnabled(i)) {
                locked << s.columns()[i].title;
                EXPECT_EQ(s.rowIcon(i), IconNames::bunengbianji);
                EXPECT_FALSE(s.tap(i, true));
            }
        EXPECT_EQ(locked, c.required);
        const std::size_t all = rowOf(s, "全部");
        // Shows everything, then hides everything. The second step is the one that could clear a
        // required column, and the checks after it expect those to be shown still.
        s.tap(all, false);
        s.tap(all, true);
        for (const QString& title : c.required)
            EXPECT_TRUE(s.columns()[rowOf(s, title)].isShow);
    }
}

TEST_F(ColumnPageTest, ATapStoresTheWholeListOfItsTableOnceAndReportsItOnce)
{
    struct Case {
        ColumnPagesType type;
        QString column;
    } cases[] = {
        {ColumnPagesType::ColumnPagesBillingSale, "条码"},
        {ColumnPagesType::ColumnPagesBillingSaleBack, "单位"},
        {ColumnPagesType::ColumnPagesBills, "折扣"},
    };
    const auto types = {ColumnPagesType::ColumnPagesBillingSale, ColumnPagesType::ColumnPagesBillingSaleBack,
                        ColumnPagesType::ColumnPagesBills};
    for (const auto& c : cases) {
        SCOPED_TRACE(settings::toString(c.type).toStdString());
        reported.clear();
        // Snapshots of all three tables, so that a tap written to the wrong table is noticed too.
        std::map<ColumnPagesType, std::vector<ColumnConfig>> before;
        for (auto t : types)
            before[t] = stored(t);
        open(c.type);
        const std::size_t row = rowOf(page->state(), c.column);
        // The chosen columns must start out shown, because the checks below expect a single tap to
        // hide them.
        ASSERT_TRUE(page->state().rowValue(row));
        tap(c.column);
        ASSERT_TRUE(waitReported(1));
        EXPECT_FALSE(page->rowBox(row)->value());
        // The callback, the page's state and, further down, the store must all hold the same full
        // list, not just the changed row.
        EXPECT_EQ(reported.front(), page->state().columns());
        EXPECT_FALSE(reported.front()[row].isShow);
        for (auto t : types)
            EXPECT_EQ(stored(t), t == c.type ? page->state().columns() : before[t]);
    }
}

TEST_F(ColumnPageTest, ARequiredColumnIgnoresTapsAndAllReachesEveryOtherBox)
{
    open(ColumnPagesType::ColumnPagesBillingSale);
    const auto before = stored(ColumnPagesType::ColumnPagesBillingSale);
    tap("商品名称");
    // Gives a report that was queued by mistake the chance to arrive before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(stored(ColumnPagesType::ColumnPagesBillingSale), before);

    // Some sale columns start hidden, so "全部" is unticked and one tap shows them all. The checks
    // cover both the boxes on the page, which must be refreshed, and the stored records.
    tap("全部");
    ASSERT_TRUE(waitReported(1));
    for (std::size_t i = 0; i < page->state().columns().size(); ++i)
        EXPECT_TRUE(page->rowBox(i)->value()) << i;
    for (const auto& c : stored(ColumnPagesType::ColumnPagesBillingSale))
        EXPECT_TRUE(c.isShow) << c.title.toStdString();
}
